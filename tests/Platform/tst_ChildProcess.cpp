/*
 * Runs real /bin/sh scripts through ChildProcess and checks what reaches the parent: exit codes
 * and signals, the two output pipes, spawn errors and the state a child starts in. A test spawns
 * with shell(), takes a raw descriptor with takeStdout() or takeStderr(), reads it with readAll()
 * or firstLine() and closes it itself. waitForExit() then runs the event loop until the exited
 * signal arrives. What the kernel thinks of a process is checked apart from that, by reading
 * /proc, which ties these tests to Linux.
 */
#include "Platform/ChildProcess.h"
#include "TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace Pelorin;

namespace {

QHash<QString, QString> plainEnvironment()
{
    return { { QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin") } };
}

std::unique_ptr<ChildProcess> shell(const QString &script, const QString &workingDirectory = {})
{
    auto child = ChildProcess::spawn({ QStringLiteral("/bin/sh"), { QStringLiteral("-c"), script },
        plainEnvironment(), workingDirectory });
    // A failed spawn turns into null and its error is dropped, so callers check the pointer before
    // using it.
    return child ? std::move(*child) : nullptr;
}

// Reads until end of file or until `timeoutMs` passes without data.
QByteArray readAll(int fd, int timeoutMs = 5000)
{
    // The timeout starts afresh with each chunk, so it bounds silence and not the whole read.
    // After a timeout or an error the bytes read so far are returned, just as at end of file.
    QByteArray out;
    char buffer[4096];
    for (;;) {
        // A signal interrupting the wait or the read is no end of the output.
        pollfd p { fd, POLLIN, 0 };
        const int ready = ::poll(&p, 1, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buffer, n);
    }
    return out;
}

QByteArray firstLine(int fd)
{
    // Reads byte by byte so that nothing after the newline is taken from the pipe. The newline is
    // left out of the result, and 200 bytes without one end the line too.
    QByteArray out;
    char c;
    while (out.size() < 200) {
        pollfd p { fd, POLLIN, 0 };
        if (::poll(&p, 1, 5000) <= 0 || ::read(fd, &c, 1) != 1 || c == '\n')
            break;
        out.append(c);
    }
    return out;
}

// Running, zombie and gone are told apart through /proc.
char processState(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The process name stands in parentheses and may itself hold spaces or ')', so the last ')' is
    // the reliable anchor. In "123 (sh) S 1" it is at index 7 and the state letter at 9. A result
    // of 0 means there is no such process.
    const auto close = text.lastIndexOf(')');
    return close > 0 && close + 2 < text.size() ? text.at(close + 2) : 0;
}

struct Finished
{
    // The exit code, or the signal number when `signalled` is true.
    int value = -1;
    bool signalled = false;
};

std::optional<Finished> waitForExit(ChildProcess &child)
{
    // The spy must exist before the exit is reported, as it records just what is emitted after its
    // creation. An exit reported earlier gives nullopt, the same as a timeout.
    QSignalSpy spy(&child, &ChildProcess::exited);
    if (!child.hasExited() && !spy.wait(10000))
        return std::nullopt;
    if (spy.isEmpty())
        return std::nullopt;
    return Finished { spy.at(0).at(0).toInt(), spy.at(0).at(1).toBool() };
}

} // namespace

class tst_ChildProcess : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void exitIsReportedOnceWithCodeOrSignal_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("signalled");
        QTest::newRow("exit 3") << "exit 3" << 3 << false;
        // The kernel passes on one byte of the exit code: 300 - 256 = 44.
        QTest::newRow("exit 300 keeps the low 8 bits") << "exit 300" << 44 << false;
        QTest::newRow("killed") << "kill -KILL $$" << 9 << true;
        QTest::newRow("terminated") << "kill -TERM $$" << 15 << true;
        QTest::newRow("ended before the watch was armed") << "exit 0" << 0 << false;
    }
    void exitIsReportedOnceWithCodeOrSignal()
    {
        QFETCH(QString, script);
        QFETCH(int, value);
        QFETCH(bool, signalled);
        auto child = shell(script);
        QVERIFY(child);
        // Attached after the spawn, so this holds only if a child that is already dead is still
        // reported later, from the event loop.
        QSignalSpy spy(child.get(), &ChildProcess::exited);
        QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, 10000);
        QCOMPARE(spy.at(0).at(0).toInt(), value);
        QCOMPARE(spy.at(0).at(1).toBool(), signalled);
        QVERIFY(child->hasExited());
        QCOMPARE(processState(child->pid()), char(0)); // reaped: no zombie left
        QTest::qWait(20); // no second exit comes meanwhile
        QCOMPARE(spy.size(), 1);
    }

    void childStartsCleanInItsOwnGroup()
    {
        // Things the child must not inherit: a blocked signal, an ignored one and an open fd.
        sigset_t block, previous;
        sigemptyset(&block);
        sigaddset(&block, SIGUSR1);
        pthread_sigmask(SIG_BLOCK, &block, &previous);
        auto previousUsr2 = std::signal(SIGUSR2, SIG_IGN);
        const int leaked = ::open("/dev/null", O_RDONLY); // deliberately without O_CLOEXEC

        // The masks are read with shell built-ins before anything is forked: a shell waiting for a
        // child it forked may block signals, and that would show in its own mask.
        QTemporaryDir folder;
        auto child
            = shell(QStringLiteral("read stat < /proc/$$/stat; echo \"$stat\"; "
                                   "while read key value; do case $key in SigBlk:|SigIgn:) "
                                   "printf '%s\\t%s\\n' \"$key\" \"$value\";; esac; done < /proc/$$/status; "
                                   "ls /proc/$$/fd; pwd; "
                                   "if read line; then echo stdin-data; else echo stdin-eof; fi"),
                folder.path());
        // The test process gets its own signal state back right after the spawn, before a check
        // can return early; otherwise later tests would run with SIGUSR1 blocked.
        std::signal(SIGUSR2, previousUsr2);
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        ::close(leaked);
        QVERIFY(child);

        const int out = child->takeStdout();
        const QList<QByteArray> lines = readAll(out).split('\n');
        ::close(out);
        QVERIFY(waitForExit(*child));

        const QList<QByteArray> stat = lines.value(0).split(' ');
        QCOMPARE(stat.value(4).toInt(), child->pid()); // process group id == pid
        QVERIFY2(lines.contains("SigBlk:\t0000000000000000"), lines.join('|'));
        const QByteArray ignored = lines.value(2).mid(8);
        QVERIFY2(!(ignored.toULongLong(nullptr, 16) & (1ull << (SIGUSR2 - 1))), ignored);
        // Numbers up to 2 are the child's own standard streams and prove no leak. Lines that
        // aren't numbers, such as the folder, convert to 0 and so can't match.
        for (const QByteArray &fd : lines.mid(3))
            if (fd.toInt() == leaked && leaked > 2)
                QFAIL("descriptor leaked into the child");
        QVERIFY(lines.contains(QDir(folder.path()).canonicalPath().toLocal8Bit()));
        QVERIFY2(lines.contains("stdin-eof"), lines.join('|'));
    }

    void standardErrorHasItsOwnPipe()
    {
        auto child = shell(QStringLiteral("echo out; echo err >&2"));
        QVERIFY(child);
        const int out = child->takeStdout(), err = child->takeStderr();
        // Reading one pipe to its end before the other works because both outputs are tiny. A
        // child filling the unread pipe would block and keep the first one open.
        QCOMPARE(readAll(out), QByteArray("out\n"));
        QCOMPARE(readAll(err), QByteArray("err\n"));
        ::close(out), ::close(err);
        // A descriptor is handed out once and then belongs to the caller; a second take gives -1.
        QCOMPARE(child->takeStdout(), -1);
        QVERIFY(waitForExit(*child));
    }

    void spawnFailureNamesTheSystemError_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("description");
        QTest::newRow("not executable") << true << "posix_spawn failed: Permission denied";
        QTest::newRow("missing") << false << "posix_spawn failed: No such file or directory";
    }
    void spawnFailureNamesTheSystemError()
    {
        QFETCH(bool, exists);
        QFETCH(QString, description);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("runner"));
        if (exists) {
            // QFile creates the file without execute permission, which makes the system refuse it.
            // The working folder exists in both rows, so the error can only concern the program.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\nexit 0\n");
        }
        const auto result = ChildProcess::spawn({ path, {}, plainEnvironment(), folder.path() });
        QVERIFY(!result);
        QCOMPARE(result.error().description, description);
    }

    void destroyingTheObjectLeavesTheChildRunningAndItIsReapedLater()
    {
        // With exec the shell becomes sleep, so the pid is that of sleep itself and killing it
        // leaves no orphan.
        auto child = shell(QStringLiteral("exec sleep 30"));
        QVERIFY(child);
        const pid_t pid = child->pid();
        child.reset();
        QTest::qWait(50); // the child is not killed meanwhile
        // Alive: sleeping, running, or still reading `sleep` from disk on a busy machine (D); not gone,
        // not a zombie, not dead.
        const char state = processState(pid);
        QVERIFY2(state != 0 && state != 'Z' && state != 'X',
            qPrintable(QStringLiteral("state %1").arg(QChar(state))));
        QCOMPARE(::kill(pid, SIGKILL), 0);
        // An unreaped child would stay a zombie with state 'Z', so 0 shows that it was reaped
        // although its object is gone.
        QTRY_COMPARE_WITH_TIMEOUT(processState(pid), char(0), 5000);
    }

    void groupSignalReachesGrandchildren()
    {
        // A non-interactive shell has no job control, so the background sleep stays in the shell's
        // process group.
        auto child = shell(QStringLiteral("sleep 30 & echo $!; wait"));
        QVERIFY(child);
        const int out = child->takeStdout();
        // readAll() would not see end of file here, since the sleeping grandchild holds the write
        // end of the pipe open too.
        const pid_t grandchild = firstLine(out).toInt();
        ::close(out);
        QVERIFY(grandchild > 0);
        QVERIFY(child->signalGroup(SIGTERM));
        const auto finished = waitForExit(*child);
        QVERIFY(finished);
        QCOMPARE(finished->value, SIGTERM);
        // The orphaned grandchild goes to init; it is gone or at least dead.
        QTRY_VERIFY_WITH_TIMEOUT(processState(grandchild) == 0 || processState(grandchild) == 'Z', 5000);
        // Once the exit has been reported the pid may be reused, so signalling has to be refused.
        QVERIFY(!child->signalProcess(SIGTERM));
    }
};

PELORIN_TEST(tst_ChildProcess)
#include "tst_ChildProcess.moc"
