/*
 * Ranks series by their summed values and merges the low ones. The path is fold, which totals each
 * series, then keep, which picks the winning keys, then folded, which adds up the others. Kept
 * series are recognised by key, so series sharing a key are kept or folded together.
 */
#include "PelorinKit/SeriesFolding.h"

#include <algorithm>
#include <numeric>

namespace Pelorin::SeriesFolding {

QSet<QString> keep(const QList<Total> &totals, int limit)
{
    if (limit <= 0)
        return {};
    // Sorts indexes, not totals: totals 5, 9, 5 give the order 1, 0, 2, so limit 2 keeps the
    // second and the first.
    QList<qsizetype> order(totals.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
        [&](qsizetype a, qsizetype b) { return totals.at(a).total > totals.at(b).total; });
    QSet<QString> result;
    for (qsizetype i = 0; i < std::min<qsizetype>(limit, order.size()); ++i)
        result.insert(totals.at(order.at(i)).key);
    return result;
}

namespace {

double total(const MetricSeries &series)
{
    double sum = 0;
    for (const MetricPoint &point : series.points)
        sum += point.v.value_or(0);
    return sum;
}

MetricSeries folded(const QList<MetricSeries> &rest)
{
    MetricSeries other;
    other.key = Outside(otherKey);
    other.label = Outside(QStringLiteral("Other (%1)").arg(rest.size()));
    other.color = otherColor;
    // The first series sets the length and the timestamps, so rest must not be empty. A shorter
    // series adds nothing past its end.
    for (qsizetype i = 0; i < rest.first().points.size(); ++i) {
        std::optional<double> sum;
        for (const MetricSeries &series : rest) {
            if (i < series.points.size() && series.points.at(i).v)
                sum = sum.value_or(0) + *series.points.at(i).v;
        }
        other.points.append(MetricPoint { rest.first().points.at(i).t, sum });
    }
    return other;
}

} // namespace

QList<MetricSeries> fold(const QList<MetricSeries> &series, int topN, bool sumRest)
{
    QList<Total> totals;
    totals.reserve(series.size());
    for (const MetricSeries &item : series)
        totals.append({ item.key.wire(), total(item) });
    const QSet<QString> kept = keep(totals, topN);
    QList<MetricSeries> result;
    QList<MetricSeries> rest;
    for (const MetricSeries &item : series)
        (kept.contains(item.key.wire()) ? result : rest).append(item);
    if (sumRest && !rest.isEmpty())
        result.append(folded(rest));
    return result;
}

} // namespace Pelorin::SeriesFolding
