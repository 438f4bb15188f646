#include "Platform/SingleInstance.h"

#include "Shared/Log.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

constexpr qsizetype headerBytes = 4;
constexpr int claimRetryMs = 20;

bool isPelorinUrl(const QUrl &url)
{
    return url.isValid() && url.scheme().compare(u"pelorin"_s, Qt::CaseInsensitive) == 0;
}

// QLocalServer puts a bare name in the temporary folder.
QString socketPath(const QString &serverName)
{
    return QDir::isAbsolutePath(serverName) ? serverName : QDir::tempPath() + u'/' + serverName;
}

// The lock file beside the socket.
QString lockPath(const QString &serverName)
{
    return socketPath(serverName) + u".lock"_s;
}

// A folder (not a link to one) of ours that nobody else may enter, as the runtime folder is.
bool isPrivateFolder(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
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

SingleInstance::~SingleInstance()
{
    delete m_server; // closes the socket while we still hold the lock
    m_server = nullptr;
    if (m_lock >= 0)
        ::close(m_lock);
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

SingleInstance::Role SingleInstance::start(const QStringList &arguments)
{
    const QUrl url = urlArgument(arguments);
    // The lock's holder is a primary that is about to listen (or does, and our connect failed):
    // ask again until it answers or the time is up.
    const QDeadlineTimer deadline(connectTimeoutMs);
    for (;;) {
        if (forward(url))
            return Role::Forwarded;
        const Claim claimed = claim();
        if (claimed == Claim::Listening)
            return Role::Primary;
        if (claimed == Claim::Failed || deadline.hasExpired())
            break;
        QThread::msleep(claimRetryMs);
    }
    if (m_lock >= 0)
        ::close(std::exchange(m_lock, -1));
    Log::app().error(u"Single-instance socket unavailable; running without it"_s);
    return Role::Primary;
}

SingleInstance::Claim SingleInstance::claim()
{
    if (m_lock < 0) {
        const QByteArray path = QFile::encodeName(lockPath(m_serverName));
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        struct stat info;
        // In a shared temporary folder another user could plant the file and hold its lock.
        if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_uid != ::getuid() || !S_ISREG(info.st_mode)) {
            if (fd >= 0)
                ::close(fd);
            Log::app().error(u"Single-instance lock file unusable: "_s + QFile::decodeName(path));
            return Claim::Failed;
        }
        m_lock = fd;
    }
    int rc;
    do {
        rc = ::flock(m_lock, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        return errno == EWOULDBLOCK ? Claim::Taken : Claim::Failed;
    if (listen())
        return Claim::Listening;
    ::close(std::exchange(m_lock, -1)); // lets another instance try
    return Claim::Failed;
}

bool SingleInstance::forward(const QUrl &url)
{
    // No socket file, no running instance: the usual first launch needs no socket of its own.
    struct stat info;
    if (::lstat(QFile::encodeName(socketPath(m_serverName)).constData(), &info) != 0 && errno == ENOENT)
        return false;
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
    // Qt's user-only option binds in a fresh temporary folder and moves the socket out of it. In a
    // folder only we can enter, the socket is bound in place and made ours alone after.
    const bool privateFolder = isPrivateFolder(QFileInfo(socketPath(m_serverName)).absolutePath());
    if (!privateFolder)
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so no live instance owns a socket file left there.
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName)
        || (privateFolder && ::chmod(QFile::encodeName(m_server->fullServerName()).constData(), 0600) != 0)) {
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

#include "moc_SingleInstance.cpp"
