#pragma once
// The Load Testing page's state: the runner's load-testing projects (200 at most), the search, the
// archived switch and the sort of the table, the projects with a run in progress, kept from
// progress events only, and the page's stack of a project or a run over the list.
//
// Rules:
// - The newest load started wins; whoever awaits a reload awaits the newest. A failed load keeps
//   the rows of the last good one.
// - A progress event with a terminal status takes its project out of `running` and reloads before
//   the next event is read; any other status puts it in. After dropped events, when the stream is
//   connected again and on Refresh, the list resyncs: it reloads once, then each marked project's
//   runs are read: a project no longer listed, or without an active run, loses its mark, so a
//   missed end comes back (a missed start comes with the run's next event).
// - A pending run in the deep links replaces the stack with that run and is cleared, also when it
//   is there before the page starts.
// - Ids go into request paths as one segment each. A working folder opens only when it is an
//   existing folder.
// - Actions run to their end after the page goes and touch this model only while it lives. Loads
//   and the event listener end with the model.
//
// Main thread only. Signals fire only on change.
#include "LoadTesting/LoadTestingRecords.h"
#include "LoadTesting/LoadTestingRunner.h"
#include "Runner/EventStream.h"
#include "Shared/ActionError.h"
#include "Shared/LoadState.h"
#include "Shared/NavPath.h"
#include "TestingKit/NewestLoad.h"
#include "TestingKit/PageEvents.h"

#include <QObject>
#include <QSet>
#include <QVariant>

namespace Pelorin {

class AppModel;

// A page over the list: one project, or one run.
struct LoadTestRoute
{
    enum class Kind { Project, Run };
    Kind kind = Kind::Project;
    QString id;

    static LoadTestRoute project(QString id) { return { Kind::Project, std::move(id) }; }
    static LoadTestRoute run(QString id) { return { Kind::Run, std::move(id) }; }
    QVariant toVariant() const { return QVariant::fromValue(*this); }
    static std::optional<LoadTestRoute> fromVariant(const QVariant &value);

    friend bool operator==(const LoadTestRoute &, const LoadTestRoute &) = default;
};

namespace LoadTesting {
// The text of a working folder with the home folder as "~".
QString tildePath(const QString &path);
// `workingDir` as an existing folder (a relative one read under the workspaces folder); nothing
// for a file, a missing folder or an empty text.
std::optional<QString> existingFolder(const QString &workingDir);
// <runner home>/load-test-workspaces
QString workspacesFolder();
} // namespace LoadTesting

class LoadTestingModel : public QObject
{
    Q_OBJECT
public:
    enum class SortKey { Name, Runs, LastRun };
    struct Sort
    {
        SortKey key = SortKey::LastRun;
        Qt::SortOrder order = Qt::DescendingOrder;
        friend bool operator==(const Sort &, const Sort &) = default;
    };
    static constexpr qsizetype listLimit = 200;

    explicit LoadTestingModel(AppModel &app, QObject *parent = nullptr);
    ~LoadTestingModel() override;

    AppModel &app() const { return m_app; }
    // The first load, the event listener and the deep-link watch, until the model goes. Call once.
    void start();

    const QList<LoadTestProject> &projects() const { return m_projects; }
    const LoadState &loadState() const { return m_state; }
    const QString &search() const { return m_search; }
    void setSearch(const QString &search);
    bool showArchived() const { return m_showArchived; }
    void setShowArchived(bool show);
    const Sort &sort() const { return m_sort; }
    void setSort(Sort sort);
    const QSet<QString> &running() const { return m_running; }
    ActionErrorSlot &actionError() { return m_actionError; }
    NavPath &path() { return m_path; }

    // Derived.
    QList<LoadTestProject> visible() const; // filtered, then sorted
    ShownText subtitle() const; // "3 projects": the projects not archived
    ShownText emptyTitle() const;
    ShownText emptyDescription() const;
    bool offersNewProject() const { return m_search.isEmpty(); }
    // The first of `ids` in reply order, the one a menu acts on.
    std::optional<LoadTestProject> menuProject(const QSet<QString> &ids) const;
    bool canDelete(const LoadTestProject &project) const { return !m_running.contains(project.id.key()); }

    void openProject(const QString &id);
    void openRun(const QString &id);

    QCoro::Task<> reload(); // the newest load, awaited to its end
    void refresh(); // resync, nobody waiting
    QCoro::Task<> setArchived(LoadTestProject project, bool archived);
    QCoro::Task<> remove(LoadTestProject project);

    // One runner event; those not about load-test progress, or not of their shape, change nothing.
    QCoro::Task<> handle(RunnerEvent event);

Q_SIGNALS:
    void projectsChanged();
    void loadStateChanged();
    void filterChanged(); // search, archived switch or sort
    void runningChanged();

private:
    QCoro::Task<> load(CancellationToken cancel);
    QCoro::Task<> resync(); // the reload that also asks the runner about each mark
    void takeDeepLink();
    void setProjects(QList<LoadTestProject> projects);
    void setLoadState(LoadState state);
    void setRunning(QSet<QString> running);

    AppModel &m_app;
    QList<LoadTestProject> m_projects;
    LoadState m_state;
    QString m_search;
    bool m_showArchived = false;
    Sort m_sort;
    QSet<QString> m_running;
    ActionErrorSlot m_actionError;
    NavPath m_path;
    CancellationSource m_lifetime;
    NewestLoad m_load;
    PageEvents m_events;
};

} // namespace Pelorin

Q_DECLARE_METATYPE(Pelorin::LoadTestRoute)
