// A stand-in runner for supervision tests. It serves GET /api/health, POST /api/shutdown, the
// /events WebSocket, GET /api/terminal/env and the /pty WebSocket (a real shell per client) on
// 127.0.0.1, and misbehaves on command.
//
// Environment:
//   FAKE_RUNNER_PORT       port to listen on (default 0: any free port)
//   FAKE_RUNNER_PORT_FILE  "1": write the port to $PELORIN_HOME/runner.port; any other text: write
//                          that text there instead (garbage)
//   FAKE_RUNNER_MODE       comma-separated:
//     silent           never listen (never healthy)
//     degraded         answer the health check with 503
//     hang             accept health requests and never answer them
//     exit=N           write "FATAL: exiting with N" to stderr and exit with N at once
//     signal=N         die by signal N at once
//     ignore-term      ignore SIGTERM
//     grandchild       start a "sleep 300" in our process group (ignoring SIGTERM after
//                      ignore-term); prints "grandchild=<pid>"
//     detached-child   start a "sleep 300" in a process group of its own that holds our output
//                      pipes open after we end; prints "detached=<pid>"
//     flood=BYTES      write BYTES of numbered lines to stdout at start
//     nonewline=BYTES  write BYTES to stderr without a line feed, then "\nafter"
//     nonutf8          write a line holding invalid UTF-8 to stdout
//     echo-env         print PELORIN_LAUNCHED_BY, NO_COLOR, FORCE_COLOR and the working folder
// Signals: SIGUSR1 stops answering (the listener closes, the process keeps running); SIGUSR2
// writes "FATAL: requested exit" to stderr and exits with $FAKE_RUNNER_EXIT_CODE (default 1).
#include "FakeServer.h"
#include "PtyShell.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <sys/signalfd.h>
#include <unistd.h>

extern char **environ;

using namespace Pelorin::Test;

namespace {

QMap<QString, QString> modes()
{
    QMap<QString, QString> out;
    for (const QString &item : qEnvironmentVariable("FAKE_RUNNER_MODE").split(u',', Qt::SkipEmptyParts)) {
        const auto eq = item.indexOf(u'=');
        out.insert(item.left(eq), eq < 0 ? QString() : item.mid(eq + 1));
    }
    return out;
}

void writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

void misbehaveAtStart(const QMap<QString, QString> &mode)
{
    if (mode.contains(QStringLiteral("echo-env"))) {
        for (const char *name : { "PELORIN_LAUNCHED_BY", "NO_COLOR", "FORCE_COLOR" })
            std::printf("%s=%s\n", name, qgetenv(name).constData());
        std::printf("cwd=%s\n", QDir::currentPath().toLocal8Bit().constData());
        std::fflush(stdout);
    }
    if (mode.contains(QStringLiteral("nonutf8")))
        writeAll(1, "bad \xff\xfe bytes\n");
    if (mode.contains(QStringLiteral("flood"))) {
        const qint64 total = mode.value(QStringLiteral("flood")).toLongLong();
        QByteArray block;
        for (int i = 0; block.size() < 64 * 1024; ++i)
            block += "flood line " + QByteArray::number(i) + " 0123456789abcdefghijklmnopqrstuvwxyz\n";
        for (qint64 written = 0; written < total; written += block.size())
            writeAll(1, block);
    }
    if (mode.contains(QStringLiteral("nonewline"))) {
        writeAll(2, QByteArray(mode.value(QStringLiteral("nonewline")).toLongLong(), 'x'));
        writeAll(2, "\nafter\n");
    }
    if (mode.contains(QStringLiteral("ignore-term")))
        std::signal(SIGTERM, SIG_IGN);
    if (mode.contains(QStringLiteral("grandchild"))) {
        pid_t pid;
        const char *argv[] = { "sleep", "300", nullptr };
        posix_spawnp(&pid, "sleep", nullptr, nullptr, const_cast<char **>(argv), environ);
        std::printf("grandchild=%d\n", pid);
        std::fflush(stdout);
    }
    if (mode.contains(QStringLiteral("detached-child"))) {
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        pid_t pid;
        const char *argv[] = { "sleep", "300", nullptr };
        posix_spawnp(&pid, "sleep", nullptr, &attributes, const_cast<char **>(argv), environ);
        posix_spawnattr_destroy(&attributes);
        std::printf("detached=%d\n", pid);
        std::fflush(stdout);
    }
    if (mode.contains(QStringLiteral("exit"))) {
        const int code = mode.value(QStringLiteral("exit")).toInt();
        std::fprintf(stderr, "FATAL: exiting with %d\n", code);
        std::fflush(stderr);
        ::_exit(code);
    }
    if (mode.contains(QStringLiteral("signal"))) {
        const int sig = mode.value(QStringLiteral("signal")).toInt();
        std::signal(sig, SIG_DFL);
        ::raise(sig);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Block the control signals before Qt starts threads, then read them through a signalfd.
    sigset_t control;
    sigemptyset(&control);
    sigaddset(&control, SIGUSR1);
    sigaddset(&control, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &control, nullptr);

    QCoreApplication app(argc, argv);
    const auto mode = modes();
    misbehaveAtStart(mode);

    FakeServer server;
    const bool degraded = mode.contains(QStringLiteral("degraded"));
    const bool hang = mode.contains(QStringLiteral("hang"));
    server.route("GET", QStringLiteral("/api/health"), [degraded, hang](const FakeRequest &) {
        if (hang)
            return FakeResponse::neverAnswer();
        if (degraded)
            return FakeResponse::json(R"({"status":"degraded"})", 503);
        return FakeResponse::json(R"({"status":"ok","activeRuns":0,"database":{"status":"ok"},"timestamp":")"
            + QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8() + "\"}");
    });
    server.route("POST", QStringLiteral("/api/shutdown"), [](const FakeRequest &request) {
        std::printf("shutdown requested auth=%s body=%s\n", request.header("authorization").constData(),
            request.body.constData());
        std::fflush(stdout);
        QTimer::singleShot(50, [] { QCoreApplication::exit(0); });
        return FakeResponse::json("{}");
    });
    server.acceptWebSockets(QStringLiteral("/events"));
    // A real shell per /pty client, for manual runs of the Terminal page.
    PtyShell pty(server);
    server.route("GET", QStringLiteral("/api/terminal/env"),
        FakeResponse::json(R"({"shell":"/bin/bash","claude":{"installed":false},"npm":{"installed":true}})"));

    if (!mode.contains(QStringLiteral("silent"))) {
        if (!server.listen(quint16(qEnvironmentVariableIntValue("FAKE_RUNNER_PORT")))) {
            std::fprintf(stderr, "FATAL: cannot listen\n");
            return 2;
        }
        std::printf("listening on %d\n", server.port());
        std::fflush(stdout);
        const QString portFile = qEnvironmentVariable("FAKE_RUNNER_PORT_FILE");
        if (!portFile.isEmpty()) {
            QFile file(qEnvironmentVariable("PELORIN_HOME") + QStringLiteral("/runner.port"));
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(portFile == QLatin1String("1") ? QByteArray::number(server.port()) + '\n'
                                                          : portFile.toUtf8());
        }
    }

    const int sfd = ::signalfd(-1, &control, SFD_CLOEXEC | SFD_NONBLOCK);
    QSocketNotifier notifier(sfd, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        signalfd_siginfo info;
        while (::read(sfd, &info, sizeof info) == sizeof info) {
            if (info.ssi_signo == SIGUSR1) {
                server.close();
                std::printf("stopped answering\n");
                std::fflush(stdout);
            } else if (info.ssi_signo == SIGUSR2) {
                std::fprintf(stderr, "FATAL: requested exit\n");
                std::fflush(stderr);
                const QByteArray code = qgetenv("FAKE_RUNNER_EXIT_CODE");
                ::_exit(code.isEmpty() ? 1 : code.toInt());
            }
        }
    });
    return app.exec();
}
