/*
 * Drives the fake server over real loopback connections, with Qt's HTTP and WebSocket clients and
 * raw TCP sockets as peers. Each test starts a server of its own, reads the port back from it, and
 * sets a route or WebSocket mode before the request that needs it. It then compares what the
 * client saw with what the server recorded. The clients work asynchronously, so the checks wait
 * through signal spies and QTRY macros, which keep the event loop running.
 */
#include "FakeServer.h"
#include "TestRegistry.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

using namespace Pelorin;
using Pelorin::Test::FakeRequest;
using Pelorin::Test::FakeResponse;
using Pelorin::Test::FakeServer;

// The fake's subtle parts: WebSocket and HTTP on one port (the handshake must reach the WebSocket
// server unread), concurrent connections, and keep-alive.
class tst_FakeServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void webSocketAndHttpShareThePort()
    {
        FakeServer server;
        QVERIFY(server.listen());
        server.acceptWebSockets("/events");
        server.route("GET", "/api/health", FakeResponse::json(R"({"status":"ok"})"));

        QWebSocket client;
        // Made before open(), so that the signal can't come before anyone listens.
        QSignalSpy connected(&server, &FakeServer::clientConnected);
        client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/events").arg(server.port())));
        QVERIFY(connected.wait(5000));
        QCOMPARE(server.connectedClients(), 1);
        // The server may count the client before the client has read the handshake's answer, so
        // its own state is waited for separately.
        QTRY_COMPARE(client.state(), QAbstractSocket::ConnectedState);

        client.sendTextMessage(R"({"type":"subscribe"})");
        client.sendBinaryMessage("\x01\x02");
        QTRY_COMPARE(server.receivedTextFrames(), QStringList { R"({"type":"subscribe"})" });
        QTRY_COMPARE(server.receivedBinaryFrames().size(), 1);

        QSignalSpy received(&client, &QWebSocket::textMessageReceived);
        server.sendText(QStringLiteral("hello"));
        QVERIFY(received.wait(5000));
        QCOMPARE(received.first().first().toString(), QStringLiteral("hello"));

        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(server.url("/api/health"))));
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->readAll(), QByteArray(R"({"status":"ok"})"));

        QSignalSpy disconnected(&client, &QWebSocket::disconnected);
        server.closeClients(QWebSocketProtocol::CloseCodeGoingAway);
        QVERIFY(disconnected.wait(5000));
        // Read on the client: the code shows that a close frame arrived, not merely that the
        // connection dropped.
        QCOMPARE(client.closeCode(), QWebSocketProtocol::CloseCodeGoingAway);
        QTRY_COMPARE(server.connectedClients(), 0);
    }

    void refusedAndStalledUpgradesNeverConnect()
    {
        FakeServer server;
        QVERIFY(server.listen());
        server.acceptWebSockets("/events");
        const QUrl url(QStringLiteral("ws://127.0.0.1:%1/events").arg(server.port()));

        server.setWebSocketMode(FakeServer::WebSocketMode::Refuse);
        QWebSocket refused;
        // QWebSocket::error names both a getter and a signal; the overload picks the signal.
        QSignalSpy refusedError(&refused, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error));
        refused.open(url);
        QVERIFY(refusedError.wait(5000));
        // A refused upgrade counts as an attempt too, which is why the stalled one below makes
        // two.
        QCOMPARE(server.webSocketAttempts(), 1);

        server.setWebSocketMode(FakeServer::WebSocketMode::Stall);
        QWebSocket stalled;
        stalled.open(url);
        QTRY_COMPARE(server.webSocketAttempts(), 2);
        // That nothing happens can't be polled for, as the checks below would hold from the start.
        // So the server gets a fixed time in which it could wrongly accept.
        QTest::qWait(200); // the stalled socket is not accepted meanwhile
        QCOMPARE(stalled.state(), QAbstractSocket::ConnectingState);
        QCOMPARE(server.connectedClients(), 0);
    }

    void slowAnswerDoesNotHoldBackOtherConnections()
    {
        FakeServer server;
        QVERIFY(server.listen());
        server.route("GET", "/slow", FakeResponse::json("1").withDelay(3000));
        server.route("GET", "/fast", FakeResponse::json("2"));
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> slow(network.get(QNetworkRequest(server.url("/slow"))));
        // The fast request goes out only once the server holds the slow one; otherwise it might
        // simply be served first.
        QTRY_COMPARE(server.requestCount(), 1);
        std::unique_ptr<QNetworkReply> fast(network.get(QNetworkRequest(server.url("/fast"))));
        // Shorter than the slow answer's 3000 ms: a server that took its connections one after the
        // other would run into this timeout.
        QTRY_VERIFY_WITH_TIMEOUT(fast->isFinished(), 2000);
        QVERIFY(!slow->isFinished());
        QCOMPARE(fast->readAll(), QByteArray("2"));
    }

    void keepAliveReusesTheConnectionAndBodiesArriveWhole()
    {
        FakeServer server;
        QVERIFY(server.listen());
        server.route(
            "POST", "/echo", [](const FakeRequest &request) { return FakeResponse::json(request.body); });
        QNetworkAccessManager network;
        // Too large to count on arriving in one read, so both sides have to gather the body from
        // pieces.
        const QByteArray big(200'000, 'x');
        for (int i = 0; i < 3; ++i) {
            QNetworkRequest request(server.url("/echo"));
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            std::unique_ptr<QNetworkReply> reply(network.post(request, big));
            // Each answer is awaited before the next request. Requests under way together would
            // make the client open further connections, and the count below would no longer be
            // one.
            QTRY_VERIFY(reply->isFinished());
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            QCOMPARE(reply->readAll().size(), big.size());
        }
        QCOMPARE(server.connectionCount(), 1);
        QCOMPARE(server.requests().at(2).body, big);
    }

    void requestRecordKeepsRawAndDecodedForms()
    {
        FakeServer server;
        QVERIFY(server.listen());
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(socket.waitForConnected(5000));
        // Written by hand so that exactly these bytes arrive, with escapes, a plus sign, a key
        // without a value and a header name in mixed case.
        socket.write("GET /api/runs/a%2Fb%20c?b=2&a=x+y%26z&flag HTTP/1.1\r\nHost: x\r\nX-Token: T\r\n\r\n");
        QTRY_COMPARE(server.requestCount(), 1);
        const FakeRequest request = server.lastRequest();
        QCOMPARE(request.rawPath, QByteArray("/api/runs/a%2Fb%20c"));
        // Decoded, the escaped slash looks like a separator: "a%2Fb%20c" is one segment in rawPath
        // but reads as two here.
        QCOMPARE(request.path, QStringLiteral("/api/runs/a/b c"));
        // The query is split before it is decoded. Done the other way round, the %26 would become
        // a separator and cut the value off after "x y".
        QCOMPARE(request.queryValue("a"), QStringLiteral("x y&z"));
        QCOMPARE(request.queryValue("flag"), QStringLiteral(""));
        // Only isNull() can show that a key is missing, since a null QString compares equal to an
        // empty one.
        QVERIFY(request.queryValue("missing").isNull());
        QCOMPARE(request.header("x-token"), QByteArray("T"));
        QTRY_VERIFY(socket.bytesAvailable() > 0 || socket.waitForReadyRead(100));
        // No route was set, so the answer is a 404; the request is recorded all the same.
        QVERIFY(socket.readAll().startsWith("HTTP/1.1 404 Not Found\r\n"));
    }

    void closedServerRefusesAndDropsItsClients()
    {
        FakeServer server;
        QVERIFY(server.listen());
        server.acceptWebSockets("/events");
        QWebSocket client;
        client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/events").arg(server.port())));
        QTRY_COMPARE(server.connectedClients(), 1);
        // These requests get no answer, so only close() can end them.
        server.route("GET", "/hang", FakeResponse::neverAnswer());
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> first(network.get(QNetworkRequest(server.url("/hang"))));
        std::unique_ptr<QNetworkReply> second(network.get(QNetworkRequest(server.url("/hang"))));
        QTRY_COMPARE(server.requestCount(), 3); // the upgrade and both requests

        QSignalSpy disconnected(&client, &QWebSocket::disconnected);
        server.close();
        QVERIFY(disconnected.wait(5000));
        // Both replies must end with an error instead of hanging on a server that is gone.
        QTRY_VERIFY(first->isFinished() && second->isFinished());
        QVERIFY(first->error() != QNetworkReply::NoError);
        QVERIFY(second->error() != QNetworkReply::NoError);
    }

    // A runner that died leaves nobody at its port: on a busy machine another process's server
    // asking for any free port must not get it and answer in its place.
    void closedServerKeepsItsPortFromOthers()
    {
        FakeServer server;
        QVERIFY(server.listen());
        const quint16 port = server.port();
        server.close();

        QTcpSocket other;
        // The bind asks for the port exclusively and must fail, although the server has been
        // closed.
        QVERIFY(!other.bind(QHostAddress(QHostAddress::LocalHost), port, QAbstractSocket::DontShareAddress));
        QTcpSocket client;
        QSignalSpy failed(&client, &QAbstractSocket::errorOccurred);
        client.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        QVERIFY(failed.wait(5000));
        // The port is held but nobody listens on it, so a client is refused rather than left
        // waiting or answered.
        QCOMPARE(client.error(), QAbstractSocket::ConnectionRefusedError);

        // A runner started again on its port, and the same one.
        FakeServer again;
        // `server` still exists here, closed: holding the port must not keep another fake server
        // from listening on it. Once that one is closed too, the first can take the port back.
        QVERIFY(again.listen(port));
        again.close();
        QVERIFY(server.listen(port));
        QCOMPARE(server.port(), port);
    }
};

PELORIN_TEST(tst_FakeServer)
#include "tst_FakeServer.moc"
