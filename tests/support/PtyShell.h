#pragma once
// The runner's terminal service over a real shell, for tests and the fake runner: answers a
// FakeServer's /pty WebSocket clients, each with its own `bash --norc --noprofile` behind its own
// pseudo-terminal (TERM=xterm-256color, the prompt "$ "), started in the "cwd" query item's folder;
// a "cmd" query item is typed into it. Frames as the runner sends them: "ready" (shell, pid) first,
// "output" as the shell writes (UTF-8 kept whole across reads), "exit" (code; 128 + the signal for
// a killed shell) when it ends, "error" when it cannot start. "input" is written to the terminal,
// "resize" sets its size (TIOCSWINSZ), "kill" hangs up its process group; a closed socket does too.
//
//   Test::FakeServer server;
//   Test::PtyShell pty(server);          // accepts /pty on the server
//
// Main thread. Destroying it kills and reaps every shell it started.
#include <QList>
#include <QObject>
#include <QStringList>

class QWebSocket;

namespace Pelorin::Test {

class FakeServer;

class PtyShell : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString shell = QStringLiteral("/bin/bash");
        QStringList arguments { QStringLiteral("--norc"), QStringLiteral("--noprofile") };
        QByteArray prompt = "$ ";
    };

    explicit PtyShell(FakeServer &server, QObject *parent = nullptr);
    PtyShell(FakeServer &server, Options options, QObject *parent = nullptr);
    ~PtyShell() override;

    // Process ids of the shells still running (each also its process group's id).
    QList<qint64> shellPids() const;
    // Whether any process of the group is left (zombies reaped by us do not count).
    static bool groupAlive(qint64 group);

Q_SIGNALS:
    void shellStarted(qint64 pid);
    void shellEnded(qint64 pid, int code);

private:
    struct Shell;
    void attach(QWebSocket *socket);
    void end(Shell *shell);

    Options m_options;
    QList<Shell *> m_shells;
};

} // namespace Pelorin::Test
