#pragma once
// The App Testing page's state: the runner's projects with their pass-rate trends, the load state,
// the table's selection, sort, search and archive filter, the failed action's line, the toast and
// the path of pages pushed over the list; and the load, the live reloads, the deep links and the
// project actions (delete, pin, archive).
//
// Rules:
// - Loads may overlap; the newest started wins: starting one cancels the older, whose reply (and
//   trends) apply nothing. A failed load keeps the projects shown and fails the state with the one
//   failure line (TestingText::failure).
// - An "app_test_progress" event whose status ends a run ("completed", "failed", "stopped")
//   reloads, and the next event waits for that reload. After events were dropped unread, and when
//   the stream is connected again, the page reloads once.
// - Rows: archived ones only while shown, the search matched in name or repository (not the
//   description), the chosen sort (stable), then pinned first.
// - Trends: the first 40 projects (runner order) with two runs or more that are not archived, all
//   asked at once; fetched entries replace theirs, the others stay. A trend that fails (or holds
//   no list) keeps the one it had and is named in trendsFailure() until a load reads every trend.
// - Pin and archive send one request, then reload; nothing changes locally first. A failed action's
//   Retry sends it again.
// - A pending run deep link replaces the path with that run; a report link with the run, then its
//   report. Ids go into request paths as one segment.
// - Actions run to their end after the page goes and touch this model only while it lives.
//
// Main thread only. Signals fire only on change.
#include "AppTesting/AppTestRoute.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerError.h"
#include "Shared/HttpCall.h"
#include "Shared/LoadState.h"
#include "Shared/NamedColor.h"
#include "Shared/NavPath.h"
#include "Shared/ShownText.h"
#include "Shared/TaskRunner.h"
#include "TestingKit/AppTestRecords.h"
#include "TestingKit/NewestLoad.h"
#include "TestingKit/RetryAction.h"
#include "TestingKit/TestingToastText.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <expected>
#include <optional>

namespace Pelorin {

class AppModel;

class AppTestingModel : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype maxTrends = 40;

    enum class SortColumn { Name, Repository, Runs, LastTested };
    struct Sort
    {
        SortColumn column = SortColumn::LastTested;
        Qt::SortOrder order = Qt::DescendingOrder;
        friend bool operator==(const Sort &, const Sort &) = default;
    };

    explicit AppTestingModel(AppModel &app, QObject *parent = nullptr);
    ~AppTestingModel() override;

    AppModel &app() const { return m_app; }
    // The first load, the event listener and the deep links, until the model goes. Call once.
    void start();

    const QList<AppTestProject> &projects() const { return m_projects; }
    const QHash<QString, QList<double>> &sparklines() const { return m_sparklines; }
    // "Couldn't load: the trends of 2 projects." over the first failure's line; none.
    const std::optional<ShownText> &trendsFailure() const { return m_trendsFailure; }
    const LoadState &loadState() const { return m_state; }
    const QSet<QString> &selection() const { return m_selection; }
    void setSelection(const QSet<QString> &ids);
    const Sort &sort() const { return m_sort; }
    void setSort(Sort sort);
    const QString &search() const { return m_search; }
    void setSearch(const QString &search);
    bool showArchived() const { return m_showArchived; }
    void setShowArchived(bool show);
    const std::optional<ShownText> &actionError() const { return m_actionError; }
    void clearActionError();
    void retryAction(); // the failed delete, pin or archive again
    TestingToastText &toast() { return m_toast; }
    NavPath &path() { return m_path; }

    // Derived, computed at every call.
    QList<AppTestProject> visible() const;
    std::optional<AppTestProject> selectedProject() const;
    ShownText subtitle() const; // "3 projects", "1 project · 2 archived"
    // The first project of the runner's order among `ids`: the row menu's target.
    std::optional<AppTestProject> firstOf(const QSet<QString> &ids) const;
    static ShownText scheduleLabel(const AppTestProject &project); // preset label, expression or "On"
    static NamedColor trendTint(const QList<double> &trend); // green from 0.9 (and empty), else orange
    static std::optional<QUrl> repositoryURL(const AppTestProject &project);

    // Loads.
    void refresh(); // load(), in its own task
    QCoro::Task<> load(); // returns once the newest load has ended

    // Actions.
    QCoro::Task<> remove(AppTestProject project);
    QCoro::Task<> toggle(AppTestProject project, QString action); // "pin" or "archive"
    void open(const AppTestProject &project); // pushes its runs
    void push(const AppTestRoute &route);
    // After a new project was saved: reload, then open it when the list holds it.
    QCoro::Task<> projectCreated(QString id);
    void projectEdited(); // the toast, then a reload
    // After a run started: its project's runs, with the run over them.
    void runStarted(const AppTestProject &project, const QString &runId);

    // One runner event.
    bool accepts(const RunnerEvent &event) const;

Q_SIGNALS:
    void projectsChanged();
    void sparklinesChanged();
    void trendsFailureChanged();
    void loadStateChanged();
    void selectionChanged();
    void filtersChanged(); // search, archive filter or sort
    void actionErrorChanged();

private:
    QCoro::Task<> fetch(CancellationToken cancel);
    QCoro::Task<> loadSparklines(CancellationToken cancel);
    QCoro::Task<> listen(EventStream::Subscription events, CancellationToken cancel);
    QCoro::Task<std::expected<void, RunnerError>> act(
        QByteArray method, UrlPath path, std::optional<JSONValue> body = std::nullopt);
    void consumeDeepLink(int target);
    void failAction(const RunnerError &error, RetryAction::Action again);
    void setLoadState(LoadState state);

    AppModel &m_app;
    QList<AppTestProject> m_projects;
    QHash<QString, QList<double>> m_sparklines;
    std::optional<ShownText> m_trendsFailure;
    LoadState m_state;
    QSet<QString> m_selection;
    Sort m_sort;
    QString m_search;
    bool m_showArchived = false;
    std::optional<ShownText> m_actionError;
    RetryAction m_retry;
    TestingToastText m_toast;
    NavPath m_path;
    bool m_started = false;
    NewestLoad m_load;
    TaskRunner m_events;
};

} // namespace Pelorin
