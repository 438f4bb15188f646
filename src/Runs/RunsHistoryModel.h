#pragma once
// The state of the Runs page and everything in it that is not layout: the list of one page of runs
// (filtered, sorted and paged by the runner), the workflow choices of the filter, live updates from
// the runner's events, requests of other pages through RunsNavigation, the navigation path, the
// page's message, the sheets' flags, and the actions of the toolbar and the row menu.
//
// The list reloads whenever the query (by ==) or the reload tick changes: the running load is
// cancelled and a new one starts; a reply is applied only when its task was not cancelled and the
// query still equals the one it was sent with. The stream connected again reloads too: a run that
// ended meanwhile sent its event to nobody. Actions started from a menu or a sheet run in tasks
// that belong to this model: they outlive the menu or sheet and end with the page.
//
// Main thread only. Signals fire only on real changes.
#include "AppModel/RunsNavigation.h"
#include "Runs/RunsRoute.h"
#include "Runs/RunsTableModel.h"
#include "Shared/Clock.h"
#include "Shared/LoadState.h"
#include "Shared/NamedColor.h"
#include "Shared/NavPath.h"
#include "Shared/ShownText.h"
#include "Shared/TaskRunner.h"
#include "Shared/UserDefaults.h"
#include "Workflows/RunRecords.h"
#include "Workflows/RunsModels.h"
#include "Workflows/WFRunner.h"

#include <QObject>
#include <QSet>
#include <chrono>
#include <functional>
#include <optional>

namespace Pelorin {

class EventStream;
class RunnerEvent;
class RunsBulkDeleteModel;
class RunsTagSheetModel;

namespace RunsSettings {
inline const Setting<QString> viewMode { "runs.viewMode", QStringLiteral("Table") };
}

struct RunsMessage
{
    ShownText text;
    bool isError = false;
    bool retry = false; // a failed refresh: the line offers Retry, which loads again
    friend bool operator==(const RunsMessage &, const RunsMessage &) = default;
};

struct WorkflowChoice
{
    QString id;
    Outside name;
    friend bool operator==(const WorkflowChoice &, const WorkflowChoice &) = default;
};

// One item of the row menu; the view turns the list into a menu.
struct RunsMenuItem
{
    QString id; // stable, "Runs.StopRun"
    QString label;
    bool enabled = true;
    bool dividerAfter = false;
    std::function<void()> action;
};

// The numbers of the pager.
struct RunsPager
{
    qint64 first = 0;
    qint64 last = 0;
    qint64 total = 0;
    int page = 1;
    int pages = 1;
    QString rangeText() const; // "101–120 of 120"
    QString pageText() const; // "Page 3 of 3"
    bool canGoBack() const { return page >= 2; }
    bool canGoForward() const { return page < pages; }
};

class RunsHistoryModel : public QObject
{
    Q_OBJECT
public:
    struct Dependencies
    {
        WFRunnerLink runner;
        EventStream &events;
        UserDefaults &defaults;
        Clock &clock = Clock::system();
        RunsNavigation &navigation = RunsNavigation::of(runner.auth);
        // The save panel: given the proposed file name, the chosen path, or nothing when cancelled.
        std::function<std::optional<QString>(const QString &proposedName)> chooseSaveLocation;
        // Replaces the clipboard's content with plain text.
        std::function<void(const QString &)> copyText;
    };

    static constexpr std::chrono::milliseconds searchPause { 300 };
    static constexpr std::chrono::milliseconds eventReloadSpacing { 1000 };
    static constexpr std::chrono::milliseconds durationTick { 1000 };

    explicit RunsHistoryModel(Dependencies dependencies, QObject *parent = nullptr);
    ~RunsHistoryModel() override;

    // The page came on screen: loads the list and the workflow choices, listens to events,
    // applies a pending navigation request. Safe to call again (each call reloads).
    void start();

    // --- state ---
    NavPath &path() { return m_path; }
    const RunsQuery &query() const { return m_query; }
    void setQuery(RunsQuery query);
    const QString &searchText() const { return m_searchText; }
    // Reaches the query after a pause in typing.
    void setSearchText(const QString &text);
    const QList<WorkflowRun> &runs() const { return m_table.runs(); }
    RunsTableModel &table() { return m_table; }
    qint64 total() const { return m_total; }
    int totalPages() const { return m_totalPages; }
    const LoadState &state() const { return m_state; }
    const QSet<QString> &selection() const { return m_selection; }
    void setSelection(QSet<QString> ids);
    int sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_sortAscending; }
    // A click on a head: a sortable column writes the runner's sort into the query (page 1); any
    // other column changes nothing and returns false.
    bool setSortOrder(int column, bool ascending);
    const QList<WorkflowChoice> &workflows() const { return m_workflows; }
    // Why the workflows of the filter couldn't be listed; none once they are. A reload asks again.
    const std::optional<ShownText> &workflowsError() const { return m_workflowsError; }
    bool useDates() const { return m_useDates; }
    void setUseDates(bool on);
    QDate fromDate() const { return m_fromDate; }
    void setFromDate(QDate date);
    QDate toDate() const { return m_toDate; }
    void setToDate(QDate date);
    RunsViewMode mode() const;
    void setMode(RunsViewMode mode);
    const std::optional<RunsMessage> &message() const { return m_message; }
    void setMessage(std::optional<RunsMessage> message);
    bool showBulkDelete() const { return m_showBulkDelete; }
    void setShowBulkDelete(bool show);
    bool tagging() const { return m_tagging; }
    void setTagging(bool on);
    qint64 reloadTick() const { return m_reloadTick; }
    void reload(); // adds 1 to the reload tick

    // --- what the layout shows ---
    ShownText subtitle() const;
    RunsPager pager() const;
    QList<WorkflowRun> selectedRuns() const;
    void setStatusFilter(WFRunStatusFilter status);
    void setWorkflowFilter(const std::optional<QString> &workflowId);
    void clearFilters();
    void previousPage();
    void nextPage();
    bool canCompareSelection() const;
    void compareSelection(); // the selected ids, sorted ascending
    void openRun(const QString &id);

    // --- actions ---
    QList<RunsMenuItem> rowMenu(const QSet<QString> &ids);
    QCoro::Task<> stop(QStringList ids);
    QCoro::Task<> resume(QString runId);
    QCoro::Task<> rerun(WorkflowRun run);
    QCoro::Task<> exportCSV();
    void exportSelected(const QList<WorkflowRun> &runs);
    // Starts one of the above in a task of the page.
    void startStop(QStringList ids);
    void startResume(QString runId);
    void startRerun(WorkflowRun run);
    void startExportCSV();

    WFRunnerLink runner() const { return m_deps.runner; }
    Clock &clock() const { return m_deps.clock; }
    // The page's clock's time: what durations and relative dates are measured to.
    QDateTime now() const { return m_deps.clock.now(); }
    // Replaces the clipboard's text with the run's id.
    void copyRunId(const QString &id);

    // --- sheets ---
    // The models of the sheets while their flags are set (each made anew when its sheet opens).
    RunsBulkDeleteModel *bulkDeleteSheet() const { return m_bulkDelete; }
    RunsTagSheetModel *tagSheet() const { return m_tagSheet; }

    // --- the page's tasks, run by start() (public for tests) ---
    QCoro::Task<> load(CancellationToken cancel);
    QCoro::Task<> loadWorkflows(CancellationToken cancel);
    QCoro::Task<> listen(CancellationToken cancel);

Q_SIGNALS:
    void queryChanged();
    void searchTextChanged();
    void runsChanged(); // the rows were replaced
    void totalsChanged();
    void stateChanged();
    void selectionChanged();
    void sortOrderChanged();
    void workflowsChanged(); // workflows or workflowsError
    void datesChanged();
    void modeChanged();
    void messageChanged();
    void sheetsChanged();
    void reloadTickChanged();
    // A request was sent: "GET /runs", for tests' event logs.
    void loadStarted();

private:
    void startLoad();
    void applyDates();
    void applyNavigation();
    void accept(const RunnerEvent &event);
    void reloadFromEvent();
    void ensureDurationTicks();
    void setState(LoadState state);
    void setRuns(QList<WorkflowRun> runs);
    void fail(const RunnerError &error);
    QCoro::Task<> searchPauseTask(QString text, CancellationToken cancel);
    QCoro::Task<> trailingReload(std::chrono::milliseconds delay, CancellationToken cancel);
    QCoro::Task<> durationTicks(CancellationToken cancel);
    QList<WorkflowRun> runsOf(const QSet<QString> &ids) const;
    void copy(const QString &text);
    bool writeFile(const QString &path, const QByteArray &bytes);
    void openSheets();

    Dependencies m_deps;
    NavPath m_path;
    RunsQuery m_query;
    QString m_searchText;
    RunsTableModel m_table;
    qint64 m_total = 0;
    int m_totalPages = 1;
    LoadState m_state;
    QSet<QString> m_selection;
    int m_sortColumn = RunsTableModel::Started;
    bool m_sortAscending = false;
    QList<WorkflowChoice> m_workflows;
    std::optional<ShownText> m_workflowsError;
    bool m_useDates = false;
    QDate m_fromDate;
    QDate m_toDate;
    std::optional<RunsMessage> m_message;
    bool m_showBulkDelete = false;
    bool m_tagging = false;
    qint64 m_reloadTick = 0;
    std::optional<qint64> m_lastEventReloadMs;
    bool m_started = false;
    quint64 m_loadStarts = 0;

    RunsBulkDeleteModel *m_bulkDelete = nullptr;
    RunsTagSheetModel *m_tagSheet = nullptr;

    TaskRunner m_load;
    TaskRunner m_searchPause;
    TaskRunner m_workflowsLoad;
    TaskRunner m_listen;
    TaskRunner m_trailing;
    TaskRunner m_ticks;
    // Actions of menus, sheets and the toolbar: they run to their end unless the page goes away.
    CancellationSource m_actions;
};

} // namespace Pelorin
