#pragma once
// The Live tab's state: the runner's current run metrics and its hourly history, each read
// strictly; a figure the runner left out shows as "—". Widget-free, main thread.
#include "Panes/PaneState.h"
#include "Shared/JSONRecord.h"

#include <QDateTime>
#include <QObject>

namespace Pelorin {

class AppModel;

struct ConnLiveMetrics
{
    std::optional<qint64> totalRuns;
    std::optional<qint64> activeRuns;
    std::optional<qint64> failedRuns;
    std::optional<double> successRate;
    std::optional<double> avgDurationMs;
    PELORIN_JSON_READ_RECORD(ConnLiveMetrics)
    static constexpr FieldTable fields {
        field("totalRuns", &ConnLiveMetrics::totalRuns),
        field("activeRuns", &ConnLiveMetrics::activeRuns),
        field("failedRuns", &ConnLiveMetrics::failedRuns),
        field("successRate", &ConnLiveMetrics::successRate),
        field("avgDurationMs", &ConnLiveMetrics::avgDurationMs),
    };
};

struct ConnLiveHour
{
    std::optional<QDateTime> hour;
    std::optional<qint64> runs;
    std::optional<qint64> failures;
    PELORIN_JSON_READ_RECORD(ConnLiveHour)
    static constexpr FieldTable fields {
        field("hour", &ConnLiveHour::hour, Wire::RunnerDate {}),
        field("runs", &ConnLiveHour::runs),
        field("failures", &ConnLiveHour::failures),
    };
};

class ConnLiveMetricsModel : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds refreshInterval { 15 };

    struct Tile
    {
        ShownText title;
        ShownText value;
    };
    // The hours that have a readable "hour", in reply order.
    struct Hours
    {
        QList<QDateTime> hours;
        QList<std::optional<double>> runs;
        QList<std::optional<double>> failures;
    };

    explicit ConnLiveMetricsModel(AppModel &app, QObject *parent = nullptr);

    PaneState &state() const { return *m_state; }
    const ConnLiveMetrics &metrics() const { return m_metrics; }
    const QList<ConnLiveHour> &history() const { return m_history; }

    // Runs (1h), Active, Failed, Success rate, Avg duration.
    QList<Tile> tiles() const;
    Hours hours() const;
    // No element with a non-zero "runs", whether or not its hour reads.
    bool noRuns() const;
    // Whether an hourly history was read: one never read is no "No runs".
    bool historyRead() const { return m_historyRead; }

    QCoro::Task<> load(CancellationToken cancel = {});
    // One refresh tick: reloads only while loaded and the runner is ready.
    QCoro::Task<> refresh();
    // Each reads its reply whole or is unreadable and changes nothing: the metrics an object with
    // at least one of its figures, the history a list.
    PaneResult applyMetrics(const ConnLiveMetrics &metrics);
    PaneResult applyMetrics(const JSONValue &metrics);
    PaneResult applyHistory(QList<ConnLiveHour> history);
    PaneResult applyHistory(const JSONValue &history);

Q_SIGNALS:
    void changed();

private:
    AppModel &m_app;
    PaneState *m_state;
    ConnLiveMetrics m_metrics;
    QList<ConnLiveHour> m_history;
    bool m_historyRead = false;
};

} // namespace Pelorin
