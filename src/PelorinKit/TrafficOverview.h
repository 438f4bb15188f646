/*
 * Describes the traffic reply as nested records, with MetricsOverview at the root and the values
 * of one app in one bucket at the bottom. Each record lists its wire keys in a FieldTable beside
 * its members, so a new member needs an entry there too. Optional members keep "not given" apart
 * from 0.
 */
#pragma once
// The traffic overview of the monitored apps over one MetricRange: totals for the range and the
// period before it, a bucketed time series with values per app, and one summary row per app.
#include "PelorinKit/CloudDecoder.h"
#include "PelorinKit/MonitoredApp.h"
#include "Shared/Outside.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <expected>
#include <optional>

namespace Pelorin {

// A new range needs an entry in the WireEnum table below and a case in label().
enum class MetricRange { Hour, Day, Week, Month, Quarter, Year };

// shortLabel shows these same texts, so changing one alters both the wire format and the display.
template<> struct WireEnum<MetricRange>
{
    static constexpr std::array cases { std::pair { MetricRange::Hour, "1h" },
        std::pair { MetricRange::Day, "24h" }, std::pair { MetricRange::Week, "7d" },
        std::pair { MetricRange::Month, "30d" }, std::pair { MetricRange::Quarter, "90d" },
        std::pair { MetricRange::Year, "1y" } };
};

// "Past hour", "Past 24 hours", ...
QString label(MetricRange range);
// The wire text.
QString shortLabel(MetricRange range);

// Used twice in MetricsOverview, for the range and for the period before it, so the two can be
// compared field by field.
struct MetricTotals
{
    double requests = 0;
    double errors = 0;
    // Read from the reply, not worked out here from errors and requests.
    double errorRate = 0;
    // Empty means that no latency was given, which is not the same as 0 ms.
    std::optional<double> p95LatencyMs;
    double activeUsers = 0;
    std::optional<double> pageViews;
    std::optional<qint64> apps;
    std::optional<qint64> appsReporting;

    PELORIN_JSON_RECORD(MetricTotals)
    static constexpr FieldTable fields {
        field("requests", &MetricTotals::requests),
        field("errors", &MetricTotals::errors),
        field("errorRate", &MetricTotals::errorRate),
        field("p95LatencyMs", &MetricTotals::p95LatencyMs),
        field("activeUsers", &MetricTotals::activeUsers),
        field("pageViews", &MetricTotals::pageViews),
        field("apps", &MetricTotals::apps),
        field("appsReporting", &MetricTotals::appsReporting),
    };
};

// Carries no error rate, so a reader that wants one must derive it and handle 0 requests: 5 errors
// in 200 requests is 2.5 %.
struct AppBucketValues
{
    double requests = 0;
    double errors = 0;
    std::optional<double> p95LatencyMs;

    PELORIN_JSON_RECORD(AppBucketValues)
    static constexpr FieldTable fields {
        field("requests", &AppBucketValues::requests),
        field("errors", &AppBucketValues::errors),
        field("p95LatencyMs", &AppBucketValues::p95LatencyMs),
    };
};

// Totals are summed from byApp on each call, not stored, so they can't disagree with the values
// per app: 30 and 12 requests give 42.
struct TimeseriesBucket
{
    QDateTime t;
    QMap<QString, AppBucketValues> byApp; // keyed by app id; an app may be missing

    // Sums over every app of the bucket; 0 for an empty bucket.
    double requests() const;
    double errors() const;

    PELORIN_JSON_RECORD(TimeseriesBucket)
    static constexpr FieldTable fields {
        field("t", &TimeseriesBucket::t),
        field("byApp", &TimeseriesBucket::byApp),
    };
};

// One app over the whole range. Its id is what the byApp keys of the buckets refer to, which links
// a row to its part of the time series.
struct AppSummary
{
    Outside id;
    Outside name;
    QString color;
    AppEnvironment environment = AppEnvironment::Production;
    double requests = 0;
    double errors = 0;
    double errorRate = 0;
    std::optional<double> p95LatencyMs;
    double activeUsers = 0;
    std::optional<double> pageViews;
    std::optional<QDateTime> lastSeenAt;
    QList<double> sparkline;
    // Has three states: true, false and not stated. An app that states nothing is not treated as
    // browser-only.
    std::optional<bool> serverReporting;

    // The app says it sends no server metrics (serverReporting is false, not merely absent).
    bool isBrowserOnly() const;
    // Page views above 0, or active users above 0.
    bool hasBrowserData() const;

    PELORIN_JSON_RECORD(AppSummary)
    static constexpr FieldTable fields {
        field("id", &AppSummary::id),
        field("name", &AppSummary::name),
        field("color", &AppSummary::color),
        field("environment", &AppSummary::environment),
        field("requests", &AppSummary::requests),
        field("errors", &AppSummary::errors),
        field("errorRate", &AppSummary::errorRate),
        field("p95LatencyMs", &AppSummary::p95LatencyMs),
        field("activeUsers", &AppSummary::activeUsers),
        field("pageViews", &AppSummary::pageViews),
        field("lastSeenAt", &AppSummary::lastSeenAt),
        field("sparkline", &AppSummary::sparkline),
        field("serverReporting", &AppSummary::serverReporting),
    };
};

// The earlier period comes as totals only, so a comparison with it is possible overall but not per
// bucket or per app.
struct MetricsOverview
{
    MetricRange range = MetricRange::Day;
    // The width of one bucket: 3600 would mean hourly steps, 24 of them to a day. It is 0 until
    // filled in, so check it before dividing.
    qint64 bucketSeconds = 0;
    QDateTime from;
    QDateTime to;
    MetricTotals totals;
    MetricTotals previous;
    QList<TimeseriesBucket> timeseries;
    QList<AppSummary> apps;

    PELORIN_JSON_RECORD(MetricsOverview)
    static constexpr FieldTable fields {
        field("range", &MetricsOverview::range),
        field("bucketSeconds", &MetricsOverview::bucketSeconds),
        field("from", &MetricsOverview::from),
        field("to", &MetricsOverview::to),
        field("totals", &MetricsOverview::totals),
        field("previous", &MetricsOverview::previous),
        field("timeseries", &MetricsOverview::timeseries),
        field("apps", &MetricsOverview::apps),
    };
};

} // namespace Pelorin
