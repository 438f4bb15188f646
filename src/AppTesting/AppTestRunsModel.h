#pragma once
// One App Testing project's run history: the page's copy of the project, its runs (at most 200),
// the load state, the table's selection and sort, the failed action's line and the toast; the
// loads, the live progress, and the run and project actions.
//
// Rules:
// - Loads may overlap; the newest started wins. A failed load keeps the runs shown.
// - A progress event of this project patches the listed run it names in place; a run not listed
//   (or an empty list) reloads, and so does "completed", "failed" or "stopped" after the patch.
//   The next event waits for that reload. After events were dropped unread, the page reloads once.
// - Counted runs are the finished ones with scenarios, newest first (stable): the pass rate is the
//   mean of the ten newest runs' own rates, the trend the thirty newest, oldest first.
// - Pin and archive send one request, then reload the project; nothing changes locally first.
// - Routes get the project's name as their title. Ids go into request paths as one segment.
// - Actions run to their end after the page goes and touch this model only while it lives.
//
// Main thread only. Signals fire only on change.
#include "AppTesting/AppTestRoute.h"
#include "Runner/EventStream.h"
#include "Shared/LoadState.h"
#include "Shared/NavPath.h"
#include "Shared/TaskRunner.h"
#include "TestingKit/AppTestRecords.h"
#include "TestingKit/NewestLoad.h"
#include "TestingKit/PageEvents.h"
#include "TestingKit/RetryAction.h"
#include "TestingKit/TestingToastText.h"
#include "Workflows/WFRunner.h"

#include <QObject>
#include <QSet>
#include <expected>
#include <optional>

namespace Pelorin {

class AppModel;

class AppTestRunsModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int runLimit = 200;
    static constexpr qsizetype passRateRuns = 10;
    static constexpr qsizetype trendRuns = 30;

    enum class SortColumn { Status, Started, Environment, Scenarios, Duration, Trigger };
    struct Sort
    {
        SortColumn column = SortColumn::Started;
        Qt::SortOrder order = Qt::DescendingOrder;
        friend bool operator==(const Sort &, const Sort &) = default;
    };

    AppTestRunsModel(AppModel &app, NavPath &path, AppTestProject project, QObject *parent = nullptr);
    ~AppTestRunsModel() override;

    AppModel &app() const { return m_app; }
    NavPath &path() const { return m_path; }
    // The first load and the event listener, until the model goes. Call once.
    void start();

    const AppTestProject &project() const { return m_project; }
    const QList<AppTestRun> &runs() const { return m_runs; }
    // Whether a load has read the runs: until then the counting tiles show "—", not 0.
    bool runsRead() const { return m_runsRead; }
    const LoadState &loadState() const { return m_state; }
    const QSet<QString> &selection() const { return m_selection; }
    void setSelection(const QSet<QString> &ids);
    const Sort &sort() const { return m_sort; }
    void setSort(Sort sort);
    const std::optional<ShownText> &actionError() const { return m_actionError; }
    void clearActionError();
    void retryAction(); // the failed action again
    TestingToastText &toast() { return m_toast; }

    // Derived, computed at every call.
    QList<AppTestRun> sortedRuns() const;
    static QList<AppTestRun> counted(const QList<AppTestRun> &runs);
    static std::optional<double> passRate(const QList<AppTestRun> &runs); // of the ten newest counted
    static QList<double> trend(const QList<AppTestRun> &runs); // the thirty newest counted, oldest first
    qsizetype activeCount() const;
    // The "Runs" tile: the runs listed, or the project's own count once the list was cut at
    // runLimit and the runner counts more.
    qint64 runsCount() const;
    std::optional<ShownText> scheduleDetail() const; // "Scheduled <cron>" for a scheduled project
    // The finished run started last before `run` (the first listed among equals).
    std::optional<AppTestRun> previousRun(const AppTestRun &run) const;
    // Two listed runs among `ids`, the earlier start first; nothing unless exactly two are listed.
    std::optional<std::pair<QString, QString>> comparePair(const QSet<QString> &ids) const;
    // The first listed run among `ids`.
    std::optional<AppTestRun> firstOf(const QSet<QString> &ids) const;
    // The run the delete command asks about: one selected, listed and finished run.
    std::optional<AppTestRun> deletable() const;
    static QString startedText(const AppTestRun &run); // the locale's short date and time, or "—"

    // Loads.
    void refresh(); // load(), in its own task
    QCoro::Task<> load(); // returns once the newest load has ended
    QCoro::Task<> reloadProject();

    // Actions.
    QCoro::Task<> remove(QString runId);
    QCoro::Task<> cleanup(JSONValue body);
    QCoro::Task<> toggle(QString action); // "pin" or "archive"
    QCoro::Task<> stop(QString runId);
    QCoro::Task<> rerunFailed(QString runId);
    void openRun(const QString &runId);
    void openReport(const QString &runId);
    void compare(const QString &runA, const QString &runB);
    void openScenarios();
    void openAnalytics();
    void runStarted(const QString &runId); // its live page over this one, then a reload
    void projectSaved(); // the toast, then the project again

    // One runner event.
    bool accepts(const RunnerEvent &event) const;
    QCoro::Task<> handle(RunnerEvent event);

Q_SIGNALS:
    void projectChanged();
    void runsChanged();
    void loadStateChanged();
    void selectionChanged();
    void sortChanged();
    void actionErrorChanged();

private:
    QCoro::Task<> fetch(CancellationToken cancel);
    QCoro::Task<std::expected<void, RunnerError>> act(
        QByteArray method, QStringList segments, std::optional<JSONValue> body = std::nullopt);
    // <method> /app-testing/<segments…>, its reply decoded as `Reply`.
    template<class Reply>
    QCoro::Task<std::expected<Reply, RunnerError>> get(
        QByteArray method, QStringList segments, std::optional<JSONValue> body = std::nullopt);
    void setLoadState(LoadState state);
    void failAction(const RunnerError &error, RetryAction::Action again);
    void push(const AppTestRoute &route);

    AppModel &m_app;
    NavPath &m_path;
    AppTestProject m_project;
    QList<AppTestRun> m_runs;
    bool m_runsRead = false;
    LoadState m_state;
    QSet<QString> m_selection;
    Sort m_sort;
    std::optional<ShownText> m_actionError;
    RetryAction m_retry;
    TestingToastText m_toast;
    NewestLoad m_load;
    PageEvents m_events;
};

} // namespace Pelorin
