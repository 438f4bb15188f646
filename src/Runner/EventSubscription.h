#pragma once
// One events() subscriber's end of the event stream, used like an AsyncQueue of RunnerEvent:
//   EventStream::Subscription events = stream.events();   // registered now
//   while (auto event = co_await events.next(m_tasks.token())) {
//       if (!self) co_return;
//       ...
//   }
//
// Every subscriber reads the same log: the stream records each event once, and a subscription is
// only a read position in it. A subscriber keeps at most the newest `capacity` events it has not
// read; when it falls further behind, the oldest are dropped (takeDropped() counts them). A waiting
// next() resumes on a later turn, never inside the stream's delivery; one turn resumes every
// subscriber that was waiting, then the stream's loop: a subscriber that runs a nested event loop
// (a modal dialog) while it handles an event holds those up until it returns. Main thread only.
#include "Runner/RunnerEvent.h"
#include "Shared/Cancellation.h"

#include <QCoroTask>
#include <QPointer>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Pelorin {

namespace Internal {

struct EventReader;

// The events of one stream, newest last, shared by the stream and its subscriptions.
struct EventLog
{
    explicit EventLog(qsizetype capacity);

    qsizetype capacity; // a power of two
    std::vector<RunnerEvent> ring;
    quint64 head = 0; // position of the next event; the ring holds [head - capacity, head)
    std::vector<std::shared_ptr<EventReader>> toWake;
    bool wakeQueued = false;

    // Resumed after the woken readers, in the same job.
    std::vector<std::coroutine_handle<>> afterWake;

    void append(const RunnerEvent &event) { ring[head++ & quint64(capacity - 1)] = event; }
    // Resumes `reader`'s waiting consumer on a later turn, together with every other one woken
    // before that turn.
    static void wake(const std::shared_ptr<EventLog> &log, const std::shared_ptr<EventReader> &reader);

    // Awaited by the producer to let the readers have a turn: it resumes right after the readers
    // woken so far (one job for all of them), or on the next turn when none is.
    struct AfterReaders
    {
        EventLog &log;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle);
        void await_resume() const noexcept { }
    };
};

struct EventReader : std::enable_shared_from_this<EventReader>
{
    std::shared_ptr<EventLog> log;
    quint64 position = 0; // of the next event to read
    qsizetype dropped = 0;
    bool closed = false;
    std::coroutine_handle<> waiter;
    bool wakeQueued = false;
    CancellationToken::Registration cancelRegistration;
    std::function<void()> onClose;

    bool hasEvent() const { return !closed && position != log->head; }
    // Inline: every subscriber takes every event this way.
    std::optional<RunnerEvent> take()
    {
        if (!hasEvent())
            return std::nullopt;
        skipOverwritten();
        return log->ring[position++ & quint64(log->capacity - 1)];
    }
    qsizetype size() const;
    // Moves past the events the log has overwritten since this reader last read, counting them.
    void skipOverwritten()
    {
        const quint64 capacity = quint64(log->capacity);
        if (log->head - position > capacity) [[unlikely]] {
            dropped += qsizetype(log->head - capacity - position);
            position = log->head - capacity;
        }
    }
};

} // namespace Internal

class EventSubscription
{
public:
    // What next() returns: an awaiter, not a coroutine, so a consumer draining a burst allocates
    // nothing per event.
    class NextAwaiter
    {
    public:
        NextAwaiter(Internal::EventReader *reader, CancellationToken token)
            : m_reader(reader)
            , m_token(std::move(token))
        { }
        // Ready when there is nothing to wait for: an event, a closed subscription, a cancelled
        // token, or another consumer already waiting (which then gets nothing unless an event is
        // there).
        bool await_ready() const noexcept
        {
            return !m_reader || m_reader->closed || m_reader->hasEvent() || m_reader->waiter
                || m_token.isCancelled();
        }
        void await_suspend(std::coroutine_handle<> handle);
        std::optional<RunnerEvent> await_resume();

    private:
        Internal::EventReader *m_reader;
        // Taken only when waiting: the subscription may be destroyed meanwhile. A ready next()
        // touches no reference count.
        std::shared_ptr<Internal::EventReader> m_keep;
        CancellationToken m_token;
    };

    EventSubscription() = default; // closed
    EventSubscription(EventSubscription &&other) noexcept = default;
    EventSubscription &operator=(EventSubscription &&other) noexcept;
    EventSubscription(const EventSubscription &) = delete;
    EventSubscription &operator=(const EventSubscription &) = delete;
    ~EventSubscription() { close(); }

    // The next event, oldest first; waits while there is none. Nothing once the subscription is
    // closed, or when `token` is cancelled (that ends this wait only). One consumer: a second
    // next() while one waits gets nothing at once.
    [[nodiscard]] NextAwaiter next(CancellationToken token = {}) const
    {
        return { m_reader.get(), std::move(token) };
    }
    // The oldest unread event at once, without waiting; nothing when there is none.
    std::optional<RunnerEvent> tryNext() { return m_reader ? m_reader->take() : std::nullopt; }
    // Ends the subscription: a waiting next() returns nothing, unread events are dropped and the
    // stream drops the registration on a later turn. Safe to call repeatedly.
    void close();

    bool isClosed() const { return !m_reader || m_reader->closed; }
    // Events dropped unread (oldest first, when the subscriber fell behind) since the last call;
    // resets to 0. A consumer that must not miss a change resynchronises when this is not 0.
    qsizetype takeDropped();
    qsizetype size() const { return m_reader ? m_reader->size() : 0; }
    qsizetype capacity() const { return m_reader ? m_reader->log->capacity : 0; }

private:
    friend class EventStream;
    explicit EventSubscription(std::shared_ptr<Internal::EventReader> reader)
        : m_reader(std::move(reader))
    { }
    std::shared_ptr<Internal::EventReader> m_reader;
};

// Hands the events of `events` to `handle` in order until `cancel` or until `owner` is gone. A
// burst is drained without a suspension per event: `handle` gives a task to await only for an
// event it does not finish at once.
QCoro::Task<> drainEvents(EventSubscription events, CancellationToken cancel, QPointer<QObject> owner,
    std::function<std::optional<QCoro::Task<>>(RunnerEvent &event)> handle);

} // namespace Pelorin
