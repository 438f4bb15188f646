#pragma once
// The metric explorer: the catalogue, the chosen metric, aggregation, grouping and group count, the
// tag keys of the chosen metric, and the last query result with what the chart draws from it.
//
// Only the most recently started query applies its reply or failure. Tag keys apply only while the
// metric they were asked for is still chosen, and only the newest request's; a failed or cancelled
// request for the still chosen metric reads as no tag keys.
#include "PelorinKit/LoadableStore.h"
#include "PelorinKit/TrafficOverview.h"

namespace Pelorin {

class MetricExplorerStore final : public LoadableStore
{
    Q_OBJECT
    Q_PROPERTY(QString metric READ metricText NOTIFY metricChanged)
    Q_PROPERTY(QString tagKey READ tagKey WRITE setTagKey NOTIFY tagKeyChanged)
    Q_PROPERTY(int topN READ topN WRITE setTopN NOTIFY topNChanged)
    Q_PROPERTY(qint64 generation READ generation NOTIFY generationChanged)

public:
    enum class Grouping { None, App, Tag };

    // What a page keys its query runs on; the store itself tells late replies by generation.
    struct Key
    {
        std::optional<QString> metric;
        MetricAggregation agg;
        QString groupBy;
        MetricRange range;
        int version;
        friend bool operator==(const Key &, const Key &) = default;
    };

    static const QList<int> &topNChoices();
    static MetricAggregation defaultAggregation(const Outside &type);

    explicit MetricExplorerStore(Grouping grouping, QObject *parent = nullptr);

    const std::optional<QList<MetricName>> &names() const { return m_names; }
    const std::optional<QString> &metric() const { return m_metric; }
    QString metricText() const { return m_metric.value_or(QString()); }
    // A metric the catalogue lists brings its default aggregation.
    void setMetric(const std::optional<QString> &metric);
    MetricAggregation agg() const { return m_agg; }
    void setAgg(MetricAggregation agg);
    Grouping grouping() const { return m_grouping; }
    void setGrouping(Grouping grouping);
    QString tagKey() const { return m_tagKey; }
    void setTagKey(const QString &tagKey);
    const QList<Outside> &tagKeys() const { return m_tagKeys; }
    // Whether `key`, as sent, is one of the metric's tag keys.
    bool hasTagKey(const QString &key) const;
    int topN() const { return m_topN; }
    void setTopN(int topN);
    const std::optional<MetricQueryResult> &result() const { return m_result; }
    qint64 generation() const { return m_generation; }

    // "none", "app", or tagGroup(key) for a listed tag key (else "none").
    QString groupBy() const;
    // The grouping value the cloud reads for a tag key, "tag:<key>" with the key as it came: a
    // word of the query's grammar and the group picker's item data, never shown.
    static QString tagGroup(const QString &key);
    // The result folded to topN series; the rest summed into "Other" only for a sum.
    QList<MetricSeries> displaySeries() const;
    // A result without any value other than 0.
    bool resultIsEmpty() const;
    // "sum:requests by {app}", "p95:latency_ms{app} by {country}".
    QString describe(bool appScoped) const;

    QCoro::Task<> loadNames(CloudAPI &api, Handler handle, CancellationToken cancel = {});
    QCoro::Task<> loadTagKeys(CloudAPI &api, CancellationToken cancel = {});
    // Does nothing while no metric is chosen.
    QCoro::Task<> query(CloudAPI &api, Handler handle, std::optional<QString> appId, MetricRange range,
        CancellationToken cancel = {});

Q_SIGNALS:
    void namesChanged();
    void metricChanged();
    void aggChanged();
    void groupingChanged();
    void tagKeyChanged();
    void tagKeysChanged();
    void topNChanged();
    void resultChanged();
    void generationChanged();

private:
    QCoro::Task<> runNames(CloudAPI &api, Handler handle, CancellationToken cancel);
    QCoro::Task<> runTagKeys(CloudAPI &api, QString metric, CancellationToken cancel);
    void applyTagKeys(const QList<Outside> &keys);

    std::optional<QList<MetricName>> m_names;
    std::optional<QString> m_metric;
    MetricAggregation m_agg = MetricAggregation::Sum;
    Grouping m_grouping;
    QString m_tagKey;
    QList<Outside> m_tagKeys;
    int m_topN = 7;
    std::optional<MetricQueryResult> m_result;
    qint64 m_generation = 0;
    Slot m_namesLoad;
    Slot m_tags;
    Slot m_query;
};

template<> struct WireEnum<MetricExplorerStore::Grouping>
{
    static constexpr std::array cases { std::pair { MetricExplorerStore::Grouping::None, "none" },
        std::pair { MetricExplorerStore::Grouping::App, "app" },
        std::pair { MetricExplorerStore::Grouping::Tag, "tag" } };
};

// "None", "App", "Tag".
QString label(MetricExplorerStore::Grouping grouping);

} // namespace Pelorin
