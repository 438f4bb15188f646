#pragma once
// The client's one live connection to the runner's event WebSocket. It subscribes to every event,
// reads frames until the socket fails, then reconnects by itself after a jittered delay that grows
// with each consecutive failure (0.25 s up to 0.5, 1, 2 ... 30 s). It never gives up while
// connected to an endpoint; only disconnect() stops it.
//
// Each accepted frame becomes one RunnerEvent, delivered in this order: into recent(), the event
// count, the onEvent handler (the application model), then every events() subscriber and the
// eventReceived() signal. A frame the stream cannot read is dropped silently.
//
// recent(), eventCount(), onEvent and the subscribers survive every disconnect, reconnect and
// endpoint change; nothing clears them. Events the runner sent while the stream was not connected
// are lost: resumed() says when it is connected again, so whoever keeps live state reads it afresh.
// The application model raises it too when the runner account's session comes back after it ended
// (RunnerAuth::sessionResumed), as the runner refused whatever was asked meanwhile.
// Main thread only. The stream keeps no error: failures show only as state changes.
#include "Runner/EventSubscription.h"
#include "Runner/RunnerEndpoint.h"
#include "Runner/RunnerEvent.h"
#include "Shared/AsyncQueue.h"
#include "Shared/Backoff.h"
#include "Shared/Cancellation.h"
#include "Shared/Clock.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QWebSocket;

namespace Pelorin {

namespace Internal {
class SocketEvents;
}

class EventStream : public QObject
{
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(qint64 eventCount READ eventCount NOTIFY eventCountChanged)

public:
    enum class State { disconnected, connecting, connected };
    Q_ENUM(State)

    // A subscriber's end: see events().
    using Subscription = EventSubscription;

    static constexpr qsizetype recentLimit = 200;
    static constexpr qsizetype subscriberCapacity = 256;
    // The QWebSocket default accepts messages of up to 2 GiB; a screenshot event is the largest
    // thing the runner sends. A larger frame or message closes the socket (then reconnect).
    static constexpr quint64 maxIncomingMessageBytes = 64 * 1024 * 1024;
    // Qt 6.4 has no handshake timeout; a runner that accepts the TCP connection and never answers
    // the upgrade would otherwise hold the stream in `connecting` forever.
    static constexpr std::chrono::milliseconds handshakeTimeout { 60'000 };

    // The clock and random source decide the reconnect waits; tests inject their own. Both must
    // outlive the stream.
    explicit EventStream(Clock &clock = Clock::system(), RandomSource &random = RandomSource::system(),
        QObject *parent = nullptr);
    ~EventStream() override;

    // Starts (or restarts) the receive loop for `endpoint` and returns at once. Does nothing while
    // a loop already runs for an equal endpoint, even during a wait between attempts.
    void connect(const RunnerEndpoint &endpoint);
    // Stops the loop (ending a wait between attempts at once), closes the socket with 1001 (going
    // away) and sets the state to disconnected. Safe to call any number of times.
    void disconnect();

    State state() const { return m_state; }
    // Events accepted since the stream was created, of every type.
    qint64 eventCount() const { return m_eventCount; }
    // The newest events first, at most recentLimit; screenshots and captured recording frames are
    // delivered but never kept here.
    const QList<RunnerEvent> &recent() const { return m_recent; }

    // The application model's handler: called for every event, before any subscriber sees it.
    void setOnEvent(std::function<void(const RunnerEvent &)> handler);

    // A new subscription, registered before this returns: it receives every event accepted from
    // now on, across reconnects and endpoint changes, keeping the newest subscriberCapacity
    // undelivered ones. Destroying (or closing) it unregisters it on a later turn of the event loop.
    [[nodiscard]] Subscription events();
    qsizetype subscriberCount() const { return qsizetype(m_subscribers.size()); }

Q_SIGNALS:
    // Emitted only when the value changes.
    void stateChanged(Pelorin::EventStream::State state);
    void eventCountChanged(qint64 count);
    void recentChanged();
    // For simple reactors; emitted after the subscribers have been handed the event.
    void eventReceived(const Pelorin::RunnerEvent &event);
    // The stream is connected again after it was connected before (a dropped socket, a runner that
    // restarted, another endpoint, a disconnect() and connect()), after stateChanged(): events of
    // the time between were missed. Not emitted on the first connection.
    void resumed();

private:
    QCoro::Task<> run(CancellationToken token);
    QCoro::Task<> receive(Internal::SocketEvents &events, CancellationToken token);
    // The event of one frame, received at `receivedAt` (the clock is read when that is empty);
    // nothing for a frame that is not an event envelope.
    std::optional<RunnerEvent> decode(QByteArrayView frame, std::optional<QDateTime> &receivedAt);
    void deliver(const RunnerEvent &event);
    void setState(State state);
    void stopLoop();

    Clock &m_clock;
    RandomSource &m_random;
    State m_state = State::disconnected;
    bool m_wasConnected = false;
    qint64 m_eventCount = 0;
    QList<RunnerEvent> m_recent;
    std::shared_ptr<const std::function<void(const RunnerEvent &)>> m_onEvent;
    std::optional<RunnerEndpoint> m_endpoint; // kept after disconnect()
    QPointer<QWebSocket> m_socket; // the current attempt's socket
    std::optional<CancellationSource> m_loop; // present from connect() to the next disconnect()
    // Waits from a quarter second up to 0.5 s * 2^n after n earlier failures, at most 30 s.
    Backoff m_backoff {
        { .firstSeconds = 0.5, .capSeconds = 30, .floorSeconds = 0.25, .jitterFromSeconds = 0.25 }
    };
    // Every event is recorded here once; each subscriber reads it from there.
    std::shared_ptr<Internal::EventLog> m_log;
    // Few, walked for every event: a vector, not a hash (whose walk visits every empty slot).
    std::vector<std::shared_ptr<Internal::EventReader>> m_subscribers;
    // Set by deliver() while it runs code of others, which may destroy the stream.
    struct DeliveryGuard;
    DeliveryGuard *m_delivering = nullptr;
};

} // namespace Pelorin
