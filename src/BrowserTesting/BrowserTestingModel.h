#pragma once
// The Browser Testing page's state: the runner's projects, the runs in progress keyed by the id the
// runner named them by, the load state, the filter and sort of the table, the notice of a scaffold,
// the failed action's alert and the path of pages pushed over the table; and the loads, the live
// progress and the project actions.
//
// Rules:
// - Loads may overlap; the newest started wins, and whoever awaits a reload awaits the newest.
//   A failed load keeps the projects and runs shown.
// - Runs in progress: a load drops those the runner no longer lists and fetches, one at a time,
//   those it has no entry for; a "browser_test_progress" event merges into the run under its id (a
//   new entry for an unknown one) and a finished status removes it. After events were dropped
//   unread, the page reloads once.
// - Rows: archived ones only while shown, the search matched in name or address, the chosen sort
//   (names and addresses by a numeric, case-insensitive collation), then pinned first.
// - A pending DeepLinks browser test run replaces the whole path with that run's page.
// - Ids go into request paths as one segment; actions run to their end after the page goes and
//   touch this model only while it lives.
//
// Main thread only. Signals fire only on change.
#include "BrowserTesting/BrowserTestRoute.h"
#include "BrowserTesting/BrowserTestingRecords.h"
#include "Runner/EventStream.h"
#include "Shared/ActionError.h"
#include "Shared/LoadState.h"
#include "Shared/NavPath.h"
#include "Shared/TaskRunner.h"
#include "TestingKit/NewestLoad.h"
#include "TestingKit/PageEvents.h"

#include <QObject>
#include <QSet>
#include <functional>
#include <optional>

class QUrl;

namespace Pelorin {

class AppModel;

class BrowserTestingModel : public QObject
{
    Q_OBJECT
public:
    enum class SortColumn { Name, AppUrl, Updated };
    struct Sort
    {
        SortColumn column = SortColumn::Updated;
        Qt::SortOrder order = Qt::DescendingOrder;
        friend bool operator==(const Sort &, const Sort &) = default;
    };
    struct ActiveRun
    {
        QString key; // the id the runner named the run by
        BrowserTestRun run;
        friend bool operator==(const ActiveRun &, const ActiveRun &) = default;
    };
    struct MenuItem
    {
        enum class Kind {
            Open,
            Run,
            Generate,
            Scaffold,
            Divider,
            Edit,
            Pin,
            Archive,
            OpenApp,
            ShowFolder,
            Delete
        };
        Kind kind;
        QString label;
        bool enabled = true;
        friend bool operator==(const MenuItem &, const MenuItem &) = default;
    };
    // Opens a folder's file URL in the file manager; the desktop's by default.
    using FolderOpener = std::function<bool(const QUrl &folder)>;

    explicit BrowserTestingModel(AppModel &app, QObject *parent = nullptr);
    ~BrowserTestingModel() override;

    AppModel &app() const { return m_app; }
    // The first load, the listener and the deep link, until the model goes. Call once.
    void start();

    const QList<BrowserTestProject> &projects() const { return m_projects; }
    const QList<ActiveRun> &activeRuns() const { return m_activeRuns; }
    const LoadState &loadState() const { return m_state; }
    const QString &search() const { return m_search; }
    void setSearch(const QString &search);
    bool showArchived() const { return m_showArchived; }
    void setShowArchived(bool show);
    const Sort &sort() const { return m_sort; }
    void setSort(Sort sort);
    const std::optional<ShownText> &notice() const { return m_notice; }
    void setNotice(std::optional<ShownText> notice);
    ActionErrorSlot &actionError() { return m_actionError; }
    NavPath &path() { return m_path; }
    void setFolderOpener(FolderOpener opener) { m_openFolder = std::move(opener); }

    // Derived.
    QList<BrowserTestProject> visible() const;
    std::optional<BrowserTestRun> activeRun(const BrowserTestProject &project) const;
    ShownText subtitle() const; // "3 projects": those not archived
    // The first project, in the runner's order, whose id is among `ids`.
    const BrowserTestProject *target(const QSet<QString> &ids) const;
    QList<MenuItem> menu(const BrowserTestProject &project) const;
    // The project's app address when it has a host, for "Open App in Browser".
    static std::optional<QUrl> appAddress(const BrowserTestProject &project);

    void openProject(const QString &id);
    void openRun(const QString &id);
    bool openApp(const BrowserTestProject &project) const;
    bool showFolder(const BrowserTestProject &project) const;

    // Loading. reload() starts a load (the newest wins) and ends once the newest has.
    QCoro::Task<> reload();
    void refresh() { reload(); }

    // Actions.
    QCoro::Task<> remove(BrowserTestProject project);
    QCoro::Task<> patch(BrowserTestProject project, JSONValue fields);
    QCoro::Task<> scaffold(BrowserTestProject project);
    QCoro::Task<> togglePin(const BrowserTestProject &project);
    QCoro::Task<> toggleArchive(const BrowserTestProject &project);

    // One runner event; those not about a run's progress change nothing.
    QCoro::Task<> handle(RunnerEvent event);

Q_SIGNALS:
    void projectsChanged();
    void activeRunsChanged();
    void loadStateChanged();
    void filterChanged(); // search, archived or sort
    void noticeChanged();

private:
    QCoro::Task<> load(CancellationToken cancel);
    void takeDeepLink();
    void setProjects(QList<BrowserTestProject> projects);
    void setActiveRuns(QList<ActiveRun> runs);
    void setLoadState(LoadState state);
    qsizetype activeIndex(const QString &key) const;
    void storeFetched(const QString &key, const BrowserTestRun &run);

    AppModel &m_app;
    QList<BrowserTestProject> m_projects;
    QList<ActiveRun> m_activeRuns;
    LoadState m_state;
    QString m_search;
    bool m_showArchived = false;
    Sort m_sort;
    std::optional<ShownText> m_notice;
    ActionErrorSlot m_actionError;
    NavPath m_path;
    FolderOpener m_openFolder;
    NewestLoad m_load;
    PageEvents m_events;
};

} // namespace Pelorin
