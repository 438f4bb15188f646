/*
 * Reads and writes the metric explorer's replies field by field. A query result decodes its
 * series, and each series its points; the catalogue decodes its metric names in the same nested
 * way. Each decode() has an encode() using the same wire keys, so a key changed in one has to
 * change in the other. The qHash overloads combine the fields of the nested records.
 */
#include "PelorinKit/MetricExplorer.h"

#include "PelorinKit/CloudEncoder.h"

namespace Pelorin {

MetricPoint MetricPoint::decode(CloudDecoder &d)
{
    MetricPoint point;
    point.t = d.required<QDateTime>(QStringLiteral("t"));
    // Optional, so a bucket without a value stays a gap and isn't taken for a measured 0.
    point.v = d.optional<double>(QStringLiteral("v"));
    return point;
}

JSONValue MetricPoint::encode() const
{
    return CloudEncoder().field(QStringLiteral("t"), t).field(QStringLiteral("v"), v).object();
}

size_t qHash(const MetricPoint &p, size_t seed)
{
    // Both fields count: two points at the same time with different values are different input to
    // the hash.
    return Internal::hashFields(seed, p.t, p.v);
}

MetricSeries MetricSeries::decode(CloudDecoder &d)
{
    MetricSeries series;
    series.key = d.required<QString>(QStringLiteral("key"));
    series.label = d.required<QString>(QStringLiteral("label"));
    // The color may be missing, while a series without key, label or points doesn't meet what is
    // required here.
    series.color = d.optional<QString>(QStringLiteral("color"));
    series.points = d.requiredArray<MetricPoint>(QStringLiteral("points"));
    return series;
}

JSONValue MetricSeries::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("key"), key)
        .field(QStringLiteral("label"), label)
        .field(QStringLiteral("color"), color)
        .field(QStringLiteral("points"), points)
        .object();
}

size_t qHash(const MetricSeries &s, size_t seed)
{
    // The points are hashed along with the key, so a series fetched again with new points normally
    // gets another hash, although its key is the same.
    return Internal::hashFields(seed, s.key, s.label, s.color, s.points);
}

MetricQueryResult MetricQueryResult::decode(CloudDecoder &d)
{
    MetricQueryResult result;
    result.metric = d.required<QString>(QStringLiteral("metric"));
    // Read as an enum through its WireEnum table: "p95" becomes MetricAggregation::P95.
    result.agg = d.required<MetricAggregation>(QStringLiteral("agg"));
    result.groupBy = d.required<QString>(QStringLiteral("groupBy"));
    result.bucketSeconds = d.required<qint64>(QStringLiteral("bucketSeconds"));
    result.series = d.requiredArray<MetricSeries>(QStringLiteral("series"));
    return result;
}

// Applied to the two outer records, this one and MetricNamesResponse. Points, series and names are
// decoded as elements of their arrays.
PELORIN_DEFINE_CLOUD_DECODE(MetricQueryResult)

JSONValue MetricQueryResult::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("metric"), metric)
        .field(QStringLiteral("agg"), agg)
        .field(QStringLiteral("groupBy"), groupBy)
        .field(QStringLiteral("bucketSeconds"), bucketSeconds)
        .field(QStringLiteral("series"), series)
        .object();
}

MetricName MetricName::decode(CloudDecoder &d)
{
    MetricName name;
    name.name = d.required<QString>(QStringLiteral("name"));
    name.type = d.required<QString>(QStringLiteral("type"));
    name.apps = d.required<qint64>(QStringLiteral("apps"));
    return name;
}

JSONValue MetricName::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("name"), name)
        .field(QStringLiteral("type"), type)
        .field(QStringLiteral("apps"), apps)
        .object();
}

size_t qHash(const MetricName &n, size_t seed)
{
    return Internal::hashFields(seed, n.name, n.type, n.apps);
}

MetricNamesResponse MetricNamesResponse::decode(CloudDecoder &d)
{
    MetricNamesResponse reply;
    reply.metrics = d.requiredArray<MetricName>(QStringLiteral("metrics"));
    // Optional, which keeps a reply without tag keys apart from one with an empty list of them.
    reply.tagKeys = d.optional<QStringList>(QStringLiteral("tagKeys"));
    return reply;
}

PELORIN_DEFINE_CLOUD_DECODE(MetricNamesResponse)

JSONValue MetricNamesResponse::encode() const
{
    return CloudEncoder()
        .field(QStringLiteral("metrics"), metrics)
        .field(QStringLiteral("tagKeys"), tagKeys)
        .object();
}

} // namespace Pelorin
