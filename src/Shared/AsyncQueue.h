#pragma once
// A bounded single-consumer queue with an awaitable next(): the channel between a producer that
// must never wait (a socket's signals, a relay) and one consumer coroutine (a loop, a page, a
// store). The event stream's subscriptions (EventSubscription) read the same way.
//
//   AsyncQueue<Event> events(256);                       // the consumer's handle
//   auto writer = events.writer();                        // the producer's end
//   while (auto event = co_await events.next(m_tasks.token())) {
//       if (!self) co_return;                             // owner gone while waiting
//       ...
//   }                                                     // nothing: closed or cancelled
//
// The queue keeps the newest `capacity` values: a push into a full queue drops the oldest waiting
// value, so a stalled consumer costs bounded memory and never slows the producer. The producer
// holds a Writer (cheap to copy); push() never runs consumer code: a waiting next() resumes on a
// later turn of the event loop, then drains what is buffered without waiting again.
//
// The consumer side ends when its handle is closed or destroyed. The producer learns of it on a
// later turn of the event loop through the onClose handler (to drop its registration); values
// pushed in between are discarded. Main thread only.
#include "Cancellation.h"
#include "NextTurn.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QMetaObject>
#include <QtGlobal>
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace Pelorin {

template<typename T> class AsyncQueue
{
    struct Channel;

public:
    static constexpr qsizetype defaultCapacity = 256;

    // What next() returns: an awaiter, not a coroutine, so a consumer draining a burst allocates
    // no frame per value.
    class NextAwaiter
    {
    public:
        NextAwaiter(std::shared_ptr<Channel> channel, CancellationToken token)
            : m_channel(std::move(channel))
            , m_token(std::move(token))
        { }

        // Ready when there is nothing to wait for: a value, a closed queue, a cancelled token, or
        // another consumer already waiting (which then gets nothing unless a value is buffered).
        bool await_ready() const noexcept
        {
            return !m_channel || m_token.isCancelled() || m_channel->closed || !m_channel->buffer.empty()
                || m_channel->waiter;
        }
        void await_suspend(std::coroutine_handle<> handle)
        {
            auto waiter = std::make_shared<Waiter>();
            waiter->handle = handle;
            m_channel->waiter = waiter;
            m_waited = true;
            std::weak_ptr<Channel> weak = m_channel;
            waiter->cancelRegistration = m_token.onCancel([weak] {
                if (auto c = weak.lock())
                    c->wake();
            });
        }
        std::optional<T> await_resume()
        {
            if (!m_channel)
                return std::nullopt;
            if (m_waited)
                m_channel->waiter.reset();
            if (m_channel->closed || m_token.isCancelled() || m_channel->buffer.empty())
                return std::nullopt;
            // Returned unnamed, the front popped after: GCC 12 at -O2 takes a named optional of an
            // std::expected moved out here for one read uninitialised (-Wmaybe-uninitialized).
            struct PopFront
            {
                std::deque<T> &buffer;
                ~PopFront() { buffer.pop_front(); }
            } popAfterReturn { m_channel->buffer };
            return std::optional<T>(std::move(m_channel->buffer.front()));
        }

    private:
        std::shared_ptr<Channel> m_channel; // the handle may be destroyed while we wait
        CancellationToken m_token;
        bool m_waited = false;
    };

    // The producer's end. A writer whose consumer is gone accepts and discards.
    class Writer
    {
    public:
        Writer() = default;
        // Never waits. False when the consumer side is closed (the value is discarded).
        bool push(T value) const
        {
            if (!m_channel || m_channel->closed)
                return false;
            m_channel->push(std::move(value));
            return true;
        }
        bool isClosed() const { return !m_channel || m_channel->closed; }

    private:
        friend class AsyncQueue;
        explicit Writer(std::shared_ptr<Channel> channel)
            : m_channel(std::move(channel))
        { }
        std::shared_ptr<Channel> m_channel;
    };

    explicit AsyncQueue(qsizetype capacity = defaultCapacity)
        : m_channel(std::make_shared<Channel>(qMax<qsizetype>(1, capacity)))
    { }
    AsyncQueue(AsyncQueue &&other) noexcept = default;
    AsyncQueue &operator=(AsyncQueue &&other) noexcept
    {
        if (this != &other) {
            close();
            m_channel = std::move(other.m_channel);
        }
        return *this;
    }
    AsyncQueue(const AsyncQueue &) = delete;
    AsyncQueue &operator=(const AsyncQueue &) = delete;
    ~AsyncQueue() { close(); }

    Writer writer() const { return Writer(m_channel); }

    // Called once, on a later turn of the event loop, after the consumer side closes. Set by the
    // producer when it registers the queue; guard whatever it captures (a QPointer).
    void setOnClose(std::function<void()> handler)
    {
        if (m_channel)
            m_channel->onClose = std::move(handler);
    }

    // The next value, oldest first. Waits while the queue is empty. Nothing once the queue is
    // closed, or when `token` is cancelled (that ends this wait only; the queue stays open). One
    // consumer: a second next() while one is waiting gets nothing at once.
    [[nodiscard]] NextAwaiter next(CancellationToken token = {}) const
    {
        return NextAwaiter(m_channel, std::move(token));
    }

    // The oldest buffered value at once, without waiting; nothing when the queue is empty or
    // closed. For consumers that drain a burst without a suspension per value.
    std::optional<T> tryNext()
    {
        if (!m_channel || m_channel->closed || m_channel->buffer.empty())
            return std::nullopt;
        std::optional<T> value(std::move(m_channel->buffer.front()));
        m_channel->buffer.pop_front();
        return value;
    }

    // Ends the consumer side: a waiting next() returns nothing, buffered values are dropped and
    // the producer's onClose runs on a later turn. Safe to call repeatedly.
    void close()
    {
        if (m_channel)
            m_channel->close();
    }

    bool isClosed() const { return !m_channel || m_channel->closed; }
    // Values the queue had to drop (oldest first, when full) since the last call; resets to 0. A
    // consumer that must not miss a change resynchronises when this is not 0.
    qsizetype takeDropped() { return m_channel ? std::exchange(m_channel->dropped, qsizetype(0)) : 0; }
    qsizetype size() const { return m_channel ? qsizetype(m_channel->buffer.size()) : 0; }
    qsizetype capacity() const { return m_channel ? m_channel->capacity : 0; }

private:
    // The waiting consumer, resumed at most once, always from the event loop: never inside a
    // producer's push() or close(), so neither side runs the other's code re-entrantly.
    struct Waiter
    {
        std::coroutine_handle<> handle;
        CancellationToken::Registration cancelRegistration;
        bool scheduled = false;
    };

    struct Channel
    {
        explicit Channel(qsizetype capacity)
            : capacity(capacity)
        { }

        qsizetype capacity;
        qsizetype dropped = 0;
        std::deque<T> buffer;
        bool closed = false;
        std::shared_ptr<Waiter> waiter;
        std::function<void()> onClose;

        void push(T value)
        {
            if (qsizetype(buffer.size()) >= capacity) {
                buffer.pop_front();
                ++dropped;
            }
            buffer.push_back(std::move(value));
            wake();
        }

        void close()
        {
            if (closed)
                return;
            closed = true;
            buffer.clear();
            wake();
            if (auto handler = std::move(onClose))
                later(std::move(handler));
        }

        void wake()
        {
            if (!waiter || waiter->scheduled)
                return;
            waiter->scheduled = true;
            later([waiter = waiter] { waiter->handle.resume(); });
        }

        static void later(std::function<void()> job) { runOnNextTurn(std::move(job)); }
    };

    std::shared_ptr<Channel> m_channel;
};

} // namespace Pelorin
