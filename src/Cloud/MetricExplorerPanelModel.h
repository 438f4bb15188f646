#pragma once
// The metric explorer card: its store and three load tasks. The catalogue reloads with the cloud
// version, the tag keys with the metric and the cloud version, and the query 0.2 s after the last
// change of metric, aggregation, effective grouping, range, cloud version or the host's refresh
// counter, so a burst of changes sends one request. A new top N only re-folds the held result.
// The tasks run while the card is on screen. Main thread only.
#include "Cloud/CloudReloadTask.h"
#include "PelorinKit/MetricExplorerStore.h"

#include <QObject>

namespace Pelorin {

class AppModel;

class MetricExplorerPanelModel : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds queryDelay { 200 };

    struct GroupOption
    {
        QString text;
        QString value;
        bool dividerBefore = false;
        friend bool operator==(const GroupOption &, const GroupOption &) = default;
    };

    MetricExplorerPanelModel(AppModel &app, std::optional<QString> appId, QObject *parent = nullptr);

    const std::optional<QString> &appId() const { return m_appId; }
    MetricExplorerStore &store() const { return *m_store; }
    MetricRange range() const { return m_range; }
    void setRange(MetricRange range);
    qint64 refreshToken() const { return m_refreshToken; }
    void setRefreshToken(qint64 token);

    void appeared();
    void disappeared();
    // Retry of a failure: the catalogue when it was never read, and the query.
    void retry();

    // "none", "app" or "tag:<key>" (a tag key no longer listed reads as "none").
    QString groupSelection() const;
    void setGroupSelection(const QString &value);
    QList<GroupOption> groupOptions() const;
    QString groupHelp() const;

    // A metric whose name holds "latency" or ends in "_ms" (case-sensitive).
    bool isLatencyMetric() const;
    // The query, then " · top 7 of 12 groups" (", rest folded into Other" for a sum) when folded.
    QString footer() const;
    QString queryIdentity() const;

private:
    QCoro::Task<> loadNames(CancellationToken cancel);
    QCoro::Task<> loadTagKeys(CancellationToken cancel);
    QCoro::Task<> query(CancellationToken cancel);

    AppModel &m_app;
    std::optional<QString> m_appId;
    MetricExplorerStore *m_store;
    MetricRange m_range = MetricRange::Day;
    qint64 m_refreshToken = 0;
    CloudReloadTask *m_names;
    CloudReloadTask *m_tags;
    CloudReloadTask *m_query;
};

} // namespace Pelorin
