#include "EventStream.h"

#include "Shared/AssignIfChanged.h"
#include "Shared/NextTurn.h"

#include <QCoreApplication>
#include <QStringEncoder>
#include <QTimer>
#include <QWebSocket>
#include <bit>
#include <cstring>
#include <memory>

using namespace std::chrono_literals;

namespace Pelorin {

namespace Internal {

// What one socket reports to the receive loop, in the order it happened. A frame's bytes wait in
// the reader's buffer.
struct SocketEvent
{
    enum class Kind { opened, frame, ended };
    Kind kind = Kind::ended;
    qsizetype size = 0; // of a frame's UTF-8
};

// Turns one QWebSocket's signals into an awaitable sequence. The loop is always resumed from the
// event loop, never inside a QWebSocket signal, so it may close or abort the socket freely.
//
// The UTF-8 of the frames waiting for the loop sits back to back in one buffer that is reused
// from turn to turn: a frame costs no allocation of its own, and the socket's text is released as
// soon as it has been converted.
class SocketEvents
{
public:
    explicit SocketEvents(QWebSocket *socket)
        : m_queue(maxPendingFrames)
        , m_writer(m_queue.writer())
    {
        QObject::connect(
            socket, &QWebSocket::connected, &m_context, [this] { push({ SocketEvent::Kind::opened }); });
        QObject::connect(socket, &QWebSocket::textMessageReceived, &m_context,
            [this](const QString &text) { append(text); });
        QObject::connect(socket, &QWebSocket::binaryMessageReceived, &m_context,
            [this](const QByteArray &bytes) { append(bytes); });
        QObject::connect(socket, &QWebSocket::disconnected, &m_context, [this] { end(); });
        QObject::connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), &m_context,
            [this] { end(); });
    }

    // True once the handshake is done; false when it fails, times out or `token` is cancelled.
    QCoro::Task<bool> opened(Clock &clock, CancellationToken token)
    {
        auto timeout = clock.startTimer(EventStream::handshakeTimeout, [this] { end(); });
        // Dropped at once on cancel, not when this frame resumes: the clock may be gone by then.
        const auto dropTimer = token.onCancel([&timeout] { timeout.reset(); });
        const auto first = co_await m_queue.next(token);
        co_return first && first->kind == SocketEvent::Kind::opened;
    }

    // A frame already received, without waiting; nothing when none is buffered or the socket has
    // ended (then nextFrame() says which). The bytes stay valid until the next call of takeFrame()
    // or nextFrame(), and only while the caller does not wait.
    std::optional<QByteArrayView> takeFrame()
    {
        release();
        if (m_queue.size() == 0 || m_queue.isClosed())
            return std::nullopt;
        auto event = m_queue.tryNext();
        if (event->kind != SocketEvent::Kind::frame) {
            m_queue.close(); // the end, seen: nextFrame() now says nothing at once
            return std::nullopt;
        }
        return taken(*event);
    }

    // The next frame, waiting for it; nothing when the socket ended or `token` is cancelled. The
    // bytes are valid as for takeFrame().
    QCoro::Task<std::optional<QByteArrayView>> nextFrame(CancellationToken token)
    {
        release();
        auto event = co_await m_queue.next(token);
        if (!event || event->kind != SocketEvent::Kind::frame)
            co_return std::nullopt;
        co_return taken(*event);
    }

private:
    // The loop drains everything buffered on each turn, so the backlog is what arrives within one
    // turn of the event loop. These caps only stop a flood that outruns the loop: the connection
    // is then treated as failed rather than dropping events silently.
    static constexpr qsizetype maxPendingFrames = 100'000;
    static constexpr qint64 maxPendingBytes = 2 * qint64(EventStream::maxIncomingMessageBytes);
    // An emptied buffer larger than this (after a large message) goes back to the system; a burst
    // of ordinary events stays well within it.
    static constexpr qsizetype keptBufferBytes = 4 * 1024 * 1024;
    // Frames read while older ones still wait are moved to the front once that frees this much.
    static constexpr qsizetype compactFromBytes = 64 * 1024;
    static constexpr qsizetype minBufferBytes = 64 * 1024;

    QByteArrayView taken(const SocketEvent &event)
    {
        m_takenSize = event.size;
        return QByteArrayView(m_frames.get() + m_consumed, event.size);
    }
    // The frame handed out last is done with.
    void release()
    {
        m_consumed += std::exchange(m_takenSize, 0);
        if (m_consumed == m_size) {
            m_consumed = m_size = 0;
            if (m_capacity > keptBufferBytes) {
                m_frames.reset();
                m_capacity = 0;
            }
        } else if (m_consumed > m_size / 2 && m_consumed > compactFromBytes) {
            std::memmove(m_frames.get(), m_frames.get() + m_consumed, size_t(m_size - m_consumed));
            m_size -= m_consumed;
            m_consumed = 0;
        }
    }
    bool admits(qsizetype bytes)
    {
        if (m_ended)
            return false;
        if (m_queue.size() + 1 >= maxPendingFrames || m_size - m_consumed + bytes > maxPendingBytes) {
            end();
            return false;
        }
        return true;
    }
    // Room for `bytes` more at the end; growing keeps what is waiting.
    char *makeRoom(qsizetype bytes)
    {
        if (m_size + bytes > m_capacity) {
            // Powers of two from 64 KiB: a buffer that reaches the kept size stays at it.
            const qsizetype capacity
                = qsizetype(std::bit_ceil(quint64(std::max(m_size + bytes, minBufferBytes))));
            auto grown = std::make_unique_for_overwrite<char[]>(size_t(capacity));
            if (m_size)
                std::memcpy(grown.get(), m_frames.get(), size_t(m_size));
            m_frames = std::move(grown);
            m_capacity = capacity;
        }
        return m_frames.get() + m_size;
    }
    void append(QStringView text)
    {
        if (!admits(text.size()))
            return;
        // Stateless: each message is whole, nothing carries over to the next one.
        QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        char *start = makeRoom(utf8.requiredSpace(text.size()));
        const qsizetype size = utf8.appendToBuffer(start, text) - start;
        m_size += size;
        push({ SocketEvent::Kind::frame, size });
    }
    void append(QByteArrayView bytes)
    {
        if (!admits(bytes.size()))
            return;
        if (!bytes.isEmpty())
            std::memcpy(makeRoom(bytes.size()), bytes.data(), size_t(bytes.size()));
        m_size += bytes.size();
        push({ SocketEvent::Kind::frame, bytes.size() });
    }
    void push(SocketEvent event)
    {
        if (!m_ended)
            m_writer.push(event);
    }
    void end()
    {
        push({ SocketEvent::Kind::ended });
        m_ended = true;
    }

    QObject m_context; // scopes the connections to this object's life
    AsyncQueue<SocketEvent> m_queue;
    AsyncQueue<SocketEvent>::Writer m_writer;
    std::unique_ptr<char[]> m_frames;
    qsizetype m_capacity = 0;
    qsizetype m_size = 0;
    qsizetype m_consumed = 0; // bytes of m_frames already done with
    qsizetype m_takenSize = 0; // of the frame handed out last
    bool m_ended = false;
};

} // namespace Internal

namespace {

const QString subscribeFrame = QStringLiteral(R"({"type":"subscribe"})");
// Half the subscribers' queue bound: a subscriber that keeps up never reaches it.
constexpr int framesPerTurn = int(EventStream::subscriberCapacity / 2);

bool isKept(const QString &type)
{
    static constexpr QStringView screenshot = u"beta_test_screenshot";
    static constexpr QStringView frame = u"recording_frame_captured";
    return type != screenshot && type != frame;
}

// Closes with 1001 and lets the closing handshake finish before the socket goes: deleting it at
// once would reset the connection under the close frame.
void closeGoingAway(QWebSocket *socket)
{
    if (!socket)
        return;
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    if (socket->state() == QAbstractSocket::ConnectedState) {
        QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(5s, socket, &QObject::deleteLater);
        socket->close(QWebSocketProtocol::CloseCodeGoingAway);
    } else {
        socket->abort();
        socket->deleteLater();
    }
}

// The teardown after a failure. 1006 is never sent on the wire; dropping the connection is what
// the peer sees as an abnormal closure.
void abortAbnormally(QWebSocket *socket)
{
    if (!socket)
        return;
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    socket->abort();
    socket->deleteLater();
}

} // namespace

// Lets deliver() learn that code it called destroyed the stream, without a reference count per
// event. Guards nest when that code runs an event loop in which another delivery happens.
struct EventStream::DeliveryGuard
{
    explicit DeliveryGuard(EventStream *stream)
        : stream(stream)
        , outer(stream->m_delivering)
    {
        stream->m_delivering = this;
    }
    ~DeliveryGuard()
    {
        if (!gone)
            stream->m_delivering = outer;
    }
    DeliveryGuard(const DeliveryGuard &) = delete;
    DeliveryGuard &operator=(const DeliveryGuard &) = delete;

    EventStream *stream;
    DeliveryGuard *outer;
    bool gone = false;
};

EventStream::EventStream(Clock &clock, RandomSource &random, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_random(random)
    , m_log(std::make_shared<Internal::EventLog>(subscriberCapacity))
{ }

EventStream::~EventStream()
{
    for (DeliveryGuard *guard = m_delivering; guard; guard = guard->outer)
        guard->gone = true;
    // No state signal from a destructor; the loop sees the cancellation and its guard.
    stopLoop();
}

void EventStream::connect(const RunnerEndpoint &endpoint)
{
    if (m_endpoint == endpoint && m_loop)
        return;
    disconnect();
    m_endpoint = endpoint;
    m_loop.emplace();
    // Fire and forget: the loop owns itself and ends at its next check once m_loop is cancelled.
    run(m_loop->token());
}

void EventStream::disconnect()
{
    stopLoop();
    setState(State::disconnected);
}

void EventStream::stopLoop()
{
    m_loop.reset(); // destroying the source cancels the loop's waits
    closeGoingAway(m_socket);
    m_socket = nullptr;
}

void EventStream::setOnEvent(std::function<void(const RunnerEvent &)> handler)
{
    m_onEvent = handler ? std::make_shared<const std::function<void(const RunnerEvent &)>>(std::move(handler))
                        : nullptr;
}

EventStream::Subscription EventStream::events()
{
    auto reader = std::make_shared<Internal::EventReader>();
    reader->log = m_log;
    reader->position = m_log->head;
    reader->onClose = [self = QPointer(this), reader = std::weak_ptr(reader)] {
        if (self)
            std::erase_if(self->m_subscribers, [&](const auto &entry) { return entry == reader.lock(); });
    };
    m_subscribers.push_back(reader);
    return Subscription(std::move(reader));
}

void EventStream::setState(State state)
{
    if (assignIfChanged(m_state, state))
        Q_EMIT stateChanged(state);
}

// The guard pattern for a coroutine owned by a QObject, which later code copies:
//  - the owner keeps a CancellationSource member (m_loop) and every wait takes its token, so
//    destroying the owner (or stopping the loop) ends every wait at once;
//  - `self` is checked after every co_await before `this` is touched: a wait may end after the
//    owner is gone.
// Calls that run user code (deliver() runs onEvent and signals) count as a co_await too.
QCoro::Task<> EventStream::run(CancellationToken token)
{
    QPointer self(this);
    ResumeOnNextTurn start; // connect() returns at once; named: see Gcc12Coroutines.h
    co_await start;
    if (!self)
        co_return;

    while (!token.isCancelled() && m_endpoint) {
        setState(State::connecting);
        auto *socket = new QWebSocket;
        socket->setMaxAllowedIncomingFrameSize(maxIncomingMessageBytes);
        socket->setMaxAllowedIncomingMessageSize(maxIncomingMessageBytes);
        m_socket = socket;
        Internal::SocketEvents events(socket);
        socket->open(m_endpoint->events());

        const bool open = co_await events.opened(m_clock, token);
        if (!self || token.isCancelled())
            co_return; // disconnect() has closed the socket with 1001
        if (open && socket->sendTextMessage(subscribeFrame) == subscribeFrame.size()) {
            setState(State::connected);
            m_backoff.reset();
            if (std::exchange(m_wasConnected, true)) {
                Q_EMIT resumed();
                if (!self || token.isCancelled())
                    co_return;
            }
            co_await receive(events, token);
            if (!self || token.isCancelled())
                co_return;
        }

        abortAbnormally(socket);
        setState(State::disconnected);
        const auto delay = m_backoff.next(m_random);
        co_await m_clock.sleep(delay, token);
        if (!self)
            co_return;
    }
}

QCoro::Task<> EventStream::receive(Internal::SocketEvents &events, CancellationToken token)
{
    QPointer self(this);
    int handledThisTurn = 0;
    // The frames handled in one turn of the event loop arrived together: the clock is read once
    // for them.
    std::optional<QDateTime> receivedAt;
    while (!token.isCancelled()) {
        // A burst is read without a suspension per frame; only an empty buffer waits.
        auto frame = events.takeFrame();
        if (!frame) {
            frame = co_await events.nextFrame(token);
            if (!self || !frame)
                co_return;
            receivedAt.reset();
        }
        if (const auto event = decode(*frame, receivedAt)) {
            deliver(*event);
            if (!self)
                co_return;
        }
        // Within a burst, give subscribers a turn now and then, so one that keeps up never loses
        // events to its bound (and the interface stays responsive).
        if (++handledThisTurn == framesPerTurn) {
            handledThisTurn = 0;
            Internal::EventLog::AfterReaders turn { *m_log };
            co_await turn;
            if (!self)
                co_return;
            receivedAt.reset();
        }
    }
}

std::optional<RunnerEvent> EventStream::decode(QByteArrayView frame, std::optional<QDateTime> &receivedAt)
{
    const auto envelope = JSONValue::parse(frame);
    // Equal to the string "event": the only value whose lenient text is "event", without
    // building a string per frame. No other text is canonically equivalent to it (it has no K,
    // ';' or '`'), so that is a string of its very bytes.
    if (!envelope || envelope->memberUtf8("type") != std::optional<std::string_view>("event"))
        return std::nullopt;
    JSONValue payload = envelope->member("event");
    if (payload.isNull())
        return std::nullopt;
    if (!receivedAt)
        receivedAt = m_clock.now();
    return RunnerEvent::fromPayload(std::move(payload), *receivedAt);
}

void EventStream::deliver(const RunnerEvent &event)
{
    DeliveryGuard guard(this);
    if (isKept(event.type().wire())) {
        m_recent.prepend(event);
        if (m_recent.size() > recentLimit)
            m_recent.removeLast();
        Q_EMIT recentChanged();
        if (guard.gone)
            return;
    }
    ++m_eventCount;
    Q_EMIT eventCountChanged(m_eventCount);
    if (guard.gone)
        return;
    if (m_onEvent) {
        const auto handler = m_onEvent; // the handler may replace itself or destroy the stream
        (*handler)(event);
        if (guard.gone)
            return;
    }
    // Recorded once for every subscriber; only those waiting are woken, all on one later turn.
    m_log->append(event);
    for (const auto &reader : m_subscribers) {
        if (reader->waiter && !reader->wakeQueued)
            Internal::EventLog::wake(m_log, reader);
    }
    Q_EMIT eventReceived(event);
}

} // namespace Pelorin

#include "moc_EventStream.cpp"
