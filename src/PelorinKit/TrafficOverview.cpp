#include "PelorinKit/TrafficOverview.h"

#include "PelorinKit/CloudEncoder.h"

namespace Pelorin {

QString label(MetricRange range)
{
    switch (range) {
    case MetricRange::Hour:
        return QStringLiteral("Past hour");
    case MetricRange::Day:
        return QStringLiteral("Past 24 hours");
    case MetricRange::Week:
        return QStringLiteral("Past 7 days");
    case MetricRange::Month:
        return QStringLiteral("Past 30 days");
    case MetricRange::Quarter:
        return QStringLiteral("Past 90 days");
    case MetricRange::Year:
        return QStringLiteral("Past year");
    }
    return {};
}

QString shortLabel(MetricRange range)
{
    return wireText(range);
}

MetricTotals MetricTotals::decode(CloudDecoder &d)
{
    MetricTotals totals;
    totals.requests = d.required<double>(QStringLiteral("requests"));
    totals.errors = d.required<double>(QStringLiteral("errors"));
    totals.errorRate = d.required<double>(QStringLiteral("errorRate"));
    totals.p95LatencyMs = d.optional<double>(QStringLiteral("p95LatencyMs"));
    totals.activeUsers = d.required<double>(QStringLiteral("activeUsers"));
    totals.pageViews = d.optional<double>(QStringLiteral("pageViews"));
    totals.apps = d.optional<qint64>(QStringLiteral("apps"));
    totals.appsReporting = d.optional<qint64>(QStringLiteral("appsReporting"));
    return totals;
}

JSONValue MetricTotals::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("requests"), requests)
        .field(QStringLiteral("errors"), errors)
        .field(QStringLiteral("errorRate"), errorRate)
        .field(QStringLiteral("p95LatencyMs"), p95LatencyMs)
        .field(QStringLiteral("activeUsers"), activeUsers)
        .field(QStringLiteral("pageViews"), pageViews)
        .field(QStringLiteral("apps"), apps)
        .field(QStringLiteral("appsReporting"), appsReporting)
        .object();
}

size_t qHash(const MetricTotals &t, size_t seed)
{
    return Internal::hashFields(seed, t.requests, t.errors, t.errorRate, t.p95LatencyMs, t.activeUsers,
        t.pageViews, t.apps, t.appsReporting);
}

AppBucketValues AppBucketValues::decode(CloudDecoder &d)
{
    AppBucketValues values;
    values.requests = d.required<double>(QStringLiteral("requests"));
    values.errors = d.required<double>(QStringLiteral("errors"));
    values.p95LatencyMs = d.optional<double>(QStringLiteral("p95LatencyMs"));
    return values;
}

JSONValue AppBucketValues::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("requests"), requests)
        .field(QStringLiteral("errors"), errors)
        .field(QStringLiteral("p95LatencyMs"), p95LatencyMs)
        .object();
}

size_t qHash(const AppBucketValues &v, size_t seed)
{
    return Internal::hashFields(seed, v.requests, v.errors, v.p95LatencyMs);
}

double TimeseriesBucket::requests() const
{
    double sum = 0;
    for (const auto &values : byApp)
        sum += values.requests;
    return sum;
}

double TimeseriesBucket::errors() const
{
    double sum = 0;
    for (const auto &values : byApp)
        sum += values.errors;
    return sum;
}

TimeseriesBucket TimeseriesBucket::decode(CloudDecoder &d)
{
    TimeseriesBucket bucket;
    bucket.t = d.required<QDateTime>(QStringLiteral("t"));
    bucket.byApp = d.required<QMap<QString, AppBucketValues>>(QStringLiteral("byApp"));
    return bucket;
}

JSONValue TimeseriesBucket::encode() const
{
    return CloudEncoder().field(QStringLiteral("t"), t).field(QStringLiteral("byApp"), byApp).object();
}

size_t qHash(const TimeseriesBucket &b, size_t seed)
{
    return Internal::hashFields(seed, b.t, b.byApp);
}

bool AppSummary::isBrowserOnly() const
{
    return serverReporting == false;
}

bool AppSummary::hasBrowserData() const
{
    return pageViews.value_or(0) > 0 || activeUsers > 0;
}

AppSummary AppSummary::decode(CloudDecoder &d)
{
    AppSummary s;
    s.id = d.required<QString>(QStringLiteral("id"));
    s.name = d.required<QString>(QStringLiteral("name"));
    s.color = d.required<QString>(QStringLiteral("color"));
    s.environment = d.required<AppEnvironment>(QStringLiteral("environment"));
    s.requests = d.required<double>(QStringLiteral("requests"));
    s.errors = d.required<double>(QStringLiteral("errors"));
    s.errorRate = d.required<double>(QStringLiteral("errorRate"));
    s.p95LatencyMs = d.optional<double>(QStringLiteral("p95LatencyMs"));
    s.activeUsers = d.required<double>(QStringLiteral("activeUsers"));
    s.pageViews = d.optional<double>(QStringLiteral("pageViews"));
    s.lastSeenAt = d.optional<QDateTime>(QStringLiteral("lastSeenAt"));
    s.sparkline = d.requiredArray<double>(QStringLiteral("sparkline"));
    s.serverReporting = d.optional<bool>(QStringLiteral("serverReporting"));
    return s;
}

JSONValue AppSummary::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("id"), id)
        .field(QStringLiteral("name"), name)
        .field(QStringLiteral("color"), color)
        .field(QStringLiteral("environment"), environment)
        .field(QStringLiteral("requests"), requests)
        .field(QStringLiteral("errors"), errors)
        .field(QStringLiteral("errorRate"), errorRate)
        .field(QStringLiteral("p95LatencyMs"), p95LatencyMs)
        .field(QStringLiteral("activeUsers"), activeUsers)
        .field(QStringLiteral("pageViews"), pageViews)
        .field(QStringLiteral("lastSeenAt"), lastSeenAt)
        .field(QStringLiteral("sparkline"), sparkline)
        .field(QStringLiteral("serverReporting"), serverReporting)
        .object();
}

size_t qHash(const AppSummary &s, size_t seed)
{
    return Internal::hashFields(seed, s.id, s.name, s.color, s.environment, s.requests, s.errors, s.errorRate,
        s.p95LatencyMs, s.activeUsers, s.pageViews, s.lastSeenAt, s.sparkline, s.serverReporting);
}

MetricsOverview MetricsOverview::decode(CloudDecoder &d)
{
    MetricsOverview o;
    o.range = d.required<MetricRange>(QStringLiteral("range"));
    o.bucketSeconds = d.required<qint64>(QStringLiteral("bucketSeconds"));
    o.from = d.required<QDateTime>(QStringLiteral("from"));
    o.to = d.required<QDateTime>(QStringLiteral("to"));
    o.totals = d.required<MetricTotals>(QStringLiteral("totals"));
    o.previous = d.required<MetricTotals>(QStringLiteral("previous"));
    o.timeseries = d.requiredArray<TimeseriesBucket>(QStringLiteral("timeseries"));
    o.apps = d.requiredArray<AppSummary>(QStringLiteral("apps"));
    return o;
}

PELORIN_DEFINE_CLOUD_DECODE(MetricsOverview)

JSONValue MetricsOverview::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("range"), range)
        .field(QStringLiteral("bucketSeconds"), bucketSeconds)
        .field(QStringLiteral("from"), from)
        .field(QStringLiteral("to"), to)
        .field(QStringLiteral("totals"), totals)
        .field(QStringLiteral("previous"), previous)
        .field(QStringLiteral("timeseries"), timeseries)
        .field(QStringLiteral("apps"), apps)
        .object();
}

} // namespace Pelorin
