/*
 * Keeps the App Testing project list in step with the runner and derives from it the rows,
 * subtitle and labels a view shows. Loads started by the page, an ended run, a reconnect or a
 * finished action all go through load(), which fetches the list first and the trends after it.
 * Actions don't edit the list themselves; they send their request and reload. Coroutines that use
 * members after a wait first check a QPointer to the model, since it may have gone meanwhile.
 * Navigation is done by setting the routes of one shared path.
 */
#include "AppTesting/AppTestingModel.h"

#include "Shared/CountedWords.h"
#include "Shared/OutsideText.h"
#include "TestingKit/AppTestStats.h"

#include "AppModel/AppModel.h"
#include "AppModel/DeepLinks.h"
#include "AppTesting/AppTestRequests.h"
#include "Charts/StaleFigures.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/AllOf.h"
#include "Shared/UrlPath.h"
#include "TestingKit/TestingRules.h"
#include "Workflows/WFRunner.h"

#include <QCollator>
#include <QPointer>
#include <QUrl>
#include <algorithm>

namespace Pelorin {

namespace {

// The id is tested for null, not for empty: an empty id that isn't null still adds its segment, so
// the path of one project doesn't shorten to that of the whole list. An id "p1" with the action
// "pin" gives the segments app-testing, projects, p1, pin.
UrlPath projectsPath(const QString &id = {}, const QString &action = {})
{
    QStringList segments { QStringLiteral("app-testing"), QStringLiteral("projects") };
    if (!id.isNull())
        segments.append(id);
    if (!action.isEmpty())
        segments.append(action);
    return UrlPath::segments(segments);
}

// Entries without a point are skipped and the gap closes: 0.5, none, 1.0 becomes {0.5, 1.0}.
QList<double> sparklineValues(const AppTestTrend &trend)
{
    QList<double> values;
    for (const ListedTrendPoint &listed : trend.items) {
        if (listed.point)
            values.append(listed.point->passRate);
    }
    return values;
}

// A trend request keeps its client alive while it runs.
QCoro::Task<std::expected<AppTestTrend, RunnerError>> trendCall(RunnerClient client, HttpRequest request)
{
    // Awaited here rather than returned as get()'s own task: the client is a parameter, so it
    // lives in this coroutine's frame until the reply is in.
    co_return co_await client.get<AppTestTrend>(std::move(request));
}

} // namespace

// No request goes out before start(). The app is held by reference and must outlive the model.
AppTestingModel::AppTestingModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_toast(app.clock())
{ }

AppTestingModel::~AppTestingModel()
{ }

void AppTestingModel::start()
{
    // A second call would connect the signals twice, and each reconnect would then load twice.
    if (m_started)
        return;
    m_started = true;
    refresh();
    EventStream::Subscription events = m_app.events().events();
    // The lambda moves the local subscription out through a reference, so it has to run once,
    // before start() returns.
    m_events.start([this, &events](CancellationToken cancel) { return listen(std::move(events), cancel); });
    connect(&m_app.events(), &EventStream::resumed, this, &AppTestingModel::refresh);
    connect(&m_app.deepLinks(), &DeepLinks::changed, this,
        [this](DeepLinks::Target target) { consumeDeepLink(int(target)); });
    // Links that arrived before the connection above gave no signal here, so both kinds are read
    // once by hand. The report comes last: if both are pending, its path is the one that stays.
    consumeDeepLink(int(DeepLinks::Target::AppTestRun));
    consumeDeepLink(int(DeepLinks::Target::AppTestReport));
}

// ---- state ----

void AppTestingModel::setSelection(const QSet<QString> &ids)
{
    // The equality test also ends the echo when a view writes the same selection back on
    // selectionChanged. Ids need not be in the project list; firstOf() passes over those that
    // aren't.
    if (m_selection == ids)
        return;
    m_selection = ids;
    Q_EMIT selectionChanged();
}

void AppTestingModel::setSort(Sort sort)
{
    if (m_sort == sort)
        return;
    m_sort = sort;
    Q_EMIT filtersChanged();
}

void AppTestingModel::setSearch(const QString &search)
{
    if (m_search == search)
        return;
    m_search = search;
    Q_EMIT filtersChanged();
}

void AppTestingModel::setShowArchived(bool show)
{
    if (m_showArchived == show)
        return;
    m_showArchived = show;
    Q_EMIT filtersChanged();
}

void AppTestingModel::clearActionError()
{
    // The retry is dropped even when no error is shown, so it must come before the early return.
    m_retry.clear();
    if (!m_actionError)
        return;
    m_actionError.reset();
    Q_EMIT actionErrorChanged();
}

void AppTestingModel::retryAction()
{
    // Copied first because clearActionError() empties m_retry. Clearing before running keeps a new
    // failure's line from being wiped.
    RetryAction again = m_retry;
    clearActionError();
    again.run();
}

void AppTestingModel::failAction(const RunnerError &error, RetryAction::Action again)
{
    m_actionError = AppTestRequests::failureText(error);
    // Text and retry are both set before the signal, so a slot that reads them sees the same
    // failure.
    m_retry.set(RetryAction::after(error, std::move(again)));
    Q_EMIT actionErrorChanged();
}

void AppTestingModel::setLoadState(LoadState state)
{
    if (m_state == state)
        return;
    m_state = std::move(state);
    Q_EMIT loadStateChanged();
}

// ---- derived ----

QList<AppTestProject> AppTestingModel::visible() const
{
    // Works on a copy: m_projects stays in the runner's order, which firstOf() and the choice of
    // trends depend on.
    QList<AppTestProject> rows;
    for (const AppTestProject &project : m_projects) {
        if (project.archived && !m_showArchived)
            continue;
        if (!m_search.isEmpty() && !project.name.wire().contains(m_search, Qt::CaseInsensitive)
            && !project.githubRepo.wire().contains(m_search, Qt::CaseInsensitive))
            continue;
        rows.append(project);
    }
    // Finder-like order: letters whatever their case, numbers by value.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    const auto less = [&](const AppTestProject &a, const AppTestProject &b) {
        switch (m_sort.column) {
        case SortColumn::Name:
            return collator.compare(a.name.wire(), b.name.wire()) < 0;
        case SortColumn::Repository:
            return collator.compare(a.githubRepo.wire(), b.githubRepo.wire()) < 0;
        case SortColumn::Runs:
            return a.totalRuns < b.totalRuns;
        case SortColumn::LastTested:
            return a.lastTestedSortKey() < b.lastTestedSortKey();
        }
        return false;
    };
    if (m_sort.order == Qt::AscendingOrder)
        std::stable_sort(rows.begin(), rows.end(), less);
    else
        std::stable_sort(rows.begin(), rows.end(), [&](const auto &a, const auto &b) { return less(b, a); });
    // Being stable, this second pass only lifts the pinned rows and keeps the chosen order within
    // both groups: a, b (pinned), c, d (pinned) becomes b, d, a, c.
    std::stable_sort(rows.begin(), rows.end(),
        [](const AppTestProject &a, const AppTestProject &b) { return a.isPinned && !b.isPinned; });
    return rows;
}

std::optional<AppTestProject> AppTestingModel::selectedProject() const
{
    // Two or more selected projects give none, not the first of them.
    if (m_selection.size() != 1)
        return std::nullopt;
    return firstOf(m_selection);
}

std::optional<AppTestProject> AppTestingModel::firstOf(const QSet<QString> &ids) const
{
    // Walks the list and not the set, since a QSet has no order to take a first from.
    for (const AppTestProject &project : m_projects) {
        if (ids.contains(project.id.wire()))
            return project;
    }
    return std::nullopt;
}

ShownText AppTestingModel::subtitle() const
{
    // Counts all projects whatever the search. Of five with two archived, it reads "3 projects · 2
    // archived" while those are hidden and "5 projects" while they are shown.
    const qsizetype archived
        = std::count_if(m_projects.begin(), m_projects.end(), [](const auto &p) { return p.archived; });
    const auto count = [](qsizetype n) { return counted(n, u"project", u"projects"); };
    if (archived > 0 && !m_showArchived)
        return ShownText::ours(
            count(m_projects.size() - archived) + u" \u00B7 " + QString::number(archived) + u" archived");
    return ShownText::ours(count(m_projects.size()));
}

ShownText AppTestingModel::scheduleLabel(const AppTestProject &project)
{
    // Matched as exact text: the same schedule written another way is shown as its expression, not
    // under the preset's label.
    for (const TestingCron::Preset &preset : TestingCron::presets()) {
        if (project.scheduleCron && preset.expression == project.scheduleCron->wire())
            return ShownText::ours(preset.label);
    }
    return project.scheduleCron ? project.scheduleCron->row() : ShownText::ours(QStringLiteral("On"));
}

NamedColor AppTestingModel::trendTint(const QList<double> &trend)
{
    // The newest value alone decides, so {0.2, 0.9} is green and {1.0, 0.89} orange. last() must
    // not be called on an empty list, hence this test.
    if (trend.isEmpty())
        return NamedColor::Green;
    return trend.last() >= 0.9 ? NamedColor::Green : NamedColor::Orange;
}

std::optional<QUrl> AppTestingModel::repositoryURL(const AppTestProject &project)
{
    const QUrl url(
        u"https://github.com/" + project.githubRepo.wire(), QUrl::StrictMode); // not shown: a link opened
    // Strict parsing makes a name with a space in it invalid where the default mode would encode
    // it. Without the empty test, a project with no repository would link to the site's front
    // page.
    if (project.githubRepo.isEmpty() || !url.isValid() || url.host() != u"github.com")
        return std::nullopt;
    return url;
}

// ---- loads ----

QCoro::Task<std::expected<void, RunnerError>> AppTestingModel::act(
    QByteArray method, UrlPath path, std::optional<JSONValue> body)
{
    // No cancellation token is passed, so a newer load or action doesn't cut this request short.
    return TestingRequests::act({ m_app.supervisor(), m_app.auth() },
        AppTestRequests::request(std::move(path), {}, std::move(method), std::move(body)));
}

void AppTestingModel::refresh()
{
    // Nobody awaits this task; its outcome is seen through the load state and the change signals.
    detach(load());
}

QCoro::Task<> AppTestingModel::load()
{
    co_await m_load.run([this](CancellationToken cancel) { return fetch(std::move(cancel)); });
}

QCoro::Task<> AppTestingModel::fetch(CancellationToken cancel)
{
    QPointer self(this);
    setLoadState(LoadState::loading());
    auto list = co_await AppTestRequests::get<AppTestProjectList>(
        { m_app.supervisor(), m_app.auth() }, projectsPath(), cancel);
    // The model is tested before anything else is touched. A cancelled load leaves the state
    // alone, because it now belongs to the newer load.
    if (!self || cancel.isCancelled())
        co_return;
    if (!list) {
        setLoadState(AppTestRequests::failedLoad(list.error()));
        co_return;
    }
    QList<AppTestProject> projects = std::move(list->items);
    if (projects != m_projects) {
        m_projects = std::move(projects);
        Q_EMIT projectsChanged();
    }
    // Set after the projects, so a slot on loadStateChanged already reads the new list, and before
    // the trends, so the list doesn't wait for them. load() itself does return only after the
    // trends, and so do those who await it.
    setLoadState(LoadState::loaded());
    co_await loadSparklines(std::move(cancel));
}

QCoro::Task<> AppTestingModel::loadSparklines(CancellationToken cancel)
{
    QPointer self(this);
    std::vector<CallMaker<AppTestTrend, RunnerError>> calls;
    QStringList ids;
    for (const AppTestProject &project : m_projects) {
        // A project without an id has no trend to ask for.
        if (project.totalRuns < 2 || project.archived || project.id.isMade())
            continue;
        // ids and calls grow together: outcome i is later read as the trend of ids[i], so a
        // project must be added to both or to neither.
        ids.append(project.id.wire());
        const QString id = project.id.wire();
        calls.push_back([this, id](CancellationToken cancel) {
            HttpRequest request { .path = UrlPath::segments({ QStringLiteral("app-testing"),
                                      QStringLiteral("analytics"), QStringLiteral("sparklines"), id }) };
            request.cancel = std::move(cancel);
            // Trends fail quietly: not handed to the account or the error reports.
            return trendCall(m_app.auth().client(m_app.supervisor().endpoint()), std::move(request));
        });
        // Counts the projects asked for, not those passed over: if the first 10 of 50 are archived
        // and the rest qualify, the 11th to the 50th are asked for.
        if (ids.size() == maxTrends)
            break;
    }
    if (calls.empty())
        co_return;
    const auto outcomes = co_await allOf(std::move(calls), cancel);
    // A newer load's trends are the ones to show.
    if (!self || cancel.isCancelled())
        co_return;
    // Merged into a copy, so the comparison below can tell whether anything changed and one signal
    // covers all the trends.
    QHash<QString, QList<double>> merged = m_sparklines;
    // A trend that couldn't be read keeps the one drawn; it is never drawn as none, and is named.
    std::optional<RunnerError> first;
    qsizetype failed = 0;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const auto &list = outcomes[size_t(i)];
        if (list) {
            merged.insert(ids[i], sparklineValues(*list));
        } else if (!WFRunner::isCancellation(list.error())) {
            // A cancelled call gets here neither as read nor as failed: its old trend stays and it
            // isn't counted in the message.
            ++failed;
            if (!first)
                first = list.error();
        }
    }
    if (merged != m_sparklines) {
        m_sparklines = std::move(merged);
        Q_EMIT sparklinesChanged();
    }
    // Starts empty, so when every trend asked for was read, the comparison below clears the
    // message of an earlier load.
    std::optional<ShownText> failure;
    if (first)
        failure = OutsideText::lines({ ShownText::ours(StaleFigures::unread({ QStringLiteral("the trends of ")
                                           + counted(failed, u"project", u"projects") })),
            AppTestRequests::failureText(*first) });
    if (failure != m_trendsFailure) {
        m_trendsFailure = std::move(failure);
        Q_EMIT trendsFailureChanged();
    }
}

// ---- events and links ----

bool AppTestingModel::accepts(const RunnerEvent &event) const
{
    if (event.type() != u"app_test_progress")
        return false;
    const std::optional<Outside> status = event.status();
    // A progress event without a status is refused like one whose run is still going.
    return status && RunnerEvent::terminalStatuses.contains(*status);
}

QCoro::Task<> AppTestingModel::listen(EventStream::Subscription events, CancellationToken cancel)
{
    QPointer self(this);
    while (auto event = co_await events.next(cancel)) {
        if (!self || cancel.isCancelled())
            co_return;
        // Read for every event, before its type matters: a lost event may have been the end of a
        // run, so after a drop even an unrelated event reloads.
        const bool dropped = events.takeDropped() > 0;
        if (dropped || accepts(*event)) {
            co_await load();
            // The wait may have outlived the model, and the loop would go on to call accepts() on
            // it.
            if (!self || cancel.isCancelled())
                co_return;
        }
    }
}

void AppTestingModel::consumeDeepLink(int target)
{
    DeepLinks &links = m_app.deepLinks();
    const auto kind = DeepLinks::Target(target);
    if (kind != DeepLinks::Target::AppTestRun && kind != DeepLinks::Target::AppTestReport)
        return;
    const std::optional<QString> id = links.id(kind);
    if (!id)
        return;
    // Cleared before navigating so a link is followed once. Should clearing signal a change, the
    // nested call finds no id and returns.
    links.setId(kind, std::nullopt);
    if (kind == DeepLinks::Target::AppTestRun)
        m_path.setRoutes({ AppTestRoute::run(*id).toVariant() });
    else
        m_path.setRoutes({ AppTestRoute::run(*id).toVariant(), AppTestRoute::report(*id).toVariant() });
}

// ---- actions ----

void AppTestingModel::open(const AppTestProject &project)
{
    push(AppTestRoute::projectRuns(project));
}

void AppTestingModel::push(const AppTestRoute &route)
{
    // The whole list is set again with the new route at its end, so the pages below stay as they
    // were.
    QVariantList routes = m_path.routes();
    routes.append(route.toVariant());
    m_path.setRoutes(std::move(routes));
}

// The project is taken by value: the coroutine runs on after the caller's record may be gone, and
// the retry needs its own copy.
QCoro::Task<> AppTestingModel::remove(AppTestProject project)
{
    QPointer self(this);
    const auto reply = co_await act("DELETE", projectsPath(project.id.wire()));
    if (!self)
        co_return;
    if (!reply) {
        failAction(reply.error(), [this, project] { return remove(project); });
        co_return;
    }
    // Only the deleted id leaves the selection: {a, b} without a becomes {b}. The row itself stays
    // listed until the reload replaces the list.
    QSet<QString> selection = m_selection;
    selection.remove(project.id.wire());
    setSelection(selection);
    // Shown before the reload, so the deletion is confirmed even if that load fails.
    m_toast.show(OutsideText::sentence(QStringLiteral("Deleted %1"), project.name));
    co_await load();
}

QCoro::Task<> AppTestingModel::toggle(AppTestProject project, QString action)
{
    QPointer self(this);
    UrlPath path = projectsPath(project.id.wire(), action);
    JSONValue empty = JSONValue::emptyObject();
    // The request names the action but not the value wanted, so the project's new flag is learned
    // from the reload.
    const auto reply = co_await act("POST", std::move(path), std::move(empty));
    if (!self)
        co_return;
    if (!reply) {
        failAction(reply.error(), [this, project, action] { return toggle(project, action); });
        co_return;
    }
    co_await load();
}

QCoro::Task<> AppTestingModel::projectCreated(QString id)
{
    QPointer self(this);
    co_await load();
    if (!self)
        co_return;
    // The route needs the full record, not just the id, so the project is looked up in the
    // reloaded list. If the load failed or the list lacks the id, the path stays as it is.
    for (const AppTestProject &project : m_projects) {
        if (project.id.wire() == id) {
            m_path.setRoutes({ AppTestRoute::projectRuns(project).toVariant() });
            co_return;
        }
    }
}

void AppTestingModel::projectEdited()
{
    m_toast.show(ShownText::ours(QStringLiteral("Project saved")));
    refresh();
}

void AppTestingModel::runStarted(const AppTestProject &project, const QString &runId)
{
    // Replaces whatever pages were open. Unlike a deep link, which has only an id, the run's route
    // here also carries the project's name and id.
    m_path.setRoutes({ AppTestRoute::projectRuns(project).toVariant(),
        AppTestRoute::run(runId, project.name, project.id.wire()).toVariant() });
}

} // namespace Pelorin
