/*
 * Keeps the queue of workflow steps that wait for an approval, and sends the answers to the
 * runner. Items come in by two ways: live events pass through listen() to required(), and
 * recoverAll() reads the pending lists when the runner becomes ready, the active runs change or
 * the event stream resumes. Both end in add(), which merges duplicates and decides what is
 * presented, so an item seen by both is queued once. Answers go through answer() and send(), which
 * may replace the plan or drop the item instead. The coroutines hold a QPointer to the center and
 * check it after an await before they touch members, as the center can be destroyed while they
 * wait. State changes go through the setters at the end, which signal real changes only.
 */
#include "Approvals/WorkflowConfirmationCenter.h"

#include "Shared/JSONRecord.h"

#include "Approvals/ApprovalHost.h"
#include "Approvals/StateObserver.h"
#include "Approvals/WorkflowConfirmationReplies.h"
#include "Runner/ErrorReporting.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerEvent.h"
#include "Shared/AssignIfChanged.h"
#include "Shared/OutsideText.h"
#include "Workflows/WorkflowEvents.h"

#include <algorithm>

namespace Pelorin {

namespace {

constexpr auto confirmRequestTimeout = std::chrono::seconds(30);

HttpRequest getRequest(UrlPath path, CancellationToken cancel)
{
    HttpRequest r;
    r.path = std::move(path);
    r.timeout = confirmRequestTimeout;
    r.cancel = std::move(cancel);
    return r;
}

// A reason is sent only with a denial and only when something is left after trimming: denying with
// "  no " gives approved false and reason "no", while an approval drops the text. planHash is the
// runner's own; a hash worked out locally is not sent, and send() checks the plan by itself in
// that case.
JSONValue answerBody(const WFPendingConfirmation &item, bool approved, const QString &reason)
{
    QList<JSONValue::Member> members { { QStringLiteral("approved"), JSONValue(approved) } };
    const QString trimmed = reason.trimmed();
    if (!approved && !trimmed.isEmpty())
        members.append({ QStringLiteral("reason"), JSONValue(trimmed) });
    if (item.runnerPlanHash)
        members.append({ QStringLiteral("planHash"), JSONValue(*item.runnerPlanHash) });
    return JSONValue::object(std::move(members));
}

// The row a PLAN_CHANGED answer carries; nothing when it carries none that reads.
std::optional<WFPendingRow> changedRow(const JSONValue &body)
{
    // A body without a readable row is no error here; send() then asks the runner for its list
    // instead.
    const JSONValue pending = body["pending"];
    if (!pending.isObject())
        return std::nullopt;
    auto row = JSONDecoder::decode<WFPendingRow>(pending, JSONDecoder::Mode::Runner);
    return row ? std::optional(std::move(*row)) : std::nullopt;
}

std::optional<WFPendingRow> rowForStep(const QList<WFPendingRow> &rows, qint64 stepIndex)
{
    for (const WFPendingRow &row : rows) {
        // A row without a stepIndex never matches, since an empty optional is unequal to any
        // number.
        if (row.stepIndex == stepIndex)
            return row;
    }
    return std::nullopt;
}

} // namespace

WorkflowConfirmationCenter::WorkflowConfirmationCenter(QObject *parent)
    : QObject(parent)
{ }

WorkflowConfirmationCenter::~WorkflowConfirmationCenter() = default;

ShownText WorkflowConfirmationCenter::noLongerWaiting()
{
    return ShownText::ours(
        QStringLiteral("That request was no longer waiting — it timed out or was answered elsewhere."));
}

ShownText WorkflowConfirmationCenter::planChangedError()
{
    return ShownText::ours(QStringLiteral("The plan changed since you reviewed it. Nothing was applied."));
}

void WorkflowConfirmationCenter::start(ApprovalHost &host)
{
    // A second call does nothing, so the listener and the connections are set up once. The host is
    // kept as a plain pointer and must outlive the center.
    if (m_host)
        return;
    m_host = &host;
    m_events.start([this](CancellationToken cancel) { return listen(cancel); });

    ApprovalHost *h = m_host;
    // The observed value packs readiness and the active runs into one text, such as "true|r1,r2",
    // so a change in either makes it differ. Becoming not ready also changes it, but then there is
    // no runner to ask, and the queue is left as it is.
    m_observer = std::make_unique<StateObserver<QString>>(
        [h]() -> QString {
            return QLatin1String(h->isRunnerReady() ? "true" : "false") + u'|'
                + h->activeWorkflowRuns().join(u',');
        },
        [this](const QString &) {
            if (m_host->isRunnerReady())
                detach(recoverAll());
        });
    host.watchReadiness(m_observer->context(), m_observer->trigger());
    host.watchActiveWorkflowRuns(m_observer->context(), m_observer->trigger());
    m_observer->track();
    // A request made while the stream was down came with no event.
    connect(&host.events(), &EventStream::resumed, this, [this] {
        if (m_host->isRunnerReady())
            detach(recoverAll());
    });
}

QCoro::Task<> WorkflowConfirmationCenter::listen(CancellationToken cancel)
{
    // Only a confirmation request waits.
    return drainEvents(
        m_host->events().events(), cancel, this, [this](RunnerEvent &event) -> std::optional<QCoro::Task<>> {
            // The order matters: while the runner is not ready the event is dropped unread, and
            // the recovery that follows readiness finds the requests still waiting. handleAtOnce()
            // takes the event by const reference, so it is still whole when it is moved into
            // required().
            if (!m_host->isRunnerReady() || handleAtOnce(event))
                return std::nullopt;
            return required(std::move(event));
        });
}

// The same route for a single event, but without the readiness test that listen() makes.
QCoro::Task<> WorkflowConfirmationCenter::handle(RunnerEvent event)
{
    if (!handleAtOnce(event))
        co_await required(std::move(event));
}

// True means the event is finished with; false leaves it to required(), which has to wait for the
// runner. False is returned only after the run id has been found, and required() relies on that
// when it dereferences it.
bool WorkflowConfirmationCenter::handleAtOnce(const RunnerEvent &event)
{
    const auto &runId = event.runId();
    if (!runId)
        return true;
    const Outside &type = event.type();
    if (type.wire() == QLatin1StringView(WorkflowEvents::AIConfirmationRequired))
        return false;
    // A step that ended no longer waits for anyone, so its items leave. An event without a
    // stepIndex removes nothing. Types that start with "run_", other than run_started, clear
    // everything queued for the run.
    if (type == u"step_completed" || type == u"step_failed") {
        if (const auto step = event.payload()["stepIndex"].intValue())
            removeStep(runId->wire(), *step);
    } else if (type.wire().startsWith(u"run_") && type != u"run_started") {
        removeRun(runId->wire());
    }
    return true;
}

// Takes the event by value, as the coroutine lives on after its caller's event is gone. The record
// from the event is the base; the runner's list then confirms that the step still waits and
// supplies newer values.
QCoro::Task<> WorkflowConfirmationCenter::required(RunnerEvent event)
{
    QPointer self(this);
    const QString runId = event.runId()->wire();
    Clock &clock = m_host->clock();
    WFPendingConfirmation record = WFPendingConfirmation::fromEvent(runId, event.payload(), clock.now());
    // The runner publishes the event before its pending list has settled.
    const CancellationToken lifetime = m_lifetime.token(); // named: see Gcc12Coroutines.h
    co_await clock.sleep(settleDelay, lifetime);
    if (!self)
        co_return;
    // Two levels of optional with different meanings. An empty outer one means the list could not
    // be read, and the event's record is used as it is; an empty inner one means the list was read
    // and the step is not in it.
    const auto waiting = co_await waitingRow(runId, record.stepIndex);
    if (!self)
        co_return;
    // Not in the runner's list: no longer waiting.
    if (waiting && !*waiting)
        co_return;
    if (waiting) {
        const WFPendingRow &row = **waiting;
        // A row without a plan leaves the event's plan and hash in place. With a plan, the hash
        // depends on the row: an absent planHash keeps the event's, while an empty one counts as
        // none and makes setPlan() work out a local hash.
        if (!row.plan.isNull())
            record.setPlan(row.plan, row.planHash ? row.givenPlanHash() : record.runnerPlanHash);
        if (row.timestamp)
            record.since = *row.timestamp;
        // Reads record.since, so it must follow the line above that may replace it. timeoutFrom()
        // gives 60 when the row says nothing about time, and the timeout from the event then
        // stays.
        if (const double t = WFPendingConfirmation::timeoutFrom(row.timeoutMs, row.expiresAt, record.since);
            t != 60)
            record.timeout = t;
        if (const auto deadline = WFPendingConfirmation::deadlineFrom(row.expiresAtMs))
            record.deadline = deadline;
    }
    // Asked last because it costs another request, which a step that is no longer waiting does not
    // need.
    record.workflowName = co_await workflowName(runId);
    if (!self)
        co_return;
    // add() is false for an item that was merged into a queued one, so the user is not notified
    // twice about the same request.
    if (add(record))
        announce(record);
}

// Reads one run's pending list. Errors are reported here, so callers need only decide how to go on
// without rows.
QCoro::Task<std::expected<QList<WFPendingRow>, RunnerError>> WorkflowConfirmationCenter::pendingRows(
    QString runId)
{
    QPointer self(this);
    const RunnerClient client = m_host->runnerClient();
    HttpRequest get = getRequest(
        UrlPath::segments({ QStringLiteral("runs"), runId, QStringLiteral("pending-confirmations") }),
        m_lifetime.token());
    auto reply = co_await client.get<PendingStepRows>(std::move(get));
    // Comes before the reply is looked at, since failed() and setNotice() use members. The caller
    // gets a cancellation and makes its own check.
    if (!self)
        co_return std::unexpected(RunnerError::cancelled(QString()));
    if (!reply) {
        failed(reply.error());
        // A list of the wrong shape is said; a runner that didn't answer is handled where asked.
        if (reply.error() == RunnerError::unreadable())
            setNotice(
                OutsideText::sentence(QStringLiteral("Couldn't check the steps waiting for approval: %1"),
                    reply.error().errorDescription()));
        co_return std::unexpected(reply.error());
    }
    co_return std::move(reply->pendingConfirmations);
}

QCoro::Task<std::optional<std::optional<WFPendingRow>>> WorkflowConfirmationCenter::waitingRow(
    QString runId, qint64 stepIndex)
{
    // No QPointer is needed: after this await only the result and the coroutine's own parameters
    // are used.
    const auto rows = co_await pendingRows(runId);
    if (!rows)
        co_return std::nullopt;
    co_return rowForStep(*rows, stepIndex);
}

// A failure is reported but does not stop the caller; the item is queued without a name and
// announce() writes "A workflow" in its place.
QCoro::Task<std::optional<Outside>> WorkflowConfirmationCenter::workflowName(QString runId)
{
    QPointer self(this);
    const RunnerClient client = m_host->runnerClient();
    HttpRequest get = getRequest(UrlPath::segments({ QStringLiteral("runs"), runId }), m_lifetime.token());
    const auto reply = co_await client.get<NamedRun>(std::move(get), runId);
    if (!self)
        co_return std::nullopt;
    if (!reply) {
        failed(reply.error());
        co_return std::nullopt;
    }
    co_return reply->workflowName;
}

void WorkflowConfirmationCenter::failed(const RunnerError &error) const
{
    // A request cancelled by this side says nothing about the runner, so it neither marks the
    // runner as failed nor gets reported.
    if (isCancellation(error))
        return;
    m_host->runnerFailed(error);
    ErrorReporting::reportRunner(error);
}

QCoro::Task<> WorkflowConfirmationCenter::recoverAll()
{
    QPointer self(this);
    const QStringList active = m_host->activeWorkflowRuns();
    // Items of runs that are no longer active go first. The loop below asks about active runs only
    // and so would never clear them.
    keepOnly(QSet<QString>(active.cbegin(), active.cend()));
    for (const QString &runId : m_host->activeWorkflowRuns()) {
        co_await recover(runId);
        if (!self)
            co_return;
    }
}

QCoro::Task<> WorkflowConfirmationCenter::recover(QString runId)
{
    QPointer self(this);
    // Items answered from here on may still be in the list, which leaves first.
    const quint64 answersBefore = m_answers;
    // Counts the lists under way. While it is above zero, answered() notes the ids that were
    // answered, which the loop below consults.
    ++m_listing;
    const auto rows = co_await pendingRows(runId);
    std::optional<Outside> name;
    // The name is fetched once for the whole list, and not at all when nothing waits.
    if (self && rows && !rows->isEmpty())
        name = co_await workflowName(runId);
    if (!self)
        co_return;
    if (rows) {
        const QDateTime now = m_host->clock().now();
        for (const WFPendingRow &row : std::as_const(*rows)) {
            WFPendingConfirmation item = WFPendingConfirmation::fromRow(runId, row, now);
            // Example: m_answers is 4 when the request starts, and the user then answers an item,
            // which is noted as 5. If the list still names it, 5 > 4 skips it; otherwise an
            // answered request would reappear. Ids without a note give 0, which is never greater.
            if (m_answeredAt.value(item.id()) > answersBefore)
                continue;
            item.workflowName = name;
            if (add(item))
                announce(item);
        }
    }
    // Reached also when the list could not be read, so the count comes back down. The notes are
    // cleared by the last recovery to finish, because an earlier one would take them from a list
    // still on its way.
    if (--m_listing == 0)
        m_answeredAt.clear();
}

void WorkflowConfirmationCenter::announce(const WFPendingConfirmation &item)
{
    // A notice shows the start of a name, as a banner does: only that much is formatted.
    const QString body = OutsideText::sentence(QStringLiteral("%1 wants to %2 (step %3)."),
        item.workflowName.value_or(Outside(QStringLiteral("A workflow"))),
        item.actionSummary(OutsideText::shownLimit).toLower(), item.stepIndex + 1);
    m_host->confirmationArrived(QStringLiteral("Approve AI action?"), body, item.runId);
}

// ---- the queue ----

std::optional<WFPendingConfirmation> WorkflowConfirmationCenter::presented() const
{
    // Looked up by id on each call, so a merge in add() shows up here without any further step. An
    // id that is no longer in the queue gives nothing.
    if (!m_presentedID)
        return std::nullopt;
    for (const auto &item : m_pending) {
        if (item.id() == *m_presentedID)
            return item;
    }
    return std::nullopt;
}

bool WorkflowConfirmationCenter::isQueued(const QString &id) const
{
    return std::any_of(
        m_pending.cbegin(), m_pending.cend(), [&](const auto &item) { return item.id() == id; });
}

void WorkflowConfirmationCenter::focus(const QString &runId)
{
    for (const auto &item : std::as_const(m_pending)) {
        if (item.runId == runId) {
            // Copied before the setters run: their signals may lead to code that changes
            // m_pending, after which `item` could refer to nothing. For the same reason the loop
            // is left right after them.
            const QString id = item.id();
            QSet<QString> deferred = m_deferred;
            deferred.remove(id);
            setDeferred(std::move(deferred));
            setPresentedID(id);
            return;
        }
    }
}

// The item stays in the queue and can be brought back with focus(). Unlike remove(), this does not
// move on to the next item, so the sheet is not followed at once by another.
void WorkflowConfirmationCenter::decideLater(const QString &id)
{
    QSet<QString> deferred = m_deferred;
    deferred.insert(id);
    setDeferred(std::move(deferred));
    if (m_presentedID == id)
        setPresentedID(std::nullopt);
}

// Three cases. The same id is merged into the queued item; an item without a plan, for a step
// already queued, only passes on its workflow name; anything else replaces what the step had and
// joins the end of the queue. Only the last returns true. With "r1:2:aa" queued, "r1:2:aa" merges,
// while "r1:2:bb" takes its place.
bool WorkflowConfirmationCenter::add(const WFPendingConfirmation &item)
{
    const QString id = item.id();
    QList<WFPendingConfirmation> pending = m_pending;
    bool appended = false;
    const auto same
        = std::find_if(pending.begin(), pending.end(), [&](const auto &q) { return q.id() == id; });
    const auto sameStep = [&](const WFPendingConfirmation &q) {
        return q.runId == item.runId && q.stepIndex == item.stepIndex;
    };
    if (same != pending.end()) {
        // The new item's values win and the old ones fill its gaps, as a row lacks the description
        // an event had. The earlier `since` is kept, so hearing of a request again does not
        // restart its wait.
        WFPendingConfirmation merged = item;
        merged.since = std::min(item.since, same->since);
        if (!merged.workflowName)
            merged.workflowName = same->workflowName;
        if (!merged.description)
            merged.description = same->description;
        if (!merged.deadline)
            merged.deadline = same->deadline;
        if (merged.risks.isEmpty())
            merged.risks = same->risks;
        if (merged.target.isNull())
            merged.target = same->target;
        merged.replanned = item.replanned || same->replanned;
        *same = std::move(merged);
    } else if (const auto step = std::find_if(pending.begin(), pending.end(), sameStep);
               step != pending.end() && item.plan.isNull()) {
        if (item.workflowName)
            step->workflowName = item.workflowName;
    } else {
        QSet<QString> deferred = m_deferred;
        for (const auto &q : std::as_const(pending)) {
            if (sameStep(q)) {
                // The postponement applied to the old plan. Its id is dropped from the deferred
                // set, and from the presented id, before the item goes, so neither names something
                // that is no longer queued.
                deferred.remove(q.id());
                if (m_presentedID == q.id())
                    setPresentedID(std::nullopt);
            }
        }
        pending.removeIf(sameStep);
        pending.append(item);
        setDeferred(std::move(deferred));
        appended = true;
    }
    setPending(std::move(pending));
    // An item on show is not pushed aside by a new one. isQueued() covers the case above in which
    // only the name was passed on: the id of the item without a plan never entered the queue and
    // must not be presented.
    if (!m_presentedID && !m_deferred.contains(id) && isQueued(id))
        setPresentedID(id);
    return appended;
}

// The one place where items leave for good, apart from a replacement in add(). An unknown id
// changes nothing and sends no signal.
void WorkflowConfirmationCenter::remove(const QString &id)
{
    QList<WFPendingConfirmation> pending = m_pending;
    pending.removeIf([&](const auto &item) { return item.id() == id; });
    QSet<QString> deferred = m_deferred;
    deferred.remove(id);
    setPending(std::move(pending));
    setDeferred(std::move(deferred));
    if (m_presentedID == id) {
        // The next item is chosen from the updated queue, in order of arrival, passing over those
        // the user postponed. When none is left, nothing is presented.
        std::optional<QString> next;
        for (const auto &item : std::as_const(m_pending)) {
            if (!m_deferred.contains(item.id())) {
                next = item.id();
                break;
            }
        }
        setPresentedID(next);
    }
}

void WorkflowConfirmationCenter::answered(const QString &id)
{
    // Used when the runner has settled the request, unlike a plain remove(): the note keeps a
    // pending list requested earlier from bringing the item back. With no list under way there is
    // nothing to guard against, so nothing is noted.
    remove(id);
    if (m_listing > 0)
        m_answeredAt.insert(id, ++m_answers);
}

void WorkflowConfirmationCenter::removeStep(const QString &runId, qint64 stepIndex)
{
    // The ids are collected first because remove() replaces m_pending, which must not happen while
    // the loop above it is still running. removeRun() and keepOnly() work in two passes for the
    // same reason.
    QStringList ids;
    for (const auto &item : std::as_const(m_pending)) {
        if (item.runId == runId && item.stepIndex == stepIndex)
            ids.append(item.id());
    }
    for (const QString &id : std::as_const(ids))
        remove(id);
}

void WorkflowConfirmationCenter::removeRun(const QString &runId)
{
    QStringList ids;
    for (const auto &item : std::as_const(m_pending)) {
        if (item.runId == runId)
            ids.append(item.id());
    }
    for (const QString &id : std::as_const(ids))
        remove(id);
}

// An empty set removes the whole queue.
void WorkflowConfirmationCenter::keepOnly(const QSet<QString> &runs)
{
    QStringList ids;
    for (const auto &item : std::as_const(m_pending)) {
        if (!runs.contains(item.runId))
            ids.append(item.id());
    }
    for (const QString &id : std::as_const(ids))
        remove(id);
}

// Puts the newer plan in place of the one just answered and shows it at once, even if another item
// was presented meanwhile, because the user's answer was not applied. Any postponement of the new
// id is lifted first, so the item is not both deferred and on show.
void WorkflowConfirmationCenter::replacePlan(const WFPendingConfirmation &item, const WFPendingRow &row)
{
    const WFPendingConfirmation next = WFPendingConfirmation::replacing(item, row, m_host->clock().now());
    const QString id = next.id();
    QSet<QString> deferred = m_deferred;
    deferred.remove(id);
    setDeferred(std::move(deferred));
    add(next);
    setPresentedID(id);
}

QCoro::Task<PlanCheck> WorkflowConfirmationCenter::checkPlan(WFPendingConfirmation item)
{
    const auto rows = co_await pendingRows(item.runId);
    if (!rows)
        co_return PlanCheck::of(PlanCheck::Kind::Unknown);
    const std::optional<WFPendingRow> row = rowForStep(*rows, item.stepIndex);
    if (!row)
        co_return PlanCheck::of(PlanCheck::Kind::Gone);
    // The runner's own hashes are preferred and compared only when both sides have one; a local
    // hash is never held against a runner's, as the two need not be made alike.
    if (const auto hash = row->givenPlanHash(); hash && item.runnerPlanHash) {
        co_return *hash == *item.runnerPlanHash ? PlanCheck::of(PlanCheck::Kind::Current)
                                                : PlanCheck::changed(*row);
    }
    const JSONValue &rowPlan = row->plan;
    // Otherwise both plans are hashed in the same local way, reusing the item's stored hash when
    // there is one. If either plan is missing there is nothing to compare, and the plan counts as
    // current.
    if (!rowPlan.isNull() && !item.plan.isNull()) {
        const QString itemHash
            = item.localPlanHash ? *item.localPlanHash : WFPendingConfirmation::hash(item.plan);
        co_return WFPendingConfirmation::hash(rowPlan) == itemHash ? PlanCheck::of(PlanCheck::Kind::Current)
                                                                   : PlanCheck::changed(*row);
    }
    co_return PlanCheck::of(PlanCheck::Kind::Current);
}

// ---- answers ----

QCoro::Task<std::optional<ShownText>> WorkflowConfirmationCenter::answer(
    WFPendingConfirmation item, bool approved, QString reason)
{
    // Taken before `item` is moved into send(), since it is needed again afterwards.
    const QString id = item.id();
    // Lets one answer per item through at a time, so a second click while the first is under way
    // does nothing. An empty result thus means "nothing to show", not that the answer was
    // accepted.
    if (!m_host || m_answering.contains(id) || !isQueued(id))
        co_return std::nullopt;
    QPointer self(this);
    setAnswering(id, true);
    auto error = co_await send(std::move(item), approved, std::move(reason));
    if (self)
        setAnswering(id, false);
    co_return error;
}

QCoro::Task<std::optional<ShownText>> WorkflowConfirmationCenter::send(
    WFPendingConfirmation item, bool approved, QString reason)
{
    QPointer self(this);
    const QString id = item.id();
    // Without a runner hash the request cannot say which plan was approved, so the plan is
    // compared here first. A denial skips this, as it lets nothing run. If the list cannot be
    // read, the result is Unknown and the answer is still sent.
    if (approved && !item.runnerPlanHash) {
        const PlanCheck check = co_await checkPlan(item);
        if (!self)
            co_return std::nullopt;
        if (check.kind == PlanCheck::Kind::Changed) {
            replacePlan(item, check.row);
            co_return std::nullopt;
        }
        if (check.kind == PlanCheck::Kind::Gone) {
            remove(id);
            setNotice(noLongerWaiting());
            co_return std::nullopt;
        }
        // Ended while the runner was asked (its run finished, the runner resolved it).
        if (!isQueued(id))
            co_return std::nullopt;
    }
    // From here on `item` is what was checked; approval and denial share the same request and
    // differ only in the body.
    const RunnerClient client = m_host->runnerClient();
    HttpRequest post;
    post.method = "POST";
    post.path = UrlPath::segments(
        { QStringLiteral("runs"), item.runId, QStringLiteral("confirm"), QString::number(item.stepIndex) });
    post.body = answerBody(item, approved, reason);
    post.timeout = confirmRequestTimeout;
    post.cancel = m_lifetime.token();
    const auto reply = co_await client.act(std::move(post));
    if (!self)
        co_return std::nullopt;
    if (reply) {
        answered(id);
        co_return std::nullopt;
    }
    const RunnerError &error = reply.error();
    // Reported before the special cases below, so a changed plan and a 404 pass through here too.
    failed(error);
    const auto &detail = error.detail();
    // The runner refused because its plan is newer. The quickest source is the row in the answer
    // itself; failing that, the list is asked. If that shows no change either, the item stays
    // queued and the user is told that nothing was applied.
    if (error.isServer() && detail && detail->code == u"PLAN_CHANGED") {
        if (const auto row = changedRow(detail->body)) {
            replacePlan(item, *row);
            co_return std::nullopt;
        }
        const PlanCheck check = co_await checkPlan(item);
        if (!self)
            co_return std::nullopt;
        if (check.kind == PlanCheck::Kind::Changed) {
            replacePlan(item, check.row);
            co_return std::nullopt;
        }
        co_return planChangedError();
    }
    // A 404 means the step is not waiting any more, so the item leaves as if answered and a notice
    // explains why; returning an error would invite another try at something that is gone.
    if (error.isServer() && error.status() == 404) {
        answered(id);
        setNotice(noLongerWaiting());
        co_return std::nullopt;
    }
    // Any other failure leaves the item in the queue, so the same answer can be given again.
    co_return error.errorDescription();
}

// ---- observed state ----

void WorkflowConfirmationCenter::setPending(QList<WFPendingConfirmation> pending)
{
    // The new value is stored before the signal goes out, so a slot that reads the center sees it.
    // Slots connected directly run inside this call, which is why callers finish with references
    // into the old list first.
    if (assignIfChanged(m_pending, std::move(pending)))
        Q_EMIT pendingChanged();
}

void WorkflowConfirmationCenter::setPresentedID(std::optional<QString> id)
{
    if (assignIfChanged(m_presentedID, std::move(id)))
        Q_EMIT presentedIDChanged();
}

void WorkflowConfirmationCenter::setDeferred(QSet<QString> deferred)
{
    if (assignIfChanged(m_deferred, std::move(deferred)))
        Q_EMIT deferredChanged();
}

void WorkflowConfirmationCenter::setNotice(std::optional<ShownText> notice)
{
    if (assignIfChanged(m_notice, std::move(notice)))
        Q_EMIT noticeChanged();
}

void WorkflowConfirmationCenter::setAnswering(const QString &id, bool answering)
{
    // Returns when the set already says so, which keeps answeringChanged for real changes, as
    // assignIfChanged() does in the setters above.
    if (answering ? m_answering.contains(id) : !m_answering.contains(id))
        return;
    if (answering)
        m_answering.insert(id);
    else
        m_answering.remove(id);
    Q_EMIT answeringChanged();
}

} // namespace Pelorin

#include "moc_WorkflowConfirmationCenter.cpp"
