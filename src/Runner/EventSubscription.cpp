/*
 * Lets many subscribers read one ring of events, each at its own position, and schedules when
 * waiting ones resume. An appended event, a cancelled token or a close leads to a wake, which
 * queues the reader; one job on the next turn then resumes the queued consumers, and each takes
 * its event itself. Positions only grow, so how far a reader lags is simply head minus position.
 */
#include "EventSubscription.h"

#include "Shared/NextTurn.h"

namespace Pelorin {

namespace Internal {

EventLog::EventLog(qsizetype capacity)
    : capacity(capacity)
    , ring(size_t(capacity))
{
    // Masking with capacity - 1 stands in for a modulo, which only works for powers of two: at
    // 256, position 257 lands in slot 1.
    Q_ASSERT(capacity > 0 && (capacity & (capacity - 1)) == 0);
}

void EventLog::wake(const std::shared_ptr<EventLog> &log, const std::shared_ptr<EventReader> &reader)
{
    if (!reader->waiter || reader->wakeQueued)
        return;
    reader->wakeQueued = true;
    log->toWake.push_back(reader);
    if (log->wakeQueued)
        return;
    log->wakeQueued = true;
    runOnNextTurn([log] {
        // Consumers resumed here may wake others: those go to the next turn.
        const auto readers = std::exchange(log->toWake, {});
        // Both lists are emptied and the flag cleared before anything resumes, so a resumed
        // consumer can queue new wakes without changing the vectors being walked.
        const auto then = std::exchange(log->afterWake, {});
        log->wakeQueued = false;
        for (const auto &woken : readers) {
            woken->wakeQueued = false;
            if (const auto handle = std::exchange(woken->waiter, {}))
                handle.resume();
        }
        for (const auto handle : then)
            handle.resume();
    });
}

void EventLog::AfterReaders::await_suspend(std::coroutine_handle<> handle)
{
    if (log.wakeQueued)
        log.afterWake.push_back(handle);
    else
        runOnNextTurn([handle] { handle.resume(); });
}

qsizetype EventReader::size() const
{
    // With capacity 256, head 1000 and position 700, 300 events are unread but 256 remain
    // readable.
    return closed ? 0 : qsizetype(qMin(log->head - position, quint64(log->capacity)));
}

} // namespace Internal

void EventSubscription::NextAwaiter::await_suspend(std::coroutine_handle<> handle)
{
    m_keep = m_reader->shared_from_this();
    m_reader->waiter = handle;
    // Weak, because the reader itself owns this registration: a strong pointer would form a cycle.
    std::weak_ptr<Internal::EventReader> weak = m_keep;
    m_reader->cancelRegistration = m_token.onCancel([weak] {
        if (auto reader = weak.lock())
            Internal::EventLog::wake(reader->log, reader);
    });
}

std::optional<RunnerEvent> EventSubscription::NextAwaiter::await_resume()
{
    if (!m_reader)
        return std::nullopt;
    // Set only if this call suspended; otherwise the waiter may belong to another consumer and
    // must stay.
    if (m_keep) {
        m_reader->waiter = {};
        m_reader->cancelRegistration = {};
    }
    if (m_token.isCancelled())
        return std::nullopt;
    return m_reader->take();
}

EventSubscription &EventSubscription::operator=(EventSubscription &&other) noexcept
{
    if (this != &other) {
        close();
        m_reader = std::move(other.m_reader);
    }
    return *this;
}

void EventSubscription::close()
{
    if (!m_reader || m_reader->closed)
        return;
    // Set before the wake, so the resumed next() finds nothing to take.
    m_reader->closed = true;
    Internal::EventLog::wake(m_reader->log, m_reader);
    if (auto handler = std::move(m_reader->onClose))
        runOnNextTurn(std::move(handler));
}

qsizetype EventSubscription::takeDropped()
{
    if (!m_reader)
        return 0;
    // What falling behind has cost so far, as a queue that drops on push would count it.
    if (!m_reader->closed)
        m_reader->skipOverwritten();
    return std::exchange(m_reader->dropped, qsizetype(0));
}

QCoro::Task<> drainEvents(EventSubscription events, CancellationToken cancel, QPointer<QObject> owner,
    std::function<std::optional<QCoro::Task<>>(RunnerEvent &event)> handle)
{
    while (std::optional<RunnerEvent> event = co_await events.next(cancel)) {
        do {
            if (!owner)
                co_return;
            if (std::optional<QCoro::Task<>> more = handle(*event))
                co_await std::move(*more);
        } while (owner && !cancel.isCancelled() && (event = events.tryNext()));
    }
}

} // namespace Pelorin
