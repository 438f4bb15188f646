/*
 * Keeps one webapp's runs and tests in step with the runner and tells its views through changed()
 * and selectionChanged(). start() opens the event stream and the first load; from then on listen()
 * passes progress events to merge(), which updates a listed run in place or asks for a reload.
 * Stop and delete share act(), which sends the request and then reloads, so the lists change only
 * by what the runner reports. Sort order and selection are kept apart from the lists, and a reload
 * leaves them alone. Coroutines that touch members after a wait check a QPointer first, since the
 * page may be gone by then.
 */
#include "BetaTesting/BetaRunsModel.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaInsights.h"
#include "BetaTesting/BetaRequests.h"
#include "BetaTesting/BetaTestingModel.h"
#include "Charts/StaleFigures.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerEvent.h"
#include "Shared/OutsideText.h"
#include "Shared/RunStatus.h"
#include "TestingKit/TestingSort.h"

#include <QPointer>

namespace Pelorin {

// Nothing is requested until start().
BetaRunsModel::BetaRunsModel(AppModel &app, BetaProject project, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_project(std::move(project))
    , m_toast(app.clock())
{ }

BetaRunsModel::~BetaRunsModel() = default;

void BetaRunsModel::start()
{
    // A second pass would connect resumed() again, and each reconnection would then refresh twice.
    if (m_started)
        return;
    m_started = true;
    // Subscribed before the first load begins, so events arriving during that load are not missed.
    // The lambda borrows this local by reference, so it has to be called before start() returns.
    EventStream::Subscription events = m_app.events().events();
    m_events.start([this, &events](CancellationToken cancel) { return listen(std::move(events), cancel); });
    connect(&m_app.events(), &EventStream::resumed, this, &BetaRunsModel::refresh);
    refresh();
}

std::optional<BetaRun> BetaRunsModel::latest() const
{
    return TestingSort::latest(m_runs, &BetaRun::startedSortKey);
}

QCoro::Task<> BetaRunsModel::reload()
{
    co_await m_load.run([this](CancellationToken cancel) { return load(cancel); });
}

// For signals and other callers that can't await; the load runs on by itself.
void BetaRunsModel::refresh()
{
    detach(reload());
}

// Runs under m_load, which supplies the token. A cancelled load returns without touching lists or
// state, leaving both to the load that replaced it.
QCoro::Task<> BetaRunsModel::load(CancellationToken cancel)
{
    QPointer self(this);
    m_state = LoadState::loading();
    Q_EMIT changed();
    HttpRequest runsRequest = BetaRequests::make("GET",
        { QStringLiteral("projects"), m_project.id.wire(), QStringLiteral("runs") }, std::nullopt, cancel);
    HttpRequest testsRequest = BetaRequests::make("GET",
        { QStringLiteral("projects"), m_project.id.wire(), QStringLiteral("tests") }, std::nullopt, cancel);
    // Both calls are made before either is awaited, so the second request need not wait for the
    // first reply.
    auto runsTask = BetaRequests::get<BetaRunsReply>(m_app, std::move(runsRequest));
    auto testsTask = BetaRequests::get<BetaTestsReply>(m_app, std::move(testsRequest));
    auto runList = co_await std::move(runsTask);
    auto testList = co_await std::move(testsTask);
    if (!self || cancel.isCancelled())
        co_return;
    // Lists of the wrong shape fail too: read as none, the page would say there are no runs. Each
    // list that reads is taken, whatever the other does.
    if (runList) {
        m_runs = std::move(runList->items);
        // Never set back to false: a later failure keeps the old list, which was still read once.
        m_runsRead = true;
    }
    if (testList) {
        m_tests = std::move(testList->items);
        m_testsRead = true;
    }
    if (runList && testList) {
        m_state = LoadState::loaded();
    } else {
        // If only the tests fail, the new runs are taken, the old tests stay, and the message is
        // the tests' error plus a line naming "Tests". If both fail, the runs' error stands alone.
        const ShownText error = BetaRequests::failureText(!runList ? runList.error() : testList.error());
        m_state = LoadState::failed(!runList && !testList
                ? error
                : OutsideText::lines({ error,
                    ShownText::ours(StaleFigures::unread(
                        { !runList ? QStringLiteral("Runs") : QStringLiteral("Tests") })) }));
    }
    Q_EMIT changed();
}

QCoro::Task<> BetaRunsModel::reloadProject()
{
    QPointer self(this);
    HttpRequest request = BetaRequests::make("GET", { QStringLiteral("projects") });
    // Quiet: the webapp shown stays until a list that reads names it again.
    auto listing
        = BetaRequests::get<BetaProjectsReply>(m_app, std::move(request)); // named: see Gcc12Coroutines.h
    const auto list = co_await std::move(listing);
    if (!self || !list)
        co_return;
    // A list without this webapp changes nothing and emits nothing. The pointer leads into the
    // list's items, so the project is copied while the list is alive.
    if (const BetaProject *project = BetaInsights::projectOf(list->items, m_project.id.key())) {
        m_project = *project;
        Q_EMIT changed();
    }
}

// False means nothing more to do: another kind of event, another webapp, or a listed run still
// going. A terminal status is merged and shown first, then true asks for the reload.
bool BetaRunsModel::merge(const RunnerEvent &event)
{
    if (event.type() != u"beta_test_progress" && event.type() != u"beta_test_geo_progress")
        return false;
    if (event.projectId() != m_project.id.key())
        return false;
    const std::optional<Outside> runId = event.runId();
    for (BetaRun &run : m_runs) {
        // An event without a run id matches no run and so ends in a reload too.
        if (runId && run.id.key() == *runId) {
            run.applyProgress(event.payload(), m_app.clock().now());
            Q_EMIT changed();
            const std::optional<Outside> status = event.status();
            return status && RunnerEvent::terminalStatuses.contains(*status);
        }
    }
    return true; // a run this page does not list yet
}

QCoro::Task<> BetaRunsModel::listen(EventStream::Subscription events, CancellationToken cancel)
{
    QPointer self(this);
    while (std::optional<RunnerEvent> event = co_await events.next(cancel)) {
        if (!self)
            co_return;
        // After a drop the event in hand is not merged, because the reload reads the runs anew.
        bool reloads = events.takeDropped() > 0 || merge(*event);
        if (reloads) {
            // What is already waiting is merged first, so a burst costs one reload.
            while (std::optional<RunnerEvent> waiting = events.tryNext())
                merge(*waiting);
            co_await reload();
            if (!self)
                co_return;
        }
    }
}

// From [Started descending], a click on Status gives [Status ascending, Started descending]; a
// second click turns only Status to descending. Earlier keys stay behind as tie-breakers.
void BetaRunsModel::sortRunsBy(RunSortKey key)
{
    QList<RunSortRule> order = m_runSort;
    RunSortRule rule { key, Qt::AscendingOrder };
    // Has to look at the first rule before removeIf() takes it out.
    if (!order.isEmpty() && order.first().key == key)
        rule.order = order.first().order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    order.removeIf([key](const RunSortRule &r) { return r.key == key; });
    order.prepend(rule);
    m_runSort = std::move(order);
    Q_EMIT changed();
}

QList<BetaRun> BetaRunsModel::sortedRuns() const
{
    // Read once for the whole sort: durations that grow between comparisons could give the sort
    // contradictory answers.
    const QDateTime now = m_app.clock().now();
    const auto compare = [&now](const BetaRun &a, const BetaRun &b, RunSortKey key) -> int {
        switch (key) {
        case RunSortKey::Status:
            return QString::compare(a.status.wire(), b.status.wire());
        case RunSortKey::Started:
            return TestingSort::threeWay(a.startedSortKey(), b.startedSortKey());
        case RunSortKey::Findings:
            // An unknown count sorts below every known one.
            return TestingSort::threeWay(a.findingsCount.value_or(-1), b.findingsCount.value_or(-1));
        case RunSortKey::Pages:
            return TestingSort::threeWay(a.pagesVisited, b.pagesVisited);
        case RunSortKey::Duration:
            return TestingSort::threeWay(a.effectiveDurationMs(now), b.effectiveDurationMs(now));
        }
        return 0;
    };
    QList<BetaRun> rows = m_runs;
    std::stable_sort(rows.begin(), rows.end(), [&](const BetaRun &a, const BetaRun &b) {
        return TestingSort::before(m_runSort, [&](auto key) { return compare(a, b, key); });
    });
    return rows;
}

void BetaRunsModel::setSelection(QSet<QString> ids)
{
    // No signal for an equal set, so a view that writes the selection back in response can't loop.
    if (m_selection == ids)
        return;
    m_selection = std::move(ids);
    Q_EMIT selectionChanged();
}

// The pointer leads into m_runs and holds only until that list next changes; don't keep it across
// an await.
const BetaRun *BetaRunsModel::run(const QString &id) const
{
    for (const BetaRun &run : m_runs)
        if (run.id.key() == id)
            return &run;
    return nullptr;
}

const BetaTest *BetaRunsModel::test(const QString &id) const
{
    for (const BetaTest &test : m_tests)
        if (test.id == id)
            return &test;
    return nullptr;
}

QString BetaRunsModel::testName(const BetaRun &run) const
{
    // A test id not found among the loaded tests falls through to the two general names.
    if (run.testId)
        if (const BetaTest *named = test(run.testId->wire()))
            return named->name.shown(OutsideText::shownLimit, 1);
    return run.parentRunId ? QStringLiteral("Child run") : QStringLiteral("Quick run");
}

std::optional<BetaRoute> BetaRunsModel::compareRoute(const QSet<QString> &ids) const
{
    if (ids.size() != 2)
        return std::nullopt;
    QList<BetaRun> chosen;
    for (const BetaRun &run : m_runs)
        if (ids.contains(run.id.key())
            && !std::ranges::any_of(chosen, [&run](const BetaRun &c) { return c.id == run.id; }))
            chosen.append(run);
    // A comparison of a run with itself, or with one no longer listed, shows nothing useful.
    if (chosen.size() != 2)
        return std::nullopt;
    std::stable_sort(chosen.begin(), chosen.end(),
        [](const BetaRun &a, const BetaRun &b) { return a.startedSortKey() < b.startedSortKey(); });
    return BetaRoute::compare(m_project.id.wire(), chosen.first().id.wire(), chosen.last().id.wire());
}

// Only builds a record: nothing is sent and m_tests stays as it is. A body that can't be decoded
// gives a blank test for this webapp, still with " copy" added to its name.
BetaTest BetaRunsModel::duplicate(const BetaTest &test) const
{
    JSONValue body = test.json();
    if (body.isObject()) {
        QList<JSONValue::Member> members = body.members();
        members.append({ QStringLiteral("webappId"), JSONValue(m_project.id.wire()) });
        body = JSONValue::object(std::move(members));
    }
    // The copy is what the body would store: our own body read back, never a runner's reply.
    BetaTest copy = JSONDecoder::decode<BetaTest>(body).value_or(BetaTest::blank(m_project.id.wire()));
    // The duplicate's stored name, not a text shown: the runner keeps it as written.
    copy.name = Outside(copy.name.wire() + QStringLiteral(" copy"));
    return copy;
}

void BetaRunsModel::retryAction()
{
    // Cleared before the repeat, so an error the repeat shows is not wiped.
    m_actionError.clear();
    m_retry.run();
}

// The one path for every action. `deselect` names a run to drop from the selection, on success
// only; a failed delete leaves it selected.
QCoro::Task<> BetaRunsModel::act(HttpRequest request, std::optional<QString> deselect)
{
    QPointer self(this);
    // A copy taken before the request is moved away, so Retry can send the same one again.
    const HttpRequest sent = request;
    const auto reply = co_await BetaRequests::act(m_app, std::move(request));
    if (!self)
        co_return;
    if (!reply) {
        m_retry.set(
            RetryAction::after(reply.error(), [this, sent, deselect] { return act(sent, deselect); }));
        m_actionError.show(ShownText(), BetaRequests::failureText(reply.error()));
    } else if (deselect && m_selection.contains(*deselect)) {
        QSet<QString> ids = m_selection;
        ids.remove(*deselect);
        setSelection(std::move(ids));
    }
    // Also after a failure, since the runner's state may differ from the list shown.
    co_await reload();
}

// The run stays listed after a stop, so it stays selected.
QCoro::Task<> BetaRunsModel::stop(QString runId)
{
    return act(BetaRequests::make(
                   "POST", { QStringLiteral("runs"), runId, QStringLiteral("stop") }, JSONValue::object({})),
        std::nullopt);
}

QCoro::Task<> BetaRunsModel::deleteRun(QString runId)
{
    return act(BetaRequests::make("DELETE", { QStringLiteral("runs"), runId }), runId);
}

// The selection act() trims holds run ids, so there is none to pass for a test.
QCoro::Task<> BetaRunsModel::deleteTest(BetaTest test)
{
    return act(
        BetaRequests::make("DELETE",
            { QStringLiteral("projects"), m_project.id.wire(), QStringLiteral("tests"), test.id.wire() }),
        std::nullopt);
}

} // namespace Pelorin

#include "moc_BetaRunsModel.cpp"
