#pragma once
// The traffic overview of the monitored apps over one MetricRange: totals for the range and the
// period before it, a bucketed time series with values per app, and one summary row per app.
#include "PelorinKit/CloudDecoder.h"
#include "PelorinKit/MonitoredApp.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <expected>
#include <optional>

namespace Pelorin {

enum class MetricRange { Hour, Day, Week, Month, Quarter, Year };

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

struct MetricTotals
{
    double requests = 0;
    double errors = 0;
    double errorRate = 0;
    std::optional<double> p95LatencyMs;
    double activeUsers = 0;
    std::optional<double> pageViews;
    std::optional<qint64> apps;
    std::optional<qint64> appsReporting;

    static MetricTotals decode(CloudDecoder &decoder);
    JSONValue encode() const;
    friend bool operator==(const MetricTotals &, const MetricTotals &) = default;
};
size_t qHash(const MetricTotals &totals, size_t seed = 0);

struct AppBucketValues
{
    double requests = 0;
    double errors = 0;
    std::optional<double> p95LatencyMs;

    static AppBucketValues decode(CloudDecoder &decoder);
    JSONValue encode() const;
    friend bool operator==(const AppBucketValues &, const AppBucketValues &) = default;
};
size_t qHash(const AppBucketValues &values, size_t seed = 0);

struct TimeseriesBucket
{
    QDateTime t;
    QMap<QString, AppBucketValues> byApp; // keyed by app id; an app may be missing

    // Sums over every app of the bucket; 0 for an empty bucket.
    double requests() const;
    double errors() const;

    static TimeseriesBucket decode(CloudDecoder &decoder);
    JSONValue encode() const;
    friend bool operator==(const TimeseriesBucket &, const TimeseriesBucket &) = default;
};
size_t qHash(const TimeseriesBucket &bucket, size_t seed = 0);

struct AppSummary
{
    QString id;
    QString name;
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
    std::optional<bool> serverReporting;

    // The app says it sends no server metrics (serverReporting is false, not merely absent).
    bool isBrowserOnly() const;
    // Page views above 0, or active users above 0.
    bool hasBrowserData() const;

    static AppSummary decode(CloudDecoder &decoder);
    JSONValue encode() const;
    friend bool operator==(const AppSummary &, const AppSummary &) = default;
};
size_t qHash(const AppSummary &summary, size_t seed = 0);

struct MetricsOverview
{
    MetricRange range = MetricRange::Day;
    qint64 bucketSeconds = 0;
    QDateTime from;
    QDateTime to;
    MetricTotals totals;
    MetricTotals previous;
    QList<TimeseriesBucket> timeseries;
    QList<AppSummary> apps;

    static MetricsOverview decode(CloudDecoder &decoder);
    static std::expected<MetricsOverview, DecodingError> decode(const JSONValue &value);
    JSONValue encode() const;
};

} // namespace Pelorin
