#pragma once
// The metric explorer: aggregations, the result of one query (one series per group, one point per
// time bucket) and the catalogue of metrics with the tag keys of one metric.
#include "PelorinKit/CloudDecoder.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

namespace Pelorin {

enum class MetricAggregation { Sum, Avg, Max, Min, P50, P95, P99 };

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

    static MetricPoint decode(CloudDecoder &decoder);
    JSONValue encode() const;
    friend bool operator==(const MetricPoint &, const MetricPoint &) = default;
};
size_t qHash(const MetricPoint &point, size_t seed = 0);

struct MetricSeries
{
    QString key; // identity within a result
    QString label;
    std::optional<QString> color;
    QList<MetricPoint> points;

    static MetricSeries decode(CloudDecoder &decoder);
    JSONValue encode() const;
    friend bool operator==(const MetricSeries &, const MetricSeries &) = default;
};
size_t qHash(const MetricSeries &series, size_t seed = 0);

struct MetricQueryResult
{
    QString metric;
    MetricAggregation agg = MetricAggregation::Sum;
    QString groupBy; // "none", "app" or "tag:<key>"
    qint64 bucketSeconds = 0;
    QList<MetricSeries> series;

    static MetricQueryResult decode(CloudDecoder &decoder);
    static std::expected<MetricQueryResult, DecodingError> decode(const JSONValue &value);
    JSONValue encode() const;
};

struct MetricName
{
    QString name; // identity
    QString type;
    qint64 apps = 0;

    static MetricName decode(CloudDecoder &decoder);
    JSONValue encode() const;
    friend bool operator==(const MetricName &, const MetricName &) = default;
};
size_t qHash(const MetricName &name, size_t seed = 0);

struct MetricNamesResponse
{
    QList<MetricName> metrics;
    std::optional<QStringList> tagKeys;

    static MetricNamesResponse decode(CloudDecoder &decoder);
    static std::expected<MetricNamesResponse, DecodingError> decode(const JSONValue &value);
    JSONValue encode() const;
};

} // namespace Pelorin
