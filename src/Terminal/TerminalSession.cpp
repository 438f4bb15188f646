#include "Terminal/TerminalSession.h"

#include "Runner/RunnerAddress.h"
#include "Shared/AssignIfChanged.h"
#include "Shared/NextTurn.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"

#include <QClipboard>
#include <QCoroFuture>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <QtConcurrentRun>

using namespace std::chrono_literals;

namespace Pelorin {

namespace {

// How long a socket waits for the runner to answer on its port, as a request does.
constexpr std::chrono::milliseconds addressWait { 30'000 };

const QByteArray sessionReconnectLine
    = QByteArrayLiteral("\r\n\033[2m\u2014 reconnected, new shell session \u2014\033[0m\r\n");

QByteArray exitLine(qint64 code)
{
    return "\r\n\033[2m[Process exited with code " + QByteArray::number(code) + "]\033[0m\r\n";
}

QByteArray errorLine(const QString &message)
{
    return "\r\n\033[31m" + message.toUtf8() + "\033[0m\r\n";
}

// "/bin/zsh" gives "zsh"; trailing slashes are not a component.
QString lastPathComponent(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 || path.size() == 1 ? path : path.mid(slash + 1);
}

// Closes `socket` with `code` and lets the closing handshake finish before it goes.
void sessionCloseSocket(QWebSocket *socket, QWebSocketProtocol::CloseCode code)
{
    if (!socket)
        return;
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    socket->setParent(nullptr);
    if (socket->state() == QAbstractSocket::ConnectedState) {
        QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(5s, socket, &QObject::deleteLater);
        socket->close(code);
    } else {
        socket->abort();
        socket->deleteLater();
    }
}

} // namespace

// --- Bridge -------------------------------------------------------------------------------------

void TerminalSession::Bridge::sizeChanged(qint64 cols, qint64 rows)
{
    if (m_owner)
        m_owner->resized(cols, rows);
}

void TerminalSession::Bridge::titleChanged(const QString &title)
{
    if (m_owner && !title.isEmpty())
        m_owner->setTitle(title);
}

void TerminalSession::Bridge::directoryChanged(const std::optional<QString> &text)
{
    if (!m_owner || !text)
        return;
    const QUrl url(*text, QUrl::StrictMode);
    m_owner->setDirectory(url.isValid() ? url.path(QUrl::FullyDecoded) : *text);
}

void TerminalSession::Bridge::typed(const QByteArray &bytes)
{
    if (m_owner && m_owner->phase().isReady())
        m_owner->sendText(QString::fromUtf8(bytes));
}

void TerminalSession::Bridge::copy(const QByteArray &bytes)
{
    if (!m_owner || !bytes.isValidUtf8())
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(QString::fromUtf8(bytes));
    }
}

// --- Session ------------------------------------------------------------------------------------

TerminalSession::TerminalSession(
    std::optional<QString> command, std::optional<QString> directory, TokenProvider token, QObject *parent)
    : QObject(parent)
    , m_screen(new TerminalScreen(24, 80, TerminalScreen::defaultScrollbackLimit, this))
    , m_initialCommand(std::move(command))
    , m_initialDirectory(std::move(directory))
    , m_token(std::move(token))
{
    QObject::connect(m_screen, &TerminalScreen::resized, this,
        [this](int rows, int cols) { m_bridge.sizeChanged(cols, rows); });
    QObject::connect(m_screen, &TerminalScreen::titleChanged, this,
        [this](const QString &title) { m_bridge.titleChanged(title); });
    QObject::connect(m_screen, &TerminalScreen::directoryReported, this,
        [this](const QString &text) { m_bridge.directoryChanged(text); });
    QObject::connect(
        m_screen, &TerminalScreen::typed, this, [this](const QByteArray &bytes) { m_bridge.typed(bytes); });
    QObject::connect(m_screen, &TerminalScreen::copyRequested, this,
        [this](const QByteArray &bytes) { m_bridge.copy(bytes); });
}

TerminalSession::~TerminalSession()
{
    m_receive.cancel();
    sessionCloseSocket(m_socket, QWebSocketProtocol::CloseCodeGoingAway);
}

bool TerminalSession::hasSocket() const
{
    return m_socket != nullptr;
}

QUrl TerminalSession::url(const RunnerEndpoint &endpoint) const
{
    QUrl url;
    url.setScheme(QStringLiteral("ws"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(endpoint.port());
    url.setPath(QStringLiteral("/pty"));
    QStringList items;
    if (m_initialDirectory && !m_initialDirectory->isEmpty())
        items.append(u"cwd=" + QString::fromLatin1(QUrl::toPercentEncoding(*m_initialDirectory)));
    if (m_initialCommand && !m_initialCommand->isEmpty() && !m_everConnected)
        items.append(u"cmd=" + QString::fromLatin1(QUrl::toPercentEncoding(*m_initialCommand)));
    if (!items.isEmpty())
        url.setQuery(items.join(u'&'), QUrl::StrictMode);
    return url;
}

void TerminalSession::connect(const RunnerEndpoint &endpoint)
{
    m_endpoint = endpoint;
    dropSocket(QWebSocketProtocol::CloseCodeGoingAway);
    setPhase(Phase::connecting());
    const QUrl address = url(endpoint);
    if (!address.isValid() || endpoint.port() <= 0 || endpoint.port() > 65535) {
        setPhase(Phase::disconnected(QStringLiteral("Bad terminal URL")));
        return;
    }

    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket->setMaxAllowedIncomingFrameSize(maxMessageBytes);
    socket->setMaxAllowedIncomingMessageSize(maxMessageBytes);
    m_socket = socket;
    const quint64 connection = m_connection;
    QObject::connect(socket, &QWebSocket::connected, this, [this, connection] {
        if (connection != m_connection || !m_socket)
            return;
        for (const QString &frame : std::exchange(m_sendQueue, {}))
            m_socket->sendTextMessage(frame);
    });
    QObject::connect(socket, &QWebSocket::textMessageReceived, this,
        [this, connection](const QString &text) { enqueue(connection, { text.toUtf8() }); });
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, this,
        [this, connection](const QByteArray &bytes) { enqueue(connection, { bytes }); });
    const auto ended = [this, connection, socket] {
        QObject::disconnect(socket, nullptr, this, nullptr);
        enqueue(connection, { {}, true });
    };
    QObject::connect(socket, &QWebSocket::disconnected, this, ended);
    QObject::connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, ended);

    m_awaitingAddress = true;
    m_opening.start([this, socket, endpoint, connection](
                        CancellationToken cancel) { return open(socket, endpoint, connection, cancel); });
}

QCoro::Task<> TerminalSession::open(
    QWebSocket *socket, RunnerEndpoint endpoint, quint64 connection, CancellationToken cancel)
{
    QPointer self(this);
    QPointer<QWebSocket> held(socket);
    RunnerEndpoint target = endpoint;
    // Neither the socket nor its token goes where the runner has not answered.
    if (const std::shared_ptr<const RunnerAddress> &address = endpoint.address()) {
        auto confirming
            = RunnerAddress::usablePort(address, addressWait, cancel); // named: see Gcc12Coroutines.h
        const auto port = co_await confirming;
        if (!self || !held || cancel.isCancelled() || connection != m_connection)
            co_return;
        if (!port) {
            m_awaitingAddress = false;
            m_sendQueue.clear();
            setPhase(Phase::disconnected(QStringLiteral("The runner is not reachable.")));
            co_return;
        }
        target = RunnerEndpoint(*port, address);
    }
    m_awaitingAddress = false;
    QNetworkRequest request(url(target));
    if (m_token) {
        if (const auto token = m_token(); token && !token->isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    }
    held->open(request);
}

void TerminalSession::reconnect(const RunnerEndpoint &endpoint)
{
    if (m_everConnected) {
        flushOutput();
        writeLine(sessionReconnectLine);
    }
    connect(endpoint);
}

void TerminalSession::close()
{
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
        send(JSONValue::object({ { QStringLiteral("type"), JSONValue("kill") } }));
    dropSocket(QWebSocketProtocol::CloseCodeNormal);
}

void TerminalSession::dropSocket(int closeCode)
{
    ++m_connection;
    m_opening.cancel();
    m_awaitingAddress = false;
    m_receive.cancel();
    m_draining = false;
    m_incoming.clear();
    m_sendQueue.clear();
    sessionCloseSocket(m_socket, QWebSocketProtocol::CloseCode(closeCode));
    m_socket = nullptr;
}

void TerminalSession::sendText(const QString &text)
{
    if (m_socket)
        send(JSONValue::object(
            { { QStringLiteral("type"), JSONValue("input") }, { QStringLiteral("data"), text } }));
}

void TerminalSession::resized(qint64 cols, qint64 rows)
{
    if (cols <= 0 || rows <= 0 || Size { cols, rows } == m_size)
        return;
    m_size = { cols, rows };
    if (m_socket)
        sendResize();
}

void TerminalSession::sendResize()
{
    send(JSONValue::object(
        { { QStringLiteral("type"), JSONValue("resize") }, { QStringLiteral("cols"), JSONValue(m_size.cols) },
            { QStringLiteral("rows"), JSONValue(m_size.rows) } }));
}

void TerminalSession::send(const JSONValue &frame)
{
    const auto bytes = frame.serialize();
    if (!bytes || !m_socket || !bytes->isValidUtf8())
        return;
    const QString text = QString::fromUtf8(*bytes);
    if (m_awaitingAddress) {
        m_sendQueue.append(text);
        return;
    }
    switch (m_socket->state()) {
    case QAbstractSocket::ConnectedState:
        m_socket->sendTextMessage(text);
        break;
    case QAbstractSocket::HostLookupState:
    case QAbstractSocket::ConnectingState:
        m_sendQueue.append(text);
        break;
    default:
        break; // a dead socket: lost, as the runner would lose it
    }
}

// --- receiving ----------------------------------------------------------------------------------

void TerminalSession::enqueue(quint64 connection, Incoming incoming)
{
    if (connection != m_connection)
        return;
    m_incoming.push_back(std::move(incoming));
    if (m_draining || m_drainScheduled)
        return;
    m_drainScheduled = true;
    // Handled on a turn of their own, never inside the socket's signal: handling may replace the socket.
    runOnNextTurn([self = QPointer(this)] {
        if (!self)
            return;
        self->m_drainScheduled = false;
        if (!self->m_draining && !self->m_incoming.empty())
            self->startDrain();
    });
}

void TerminalSession::startDrain()
{
    m_draining = true;
    const quint64 connection = m_connection;
    m_receive.start([this, connection](CancellationToken cancel) { return drain(connection, cancel); });
}

QCoro::Task<> TerminalSession::drain(quint64 connection, CancellationToken cancel)
{
    QPointer self(this);
    QElapsedTimer turn;
    turn.start();
    while (!m_incoming.empty()) {
        if (turn.elapsed() >= drainTurnMs) {
            // A shell that writes faster than the screen takes it in must not hold the loop: paint,
            // keys and timers get their turn before the rest.
            ResumeOnNextTurn next;
            co_await next;
            if (!self || cancel.isCancelled() || connection != m_connection)
                co_return;
            turn.restart();
            if (m_incoming.empty())
                break;
        }
        Incoming item = std::move(m_incoming.front());
        m_incoming.pop_front();
        if (item.end) {
            m_draining = false;
            receiveEnded(connection);
            co_return;
        }
        if (item.bytes.size() > poolParseBytes) {
            QFuture<std::optional<JSONValue>> parsing
                = QtConcurrent::run([bytes = std::move(item.bytes)] { return JSONValue::parse(bytes); });
            const std::optional<JSONValue> value = co_await parsing;
            if (!self || cancel.isCancelled() || connection != m_connection)
                co_return;
            if (value)
                handle(*value);
        } else {
            handleFrame(item.bytes);
        }
        if (!self || cancel.isCancelled() || connection != m_connection)
            co_return;
    }
    m_draining = false;
}

void TerminalSession::handleFrame(QByteArrayView bytes)
{
    if (const auto value = JSONValue::parse(bytes))
        handle(*value);
}

void TerminalSession::handle(const JSONValue &value)
{
    const std::optional<QString> type = value.isObject() ? value["type"].string() : std::nullopt;
    if (type == u"output") {
        const auto data = value["data"].string();
        if (!data)
            return;
        m_outputBuffer += data->toUtf8();
        if (m_outputBuffer.size() > flushThresholdBytes) {
            flushOutput();
        } else if (!m_flushScheduled) {
            m_flushScheduled = true;
            runOnNextTurn([self = QPointer(this)] {
                if (self)
                    self->flushOutput();
            });
        }
        return;
    }

    QPointer self(this);
    flushOutput();
    if (!self || !type)
        return;
    if (type == u"ready") {
        const QString shell = value["shell"].string().value_or(QStringLiteral("shell"));
        setPhase(Phase::ready(value["pid"].intValue().value_or(0), shell));
        setTitle(lastPathComponent(shell));
        m_everConnected = true;
        sendResize();
    } else if (type == u"exit") {
        const qint64 code = value["code"].intValue().value_or(0);
        setPhase(Phase::exited(code));
        writeLine(exitLine(code));
    } else if (type == u"error") {
        const QString message = value["data"].string().value_or(QStringLiteral("Terminal error"));
        writeLine(errorLine(message));
        if (self && !m_everConnected)
            setPhase(Phase::disconnected(message));
    }
}

void TerminalSession::flushOutput()
{
    m_flushScheduled = false;
    if (m_outputBuffer.isEmpty())
        return;
    m_screen->write(std::exchange(m_outputBuffer, {}));
}

void TerminalSession::writeLine(const QByteArray &line)
{
    m_screen->write(line);
}

void TerminalSession::receiveEnded(quint64 connection)
{
    flushOutput();
    if (connection != m_connection || !m_socket)
        return;
    const auto kind = m_phase.kind();
    if (kind == Phase::Kind::Exited || kind == Phase::Kind::Disconnected)
        return;
    setPhase(
        Phase::disconnected(m_everConnected ? QStringLiteral("The connection to the runner dropped.")
                                            : QStringLiteral("Couldn't connect to the runner's terminal.")));
}

void TerminalSession::setPhase(Phase phase)
{
    if (assignIfChanged(m_phase, std::move(phase)))
        Q_EMIT phaseChanged();
}

void TerminalSession::setTitle(const QString &title)
{
    // Bounded here, once: the tab's chip elides its title again at each change of the phase.
    if (assignIfChanged(m_title, Outside(title).row()))
        Q_EMIT titleChanged();
}

void TerminalSession::setDirectory(std::optional<QString> directory)
{
    if (assignIfChanged(m_directory, std::move(directory)))
        Q_EMIT directoryChanged();
}

} // namespace Pelorin

#include "moc_TerminalSession.cpp"
