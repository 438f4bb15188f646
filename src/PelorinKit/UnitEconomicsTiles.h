#pragma once
// The six display tiles of the unit economics and the server's notes on figures it left out.
#include "PelorinKit/UnitEconomics.h"

#include <QStringList>

#include <functional>

namespace Pelorin {

struct UnitEconomicsTile
{
    QString title; // identity
    QString systemImage;
    QString value; // "—" when the figure is absent
    QString hint;

    friend bool operator==(const UnitEconomicsTile &, const UnitEconomicsTile &) = default;
};

// MRR, paid churn, user churn, LTV, CAC, LTV:CAC. `days` is the day count of the shown range;
// `usd` formats a dollar amount.
QList<UnitEconomicsTile> tiles(
    const UnitEconomics &economics, int days, const std::function<QString(double)> &usd);
// "MRR: <reason>" for each known figure the server left out, in display order.
QList<ShownText> missingNotes(const UnitEconomics &economics);

} // namespace Pelorin
