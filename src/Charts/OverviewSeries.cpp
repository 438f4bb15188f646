/*
 * Builds what the traffic overview and the insight charts draw. overviewCards splits the apps once
 * and gives that split to both the request and the latency builder, so the two charts show the
 * same apps in the same order and colours. Each of its series walks the timeseries that chartBase
 * takes the bucket times from, so the value at index i belongs to bucket i. stackByApp folds with
 * the same helper but works on daily lists, which may differ in length and hold non-finite values.
 */
#include "OverviewSeries.h"

#include "ChartPalette.h"

#include "PelorinKit/PLFormat.h"
#include "PelorinKit/SeriesFolding.h"

#include <cmath>

namespace Pelorin {

namespace {

std::optional<double> finite(double value)
{
    return std::isfinite(value) ? std::optional(value) : std::nullopt;
}

struct AppSplit
{
    // Both lists point into the overview's own app list, so the split must not outlive it or see
    // it change.
    QList<const AppSummary *> shown;
    QList<const AppSummary *> folded;
};

// Eight apps fit; from nine on, seven stay and the rest fold into Other.
AppSplit splitApps(const QList<AppSummary> &apps)
{
    QList<SeriesFolding::Total> totals;
    for (const auto &app : apps)
        totals.append({ app.id.wire(), app.requests });
    // With nine apps the limit is 7, so two fold and the chart has seven series plus Other, eight
    // in all; folding only one app would save no series.
    const int limit = apps.size() <= 8 ? int(apps.size()) : 7;
    const auto kept = SeriesFolding::keep(totals, limit);
    AppSplit split;
    for (const auto &app : apps)
        (kept.contains(app.id.wire()) ? split.shown : split.folded).append(&app);
    return split;
}

TimeChartInputs chartBase(const MetricsOverview &overview)
{
    TimeChartInputs chart;
    for (const auto &bucket : overview.timeseries)
        chart.buckets.append(bucket.t);
    chart.bucketSeconds = overview.bucketSeconds;
    chart.emptyLabel = QStringLiteral("No data in this range");
    return chart;
}

QList<ChartSeriesData> requestSeries(const MetricsOverview &overview, const AppSplit &split)
{
    QList<ChartSeriesData> series;
    for (const auto *app : split.shown) {
        ChartSeriesData s { app->id.wire(), app->name.shown(), ChartPalette::fromHex(app->color), {},
            app->id.wire() };
        // value() gives a default entry for an app the bucket lacks, so the series still gets one
        // value for that bucket and stays aligned.
        for (const auto &bucket : overview.timeseries)
            s.values.append(bucket.byApp.value(app->id.wire()).requests);
        series.append(std::move(s));
    }
    if (split.folded.isEmpty())
        return series;
    ChartSeriesData other { SeriesFolding::otherKey,
        ShownText::ours(QStringLiteral("Other (%1 apps)").arg(split.folded.size())),
        ChartPalette::fromHex(SeriesFolding::otherColor), {}, std::nullopt };
    for (const auto &bucket : overview.timeseries) {
        double sum = 0;
        for (const auto *app : split.folded)
            sum += bucket.byApp.value(app->id.wire()).requests;
        other.values.append(sum);
    }
    series.append(std::move(other));
    return series;
}

ChartSeriesData errorRateSeries(const MetricsOverview &overview, bool single)
{
    ChartSeriesData s { QStringLiteral("error-rate"),
        ShownText::ours(single ? QStringLiteral("Error rate") : QStringLiteral("Error rate (all apps)")),
        ChartPalette::accent(), {}, std::nullopt };
    for (const auto &bucket : overview.timeseries) {
        const double requests = bucket.requests();
        // The test comes before the division: 5 errors in 200 requests give 0.025, while a bucket
        // with 0 requests gives a gap and not 0 / 0.
        s.values.append(requests > 0 ? finite(bucket.errors() / requests) : std::nullopt);
    }
    return s;
}

QList<ChartSeriesData> latencySeries(const MetricsOverview &overview, const AppSplit &split)
{
    QList<ChartSeriesData> series;
    // Folded apps get no line here: percentiles of several apps cannot be summed into one as
    // request counts can.
    for (const auto *app : split.shown) {
        ChartSeriesData s { app->id.wire(), app->name.shown(), ChartPalette::fromHex(app->color), {},
            app->id.wire() };
        for (const auto &bucket : overview.timeseries) {
            const auto it = bucket.byApp.constFind(app->id.wire());
            // An app absent from the bucket has no latency, which is not a latency of 0, so a gap
            // is kept here where requests fall back to a default entry.
            s.values.append(it == bucket.byApp.cend() ? std::nullopt : it->p95LatencyMs);
        }
        series.append(std::move(s));
    }
    return series;
}

} // namespace

QList<OverviewCard> overviewCards(
    const MetricsOverview &overview, bool single, const std::function<void(const QString &appId)> &onDrill)
{
    const AppSplit split = splitApps(overview.apps);

    OverviewCard requests { single ? QStringLiteral("Requests") : QStringLiteral("Requests by app"),
        onDrill ? QStringLiteral("Count per interval \u00B7 click a bar to drill in")
                : QStringLiteral("Count per interval"),
        chartBase(overview) };
    requests.chart.series = requestSeries(overview, split);
    requests.chart.kind = ChartKind::StackedBar;
    requests.chart.format = [](double v) { return PLFormat::compact(v); };
    requests.chart.height = single ? 200 : 220;
    requests.chart.onDrill = onDrill;

    OverviewCard errorRate { QStringLiteral("Error rate"),
        single ? QStringLiteral("errors \u00F7 requests")
               : QStringLiteral("errors \u00F7 requests, all apps combined"),
        chartBase(overview) };
    errorRate.chart.series = { errorRateSeries(overview, single) };
    errorRate.chart.kind = ChartKind::Line;
    errorRate.chart.format = [](double v) { return PLFormat::percent(v); };
    errorRate.chart.height = 170;

    OverviewCard latency { single ? QStringLiteral("p95 latency") : QStringLiteral("p95 latency by app"),
        QStringLiteral("latency_ms distribution"), chartBase(overview) };
    latency.chart.series = latencySeries(overview, split);
    latency.chart.kind = ChartKind::Line;
    latency.chart.format = [](double v) { return PLFormat::latency(v); };
    latency.chart.height = 170;
    latency.chart.onDrill = onDrill;

    // OverviewCharts takes the cards by position, the first for the full width and the next two
    // for the row, so this order must hold.
    return { std::move(requests), std::move(errorRate), std::move(latency) };
}

namespace InsightChartSeries {

namespace {

// A NaN would make the whole total NaN and drop or misorder the series; count finite values only.
double finiteTotal(const QList<double> &values)
{
    double sum = 0;
    for (double value : values)
        if (std::isfinite(value))
            sum += value;
    return sum;
}

} // namespace

QList<ChartSeriesData> stackByApp(const QList<AppDailySeries> &series)
{
    QList<SeriesFolding::Total> totals;
    for (const auto &s : series)
        totals.append({ s.appId.wire(), finiteTotal(s.values) });
    const auto kept = SeriesFolding::keep(totals, SeriesFolding::maxSeries);

    QList<ChartSeriesData> result;
    QList<const AppDailySeries *> folded;
    bool foldedHasData = false;
    // totals was filled in the same order, so totals.at(i) is the total of series.at(i).
    for (qsizetype i = 0; i < series.size(); ++i) {
        const auto &s = series.at(i);
        if (!kept.contains(s.appId.wire())) {
            folded.append(&s);
            foldedHasData = foldedHasData || totals.at(i).total > 0;
            continue;
        }
        // A kept app without a positive total is left out altogether and does not count towards
        // Other.
        if (!(totals.at(i).total > 0))
            continue;
        ChartSeriesData out { s.appId.wire(), s.name.shown(), ChartPalette::fromHex(s.color), {},
            s.appId.wire() };
        for (double value : s.values)
            out.values.append(finite(value));
        result.append(std::move(out));
    }
    // Folded apps are all counted in the label even if only one has data: totals of 5, 0 and 0
    // give Other (3), while 0, 0 and 0 give no series.
    if (!foldedHasData)
        return result;

    // The longest list sets the length and shorter ones add 0 past their end: [1, 2, 3] and [4]
    // sum to 5, 2, 3.
    qsizetype length = 0;
    for (const auto *s : folded)
        length = std::max(length, s->values.size());
    ChartSeriesData other { SeriesFolding::otherKey,
        ShownText::ours(QStringLiteral("Other (%1)").arg(folded.size())),
        ChartPalette::fromHex(SeriesFolding::otherColor), {}, std::nullopt };
    for (qsizetype i = 0; i < length; ++i) {
        double sum = 0;
        for (const auto *s : folded)
            sum += s->values.value(i, 0);
        // A non-finite value in one folded app makes that day's sum non-finite, so Other has a gap
        // there.
        other.values.append(finite(sum));
    }
    result.append(std::move(other));
    return result;
}

} // namespace InsightChartSeries

} // namespace Pelorin
