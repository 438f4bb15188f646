/*
 * Answers HTTP requests and WebSocket handshakes on a local socket with replies chosen by the
 * test, and records what arrives. An accepted socket gets a Connection, and process() peeks at its
 * bytes until a whole request is there, stores it, looks up a handler and passes the reply to
 * answer(). A busy flag on the connection keeps requests in order: no further request is taken
 * until finishAnswer() clears it. Held and streamed replies stay open and are continued through
 * release(), pushChunk(), endStream() or dropStream(), by index in order of arrival. Handshakes on
 * registered paths can instead go to a QWebSocketServer, whose sockets are tracked separately.
 */
#include "FakeServer.h"
#include "ReservedPort.h"

#include "Shared/HttpStatus.h"

#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>
#include <utility>

namespace Pelorin::Test {

namespace {

// Applies just while the blank line that ends the head has not been found; the body does not count
// towards it.
constexpr qsizetype MaxHeadBytes = 64 * 1024;

QByteArray reasonPhrase(int status)
{
    return httpReasonPhrase(status).toLatin1();
}

QString decodeQueryText(QByteArray text)
{
    // Plus signs must become spaces before the percent-decoding, otherwise an encoded plus would
    // be lost too: "a+b%2Bc" gives "a b+c".
    text.replace('+', ' ');
    return QUrl::fromPercentEncoding(text);
}

// The result of parsing a head. The body is not in `request` yet; process() uses the two sizes to
// tell whether the whole request has arrived and how much to read.
struct Head
{
    FakeRequest request;
    qsizetype headBytes = 0;
    qsizetype bodyBytes = 0;
};

// Parses the request head at the start of `bytes`; nothing while it is incomplete. `bad` is set
// when the head can never become a valid request.
std::optional<Head> parseHead(const QByteArray &bytes, bool &bad)
{
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    if (end < 0) {
        // An unfinished head is normal while data trickles in, so up to 65536 bytes the caller
        // waits for more; from 65537 on it gives up.
        bad = bytes.size() > MaxHeadBytes;
        return std::nullopt;
    }
    Head head;
    head.headBytes = end + 4;
    // Splitting on the line feed leaves a carriage return at the end of the lines, which the
    // trimmed() calls below remove.
    const QList<QByteArray> lines = bytes.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    // Exactly method, target and version, separated by single spaces. A second space between them
    // makes an empty fourth part and the request is bad.
    if (requestLine.size() != 3) {
        bad = true;
        return std::nullopt;
    }
    FakeRequest &request = head.request;
    request.method = requestLine.at(0);
    const QByteArray target = requestLine.at(1);
    const qsizetype question = target.indexOf('?');
    request.rawPath = question < 0 ? target : target.left(question);
    request.path = QUrl::fromPercentEncoding(request.rawPath);
    // A bare question mark counts as a query: "/a?" sets hasQuery but leaves rawQuery empty and
    // adds no pairs.
    if (question >= 0) {
        request.hasQuery = true;
        request.rawQuery = target.mid(question + 1);
        for (const QByteArray &pair : request.rawQuery.split('&')) {
            if (pair.isEmpty())
                continue;
            // Split at the first equals sign, so "k=a=b" gives the value "a=b". A name without any
            // equals sign gets a null value, which queryValue() later turns into an empty one.
            const qsizetype equals = pair.indexOf('=');
            request.query.append({ decodeQueryText(equals < 0 ? pair : pair.left(equals)),
                equals < 0 ? QString() : decodeQueryText(pair.mid(equals + 1)) });
        }
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // Lines without a colon, or with nothing before it, are skipped and do not make the
        // request bad.
        if (colon <= 0)
            continue;
        request.headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
    }
    bool ok = true;
    const QByteArray length = request.header("content-length");
    // Without a Content-Length the body is taken as empty. A length that is not a number, or is
    // negative, makes the head bad below, because the end of the request could not be found.
    head.bodyBytes = length.isNull() ? 0 : length.toLongLong(&ok);
    if (!ok || head.bodyBytes < 0) {
        bad = true;
        return std::nullopt;
    }
    return head;
}

} // namespace

// The first header of that name wins, whatever its case. A null result means the header is absent,
// and hasHeader() relies on that.
QByteArray FakeRequest::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool FakeRequest::hasHeader(QByteArrayView name) const
{
    return !header(name).isNull();
}

QString FakeRequest::queryValue(const QString &name) const
{
    for (const auto &[key, value] : query) {
        // Null is reserved for a name that is not in the query, so a name present without a value
        // must come back as empty but not null.
        if (key == name)
            return value.isNull() ? QStringLiteral("") : value;
    }
    return {};
}

FakeResponse FakeResponse::json(QByteArray body, int status)
{
    FakeResponse response;
    response.status = status;
    response.body = std::move(body);
    response.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    return response;
}

FakeResponse FakeResponse::text(QByteArray body, int status, QByteArray contentType)
{
    FakeResponse response;
    response.status = status;
    response.body = std::move(body);
    response.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", std::move(contentType)));
    return response;
}

FakeResponse FakeResponse::empty(int status)
{
    FakeResponse response;
    response.status = status;
    return response;
}

// The bytes go out exactly as given, with no status line or headers added, and the connection is
// closed after them.
FakeResponse FakeResponse::rawBytes(QByteArray bytes)
{
    FakeResponse response;
    response.kind = Kind::Raw;
    response.raw = std::move(bytes);
    return response;
}

FakeResponse FakeResponse::closeWithoutAnswer()
{
    FakeResponse response;
    response.kind = Kind::Close;
    return response;
}

// The connection stays open and busy, so later requests on it are not read either.
FakeResponse FakeResponse::neverAnswer()
{
    FakeResponse response;
    response.kind = Kind::Never;
    return response;
}

FakeResponse FakeResponse::held()
{
    FakeResponse response;
    response.kind = Kind::Held;
    return response;
}

// Just the status line and headers are sent at first; the content follows through pushChunk()
// until endStream() or dropStream().
FakeResponse FakeResponse::streamed(int status, QByteArray contentType)
{
    FakeResponse response;
    response.kind = Kind::Streamed;
    response.status = status;
    response.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", std::move(contentType)));
    return response;
}

FakeResponse &FakeResponse::withHeader(QByteArray name, QByteArray value)
{
    // Appends without replacing, so giving the same name twice sends two header lines.
    headers.append(std::pair<QByteArray, QByteArray>(std::move(name), std::move(value)));
    return *this;
}

FakeResponse &FakeResponse::withDelay(int ms)
{
    delayMs = ms;
    return *this;
}

FakeResponse &FakeResponse::withReason(QByteArray phrase)
{
    reason = std::move(phrase);
    return *this;
}

FakeResponse &FakeResponse::thenClose()
{
    closeAfter = true;
    return *this;
}

// One accepted TCP connection; the parent of its socket, so a pending delayed answer dies with it.
struct FakeServer::Connection : QObject
{
    QTcpSocket *socket = nullptr;
    // Counts from 1 and is copied into FakeRequest::connection, so a test can see which requests
    // shared a connection.
    int id = 0;
    bool busy = false; // an answer is pending (or never comes)
    bool keptWaiting = false; // never answered, or held until the test releases it
};

FakeServer::FakeServer(QObject *parent)
    : QObject(parent)
    , m_webSockets(new QWebSocketServer(QStringLiteral("FakeServer"), QWebSocketServer::NonSecureMode, this))
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeServer::onNewConnection);
    connect(m_webSockets, &QWebSocketServer::newConnection, this, &FakeServer::onWebSocketConnected);
    // Without a matching route or another fallback, requests get a 404.
    m_fallback = [](const FakeRequest &) { return FakeResponse::empty(404); };
}

FakeServer::~FakeServer()
{
    close();
}

bool FakeServer::listen(quint16 port)
{
    return listenOn(QHostAddress(QHostAddress::LocalHost), port);
}

bool FakeServer::listenOn(const QHostAddress &address, quint16 port)
{
    // What close() kept for the old port has to go before listening, as the same port may be asked
    // for again.
    m_closedPort.reset();
    return m_server.listen(address, port);
}

quint16 FakeServer::port() const
{
    return m_server.serverPort();
}

QString FakeServer::baseUrl() const
{
    // A server that is not listening has no address of its own, so the loopback address stands in;
    // the port is then 0.
    const QHostAddress address
        = m_server.isListening() ? m_server.serverAddress() : QHostAddress(QHostAddress::LocalHost);
    return QStringLiteral("http://") + address.toString() + u':' + QString::number(port());
}

QUrl FakeServer::url(const QString &path) const
{
    return QUrl::fromEncoded((baseUrl() + path).toUtf8());
}

void FakeServer::close()
{
    // Address and port must be read before m_server.close(), which forgets both.
    const bool loopback = m_server.isListening() && m_server.serverAddress().isLoopback();
    const quint16 port = m_server.serverPort();
    m_server.close();
    if (loopback)
        m_closedPort = std::make_unique<ReservedPort>(port);
    dropConnections();
}

void FakeServer::dropConnections()
{
    // abort() reports the disconnection at once, which removes the connection from the list.
    const QList<Connection *> connections = m_connections;
    for (Connection *connection : connections)
        connection->socket->abort();
    // A socket still in its WebSocket handshake belongs to nobody: the WebSocket server deletes it
    // only later, on an event loop turn a test's end may never give it.
    for (const QPointer<QTcpSocket> &socket : std::exchange(m_upgrading, {}))
        delete socket.data();
    // A negative index means every connected WebSocket client.
    abortClients(-1);
}

void FakeServer::route(const QByteArray &method, const QString &rawPath, Handler handler)
{
    m_routes.append({ method, rawPath, false, std::move(handler) });
}

void FakeServer::route(const QByteArray &method, const QString &rawPath, FakeResponse response)
{
    route(method, rawPath, [response](const FakeRequest &) { return response; });
}

void FakeServer::routePrefix(const QByteArray &method, const QString &rawPrefix, Handler handler)
{
    m_routes.append({ method, rawPrefix, true, std::move(handler) });
}

void FakeServer::routePrefix(const QByteArray &method, const QString &rawPrefix, FakeResponse response)
{
    routePrefix(method, rawPrefix, [response](const FakeRequest &) { return response; });
}

void FakeServer::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

void FakeServer::clearRoutes()
{
    m_routes.clear();
}

// Two passes: an exact path beats any prefix, whichever was added first. A "*" method ranks the
// same as a named one, so a later "*" route also replaces an earlier GET route for the same path.
FakeServer::Handler FakeServer::findHandler(const FakeRequest &request) const
{
    // Routes are matched against the path as sent, still percent-encoded and without the query.
    const QString path = QString::fromLatin1(request.rawPath);
    const Route *best = nullptr;
    // Later routes replace earlier ones, so a test can override a fixture's route.
    for (const Route &route : m_routes) {
        if (route.method != "*" && route.method != request.method)
            continue;
        if (!route.prefix && route.path == path)
            best = &route;
    }
    if (best)
        return best->handler;
    for (const Route &route : m_routes) {
        if (route.method != "*" && route.method != request.method)
            continue;
        // The longest prefix wins, and on equal length the later one. For "/api/apps/7" the prefix
        // "/api/apps" (9 characters) beats "/api" (4). The test is purely textual, so "/api/me"
        // also covers "/api/message".
        if (route.prefix && path.startsWith(route.path) && (!best || route.path.size() >= best->path.size()))
            best = &route;
    }
    return best ? best->handler : m_fallback;
}

void FakeServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto *connection = new Connection;
        connection->setParent(this);
        connection->socket = socket;
        connection->id = ++m_connectionCount;
        // The socket belongs to the connection and the connection to the server, so deleting
        // either parent takes the rest along.
        socket->setParent(connection);
        m_connections.append(connection);
        connect(socket, &QTcpSocket::readyRead, connection, [this, connection] { process(connection); });
        connect(socket, &QTcpSocket::disconnected, connection,
            [this, connection] { removeConnection(connection); });
        // Data may have arrived before readyRead was connected, and no signal would come again for
        // those bytes.
        if (socket->bytesAvailable() > 0)
            process(connection);
    }
}

void FakeServer::removeConnection(Connection *connection)
{
    // Runs inside a signal of the connection's own socket, so deletion has to wait for the event
    // loop.
    if (m_connections.removeOne(connection))
        connection->deleteLater();
}

void FakeServer::process(Connection *connection)
{
    QTcpSocket *socket = connection->socket;
    // Goes on to a further request already in the buffer when the previous one was answered at
    // once. A delayed, held, streamed or closing answer leaves busy set and ends the loop.
    while (!connection->busy && socket->bytesAvailable() > 0) {
        // Peek, never read, until the request is known not to be a WebSocket upgrade: the
        // WebSocket server must find the handshake still unread in the socket.
        bool bad = false;
        const std::optional<Head> head = parseHead(socket->peek(socket->bytesAvailable()), bad);
        if (bad) {
            socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        // Nothing has been consumed yet, so the next readyRead parses again from the start. A head
        // of 80 bytes with Content-Length 20 waits until 100 bytes are there.
        if (!head || socket->bytesAvailable() < head->headBytes + head->bodyBytes)
            return;
        FakeRequest request = head->request;
        request.connection = connection->id;

        // A handshake for a path not given to acceptWebSockets() is treated as an ordinary request
        // and goes through the routes.
        const bool upgrade = request.method == "GET"
            && request.header("upgrade").toLower().contains("websocket")
            && m_webSocketPaths.contains(QString::fromLatin1(request.rawPath));
        if (upgrade) {
            // Attempts are counted and recorded in all three modes, before the outcome is decided.
            ++m_webSocketAttempts;
            m_requests.append(request);
            Q_EMIT requestReceived();
            switch (m_webSocketMode) {
            case WebSocketMode::Accept:
                // The handshake stays unread for the WebSocket server. The loop must not go on
                // afterwards, since the connection has given up its socket.
                handOver(connection);
                return;
            case WebSocketMode::Refuse:
                // Without this read the same handshake would still be in the socket and be taken
                // for a new attempt.
                socket->read(head->headBytes);
                answer(connection, request, FakeResponse::empty(503).withHeader("Connection", "close"));
                return;
            case WebSocketMode::Stall:
                socket->read(head->headBytes);
                // The client waits for a handshake reply that does not come. keptWaiting is not
                // set, so keptWaiting() does not count this connection.
                connection->busy = true;
                return;
            }
        }

        socket->read(head->headBytes);
        request.body = socket->read(head->bodyBytes);
        m_requests.append(request);
        // Emitted after the request is recorded but before its handler is looked up, so a directly
        // connected slot can inspect it and still change the route.
        Q_EMIT requestReceived();
        FakeResponse response = findHandler(request)(request);
        answer(connection, request, m_answerFilter ? m_answerFilter(request, std::move(response)) : response);
    }
}

// Reached from process() and, for held requests, again from release() with the real reply.
void FakeServer::answer(Connection *connection, const FakeRequest &request, const FakeResponse &response)
{
    connection->busy = true;
    connection->keptWaiting
        = response.kind == FakeResponse::Kind::Never || response.kind == FakeResponse::Kind::Held;
    if (response.kind == FakeResponse::Kind::Never)
        return;
    if (response.kind == FakeResponse::Kind::Held) {
        // The request is stored too, because the later answer still depends on its Connection
        // header. The guarded pointer turns null if the client's connection is deleted meanwhile.
        m_held.append({ QPointer<Connection>(connection), request });
        return;
    }
    if (response.kind == FakeResponse::Kind::Streamed) {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
            + (response.reason.isEmpty() ? reasonPhrase(response.status) : response.reason) + "\r\n";
        for (const auto &[name, value] : response.headers)
            head += name + ": " + value + "\r\n";
        // Chunked framing lets the body grow without a known length. The connection stays busy, as
        // it ends together with the stream.
        head += "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        connection->socket->write(head);
        m_streams.append(QPointer<Connection>(connection));
        return;
    }

    // Raw and Close replies end the connection even when the client asked to keep it open.
    const bool closeAfter = request.header("connection").toLower() == "close"
        || response.kind != FakeResponse::Kind::Http || response.closeAfter;
    QByteArray bytes;
    if (response.kind == FakeResponse::Kind::Raw) {
        bytes = response.raw;
    } else if (response.kind == FakeResponse::Kind::Http) {
        bytes = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
            + (response.reason.isEmpty() ? reasonPhrase(response.status) : response.reason) + "\r\n";
        // Headers set by the test take precedence: its own Content-Length is sent unchanged, even
        // if it does not match the body.
        bool hasLength = false;
        bool hasConnection = false;
        for (const auto &[name, value] : response.headers) {
            hasLength |= name.compare("content-length", Qt::CaseInsensitive) == 0;
            hasConnection |= name.compare("connection", Qt::CaseInsensitive) == 0;
            bytes += name + ": " + value + "\r\n";
        }
        // These statuses carry no body by the HTTP rules, so no length is added. Other replies get
        // one even when empty, since "Content-Length: 0" tells the client on a kept-open
        // connection that the reply is complete.
        const bool noBody = response.status == 204 || response.status == 304 || response.status < 200;
        if (!hasLength && !noBody)
            bytes += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        if (closeAfter && !hasConnection)
            bytes += "Connection: close\r\n";
        // Appended, not concatenated: a string builder copies a large body byte by byte.
        bytes.reserve(bytes.size() + 2 + response.body.size());
        bytes += "\r\n";
        bytes += response.body;
    }

    // Captures the finished bytes by value, because a delayed send runs after `response` has gone
    // out of scope.
    auto send = [this, connection, bytes, closeAfter] {
        if (!bytes.isEmpty())
            connection->socket->write(bytes);
        finishAnswer(connection, closeAfter);
    };
    if (response.delayMs > 0)
        QTimer::singleShot(response.delayMs, connection, send);
    else
        send();
}

bool FakeServer::pushChunk(int index, const QByteArray &bytes)
{
    // An empty chunk is refused because a chunk of size zero would end the stream.
    if (index < 0 || index >= m_streams.size() || !m_streams.at(index) || bytes.isEmpty())
        return false;
    // The size line is hexadecimal: 26 bytes are announced as "1a".
    m_streams.at(index)->socket->write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
    return true;
}

bool FakeServer::endStream(int index)
{
    if (index < 0 || index >= m_streams.size() || !m_streams.at(index))
        return false;
    Connection *connection = m_streams.at(index);
    // The zero-sized chunk marks a complete body, so the client sees a regular end; dropStream()
    // leaves it out and the transfer looks cut off.
    connection->socket->write("0\r\n\r\n");
    connection->socket->disconnectFromHost();
    return true;
}

bool FakeServer::dropStream(int index)
{
    if (index < 0 || index >= m_streams.size() || !m_streams.at(index))
        return false;
    m_streams.at(index)->socket->abort();
    return true;
}

FakeRequest FakeServer::heldRequest(int index) const
{
    return index >= 0 && index < m_held.size() ? m_held.at(index).request : FakeRequest {};
}

bool FakeServer::isHeldOpen(int index) const
{
    if (index < 0 || index >= m_held.size())
        return false;
    const Held &held = m_held.at(index);
    // The list is checked as well as the pointer: a disconnected connection leaves the list at
    // once but is deleted later, so the pointer alone may still be set.
    return !held.released && held.connection && m_connections.contains(held.connection.data());
}

bool FakeServer::release(int index, const FakeResponse &response)
{
    if (index < 0 || index >= m_held.size() || m_held.at(index).released)
        return false;
    Held &held = m_held[index];
    // The entry is marked, not removed, so the indexes of other held requests do not shift.
    held.released = true;
    if (held.connection && m_connections.contains(held.connection.data()))
        answer(held.connection, held.request, response);
    // Also true when the client has already gone and nothing was sent; false means a bad index or
    // a second release.
    return true;
}

int FakeServer::keptWaiting() const
{
    return int(std::count_if(m_connections.cbegin(), m_connections.cend(),
        [](const Connection *connection) { return connection->keptWaiting; }));
}

void FakeServer::finishAnswer(Connection *connection, bool closeAfter)
{
    if (closeAfter) {
        // Closes once the written bytes are sent. Busy stays set, so nothing more is answered
        // meanwhile.
        connection->socket->disconnectFromHost();
        return;
    }
    connection->busy = false;
    // The next request may already be waiting in the socket; answer it on a fresh turn.
    QTimer::singleShot(0, connection, [this, connection] { process(connection); });
}

void FakeServer::handOver(Connection *connection)
{
    QTcpSocket *socket = connection->socket;
    // From here on the connection must not react to the socket, or process() would compete with
    // the WebSocket server for its data.
    socket->disconnect(connection);
    // Has to come before the connection is deleted, or the socket would be deleted with it.
    socket->setParent(nullptr);
    m_connections.removeOne(connection);
    connection->deleteLater();
    // Remembered until the handshake is done, so dropConnections() can still find the socket.
    m_upgrading.append(socket);
    m_webSockets->handleConnection(socket);
}

void FakeServer::onWebSocketConnected()
{
    while (QWebSocket *socket = m_webSockets->nextPendingConnection()) {
        // The upgraded socket now owns its TCP socket.
        m_upgrading.removeIf([socket](const QPointer<QTcpSocket> &tcp) {
            // The TCP socket behind a QWebSocket is not accessible, so it is recognised by the
            // peer's address and port. Entries whose socket is already deleted are cleared as
            // well.
            return !tcp
                || (tcp->peerPort() == socket->peerPort() && tcp->peerAddress() == socket->peerAddress());
        });
        socket->setParent(this);
        m_clients.append(socket);
        connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
            m_textFrames.append(text);
            Q_EMIT textFrameReceived(text);
        });
        connect(socket, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray &bytes) {
            m_binaryFrames.append(bytes);
            Q_EMIT binaryFrameReceived(bytes);
        });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            // Removal from the list doubles as a guard, so clientDisconnected is emitted once per
            // client.
            if (m_clients.removeOne(socket)) {
                socket->deleteLater();
                Q_EMIT clientDisconnected();
            }
        });
        Q_EMIT clientConnected();
        Q_EMIT webSocketOpened(socket);
    }
}

void FakeServer::acceptWebSockets(const QString &rawPath)
{
    if (!m_webSocketPaths.contains(rawPath))
        m_webSocketPaths.append(rawPath);
}

int FakeServer::connectedClients(const QString &rawPath) const
{
    const QList<QWebSocket *> open = targets(-1);
    if (rawPath.isEmpty())
        return int(open.size());
    return int(std::count_if(open.begin(), open.end(),
        [&](QWebSocket *socket) { return socket->requestUrl().path() == rawPath; }));
}

QStringList FakeServer::connectedClientNames() const
{
    QStringList names;
    // The peer's port tells apart clients on the same path, for example "/live:50432" and
    // "/live:50433".
    for (QWebSocket *socket : targets(-1))
        names.append(socket->requestUrl().path() + u':' + QString::number(socket->peerPort()));
    return names;
}

void FakeServer::clearReceivedFrames()
{
    m_textFrames.clear();
    m_binaryFrames.clear();
}

// The index counts clients connected right now, in order of connection: if the first of three
// leaves, the former 1 becomes 0. An index past the end gives an empty list, so the senders do
// nothing.
QList<QWebSocket *> FakeServer::targets(int client) const
{
    QList<QWebSocket *> alive;
    for (const QPointer<QWebSocket> &socket : m_clients) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            alive.append(socket);
    }
    if (client < 0)
        return alive;
    return client < alive.size() ? QList<QWebSocket *> { alive.at(client) } : QList<QWebSocket *> {};
}

void FakeServer::sendText(const QString &text, int client)
{
    for (QWebSocket *socket : targets(client))
        socket->sendTextMessage(text);
}

void FakeServer::sendBinary(const QByteArray &bytes, int client)
{
    for (QWebSocket *socket : targets(client))
        socket->sendBinaryMessage(bytes);
}

void FakeServer::closeClients(QWebSocketProtocol::CloseCode code, const QString &reason, int client)
{
    for (QWebSocket *socket : targets(client))
        socket->close(code, reason);
}

void FakeServer::abortClients(int client)
{
    // targets() returns a list of its own, so the loop is not disturbed when abort() causes
    // clients to be removed from m_clients.
    for (QWebSocket *socket : targets(client))
        socket->abort();
}

} // namespace Pelorin::Test

#include "moc_FakeServer.cpp"
