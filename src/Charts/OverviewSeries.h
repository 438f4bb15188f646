#pragma once
// The three time charts of the traffic overview (requests by app, error rate, p95 latency by app)
// and the per-app series of the insight charts, folded so a chart shows at most eight series.
// Pure functions.
#include "TimeChartModel.h"

#include "PelorinKit/Insights.h"
#include "PelorinKit/TrafficOverview.h"

namespace Pelorin {

struct OverviewCard
{
    QString title;
    QString subtitle;
    TimeChartInputs chart;
};

// Requests (stacked bars, the largest apps and an "Other (n apps)" series when more than eight),
// error rate (one line, a gap where a bucket has no requests) and latency (one line per shown app).
// `onDrill` goes to the requests and latency charts; empty: no drilling.
QList<OverviewCard> overviewCards(
    const MetricsOverview &overview, bool single, const std::function<void(const QString &appId)> &onDrill);

namespace InsightChartSeries {

// One series per app among the seven largest totals whose total is above 0, in input order, then
// the sum of all other apps as "Other (n)" when any of them has a total above 0. Non-finite values
// become gaps; a series' total counts its finite values only.
QList<ChartSeriesData> stackByApp(const QList<AppDailySeries> &series);

} // namespace InsightChartSeries

} // namespace Pelorin
