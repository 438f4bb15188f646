#include "EventStream.h"

#include "Shared/AssignIfChanged.h"
#include "Shared/NextTurn.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWebSocket>

using namespace std::chrono_literals;

namespace Pelorin {

namespace Internal {

// What one socket reports to the receive loop, in the order it happened.
struct SocketEvent
{
    enum class Kind { opened, frame, ended };
    Kind kind = Kind::ended;
    QByteArray bytes;
};

// Turns one QWebSocket's signals into an awaitable sequence. The loop is always resumed from the
// event loop, never inside a QWebSocket signal, so it may close or abort the socket freely.
class SocketEvents
{
public:
    explicit SocketEvents(QWebSocket *socket)
        : m_queue(maxPendingFrames)
        , m_writer(m_queue.writer())
    {
        QObject::connect(
            socket, &QWebSocket::connected, &m_context, [this] { push(SocketEvent::Kind::opened); });
        QObject::connect(socket, &QWebSocket::textMessageReceived, &m_context,
            [this](const QString &text) { pushFrame(text.toUtf8()); });
        QObject::connect(socket, &QWebSocket::binaryMessageReceived, &m_context,
            [this](const QByteArray &bytes) { pushFrame(bytes); });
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
    // ended (then nextFrame() says which).
    std::optional<QByteArray> takeFrame()
    {
        if (m_queue.size() == 0 || m_queue.isClosed())
            return std::nullopt;
        auto event = m_queue.tryNext();
        if (event->kind != SocketEvent::Kind::frame) {
            m_queue.close(); // the end, seen: nextFrame() now says nothing at once
            return std::nullopt;
        }
        return frameBytes(std::move(*event));
    }

    // The next frame's bytes, waiting for it; nothing when the socket ended or `token` is cancelled.
    QCoro::Task<std::optional<QByteArray>> nextFrame(CancellationToken token)
    {
        auto event = co_await m_queue.next(token);
        if (!event || event->kind != SocketEvent::Kind::frame)
            co_return std::nullopt;
        co_return frameBytes(std::move(*event));
    }

private:
    // The loop drains everything buffered on each turn, so the backlog is what arrives within one
    // turn of the event loop. These caps only stop a flood that outruns the loop: the connection
    // is then treated as failed rather than dropping events silently.
    static constexpr qsizetype maxPendingFrames = 100'000;
    static constexpr qint64 maxPendingBytes = 2 * qint64(EventStream::maxIncomingMessageBytes);

    QByteArray frameBytes(SocketEvent event)
    {
        m_pendingBytes -= event.bytes.size();
        return std::move(event.bytes);
    }
    void push(SocketEvent::Kind kind, QByteArray bytes = {})
    {
        if (!m_ended)
            m_writer.push(SocketEvent { kind, std::move(bytes) });
    }
    void pushFrame(QByteArray bytes)
    {
        if (m_queue.size() + 1 >= maxPendingFrames || m_pendingBytes + bytes.size() > maxPendingBytes) {
            end();
            return;
        }
        m_pendingBytes += bytes.size();
        push(SocketEvent::Kind::frame, std::move(bytes));
    }
    void end()
    {
        push(SocketEvent::Kind::ended);
        m_ended = true;
    }

    QObject m_context; // scopes the connections to this object's life
    AsyncQueue<SocketEvent> m_queue;
    AsyncQueue<SocketEvent>::Writer m_writer;
    qint64 m_pendingBytes = 0;
    bool m_ended = false;
};

} // namespace Internal

namespace {

const QString subscribeFrame = QStringLiteral(R"({"type":"subscribe"})");
const JSONValue eventEnvelopeType("event");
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

EventStream::EventStream(Clock &clock, RandomSource &random, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_random(random)
{ }

EventStream::~EventStream()
{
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
    Subscription subscription(subscriberCapacity);
    const quint64 id = ++m_nextSubscriberId;
    m_subscribers.emplace_back(id, subscription.writer());
    subscription.setOnClose([self = QPointer(this), id] {
        if (self)
            std::erase_if(self->m_subscribers, [id](const auto &entry) { return entry.first == id; });
    });
    return subscription;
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
// Calls that run user code (handle() runs onEvent and signals) count as a co_await too.
QCoro::Task<> EventStream::run(CancellationToken token)
{
    QPointer self(this);
    ResumeOnNextTurn start; // connect() returns at once; awaiters are named (GCC 12, see AsyncQueue)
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
    while (!token.isCancelled()) {
        // A burst is read without a suspension per frame; only an empty buffer waits.
        auto frame = events.takeFrame();
        if (!frame) {
            frame = co_await events.nextFrame(token);
            if (!self || !frame)
                co_return;
        }
        handle(*frame);
        if (!self)
            co_return;
        // Within a burst, give subscribers a turn now and then, so one that keeps up never loses
        // events to its queue bound (and the interface stays responsive).
        if (++handledThisTurn == framesPerTurn) {
            handledThisTurn = 0;
            ResumeOnNextTurn turn;
            co_await turn;
            if (!self)
                co_return;
        }
    }
}

void EventStream::handle(const QByteArray &frame)
{
    const auto envelope = JSONValue::parse(frame);
    // Equal to the string "event": the only value whose lenient text is "event", without
    // building a string per frame.
    if (!envelope || (*envelope)["type"] != eventEnvelopeType)
        return;
    JSONValue payload = (*envelope)["event"];
    if (payload.isNull())
        return;
    deliver(RunnerEvent::fromPayload(std::move(payload), m_clock.now()));
}

void EventStream::deliver(const RunnerEvent &event)
{
    QPointer self(this);
    if (isKept(event.type())) {
        m_recent.prepend(event);
        if (m_recent.size() > recentLimit)
            m_recent.removeLast();
        Q_EMIT recentChanged();
        if (!self)
            return;
    }
    ++m_eventCount;
    Q_EMIT eventCountChanged(m_eventCount);
    if (!self)
        return;
    if (m_onEvent) {
        const auto handler = m_onEvent; // the handler may replace itself or destroy the stream
        (*handler)(event);
        if (!self)
            return;
    }
    // push() runs no consumer code, so the map cannot change under this loop.
    for (const auto &[id, writer] : m_subscribers)
        writer.push(event);
    Q_EMIT eventReceived(event);
}

} // namespace Pelorin

#include "moc_EventStream.cpp"
