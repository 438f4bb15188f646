/*
 * Loads one workflow's analytics for the selected window and keeps a live count of its runs from
 * runner events. load() sends six requests together: the workflow statistics decide whether the
 * load succeeds, and the other parts may fail singly and are then named as stale or unread. Events
 * pass through applyEvent(), which adjusts the live count and tells followEvents() when to load
 * again, while resync() corrects that count from the loaded runs. The AI insight is a separate
 * task with its own loading flag. Coroutines that touch members after a wait check first that the
 * model still exists.
 */
#include "Analytics/WorkflowAnalyticsModel.h"

#include "AppModel/AppModel.h"
#include "AppModel/RunsNavigation.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerEventPayloads.h"
#include "Shared/AllOf.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"
#include "Shared/RunStatus.h"

#include <QPointer>
#include <QTimeZone>

namespace Pelorin {

namespace {

using WorkflowReply = std::expected<void, RunnerError>;

// One part's request, its record kept in `out` when it reads: the parts are of their own kinds.
template<class Reply>
QCoro::Task<WorkflowReply> workflowRead(
    WFRunnerLink runner, HttpRequest request, std::shared_ptr<std::optional<Reply>> out)
{
    auto reading = AnalyticsRequests::read<Reply>(runner, std::move(request)); // named: see Gcc12Coroutines.h
    auto reply = co_await std::move(reading);
    // On failure `out` stays empty, which is how the caller tells a part that was never read from
    // one read as an empty list.
    if (!reply)
        co_return std::unexpected(reply.error());
    *out = std::move(*reply);
    co_return WorkflowReply();
}

// Packs one request for allOf(), which supplies the cancellation token when it makes the call.
// Everything is captured by value, and the shared `out` stays valid even if the load that asked
// for it has ended.
template<class Reply>
CallMaker<void, RunnerError> workflowCall(
    WFRunnerLink runner, UrlPath path, QList<HttpQueryItem> query, std::shared_ptr<std::optional<Reply>> out)
{
    return [runner, path, query, out](CancellationToken token) {
        return workflowRead<Reply>(runner, AnalyticsRequests::get(path, query, token), out);
    };
}

using WorkflowStatsList = ListUnder<"workflows", WorkflowStatsEntry>;
using WorkflowHealthList = ListUnder<"workflows", WorkflowHealthEntry>;
using WorkflowStepList = ListUnder<"steps", WorkflowStepStat>;
using WorkflowBucketList = ListUnder<"buckets", WorkflowDurationBucket>;
using WorkflowCorrelationList = ListUnder<"correlations", WorkflowCorrelation>;
using WorkflowRunList = ListUnder<"runs", WorkflowRun>;

// The entry of a "workflows" list that names `id`.
template<class Entry> std::optional<Entry> workflowEntry(const QList<Entry> &list, const QString &id)
{
    for (const Entry &entry : list)
        if (entry.workflowId == id)
            return entry;
    return std::nullopt;
}

} // namespace

WorkflowAnalyticsModel::WorkflowAnalyticsModel(
    AppModel &app, QString workflowId, Outside workflowName, QObject *parent)
    : AnalyticsWindowModel(app, parent)
    , m_workflowId(std::move(workflowId))
    , m_workflowName(std::move(workflowName))
{ }

WorkflowAnalyticsModel::~WorkflowAnalyticsModel() = default;

// The period is read here, when the load is asked for, so a later change of the setting can't
// alter the window of a load already started.
QCoro::Task<> WorkflowAnalyticsModel::load()
{
    const AnalyticsPeriod period = this->period();
    return m_load.start([this, period](CancellationToken cancel) { return runLoad(period, cancel); });
}

// Loads, then reconciles the live count with the runs just read, for ends whose events never
// arrived. With runs a and b live and a listed as finished, a moves to the ended ids and the count
// drops from 2 to 1.
QCoro::Task<> WorkflowAnalyticsModel::resync()
{
    QPointer self(this);
    co_await load();
    // m_runs is trusted only after a completed load; after a failed one, or while another is
    // loading, it may hold older runs.
    if (!self || m_state != LoadState::loaded())
        co_return;
    // The count isn't simply the size of m_liveIds: a start event without a run id raises it too.
    qint64 live = m_liveRuns;
    for (const WorkflowRun &run : std::as_const(m_runs)) {
        if (!m_liveIds.contains(run.id.wire()) || RunStatus::isActive(run.status.wire()))
            continue;
        m_liveIds.remove(run.id.wire());
        // Remembering the run as ended makes applyEvent() ignore a late end event for it, which
        // would otherwise lower the count a second time.
        m_endedIds.insert(run.id.wire());
        live = std::max<qint64>(0, live - 1);
    }
    setLiveRuns(live);
}

// Sends all requests at once, waits for them, and only then touches the figures, so until the
// replies are in the page keeps showing what it had. `cancel` is checked after the wait so that a
// replaced load doesn't write over its successor.
QCoro::Task<> WorkflowAnalyticsModel::runLoad(AnalyticsPeriod period, CancellationToken cancel)
{
    QPointer self(this);
    setState(LoadState::loading());
    // Taken before the wait: the figures belong to the account that asked for them, even if
    // another is signed in when the replies arrive.
    const KeptFor owner = m_app.auth().keptFor(AnalyticsPeriods::rawValue(period));
    const QDateTime from = m_app.clock().now().addSecs(-AnalyticsPeriods::seconds(period));
    const QDateTime to = m_app.clock().now();
    const HttpQueryItem fromItem { QStringLiteral("from"), AnalyticsRequests::millis(from) };
    const HttpQueryItem toItem { QStringLiteral("to"), AnalyticsRequests::millis(to) };
    const HttpQueryItem idItem { QStringLiteral("workflowId"), m_workflowId };
    // The runs list takes its start as text in whole UTC seconds, unlike the statistics requests,
    // which use milliseconds: 12:00:00.750 is sent as 12:00:00Z.
    const QDateTime fromSeconds = QDateTime::fromSecsSinceEpoch(from.toSecsSinceEpoch(), QTimeZone::utc());
    // The order is a contract: the calls and the outcomes below use the same indices. Health is
    // requested without the workflow id, so this workflow's entry is picked from the list
    // afterwards, and the correlation request carries no window.
    const QList<std::pair<UrlPath, QList<HttpQueryItem>>> table {
        { UrlPath(QStringLiteral("/stats/workflows")), { fromItem, toItem, idItem } },
        { UrlPath(QStringLiteral("/stats/health")), { fromItem, toItem } },
        { UrlPath(QStringLiteral("/stats/step-analytics")), { fromItem, toItem, idItem } },
        { UrlPath(QStringLiteral("/stats/duration-distribution")), { fromItem, toItem, idItem } },
        { UrlPath::segments({ QStringLiteral("stats"), QStringLiteral("correlation"), m_workflowId }), {} },
        { UrlPath(QStringLiteral("/runs")),
            { idItem, { QStringLiteral("limit"), QString::number(runsLimit) },
                { QStringLiteral("dateFrom"),
                    fromSeconds.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'")) } } },
    };
    const WFRunnerLink runner = link();
    // One slot per reply type, shared with the calls, since the replies are of different types and
    // allOf() reports only success or error.
    const auto stats = std::make_shared<std::optional<WorkflowStatsList>>();
    const auto health = std::make_shared<std::optional<WorkflowHealthList>>();
    const auto steps = std::make_shared<std::optional<WorkflowStepList>>();
    const auto buckets = std::make_shared<std::optional<WorkflowBucketList>>();
    const auto correlations = std::make_shared<std::optional<WorkflowCorrelationList>>();
    const auto runs = std::make_shared<std::optional<WorkflowRunList>>();
    std::vector<CallMaker<void, RunnerError>> calls;
    calls.push_back(workflowCall(runner, table[0].first, table[0].second, stats));
    calls.push_back(workflowCall(runner, table[1].first, table[1].second, health));
    calls.push_back(workflowCall(runner, table[2].first, table[2].second, steps));
    calls.push_back(workflowCall(runner, table[3].first, table[3].second, buckets));
    calls.push_back(workflowCall(runner, table[4].first, table[4].second, correlations));
    calls.push_back(workflowCall(runner, table[5].first, table[5].second, runs));
    const std::vector<WorkflowReply> outcomes = co_await allOf(std::move(calls), cancel, 1);
    if (!self || cancel.isCancelled())
        co_return;
    // Read as none, a list of another shape (or none) would say the workflow had no runs.
    const std::optional<WorkflowStatsList> &statsList = *stats;
    // The workflow statistics decide the whole load. Past this block their slot is known to be
    // filled, because workflowRead() stores the record before it reports success.
    if (!outcomes[0]) {
        const RunnerError error = outcomes[0].error();
        if (WFRunner::isCancellation(error))
            co_return;
        // The figures of another window or account never stay.
        if (std::exchange(m_dataFor, owner) != owner) {
            // Reached when the kept figures belong to another owner. If the 7-day load fails after
            // 30 days were shown, the page is emptied; if a refresh of the same 7 days fails, its
            // figures stay beside the error.
            m_stats.reset();
            m_health.reset();
            m_steps.clear();
            m_distribution.clear();
            m_correlation.clear();
            m_runs.clear();
            Q_EMIT dataChanged();
        }
        setState(LoadState::failed(error.errorDescription()));
        co_return;
    }
    // Compares and replaces the owner in one step. The result must be known before the parts are
    // taken, as it decides whether a failed part may keep its old value.
    const bool sameOwner = std::exchange(m_dataFor, owner) == owner;
    m_stale.clear();
    m_unread.clear();
    m_staleReason = {};
    // A part that couldn't be read keeps what it showed of this window and account; either way it is
    // named.
    const auto holds = [](const auto &field) {
        // The fields are lists or optionals; the right test is chosen at compile time, and an
        // empty list counts as holding nothing.
        if constexpr (requires { field.isEmpty(); })
            return !field.isEmpty();
        else
            return field.has_value();
    };
    const auto take = [&]<class Reply>(const WorkflowReply &outcome, std::optional<Reply> &decoded,
                          const QString &part, auto &field, auto read) {
        if (outcome && decoded) {
            field = read(std::move(*decoded));
            return;
        }
        // Clearing comes before the holds() test, so a part that only had another owner's figures
        // is named unread, not stale. If the steps request fails on a refresh, the old steps stay
        // and "Steps" is stale.
        if (!sameOwner)
            field = {};
        (holds(field) ? m_stale : m_unread).append(part);
        // Only the first failure's text is kept. A request that succeeded but left no record is
        // reported as unreadable.
        if (m_staleReason.isEmpty())
            m_staleReason = (outcome ? RunnerError::unreadable() : outcome.error()).errorDescription();
    };
    // No entry in a list that was read means the workflow has no statistics in this window, so
    // m_stats is empty without being named unread.
    m_stats = workflowEntry(statsList->items, m_workflowId);
    take(outcomes[1], *health, tr("Health"), m_health,
        [this](WorkflowHealthList list) { return workflowEntry(list.items, m_workflowId); });
    take(outcomes[2], *steps, tr("Steps"), m_steps,
        [](WorkflowStepList list) { return std::move(list.items); });
    take(outcomes[3], *buckets, tr("Duration distribution"), m_distribution,
        [](WorkflowBucketList list) { return std::move(list.items); });
    take(outcomes[4], *correlations, tr("Where it fails"), m_correlation,
        [](WorkflowCorrelationList list) { return std::move(list.items); });
    take(outcomes[5], *runs, tr("Recent runs"), m_runs,
        [](WorkflowRunList list) { return std::move(list.items); });
    // The figures are announced before the state, so whoever reacts to the loaded state already
    // finds the new data.
    Q_EMIT dataChanged();
    setState(LoadState::loaded());
}

// Counts the parts that have something to show, from 0 to 6; a part read as an empty list doesn't
// count.
qsizetype WorkflowAnalyticsModel::shownParts() const
{
    return qsizetype(m_stats.has_value()) + qsizetype(m_health.has_value()) + qsizetype(!m_steps.isEmpty())
        + qsizetype(!m_distribution.isEmpty()) + qsizetype(!m_correlation.isEmpty())
        + qsizetype(!m_runs.isEmpty());
}

// A call while an insight is being fetched doesn't restart it: it gets a task that is already
// finished, so the caller can still await the result.
QCoro::Task<> WorkflowAnalyticsModel::loadAI()
{
    if (m_aiLoading)
        return []() -> QCoro::Task<> { co_return; }();
    return m_aiTask.start([this](CancellationToken cancel) { return runAI(cancel); });
}

QCoro::Task<> WorkflowAnalyticsModel::runAI(CancellationToken cancel)
{
    QPointer self(this);
    m_aiLoading = true;
    Q_EMIT aiChanged();
    const double from
        = double(m_app.clock().now().addSecs(-AnalyticsPeriods::seconds(period())).toMSecsSinceEpoch());
    const double to = double(m_app.clock().now().toMSecsSinceEpoch());
    HttpRequest request = AnalyticsRequests::get(UrlPath(QStringLiteral("/stats/ai-insights")), {}, cancel);
    // The shared helper builds a GET, which is turned into a POST here; the window travels in the
    // body as numbers in milliseconds instead of in the query.
    request.method = "POST";
    request.body = JSONValue::object({ { QStringLiteral("from"), JSONValue::number(from) },
        { QStringLiteral("to"), JSONValue::number(to) } });
    request.timeout = aiTimeout;
    const auto insight = co_await AnalyticsRequests::read<WorkflowAIInsight>(link(), std::move(request));
    if (!self)
        co_return;
    // A failure, or an answer that can't be read, is the card's reason.
    m_ai = insight ? *insight : WorkflowAIInsight { .reason = Outside(insight.error().errorDescription()) };
    // Cleared before the signal, so that listeners see the answer and the end of loading together,
    // and a new loadAI() is accepted from then on.
    m_aiLoading = false;
    Q_EMIT aiChanged();
}

// The filter is left as pending before the sidebar switches, so it is already waiting when the
// Runs page comes up.
void WorkflowAnalyticsModel::showAll()
{
    RunsNavigation::Request request;
    request.workflowId = m_workflowId;
    request.workflowName = m_workflowName;
    RunsNavigation::of(m_app.auth()).setPending(request);
    m_app.setSelection(SidebarItem::Runs);
}

// Returns 0 for an event that changes nothing, 1 for a counted start and 2 for any other counted
// "run_" event, which is taken as an end. followEvents() reloads on 2 alone.
int WorkflowAnalyticsModel::applyEvent(const RunnerEvent &event)
{
    const JSONValue &payload = event.payload();
    if (payload.count() == 0)
        return 0;
    const auto read = readPayload<WorkflowRunEventPayload>(payload);
    if (!read || read->workflowId != m_workflowId)
        return 0;
    const Outside &type = event.type();
    const std::optional<Outside> &runId = event.runId();
    if (type == u"run_started") {
        // Ids make events count once. A repeated start is ignored, and so is a start that arrives
        // after the run's end, which would otherwise leave the run live for good. Without an id no
        // such check is possible and the start is simply counted.
        if (runId) {
            if (m_liveIds.contains(runId->wire()) || m_endedIds.contains(runId->wire()))
                return 0;
            m_liveIds.insert(runId->wire());
        }
        setLiveRuns(m_liveRuns + 1);
        return 1;
    }
    if (!type.wire().startsWith(u"run_"))
        return 0;
    if (runId) {
        // A second end event for the same run changes nothing and causes no further load.
        if (m_endedIds.contains(runId->wire()))
            return 0;
        m_endedIds.insert(runId->wire());
        m_liveIds.remove(runId->wire());
    }
    // The end of a run whose start was never seen, such as one already going when the events were
    // first followed, must not push the count below 0.
    setLiveRuns(std::max<qint64>(0, m_liveRuns - 1));
    return 2;
}

QCoro::Task<> WorkflowAnalyticsModel::followEvents(EventStream::Subscription events, CancellationToken cancel)
{
    QPointer self(this);
    while (std::optional<RunnerEvent> event = co_await events.next(cancel)) {
        if (!self)
            co_return;
        if (applyEvent(*event) != 2)
            continue;
        // The next event is taken only after this load has ended, so a burst of ends leads to
        // loads one after another rather than side by side.
        co_await load();
        if (!self)
            co_return;
    }
}

// Signals only on a real change, so a load started while another is still loading doesn't announce
// the loading state again.
void WorkflowAnalyticsModel::setState(LoadState state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

void WorkflowAnalyticsModel::setLiveRuns(qint64 count)
{
    if (count == m_liveRuns)
        return;
    m_liveRuns = count;
    Q_EMIT liveRunsChanged();
}

} // namespace Pelorin

#include "moc_WorkflowAnalyticsModel.cpp"
