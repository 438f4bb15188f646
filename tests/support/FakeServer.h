#pragma once
// An in-process HTTP/1.1 and WebSocket server on 127.0.0.1 that tests talk to in place of the
// runner or the cloud. Main thread only; everything it does happens in the event loop.
//
//   Test::FakeServer server;
//   QVERIFY(server.listen());                                   // random port; listen(3847) for a fixed one
//   server.route("GET", "/api/runs", Test::FakeResponse::json(R"([{"id":"r1"}])"));
//   server.route("POST", "/api/runs", [](const Test::FakeRequest &request) {
//       return Test::FakeResponse::json(request.body, 201);     // echo
//   });
//   server.routePrefix("GET", "/artifacts/", handler);          // any path that starts with it
//   ... server.requests().last().header("authorization") ...
//
// HTTP: routes match the method ("*" for any) and the RAW request path (still percent-encoded,
// without the query), so "/api/runs/a%2Fb" and "/api/runs/a/b" are different routes. Exact routes
// win over prefix routes; among prefix routes the longest prefix wins; otherwise the fallback
// answers (404 with an empty body unless setFallback() replaces it). Keep-alive is the default;
// request bodies are read by Content-Length (chunked request bodies are not supported). Every
// connection is served independently, one request at a time, so concurrent clients work.
//
// WebSocket, on the same port: acceptWebSockets("/events") makes GET upgrade requests for that
// path WebSocket connections (they are recorded in requests() too). setWebSocketMode() refuses them
// (an HTTP 503 answer, then close) or stalls them (the TCP connection is accepted, the handshake
// never answered). Connected clients are numbered in connection order from 0; pushing and closing
// take an index, or -1 for all.
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <QWebSocketProtocol>
#include <functional>
#include <memory>

class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace Pelorin::Test {

class ReservedPort;

struct FakeRequest
{
    QByteArray method;
    QByteArray rawPath; // as on the request line, without the query; percent-encoded
    QString path; // rawPath percent-decoded (UTF-8)
    QByteArray rawQuery; // the text after "?", empty when there was none
    bool hasQuery = false;
    QList<std::pair<QString, QString>> query; // decoded, in the order sent
    QList<std::pair<QByteArray, QByteArray>> headers; // in the order sent, names as sent
    QByteArray body;
    int connection = 0; // number of the TCP connection that carried it, from 1

    // Case-insensitive; the first header of that name, or a null QByteArray.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
    // The first query item of that name, or a null QString.
    QString queryValue(const QString &name) const;
};

struct FakeResponse
{
    enum class Kind {
        Http, // status line, headers, body
        Raw, // `raw` written as is, then the connection closes
        Close, // the connection closes without an answer
        Never, // no answer ever; the connection stays open
        Held, // no answer until the test releases it (FakeServer::release)
        Streamed, // the head at once (chunked), then the chunks the test pushes (FakeServer::pushChunk)
    };

    Kind kind = Kind::Http;
    int status = 200;
    QByteArray reason; // empty: the standard phrase
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body; // "Content-Length" is added unless a header sets it
    int delayMs = 0; // real time before the answer (or the close) goes out
    QByteArray raw;
    bool closeAfter = false; // Http: the connection closes once the answer is out

    // A body shorter than a Content-Length header set by the test leaves the client waiting for
    // the rest (the connection stays open and silent), or, with thenClose(), sees it drop mid-body.

    static FakeResponse json(QByteArray body, int status = 200);
    static FakeResponse text(QByteArray body, int status = 200, QByteArray contentType = "text/plain");
    static FakeResponse empty(int status); // no body; a 204 also gets no Content-Length
    static FakeResponse rawBytes(QByteArray bytes);
    static FakeResponse closeWithoutAnswer();
    static FakeResponse neverAnswer();
    static FakeResponse held();
    // A chunked body that stays open: the test pushes its chunks, then ends or drops it.
    static FakeResponse streamed(int status = 200, QByteArray contentType = "text/event-stream");

    FakeResponse &withHeader(QByteArray name, QByteArray value);
    FakeResponse &withDelay(int ms);
    FakeResponse &withReason(QByteArray phrase);
    FakeResponse &thenClose();
};

class FakeServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<FakeResponse(const FakeRequest &)>;
    enum class WebSocketMode { Accept, Refuse, Stall };

    explicit FakeServer(QObject *parent = nullptr);
    ~FakeServer() override;

    // 127.0.0.1 only. False when the port cannot be bound.
    bool listen(quint16 port = 0);
    // Another loopback address (127.0.0.2: another host for the client, needing no name lookup).
    bool listenOn(const QHostAddress &address, quint16 port = 0);
    quint16 port() const;
    QString baseUrl() const; // "http://<address>:<port>", 127.0.0.1 unless listenOn() said otherwise
    QUrl url(const QString &path) const; // baseUrl() + path (path given encoded)
    // Stops listening and drops every connection, HTTP and WebSocket (a runner that died). The
    // loopback port stays held, so a connection to it is refused rather than reaching whatever
    // server of another process would get the port next; listening again lets it go.
    void close();
    // Drops every open connection but keeps listening.
    void dropConnections();

    // --- HTTP -----------------------------------------------------------------------------
    void route(const QByteArray &method, const QString &rawPath, Handler handler);
    void route(const QByteArray &method, const QString &rawPath, FakeResponse response);
    void routePrefix(const QByteArray &method, const QString &rawPrefix, Handler handler);
    void routePrefix(const QByteArray &method, const QString &rawPrefix, FakeResponse response);
    void setFallback(Handler handler);
    void clearRoutes();
    // Every answer a route gives passes through `filter` first (a test that rewrites every reply).
    void setAnswerFilter(std::function<FakeResponse(const FakeRequest &, FakeResponse)> filter)
    {
        m_answerFilter = std::move(filter);
    }

    // Every request received, HTTP and WebSocket upgrade, in arrival order.
    QList<FakeRequest> requests() const { return m_requests; }
    qsizetype requestCount() const { return m_requests.size(); }
    FakeRequest lastRequest() const { return m_requests.isEmpty() ? FakeRequest {} : m_requests.last(); }
    void clearRequests() { m_requests.clear(); }
    // TCP connections accepted so far.
    int connectionCount() const { return m_connectionCount; }

    // Requests answered with FakeResponse::held(), numbered from 0 in arrival order. release() sends
    // the answer of one of them, in any order; a request whose connection has gone (the client
    // cancelled it) is skipped. False when `index` names no held request or it was released before.
    int heldCount() const { return int(m_held.size()); }
    FakeRequest heldRequest(int index) const;
    // Whether the client still waits for held request `index` (false once it cancelled it).
    bool isHeldOpen(int index) const;
    bool release(int index, const FakeResponse &response);
    // Requests it keeps unanswered on purpose (neverAnswer(), held() and not yet released) whose
    // client is still connected: those a wait for every answer must not wait for.
    int keptWaiting() const;

    // Answers given with FakeResponse::streamed(), numbered from 0 in arrival order. pushChunk() sends
    // bytes as one chunk; endStream() ends the body properly; dropStream() cuts the connection
    // mid-body. False when `index` names no open stream (the client may have gone).
    int streamCount() const { return int(m_streams.size()); }
    bool pushChunk(int index, const QByteArray &bytes);
    bool endStream(int index);
    bool dropStream(int index);

    // --- WebSocket ------------------------------------------------------------------------
    void acceptWebSockets(const QString &rawPath = QStringLiteral("/events"));
    void setWebSocketMode(WebSocketMode mode) { m_webSocketMode = mode; }
    // Upgrade requests received for a WebSocket path, whatever the mode.
    int webSocketAttempts() const { return m_webSocketAttempts; }
    // The sockets open now, on `rawPath` only when one is given.
    int connectedClients(const QString &rawPath = {}) const;
    // Each open socket's path and peer port, for a failure's message.
    QStringList connectedClientNames() const;

    QStringList receivedTextFrames() const { return m_textFrames; }
    QList<QByteArray> receivedBinaryFrames() const { return m_binaryFrames; }
    void clearReceivedFrames();

    void sendText(const QString &text, int client = -1);
    void sendBinary(const QByteArray &bytes, int client = -1);
    void closeClients(QWebSocketProtocol::CloseCode code = QWebSocketProtocol::CloseCodeNormal,
        const QString &reason = {}, int client = -1);
    // Drops clients' TCP connections without a closing handshake.
    void abortClients(int client = -1);

Q_SIGNALS:
    void requestReceived();
    void clientConnected();
    // A WebSocket client has connected; its requestUrl() and request() tell the path, query and
    // headers of its handshake. The socket belongs to the server.
    void webSocketOpened(QWebSocket *socket);
    void clientDisconnected();
    void textFrameReceived(const QString &text);
    void binaryFrameReceived(const QByteArray &bytes);

private:
    struct Connection;
    struct Route
    {
        QByteArray method;
        QString path;
        bool prefix = false;
        Handler handler;
    };

    void onNewConnection();
    void process(Connection *connection);
    void answer(Connection *connection, const FakeRequest &request, const FakeResponse &response);
    void finishAnswer(Connection *connection, bool closeAfter);
    void removeConnection(Connection *connection);
    void handOver(Connection *connection);
    void onWebSocketConnected();
    Handler findHandler(const FakeRequest &request) const;
    QList<QWebSocket *> targets(int client) const;

    struct Held
    {
        QPointer<Connection> connection;
        FakeRequest request;
        bool released = false;
    };

    QTcpServer m_server;
    std::unique_ptr<ReservedPort> m_closedPort;
    QWebSocketServer *m_webSockets = nullptr;
    QList<Held> m_held;
    QList<QPointer<Connection>> m_streams;
    QList<Route> m_routes;
    Handler m_fallback;
    std::function<FakeResponse(const FakeRequest &, FakeResponse)> m_answerFilter;
    QList<FakeRequest> m_requests;
    QList<Connection *> m_connections;
    int m_connectionCount = 0;

    QStringList m_webSocketPaths;
    WebSocketMode m_webSocketMode = WebSocketMode::Accept;
    int m_webSocketAttempts = 0;
    QList<QPointer<QWebSocket>> m_clients;
    QList<QPointer<QTcpSocket>> m_upgrading; // handed to the WebSocket server, handshake not done
    QStringList m_textFrames;
    QList<QByteArray> m_binaryFrames;
};

} // namespace Pelorin::Test

Q_DECLARE_METATYPE(Pelorin::Test::FakeResponse)
