#pragma once
// One terminal tab: a shell the runner runs behind a pseudo-terminal, reached over the runner's
// WebSocket ws://127.0.0.1:<port>/pty, and the screen that shows its output. The session owns its
// screen for its whole life, so screen and scrollback survive reconnects and new shells: a
// reconnect opens a new socket (a new shell on the runner) and keeps writing into the same screen.
//
// Frames, both ways JSON objects in text frames (the runner may also use binary frames):
//   out: {"type":"input","data":…}, {"type":"resize","cols":…,"rows":…}, {"type":"kill"}
//   in:  "output" (data), "ready" (shell, pid), "exit" (code), "error" (data); anything else is
//        ignored, after pending output is written.
// The handshake carries the runner session token as a bearer token, like every runner request.
//
// Output is coalesced: every "output" frame handled before the flush (queued on the next turn of
// the event loop) reaches the screen in one write; above 64 KiB pending it is written at once, and
// any other frame writes pending output first. Frames over 1 MiB are parsed on a pool thread;
// frames are still handled in arrival order. Messages over 8 MiB end the connection.
//
// Main thread only. phaseChanged(), titleChanged() and directoryChanged() fire only on change.
// Frames of a replaced or closed connection are never handled.
#include "Runner/RunnerEndpoint.h"
#include "Shared/JSONValue.h"
#include "Shared/ShownText.h"
#include "Shared/TaskRunner.h"
#include "Terminal/TerminalScreen.h"

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <deque>
#include <functional>
#include <optional>

class QWebSocket;

namespace Pelorin {

class TerminalSession : public QObject
{
    Q_OBJECT
public:
    class Phase
    {
    public:
        enum class Kind { Ready, Exited, Disconnected, Connecting };

        static Phase ready(qint64 pid, QString shell) { return { Kind::Ready, pid, std::move(shell) }; }
        static Phase exited(qint64 code) { return { Kind::Exited, code, {} }; }
        static Phase disconnected(QString message) { return { Kind::Disconnected, 0, std::move(message) }; }
        static Phase connecting() { return { Kind::Connecting, 0, {} }; }

        Kind kind() const { return m_kind; }
        bool isReady() const { return m_kind == Kind::Ready; }
        qint64 pid() const { return m_kind == Kind::Ready ? m_number : 0; }
        QString shell() const { return m_kind == Kind::Ready ? m_text : QString(); }
        qint64 code() const { return m_kind == Kind::Exited ? m_number : 0; }
        QString message() const { return m_kind == Kind::Disconnected ? m_text : QString(); }

        friend bool operator==(const Phase &, const Phase &) = default;

    private:
        Phase(Kind kind, qint64 number, QString text)
            : m_kind(kind)
            , m_number(number)
            , m_text(std::move(text))
        { }
        Kind m_kind = Kind::Connecting;
        qint64 m_number = 0;
        QString m_text;
    };

    struct Size
    {
        qint64 cols = 80;
        qint64 rows = 24;
        friend bool operator==(const Size &, const Size &) = default;
    };

    // The answers to what the screen reports. Holds its session weakly: once the session is gone
    // every call does nothing.
    class Bridge
    {
    public:
        explicit Bridge(TerminalSession *owner)
            : m_owner(owner)
        { }
        void sizeChanged(qint64 cols, qint64 rows);
        void titleChanged(const QString &title); // an empty title is ignored
        // A file URL gives its path; any other URL its path; text that is no URL is kept as it is.
        void directoryChanged(const std::optional<QString> &text);
        void typed(const QByteArray &bytes); // sent only while the shell is ready
        void copy(const QByteArray &bytes); // valid UTF-8 goes to the clipboard as plain text

    private:
        QPointer<TerminalSession> m_owner;
    };

    using TokenProvider = std::function<std::optional<QString>()>;

    static constexpr qint64 maxMessageBytes = 8 * 1024 * 1024;
    static constexpr qsizetype flushThresholdBytes = 65'536;
    static constexpr qsizetype poolParseBytes = 1024 * 1024;
    // Received frames are handled for at most this long before the event loop gets a turn.
    static constexpr qint64 drainTurnMs = 8;

    // Opens nothing: the caller connects it. `token` gives the runner session token at the moment
    // of each handshake; none sends no Authorization header.
    TerminalSession(std::optional<QString> command, std::optional<QString> directory,
        TokenProvider token = {}, QObject *parent = nullptr);
    ~TerminalSession() override;

    QUuid id() const { return m_id; }
    const Phase &phase() const { return m_phase; }
    const ShownText &title() const { return m_title; } // its row form: at most a row's characters
    const std::optional<QString> &directory() const { return m_directory; }
    TerminalScreen &screen() const { return *m_screen; }
    Bridge &bridge() { return m_bridge; }
    std::optional<RunnerEndpoint> endpoint() const { return m_endpoint; }
    const std::optional<QString> &initialCommand() const { return m_initialCommand; }
    const std::optional<QString> &initialDirectory() const { return m_initialDirectory; }
    Size size() const { return m_size; }
    bool everConnected() const { return m_everConnected; }
    bool hasSocket() const;
    // Output received and not yet written into the screen, as UTF-8.
    const QByteArray &outputBuffer() const { return m_outputBuffer; }

    // The socket's address: "cwd" on every connection when a directory is set, "cmd" only until
    // the first shell was ready; every character outside the unreserved set percent-encoded.
    QUrl url(const RunnerEndpoint &endpoint) const;

    // (Re)connects to the runner at `endpoint`; the current socket closes with 1001. The socket, with
    // the session's token, opens only once the runner answered on the port (RunnerAddress.h).
    void connect(const RunnerEndpoint &endpoint);
    // After a first ready shell, writes pending output and the reconnect line first.
    void reconnect(const RunnerEndpoint &endpoint);
    // Sends "kill" and closes the socket with 1000, for good. Safe to call again (does nothing).
    void close();
    // An input frame when a socket exists, whatever the phase; queued while the socket opens.
    void sendText(const QString &text);
    // Ignored unless both are positive and the size differs; a resize frame when a socket exists.
    void resized(qint64 cols, qint64 rows);

    // One frame as received from the current connection (the socket's frames come this way).
    void handleFrame(QByteArrayView bytes);

Q_SIGNALS:
    void phaseChanged();
    void titleChanged();
    void directoryChanged();

private:
    struct Incoming
    {
        QByteArray bytes;
        bool end = false;
    };

    void setPhase(Phase phase);
    void setTitle(const QString &title);
    void setDirectory(std::optional<QString> directory);
    void handle(const JSONValue &value);
    void flushOutput();
    void writeLine(const QByteArray &line);
    void receiveEnded(quint64 connection);
    void send(const JSONValue &frame);
    void sendResize();
    void enqueue(quint64 connection, Incoming incoming);
    void startDrain();
    QCoro::Task<> drain(quint64 connection, CancellationToken cancel);
    void dropSocket(int closeCode);
    QCoro::Task<> open(
        QWebSocket *socket, RunnerEndpoint endpoint, quint64 connection, CancellationToken cancel);

    const QUuid m_id = QUuid::createUuid();
    Phase m_phase = Phase::connecting();
    ShownText m_title = ShownText::ours(QStringLiteral("Shell"));
    std::optional<QString> m_directory;
    TerminalScreen *m_screen;
    Bridge m_bridge { this };
    QPointer<QWebSocket> m_socket;
    std::optional<RunnerEndpoint> m_endpoint;
    const std::optional<QString> m_initialCommand;
    const std::optional<QString> m_initialDirectory;
    TokenProvider m_token;
    Size m_size;
    bool m_everConnected = false;
    QByteArray m_outputBuffer;
    bool m_flushScheduled = false;

    quint64 m_connection = 0; // bumped by every connect() and close()
    QStringList m_sendQueue; // frames sent while the socket opens
    std::deque<Incoming> m_incoming;
    bool m_drainScheduled = false;
    bool m_draining = false;
    TaskRunner m_receive;
    TaskRunner m_opening; // the wait for the runner's confirmed port
    bool m_awaitingAddress = false;
};

} // namespace Pelorin
