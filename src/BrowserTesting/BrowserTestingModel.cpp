/*
 * Keeps the project table and the list of runs in progress in step with the runner. A load reads
 * the projects, then the active run ids, then a record for each id it holds no entry for, while
 * progress events edit the same run list between those reads. Both paths copy m_activeRuns, change
 * the copy and hand it to setActiveRuns(). The project actions send their request first and touch
 * the shown state only after the answer. The model can be destroyed during an await, so a
 * coroutine tests a QPointer before it uses members again.
 */
#include "BrowserTesting/BrowserTestingModel.h"

#include "AppModel/AppModel.h"
#include "AppModel/DeepLinks.h"
#include "BrowserTesting/BrowserRequests.h"
#include "Charts/StaleFigures.h"
#include "Runner/RunnerClient.h"
#include "Shared/CountedWords.h"
#include "Shared/OutsideText.h"
#include "TestingKit/TestingLinks.h"

#include <QCollator>
#include <QPointer>
#include <QUrl>
#include <algorithm>

namespace Pelorin {

namespace {

JSONValue browserFlag(const char *key, bool value)
{
    return JSONValue::object({ { QString::fromLatin1(key), value } });
}

QStringList browserProjectPath(const QString &id)
{
    return { QStringLiteral("projects"), id };
}

HttpRequest browserListGet(const char *what, CancellationToken cancel)
{
    return BrowserRequests::get({ QString::fromLatin1(what) }, std::move(cancel));
}

HttpRequest browserRunGet(const QString &id, CancellationToken cancel)
{
    return BrowserRequests::get({ QStringLiteral("runs"), id }, std::move(cancel));
}

HttpRequest browserScaffoldPost(const QString &id)
{
    return BrowserRequests::make(
        "POST", { QStringLiteral("projects"), id, QStringLiteral("scaffold") }, JSONValue::emptyObject());
}

} // namespace

BrowserTestingModel::BrowserTestingModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
{
    // With this as the context object, Qt drops the connection when the model is destroyed.
    // Changes to other link targets are ignored.
    connect(&app.deepLinks(), &DeepLinks::changed, this, [this](DeepLinks::Target target) {
        if (target == DeepLinks::Target::BrowserTestRun)
            takeDeepLink();
    });
}

BrowserTestingModel::~BrowserTestingModel() = default;

void BrowserTestingModel::start()
{
    if (!m_events.start(
            this, m_app.events(), [this] { return reload(); },
            [this](RunnerEvent event) { return handle(std::move(event)); }))
        return;
    // A link set before this model was constructed raised no signal it could hear, so it is looked
    // for once here.
    takeDeepLink();
}

void BrowserTestingModel::takeDeepLink()
{
    DeepLinks &links = m_app.deepLinks();
    const std::optional<QString> id = links.id(DeepLinks::Target::BrowserTestRun);
    if (!id)
        return;
    // Cleared before the page is set, so the link is taken once: if clearing raises changed again,
    // the nested call finds no id and returns.
    links.setId(DeepLinks::Target::BrowserTestRun, std::nullopt);
    m_path.setRoutes({ BrowserTestRoute::run(*id).toVariant() });
}

// ---- state ----

void BrowserTestingModel::setSearch(const QString &search)
{
    if (m_search == search)
        return;
    m_search = search;
    Q_EMIT filterChanged();
}

void BrowserTestingModel::setShowArchived(bool show)
{
    if (m_showArchived == show)
        return;
    m_showArchived = show;
    Q_EMIT filterChanged();
}

void BrowserTestingModel::setSort(Sort sort)
{
    if (m_sort == sort)
        return;
    m_sort = sort;
    Q_EMIT filterChanged();
}

void BrowserTestingModel::setNotice(std::optional<ShownText> notice)
{
    if (m_notice == notice)
        return;
    m_notice = std::move(notice);
    Q_EMIT noticeChanged();
}

void BrowserTestingModel::setProjects(QList<BrowserTestProject> projects)
{
    if (m_projects == projects)
        return;
    m_projects = std::move(projects);
    Q_EMIT projectsChanged();
}

void BrowserTestingModel::setActiveRuns(QList<ActiveRun> runs)
{
    // Callers rely on this test: they hand back a full copy even when nothing in it changed.
    if (m_activeRuns == runs)
        return;
    m_activeRuns = std::move(runs);
    Q_EMIT activeRunsChanged();
}

void BrowserTestingModel::setLoadState(LoadState state)
{
    if (m_state == state)
        return;
    m_state = std::move(state);
    Q_EMIT loadStateChanged();
}

qsizetype BrowserTestingModel::activeIndex(const QString &key) const
{
    // Searches by the key the runner used, not by the record's own id. Callers take -1 to mean a
    // run not yet held.
    for (qsizetype i = 0; i < m_activeRuns.size(); ++i)
        if (m_activeRuns[i].key == key)
            return i;
    return -1;
}

// ---- derived ----

QList<BrowserTestProject> BrowserTestingModel::visible() const
{
    QList<BrowserTestProject> rows;
    for (const BrowserTestProject &p : m_projects) {
        if (p.archived && !m_showArchived)
            continue;
        if (!m_search.isEmpty() && !p.name.wire().contains(m_search, Qt::CaseInsensitive)
            && !p.appUrl.wire().contains(m_search, Qt::CaseInsensitive))
            continue;
        rows.append(p);
    }
    // The C locale's collation knows no numbers; English is what such a session reads anyway.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    QCollator collator(locale);
    // Digits compare as numbers, so "Site 2" comes before "Site 10"; character by character, the 1
    // would put "Site 10" first.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto before = [&](const BrowserTestProject &a, const BrowserTestProject &b) {
        switch (m_sort.column) {
        case SortColumn::Name:
            return collator.compare(a.name.wire(), b.name.wire()) < 0;
        case SortColumn::AppUrl:
            return collator.compare(a.appUrl.wire(), b.appUrl.wire()) < 0;
        case SortColumn::Updated:
            return a.updatedSortKey() < b.updatedSortKey();
        }
        return false;
    };
    // Descending swaps the arguments instead of negating the result. A negated less-than would be
    // true both ways for equal rows, which is no valid ordering; swapped, equal rows keep the
    // runner's order in both directions.
    if (m_sort.order == Qt::AscendingOrder)
        std::stable_sort(rows.begin(), rows.end(), before);
    else
        std::stable_sort(
            rows.begin(), rows.end(), [&](const auto &a, const auto &b) { return before(b, a); });
    // Comes after the sort and must be stable, so that both groups keep their sorted order: A, B
    // (pinned), C, D (pinned) becomes B, D, A, C.
    std::stable_partition(rows.begin(), rows.end(), [](const BrowserTestProject &p) { return p.isPinned; });
    return rows;
}

std::optional<BrowserTestRun> BrowserTestingModel::activeRun(const BrowserTestProject &project) const
{
    // A project whose id is a made one matches no run, even if the texts are equal. Where several
    // runs belong to one project, the first in the list is returned.
    for (const ActiveRun &active : m_activeRuns)
        if (active.run.projectId == project.id.wire() && !project.id.isMade())
            return active.run;
    return std::nullopt;
}

ShownText BrowserTestingModel::subtitle() const
{
    const auto count = std::count_if(
        m_projects.begin(), m_projects.end(), [](const BrowserTestProject &p) { return !p.archived; });
    return ShownText::ours(counted(count, u"project", u"projects"));
}

const BrowserTestProject *BrowserTestingModel::target(const QSet<QString> &ids) const
{
    // Walks the projects rather than the set, since a QSet has no dependable order. The pointer
    // leads into m_projects and holds only until that list is next changed, so it must not be kept
    // across a load.
    for (const BrowserTestProject &p : m_projects)
        if (ids.contains(p.id.key()))
            return &p;
    return nullptr;
}

std::optional<QUrl> BrowserTestingModel::appAddress(const BrowserTestProject &project)
{
    if (!TestingLinks::hasHost(project.appUrl.wire()))
        return std::nullopt;
    return QUrl(project.appUrl.wire(), QUrl::StrictMode);
}

QList<BrowserTestingModel::MenuItem> BrowserTestingModel::menu(const BrowserTestProject &project) const
{
    using Kind = MenuItem::Kind;
    const bool idle = !activeRun(project);
    QList<MenuItem> items {
        { Kind::Open, tr("Open") },
        { Kind::Run, tr("Run…"), idle },
        { Kind::Generate, tr("Generate Tests with AI…") },
    };
    // Needs both a folder and a mode other than built-in; a mode word this program doesn't know
    // still gets the entry.
    if (project.projectDir && project.mode != u"built-in")
        items.append({ Kind::Scaffold, tr("Scaffold Templates into Project") });
    items.append({ Kind::Divider, {} });
    items.append({ Kind::Edit, tr("Edit…") });
    items.append({ Kind::Pin, project.isPinned ? tr("Unpin") : tr("Pin") });
    items.append({ Kind::Archive, project.archived ? tr("Unarchive") : tr("Archive") });
    if (appAddress(project))
        items.append({ Kind::OpenApp, tr("Open App in Browser") });
    if (project.projectDir)
        items.append({ Kind::ShowFolder, tr("Show Project Folder") });
    items.append({ Kind::Divider, {} });
    items.append({ Kind::Delete, tr("Delete…"), idle });
    return items;
}

void BrowserTestingModel::openProject(const QString &key)
{
    // A project the runner gave no id opens a page whose reads name none, so nothing is sent.
    QString id = key;
    // The route carries the runner's id, looked up here from the row key. A key that matches no
    // project is used as it came.
    for (const BrowserTestProject &p : m_projects)
        if (p.id.key() == key)
            id = p.id.wire();
    m_path.push(BrowserTestRoute::project(id).toVariant());
}

void BrowserTestingModel::openRun(const QString &id)
{
    m_path.push(BrowserTestRoute::run(id).toVariant());
}

bool BrowserTestingModel::openApp(const BrowserTestProject &project) const
{
    const std::optional<QUrl> url = appAddress(project);
    return url && m_app.openInBrowser(*url);
}

bool BrowserTestingModel::showFolder(const BrowserTestProject &project) const
{
    return project.projectDir && TestingLinks::openFolder(project.projectDir->wire(), m_openFolder);
}

// ---- loading ----

QCoro::Task<> BrowserTestingModel::reload()
{
    co_await m_load.run([this](CancellationToken cancel) { return load(cancel); });
}

QCoro::Task<> BrowserTestingModel::load(CancellationToken cancel)
{
    // Taken before the first await: afterwards the model may be gone, and reading a member would
    // touch freed memory.
    QPointer self(this);
    setLoadState(LoadState::loading());
    // Each list is read on its own: one that fails keeps what it showed, and the page names it.
    auto projects
        = co_await BrowserRequests::get<BrowserProjectsReply>(m_app, browserListGet("projects", cancel));
    if (!self || cancel.isCancelled())
        co_return;
    if (projects)
        setProjects(std::move(projects->items));
    const auto active
        = co_await BrowserRequests::get<BrowserActiveRunsReply>(m_app, browserListGet("active", cancel));
    if (!self || cancel.isCancelled())
        co_return;
    QList<StaleFigures::Figure> unread;
    // The message shows one error, the first, followed by the names of all that couldn't be read.
    // If the projects and one run fail, it is the projects' error and then both names.
    std::optional<RunnerError> first;
    const auto failed = [&](StaleFigures::Figure part, const RunnerError &error) {
        unread.append(part);
        if (!first)
            first = error;
    };
    if (!projects)
        failed(tr("Projects"), projects.error());
    if (active) {
        const QList<Outside> &ids = active->items;
        // Starts from the list as it stands after the await, including what events did meanwhile.
        // If a and b are shown and the runner lists b and c, then a is dropped, b stays untouched
        // and c is fetched below.
        QList<ActiveRun> kept = m_activeRuns;
        kept.removeIf([&](const ActiveRun &run) { return !ids.contains(Outside(run.key)); });
        setActiveRuns(std::move(kept));
        for (const Outside &each : ids) {
            const QString &id = each.wire(); // a key and a request's path, never shown
            // Looked up anew on every pass, because an event may add the run while an earlier
            // fetch is awaited.
            if (activeIndex(id) >= 0)
                continue; // what earlier loads and events made of it stays
            // A run of defaults, or of another run, would show under the id asked for.
            const auto run
                = co_await BrowserRequests::get<BrowserRunReply>(m_app, browserRunGet(id, cancel), id);
            if (!self || cancel.isCancelled())
                co_return;
            if (run)
                storeFetched(id, run->record);
            else
                failed(OutsideText::sentence(tr("the run %1"), id), run.error());
        }
    } else {
        // Without the runs in progress, those shown stay as they are.
        failed(tr("Runs in progress"), active.error());
    }
    if (!first) {
        setLoadState(LoadState::loaded());
        co_return;
    }
    setLoadState(LoadState::failed(
        OutsideText::lines({ first->errorDescription(), StaleFigures::unreadNames(unread) })));
}

void BrowserTestingModel::storeFetched(const QString &key, const BrowserTestRun &run)
{
    QList<ActiveRun> runs = m_activeRuns;
    const qsizetype at = activeIndex(key);
    if (at >= 0)
        runs[at].run = run; // an event made one meanwhile: the fetched record wins
    else
        runs.append({ key, run });
    setActiveRuns(std::move(runs));
}

QCoro::Task<> BrowserTestingModel::handle(RunnerEvent event)
{
    // Nothing is awaited in this coroutine, so no load can change m_activeRuns between the copy
    // and the set below.
    if (event.type() != u"browser_test_progress" || !event.runId())
        co_return;
    const QString &key = event.runId()->wire();
    QList<ActiveRun> runs = m_activeRuns;
    qsizetype at = activeIndex(key);
    if (at < 0) {
        // A stand-by record until a fetch replaces it. Its status starts as running, so a payload
        // without a status still leaves the run active.
        BrowserTestRun run;
        run.id = RowId::given(key);
        run.projectId = event.projectId().value_or(Outside());
        run.status = Outside(QStringLiteral("running"));
        runs.append({ key, run });
        at = runs.size() - 1;
    }
    runs[at].run.apply(event.payload(), m_app.clock().now());
    // Tested after the merge, since the event itself may bring the finished status. An unknown run
    // whose first event is already final is added and removed in one go; the list then equals the
    // old one and no signal fires.
    if (!runs[at].run.isActive())
        runs.removeAt(at);
    setActiveRuns(std::move(runs));
}

// ---- actions ----

QCoro::Task<> BrowserTestingModel::remove(BrowserTestProject project)
{
    // The project is taken by value because the coroutine outlives the call, and the caller's row
    // may be gone when the reply comes.
    QPointer self(this);
    const auto reply = co_await BrowserRequests::act(
        m_app, BrowserRequests::make("DELETE", browserProjectPath(project.id.wire())));
    if (!self)
        co_return;
    if (!reply) {
        m_actionError.show(
            ShownText::ours(tr("Couldn't delete the project")), reply.error().errorDescription());
        co_return;
    }
    // Copied after the reply, so the result of a load that finished meanwhile isn't undone.
    QList<BrowserTestProject> projects = m_projects;
    projects.removeIf([&](const BrowserTestProject &p) { return p.id == project.id; });
    setProjects(std::move(projects));
}

QCoro::Task<> BrowserTestingModel::patch(BrowserTestProject project, JSONValue fields)
{
    QPointer self(this);
    const auto reply = co_await BrowserRequests::act(
        m_app, BrowserRequests::make("PUT", browserProjectPath(project.id.wire()), std::move(fields)));
    if (!self)
        co_return;
    if (!reply) {
        m_actionError.show(
            ShownText::ours(tr("Couldn't update the project")), reply.error().errorDescription());
        co_return;
    }
    // The rows come from the runner's list, not from the fields sent, so the change appears once
    // this load ends.
    co_await reload();
}

QCoro::Task<> BrowserTestingModel::togglePin(const BrowserTestProject &project)
{
    // Not a coroutine itself: patch() takes its own copy of the project before this returns. The
    // flag sent is the opposite of the one in the record passed in, not of the runner's current
    // value.
    return patch(project, browserFlag("isPinned", !project.isPinned));
}

QCoro::Task<> BrowserTestingModel::toggleArchive(const BrowserTestProject &project)
{
    return patch(project, browserFlag("archived", !project.archived));
}

QCoro::Task<> BrowserTestingModel::scaffold(BrowserTestProject project)
{
    QPointer self(this);
    // A reply without its list of files scaffolded none that it could say.
    const auto files
        = co_await BrowserRequests::get<BrowserScaffoldReply>(m_app, browserScaffoldPost(project.id.wire()));
    if (!self)
        co_return;
    if (!files) {
        m_actionError.show(
            ShownText::ours(tr("Couldn't scaffold templates")), files.error().errorDescription());
        co_return;
    }
    const qsizetype n = files->files.size();
    const QString written
        = n == 1 ? QStringLiteral("Scaffolded %1 file into ") : QStringLiteral("Scaffolded %1 files into ");
    // The warnings are the runner's: after our words, each isolated, the list bounded.
    const QList<Outside> &warnings = files->warnings;
    const ShownText warned = OutsideText::joined(warnings, QStringLiteral(" "));
    // Without a folder the warnings move from %3 to %2, because sentence() gets one argument
    // fewer. One file with no folder and no warnings reads "Scaffolded 1 file into the project."
    if (project.projectDir)
        setNotice(warnings.isEmpty()
                ? OutsideText::sentence(written + QStringLiteral("%2."), n, *project.projectDir)
                : OutsideText::sentence(written + QStringLiteral("%2. %3"), n, *project.projectDir, warned));
    else
        setNotice(warnings.isEmpty()
                ? OutsideText::sentence(written + QStringLiteral("the project."), n)
                : OutsideText::sentence(written + QStringLiteral("the project. %2"), n, warned));
}

} // namespace Pelorin
