/*
 * Loads the dashboard's data from the runner, keeps the last good answer of each part and tells
 * the view through signals what changed. start() sets off a first load, a loop over runner events
 * and a poll of the active runs; a step event changes a run in place, other relevant events lead
 * to a full load. Loads can overlap, so each takes a generation number and an older result never
 * replaces a newer one. The coroutines can outlive the model, so they check a QPointer after each
 * wait before they touch a member.
 */
#include "Overview/OverviewModel.h"

#include "AppModel/AppModel.h"
#include "AppModel/RunsNavigation.h"
#include "Approvals/WorkflowConfirmationCenter.h"
#include "Charts/StaleFigures.h"
#include "Runner/RunnerAuth.h"
#include "Shared/JSONReply.h"
#include "Shared/OutsideText.h"
#include "Shared/RunStatus.h"
#include "Workflows/LibraryRecords.h"
#include "Workflows/WFRunner.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrentRun>
#include <algorithm>
#include <memory>

namespace Pelorin {

// What a load's replies decode to, each part on its own.
struct OverviewModel::Lists
{
    // Holds either the value or the error, so an empty list that was read stays distinct from a
    // list that couldn't be read. apply() and the failure text both depend on that difference.
    template<class T> using Read = std::expected<T, RunnerError>;
    Read<QList<WorkflowRun>> recent;
    Read<QList<WorkflowRun>> failed;
    Read<QList<AppTestProject>> apps;
    Read<QList<OverviewWebapp>> betas;
    Read<OverviewStats> lastHour;
    Read<QList<OverviewAnomaly>> anomalies;

    // The part's failure, if it has one.
    std::optional<RunnerError> failure(OverviewModel::Part part) const
    {
        // Takes any of the six result types and turns a success into nullopt, so the switch only
        // has to pick the member.
        const auto of = [](const auto &read) { return read ? std::nullopt : std::optional(read.error()); };
        switch (part) {
        case Part::RecentRuns:
            return of(recent);
        case Part::Failures:
            return of(failed);
        case Part::AppProjects:
            return of(apps);
        case Part::Webapps:
            return of(betas);
        case Part::LastHour:
            return of(lastHour);
        case Part::Anomalies:
            return of(anomalies);
        }
        return std::nullopt;
    }
};

namespace {

using Reply = ParsedAnswer;

// Built outside the coroutines: see Gcc12Coroutines.h.
HttpRequest overviewGet(UrlPath path, QList<HttpQueryItem> query, CancellationToken cancel)
{
    // The requests of a load and of loadActive() are all built here, so they share one timeout,
    // and each ends early when the token it was given is cancelled.
    HttpRequest request;
    request.path = std::move(path);
    request.query = std::move(query);
    request.timeout = OverviewModel::requestTimeout;
    request.cancel = std::move(cancel);
    return request;
}

// A runner that ignores "limit" answers with every run it holds: a large reply is parsed, and
// its lists read (overviewDecode), off the main thread.
constexpr qsizetype overviewOffThreadBytes = 64 * 1024;
// Counted over the four list replies together. 10 runs, 5 failures, 100 app projects and 90
// webapps make 205, which is decoded off the main thread; 199 would be decoded in place.
constexpr qsizetype overviewOffThreadElements = 200;

// Ends with a reply in every case: a request that failed becomes a Reply holding the error, so
// load() can treat all six alike. A body of 65,535 bytes is parsed right here, one of 65,536 on
// the thread pool, which gets its own copy of the body.
QCoro::Task<Reply> overviewSend(RunnerClient client, HttpRequest request)
{
    const auto raw = co_await client.sendRaw(std::move(request));
    if (!raw)
        co_return Reply(raw.error());
    if (raw->body.size() < overviewOffThreadBytes)
        co_return RunnerClient::parse(raw->body, raw->status);
    QFuture<Reply> parsing = QtConcurrent::run(
        [body = raw->body, status = raw->status] { return RunnerClient::parse(body, status); });
    co_return co_await parsing;
}

using OverviewRunsReply = ListUnder<"runs", WorkflowRun>;

// At most `limit` runs, as asked for: a runner that ignores "limit" sends all it holds.
std::expected<QList<WorkflowRun>, RunnerError> overviewRuns(const Reply &reply, qsizetype limit)
{
    // Decoding comes first and the cut after it, so a reply of the wrong shape is an error and not
    // a short list. A list with fewer runs than the limit is returned whole.
    auto runs = RunnerClient::decode<OverviewRunsReply>(reply);
    if (!runs)
        return std::unexpected(runs.error());
    return runs->items.mid(0, limit);
}

// Decodes a reply and moves a single member out of it. The compiler takes both types from the
// member pointer: &AppTestProjectList::items makes Reply that list type and Member the type of its
// items. The template's Reply hides the alias of the same name, which is why the parameter is
// written as ParsedAnswer.
template<class Reply, class Member>
std::expected<Member, RunnerError> overviewPart(const ParsedAnswer &reply, Member Reply::*member)
{
    auto read = RunnerClient::decode<Reply>(reply);
    if (!read)
        return std::unexpected(read.error());
    return std::move(*read).*member;
}

using OverviewLists = OverviewModel::Lists;

// Read as none, a reply of the wrong shape would look like an empty list or a quiet hour.
OverviewLists overviewDecode(const std::array<Reply, 6> &replies)
{
    // The values go into Lists by position, so three orders have to agree: the tasks in load(),
    // the indexes here and the members of Lists. Two of the members have the same type, and
    // swapping those would still compile.
    return { overviewRuns(replies[0], OverviewModel::recentLimit),
        overviewRuns(replies[1], OverviewModel::failureLimit),
        overviewPart(replies[2], &AppTestProjectList::items),
        overviewPart(replies[3], &OverviewWebappsReply::items),
        RunnerClient::decode<OverviewStats>(replies[4]),
        overviewPart(replies[5], &OverviewAnomaliesReply::items) };
}

// These names are put into the sentence that tells the user which parts couldn't be loaded.
QString overviewPartName(OverviewModel::Part part)
{
    switch (part) {
    case OverviewModel::Part::RecentRuns:
        return QStringLiteral("recent runs");
    case OverviewModel::Part::Failures:
        return QStringLiteral("recent failures");
    case OverviewModel::Part::AppProjects:
        return QStringLiteral("app projects");
    case OverviewModel::Part::Webapps:
        return QStringLiteral("webapps");
    case OverviewModel::Part::LastHour:
        return QStringLiteral("last hour");
    case OverviewModel::Part::Anomalies:
        return QStringLiteral("anomalies");
    }
    return {};
}

// "Couldn't load: recent runs and anomalies." and each reason once below it; nothing when all read.
std::optional<ShownText> overviewFailureText(
    const QList<std::pair<OverviewModel::Part, RunnerError>> &failures)
{
    // Returning nothing is what clears an earlier message, as load() passes the result straight to
    // setError(). If two parts fail for the same reason, both are named but the reason is given
    // once.
    if (failures.isEmpty())
        return std::nullopt;
    QStringList names;
    QList<ShownText> reasons;
    for (const auto &[part, error] : failures) {
        names.append(overviewPartName(part));
        if (!reasons.contains(error.errorDescription()))
            reasons.append(error.errorDescription());
    }
    // Our names of the parts, then each reason on its own line.
    QList<ShownText> lines { ShownText::ours(StaleFigures::unread(names)) };
    lines.append(reasons);
    return OutsideText::lines(lines);
}

bool overviewFinished(const QString &status)
{
    return !RunStatus::isActive(status);
}

// The arguments are taken by value because the coroutine goes on after its caller's loop has moved
// to the next id. Its result goes into the shared list; a failure adds nothing there and is not
// reported, so the list can be shorter than the ids asked for.
QCoro::Task<> overviewFetchOne(
    RunnerClient client, QString id, CancellationToken cancel, std::shared_ptr<QList<WorkflowRun>> out)
{
    HttpRequest request = overviewGet(UrlPath::segments({ QStringLiteral("runs"), id }),
        { { QStringLiteral("artifactsLimit"), QStringLiteral("1") } }, cancel);
    // A run of another shape, or another run, would show as the one asked for: it is left out, as a
    // failed one.
    auto fetching = client.get<WorkflowRun>(std::move(request), id); // named: see Gcc12Coroutines.h
    if (auto run = co_await std::move(fetching))
        out->append(std::move(*run));
}

} // namespace

OverviewModel::OverviewModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
{
    // Passes the centre's signal on as the model's own, so a view can renew its approval badges by
    // listening to the model alone.
    connect(&app.workflowConfirmations(), &WorkflowConfirmationCenter::pendingChanged, this,
        &OverviewModel::approvalsChanged);
}

OverviewModel::~OverviewModel() = default;

void OverviewModel::start()
{
    // Makes a second call harmless: without it there would be two event loops and two polls on the
    // same model.
    if (m_started)
        return;
    m_started = true;
    m_initialLoad.start([this](CancellationToken) { return load(); });
    // Subscribed here, before the first load goes out, so no event of that load is missed.
    EventStream::Subscription events = m_app.events().events();
    m_events.start(
        [this, &events](CancellationToken cancel) { return followEvents(std::move(events), cancel); });
    m_poll.start([this](CancellationToken cancel) { return poll(cancel); });
    connect(&m_app.events(), &EventStream::resumed, this, &OverviewModel::refresh);
}

// Made anew on each call from the current endpoint and credentials, so a request sent after these
// have changed uses the new ones. A single load calls it once and uses that client for all six
// requests.
RunnerClient OverviewModel::client() const
{
    return m_app.auth().client(m_app.supervisor().endpoint());
}

bool OverviewModel::needsApproval(const QString &runId) const
{
    // A run can have more than one entry in the list; one is enough for the badge.
    const auto &pending = m_app.workflowConfirmations().pending();
    return std::any_of(
        pending.begin(), pending.end(), [&](const auto &entry) { return entry.runId == runId; });
}

// Sends the six requests together, applies what they bring, then brings the active runs up to
// date. The running count goes up at the start and down at the very end, so loading() covers the
// active runs too.
QCoro::Task<> OverviewModel::load()
{
    QPointer self(this);
    // Numbers are given out when loads start, so a higher number means newer data was asked for,
    // whichever answer comes first.
    const quint64 generation = ++m_loadGeneration;
    setRunningLoads(m_runningLoads + 1);
    // Copied into a local because the token is still read after waits during which the model may
    // have been destroyed, and m_lifetime with it.
    const CancellationToken lifetime = m_lifetime.token();
    // The six requests are children of this load, cancelled with the page.
    CancellationSource children;
    const auto link = lifetime.onCancel([&children] { children.cancel(); });
    const RunnerClient runner = client();
    const QDateTime now = m_app.clock().now();
    // The window's start in milliseconds since the epoch, hence the factor of 1000. It is measured
    // back from the same moment that apply() later uses to judge the age of failures.
    const QString from = QString::number(now.toMSecsSinceEpoch() - statsWindowSeconds * 1000);

    auto recent = overviewSend(runner,
        overviewGet(QStringLiteral("/runs"), { { QStringLiteral("limit"), QString::number(recentLimit) } },
            children.token()));
    auto failed = overviewSend(runner,
        overviewGet(QStringLiteral("/runs"),
            { { QStringLiteral("limit"), QString::number(failureLimit) },
                { QStringLiteral("status"), QStringLiteral("failed") } },
            children.token()));
    auto apps
        = overviewSend(runner, overviewGet(QStringLiteral("/app-testing/projects"), {}, children.token()));
    auto betas
        = overviewSend(runner, overviewGet(QStringLiteral("/beta-testing/projects"), {}, children.token()));
    auto stats = overviewSend(runner,
        overviewGet(QStringLiteral("/stats"), { { QStringLiteral("from"), from } }, children.token()));
    auto anomalies = overviewSend(runner,
        overviewGet(QStringLiteral("/stats/anomalies"), { { QStringLiteral("sigma"), QStringLiteral("2") } },
            children.token()));

    std::array<Reply, 6> replies;
    // A QCoro task starts running when it is created, so all six requests are already on their way
    // here. Waiting for them one after another takes about as long as the slowest, not the sum of
    // all.
    QCoro::Task<Reply> *tasks[] = { &recent, &failed, &apps, &betas, &stats, &anomalies };
    for (int i = 0; i < 6; ++i) {
        // The loop waits for all six tasks even when the model has gone, because they use the
        // tokens of children, a local of this coroutine.
        replies[i] = co_await std::move(*tasks[i]);
        // Requests cancelled because the page went report nothing.
        if (replies[i].hasError() && self && !WFRunner::isCancellation(replies[i].error())
            && !lifetime.isCancelled())
            handleRunnerFailure(m_app.auth(), replies[i].error());
    }
    if (!self)
        co_return;
    // Here the model still exists though its lifetime was cancelled, so the count has to be taken
    // back. In the branch above there is no model left to count for.
    if (lifetime.isCancelled()) {
        setRunningLoads(m_runningLoads - 1);
        co_return;
    }

    OverviewLists lists;
    qsizetype elements = 0;
    // The first two replies list their items under "runs", the next two under "projects". The
    // replies for the statistics and anomalies are not counted.
    for (int i = 0; i < 4; ++i)
        elements += replies[i].countUnder(i < 2 ? "runs" : "projects");
    if (elements >= overviewOffThreadElements) {
        QFuture<OverviewLists> decoding = QtConcurrent::run(overviewDecode, replies);
        // The only wait between the replies and their use, so the model has to be checked again
        // after it. Decoding in place needs no such check, as nothing else runs meanwhile.
        lists = co_await decoding;
        if (!self)
            co_return;
    } else {
        lists = overviewDecode(replies);
    }
    // Each request stands on its own: what read is shown, what failed is named and keeps what it
    // showed.
    QList<std::pair<Part, RunnerError>> failures;
    for (int i = 0; i < 6; ++i) {
        // The index is turned into a Part, so the enumerators need the values 0 to 5. Their order
        // is also the order in which the message names the failed parts.
        const std::optional<RunnerError> error = lists.failure(Part(i));
        if (error && !WFRunner::isCancellation(*error))
            failures.append({ Part(i), *error });
    }
    // If loads 1 and 2 overlap and 2 finishes first, m_appliedLoad becomes 2. Load 1 then fails
    // the test 1 > 2, and its older lists and errors are dropped, but it still goes on to refresh
    // the active runs below.
    if (generation > m_appliedLoad) {
        m_appliedLoad = generation;
        apply(std::move(lists), now);
        setError(overviewFailureText(failures));
    }

    // Has to come before loadActive(), which takes the ids of the runs to fetch from the list in
    // AppModel.
    co_await m_app.refreshActivity();
    if (!self)
        co_return;
    co_await loadActive();
    if (!self)
        co_return;
    setRunningLoads(m_runningLoads - 1);
}

// Stores each part that was read and leaves the others as they were, so one failed request does
// not empty its card. Signals go out after all parts are stored, at most one of each kind, so a
// slot sees the complete new state.
void OverviewModel::apply(Lists lists, const QDateTime &now)
{
    bool runs = false;
    bool stats = false;
    const auto read = [this, &lists](Part part) {
        if (lists.failure(part))
            return false;
        // Remembers that the part has been read at least once. A later failure does not take it
        // back, as the earlier answer is still held.
        m_read.insert(part);
        return true;
    };
    if (read(Part::RecentRuns)) {
        m_recentWorkflowRuns = std::move(*lists.recent);
        runs = true;
    }
    if (read(Part::Failures)) {
        QList<WorkflowRun> failures;
        for (const WorkflowRun &run : std::as_const(*lists.failed)) {
            // A run without a start time is left out, as its age can't be told. The comparison is
            // strict: a failure exactly as old as the window is dropped.
            if (run.startedAt && run.startedAt->secsTo(now) < failureWindowSeconds)
                failures.append(run);
        }
        m_recentFailures = std::move(failures);
        runs = true;
    }
    if (read(Part::AppProjects)) {
        m_appProjects = std::move(*lists.apps);
        // Projects raise both signals; the card of recent runs, for one, also lists the projects
        // tested last.
        runs = stats = true;
    }
    if (read(Part::Webapps)) {
        m_betaProjects = std::move(*lists.betas);
        runs = stats = true;
    }
    if (read(Part::LastHour)) {
        m_lastHour = *lists.lastHour;
        stats = true;
    }
    if (read(Part::Anomalies)) {
        m_anomalies = std::move(*lists.anomalies);
        stats = true;
    }
    if (runs)
        Q_EMIT runsChanged();
    if (stats)
        Q_EMIT statsChanged();
}

QCoro::Task<> OverviewModel::loadActive()
{
    QPointer self(this);
    // Counted apart from the full loads, because the poll and stop() call this function without
    // one.
    const quint64 generation = ++m_activeGeneration;
    const QStringList ids = m_app.activeWorkflowRuns().mid(0, activeFetchLimit);
    // With nothing active there is no request to wait for. Recording the generation here still
    // matters: a fetch that began earlier and ends later is then seen as old and can't bring
    // finished runs back.
    if (ids.isEmpty()) {
        m_appliedActive = generation;
        setActiveRuns({});
        co_return;
    }
    const CancellationToken lifetime = m_lifetime.token();
    QList<WorkflowRun> runs = co_await fetchRuns(client(), ids, lifetime);
    if (!self || lifetime.isCancelled() || generation < m_appliedActive)
        co_return;
    m_appliedActive = generation;
    // A run may have ended between the listing of active ids and the answer to its own request, so
    // the status just fetched decides.
    runs.removeIf([](const WorkflowRun &run) { return overviewFinished(run.status.wire()); });
    // Puts the latest start first. The fetched list is in order of completion, which changes from
    // one poll to the next, so without sorting the rows would jump about.
    std::stable_sort(runs.begin(), runs.end(),
        [](const WorkflowRun &a, const WorkflowRun &b) { return a.startedSortKey() > b.startedSortKey(); });
    setActiveRuns(std::move(runs));
}

QCoro::Task<QList<WorkflowRun>> OverviewModel::fetchRuns(
    RunnerClient client, QStringList ids, CancellationToken cancel)
{
    auto out = std::make_shared<QList<WorkflowRun>>();
    // All start at once; each appends when its reply comes, so the list is in completion order.
    std::vector<QCoro::Task<>> fetches;
    fetches.reserve(size_t(ids.size()));
    for (const QString &id : std::as_const(ids))
        fetches.push_back(overviewFetchOne(client, id, cancel, out));
    // All fetches are already running, so this only waits until the last has finished. The list is
    // complete after the loop and not before.
    for (QCoro::Task<> &fetch : fetches)
        co_await std::move(fetch);
    co_return *out;
}

// Asks the runner to stop a run, then reloads the active runs whether or not it agreed. An empty
// id, or one whose stop is still under way, is ignored.
QCoro::Task<> OverviewModel::stop(QString runId)
{
    if (runId.isEmpty() || m_stopping.contains(runId))
        co_return;
    QPointer self(this);
    AppModel *app = &m_app; // outlives every page
    // Inserted before the first wait, so a second click finds the id here and sends nothing.
    m_stopping.insert(runId);
    Q_EMIT stoppingChanged();
    HttpRequest request;
    request.method = "POST";
    request.path = UrlPath::segments({ QStringLiteral("runs"), runId, QStringLiteral("stop") });
    request.body = JSONValue::object({});
    request.timeout = requestTimeout;
    const auto reply = co_await client().act(std::move(request));
    if (!reply) {
        // Uses the local pointer, not m_app, because the model may have gone during the request.
        // The failure is still handled for the app then; only the page's own message is skipped.
        handleRunnerFailure(app->auth(), reply.error());
        if (self)
            setError(reply.error().errorDescription());
    }
    co_await app->refreshActivity();
    if (!self)
        co_return;
    co_await loadActive();
    if (!self)
        co_return;
    // Removed only after the reload, so the run counts as stopping until the list shows what
    // became of it.
    m_stopping.remove(runId);
    Q_EMIT stoppingChanged();
}

// A type such as "run_started" is enough by itself. Any other event needs a terminal status, so
// one without a status causes no load.
bool OverviewModel::reloadsFor(const RunnerEvent &event)
{
    if (event.type().wire().startsWith(u"run_"))
        return true;
    const std::optional<Outside> status = event.status();
    return status && RunnerEvent::terminalStatuses.contains(*status);
}

bool OverviewModel::isStepEvent(const RunnerEvent &event)
{
    return event.type() == u"step_started" || event.type() == u"step_completed";
}

bool OverviewModel::applyStep(const RunnerEvent &event)
{
    if (!isStepEvent(event) || !event.runId())
        return false;
    // Only a run already in the list can be advanced. A step event for another run changes
    // nothing, and that run appears with the next load.
    const auto run = std::find_if(m_activeRuns.begin(), m_activeRuns.end(),
        [&](const WorkflowRun &candidate) { return candidate.id == *event.runId(); });
    if (run == m_activeRuns.end() || !event.payload().isObject())
        return false;
    std::optional<qint64> index = event.payload()["stepIndex"].intValue();
    if (!index)
        return false;
    // The largest index has no room for the step just completed: it stays as it is.
    if (event.type() == u"step_completed" && *index < std::numeric_limits<qint64>::max())
        *index += 1;
    // The step is already shown: the event counts as applied, but no signal goes out, so the view
    // does not build its rows again for nothing.
    if (run->currentStepIndex == index)
        return true;
    run->currentStepIndex = index;
    Q_EMIT activeRunsChanged();
    return true;
}

QCoro::Task<> OverviewModel::followEvents(EventStream::Subscription events, CancellationToken cancel)
{
    QPointer self(this);
    while (std::optional<RunnerEvent> event = co_await events.next(cancel)) {
        if (!self)
            co_return;
        // Step events are tested first and never cause a load, even if they carry a terminal
        // status. They can be frequent, and each load costs six requests and more.
        if (isStepEvent(*event))
            applyStep(*event);
        else if (reloadsFor(*event))
            requestEventLoad();
    }
}

void OverviewModel::requestEventLoad()
{
    // Events that arrive during a load started by an event only set a flag. Five of them lead to
    // one further load, not five.
    if (m_eventLoadRunning) {
        m_eventLoadPending = true;
        return;
    }
    detach(eventLoads());
}

QCoro::Task<> OverviewModel::eventLoads()
{
    QPointer self(this);
    m_eventLoadRunning = true;
    do {
        // Cleared before the load and not after it, so an event that comes in while the load runs
        // sets it again and gets another round.
        m_eventLoadPending = false;
        co_await load();
        if (!self || m_lifetime.isCancelled())
            co_return;
    } while (m_eventLoadPending);
    m_eventLoadRunning = false;
}

QCoro::Task<> OverviewModel::poll(CancellationToken cancel)
{
    QPointer self(this);
    for (;;) {
        // The interval is chosen before each sleep from the counts at that moment, so work that
        // begins during an idle sleep does not shorten it. App and beta tests count too, though
        // only workflow runs are fetched afterwards.
        const qsizetype running = m_app.activeWorkflowRuns().size() + m_app.activeAppTestRuns().size()
            + m_app.activeBetaTestRuns().size();
        const bool elapsed
            = co_await m_app.clock().sleep(running > 0 ? pollWhileActive : pollWhileIdle, cancel);
        // A sleep cut short by the page's end runs nothing more.
        if (!self || !elapsed)
            co_return;
        co_await loadActive();
        if (!self)
            co_return;
    }
}

void OverviewModel::refresh()
{
    // Ends with the model: its requests are cancelled through m_lifetime.
    detach(load());
}

void OverviewModel::requestStop(const QString &runId)
{
    // Runs to its end after the page goes; it touches the model only while it lives.
    detach(stop(runId));
}

void OverviewModel::openRun(const QString &runId)
{
    // The request is stored before the selection changes, so it is already there when the Runs
    // page is shown and looks for it.
    RunsNavigation::Request request;
    request.runId = runId;
    RunsNavigation::of(m_app.auth()).setPending(request);
    m_app.setSelection(SidebarItem::Runs);
}

void OverviewModel::showAllRuns()
{
    // Stores no request of its own, unlike openRun() and showFailedRuns(), and just changes the
    // page.
    m_app.setSelection(SidebarItem::Runs);
}

void OverviewModel::showFailedRuns()
{
    RunsNavigation::Request request;
    request.status = QStringLiteral("failed");
    RunsNavigation::of(m_app.auth()).setPending(request);
    m_app.setSelection(SidebarItem::Runs);
}

void OverviewModel::select(SidebarItem item)
{
    m_app.setSelection(item);
}

void OverviewModel::restartRunner()
{
    m_app.restartRunner();
}

void OverviewModel::setRunningLoads(int count)
{
    // Compared before and after, so overlapping loads cause no signal in between: it goes out only
    // when loading() itself gives another answer.
    const bool was = loading();
    m_runningLoads = count;
    if (was != loading())
        Q_EMIT loadingChanged();
}

void OverviewModel::setError(std::optional<ShownText> error)
{
    // Keeps the view from redrawing the same message after each failed load. Passing nothing
    // clears the message, including one left by a failed stop().
    if (m_error == error)
        return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void OverviewModel::setActiveRuns(QList<WorkflowRun> runs)
{
    // Each poll ends here, mostly with nothing new. Without this comparison the view would rebuild
    // its rows every time, under the user's pointer.
    if (m_activeRuns == runs)
        return;
    m_activeRuns = std::move(runs);
    Q_EMIT activeRunsChanged();
}

} // namespace Pelorin

#include "moc_OverviewModel.cpp"
