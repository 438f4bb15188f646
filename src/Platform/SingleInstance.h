#pragma once
// One running application per user. The first process listens on a local socket private to the
// user; a later process started with a `pelorin:` URL (the desktop's scheme handler launches
// `pelorin %u`) connects, hands the URL over and exits.
//
// Wire format, one message per connection: a 4-byte big-endian length, then that many bytes of
// UTF-8: a `pelorin:` URL, or nothing to ask the running instance to come forward. Messages longer
// than maxMessageBytes, malformed ones and connections from another user are dropped.
//
// Claiming the socket: the primary holds an exclusive lock (flock) on "<socket>.lock" beside the
// socket for as long as it lives, and the kernel drops it when the process ends. A socket file is
// removed and listened on only under that lock, so two instances starting together can never both
// become primary by removing each other's socket, and a live primary's socket is never removed.
//
// Main thread only. start() blocks briefly (about connectTimeout) before the event loop runs.
#include <QObject>
#include <QStringList>
#include <QUrl>

class QLocalServer;
class QLocalSocket;

namespace Pelorin {

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Role {
        Primary, // this process runs the application (and listens, when it could)
        Forwarded, // another instance took the message; this process should exit
    };

    static constexpr qsizetype maxMessageBytes = 8 * 1024;
    static constexpr int connectTimeoutMs = 2000;
    static constexpr int readTimeoutMs = 5000;

    // The socket under the user's runtime folder, named with the user id.
    static QString defaultServerName();
    // The first `pelorin:` URL among the arguments (argv[0] excluded), or an empty URL.
    static QUrl urlArgument(const QStringList &arguments);

    explicit SingleInstance(QString serverName = defaultServerName(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // Hands the URL argument (if any) to a running instance, or becomes the running instance.
    Role start(const QStringList &arguments);

    QString serverName() const { return m_serverName; }
    bool isListening() const;

Q_SIGNALS:
    // Another process was started with this `pelorin:` URL.
    void urlReceived(const QUrl &url);
    // Another process was started without a URL.
    void activationRequested();

private:
    enum class Claim { Listening, Taken, Failed };

    bool forward(const QUrl &url);
    Claim claim();
    bool listen();
    void accept();
    void readMessage(QLocalSocket *socket);

    QString m_serverName;
    QLocalServer *m_server = nullptr;
    int m_lock = -1; // held while we are the primary
};

} // namespace Pelorin
