#include "BetaTesting/BetaFlowsModel.h"
#include "Shared/OutsideText.h"

#include "AppModel/AppModel.h"
#include "BetaTesting/BetaFlowEditorModel.h"
#include "BetaTesting/BetaRequests.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerEvent.h"
#include "TestingKit/TestingToastText.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// Built outside the coroutine: see Gcc12Coroutines.h.
HttpRequest flowRunRequest(const QString &flowId)
{
    const JSONValue config = JSONValue::object({ { u"liveViewMode"_s, JSONValue(u"off"_s) } });
    return BetaRequests::make(
        "POST", { u"concurrent-flows"_s, flowId, u"run"_s }, JSONValue::object({ { u"config"_s, config } }));
}

} // namespace

BetaFlowsModel::BetaFlowsModel(AppModel &app, BetaProject project, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_project(std::move(project))
    , m_toast(new TestingToastText(app.clock(), this))
{ }

BetaFlowsModel::~BetaFlowsModel() = default;

void BetaFlowsModel::start()
{
    // The runs are what events change; a dropped event may have been one of ours.
    if (m_events.start(
            this, m_app.events(), [this] { return loadRuns(); },
            [this](RunnerEvent event) { return handle(std::move(event)); }))
        reload();
}

const BetaFlow *BetaFlowsModel::flow(const QString &id) const
{
    for (const BetaFlow &flow : m_flows)
        if (flow.id == id)
            return &flow;
    return nullptr;
}

void BetaFlowsModel::setSelection(std::optional<QString> id)
{
    if (id == m_selection)
        return;
    m_selection = std::move(id);
    Q_EMIT changed();
    detach(loadRuns());
}

void BetaFlowsModel::clearError()
{
    if (!m_error)
        return;
    m_error.reset();
    Q_EMIT changed();
}

void BetaFlowsModel::retry()
{
    clearError();
    m_retry.run();
}

QCoro::Task<> BetaFlowsModel::load()
{
    co_await m_load.run([this](CancellationToken cancel) { return loadFlows(cancel); });
}

QCoro::Task<> BetaFlowsModel::loadFlows(CancellationToken cancel)
{
    QPointer self(this);
    m_state = LoadState::loading();
    Q_EMIT changed();
    const KeptFor owner = m_app.auth().keptFor();
    HttpRequest request = BetaRequests::make(
        "GET", { u"projects"_s, m_project.id.wire(), u"concurrent-flows"_s }, std::nullopt, cancel);
    auto list = co_await BetaRequests::get<BetaFlowsReply>(m_app, std::move(request));
    if (!self || cancel.isCancelled())
        co_return;
    if (std::exchange(m_flowsFor, owner) != owner)
        m_flows.clear();
    if (!list) {
        m_state = LoadState::failed(BetaRequests::failureText(list.error()));
    } else {
        m_flows = std::move(list->items);
        m_state = LoadState::loaded();
    }
    Q_EMIT changed();
}

QCoro::Task<> BetaFlowsModel::loadRuns()
{
    co_await m_runs.run([this](CancellationToken cancel) { return loadFlowRuns(m_selection, cancel); });
}

QCoro::Task<> BetaFlowsModel::loadFlowRuns(std::optional<QString> id, CancellationToken cancel)
{
    QPointer self(this);
    if (!id) {
        m_runsState = LoadState::idle();
        setRuns({}, {});
        co_return;
    }
    m_runsState = LoadState::loading();
    Q_EMIT runsChanged();
    const KeptFor owner = m_app.auth().keptFor(*id);
    HttpRequest request
        = BetaRequests::make("GET", { u"concurrent-flows"_s, *id, u"runs"_s }, std::nullopt, cancel);
    const auto reply = co_await BetaRequests::get<BetaFlowRunsReply>(m_app, std::move(request));
    if (!self || cancel.isCancelled())
        co_return;
    applyRuns(owner, reply);
}

void BetaFlowsModel::applyRuns(
    const KeptFor &owner, const std::expected<BetaFlowRunsReply, RunnerError> &list)
{
    if (!list) {
        m_runsState = LoadState::failed(BetaRequests::failureText(list.error()));
        // A failed reload keeps the flow's runs; another flow's (or account's) never show for this one.
        if (m_flowRunsFor == owner)
            Q_EMIT runsChanged();
        else
            setRuns(owner, {});
        return;
    }
    m_runsState = LoadState::loaded();
    setRuns(owner, BetaFlowRun::sorted(list->items));
}

void BetaFlowsModel::setRuns(KeptFor owner, QList<BetaFlowRun> runs)
{
    m_flowRunsFor = std::move(owner);
    m_flowRuns = std::move(runs);
    Q_EMIT runsChanged();
}

QCoro::Task<> BetaFlowsModel::run(BetaFlow flow)
{
    QPointer self(this);
    HttpRequest request = flowRunRequest(flow.id.wire());
    const auto reply = co_await BetaRequests::act(m_app, std::move(request));
    if (!self)
        co_return;
    if (!reply) {
        m_retry.set(RetryAction::after(reply.error(), [this, flow] { return run(flow); }));
        fail(reply.error());
        co_return;
    }
    m_toast->show(OutsideText::sentence(u"Started %1"_s, flow.name));
    if (m_selection != flow.id.wire()) {
        m_selection = flow.id.wire();
        Q_EMIT changed();
    }
    co_await loadRuns();
}

void BetaFlowsModel::runSelected()
{
    if (const BetaFlow *selected = m_selection ? flow(*m_selection) : nullptr)
        detach(run(*selected));
}

QCoro::Task<> BetaFlowsModel::remove(BetaFlow flow)
{
    QPointer self(this);
    HttpRequest request = BetaRequests::make("DELETE", { u"concurrent-flows"_s, flow.id.wire() });
    const auto reply = co_await BetaRequests::act(m_app, std::move(request));
    if (!self)
        co_return;
    if (!reply) {
        m_retry.set(RetryAction::after(reply.error(), [this, flow] { return remove(flow); }));
        fail(reply.error());
        co_return;
    }
    co_await load();
}

void BetaFlowsModel::fail(const RunnerError &error)
{
    m_error = BetaRequests::failureText(error);
    Q_EMIT changed();
}

BetaFlowEditorModel *BetaFlowsModel::edit(std::optional<BetaFlow> flow)
{
    QPointer self(this);
    return new BetaFlowEditorModel(
        m_app, m_project, flow.value_or(BetaFlow::blank()),
        [self] {
            if (!self)
                return;
            self->m_toast->show(ShownText::ours(u"Flow saved"_s));
            self->reload();
        },
        this);
}

QCoro::Task<> BetaFlowsModel::handle(RunnerEvent event)
{
    if (event.type() == u"beta_test_concurrent_progress" && event.projectId() == m_project.id.key())
        co_await loadRuns();
}

} // namespace Pelorin

#include "moc_BetaFlowsModel.cpp"
