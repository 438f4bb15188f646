#pragma once
// The state of the runner dashboard and everything that keeps it current: the full load of recent
// runs, failures, projects, last-hour statistics and anomalies; the running workflow runs, re-read
// by a poll (5 s while anything runs, else 30 s) and kept live by step events; the stop of a run.
// The stream connected again starts a full load: what its events would have said is read back.
//
// Rules:
// - Loads may overlap (first load, run events, the refresh button); each takes a generation, and a
//   load's replies are applied only when no newer load has applied its own. `loading()` is true
//   while any load runs.
// - Run events that arrive while an event-started load runs ask for one more load after it, not one
//   each: a burst costs at most two loads.
// - Each of the six requests stands on its own: a part whose request fails, or whose reply lacks
//   its list, keeps what it showed and is named in error() ("Couldn't load: …" and the reasons);
//   the others apply. hasRead() tells a part read from one no load has read yet, which says
//   nothing of the runner. A load of every part clears error(). A cancellation (the page went
//   away) changes nothing.
// - Destroying the model cancels its loads and its poll. A stop in flight still reaches the runner
//   and touches the model only while it lives.
//
// Main thread only. Signals fire only on change.
#include "AppModel/SidebarItem.h"
#include "Overview/TestingProjects.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerClient.h"
#include "Shared/Cancellation.h"
#include "Shared/NamedColor.h"
#include "Shared/TaskRunner.h"
#include "Workflows/RunRecords.h"

#include <QObject>
#include <QSet>
#include <array>
#include <chrono>
#include <optional>

namespace Pelorin {

class AppModel;

class OverviewModel : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype recentLimit = 10;
    static constexpr qsizetype failureLimit = 5;
    static constexpr qint64 failureWindowSeconds = 72 * 3600;
    static constexpr qint64 statsWindowSeconds = 3600;
    static constexpr qsizetype activeFetchLimit = 20;
    static constexpr std::chrono::seconds pollWhileActive { 5 };
    static constexpr std::chrono::seconds pollWhileIdle { 30 };
    static constexpr std::chrono::seconds requestTimeout { 30 };

    // The page's parts, in the order of their requests.
    enum class Part { RecentRuns, Failures, AppProjects, Webapps, LastHour, Anomalies };
    // What a load's lists decode to.
    struct Lists;

    explicit OverviewModel(AppModel &app, QObject *parent = nullptr);
    ~OverviewModel() override;

    AppModel &app() const { return m_app; }

    // Starts the page's work: the first load, the event reactions and the poll. Call once.
    void start();

    const QList<WorkflowRun> &recentWorkflowRuns() const { return m_recentWorkflowRuns; }
    const QList<WorkflowRun> &recentFailures() const { return m_recentFailures; }
    const QList<WorkflowRun> &activeRuns() const { return m_activeRuns; }
    const std::optional<OverviewStats> &lastHour() const { return m_lastHour; }
    const QList<OverviewAnomaly> &anomalies() const { return m_anomalies; }
    const QList<AppTestProject> &appProjects() const { return m_appProjects; }
    const QList<OverviewWebapp> &betaProjects() const { return m_betaProjects; }
    bool hasRead(Part part) const { return m_read.contains(part); }
    bool loading() const { return m_runningLoads > 0; }
    const std::optional<ShownText> &error() const { return m_error; }
    const QSet<QString> &stopping() const { return m_stopping; }
    // Whether a workflow approval waits for the run.
    bool needsApproval(const QString &runId) const;

    // The full load; never fails.
    QCoro::Task<> load();
    // Re-reads the running workflow runs the application model lists (the first 20); never fails.
    QCoro::Task<> loadActive();
    // Fetches the runs concurrently; those that fail are left out. Completion order.
    static QCoro::Task<QList<WorkflowRun>> fetchRuns(
        RunnerClient client, QStringList ids, CancellationToken cancel = {});
    // Stops a run; an empty id or a run already stopping sends nothing.
    QCoro::Task<> stop(QString runId);

    // What a runner event asks of the page.
    static bool reloadsFor(const RunnerEvent &event);
    static bool isStepEvent(const RunnerEvent &event);
    // Applies a step event to the matching active run; false when it matched nothing.
    bool applyStep(const RunnerEvent &event);

    // Intents of the view.
    void refresh(); // a full load (refresh button, the banner's retry)
    void requestStop(const QString &runId);
    void openRun(const QString &runId); // the Runs page on that run
    void showAllRuns();
    void showFailedRuns();
    void select(SidebarItem item);
    void restartRunner();

Q_SIGNALS:
    // recentWorkflowRuns, recentFailures, appProjects or betaProjects (the runs card lists the projects)
    void runsChanged();
    void activeRunsChanged();
    void statsChanged(); // lastHour, anomalies, appProjects or betaProjects (their counts)
    void loadingChanged();
    void errorChanged();
    void stoppingChanged();
    void approvalsChanged();

private:
    QCoro::Task<> followEvents(EventStream::Subscription events, CancellationToken cancel);
    QCoro::Task<> poll(CancellationToken cancel);
    QCoro::Task<> eventLoads();
    void requestEventLoad();
    void apply(Lists lists, const QDateTime &now);
    void setRunningLoads(int count);
    void setError(std::optional<ShownText> error);
    void setActiveRuns(QList<WorkflowRun> runs);
    RunnerClient client() const;

    AppModel &m_app;
    QList<WorkflowRun> m_recentWorkflowRuns;
    QList<WorkflowRun> m_recentFailures;
    QList<WorkflowRun> m_activeRuns;
    std::optional<OverviewStats> m_lastHour;
    QList<OverviewAnomaly> m_anomalies;
    QList<AppTestProject> m_appProjects;
    QList<OverviewWebapp> m_betaProjects;
    QSet<Part> m_read;
    int m_runningLoads = 0;
    std::optional<ShownText> m_error;
    QSet<QString> m_stopping;

    quint64 m_loadGeneration = 0;
    quint64 m_appliedLoad = 0;
    quint64 m_activeGeneration = 0;
    quint64 m_appliedActive = 0;
    bool m_eventLoadRunning = false;
    bool m_eventLoadPending = false;
    bool m_started = false;

    CancellationSource m_lifetime; // every load and fetch ends with the model
    TaskRunner m_initialLoad;
    TaskRunner m_events;
    TaskRunner m_poll;
};

} // namespace Pelorin
