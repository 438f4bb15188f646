#pragma once
// The state of one workflow's analytics page: its statistics, health, steps, duration buckets,
// failure correlations and recent runs over the shared analytics window, the AI summary, and the
// count of its runs in progress, followed from run events.
//
// Rules:
// - A load sends six requests at once; the workflow statistics are required: when they fail, the
//   others are cancelled and the load records the failure (not a cancellation), keeping every
//   field of earlier loads of the same window and runner account (the page then says they are
//   stale); another window's or account's go. Each of the others that fails, or answers with what
//   isn't an object holding its list, keeps its field of the same window and account, named in
//   stale(), or in unread() when it had nothing to keep (another's field goes empty). A reply of
//   the wrong shape for the statistics fails the load.
// - The newest load wins: a new one (period change, refresh, retry, run end) cancels the running
//   one, and a cancelled load assigns nothing.
// - Run events count only when their payload's "workflowId" is this workflow. "run_started" adds a
//   running run; any other "run_*" ends one (never below 0) and reloads, waiting for the reload
//   before the next event. A run id ends once: "run_complete" and "run_completed" of the same
//   run count as one end. A resync (Refresh, a period change, the event stream connected again)
//   loads, then ends each counted run that the loaded runs show finished: its end event may have
//   been lost.
// - The AI summary runs one request at a time; a period change keeps the answer.
//
// Main thread only. Signals fire only on change.
#include "Analytics/AnalyticsWindowModel.h"
#include "Analytics/WorkflowAnalyticsRecords.h"
#include "Runner/EventStream.h"
#include "Shared/KeptFor.h"
#include "Shared/LoadState.h"
#include "Shared/TaskRunner.h"
#include "Workflows/RunRecords.h"
#include "Workflows/WFRunner.h"

#include <QObject>
#include <QSet>
#include <chrono>

namespace Pelorin {

class AppModel;

class WorkflowAnalyticsModel : public AnalyticsWindowModel
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds aiTimeout { 120 };
    static constexpr int runsLimit = 100;

    WorkflowAnalyticsModel(
        AppModel &app, QString workflowId, Outside workflowName, QObject *parent = nullptr);
    ~WorkflowAnalyticsModel() override;

    const QString &workflowId() const { return m_workflowId; }
    const Outside &workflowName() const { return m_workflowName; }

    const std::optional<WorkflowStatsEntry> &stats() const { return m_stats; }
    const std::optional<WorkflowHealthEntry> &health() const { return m_health; }
    const QList<WorkflowStepStat> &steps() const { return m_steps; }
    const QList<WorkflowDurationBucket> &distribution() const { return m_distribution; }
    const QList<WorkflowCorrelation> &correlation() const { return m_correlation; }
    const QList<WorkflowRun> &runs() const { return m_runs; }
    const std::optional<WorkflowAIInsight> &ai() const { return m_ai; }
    bool aiLoading() const { return m_aiLoading; }
    const LoadState &state() const { return m_state; }
    // The parts a refresh couldn't read, which show what an earlier load read (card titles).
    const QStringList &stale() const { return m_stale; }
    // The parts a load couldn't read with nothing of an earlier load to show (card titles).
    const QStringList &unread() const { return m_unread; }
    // Why the first part of either list couldn't be read.
    const ShownText &staleReason() const { return m_staleReason; }
    // How many of the six parts hold something.
    qsizetype shownParts() const;
    qint64 liveRuns() const { return m_liveRuns; }

    QCoro::Task<> load();
    QCoro::Task<> loadAI();
    QCoro::Task<> resync();
    void refresh() override { detach(resync()); }
    void analyze() { detach(loadAI()); }
    // The Runs page, filtered to this workflow.
    void showAll();

Q_SIGNALS:
    void dataChanged();
    void stateChanged();
    void aiChanged(); // ai or aiLoading
    void liveRunsChanged();

private:
    QCoro::Task<> runLoad(AnalyticsPeriod period, CancellationToken cancel);
    QCoro::Task<> runAI(CancellationToken cancel);
    QCoro::Task<> followEvents(EventStream::Subscription events, CancellationToken cancel) override;
    // What an event does: 0 nothing, 1 a run started, 2 a run ended.
    int applyEvent(const RunnerEvent &event);
    void setState(LoadState state);
    void setLiveRuns(qint64 count);

    QString m_workflowId;
    Outside m_workflowName;
    std::optional<WorkflowStatsEntry> m_stats;
    std::optional<WorkflowHealthEntry> m_health;
    QList<WorkflowStepStat> m_steps;
    QList<WorkflowDurationBucket> m_distribution;
    QList<WorkflowCorrelation> m_correlation;
    QStringList m_stale;
    QStringList m_unread;
    ShownText m_staleReason;
    QList<WorkflowRun> m_runs;
    KeptFor m_dataFor; // the runner account and window of the fields above
    std::optional<WorkflowAIInsight> m_ai;
    bool m_aiLoading = false;
    LoadState m_state;
    qint64 m_liveRuns = 0;
    QSet<QString> m_liveIds;
    QSet<QString> m_endedIds;

    TaskRunner m_load;
    TaskRunner m_aiTask;
};

} // namespace Pelorin
