#include "Platform/SingleInstance.h"

#include "Shared/Log.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

constexpr qsizetype headerBytes = 4;

bool isPelorinUrl(const QUrl &url)
{
    return url.isValid() && url.scheme().compare(u"pelorin"_s, Qt::CaseInsensitive) == 0;
}

// Only the user who owns this process may hand it anything.
bool peerIsSameUser(const QLocalSocket *socket)
{
    ucred credentials {};
    socklen_t length = sizeof(credentials);
    const auto fd = int(socket->socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

} // namespace

QString SingleInstance::defaultServerName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + u"/pelorin-"_s + QString::number(::getuid()) + u".sock"_s;
}

QUrl SingleInstance::urlArgument(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QUrl url(arguments.at(i), QUrl::StrictMode);
        if (isPelorinUrl(url))
            return url;
    }
    return {};
}

SingleInstance::SingleInstance(QString serverName, QObject *parent)
    : QObject(parent)
    , m_serverName(std::move(serverName))
{ }

SingleInstance::~SingleInstance() = default;

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

SingleInstance::Role SingleInstance::start(const QStringList &arguments)
{
    const QUrl url = urlArgument(arguments);
    if (forward(url))
        return Role::Forwarded;
    if (listen())
        return Role::Primary;
    // Another process may have started listening between our connect and our listen.
    if (forward(url))
        return Role::Forwarded;
    Log::app().error(u"Single-instance socket unavailable; running without it"_s);
    return Role::Primary;
}

bool SingleInstance::forward(const QUrl &url)
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(connectTimeoutMs))
        return false;
    const QByteArray payload = url.isEmpty() ? QByteArray() : url.toEncoded();
    if (payload.size() > maxMessageBytes)
        return true; // a running instance would drop it; still, there is one: do not start another
    QByteArray message(headerBytes, Qt::Uninitialized);
    qToBigEndian(quint32(payload.size()), message.data());
    message += payload;
    socket.write(message);
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(connectTimeoutMs)) { }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(connectTimeoutMs);
    return true;
}

bool SingleInstance::listen()
{
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Nobody answered on the socket, so a file left there belongs to a process that died.
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName)) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(socket)) {
            Log::app().error(u"Ignored a connection from another user"_s);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A peer that never finishes its message must not hold the connection open.
        QTimer::singleShot(readTimeoutMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        if (socket->bytesAvailable() > 0)
            readMessage(socket);
    }
}

void SingleInstance::readMessage(QLocalSocket *socket)
{
    if (socket->property("pelorinDone").toBool())
        return;
    if (socket->bytesAvailable() < headerBytes)
        return;
    QByteArray header = socket->peek(headerBytes);
    const auto length = qsizetype(qFromBigEndian<quint32>(header.constData()));
    if (length > maxMessageBytes) {
        Log::app().error(u"Ignored an oversized message from another instance"_s);
        socket->setProperty("pelorinDone", true);
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < headerBytes + length)
        return;
    socket->skip(headerBytes);
    const QByteArray payload = socket->read(length);
    const bool trailing = socket->bytesAvailable() > 0;
    socket->setProperty("pelorinDone", true);
    socket->disconnectFromServer();
    if (trailing) {
        Log::app().error(u"Ignored a malformed message from another instance"_s);
        return;
    }
    if (payload.isEmpty()) {
        Q_EMIT activationRequested();
        return;
    }
    const QUrl url = QUrl::fromEncoded(payload, QUrl::StrictMode);
    if (!isPelorinUrl(url)) {
        Log::app().error(u"Ignored a malformed message from another instance"_s);
        return;
    }
    Q_EMIT urlReceived(url);
}

} // namespace Pelorin
