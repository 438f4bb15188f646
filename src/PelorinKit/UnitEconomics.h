#pragma once
// Subscription and acquisition economics as the cloud computes them, sent inside the users-and-revenue
// reply for all apps and per app. Money in US dollars; churn figures are fractions (0.05 is 5 %).
#include "PelorinKit/CloudDecoder.h"
#include "Shared/Outside.h"

#include <QMap>
#include <QString>

#include <optional>

namespace Pelorin {

struct UnitEconomics
{
    std::optional<double> mrr;
    std::optional<double> subscribers;
    std::optional<double> customerChurn;
    std::optional<double> revenueChurn;
    std::optional<double> userChurn;
    std::optional<double> ltv;
    std::optional<double> realizedLtv;
    double spend = 0;
    std::optional<double> cac;
    std::optional<double> ltvToCac;
    std::optional<double> paybackMonths;
    // The server's reason for each figure it left uncalculated, keyed by the figure's key.
    QMap<QString, Outside> missing;

    PELORIN_JSON_RECORD(UnitEconomics)
    static constexpr FieldTable fields {
        field("mrr", &UnitEconomics::mrr),
        field("subscribers", &UnitEconomics::subscribers),
        field("customerChurn", &UnitEconomics::customerChurn),
        field("revenueChurn", &UnitEconomics::revenueChurn),
        field("userChurn", &UnitEconomics::userChurn),
        field("ltv", &UnitEconomics::ltv),
        field("realizedLtv", &UnitEconomics::realizedLtv),
        field("spend", &UnitEconomics::spend),
        field("cac", &UnitEconomics::cac),
        field("ltvToCac", &UnitEconomics::ltvToCac),
        field("paybackMonths", &UnitEconomics::paybackMonths),
        field("missing", &UnitEconomics::missing),
    };
};

} // namespace Pelorin
