#include "FakeServer.h"
#include "PtyShell.h"
#include "Terminal/TerminalSession.h"
#include "TestRegistry.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <ctime>

using namespace Pelorin;
using Phase = TerminalSession::Phase;
using namespace Qt::StringLiterals;

namespace {

// A session against a real shell behind a real pseudo-terminal.
struct ShellFixture
{
    Test::FakeServer server;
    Test::PtyShell pty { server };
    TerminalSession session { std::nullopt, std::nullopt };

    bool start()
    {
        if (!server.listen())
            return false;
        session.connect(RunnerEndpoint(server.port()));
        return QTest::qWaitFor(
            [this] { return session.phase().isReady() && screenHas(QStringLiteral("$")); }, 10000);
    }
    QStringList lines() const
    {
        const TerminalScreen &screen = session.screen();
        QStringList out;
        for (int i = 0; i < screen.lineCount(); ++i)
            out << screen.lineText(i);
        return out;
    }
    bool screenHas(const QString &line) const { return lines().contains(line); }
    QString lastLine() const
    {
        const QStringList all = lines();
        for (auto it = all.crbegin(); it != all.crend(); ++it) {
            if (!it->trimmed().isEmpty())
                return it->trimmed();
        }
        return {};
    }
    void type(const QString &text) { session.sendText(text); }
};

} // namespace

class tst_TerminalShell : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commandsRunAndPrint()
    {
        ShellFixture f;
        QVERIFY(f.start());
        QCOMPARE(f.session.title(), QStringLiteral("bash"));
        f.type(QStringLiteral("echo $((6*7))\r"));
        QTRY_VERIFY2_WITH_TIMEOUT(
            f.screenHas(QStringLiteral("42")), qPrintable(f.lines().join(u'\n')), 10000);
    }

    void resizeReachesTheTerminal()
    {
        ShellFixture f;
        QVERIFY(f.start());
        f.session.screen().resize(30, 100);
        QCOMPARE(f.session.size(), (TerminalSession::Size { 100, 30 }));
        f.type(QStringLiteral("stty size\r"));
        QTRY_VERIFY2_WITH_TIMEOUT(
            f.screenHas(QStringLiteral("30 100")), qPrintable(f.lines().join(u'\n')), 10000);
    }

    void titleAndFolderFromTheShell()
    {
        ShellFixture f;
        QVERIFY(f.start());
        f.type(QStringLiteral("printf '\\033]2;my title\\007\\033]7;file://host/tmp/a%%20b\\007'\r"));
        QTRY_COMPARE_WITH_TIMEOUT(f.session.title(), QStringLiteral("my title"), 10000);
        QTRY_COMPARE(f.session.directory(), std::optional<QString>(QStringLiteral("/tmp/a b")));
    }

    // A clipboard that ends the shell's bracketed paste itself would run what follows it.
    void pasteRunsNothingItHolds()
    {
        ShellFixture f;
        QVERIFY(f.start());
        QTemporaryDir dir;
        const QString ran = dir.filePath(QStringLiteral("ran"));
        const QString typed = dir.filePath(QStringLiteral("typed"));
        f.session.screen().paste(u"echo pasted\u001b[201~; touch "_s + ran + u"\r"_s);
        // The shell has read the paste once it shows it.
        QTRY_VERIFY2_WITH_TIMEOUT(
            f.lines().join(u'\n').contains(ran), qPrintable(f.lines().join(u'\n')), 10000);
        // Ctrl+C drops the pasted line (and what waits to be read: the next prompt is waited for); a
        // command typed then runs after anything the paste ran.
        f.type(QStringLiteral("\u0003"));
        QTRY_VERIFY2_WITH_TIMEOUT(f.lastLine() == u"$"_s && f.lines().join(u'\n').contains(u"^C"_s),
            qPrintable(f.lines().join(u'\n')), 10000);
        f.type(u"touch "_s + typed + u"\r"_s);
        QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(typed), qPrintable(f.lines().join(u'\n')), 10000);
        QVERIFY2(!QFile::exists(ran), qPrintable(f.lines().join(u'\n')));
    }

    void exitGivesItsCode()
    {
        ShellFixture f;
        QVERIFY(f.start());
        f.type(QStringLiteral("exit 3\r"));
        QTRY_COMPARE_WITH_TIMEOUT(f.session.phase(), Phase::exited(3), 10000);
        QVERIFY(f.screenHas(QStringLiteral("[Process exited with code 3]")));
    }

    void closingHangsUpTheWholeGroup()
    {
        ShellFixture f;
        QVERIFY(f.start());
        const qint64 group = f.pty.shellPids().value(0);
        QVERIFY(group > 0);
        f.type(QStringLiteral("sleep 300 & echo started\r"));
        QTRY_VERIFY_WITH_TIMEOUT(f.screenHas(QStringLiteral("started")), 10000);
        QSignalSpy ended(&f.pty, &Test::PtyShell::shellEnded);
        f.session.close();
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!Test::PtyShell::groupAlive(group), 10000);
    }

    // Five million bytes without a line break: the loop keeps turning and the scrollback stays bounded.
    void floodKeepsTheLoopTurning()
    {
        ShellFixture f;
        QVERIFY(f.start());
        // The main thread's CPU time between ticks: what one turn of the loop computed, which a busy
        // machine's scheduling does not stretch.
        const auto threadCpuMs = [] {
            timespec now {};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
            return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
        };
        qint64 lastTick = threadCpuMs();
        qint64 longestGap = 0;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = threadCpuMs();
            longestGap = qMax(longestGap, now - lastTick);
            lastTick = now;
        });
        tick.start();
        f.type(QStringLiteral("head -c 5000000 /dev/zero | tr '\\0' x; echo; echo flood-done\r"));
        QTRY_VERIFY_WITH_TIMEOUT(f.screenHas(QStringLiteral("flood-done")), 120000);
        tick.stop();
        QVERIFY(f.session.screen().scrollbackCount() <= TerminalScreen::defaultScrollbackLimit);
        QVERIFY(f.session.screen().scrollbackCount() > 1000);
        // A screen that took the flood in one piece would compute for seconds in one turn. The
        // sanitizers' build, unoptimised and instrumented, computes the same turn several times slower
        // (one turn took 1021 ms there): the limit, scaled.
#if defined(__SANITIZE_ADDRESS__)
        constexpr qint64 limitMs = 5000;
#else
        constexpr qint64 limitMs = 1000;
#endif
        QVERIFY2(longestGap < limitMs, qPrintable(QString::number(longestGap)));
    }
};

PELORIN_TEST(tst_TerminalShell)
#include "tst_TerminalShell.moc"
