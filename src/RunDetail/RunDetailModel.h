#pragma once
// The state of one run's detail page and everything in it that is not layout: the run record, its
// steps, its event rows and artifact paths, the checkpoint of a failed or stopped run, the load
// state, the selected tab, the notice line, the actions (stop, resume, resume from the checkpoint,
// run again) and the run they open.
//
// Loads: the run, its timeline and its events are asked for together and awaited in that order;
// the run's failure cancels the rest. A timeline or events that fail leave that part as it was and
// the notice line names them, with Retry. The newest started load wins (a refresh, a "run_" event, an
// action's reload): an older one is cancelled and applies nothing, so a reload that ends late never
// brings back a state an event already moved past. Large replies are decoded on a pool thread.
//
// Live updates: listen() follows the event stream for this run: every event of the run adds a row,
// step events update their step in place, "run_" events reload (awaited before the next event).
// An event that the answer of a load holds already shows once: each of the answer's events matches
// one live copy, once (one shown since the load before, one that came while it loaded, or one
// still queued behind it). An event without an "id" is known by all it says but its run.
// When the subscription had to drop events in a burst, the page reloads once after it; so it does
// each time the stream is connected again, the events between never came. Live rows are
// capped at eventRowLimit: past it the oldest live rows give way, the rows of the last load stay.
//
// Steps: upsertStep() finds a step by binary search over the rows' indexes once the list is sorted by
// index, else by an index map of the reply's order. A new step goes at the end, found by a map of
// the new rows, and the new rows are merged into index order when the steps are next read: a burst
// that brings a thousand new steps moves the list once per turn, not once per step. steps() is
// always in index order once anything was inserted; isConsistent() checks all of it.
//
// Main thread only. Signals fire only on changes.
#include "AppModel/RunsNavigation.h"
#include "Shared/Cancellation.h"
#include "Shared/Clock.h"
#include "Shared/JSONRecord.h"
#include "Shared/KeptFor.h"
#include "Shared/LargeList.h"
#include "Shared/LoadState.h"
#include "Shared/ShownText.h"
#include "Shared/TaskRunner.h"
#include "Workflows/RunRecords.h"
#include "Workflows/RunsModels.h"
#include "Workflows/WFRunner.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <expected>
#include <functional>
#include <optional>

namespace Pelorin {

class EventStream;
class RunnerEvent;
class WorkflowConfirmationCenter;

enum class RunDetailTab { Timeline, Events, Artifacts, Variables, Network, AI, Collaborate };

namespace RunDetailTabs {
const QList<RunDetailTab> &all();
QString rawValue(RunDetailTab tab); // "Timeline" … "Collaborate"
std::optional<RunDetailTab> fromRawValue(QStringView raw); // exact match
} // namespace RunDetailTabs

// The checkpoint of a failed or stopped run: an object, naming the step it was saved after when it
// does.
struct RunCheckpoint
{
    std::optional<qint64> stepIndex;

    static constexpr FieldTable fields { field("stepIndex", &RunCheckpoint::stepIndex) };
    PELORIN_JSON_READ_RECORD(RunCheckpoint)
};

struct RunDetailMessage
{
    ShownText text;
    bool isError = false;
    bool retry = false; // a failed refresh: the line offers Retry, and the next load that succeeds clears it
    friend bool operator==(const RunDetailMessage &, const RunDetailMessage &) = default;
};

struct RunDetailDependencies
{
    using DefinitionLookup = std::function<QCoro::Task<std::expected<std::optional<JSONValue>, RunnerError>>(
        QString workflowId)>;

    WFRunnerLink runner;
    EventStream &events;
    // The approval queue the header's banner reads; none hides the banner.
    WorkflowConfirmationCenter *confirmations = nullptr;
    RunsNavigation &navigation = RunsNavigation::of(runner.auth);
    Clock &clock = Clock::system();
    // Replaces the clipboard's content with plain text.
    std::function<void(const QString &)> copyText;
    // The stored document of a workflow, for Run Again. Empty: a new library's lookup.
    DefinitionLookup definition;
    qsizetype eventRowLimit = 20'000;
};

class RunDetailModel : public QObject
{
    Q_OBJECT
public:
    RunDetailModel(
        RunDetailDependencies dependencies, QString runId, bool embedded, QObject *parent = nullptr);
    ~RunDetailModel() override;

    const RunDetailDependencies &dependencies() const { return m_deps; }

    // The page came on screen: loads, and listens from the first call on. Safe to call again.
    void start();

    // --- state ---
    const QString &runId() const { return m_runId; }
    bool embedded() const { return m_embedded; }
    const std::optional<WorkflowRun> &run() const { return m_run; }
    const QList<RunStepItem> &steps() const
    {
        if (!m_newStepRows.isEmpty())
            mergeNewSteps();
        return m_steps;
    }
    const LargeList<WorkflowEventRow> &events() const { return m_events; }
    // The last load couldn't read the run's events: the rows shown are an earlier load's and live ones.
    bool eventsUnread() const { return m_eventsUnread; }
    // A load asks for at most this many of the run's stored events.
    static constexpr qsizetype eventsLimit = 2000;
    // "Older events are left out: the page loads the newest 2,000 stored events." when the last
    // load got eventsLimit of them; empty otherwise.
    QString eventsCutText() const;
    const QList<Outside> &artifacts() const { return m_artifacts; }
    const std::optional<RunCheckpoint> &checkpoint() const { return m_checkpoint; }
    const LoadState &state() const { return m_state; }
    RunDetailTab tab() const { return m_tab; }
    void setTab(RunDetailTab tab);
    const std::optional<RunDetailMessage> &message() const { return m_message; }
    void setMessage(std::optional<RunDetailMessage> message);
    bool busy() const { return m_busy; }
    const std::optional<QString> &newRunId() const { return m_newRunId; }
    void clearNewRunId();
    QDateTime now() const { return m_deps.clock.now(); }

    // --- what the header shows ---
    QString tabLabel(RunDetailTab tab) const;
    // "Failed at 3 · Click", else "Resumed from step 5", else nothing.
    std::optional<ShownText> failedStepLabel() const;
    // An approval of this run waits in the queue.
    bool awaitingApproval() const;
    // Presents this run's first waiting approval.
    void reviewApproval();

    // --- loading and live updates ---
    // Starts a load as the newest one; the task ends when it does (or when a newer one replaces it).
    QCoro::Task<> reload();
    void startReload();
    void upsertStep(qint64 index, const QString &status, const std::optional<QString> &type,
        std::optional<double> durationMs, const std::optional<Outside> &error);
    // Applies one event of the stream; true when it asks for a reload.
    bool accept(const RunnerEvent &event);
    bool isConsistent() const;

    // --- actions ---
    // "Resume from Failed Step (N)"
    QString resumeFailedLabel() const;
    // "Resume from Last Checkpoint", with " (after step N)" when the checkpoint names its step.
    QString resumeCheckpointLabel() const;
    QString resumeHelp() const;
    QCoro::Task<> stop();
    QCoro::Task<> resume();
    QCoro::Task<> resumeCheckpoint();
    QCoro::Task<> rerun();
    void startStop();
    void startResume();
    void startResumeCheckpoint();
    void startRerun();

    // --- the page's tasks (public for tests) ---
    QCoro::Task<> load(CancellationToken cancel);
    QCoro::Task<> listen(CancellationToken cancel);

Q_SIGNALS:
    void runChanged();
    void stepsReset();
    void stepChanged(int row);
    void stepInserted();
    void eventsReset();
    void eventsAppended(int first, int count);
    void eventsAboutToBeRemoved(int first, int count);
    void eventsRemoved(int first, int count);
    void artifactsChanged();
    void checkpointChanged();
    void stateChanged();
    void tabChanged();
    void messageChanged();
    void busyChanged();
    void newRunIdChanged();
    void confirmationsChanged();
    // A load began (for tests' logs).
    void loadStarted();

private:
    struct Snapshot;
    void setState(LoadState state);
    void setBusy(bool busy);
    void setRun(std::optional<WorkflowRun> run);
    void setCurrentStep(qint64 index);
    void setCheckpoint(std::optional<RunCheckpoint> checkpoint);
    void apply(Snapshot snapshot);
    void appendEvent(WorkflowEventRow row);
    void rebuildStepRows() const;
    void mergeNewSteps() const;
    int findStep(qint64 index) const;
    void openNewRun(const QString &id);
    QCoro::Task<> loadCheckpoint(CancellationToken cancel);
    QCoro::Task<> resumeAt(UrlPath path, QString failure); // failure: a sentence with %1 for the reason
    void syncApproval();

    RunDetailDependencies m_deps;
    QString m_runId;
    bool m_embedded;
    std::optional<WorkflowRun> m_run;
    // Mutable: reading the steps merges the new ones in.
    mutable QList<RunStepItem> m_steps;
    mutable bool m_stepsSorted = true;
    mutable QHash<qint64, int> m_stepRows; // first row of each index while unsorted
    mutable QList<qint64> m_stepKeys; // each row's index once sorted: searched without touching the steps
    mutable QHash<qint64, int> m_newStepRows; // the rows at the end not merged yet
    // Live rows fill their storage by the thousand: huge pages, not a fresh small page per 20 rows.
    LargeList<WorkflowEventRow> m_events;
    qsizetype m_loadedEvents = 0; // rows of the last load, at the front
    bool m_eventsUnread = false;
    QList<Outside> m_artifacts;
    std::optional<RunCheckpoint> m_checkpoint;
    KeptFor m_checkpointFor; // the account whose checkpoint read m_checkpoint last took
    LoadState m_state;
    RunDetailTab m_tab = RunDetailTab::Timeline;
    std::optional<RunDetailMessage> m_message;
    bool m_busy = false;
    std::optional<QString> m_newRunId;
    bool m_awaitingApproval = false;

    // What arrived live while the newest load ran: how many rows, and the events that moved a step.
    struct SinceLoad
    {
        bool active = false;
        qsizetype rows = 0;
        QList<std::pair<QString, qint64>> steps;
    };
    SinceLoad m_sinceLoad;
    quint64 m_loadGeneration = 0;
    // Each identity among the last load's events, with how many of its events no live copy has
    // matched yet.
    QHash<QString, int> m_loadedCopies;
    bool takeLoadedCopy(const QString &id);

    TaskRunner m_load;
    TaskRunner m_listen;
    CancellationSource m_actions;
};

} // namespace Pelorin
