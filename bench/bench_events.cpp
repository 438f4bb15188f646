// Events per second from a fake runner over loopback: through EventStream to five subscribers,
// against a bare QWebSocket that receives and parses the same frames, in the same run. The server
// writes each batch as prebuilt bytes, so what is measured is the receiving side. Targets: the
// stream within 1.2x of the bare receive's time (in an optimised build), and at least 50,000 events
// per second reaching every subscriber.
//
// A second run puts the application model's handler behind the stream (a burst of progress events
// from a ready runner) against a stream with no handler: within 1.2x, with the activity requests the
// bursts caused.
#include "AppModel/AppModel.h"
#include "BenchMode.h"
#include "FakeServer.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerAuth.h"
#include "Shared/JSONValue.h"

#include <QTemporaryDir>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <benchmark/benchmark.h>
#include <ctime>

using namespace Pelorin;

namespace {

constexpr int framesPerBatch = 20'000;
constexpr int subscriberCount = 5;

// A WebSocket peer that answers the handshake, then writes the prebuilt frames it is handed.
class FrameServer : public QObject
{
public:
    FrameServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                QObject::connect(
                    socket, &QTcpSocket::readyRead, socket, [this, socket] { handshake(socket); });
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QList<QTcpSocket *> clients;

private:
    void handshake(QTcpSocket *socket)
    {
        if (clients.contains(socket)) {
            socket->readAll(); // the subscribe frame
            return;
        }
        const QByteArray request = socket->peek(socket->bytesAvailable());
        if (!request.contains("\r\n\r\n"))
            return;
        socket->read(request.indexOf("\r\n\r\n") + 4);
        QByteArray key;
        for (const QByteArray &line : request.split('\n')) {
            if (line.toLower().startsWith("sec-websocket-key:"))
                key = line.mid(line.indexOf(':') + 1).trimmed();
        }
        const QByteArray accept = QCryptographicHash::hash(
            QByteArray(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"), QCryptographicHash::Sha1)
                                      .toBase64();
        socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Accept: "
            + accept + "\r\n\r\n");
        clients.append(socket);
    }

    QTcpServer m_server;
};

// framesPerBatch small event envelopes as unmasked text frames, as the runner sends them.
QByteArray batchOfFrames()
{
    QByteArray bytes;
    for (int i = 0; i < framesPerBatch; ++i) {
        const QByteArray payload
            = R"({"type":"event","event":{"type":"run_progress","runId":"run-1","projectId":"p-1","seq":)"
            + QByteArray::number(i) + "}}";
        bytes.append(char(0x81));
        if (payload.size() < 126) {
            bytes.append(char(payload.size()));
        } else {
            bytes.append(char(126));
            bytes.append(char(payload.size() >> 8));
            bytes.append(char(payload.size() & 0xff));
        }
        bytes.append(payload);
    }
    return bytes;
}

qint64 mainThreadCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

template<typename Done> void runUntil(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

struct CountingSubscriber
{
    explicit CountingSubscriber(EventStream::Subscription s)
        : subscription(std::move(s))
    {
        [](std::shared_ptr<qint64> count, EventStream::Subscription *subscription) -> QCoro::Task<> {
            while (auto event = co_await subscription->next())
                ++*count;
        }(count, &subscription);
    }
    std::shared_ptr<qint64> count = std::make_shared<qint64>(0);
    EventStream::Subscription subscription;
};

// A bare QWebSocket that parses every text frame, as the reference.
struct BareReceiver
{
    explicit BareReceiver(quint16 port)
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
            if (const auto value = JSONValue::parse(text.toUtf8()); value && value->isObject())
                ++parsed;
        });
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/events").arg(port)));
    }
    QWebSocket socket;
    qint64 parsed = 0;
};

// The two receivers take turns on the same server, batch by batch, so a change in the machine's
// load hits both alike; the ratio of their times is the stream's cost over the bare receive.
void BM_EventStreamAgainstBareReceive(benchmark::State &state)
{
    FrameServer server;
    BareReceiver bare(server.port());
    runUntil(
        [&] { return bare.socket.state() == QAbstractSocket::ConnectedState && server.clients.size() == 1; });

    EventStream stream;
    std::vector<std::unique_ptr<CountingSubscriber>> subscribers;
    for (int i = 0; i < subscriberCount; ++i)
        subscribers.push_back(std::make_unique<CountingSubscriber>(stream.events()));
    stream.connect(RunnerEndpoint(server.port()));
    runUntil([&] { return stream.state() == EventStream::State::connected && server.clients.size() == 2; });
    auto allDelivered = [&](qint64 expected) {
        return stream.eventCount() >= expected
            && std::all_of(subscribers.begin(), subscribers.end(),
                [expected](const auto &s) { return *s->count >= expected; });
    };

    const QByteArray frames = batchOfFrames();
    qint64 expected = 0;
    qint64 bareNs = 0;
    qint64 streamNs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        expected += framesPerBatch;
        timer.start();
        server.clients.at(0)->write(frames);
        runUntil([&] { return bare.parsed >= expected; });
        bareNs += timer.nsecsElapsed();

        timer.start();
        server.clients.at(1)->write(frames);
        runUntil([&] { return allDelivered(expected) || stream.state() != EventStream::State::connected; });
        streamNs += timer.nsecsElapsed();
        if (!allDelivered(expected)) {
            state.SkipWithError("a subscriber lost events, or the stream dropped the connection");
            return;
        }
    }
    const double events = double(expected);
    state.counters["bare_events_per_s"] = events / (double(bareNs) / 1e9);
    state.counters["stream_events_per_s"] = events / (double(streamNs) / 1e9);
    state.counters["stream_over_bare_time"] = double(streamNs) / double(bareNs);
    stream.disconnect();
}

BENCHMARK(BM_EventStreamAgainstBareReceive)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(Bench::minTime(3.0));

void BM_ModelHandlerAgainstStreamAlone(benchmark::State &state)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    Test::FakeServer runner;
    runner.route("GET", QStringLiteral("/api/health"), Test::FakeResponse::json(R"({"status":"ok"})"));
    for (const char *path : { "/api/active", "/api/app-testing/active", "/api/beta-testing/active" })
        runner.route(
            "GET", QString::fromLatin1(path), Test::FakeResponse::json(R"({"activeRuns":["run-1"]})"));
    runner.route(
        "GET", QStringLiteral("/api/notifications"), Test::FakeResponse::json(R"({"unreadCount":0})"));
    runner.listen();

    AppModel::Dependencies deps;
    deps.defaults = &defaults;
    deps.supervisor.defaultPort = runner.port();
    deps.supervisor.storedConnectionMode = [] { return QStringLiteral("attachOnly"); };
    AppModel model(std::move(deps));
    model.auth().tokenBox()->setValue(QStringLiteral("token"));
    model.auth().setState(RunnerAuth::State::signedIn(QStringLiteral("bench")));
    model.launch();
    runUntil([&] { return model.isRunnerReady(); });
    model.events().disconnect(); // the burst arrives on the server below

    FrameServer server;
    EventStream alone;
    alone.connect(RunnerEndpoint(server.port()));
    runUntil([&] { return alone.state() == EventStream::State::connected && server.clients.size() == 1; });
    model.events().connect(RunnerEndpoint(server.port()));
    runUntil([&] {
        return model.events().state() == EventStream::State::connected && server.clients.size() == 2;
    });

    const QByteArray frames = batchOfFrames();
    const auto activityRequests = [&] {
        const auto requests = runner.requests();
        return std::count_if(requests.begin(), requests.end(),
            [](const Test::FakeRequest &request) { return request.rawPath == "/api/active"; });
    };
    const auto requestsBefore = activityRequests();
    qint64 expected = 0;
    qint64 aloneNs = 0;
    qint64 modelNs = 0;
    qint64 aloneCpuNs = 0;
    qint64 modelCpuNs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        expected += framesPerBatch;
        timer.start();
        qint64 cpuStart = mainThreadCpuNs();
        server.clients.at(0)->write(frames);
        runUntil([&] { return alone.eventCount() >= expected; });
        aloneNs += timer.nsecsElapsed();
        aloneCpuNs += mainThreadCpuNs() - cpuStart;

        timer.start();
        cpuStart = mainThreadCpuNs();
        server.clients.at(1)->write(frames);
        runUntil([&] { return model.events().eventCount() >= expected; });
        modelNs += timer.nsecsElapsed();
        modelCpuNs += mainThreadCpuNs() - cpuStart;
    }
    const double batches = double(expected / framesPerBatch);
    state.counters["model_over_stream_time"] = double(modelNs) / double(aloneNs);
    // The same on the main thread's processor time: on a busy machine the model's requests wake
    // the network thread, which preempts the main thread and stretches the elapsed time alone.
    state.counters["model_over_stream_cpu"] = double(modelCpuNs) / double(aloneCpuNs);
    state.counters["activity_requests_per_batch"] = double(activityRequests() - requestsBefore) / batches;
    state.counters["events_per_batch"] = framesPerBatch;
    alone.disconnect();
    model.events().disconnect();
}

BENCHMARK(BM_ModelHandlerAgainstStreamAlone)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(Bench::minTime(3.0));

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
