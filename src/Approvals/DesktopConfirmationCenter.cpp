/*
 * Keeps the queue of desktop requests that wait for an answer and sends the user's allow or deny
 * to the runner. Requests come in through the event stream and through a full list fetched by
 * sync(). They leave when answered, when the runner reports them resolved, when a new list no
 * longer names them, or when a check made every second finds them expired. start() connects all of
 * this to the host, and without it sync() only empties the queue and resolve() does nothing. State
 * changes go through setters that signal only a real change, so the sources can overlap without
 * needless updates.
 */
#include "Approvals/DesktopConfirmationCenter.h"

#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"

#include "Approvals/ApprovalHost.h"
#include "Approvals/StateObserver.h"
#include "Runner/ErrorReporting.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerClient.h"
#include "Shared/AssignIfChanged.h"
#include "Shared/OutsideText.h"

#include <algorithm>

namespace Pelorin {

namespace {

constexpr auto requestTimeout = std::chrono::seconds(30);

// Every POST gets an empty JSON object as its body, since the path alone says what is answered.
HttpRequest request(QByteArray method, UrlPath path, CancellationToken cancel = {})
{
    HttpRequest r;
    r.method = std::move(method);
    r.path = std::move(path);
    if (r.method == "POST")
        r.body = JSONValue::emptyObject();
    r.timeout = requestTimeout;
    r.cancel = std::move(cancel);
    return r;
}

// GET /desktop/pending-confirmations, decoded whole: a list of the wrong shape is a failed list,
// never an empty one, as every request dropped from it would still be waiting on the runner.
using PendingDesktopConfirmations = ListUnder<"confirmations", DesktopConfirmation>;

// The host hears of the failure as well as the error report; what the user reads in this queue is
// set by the callers.
void failed(ApprovalHost &host, const RunnerError &error)
{
    host.runnerFailed(error);
    ErrorReporting::reportRunner(error);
}

} // namespace

DesktopConfirmationCenter::DesktopConfirmationCenter(QObject *parent)
    : QObject(parent)
{ }

DesktopConfirmationCenter::~DesktopConfirmationCenter() = default;

void DesktopConfirmationCenter::start(ApprovalHost &host)
{
    // A second call changes nothing, so the loops and the observer are never doubled.
    if (m_host)
        return;
    m_host = &host;
    m_events.start([this](CancellationToken cancel) { return listen(cancel); });

    ApprovalHost *h = m_host;
    // The two conditions are joined into one text, such as "true-false" for a ready runner whose
    // stream isn't connected. Syncing when it changes picks up requests whose events were missed
    // while the stream was down.
    m_observer = std::make_unique<StateObserver<QString>>(
        [h]() -> QString {
            return QLatin1String(h->isRunnerReady() ? "true" : "false") + u'-'
                + QLatin1String(h->events().state() == EventStream::State::connected ? "true" : "false");
        },
        [this](const QString &) { detach(sync()); });
    host.watchReadiness(m_observer->context(), m_observer->trigger());
    m_observer->watch(&host.events(), &EventStream::stateChanged);
    m_observer->track();

    m_expiry.start([this](CancellationToken cancel) { return expiryLoop(cancel); });
}

QCoro::Task<> DesktopConfirmationCenter::listen(CancellationToken cancel)
{
    // receive() finishes its work at once, so no task is handed back to wait for.
    return drainEvents(
        m_host->events().events(), cancel, this, [this](RunnerEvent &event) -> std::optional<QCoro::Task<>> {
            receive(event);
            return std::nullopt;
        });
}

QCoro::Task<> DesktopConfirmationCenter::expiryLoop(CancellationToken cancel)
{
    // The center may be destroyed while the loop sleeps, so `self` is checked after each wait
    // before any member is touched.
    QPointer self(this);
    Clock &clock = m_host->clock();
    while (!cancel.isCancelled()) {
        co_await clock.sleep(std::chrono::seconds(1), cancel);
        if (!self || cancel.isCancelled())
            co_return;
        if (!m_pending.isEmpty())
            expire(clock.now());
    }
}

QCoro::Task<> DesktopConfirmationCenter::sync()
{
    // Lists run under m_sync because answered() asks it whether one is on its way.
    return m_sync.start([this](CancellationToken cancel) { return syncNow(cancel); });
}

QCoro::Task<> DesktopConfirmationCenter::syncNow(CancellationToken cancel)
{
    // Without a ready runner nothing can be answered, so the queue is emptied at once and no
    // request goes out.
    if (!m_host || !m_host->isRunnerReady()) {
        setPending({});
        co_return;
    }
    QPointer self(this);
    ApprovalHost &host = *m_host;
    const RunnerClient client = host.runnerClient();
    // Cleared before the list is requested, so it holds only answers given during this one. If the
    // user allows a request while a list naming it is on its way, the filter below keeps it from
    // coming back.
    m_answeredWhileListing.clear();
    HttpRequest get = request("GET", "/desktop/pending-confirmations", cancel);
    const auto reply = co_await client.get<PendingDesktopConfirmations>(std::move(get));
    if (!self || cancel.isCancelled())
        co_return;
    if (!reply) {
        // The queue shown stays, and the failure is said beside it.
        failed(host, reply.error());
        // Checked again because failed() calls out to other code. A cancelled list is no failure
        // to tell the user about.
        if (self && !isCancellation(reply.error())) {
            m_syncError = OutsideText::sentence(
                QStringLiteral("Couldn't check the waiting requests: %1"), reply.error().errorDescription());
            setLastError(m_syncError);
        }
        co_return;
    }
    // Removes only the message an earlier list left. An error from a failed answer differs from
    // m_syncError and stays.
    if (m_syncError && m_lastError == m_syncError)
        setLastError(std::nullopt);
    m_syncError.reset();
    const QDateTime now = host.clock().now();
    QList<DesktopConfirmation> records;
    QList<DesktopConfirmation> listed = reply->items;
    for (DesktopConfirmation &record : listed) {
        if (!record.createdAt.isValid())
            record.createdAt = now;
        // What has already expired is dropped without the notice expire() would give, as it may
        // never have been shown.
        if (!isExpired(record, now) && !m_answeredWhileListing.contains(record.token))
            records.append(std::move(record));
    }
    // Oldest first, so the request closest to expiry leads the queue; equal times keep the
    // runner's order.
    std::stable_sort(records.begin(), records.end(),
        [](const DesktopConfirmation &a, const DesktopConfirmation &b) { return a.createdAt < b.createdAt; });
    setPending(std::move(records));
}

// With `announce` false a request is queued without telling the host. Before start() there is no
// host, so the system clock dates the record.
void DesktopConfirmationCenter::receive(const RunnerEvent &event, bool announce)
{
    const JSONValue &object = event.payload();
    if (event.type().wire() == QLatin1StringView(requiredEvent)) {
        const QDateTime now = m_host ? m_host->clock().now() : QDateTime::currentDateTimeUtc();
        auto record = DesktopConfirmation::read(object, now);
        if (!record)
            return;
        const QString token = record->token;
        // The same request can come by list and by event. The token decides, so it is queued and
        // announced once.
        if (std::any_of(
                m_pending.cbegin(), m_pending.cend(), [&](const auto &c) { return c.token == token; }))
            return;
        QList<DesktopConfirmation> next = m_pending;
        next.append(*record);
        setPending(std::move(next));
        if (announce && m_host) {
            const auto detail = record->detail();
            // The detail is ours, its values already isolated.
            const QString body = detail ? QString(OutsideText::sentence(QStringLiteral("%1 · %2"),
                                     record->ruleName, OutsideText::Ours { *detail }))
                                        : record->ruleName.shown();
            m_host->confirmationArrived(record->title(), body, std::nullopt);
        }
    } else if (event.type().wire() == QLatin1StringView(resolvedEvent)) {
        if (const auto token = object["token"].string())
            removeToken(*token);
    }
}

// The last moment counts as expired: an item whose age equals the lifetime exactly is already
// over.
bool DesktopConfirmationCenter::isExpired(const DesktopConfirmation &item, const QDateTime &now) const
{
    return item.createdAt.addSecs(lifetime.count()) <= now;
}

void DesktopConfirmationCenter::expire(const QDateTime &now)
{
    if (m_pending.isEmpty())
        return;
    const DesktopConfirmation &first = m_pending.first();
    // Only the first item gets a notice, even when several expire together. One whose answer is on
    // its way gets none, as the reply will tell how it ended.
    if (isExpired(first, now) && m_resolving != first.token) {
        setNotice(OutsideText::sentence(QStringLiteral("The request to %1 expired, so the runner denied it."),
            first.actionLabel().toLower()));
    }
    QList<DesktopConfirmation> next;
    for (const DesktopConfirmation &item : std::as_const(m_pending)) {
        // The item being answered is kept past its time until resolve() has its reply.
        if (!isExpired(item, now) || m_resolving == item.token)
            next.append(item);
    }
    setPending(std::move(next));
}

// Takes the item by value, as the queue's copy may be gone by the time the reply arrives. One
// answer runs at a time; a call made meanwhile is ignored.
QCoro::Task<> DesktopConfirmationCenter::resolve(DesktopConfirmation item, bool approve)
{
    if (m_resolving || !m_host)
        co_return;
    setNotice(std::nullopt);
    ApprovalHost &host = *m_host;
    // Only an allow is stopped here. A deny asks for what expiry brings anyway, so it may still be
    // sent.
    if (approve && isExpired(item, host.clock().now())) {
        removeToken(item.token);
        setNotice(ShownText::ours(QStringLiteral(
            "This request expired. The runner denied it automatically; ask the agent to try again.")));
        co_return;
    }
    // A request the runner already settled (its resolved event, a sync, expiry) gets no answer.
    if (std::none_of(
            m_pending.cbegin(), m_pending.cend(), [&](const auto &c) { return c.token == item.token; }))
        co_return;
    // Set before the wait, as this is what turns away a second answer and keeps expire() from
    // removing the item.
    setResolving(item.token);
    QPointer self(this);
    const RunnerClient client = host.runnerClient();
    HttpRequest post = request("POST",
        UrlPath::segments({ QStringLiteral("desktop"),
            approve ? QStringLiteral("confirm") : QStringLiteral("deny"), item.token }));
    const auto reply = co_await client.act(std::move(post));
    if (!self)
        co_return;
    setResolving(std::nullopt);
    if (reply) {
        answered(item.token);
        co_return;
    }
    failed(host, reply.error());
    // With a 404 the runner no longer knows the request, so it leaves the queue like an answered
    // one. Only an allow needs the notice: after a deny, the outcome is the one the user chose.
    if (reply.error().isServer() && reply.error().status() == 404) {
        answered(item.token);
        if (approve)
            setNotice(ShownText::ours(
                QStringLiteral("This request expired or was already answered, so it wasn't allowed.")));
        co_return;
    }
    // After any other failure the item stays in the queue, so the user can answer again.
    setLastError(reply.error().errorDescription());
}

void DesktopConfirmationCenter::setPending(QList<DesktopConfirmation> pending)
{
    // Signals only when the list really differs, so the calls that change nothing, such as most
    // expiry checks, stay silent.
    if (assignIfChanged(m_pending, std::move(pending)))
        Q_EMIT pendingChanged();
}

void DesktopConfirmationCenter::setResolving(std::optional<QString> token)
{
    if (assignIfChanged(m_resolving, std::move(token)))
        Q_EMIT resolvingChanged();
}

void DesktopConfirmationCenter::setLastError(std::optional<ShownText> error)
{
    if (assignIfChanged(m_lastError, std::move(error)))
        Q_EMIT lastErrorChanged();
}

void DesktopConfirmationCenter::setNotice(std::optional<ShownText> notice)
{
    if (assignIfChanged(m_notice, std::move(notice)))
        Q_EMIT noticeChanged();
}

void DesktopConfirmationCenter::answered(const QString &token)
{
    removeToken(token);
    // The list on its way may have left before the answer and still name the request.
    if (m_sync.isRunning())
        m_answeredWhileListing.insert(token);
}

// An unknown token leaves the copy equal to the queue, so a resolved event for a request already
// removed here signals nothing.
void DesktopConfirmationCenter::removeToken(const QString &token)
{
    QList<DesktopConfirmation> next = m_pending;
    next.removeIf([&](const DesktopConfirmation &c) { return c.token == token; });
    setPending(std::move(next));
}

} // namespace Pelorin

#include "moc_DesktopConfirmationCenter.cpp"
