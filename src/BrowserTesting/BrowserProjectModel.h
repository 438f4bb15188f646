#pragma once
// The state of one Browser Testing project's page: the project found in the runner's list, its runs
// and AI suites, the load state, the runs table's sort, the shown tab, the suite being regenerated
// and the failed action's alert; the loads, the live events, and the run and suite actions.
//
// Rules:
// - A load finds the project, then reads its runs, then its suites, one after another; loads may
//   overlap and the newest started wins. A project missing from the list fails the load with "This
//   project no longer exists."; a runs or suites request that fails (or holds no list) keeps its
//   list, the other is still read, and the load fails naming it. What was shown stays.
// - Progress events of this project, or of a listed run, merge into the run; a run that finishes,
//   or one not listed, is fetched, and the fetched run replaces the element with its id when the
//   reply lands, else goes in front; a reply whose run is not the one asked for changes nothing. A
//   "browser_test_suite_generated" event of this project reloads the suites. Failures in the event loop show
//   nothing. After events were dropped unread, the page reloads once.
// - Suite replies replace the element with the suite's id; a reply for a suite no longer listed is
//   dropped; a reply naming no suite reloads the suites. Edits of one suite (activity, scenario
//   removal) run one after another, each body built from the list when it starts.
// - Ids go into request paths as one segment. Actions run to their end after the page goes and
//   touch this model only while it lives.
//
// Main thread only. Signals fire only on change.
#include "BrowserTesting/BrowserTestingRecords.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerError.h"
#include "Shared/ActionError.h"
#include "Shared/LoadState.h"
#include "Shared/NavPath.h"
#include "Shared/TaskRunner.h"
#include "TestingKit/KeyedTurns.h"
#include "TestingKit/NewestLoad.h"
#include "TestingKit/PageEvents.h"

#include <QObject>
#include <QSet>
#include <expected>
#include <functional>
#include <optional>

class QUrl;

namespace Pelorin {

class AppModel;

class BrowserProjectModel : public QObject
{
    Q_OBJECT
public:
    enum class RunSort { Started, Duration };
    struct Figures
    {
        qint64 runs = 0;
        qint64 totalTests = 0; // over finished runs with tests
        qint64 passedTests = 0;
        qint64 failedRuns = 0; // status exactly "failed"
        bool activeRun = false;
    };
    struct RunMenuItem
    {
        enum class Kind { Open, Stop, CopyCommand, CopyId };
        Kind kind;
        QString label;
        friend bool operator==(const RunMenuItem &, const RunMenuItem &) = default;
    };

    // `path` is the Browser Testing page's, on which runs open.
    BrowserProjectModel(AppModel &app, QString projectId, NavPath &path, QObject *parent = nullptr);
    ~BrowserProjectModel() override;

    AppModel &app() const { return m_app; }
    const QString &projectId() const { return m_projectId; }
    // The first load and the listener, until the model goes. Call once.
    void start();

    const std::optional<BrowserTestProject> &project() const { return m_project; }
    const QList<BrowserTestRun> &runs() const { return m_runs; }
    const QList<BrowserTestSuite> &suites() const { return m_suites; }
    // Whether a load has read the list (its counts mean something), and whether the newest failed.
    bool runsRead() const { return m_runsRead; }
    bool suitesRead() const { return m_suitesRead; }
    bool runsFailed() const { return m_runsFailed.has_value(); }
    bool suitesFailed() const { return m_suitesFailed.has_value(); }
    const LoadState &loadState() const { return m_state; }
    int tab() const { return m_tab; } // 0 runs, 1 suites
    void setTab(int tab);
    const std::optional<QString> &regenerating() const { return m_regenerating; }
    ActionErrorSlot &actionError() { return m_actionError; }
    void setFolderOpener(std::function<bool(const QUrl &)> opener) { m_openFolder = std::move(opener); }

    // Derived.
    Figures figures() const;
    ShownText title() const; // the name, or "Project"
    ShownText subtitle() const; // the app address
    // The runs in the table's order: started or duration, then the list's order.
    QList<BrowserTestRun> sortedRuns(RunSort sort, Qt::SortOrder order) const;
    // "—" without a duration; a run still going counts from its start to `now`.
    static QString durationText(const BrowserTestRun &run, const QDateTime &now);
    // The first run, in the list's order, whose id is among `ids`.
    const BrowserTestRun *runTarget(const QSet<QString> &ids) const;
    static QList<RunMenuItem> runMenu(const BrowserTestRun &run);
    bool showsFolder() const; // a folder outside built-in mode
    bool showFolder() const;

    void openRun(const QString &id);
    static void copy(const QString &text);

    // Loading. reload() starts a load (the newest wins) and ends once the newest has.
    QCoro::Task<> reload();
    void refresh() { reload(); }
    QCoro::Task<> reloadSuites();

    // Run and suite actions.
    QCoro::Task<> stop(BrowserTestRun run);
    // From the generation sheet; nothing reloads the suites. Either shows the suites tab.
    void generated(const std::optional<BrowserTestSuite> &suite);
    QCoro::Task<> deleteSuite(BrowserTestSuite suite);
    QCoro::Task<> regenerate(BrowserTestSuite suite);
    QCoro::Task<> setActive(BrowserTestSuite suite, bool active);
    QCoro::Task<> removeScenario(BrowserTestScenario scenario, BrowserTestSuite suite);

    // One runner event. The run fetches it may start belong to the caller's task.
    QCoro::Task<> handle(RunnerEvent event);

Q_SIGNALS:
    void projectChanged();
    void runsChanged();
    void suitesChanged();
    void loadStateChanged();
    void tabChanged();
    void regeneratingChanged();

private:
    QCoro::Task<> load(CancellationToken cancel);
    QCoro::Task<> fetchRun(QString runId);
    QCoro::Task<> editSuite(RowId suiteId, std::function<JSONValue(const BrowserTestSuite &)> body,
        BrowserTestSuite fallback, ShownText failure);
    void applySuiteReply(const RowId &suiteId, const std::expected<BrowserSuiteReply, RunnerError> &suite);
    void takeSuites(std::expected<BrowserSuitesReply, RunnerError> suites);
    void settleLoadState();
    void settleQuietly();
    qsizetype runIndex(const QString &id) const;
    qsizetype suiteIndex(const QString &id) const;
    void setProject(std::optional<BrowserTestProject> project);
    void setRuns(QList<BrowserTestRun> runs);
    void setSuites(QList<BrowserTestSuite> suites);
    void setLoadState(LoadState state);
    void setRegenerating(std::optional<QString> id);

    AppModel &m_app;
    QString m_projectId;
    NavPath &m_path;
    std::optional<BrowserTestProject> m_project;
    QList<BrowserTestRun> m_runs;
    QList<BrowserTestSuite> m_suites;
    bool m_runsRead = false;
    bool m_suitesRead = false;
    std::optional<RunnerError> m_projectFailed;
    std::optional<RunnerError> m_runsFailed;
    std::optional<RunnerError> m_suitesFailed;
    std::optional<std::pair<QString, RunnerError>> m_runFailed; // a run read again after its event
    LoadState m_state;
    int m_tab = 0;
    std::optional<QString> m_regenerating;
    ActionErrorSlot m_actionError;
    std::function<bool(const QUrl &)> m_openFolder;
    KeyedTurns m_suiteEdits; // one edit of a suite at a time
    CancellationSource m_lifetime;
    NewestLoad m_load;
    PageEvents m_events;
};

} // namespace Pelorin
