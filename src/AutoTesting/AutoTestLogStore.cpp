/*
 * Files the runner's log events under their session ids, from one subscription that runs until the
 * stream ends, the task is cancelled or the store is destroyed. Each accepted line first moves its
 * session to the recent end of the order list, then evicts the quietest sessions, and only then is
 * stored and announced.
 */
#include "AutoTesting/AutoTestLogStore.h"

#include "AppModel/AppModel.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerEventPayloads.h"

#include <QPointer>

namespace Pelorin {

namespace {

QString capped(QString message)
{
    if (message.size() <= AutoTestLogStore::lineLength)
        return message;
    // One place is kept for the ellipsis: 1,500 characters become 999 plus the ellipsis, or 998
    // plus it when the cut would split a surrogate pair.
    qsizetype keep = AutoTestLogStore::lineLength - 1;
    if (message.at(keep - 1).isHighSurrogate())
        --keep; // never half a character
    message.truncate(keep);
    message.append(u'\u2026');
    message.squeeze();
    return message;
}

} // namespace

AutoTestLogStore::AutoTestLogStore(EventStream &events, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_events(events)
    , m_clock(clock)
{ }

AutoTestLogStore::~AutoTestLogStore() = default;

AutoTestLogStore &AutoTestLogStore::of(AppModel &app)
{
    return *app.auth().account().read<AutoTestLogStore>(app.events(), app.clock(), nullptr);
}

void AutoTestLogStore::start()
{
    if (m_listening)
        return;
    m_listening = true;
    EventSubscription events = m_events.events();
    m_listener.start([this, &events](CancellationToken cancel) { return listen(std::move(events), cancel); });
}

qsizetype AutoTestLogStore::count(const QString &sessionId) const
{
    const auto it = m_logs.constFind(sessionId);
    return it == m_logs.constEnd() ? 0 : it->size();
}

QCoro::Task<> AutoTestLogStore::listen(EventSubscription events, CancellationToken cancel)
{
    // The store can be destroyed while the loop waits, so this pointer is checked before any
    // member is touched.
    QPointer self(this);
    while (auto event = co_await events.next(cancel)) {
        if (!self || cancel.isCancelled())
            co_return;
        if (event->type() == u"auto_test_log")
            append(event->payload());
    }
}

void AutoTestLogStore::append(const JSONValue &payload)
{
    std::optional<AutoTestLogPayload> line = readPayload<AutoTestLogPayload>(payload);
    if (!line)
        return;
    const QString sessionId = std::move(line->sessionId);
    AutoTestLogEntry entry;
    entry.id = QUuid::createUuid();
    entry.level = capped(std::move(line->level));
    entry.message = Outside(capped(std::move(line->message)));
    entry.shownMessage = entry.message.shown();
    if (line->phase)
        entry.phase = capped(std::move(*line->phase));
    entry.timestamp = line->timestamp.value_or(m_clock.now());
    if (m_heard.isEmpty() || m_heard.constLast() != sessionId) {
        m_heard.removeOne(sessionId);
        m_heard.append(sessionId);
    }
    // The current session was just put last, so it is never the one evicted: a 51st session pushes
    // out the first in the list.
    while (m_heard.size() > sessionCapacity) {
        const QString quiet = m_heard.takeFirst();
        m_logs.remove(quiet);
        Q_EMIT sessionDropped(quiet);
    }
    // Looked up after the evictions, because removing from the hash can invalidate a reference
    // into it.
    QList<AutoTestLogEntry> &lines = m_logs[sessionId];
    lines.append(std::move(entry));
    const bool dropped = lines.size() > capacity;
    if (dropped)
        lines.removeFirst();
    // Emitted after trimming, so a listener counting the lines finds at most 2,000.
    Q_EMIT lineAdded(sessionId, dropped);
}

} // namespace Pelorin
