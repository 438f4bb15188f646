#pragma once
// Keeps a chart of many series readable: the series with the largest totals stay (in input order)
// and the rest fold into one "Other (n)" series. Pure functions.
#include "PelorinKit/MetricExplorer.h"

#include <QSet>
#include <QString>

namespace Pelorin::SeriesFolding {

inline constexpr int maxSeries = 7;
// Begins with NUL, so no real series key can equal it.
inline const QString otherKey = QStringLiteral("\u0000other");
inline const QString otherColor = QStringLiteral("#6b6a66");

struct Total
{
    QString key;
    double total = 0;
};

// The keys of the `limit` largest totals; among equal totals the earlier wins. Empty for limit <= 0.
QSet<QString> keep(const QList<Total> &totals, int limit);
// The top `topN` series in input order, then, when `sumRest` and anything is left, the sum of the
// rest position by position (a position no rest series has a value at stays without one).
QList<MetricSeries> fold(const QList<MetricSeries> &series, int topN, bool sumRest);

} // namespace Pelorin::SeriesFolding
