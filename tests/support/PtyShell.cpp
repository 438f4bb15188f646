/*
 * Gives a WebSocket client that connects to /pty on the fake server a real shell on a
 * pseudo-terminal, and talks to it in JSON text frames. attach() sets up the terminal, starts the
 * shell in its own session and wires its events to the loop: terminal output becomes "output"
 * frames, while "input", "resize" and "kill" frames act on the terminal or the process group. The
 * shell's exit arrives through a pidfd and leads to end(), which reaps it and sends "exit". A
 * shell's record outlives its process and its socket, and stays in the list until the PtyShell is
 * destroyed; its ended flag marks a pid that must no longer be signalled.
 */
#include "PtyShell.h"

#include "FakeServer.h"
#include "Shared/JSONValue.h"

#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace Pelorin::Test {

struct PtyShell::Shell
{
    // Weak, because the socket belongs to the server and may be deleted while the shell's record
    // still exists.
    QPointer<QWebSocket> socket;
    int master = -1;
    int pidfd = -1;
    pid_t pid = -1;
    QSocketNotifier *output = nullptr;
    QSocketNotifier *exit = nullptr;
    // Keeps its state between reads: a two-byte character cut after its first byte comes out whole
    // once the next read brings the second.
    QStringDecoder decoder { QStringDecoder::Utf8 };
    bool ended = false;
    QObject context; // scopes the connections

    // The notifiers go before the descriptors they watch are closed, so that neither is left
    // watching a closed or reused number.
    ~Shell()
    {
        delete output;
        delete exit;
        if (master >= 0)
            ::close(master);
        if (pidfd >= 0)
            ::close(pidfd);
    }

    // Does nothing once the client has gone, so callers such as end() need not check the
    // connection first.
    void send(const JSONValue &frame)
    {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            socket->sendTextMessage(QString::fromUtf8(frame.serialize().value_or(QByteArray())));
    }

    void readOutput()
    {
        char buffer[65536];
        QString text;
        // A few reads a turn, as a runner sends a frame per read of its pty: a shell that writes faster than
        // this loop runs would otherwise make one frame of all its output.
        for (int reads = 0; reads < 4;) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) {
                text += decoder.decode(QByteArrayView(buffer, n));
                ++reads;
                continue;
            }
            // An interrupted read is retried and doesn't count towards the four.
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0 || (n < 0 && errno != EAGAIN))
                output->setEnabled(false); // EIO: every slave end is closed
            // EAGAIN also ends here, with the notifier still enabled, so it fires again when more
            // output comes.
            break;
        }
        // Text can be empty even after a successful read, when the bytes held only the start of a
        // character.
        if (!text.isEmpty())
            send(JSONValue::object(
                { { QStringLiteral("type"), JSONValue("output") }, { QStringLiteral("data"), text } }));
    }

    // The master is non-blocking, so one write may take only part of the bytes: if it takes 4096
    // of 5000, the next starts at offset 4096 with 904 left. A full terminal is waited for in
    // steps of 100 ms; on any other error the rest is dropped.
    void write(const QByteArray &bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0) {
                done += n;
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                pollfd wait { master, POLLOUT, 0 };
                ::poll(&wait, 1, 100);
            } else {
                return;
            }
        }
    }

    void hangUp() const
    {
        // The pid is negated to address the whole group, so -1 must not get through: it would
        // become process 1. After the shell is reaped its number may belong to another process.
        // SIGCONT follows because a stopped process acts on SIGHUP only once it continues.
        if (pid > 0 && !ended) {
            ::kill(-pid, SIGHUP);
            ::kill(-pid, SIGCONT);
        }
    }
};

PtyShell::PtyShell(FakeServer &server, QObject *parent)
    : PtyShell(server, Options(), parent)
{ }

PtyShell::PtyShell(FakeServer &server, Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    server.acceptWebSockets(QStringLiteral("/pty"));
    connect(&server, &FakeServer::webSocketOpened, this, [this](QWebSocket *socket) {
        if (socket->requestUrl().path() == u"/pty")
            attach(socket);
    });
}

PtyShell::~PtyShell()
{
    // A shell still running is killed with its group and reaped, so none outlives the test as a
    // process or a zombie.
    for (Shell *shell : std::as_const(m_shells)) {
        if (!shell->ended && shell->pid > 0) {
            ::kill(-shell->pid, SIGKILL);
            ::waitpid(shell->pid, nullptr, 0);
        }
        delete shell;
    }
}

QList<qint64> PtyShell::shellPids() const
{
    QList<qint64> pids;
    for (const Shell *shell : m_shells) {
        if (!shell->ended)
            pids.append(shell->pid);
    }
    return pids;
}

// Signal 0 delivers nothing and only tests whether the group exists; EPERM means it does but may
// not be signalled. The number must be a real group: 0 would test the caller's own.
bool PtyShell::groupAlive(qint64 group)
{
    return ::kill(-pid_t(group), 0) == 0 || errno == EPERM;
}

void PtyShell::attach(QWebSocket *socket)
{
    auto *shell = new Shell;
    shell->socket = socket;
    m_shells.append(shell);
    const QUrlQuery query(socket->requestUrl());
    const QString cwd = query.queryItemValue(QStringLiteral("cwd"), QUrl::FullyDecoded);
    const QString cmd = query.queryItemValue(QStringLiteral("cmd"), QUrl::FullyDecoded);

    // Reports before closing, as nothing can be sent afterwards. Setting ended keeps shellPids(),
    // hangUp() and the destructor away from a shell that never started.
    const auto fail = [shell](const QString &message) {
        shell->send(JSONValue::object(
            { { QStringLiteral("type"), JSONValue("error") }, { QStringLiteral("data"), message } }));
        shell->ended = true;
        if (shell->socket)
            shell->socket->close();
    };

    // O_NOCTTY keeps the terminal from becoming this process's own, O_CLOEXEC keeps the master out
    // of the shell, and the read and write loops rely on O_NONBLOCK.
    shell->master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    char name[128] = {};
    if (shell->master < 0 || ::grantpt(shell->master) != 0 || ::unlockpt(shell->master) != 0
        || ::ptsname_r(shell->master, name, sizeof name) != 0) {
        fail(QStringLiteral("no pseudo-terminal"));
        return;
    }
    // Set before the spawn, so the shell finds 80 by 24 from its first look.
    winsize size {};
    size.ws_row = 24;
    size.ws_col = 80;
    ::ioctl(shell->master, TIOCSWINSZ, &size);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray folder = QFile::encodeName(cwd);
    if (!cwd.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    // The new session's first terminal opened becomes its controlling terminal.
    posix_spawn_file_actions_addopen(&actions, 0, name, O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    posix_spawn_file_actions_adddup2(&actions, 0, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Ignored and blocked signals are inherited across exec; resetting both lets the shell react
    // to SIGHUP whatever the test process does with it.
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    // With a new session the shell's pid is also its group's id, which every kill() on a negated
    // pid here depends on.
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    QList<QByteArray> environment;
    for (char **entry = environ; *entry; ++entry) {
        const QByteArray item(*entry);
        // The inherited values are removed first, so the ones appended below don't become second
        // entries of the same name.
        if (!item.startsWith("TERM=") && !item.startsWith("PS1=") && !item.startsWith("PROMPT_COMMAND=")
            && !item.startsWith("HISTFILE="))
            environment.append(item);
    }
    // An empty HISTFILE keeps no history at all; a named one is a file the shell may rewrite as it
    // exits, and on CI it runs as root.
    environment << "TERM=xterm-256color"
                << "PS1=" + m_options.prompt << "HISTFILE=";
    // These pointers lead into the byte arrays of the list, which must stay unchanged until
    // posix_spawn() has returned.
    std::vector<char *> envp;
    for (QByteArray &item : environment)
        envp.push_back(item.data());
    envp.push_back(nullptr);
    QList<QByteArray> args { QFile::encodeName(m_options.shell) };
    for (const QString &argument : std::as_const(m_options.arguments))
        args.append(argument.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &item : args)
        argv.push_back(item.data());
    argv.push_back(nullptr);

    const QByteArray program = QFile::encodeName(m_options.shell);
    const int spawned
        = ::posix_spawn(&shell->pid, program.constData(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        // The pid has no defined value after a failed spawn. The error is the return value, not
        // errno.
        shell->pid = -1;
        fail(QStringLiteral("cannot start the shell: ") + QString::fromLocal8Bit(::strerror(spawned)));
        return;
    }
    Q_EMIT shellStarted(shell->pid);

    // Sent before the output notifier exists, so "ready" comes ahead of any output.
    shell->send(JSONValue::object({ { QStringLiteral("type"), JSONValue("ready") },
        { QStringLiteral("shell"), JSONValue(m_options.shell) },
        { QStringLiteral("pid"), JSONValue(qint64(shell->pid)) } }));
    // A carriage return is what the Enter key sends. The terminal holds the line until the shell
    // reads it.
    if (!cmd.isEmpty())
        shell->write(cmd.toUtf8() + '\r');

    shell->output = new QSocketNotifier(shell->master, QSocketNotifier::Read);
    QObject::connect(
        shell->output, &QSocketNotifier::activated, &shell->context, [shell] { shell->readOutput(); });
    // A pidfd turns readable when the process ends, so the event loop learns of the exit without a
    // SIGCHLD handler.
    shell->pidfd = int(::syscall(SYS_pidfd_open, shell->pid, 0));
    if (shell->pidfd >= 0) {
        shell->exit = new QSocketNotifier(shell->pidfd, QSocketNotifier::Read);
        QObject::connect(
            shell->exit, &QSocketNotifier::activated, &shell->context, [this, shell] { end(shell); });
    }

    QObject::connect(socket, &QWebSocket::textMessageReceived, &shell->context, [shell](const QString &text) {
        const auto frame = JSONValue::parse(text.toUtf8());
        if (!frame || shell->ended)
            return;
        const QString type = (*frame)["type"].string().value_or(QString());
        if (type == u"input") {
            shell->write((*frame)["data"].string().value_or(QString()).toUtf8());
        } else if (type == u"resize") {
            winsize size {};
            // Kept within 1 to 1000: 0 columns become 1, 5000 become 1000, and a missing number
            // counts as 80.
            size.ws_col = quint16(std::clamp<qint64>((*frame)["cols"].intValue().value_or(80), 1, 1000));
            size.ws_row = quint16(std::clamp<qint64>((*frame)["rows"].intValue().value_or(24), 1, 1000));
            ::ioctl(shell->master, TIOCSWINSZ, &size);
        } else if (type == u"kill") {
            shell->hangUp();
        }
    });
    // A lost client only hangs the shell up; the record is finished later by end(), when the
    // process has really exited.
    QObject::connect(socket, &QWebSocket::disconnected, &shell->context, [shell] { shell->hangUp(); });
}

void PtyShell::end(Shell *shell)
{
    if (shell->ended)
        return;
    // The pidfd stays readable after the exit, so an enabled notifier would keep firing.
    shell->exit->setEnabled(false);
    // Output still waiting is read now, so that it goes out ahead of the "exit" frame.
    if (shell->output->isEnabled())
        shell->readOutput();
    int status = 0;
    if (::waitpid(shell->pid, &status, 0) != shell->pid)
        return;
    shell->ended = true;
    // Follows the shells' convention for a death by signal: exit 3 gives 3, SIGKILL (9) gives 137.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    shell->send(JSONValue::object(
        { { QStringLiteral("type"), JSONValue("exit") }, { QStringLiteral("code"), JSONValue(code) } }));
    // What the shell left behind in its group goes with it.
    ::kill(-shell->pid, SIGHUP);
    Q_EMIT shellEnded(shell->pid, code);
}

} // namespace Pelorin::Test

#include "moc_PtyShell.cpp"
