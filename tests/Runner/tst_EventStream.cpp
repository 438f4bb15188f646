/*
 * Drives an EventStream against real local WebSocket servers and checks what it delivers, what it
 * drops and when it reconnects. Time and randomness are injected, so a reconnect wait passes only
 * when a test advances the manual clock, while socket traffic still needs the Qt event loop to
 * turn; hence the mix of clock.advance() and waiting macros. Fixture ties one stream to one fake
 * runner, Subscriber reads a subscription in a coroutine, and two helpers record or play the
 * server's side. Delivery tests wait for the subscribe frame before they send events, often
 * numbered so that seq shows order and loss.
 */
#include "FakeServer.h"
#include "ManualClock.h"
#include "Runner/EventStream.h"
#include "TestRegistry.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

using namespace Pelorin;
using namespace std::chrono_literals;

namespace {

// Compared as a whole string, so member order and spacing count too.
const QString subscribeFrame = QStringLiteral(R"({"type":"subscribe"})");

// The inner object becomes the event's payload; seq is there so that a test can tell which events
// arrived and in what order.
QString eventFrame(const QString &type, int seq = 0)
{
    return QStringLiteral(R"({"type":"event","event":{"type":"%1","seq":%2}})").arg(type).arg(seq);
}

// Gives -1 for an event without an integer seq. No test here sends that value, so a missing number
// fails a comparison instead of passing as 0.
qint64 seqOf(const RunnerEvent &event)
{
    return event.payload()["seq"].intValue().value_or(-1);
}

// Reads a subscription until it says nothing. The record outlives the reader: the coroutine may
// be resumed (to end) after the test's locals are gone.
struct Subscriber
{
    struct Record
    {
        QList<RunnerEvent> received;
        bool ended = false;
    };
    std::shared_ptr<Record> record = std::make_shared<Record>();
    EventStream::Subscription subscription;

    // The reader starts in the constructor, runs until it has to wait, and is resumed later. It
    // keeps a pointer to the subscription member, so a Subscriber must stay at one address while
    // it reads.
    explicit Subscriber(EventStream::Subscription s, std::function<void(const RunnerEvent &)> onEach = {})
        : subscription(std::move(s))
    {
        // State is passed as parameters rather than captured: a coroutine copies its parameters
        // into its own frame, whereas captures live in the lambda object, which is gone at the end
        // of this statement.
        [](std::shared_ptr<Record> record, EventStream::Subscription *subscription,
            std::function<void(const RunnerEvent &)> onEach) -> QCoro::Task<> {
            // An ended subscription makes next() yield an empty optional, which leaves the loop
            // and sets the record's ended flag.
            while (auto event = co_await subscription->next()) {
                record->received.append(*event);
                if (onEach)
                    onEach(*event);
            }
            record->ended = true;
        }(record, &subscription, std::move(onEach));
    }
    const QList<RunnerEvent> &received() const { return record->received; }
};

// The close codes the server's side of each connection received, in disconnection order.
class CloseCodeRecorder : public QObject
{
public:
    explicit CloseCodeRecorder(Test::FakeServer &server)
    {
        QObject::connect(&server, &Test::FakeServer::clientConnected, this, [this, &server] {
            // The handler takes no socket from the signal, so each new connection scans all of the
            // server's socket children. m_seen keeps a second connection from hooking the first
            // socket again, which would record its close code twice.
            for (QWebSocket *socket : server.findChildren<QWebSocket *>()) {
                if (m_seen.contains(socket))
                    continue;
                m_seen.append(socket);
                // The code is read at disconnection because the peer's close frame, which carries
                // it, may arrive at any time up to then.
                QObject::connect(socket, &QWebSocket::disconnected, this,
                    [this, socket] { codes.append(int(socket->closeCode())); });
            }
        });
    }
    QList<int> codes;

private:
    QList<QObject *> m_seen;
};

// A WebSocket peer that answers the handshake and then announces a frame far larger than anything
// the stream accepts. The payload never follows: the stream must refuse on the header alone.
class HugeFrameServer : public QObject
{
public:
    HugeFrameServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++connections;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { answer(socket); });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    int connections = 0;

private:
    static void answer(QTcpSocket *socket)
    {
        // peek() leaves an incomplete request in the socket, so the next readyRead sees it again
        // from its first byte. The bytes are consumed only once the blank line that ends the
        // headers is there.
        const QByteArray request = socket->peek(socket->bytesAvailable());
        if (!request.contains("\r\n\r\n"))
            return;
        socket->readAll();
        QByteArray key;
        for (const QByteArray &line : request.split('\n')) {
            // The name is compared in lower case because header names ignore case, but the value
            // is cut from the original line: the key is Base64, where case counts.
            if (line.toLower().startsWith("sec-websocket-key:"))
                key = line.mid(line.indexOf(':') + 1).trimmed();
        }
        // The handshake answer is the Base64 form of a SHA-1 hash over the client's key and the
        // protocol's fixed GUID. A client refuses the upgrade if it does not match, and the huge
        // frame would then never be looked at.
        const QByteArray accept = QCryptographicHash::hash(
            QByteArray(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"), QCryptographicHash::Sha1)
                                      .toBase64();
        socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Accept: "
            + accept + "\r\n\r\n");
        // A final binary frame, unmasked, with a 64-bit length of 1 TiB.
        QByteArray header("\x82\x7f", 2);
        const quint64 length = quint64(1) << 40;
        // The length goes out most significant byte first. For 1 << 40 the eight bytes are 00 00
        // 01 00 00 00 00 00, the 1 coming from shift 40.
        for (int shift = 56; shift >= 0; shift -= 8)
            header.append(char((length >> shift) & 0xff));
        // These 1024 bytes are a tiny start of the announced terabyte. The frame can never be
        // completed, so a stream that waited for the rest would stay connected and fail the test.
        socket->write(header + QByteArray(1024, 'x'));
    }

    QTcpServer m_server;
};

// One stream on an injected clock and random source, talking to a fake runner.
struct Fixture
{
    // The fraction picks the point within each backoff interval, 1.0 the longest wait and 0.0 the
    // shortest, so that the tests can compare waits with exact numbers.
    explicit Fixture(double randomFraction = 1.0)
        : random(randomFraction)
    {
        server.acceptWebSockets(QStringLiteral("/events"));
        if (!server.listen())
            qFatal("cannot listen");
    }

    RunnerEndpoint endpoint() const { return RunnerEndpoint(server.port()); }

    // Waits for both sides: connected is the stream's own view, while the received frame shows
    // that the server has the subscription. Events sent after this cannot overtake the subscribe
    // frame.
    bool connectAndSubscribe()
    {
        stream.connect(endpoint());
        return QTest::qWaitFor([&] {
            return stream.state() == EventStream::State::connected && !server.receivedTextFrames().isEmpty();
        });
    }

    // Sends events and waits until the stream has accepted `expectedCount` in all.
    bool send(const QStringList &frames, qint64 expectedCount)
    {
        for (const QString &frame : frames)
            server.sendText(frame);
        return QTest::qWaitFor([&] { return stream.eventCount() >= expectedCount; });
    }

    // The wait the loop is sleeping now, once it has failed and scheduled one.
    qint64 backoffWait()
    {
        // Both conditions are needed. The stream is also disconnected before its first attempt,
        // when no timer is pending, and a pending timer alone could be the handshake timeout,
        // which runs while connecting. On failure -1 comes back, which matches no expected wait.
        if (!QTest::qWaitFor([&] {
                return stream.state() == EventStream::State::disconnected && clock.pendingTimers() == 1;
            }))
            return -1;
        return clock.nextTimerIn();
    }

    Test::ManualClock clock;
    Test::FixedRandom random;
    Test::FakeServer server;
    // Declared last, so it is built after the clock and random source it is given and destroyed
    // before them and the server.
    EventStream stream { clock, random };
};

QStringList numberedEvents(int count, const QString &type = QStringLiteral("run_progress"))
{
    QStringList frames;
    // Numbering starts at 1, so on a fresh stream that accepts every frame an event's seq equals
    // the event count at its arrival.
    for (int i = 1; i <= count; ++i)
        frames.append(eventFrame(type, i));
    return frames;
}

} // namespace

class tst_EventStream : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Lets readers whose subscription went with the test end now, not in the next test.
    void cleanup() { QCoreApplication::processEvents(); }

    void connectSubscribesWithOneExactFrameAndNoCredentials()
    {
        Fixture f;
        QSignalSpy states(&f.stream, &EventStream::stateChanged);
        f.stream.connect(f.endpoint());
        QCOMPARE(f.stream.state(), EventStream::State::disconnected); // returns at once
        QTRY_COMPARE(f.server.receivedTextFrames(), QStringList { subscribeFrame });
        QCOMPARE(f.stream.state(), EventStream::State::connected);
        // The stream starts out disconnected, which is not a change, so connecting and connected
        // are all the spy may see.
        QCOMPARE(states.size(), 2);
        QCOMPARE(states.at(0).at(0).value<EventStream::State>(), EventStream::State::connecting);
        QCOMPARE(states.at(1).at(0).value<EventStream::State>(), EventStream::State::connected);

        // The upgrade is a plain HTTP request, so headers and query are the places where a
        // credential could travel; the path has to be bare as well.
        const Test::FakeRequest upgrade = f.server.lastRequest();
        QCOMPARE(upgrade.rawPath, QByteArray("/events"));
        QVERIFY(!upgrade.hasHeader("authorization"));
        QVERIFY(!upgrade.hasHeader("cookie"));
        QVERIFY(!upgrade.hasQuery);

        QTest::qWait(20); // nothing more is sent meanwhile
        QCOMPARE(f.server.receivedTextFrames().size(), 1); // nothing more: no pings, no acks
        QVERIFY(f.server.receivedBinaryFrames().isEmpty());
    }

    void eachEventGoesToRecentThenCountThenOnEventThenSubscribers()
    {
        Fixture f;
        QStringList log;
        QObject::connect(&f.stream, &EventStream::recentChanged, [&] { log << "recent"; });
        QObject::connect(&f.stream, &EventStream::eventCountChanged,
            [&](qint64 n) { log << QStringLiteral("count %1").arg(n); });
        QList<QUuid> seenByModel;
        f.stream.setOnEvent([&](const RunnerEvent &event) {
            // The model sees the event already recorded and counted.
            QCOMPARE(f.stream.recent().first().id(), event.id());
            log << "onEvent";
            seenByModel << event.id();
        });
        QObject::connect(
            &f.stream, &EventStream::eventReceived, [&](const RunnerEvent &) { log << "signal"; });
        // Subscribed while disconnected: the subscription starts now and flows once connected.
        Subscriber first(f.stream.events(), [&](const RunnerEvent &) { log << "subscriber"; });
        Subscriber second(f.stream.events(), [&](const RunnerEvent &) { log << "subscriber"; });

        QVERIFY(f.connectAndSubscribe());
        QVERIFY(f.send({ eventFrame("run_started", 1) }, 1));
        // Subscribers may be resumed after send() has returned, so both are awaited before the log
        // is compared.
        QTRY_COMPARE(second.received().size(), 1);
        QTRY_COMPARE(first.received().size(), 1);

        // The two subscribers log the same text, so their order among themselves is left open;
        // only their place after the model handler and the signal is fixed.
        QCOMPARE(log, (QStringList { "recent", "count 1", "onEvent", "signal", "subscriber", "subscriber" }));
        QCOMPARE(first.received().first().id(), seenByModel.first());
        QCOMPARE(second.received().first().id(), seenByModel.first());
        QCOMPARE(first.received().first().type().wire(), QStringLiteral("run_started"));
    }

    void recentKeepsTheNewest200NewestFirst()
    {
        Fixture f;
        QVERIFY(f.connectAndSubscribe());
        QVERIFY(f.send(numberedEvents(205), 205));
        QCOMPARE(f.stream.eventCount(), 205);
        QCOMPARE(f.stream.recent().size(), 200);
        // Of 205 events the 200 newest stay and 1 to 5 fall out, so the list runs from 205 down to
        // 6.
        QCOMPARE(seqOf(f.stream.recent().first()), 205);
        QCOMPARE(seqOf(f.stream.recent().last()), 6);
    }

    void highVolumeTypesAreDeliveredButNotKept_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("screenshot") << "beta_test_screenshot";
        QTest::newRow("recording frame") << "recording_frame_captured";
    }

    void highVolumeTypesAreDeliveredButNotKept()
    {
        QFETCH(QString, type);
        Fixture f;
        int modelCalls = 0;
        f.stream.setOnEvent([&](const RunnerEvent &) { ++modelCalls; });
        Subscriber subscriber(f.stream.events());
        QVERIFY(f.connectAndSubscribe());
        // The ordinary event goes first and the high-volume one second. A count of 2 shows that
        // both were accepted, while recent() may hold just the first.
        QVERIFY(f.send({ eventFrame("run_started", 1), eventFrame(type, 2) }, 2));
        QCOMPARE(f.stream.recent().size(), 1);
        QCOMPARE(f.stream.recent().first().type().wire(), QStringLiteral("run_started"));
        QCOMPARE(modelCalls, 2);
        QTRY_COMPARE(subscriber.received().size(), 2);
        QCOMPARE(subscriber.received().last().type().wire(), type);
    }

    void aSubscriberThatDoesNotReadGetsTheNewest256InOrder()
    {
        Fixture f;
        // Nobody awaits this subscription until all the events are in, so its queue fills up and
        // has to discard.
        EventStream::Subscription idle = f.stream.events();
        QVERIFY(f.connectAndSubscribe());
        QVERIFY(f.send(numberedEvents(300), 300));
        QCOMPARE(idle.size(), 256);
        QList<qint64> seqs;
        for (int i = 0; i < 256; ++i)
            seqs << seqOf(*QCoro::waitFor(idle.next()));
        // 300 events for 256 places discard the oldest 44, which are 1 to 44, so reading starts at
        // 45.
        QCOMPARE(seqs.first(), 45);
        QCOMPARE(seqs.last(), 300);
        QVERIFY(std::is_sorted(seqs.begin(), seqs.end()));
        QCOMPARE(idle.size(), 0);
        // takeDropped() hands over the count and resets it, which is why the second call gives 0.
        QCOMPARE(idle.takeDropped(), 44);
        QCOMPARE(idle.takeDropped(), 0);
    }

    // Cancelling a wait ends that wait only; closing ends the subscription and its registration.
    void aCancelledWaitEndsAloneAndClosingEndsTheSubscription()
    {
        Fixture f;
        EventStream::Subscription subscription = f.stream.events();
        QVERIFY(f.connectAndSubscribe());
        // done tells an ended wait from one that is still pending; event alone cannot, since it is
        // empty in both cases.
        struct Outcome
        {
            bool done = false;
            std::optional<RunnerEvent> event;
        };
        // The outcome is shared with the coroutine because a failed check returns from the test
        // early, while the coroutine may still be suspended and write to it later.
        const auto waitFor = [](EventStream::Subscription *subscription, CancellationToken token,
                                 std::shared_ptr<Outcome> outcome) -> QCoro::Task<> {
            auto next = subscription->next(std::move(token));
            outcome->event = co_await next;
            outcome->done = true;
        };

        CancellationSource cancel;
        auto cancelled = std::make_shared<Outcome>();
        waitFor(&subscription, cancel.token(), cancelled);
        // With no event queued the coroutine is suspended inside next(). Had it finished already,
        // cancel() would have nothing to end and the test would prove nothing.
        QVERIFY(!cancelled->done);
        cancel.cancel();
        QTRY_VERIFY(cancelled->done);
        QVERIFY(!cancelled->event);

        auto next = std::make_shared<Outcome>();
        waitFor(&subscription, {}, next);
        // This event reaches the second wait, which shows that the cancelled one neither ended the
        // subscription nor left a claim on the next event.
        QVERIFY(f.send(numberedEvents(1), 1));
        QTRY_VERIFY(next->done);
        QCOMPARE(seqOf(*next->event), 1);

        auto closed = std::make_shared<Outcome>();
        waitFor(&subscription, {}, closed);
        subscription.close();
        QTRY_VERIFY(closed->done);
        QVERIFY(!closed->event);
        QTRY_COMPARE(f.stream.subscriberCount(), 0);
        // The stream goes on counting events after its last subscriber has left, but the closed
        // subscription queues none and tryNext() comes back empty.
        QVERIFY(f.send(numberedEvents(2), 2));
        QCOMPARE(subscription.size(), 0);
        QVERIFY(!subscription.tryNext());
    }

    void aSubscriberThatKeepsUpLosesNothingInABurstLargerThanItsBound()
    {
        Fixture f;
        Subscriber reader(f.stream.events());
        QVERIFY(f.connectAndSubscribe());
        // 2000 events are far more than the 256 an unread subscription holds, so all of them
        // arrive only if the reader gets its turn while the burst is still coming in.
        QVERIFY(f.send(numberedEvents(2000), 2000));
        QTRY_COMPARE(reader.received().size(), 2000);
        QCOMPARE(seqOf(reader.received().first()), 1);
        QCOMPARE(seqOf(reader.received().last()), 2000);
    }

    // Megabytes of large text and binary frames in one burst: the stream reads them while more
    // arrive behind them, and each event keeps exactly its own text, non-ASCII included.
    void largeFramesInABurstKeepTheirOwnText()
    {
        Fixture f;
        Subscriber reader(f.stream.events());
        QVERIFY(f.connectAndSubscribe());
        // The text names its seq and the repeat count varies from 8000 to 8006, so content or a
        // length taken from a neighbouring frame would show. For seq 1 one repeat is 12 bytes in
        // UTF-8, and 8001 repeats make 96,012 bytes.
        const auto noteOf
            = [](int seq) { return QStringLiteral("é€😀-%1-").arg(seq).repeated(8000 + seq % 7); };
        const auto frameOf = [&](int seq) {
            return QStringLiteral(R"({"type":"event","event":{"type":"log","seq":%1,"note":"%2"}})")
                .arg(seq)
                .arg(noteOf(seq));
        };
        constexpr int count = 40;
        for (int seq = 1; seq <= count; ++seq) {
            // Every third frame is binary, 13 of the 40. Text and binary frames have to share one
            // order, since the check below expects seq to rise without a gap.
            if (seq % 3 == 0)
                f.server.sendBinary(frameOf(seq).toUtf8());
            else
                f.server.sendText(frameOf(seq));
        }
        // The burst is about four megabytes, which can take longer than the macro's default of
        // five seconds on a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(reader.received().size(), count, 20'000);
        for (int seq = 1; seq <= count; ++seq) {
            const RunnerEvent &event = reader.received().at(seq - 1);
            QCOMPARE(seqOf(event), seq);
            QCOMPARE(event.payload()["note"].string(), noteOf(seq));
        }
    }

    void aDroppedSubscriptionIsUnregisteredOnALaterTurn()
    {
        Fixture f;
        // A second, living subscription shows that just the dropped one is removed: the count has
        // to go from 2 to 1, not to 0.
        auto kept = f.stream.events();
        {
            auto dropped = f.stream.events();
            QCOMPARE(f.stream.subscriberCount(), 2);
        }
        QCOMPARE(f.stream.subscriberCount(), 2); // removal is scheduled, not done inside the destructor
        QTRY_COMPARE(f.stream.subscriberCount(), 1);
    }

    void framesTheStreamCannotReadAreDroppedAndTheConnectionStays_data()
    {
        // Rows hold raw bytes because one of them is not valid UTF-8; the flag selects the kind of
        // frame they are sent in.
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("binary");
        QTest::newRow("not JSON") << QByteArray("{oops") << false;
        QTest::newRow("empty text") << QByteArray("") << false;
        QTest::newRow("top-level array") << QByteArray(R"([{"type":"event","event":{}}])") << false;
        QTest::newRow("top-level number") << QByteArray("42") << false;
        QTest::newRow("another envelope type")
            << QByteArray(R"({"type":"hello","event":{"type":"x"}})") << false;
        QTest::newRow("envelope type in other case")
            << QByteArray(R"({"type":"Event","event":{"type":"x"}})") << false;
        QTest::newRow("no envelope type") << QByteArray(R"({"event":{"type":"x"}})") << false;
        QTest::newRow("no event member") << QByteArray(R"({"type":"event"})") << false;
        QTest::newRow("null event") << QByteArray(R"({"type":"event","event":null})") << false;
        // The length is spelled out because the first byte is zero and would otherwise end the
        // string at once.
        QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe", 3) << true;
    }

    void framesTheStreamCannotReadAreDroppedAndTheConnectionStays()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, binary);
        Fixture f;
        QVERIFY(f.connectAndSubscribe());
        if (binary)
            f.server.sendBinary(frame);
        else
            f.server.sendText(QString::fromUtf8(frame));
        QVERIFY(f.send({ eventFrame("marker", 1) }, 1)); // arrives after the bad frame, on the same socket
        // Frames on one WebSocket stay in order, so once the marker is counted the frame before it
        // has been dealt with. A count of 1 shows that it was not counted, and the single attempt
        // below that the marker did not come over a new connection.
        QCOMPARE(f.stream.eventCount(), 1);
        QCOMPARE(f.stream.recent().first().type().wire(), QStringLiteral("marker"));
        QCOMPARE(f.stream.state(), EventStream::State::connected);
        QCOMPARE(f.server.webSocketAttempts(), 1);
    }

    void looseButValidEnvelopesAreAccepted_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("binary");
        QTest::addColumn<QString>("type");
        QTest::newRow("binary envelope")
            << QByteArray(R"({"type":"event","event":{"type":"run_started"}})") << true << "run_started";
        // The event member has to be present and not null, but it needs neither a type nor to be
        // an object. Without a type it reads as unknown.
        QTest::newRow("event without type")
            << QByteArray(R"({"type":"event","event":{"runId":"r1"}})") << false << "unknown";
        QTest::newRow("event that is a bare string")
            << QByteArray(R"({"type":"event","event":"ping"})") << false << "unknown";
        QTest::newRow("extra envelope members")
            << QByteArray(R"({"type":"event","id":7,"event":{"type":"a"}})") << false << "a";
        QTest::newRow("envelope type written with an escape")
            << QByteArray(R"({"type":"event","event":{"type":"a"}})") << false << "a";
    }

    void looseButValidEnvelopesAreAccepted()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, binary);
        QFETCH(QString, type);
        Fixture f;
        QVERIFY(f.connectAndSubscribe());
        if (binary)
            f.server.sendBinary(frame);
        else
            f.server.sendText(QString::fromUtf8(frame));
        QTRY_COMPARE(f.stream.eventCount(), 1);
        QCOMPARE(f.stream.recent().first().type().wire(), type);
    }

    void reconnectWaitsLongerAfterEachFailure()
    {
        Fixture f(1.0); // the upper end of every interval
        f.server.setWebSocketMode(Test::FakeServer::WebSocketMode::Refuse);
        f.stream.connect(f.endpoint());
        // The upper end starts at 500 ms and doubles with each failure in a row. After 16000 it
        // would be 32000, but it is capped at 30000 and stays there.
        const QList<qint64> expected { 500, 1000, 2000, 4000, 8000, 16000, 30000, 30000 };
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(f.backoffWait(), expected.at(i));
            QCOMPARE(f.server.webSocketAttempts(), i + 1);
            f.clock.advance(expected.at(i) - 1);
            QCOMPARE(f.server.webSocketAttempts(), i + 1); // not a moment early
            f.clock.advance(1);
            // A refusal can come so quickly that the connecting state is never seen between two
            // polls, so a further attempt counts as well; for i = 0 that is attempt 2.
            QTRY_VERIFY(
                f.stream.state() == EventStream::State::connecting || f.server.webSocketAttempts() > i + 1);
        }

        // A new endpoint after a long outage keeps the count: its first wait is as long as the last.
        Test::FakeServer other;
        other.acceptWebSockets();
        other.setWebSocketMode(Test::FakeServer::WebSocketMode::Refuse);
        QVERIFY(other.listen());
        f.stream.connect(RunnerEndpoint(other.port()));
        QCOMPARE(f.backoffWait(), 30000);
    }

    void reconnectWaitsNeverDropBelowAQuarterSecond()
    {
        Fixture f(0.0); // the lower end of every interval
        f.server.close(); // nobody listening: the connection is refused
        f.stream.connect(f.endpoint());
        for (int i = 0; i < 4; ++i) {
            // Four failures in a row give 250 each time: the upper end of the interval grows, its
            // lower end does not.
            QCOMPARE(f.backoffWait(), 250);
            f.clock.advance(250);
        }
    }

    void aServerThatClosesAtOnceIsRetriedAtTheShortestWaitWithoutSpinning_data()
    {
        QTest::addColumn<bool>("abort");
        QTest::newRow("closing handshake") << false;
        QTest::newRow("dropped connection") << true;
    }

    void aServerThatClosesAtOnceIsRetriedAtTheShortestWaitWithoutSpinning()
    {
        QFETCH(bool, abort);
        Fixture f(1.0);
        // The server reacts to the subscribe frame, so the stream has had a working connection
        // each time before it loses it.
        QObject::connect(&f.server, &Test::FakeServer::textFrameReceived, &f.server, [&] {
            if (abort)
                f.server.abortClients();
            else
                f.server.closeClients(QWebSocketProtocol::CloseCodeNormal);
        });
        f.stream.connect(f.endpoint());
        for (int cycle = 1; cycle <= 4; ++cycle) {
            // Each connection got its subscribe frame out, so the count of failures starts again.
            QCOMPARE(f.backoffWait(), 500);
            QCOMPARE(f.server.webSocketAttempts(), cycle);
            QTest::qWait(20); // no attempt happens while the injected clock stands still
            QCOMPARE(f.server.webSocketAttempts(), cycle);
            f.clock.advance(500);
        }
    }

    void disconnectEndsABackoffWaitAtOnceAndForGood()
    {
        Fixture f;
        f.server.setWebSocketMode(Test::FakeServer::WebSocketMode::Refuse);
        f.stream.connect(f.endpoint());
        QCOMPARE(f.backoffWait(), 500);
        QSignalSpy states(&f.stream, &EventStream::stateChanged);
        f.stream.disconnect();
        // The wait may give up its timer on a later turn of the event loop, so this is awaited
        // before time is moved.
        QTRY_COMPARE(f.clock.pendingTimers(), 0);
        // Two minutes are well past the longest wait of 30 seconds, so a retry that was still
        // scheduled would fire here.
        f.clock.advance(120'000);
        QTest::qWait(20); // no attempt comes meanwhile
        QCOMPARE(f.server.webSocketAttempts(), 1);
        QCOMPARE(f.stream.state(), EventStream::State::disconnected);
        QCOMPARE(states.size(), 0); // it was already disconnected
    }

    void disconnectClosesWithGoingAway()
    {
        Fixture f;
        CloseCodeRecorder closes(f.server);
        QVERIFY(f.connectAndSubscribe());
        QSignalSpy states(&f.stream, &EventStream::stateChanged);
        f.stream.disconnect();
        // The state changes inside disconnect() itself, although the closing handshake still has
        // to run; the server sees the code some turns later.
        QCOMPARE(f.stream.state(), EventStream::State::disconnected);
        QTRY_COMPARE(closes.codes, QList<int> { 1001 });
        f.stream.disconnect(); // any number of times
        QCOMPARE(states.size(), 1);
        QTest::qWait(20); // no attempt comes meanwhile
        QCOMPARE(f.server.webSocketAttempts(), 1);
    }

    void connectingTwiceToTheSameEndpointChangesNothing()
    {
        Fixture f;
        QVERIFY(f.connectAndSubscribe());
        QSignalSpy states(&f.stream, &EventStream::stateChanged);
        f.stream.connect(f.endpoint());
        QTest::qWait(20); // no second connection comes meanwhile
        QCOMPARE(states.size(), 0);
        QCOMPARE(f.server.webSocketAttempts(), 1);
        QCOMPARE(f.server.connectedClients(), 1);

        // The same holds during a wait between attempts.
        f.server.setWebSocketMode(Test::FakeServer::WebSocketMode::Refuse);
        f.server.abortClients();
        // backoffWait() gives -1 if no wait was scheduled, so this also makes sure that there is
        // one to disturb.
        QVERIFY(f.backoffWait() > 0);
        // Asking for the same endpoint again must not cut the wait short: the one attempt and the
        // one pending timer have to stay as they are.
        f.stream.connect(f.endpoint());
        QTest::qWait(20); // no attempt before the backoff ends
        QCOMPARE(f.server.webSocketAttempts(), 1);
        QCOMPARE(f.clock.pendingTimers(), 1);
    }

    void aNewPortReconnectsAndKeepsEverything()
    {
        Fixture f;
        CloseCodeRecorder oldCloses(f.server);
        Subscriber subscriber(f.stream.events());
        QVERIFY(f.connectAndSubscribe());
        QVERIFY(f.send({ eventFrame("before", 1) }, 1));

        Test::FakeServer moved;
        moved.acceptWebSockets();
        QVERIFY(moved.listen());
        QSignalSpy states(&f.stream, &EventStream::stateChanged);
        f.stream.connect(RunnerEndpoint(moved.port()));
        QTRY_COMPARE(moved.receivedTextFrames(), QStringList { subscribeFrame });
        QTRY_COMPARE(oldCloses.codes, QList<int> { 1001 });
        // A move shows as a full cycle through disconnected, so a listener that watches only the
        // state still notices the break.
        QCOMPARE(states.size(), 3);
        QCOMPARE(states.at(0).at(0).value<EventStream::State>(), EventStream::State::disconnected);
        QCOMPARE(states.at(1).at(0).value<EventStream::State>(), EventStream::State::connecting);
        QCOMPARE(states.at(2).at(0).value<EventStream::State>(), EventStream::State::connected);

        moved.sendText(eventFrame("after", 2));
        QTRY_COMPARE(subscriber.received().size(), 2);
        QCOMPARE(subscriber.received().last().type().wire(), QStringLiteral("after"));
        // Both totals span the two connections, with one event from the old port and one from the
        // new.
        QCOMPARE(f.stream.eventCount(), 2);
        QCOMPARE(f.stream.recent().size(), 2);
        QCOMPARE(f.stream.subscriberCount(), 1);
    }

    // Whoever keeps live state learns of every gap in the events: a dropped socket, a refused
    // attempt in between, a new endpoint; never of the first connection.
    void resumedFollowsEachConnectionAfterTheFirst()
    {
        Fixture f(1.0);
        QStringList log;
        QObject::connect(&f.stream, &EventStream::stateChanged, &f.stream, [&](EventStream::State state) {
            if (state == EventStream::State::connected)
                log.append(QStringLiteral("connected"));
        });
        QObject::connect(
            &f.stream, &EventStream::resumed, &f.stream, [&] { log.append(QStringLiteral("resumed")); });
        QVERIFY(f.connectAndSubscribe());
        QCOMPARE(log, QStringList { QStringLiteral("connected") });

        f.server.setWebSocketMode(Test::FakeServer::WebSocketMode::Refuse);
        f.server.abortClients();
        // The first connection got its subscribe frame out, so the failures are counted from the
        // start: 500 after the drop, then 1000 after the refusal.
        QCOMPARE(f.backoffWait(), 500);
        f.clock.advance(500);
        QCOMPARE(f.backoffWait(), 1000); // refused: no connection, nothing said
        f.server.setWebSocketMode(Test::FakeServer::WebSocketMode::Accept);
        f.clock.advance(1000);
        // One entry from the first connection plus two from the second. resumed has to come after
        // the state change, so that its listener finds the stream already connected.
        QTRY_COMPARE(log.size(), 3);
        QCOMPARE(log.mid(1), (QStringList { QStringLiteral("connected"), QStringLiteral("resumed") }));

        Test::FakeServer moved;
        moved.acceptWebSockets();
        QVERIFY(moved.listen());
        f.stream.connect(RunnerEndpoint(moved.port()));
        QTRY_COMPARE(log.size(), 5);
        QCOMPARE(log.last(), QStringLiteral("resumed"));
        QCOMPARE(f.stream.state(), EventStream::State::connected);
    }

    void aSilentServerKeepsTheConnectionWithoutTimersOrRetries()
    {
        Fixture f;
        QVERIFY(f.connectAndSubscribe());
        QTest::qWait(50); // nothing drops the connection meanwhile
        QCOMPARE(f.stream.state(), EventStream::State::connected);
        // The handshake timeout has to be gone once the stream is connected; a timer left behind
        // could cut off a server that merely has nothing to say.
        QCOMPARE(f.clock.pendingTimers(), 0);
        QCOMPARE(f.server.webSocketAttempts(), 1);
    }

    void aStalledHandshakeTimesOutAndIsRetried()
    {
        Fixture f;
        f.server.setWebSocketMode(Test::FakeServer::WebSocketMode::Stall);
        f.stream.connect(f.endpoint());
        QTRY_COMPARE(f.server.webSocketAttempts(), 1);
        QCOMPARE(f.stream.state(), EventStream::State::connecting);
        // While connecting, the next timer on the clock is the handshake limit. When it runs out
        // the attempt counts as a first failure, so the usual wait of 500 follows.
        QCOMPARE(f.clock.nextTimerIn(), EventStream::handshakeTimeout.count());
        f.clock.advance(EventStream::handshakeTimeout.count());
        QCOMPARE(f.backoffWait(), 500);
        f.clock.advance(500);
        QTRY_COMPARE(f.server.webSocketAttempts(), 2);
    }

    void aHugeFrameDropsTheConnectionWithoutReadingIt()
    {
        Test::ManualClock clock;
        Test::FixedRandom random(1.0);
        HugeFrameServer server;
        EventStream stream(clock, random);
        stream.connect(RunnerEndpoint(server.port()));
        QTRY_COMPARE(server.connections, 1);
        // The same condition as in Fixture::backoffWait(), written out because this test brings
        // its own server.
        QTRY_VERIFY(stream.state() == EventStream::State::disconnected && clock.pendingTimers() == 1);
        QCOMPARE(clock.nextTimerIn(), 500); // it got as far as subscribing
        QCOMPARE(stream.eventCount(), 0);
        clock.advance(500);
        QTRY_COMPARE(server.connections, 2);
    }

    void theStreamMayBeDestroyedFromItsOwnHandler()
    {
        Test::ManualClock clock;
        Test::FixedRandom random;
        Test::FakeServer server;
        server.acceptWebSockets();
        QVERIFY(server.listen());
        CloseCodeRecorder closes(server);
        auto stream = std::make_unique<EventStream>(clock, random);
        Subscriber subscriber(stream->events());
        int calls = 0;
        stream->setOnEvent([&](const RunnerEvent &) {
            ++calls;
            // This destroys the stream while it is still inside the call to this handler, so the
            // stream must not touch its own members once the handler returns.
            stream.reset();
        });
        stream->connect(RunnerEndpoint(server.port()));
        QTRY_COMPARE(server.receivedTextFrames().size(), 1);
        server.sendText(eventFrame("a", 1));
        // This frame may already have been received when the handler for the first one destroys
        // the stream, and it must not lead to a second call.
        server.sendText(eventFrame("b", 2));
        QTRY_VERIFY(!stream);
        // Destruction has to close the socket in the same way as disconnect(), with the going-away
        // code.
        QTRY_COMPARE(closes.codes, QList<int> { 1001 });
        QTest::qWait(20); // no further call comes meanwhile
        QCOMPARE(calls, 1);
        QVERIFY(subscriber.received().isEmpty()); // the stream went before it served anyone
    }

    void destroyingTheStreamDuringABackoffEndsTheLoop()
    {
        Test::ManualClock clock;
        Test::FixedRandom random;
        Test::FakeServer server;
        server.acceptWebSockets();
        server.setWebSocketMode(Test::FakeServer::WebSocketMode::Refuse);
        QVERIFY(server.listen());
        auto stream = std::make_unique<EventStream>(clock, random);
        stream->connect(RunnerEndpoint(server.port()));
        QTRY_VERIFY(stream->state() == EventStream::State::disconnected && clock.pendingTimers() == 1);
        QCOMPARE(server.webSocketAttempts(), 1);
        stream.reset();
        // The timer has to go with the stream, or moving the clock on by a minute, twice the
        // longest wait, would wake a loop whose stream no longer exists.
        QTRY_COMPARE(clock.pendingTimers(), 0);
        clock.advance(60'000);
        QCOMPARE(server.webSocketAttempts(), 1);
    }

    void disconnectFromTheModelHandlerStopsDelivery()
    {
        Fixture f;
        int calls = 0;
        f.stream.setOnEvent([&](const RunnerEvent &) {
            ++calls;
            f.stream.disconnect();
        });
        QVERIFY(f.connectAndSubscribe());
        f.server.sendText(eventFrame("a", 1));
        f.server.sendText(eventFrame("b", 2));
        // Here the stream stays alive, so it has to notice after the handler that it was
        // disconnected and leave the second frame undelivered. The check for pending timers below
        // adds that a requested disconnect is not retried like a failure.
        QTRY_COMPARE(calls, 1);
        QTest::qWait(20); // no further call comes meanwhile
        QCOMPARE(calls, 1);
        QCOMPARE(f.stream.state(), EventStream::State::disconnected);
        QCOMPARE(f.clock.pendingTimers(), 0);
    }
};

PELORIN_TEST(tst_EventStream)
#include "tst_EventStream.moc"
