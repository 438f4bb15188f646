/*
 * Keeps the list of load-testing projects in step with the runner and derives the table's rows
 * from it. A refresh goes through resync() to reload() and load(), while live events enter at
 * handle(), which changes the running marks and reloads when a run ends. Results pass through
 * setters that compare before they signal, so the page redraws on real changes only. The
 * coroutines hold a QPointer to the model and check it after a wait before touching members,
 * because the model can be destroyed in between.
 */
#include "LoadTesting/LoadTestingModel.h"
#include "Shared/CountedWords.h"

#include "AppModel/AppModel.h"
#include "AppModel/DeepLinks.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerEndpoint.h"
#include "Shared/OutsideText.h"
#include "Shared/RunStatus.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>

namespace Pelorin {

// The type is checked first because value() gives a default route for a foreign variant, which
// would read as a project with an empty id.
std::optional<LoadTestRoute> LoadTestRoute::fromVariant(const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<LoadTestRoute>())
        return std::nullopt;
    return value.value<LoadTestRoute>();
}

// With the home /home/u, "/home/u/work" becomes "~/work". "/home/u2" stays as it is, because the
// prefix is compared with its closing slash.
QString LoadTesting::tildePath(const QString &path)
{
    const QString home = QDir::homePath();
    if (path == home)
        return QStringLiteral("~");
    // An empty home would make the prefix a bare "/" and turn "/etc" into "~/etc", so it is ruled
    // out here.
    if (!home.isEmpty() && home != u"/" && path.startsWith(home + u'/'))
        return u'~' + path.mid(home.size());
    return path;
}

QString LoadTesting::workspacesFolder()
{
    return QDir(RunnerEndpoint::pelorinHome()).filePath(QStringLiteral("load-test-workspaces"));
}

// "~/suite" is read under the home folder and "suite" under the workspaces folder. "~other" is not
// expanded: it counts as a relative path and is looked up in the workspaces folder.
std::optional<QString> LoadTesting::existingFolder(const QString &workingDir)
{
    if (workingDir.isEmpty())
        return std::nullopt;
    QString path = workingDir;
    if (path == u"~" || path.startsWith(u"~/"))
        path = QDir::homePath() + path.mid(1);
    else if (QDir::isRelativePath(path))
        path = QDir(workspacesFolder()).filePath(path);
    const QFileInfo info(path);
    // isDir() follows symbolic links, so a link to a folder passes.
    if (!info.isDir())
        return std::nullopt;
    return info.absoluteFilePath();
}

namespace {

// Load tests and stress tests report under different event types but are handled alike.
bool loadProgressType(const RunnerEvent &event)
{
    return event.type() == u"load_test_progress" || event.type() == u"stress_test_progress";
}

} // namespace

LoadTestingModel::LoadTestingModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
{ }

LoadTestingModel::~LoadTestingModel()
{
    // Cancels the token that resync() gives its run requests. setArchived() and remove() don't
    // pass it, so their requests aren't ended by it.
    m_lifetime.cancel();
}

void LoadTestingModel::start()
{
    // When the listener doesn't start, nothing below runs either, so the deep links aren't watched
    // twice.
    if (!m_events.start(
            this, m_app.events(), [this] { return resync(); },
            [this](RunnerEvent event) { return handle(std::move(event)); }))
        return;
    connect(&m_app.deepLinks(), &DeepLinks::changed, this, [this](DeepLinks::Target target) {
        if (target == DeepLinks::Target::LoadTestRun)
            takeDeepLink();
    });
    // The signal covers later links only; a run asked for before the connection was made is picked
    // up here.
    takeDeepLink();
}

void LoadTestingModel::takeDeepLink()
{
    const std::optional<QString> runId = m_app.deepLinks().id(DeepLinks::Target::LoadTestRun);
    if (!runId)
        return;
    // Cleared before the page moves, so that a changed signal raised by this call finds no id and
    // returns early instead of opening the run twice.
    m_app.deepLinks().setId(DeepLinks::Target::LoadTestRun, std::nullopt);
    m_path.setRoutes({ LoadTestRoute::run(*runId).toVariant() });
}

// ---- state ----

void LoadTestingModel::setSearch(const QString &search)
{
    if (m_search == search)
        return;
    m_search = search;
    Q_EMIT filterChanged();
}

void LoadTestingModel::setShowArchived(bool show)
{
    if (m_showArchived == show)
        return;
    m_showArchived = show;
    Q_EMIT filterChanged();
}

void LoadTestingModel::setSort(Sort sort)
{
    if (m_sort == sort)
        return;
    m_sort = sort;
    Q_EMIT filterChanged();
}

void LoadTestingModel::setProjects(QList<LoadTestProject> projects)
{
    if (m_projects == projects)
        return;
    m_projects = std::move(projects);
    Q_EMIT projectsChanged();
}

void LoadTestingModel::setLoadState(LoadState state)
{
    if (m_state == state)
        return;
    m_state = std::move(state);
    Q_EMIT loadStateChanged();
}

// Callers copy the set, edit the copy and pass it in. Editing m_running in place would leave
// nothing to compare, and the signal would be lost.
void LoadTestingModel::setRunning(QSet<QString> running)
{
    if (m_running == running)
        return;
    m_running = std::move(running);
    Q_EMIT runningChanged();
}

// An id that matches no listed row, for example before the first load, goes through unchanged.
void LoadTestingModel::openProject(const QString &id)
{
    // A row that came without an id opens as a page whose requests name none, so are never sent.
    const bool made = std::any_of(m_projects.begin(), m_projects.end(),
        [&](const LoadTestProject &project) { return project.id.isMade() && project.id.key() == id; });
    m_path.push(LoadTestRoute::project(made ? QString() : id).toVariant());
}

void LoadTestingModel::openRun(const QString &id)
{
    m_path.push(LoadTestRoute::run(id).toVariant());
}

// ---- derived ----

QList<LoadTestProject> LoadTestingModel::visible() const
{
    QList<LoadTestProject> rows;
    for (const LoadTestProject &project : m_projects) {
        if (project.archived && !m_showArchived)
            continue;
        // Matches the name or the target URL, ignoring case. A missing URL is read as empty text,
        // which can't contain a non-empty search.
        if (!m_search.isEmpty() && !project.name.wire().contains(m_search, Qt::CaseInsensitive)
            && !project.targetUrl.value_or(Outside()).wire().contains(m_search, Qt::CaseInsensitive))
            continue;
        rows.append(project);
    }
    // Compares in ascending order only. LastRun leaves the switch and is handled by the final
    // return, so each key has a result.
    const auto less = [key = m_sort.key](const LoadTestProject &a, const LoadTestProject &b) {
        switch (key) {
        case SortKey::Name:
            return a.name.wire().localeAwareCompare(b.name.wire()) < 0;
        case SortKey::Runs:
            return a.totalRuns < b.totalRuns;
        case SortKey::LastRun:
            break;
        }
        return a.lastRunSortKey() < b.lastRunSortKey();
    };
    // Descending swaps the arguments instead of reversing the list, so ties keep the reply's order
    // both ways. With A and B at 3 runs and C at 5, ascending gives A, B, C and descending C, A,
    // B; a reversed list would give C, B, A.
    if (m_sort.order == Qt::AscendingOrder)
        std::stable_sort(rows.begin(), rows.end(), less);
    else
        std::stable_sort(rows.begin(), rows.end(), [&](const auto &a, const auto &b) { return less(b, a); });
    return rows;
}

// Counts over the whole list, whatever the search and the archived switch hide: five projects with
// two archived give "3 projects".
ShownText LoadTestingModel::subtitle() const
{
    const auto shown = std::count_if(
        m_projects.begin(), m_projects.end(), [](const LoadTestProject &p) { return !p.archived; });
    return ShownText::ours(counted(shown, u"project", u"projects"));
}

// Depends on the search alone, so a list holding just archived projects, with the switch off, also
// reads "No Load Testing Projects".
ShownText LoadTestingModel::emptyTitle() const
{
    return ShownText::ours(
        m_search.isEmpty() ? QStringLiteral("No Load Testing Projects") : QStringLiteral("No Matches"));
}

ShownText LoadTestingModel::emptyDescription() const
{
    if (m_search.isEmpty())
        return ShownText::ours(QStringLiteral(
            "Run pytest load suites or built-in HTTP stress tests and watch throughput and latency live."));
    return OutsideText::sentence(QStringLiteral("No project matches “%1”."), m_search);
}

// Walks the list and not the set, because a QSet has no fixed order and the choice would vary.
std::optional<LoadTestProject> LoadTestingModel::menuProject(const QSet<QString> &ids) const
{
    for (const LoadTestProject &project : m_projects)
        if (ids.contains(project.id.key()))
            return project;
    return std::nullopt;
}

// ---- loading ----

QCoro::Task<> LoadTestingModel::reload()
{
    // The token belongs to this one load; load() checks it after its wait, so an overtaken load
    // writes nothing.
    co_await m_load.run([this](CancellationToken cancel) { return load(cancel); });
}

void LoadTestingModel::refresh()
{
    detach(resync());
}

QCoro::Task<> LoadTestingModel::load(CancellationToken cancel)
{
    QPointer self(this);
    setLoadState(LoadState::loading());
    UrlPath path = LoadTesting::path({ QStringLiteral("projects") });
    QList<HttpQueryItem> query { { QStringLiteral("limit"), QString::number(listLimit) } };
    auto projects = co_await LoadTesting::get<LoadTestProjectsReply>(m_app,
        LoadTesting::request(
            "GET", std::move(path), std::nullopt, std::move(query), LoadTesting::requestTimeout, cancel));
    // An overtaken load leaves the state at loading, for the newer load to settle.
    if (!self || cancel.isCancelled())
        co_return;
    if (!projects) {
        setLoadState(LoadState::failed(projects.error().errorDescription()));
        co_return;
    }
    // Rows go in before the state, so whoever reacts to "loaded" already finds the new list.
    setProjects(std::move(projects->items));
    setLoadState(LoadState::loaded());
}

// Reloads the list, then checks the marked projects one after another. The model can go during
// each wait, so it is checked after each.
QCoro::Task<> LoadTestingModel::resync()
{
    QPointer self(this);
    co_await reload();
    if (!self)
        co_return;
    // A lost end event would leave its project marked for good: ask the runner about each mark.
    const QSet<QString> marked = m_running;
    // Walks a copy, since setRunning() below and events handled during a wait can replace
    // m_running.
    for (const QString &projectId : marked) {
        const bool listed = std::any_of(m_projects.begin(), m_projects.end(),
            [&](const LoadTestProject &project) { return project.id.key() == projectId; });
        // Three answers are possible: true for an active run, false for none, and empty for not
        // known. A project missing from the list is false at once and costs no request.
        std::optional<bool> active = listed ? std::nullopt : std::optional(false);
        if (listed) {
            UrlPath path
                = LoadTesting::path({ QStringLiteral("projects"), projectId, QStringLiteral("runs") });
            QList<HttpQueryItem> query { { QStringLiteral("limit"), QString::number(listLimit) } };
            // Bound to the model's lifetime and not to a load's token, so a newer reload doesn't
            // cut the check short.
            const auto runs = co_await LoadTesting::get<LoadTestRunsReply>(m_app,
                LoadTesting::request("GET", std::move(path), std::nullopt, std::move(query),
                    LoadTesting::requestTimeout, m_lifetime.token()));
            if (!self)
                co_return;
            // A list that can't be read tells nothing either: read as none, it would end the mark.
            if (runs) {
                active = std::any_of(runs->items.begin(), runs->items.end(),
                    [](const LoadTestRun &run) { return run.isActive(); });
            }
        }
        // An empty optional doesn't equal false, so only a definite answer clears the mark.
        // Writing !active would do the reverse: true for an unknown answer and false for a known
        // "none".
        if (active == false) { // a failed request tells nothing: the mark stays
            // Starts from the current set, not from the copy taken before the waits, so marks
            // added or removed meanwhile are kept.
            QSet<QString> running = m_running;
            running.remove(projectId);
            setRunning(std::move(running));
        }
    }
}

// ---- actions ----

QCoro::Task<> LoadTestingModel::setArchived(LoadTestProject project, bool archived)
{
    // The project is taken by value because the coroutine goes on after the caller's own object
    // may be gone.
    QPointer self(this);
    UrlPath path = LoadTesting::path({ QStringLiteral("projects"), project.id.wire() });
    JSONValue body = JSONValue::object({ { QStringLiteral("archived"), JSONValue(archived) } });
    const auto reply
        = co_await LoadTesting::act(m_app, LoadTesting::request("PUT", std::move(path), std::move(body)));
    if (!self)
        co_return;
    if (!reply) {
        m_actionError.show(
            ShownText::ours(QStringLiteral("Couldn't update the project")), reply.error().errorDescription());
        co_return;
    }
    // The row isn't edited here; the reload brings the project back as the runner now has it.
    co_await reload();
}

QCoro::Task<> LoadTestingModel::remove(LoadTestProject project)
{
    QPointer self(this);
    UrlPath path = LoadTesting::path({ QStringLiteral("projects"), project.id.wire() });
    const auto reply = co_await LoadTesting::act(m_app, LoadTesting::request("DELETE", std::move(path)));
    if (!self)
        co_return;
    if (!reply) {
        m_actionError.show(
            ShownText::ours(QStringLiteral("Couldn't delete the project")), reply.error().errorDescription());
        co_return;
    }
    // Takes the row out locally, without a reload. The list is read after the wait, so rows loaded
    // meanwhile are kept, and a project already gone leaves the list equal and raises no signal.
    QList<LoadTestProject> kept = m_projects;
    kept.removeIf([&](const LoadTestProject &p) { return p.id == project.id; });
    setProjects(std::move(kept));
}

// ---- live events ----

QCoro::Task<> LoadTestingModel::handle(RunnerEvent event)
{
    if (!loadProgressType(event))
        co_return;
    const std::optional<Outside> projectId = event.projectId();
    const std::optional<Outside> status = event.status();
    // Without both a project and a status the event can't be placed, so the marks stay as they
    // are.
    if (!projectId || !status)
        co_return;
    QSet<QString> running = m_running;
    // Repeated progress of one run inserts an id that is already there; the set stays equal and no
    // signal fires.
    if (RunStatus::isActive(status->wire())) {
        running.insert(projectId->wire());
        setRunning(std::move(running));
        co_return;
    }
    // With p1 marked, its end event empties the set and signals, then the list reloads for the
    // run's result. The reload also happens when the project had no mark, as after a missed start.
    running.remove(projectId->wire());
    setRunning(std::move(running));
    co_await reload();
}

} // namespace Pelorin

#include "moc_LoadTestingModel.cpp"
