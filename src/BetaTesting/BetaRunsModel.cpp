#include "BetaTesting/BetaRunsModel.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaRequests.h"
#include "Runner/RunnerEvent.h"

#include <QPointer>

namespace Pelorin {

BetaRunsModel::BetaRunsModel(AppModel &app, BetaProject project, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_project(std::move(project))
{ }

BetaRunsModel::~BetaRunsModel() = default;

void BetaRunsModel::start()
{
    if (m_started)
        return;
    m_started = true;
    EventStream::Subscription events = m_app.events().events();
    m_events.start([this, &events](CancellationToken cancel) { return listen(std::move(events), cancel); });
    refresh();
}

std::optional<BetaRun> BetaRunsModel::latest() const
{
    if (m_runs.isEmpty())
        return std::nullopt;
    const BetaRun *candidate = &m_runs.first();
    for (const BetaRun &run : m_runs)
        if (run.startedSortKey() > candidate->startedSortKey())
            candidate = &run;
    return *candidate;
}

QCoro::Task<> BetaRunsModel::reload()
{
    co_await m_load.run([this](CancellationToken cancel) { return load(cancel); });
}

void BetaRunsModel::refresh()
{
    detach(reload());
}

QCoro::Task<> BetaRunsModel::load(CancellationToken cancel)
{
    QPointer self(this);
    m_state = LoadState::loading();
    Q_EMIT changed();
    HttpRequest runsRequest = BetaRequests::make(
        "GET", { QStringLiteral("projects"), m_project.id, QStringLiteral("runs") }, std::nullopt, cancel);
    HttpRequest testsRequest = BetaRequests::make(
        "GET", { QStringLiteral("projects"), m_project.id, QStringLiteral("tests") }, std::nullopt, cancel);
    auto runsTask = BetaRequests::send(m_app, std::move(runsRequest));
    auto testsTask = BetaRequests::send(m_app, std::move(testsRequest));
    const auto runsReply = co_await std::move(runsTask);
    const auto testsReply = co_await std::move(testsTask);
    if (!self || cancel.isCancelled())
        co_return;
    if (!runsReply || !testsReply) {
        m_state = LoadState::failed(
            BetaRequests::failureText(!runsReply ? runsReply.error() : testsReply.error()));
        Q_EMIT changed();
        co_return;
    }
    QList<BetaRun> runs;
    const JSONValue runList = (*runsReply)["runs"];
    for (const JSONValue &element : runList.isArray() ? runList.elements() : QList<JSONValue>())
        runs.append(BetaRun::fromJSON(element));
    QList<BetaTest> tests;
    const JSONValue testList = (*testsReply)["tests"];
    for (const JSONValue &element : testList.isArray() ? testList.elements() : QList<JSONValue>())
        tests.append(BetaTest::fromJSON(element));
    m_runs = std::move(runs);
    m_tests = std::move(tests);
    m_state = LoadState::loaded();
    Q_EMIT changed();
}

QCoro::Task<> BetaRunsModel::reloadProject()
{
    QPointer self(this);
    HttpRequest request = BetaRequests::make("GET", { QStringLiteral("projects") });
    const auto reply = co_await BetaRequests::send(m_app, std::move(request));
    if (!self || !reply)
        co_return;
    const JSONValue list = (*reply)["projects"];
    for (const JSONValue &element : list.isArray() ? list.elements() : QList<JSONValue>()) {
        BetaProject project = BetaProject::fromJSON(element);
        if (project.id == m_project.id) {
            m_project = std::move(project);
            Q_EMIT changed();
            co_return;
        }
    }
}

bool BetaRunsModel::merge(const RunnerEvent &event)
{
    if (event.type() != u"beta_test_progress" && event.type() != u"beta_test_geo_progress")
        return false;
    if (event.projectId() != m_project.id)
        return false;
    const std::optional<QString> runId = event.runId();
    for (BetaRun &run : m_runs) {
        if (runId && run.id == *runId) {
            run.applyProgress(event.payload(), m_app.clock().now());
            Q_EMIT changed();
            const std::optional<QString> status = event.status();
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

} // namespace Pelorin

#include "moc_BetaRunsModel.cpp"
