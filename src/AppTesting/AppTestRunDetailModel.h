#pragma once
// One App Testing run's page state: the run, its project, its results, the steps reported live, the
// load state, the results list's selection, sort and filter, the failed action's line, the toast,
// the text sheet and the results whose AI explanation is awaited; the load, the live events and the
// run's actions.
//
// Rules:
// - A load asks for the run and its results together and takes each that reads; one that doesn't
//   keeps what was shown of it and is named ("Couldn't load: its results."); then, while the
//   project is unknown and the run names one, the project list. A newer load cancels the one
//   under way, so the newest started wins, and awaiting load() ends once the newest has ended.
// - The route's title names the project whose runs it came from: a run that names another project
//   is shown without it.
// - A load chooses the selection only while there is none: the first result in the list's order.
//   A filter that hides the selected result selects the first one it shows (none when it shows none).
// - Events of this run only: a step replaces its "scenario-step" entry; a progress merges into the
//   run and, for "completed", "failed" or "stopped", reloads before the next event; a result
//   replaces its id's entry in place or is appended; a confidence or explanation event reloads.
//   After events were dropped unread, the page reloads once.
// - Live steps are kept sorted, the most advanced first (scenario, then step, both descending).
// - Ids go into request paths as one segment each.
// - Actions run to their end after the page goes and touch this model only while it lives.
//
// Main thread only. Signals fire only on change.
#include "AppTesting/AppTestFiles.h"
#include "AppTesting/AppTestRoute.h"
#include "Runner/ArtifactOpening.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerError.h"
#include "Shared/LoadState.h"
#include "Shared/NavPath.h"
#include "Shared/TaskRunner.h"
#include "TestingKit/AppTestRecords.h"
#include "TestingKit/NewestLoad.h"
#include "TestingKit/PageEvents.h"
#include "TestingKit/RetryAction.h"
#include "TestingKit/TestingTextItem.h"
#include "TestingKit/TestingToastText.h"
#include "Workflows/WFRunner.h"

#include <QObject>
#include <QSet>
#include <chrono>
#include <expected>
#include <optional>

namespace Pelorin {

class AppModel;

// The results list's order: one column and its direction. Equal rows keep the reply order.
struct AppTestResultSort
{
    enum class Column { Status, Scenario, Time };
    Column column = Column::Status;
    Qt::SortOrder order = Qt::AscendingOrder;

    // -1, 0 or 1 by the column alone.
    int compare(const AppTestResult &a, const AppTestResult &b) const;
    // True when `a` goes before `b`; `aIndex` and `bIndex` (their places in the results) break ties.
    bool before(const AppTestResult &a, qsizetype aIndex, const AppTestResult &b, qsizetype bIndex) const;
    friend bool operator==(const AppTestResultSort &, const AppTestResultSort &) = default;
};

class AppTestRunDetailModel : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds firstExplainWait { 20 };
    static constexpr std::chrono::seconds secondExplainWait { 40 };
    static constexpr qsizetype maxListedErrors = 30;

    // `title` is the route's, the name of the project `titleProject` when it came from one.
    AppTestRunDetailModel(AppModel &app, NavPath &path, QString runId, std::optional<Outside> title = {},
        std::optional<QString> titleProject = {}, AppTestFiles files = {}, QObject *parent = nullptr);
    ~AppTestRunDetailModel() override;

    AppModel &app() const { return m_app; }
    const QString &runId() const { return m_runId; }
    // The route's title, unless the run names a project other than the one it names.
    std::optional<Outside> title() const;
    NavPath &path() const { return m_path; }
    // The first load and the event listener, until the model goes. Call once.
    void start();

    const std::optional<AppTestRun> &run() const { return m_run; }
    const std::optional<AppTestProject> &project() const { return m_project; }
    const QList<AppTestResult> &results() const { return m_results; }
    // Whether a load has read the results: they show without the run when it couldn't be read.
    bool resultsRead() const { return m_resultsRead; }
    const QList<LiveStep> &liveSteps() const { return m_liveSteps; } // most advanced first
    const LoadState &loadState() const { return m_state; }
    const std::optional<QString> &selection() const { return m_selection; }
    void setSelection(const std::optional<QString> &id);
    const AppTestResultSort &sort() const { return m_sort; }
    void setSort(AppTestResultSort sort);
    const QString &statusFilter() const { return m_statusFilter; } // "all", "failing" or "passed"
    void setStatusFilter(const QString &filter);
    const std::optional<ShownText> &actionError() const { return m_actionError; }
    void clearActionError();
    void retryAction(); // the failed action again
    TestingToastText &toast() { return m_toast; }
    const std::optional<TestingTextItem> &textSheet() const { return m_textSheet; }
    void clearTextSheet();
    const QSet<QString> &explaining() const { return m_explaining; }

    // Derived, computed at every call.
    bool isActive() const; // a run is shown and its status is not a finished one
    ShownText pageTitle() const; // title(), the project's name, or "App Test Run"
    ShownText subtitle() const; // "<environment> · <start>", or the run id before a run
    bool showsStop() const;
    bool showsRerun() const;
    bool canOpenReport() const { return m_run && !isActive(); }
    std::optional<QUrl> environmentURL() const;
    const AppTestResult *result(const QString &id) const;
    const AppTestResult *selectedResult() const; // nothing when the selected id is not listed
    std::optional<QString> videoFor(const AppTestResult &result) const;
    QList<AppTestResult> filteredResults() const;
    static bool keeps(const QString &filter, const AppTestResult &result);
    qsizetype failingCount() const;
    struct EmptyText
    {
        ShownText title;
        QString symbol;
        std::optional<ShownText> text;
    };
    std::optional<EmptyText> emptyText() const; // nothing while a row shows
    QString markdownFileName() const; // "app-test-" and the id's first 8 characters, ".md"
    static QString playwrightFileName(const QString &scenarioName);
    // The result's screenshot, its steps' and its step screenshots, first occurrences in order.
    static QStringList screenshots(const AppTestResult &result);
    // A confidence above 1 is a percentage.
    static double confidenceFraction(double confidence);

    // Loads.
    void refresh(); // load(), in its own task
    QCoro::Task<> load();

    // Actions.
    QCoro::Task<> stop();
    QCoro::Task<> rerunFailed();
    QCoro::Task<> exportMarkdown();
    QCoro::Task<> share();
    QCoro::Task<> workflowYAML(QString projectId);
    QCoro::Task<> playwright(AppTestResult result);
    QCoro::Task<> explain(AppTestResult result);
    QCoro::Task<> createIssue(AppTestResult result);
    void openReport();
    void openOriginalRun();
    void openEnvironment();
    // The video card's Open: a local file (a path from "/") only inside the runner's home and never
    // one that would run; anything else at its artifact address.
    ArtifactOpening::Action videoAction(const QString &video) const;
    void openVideo(const QString &video);
    void copyRunId();
    void copyScenarioName(const AppTestResult &result);
    // The notes editor saved `text`.
    void notesSaved(const QString &text);

    // One runner event: true when it belongs to this page.
    bool accepts(const RunnerEvent &event) const;
    QCoro::Task<> handle(RunnerEvent event);

Q_SIGNALS:
    void runChanged();
    void projectChanged();
    void resultsReset(); // replaced by a load
    void resultAppended(qsizetype index);
    void resultReplaced(qsizetype index);
    void liveStepInserted(qsizetype row);
    void liveStepReplaced(qsizetype row);
    void loadStateChanged();
    void selectionChanged();
    void sortChanged();
    void statusFilterChanged();
    void actionErrorChanged();
    void textSheetChanged();
    void explainingChanged();

private:
    QCoro::Task<> fetch(CancellationToken cancel);
    QCoro::Task<std::expected<void, RunnerError>> act(
        QByteArray method, QStringList tail, std::optional<JSONValue> body = std::nullopt);
    // <method> on the run's path + `tail`, its reply decoded as `Reply`.
    template<class Reply>
    QCoro::Task<std::expected<Reply, RunnerError>> get(
        QByteArray method, QStringList tail, std::optional<JSONValue> body = std::nullopt);
    UrlPath runPath(const QStringList &tail = {}) const;
    void setLoadState(LoadState state);
    void failAction(const ShownText &message, RetryAction::Action again);
    void setExplaining(const QString &id, bool on);
    void putLiveStep(LiveStep step);
    void putResult(AppTestResult result);
    void push(const AppTestRoute &route);
    AppTestRoute titledRun(const QString &id) const; // a run of this page's project, titled as it is

    AppModel &m_app;
    NavPath &m_path;
    QString m_runId;
    std::optional<Outside> m_title;
    std::optional<QString> m_titleProject;
    AppTestFiles m_files;
    std::optional<AppTestRun> m_run;
    std::optional<AppTestProject> m_project;
    QList<AppTestResult> m_results;
    bool m_resultsRead = false; // by a load: live results alone are no list read
    QList<LiveStep> m_liveSteps;
    LoadState m_state;
    std::optional<QString> m_selection;
    AppTestResultSort m_sort;
    QString m_statusFilter = QStringLiteral("all");
    std::optional<ShownText> m_actionError;
    RetryAction m_retry;
    TestingToastText m_toast;
    std::optional<TestingTextItem> m_textSheet;
    QSet<QString> m_explaining;
    CancellationSource m_lifetime;
    PageEvents m_events;
    NewestLoad m_load;
};

// The run notes editor's state: the text against the run's notes, the 65,536-character limit
// (user-perceived characters), the save under way and the failed save's line, which stays until
// the next failure. Text typed and not saved stays until it is saved or reverted.
class AppTestRunNotes : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype limit = 65'536;

    AppTestRunNotes(WFRunnerLink runner, QString runId, QString initial,
        std::function<void(const QString &)> onSaved, QObject *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    // Each time the editor shows, with the run's notes: the text follows them unless it holds an edit.
    void reset(const QString &initial);
    // The text differs from the run's notes.
    bool isEdited() const { return m_text != m_initial; }
    void revert() { setText(m_initial); }
    qsizetype count() const { return m_count; }
    bool overLimit() const { return m_count > limit; }
    bool saving() const { return m_saving; }
    bool canSave() const { return !m_saving && m_text != m_initial && !overLimit(); }
    const std::optional<ShownText> &error() const { return m_error; }
    QCoro::Task<> save();

Q_SIGNALS:
    void changed();

private:
    WFRunnerLink m_runner;
    QString m_runId;
    QString m_initial;
    QString m_text;
    qsizetype m_count = 0;
    bool m_saving = false;
    std::optional<ShownText> m_error;
    std::function<void(const QString &)> m_onSaved;
};

} // namespace Pelorin
