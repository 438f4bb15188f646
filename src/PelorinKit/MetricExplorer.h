/*
 * Declares the records as two trees of plain values: a query result owns its series and they own
 * their points, and a names reply owns its metric names. Texts from the reply are mostly held as
 * Outside, and each record lists its wire keys in a field table beside its members.
 */
#pragma once
// The metric explorer: aggregations, the result of one query (one series per group, one point per
// time bucket) and the catalogue of metrics with the tag keys of one metric.
#include "PelorinKit/CloudDecoder.h"
#include "Shared/Outside.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

namespace Pelorin {

enum class MetricAggregation { Sum, Avg, Max, Min, P50, P95, P99 };

// Ties each aggregation to its wire text, as P50 to "p50". A new enumerator needs its own pair
// here, or it has no wire text.
template<> struct WireEnum<MetricAggregation>
{
    static constexpr std::array cases { std::pair { MetricAggregation::Sum, "sum" },
        std::pair { MetricAggregation::Avg, "avg" }, std::pair { MetricAggregation::Max, "max" },
        std::pair { MetricAggregation::Min, "min" }, std::pair { MetricAggregation::P50, "p50" },
        std::pair { MetricAggregation::P95, "p95" }, std::pair { MetricAggregation::P99, "p99" } };
};

struct MetricPoint
{
    QDateTime t;
    std::optional<double> v; // absent when the bucket holds no value

    PELORIN_JSON_RECORD(MetricPoint)
    static constexpr FieldTable fields {
        // The key texts here are the same as those in decode() and encode(), so a renamed field
        // has to change in all of them.
        field("t", &MetricPoint::t),
        field("v", &MetricPoint::v),
    };
};

struct MetricSeries
{
    Outside key; // identity within a result
    Outside label;
    // Empty when the reply names no color, so a reader has to be ready to choose one.
    std::optional<QString> color;
    QList<MetricPoint> points;

    PELORIN_JSON_RECORD(MetricSeries)
    static constexpr FieldTable fields {
        field("key", &MetricSeries::key),
        field("label", &MetricSeries::label),
        field("color", &MetricSeries::color),
        field("points", &MetricSeries::points),
    };
};

struct MetricQueryResult
{
    Outside metric;
    // decode() requires this field, so Sum stands only in a record that was not decoded. The same
    // goes for the 0 of bucketSeconds.
    MetricAggregation agg = MetricAggregation::Sum;
    Outside groupBy; // "none", "app" or "tag:<key>"
    // One width for the whole result: all series share it, and it is not repeated per series or
    // point.
    qint64 bucketSeconds = 0;
    QList<MetricSeries> series;

    PELORIN_JSON_RECORD(MetricQueryResult)
    static constexpr FieldTable fields {
        field("metric", &MetricQueryResult::metric),
        field("agg", &MetricQueryResult::agg),
        field("groupBy", &MetricQueryResult::groupBy),
        field("bucketSeconds", &MetricQueryResult::bucketSeconds),
        field("series", &MetricQueryResult::series),
    };
};

struct MetricName
{
    Outside name; // identity
    Outside type;
    // A number and not a list, unlike the apps of a TopSpender.
    qint64 apps = 0;

    PELORIN_JSON_RECORD(MetricName)
    static constexpr FieldTable fields {
        field("name", &MetricName::name),
        field("type", &MetricName::type),
        field("apps", &MetricName::apps),
    };
};

struct MetricNamesResponse
{
    QList<MetricName> metrics;
    // Belongs to the reply as a whole and not to a single entry of metrics.
    std::optional<QList<Outside>> tagKeys;

    PELORIN_JSON_RECORD(MetricNamesResponse)
    static constexpr FieldTable fields {
        field("metrics", &MetricNamesResponse::metrics),
        field("tagKeys", &MetricNamesResponse::tagKeys),
    };
};

} // namespace Pelorin
