/*
 * Drives a RunnerSupervisor through attaching, launching, health checks, crashes, stopping and
 * quitting, against a FakeServer in this process or a real child running the fake runner program.
 * Harness owns the supervisor and what is injected into it: variables, paths and ports are set
 * first, then make() is called, then usually boot() or start(). Probes, grace periods and restart
 * delays follow the manual clock and wait until a test advances it, while processes, sockets and
 * pipes need real time and the event loop. Results are read from the phase, the log and the
 * collected reports.
 */
#include "FakeServer.h"
#include "ManualClock.h"
#include "ReservedPort.h"
#include "Runner/RunnerLocator.h"
#include "Runner/RunnerProcess.h"
#include "Runner/RunnerSupervisor.h"
#include "Runner/RunnerTransport.h"
#include "TestPaths.h"
#include "TestRegistry.h"

#include <QCoroTask>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using PhaseKind = RunnerSupervisor::Phase::Kind;
using Ownership = RunnerSupervisor::Ownership;
using Test::FakeRequest;
using Test::FakeResponse;
using Test::FakeServer;

namespace {

// Running (not gone, not a zombie waiting for a parent that is not us).
bool alive(qint64 pid)
{
    // The kernel's entry for a pid disappears once the process is reaped, so a failed open means
    // it is gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The state letter follows the program name, which is in parentheses and may itself contain
    // spaces or a ")". Hence the last ")" is taken: in "812 (sleep) S 1" the letter two places
    // after it is S. Z marks a zombie.
    return text.mid(text.lastIndexOf(')') + 2, 1) != "Z";
}

// One supervisor with an injected clock, random source, settings and reporters, in a private home.
struct Harness
{
    // The supervisor's callbacks capture the harness and use its members, so the supervisor is
    // declared last and goes first.
    QTemporaryDir home;
    Test::ManualClock clock;
    // A fraction of 1.0 puts random delays at the top of their range, so tests can compare exact
    // values.
    Test::FixedRandom random { 1.0 };
    Test::ReservedPort reservedPort; // nobody else's server turns up on the default port
    // make() copies this into the supervisor and runner() into the environment. A test that wants
    // another port has to change it before calling either.
    int defaultPort = reservedPort.port();
    // Read again on each call of the injected reader. What the supervisor stores is collected in
    // storedModes and does not change this value.
    QString storedMode;
    QStringList storedModes;
    QString runnerPath = Test::testPath("PELORIN_FAKE_RUNNER");
    QList<std::pair<QString, int>> exitReports, watchdogReports;
    QList<int> healthyPorts;
    QDateTime restartingSince; // clock time when the phase last became Restarting
    QList<RunnerSupervisor::Phase> phases; // every phase entered, in order
    QList<pid_t> strays; // processes the fake runner started, ended with the harness
    // Left empty, it is not injected at all, and the supervisor looks up the real owner of a
    // listening port.
    std::function<ListeningSocket::Check(quint16)> owner; // default: the live tables
    std::unique_ptr<RunnerSupervisor> supervisor;

    // The environment belongs to the whole process: with two harnesses alive the later home
    // replaces the earlier one, and whichever is destroyed first unsets the variable for both.
    Harness() { qputenv("PELORIN_HOME", home.path().toUtf8()); }
    ~Harness()
    {
        // Never leave a runner or one of its children behind, whatever the test did.
        if (supervisor) {
            // The pids are read from the supervisor's log, so this has to happen before the
            // supervisor is dropped.
            noteStrays();
            // The negative pid addresses the runner's whole process group. A detached child is not
            // reached that way, which is why strays are ended one by one afterwards.
            if (supervisor->pid())
                ::kill(pid_t(-*supervisor->pid()), SIGKILL);
        }
        for (pid_t pid : std::as_const(strays))
            endStray(pid);
        supervisor.reset(); // an unreaped child goes to the orphan watch
        // A mode or port left behind would be inherited by the runner of the next test.
        for (const char *name : { "FAKE_RUNNER_MODE", "FAKE_RUNNER_PORT", "FAKE_RUNNER_PORT_FILE",
                 "PELORIN_HOME", "FAKE_RUNNER_EXIT_CODE" })
            qunsetenv(name);
    }

    RunnerSupervisor &make()
    {
        RunnerSupervisor::Dependencies deps;
        deps.clock = &clock;
        deps.random = &random;
        // The closures read the harness when they are called, so a test may still change
        // storedMode or runnerPath after make(). The default port, in contrast, is copied once.
        deps.storedConnectionMode = [this] { return storedMode; };
        deps.storeConnectionMode = [this](const QString &mode) { storedModes.append(mode); };
        deps.runnerPathOverride = [this] { return runnerPath; };
        deps.reportExit = [this](const QString &text, int restarts) {
            exitReports.append({ text, restarts });
        };
        deps.reportWatchdog = [this](const QString &text, int restarts) {
            watchdogReports.append({ text, restarts });
        };
        if (owner)
            deps.listenerOwner = owner;
        deps.defaultPort = defaultPort;
        supervisor = std::make_unique<RunnerSupervisor>(deps);
        // Registered before the test can boot the supervisor, so the first healthy report is not
        // missed.
        supervisor->setOnHealthy([this](RunnerEndpoint endpoint) { healthyPorts.append(endpoint.port()); });
        // The clock may move on before the test looks (a busy machine delays the exit), so delays
        // are measured from the moment the phase was entered.
        QObject::connect(supervisor.get(), &RunnerSupervisor::phaseChanged, supervisor.get(), [this] {
            // Runs while the signal is being emitted, so a phase that lasts only a moment is
            // recorded too, and clock.now() is the time of the change. restartAt() minus
            // restartingSince is then exactly the delay that was chosen.
            phases.append(supervisor->phase());
            if (kind() == PhaseKind::Restarting)
                restartingSince = clock.now();
        });
        return *supervisor;
    }

    // The pids the fake runner printed as "grandchild=" or "detached=", in order.
    QList<pid_t> printedPids(const QString &key) const
    {
        QList<pid_t> pids;
        // "grandchild=812" gives 812. Text that is not a number gives 0, which noteStrays leaves
        // out. The log keeps a limited number of lines, so an early pid can drop out of it again;
        // strays is what remembers it.
        for (const auto &line : supervisor->logs().lines())
            if (line.stream == LogStream::Stdout && line.text.startsWith(key + u'='))
                pids.append(pid_t(line.text.mid(key.size() + 1).toInt()));
        return pids;
    }
    void noteStrays()
    {
        for (const char *key : { "grandchild", "detached" })
            for (pid_t pid : printedPids(QLatin1String(key)))
                if (pid > 1 && !strays.contains(pid))
                    strays.append(pid);
    }
    // A pid seen earlier may belong to someone else by now: only a process started with our
    // private home in its environment is ended.
    void endStray(pid_t pid) const
    {
        // This file lists the variables a process was started with, each ended by a zero byte. The
        // temporary home has a unique path, so finding it there ties the process to this harness;
        // a process that has gone simply fails to open.
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environment.open(QIODevice::ReadOnly)
            && environment.readAll().split('\0').contains("PELORIN_HOME=" + home.path().toUtf8()))
            ::kill(pid, SIGKILL);
    }
    // Waits until the runner printed `key`=<pid>, and returns that pid (0 when it never did).
    pid_t waitForPrinted(const QString &key)
    {
        (void)QTest::qWaitFor([&] { return !printedPids(key).isEmpty(); }, 10000);
        // Remembered at once, while the line is certain to be in the log.
        noteStrays();
        // After a restart several pids may have been printed; the last one belongs to the current
        // runner.
        const auto pids = printedPids(key);
        return pids.isEmpty() ? 0 : pids.last();
    }

    void writePortFile(int port)
    {
        QFile file(home.filePath(QStringLiteral("runner.port")));
        // On failure QVERIFY returns from this helper only. The failure is recorded, but the
        // calling test runs on.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::number(port) + '\n');
    }

    // Lets the monitor probe until `ms` of clock time have passed, moving the clock to the
    // monitor's next probe as soon as it sleeps, so no real time is spent waiting for the clock.
    bool probeFor(qint64 ms)
    {
        // A pending timer means the monitor has dealt with its last answer and waits for the clock
        // again. The wait for that takes real time, up to 10 seconds, because the answer comes
        // through a socket.
        auto sleeping = [&] { return QTest::qWaitFor([&] { return clock.pendingTimers() > 0; }, 10000); };
        const qint64 target = clock.monotonicMs() + ms;
        while (clock.monotonicMs() < target) {
            if (!sleeping())
                return false;
            // Moves exactly to the next timer, so no probe is skipped. The last step may go past
            // the target, never short of it.
            clock.advance(clock.nextTimerIn());
        }
        return sleeping(); // the last probe has been answered
    }

    // The same until `done`, at most `maxMs` of clock time: for probes that are answered or refused
    // at once, never for a runner that is still on its way up.
    bool probeUntil(const std::function<bool()> &done, qint64 maxMs)
    {
        const qint64 limit = clock.monotonicMs() + maxMs;
        while (!done()) {
            // The condition may also come true while waiting, without the clock moving; hence it
            // is part of the wait and is asked once more on giving up.
            if (clock.monotonicMs() > limit
                || !QTest::qWaitFor([&] { return done() || clock.pendingTimers() > 0; }, 10000))
                return done();
            // The clock must not move once the condition holds, or the state that was waited for
            // could already have changed.
            if (!done())
                clock.advance(clock.nextTimerIn());
        }
        return true;
    }

    // The fake runner listens on the default port unless told otherwise.
    void runner(const QString &mode, bool onDefaultPort = true)
    {
        // A child gets its copy of the environment when it is spawned, so this has to be called
        // before the launch it is meant for. An empty mode gives a runner that simply comes up and
        // answers.
        qputenv("FAKE_RUNNER_MODE", mode.toUtf8());
        if (onDefaultPort)
            qputenv("FAKE_RUNNER_PORT", QByteArray::number(defaultPort));
    }

    // Moves the clock in steps, letting real processes and sockets answer in between, until `done`.
    bool runUntil(const std::function<bool()> &done, qint64 maxVirtualMs = 10'000, qint64 stepMs = 100)
    {
        return clock.runUntil(done, maxVirtualMs, stepMs);
    }

    QStringList systemLines() const
    {
        // System lines are the supervisor's own messages. Leaving out stdout and stderr keeps text
        // printed by the runner from satisfying a check by accident.
        QStringList out;
        for (const auto &line : supervisor->logs().lines())
            if (line.stream == LogStream::System)
                out.append(line.text);
        return out;
    }
    // Compares whole lines; loggedStart is for messages whose end varies.
    bool logged(const QString &text) const { return systemLines().contains(text); }
    bool loggedStart(const QString &prefix) const
    {
        const auto lines = systemLines();
        return std::any_of(
            lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(prefix); });
    }
    PhaseKind kind() const { return supervisor->phase().kind(); }
};

void finish(QCoro::Task<> task)
{
    // Runs the event loop until the task is done, but does not move the manual clock. A task that
    // has to sleep on that clock, such as stopping a runner that ignores SIGTERM, must be driven
    // with runUntil instead.
    QCoro::waitFor(std::move(task));
}

using Reply = std::optional<std::expected<JSONValue, RunnerError>>;

// Shared with the test: a read still on its way when a check fails ends into it, not into a test's frame.
QCoro::Task<> keep(QCoro::Task<std::expected<JSONValue, RunnerError>> sent, std::shared_ptr<Reply> out)
{
    *out = co_await std::move(sent);
}

// Why a read failed, for a check's message; empty when it read.
QString failureOf(const Reply &reply)
{
    // Two levels: an empty optional means no outcome yet, and a filled one holds either the value
    // or the error. Only the last case has a text to give.
    return reply && !*reply ? reply->error().errorDescription() : QString();
}

// A token-carrying read of the fake runner through `endpoint`, its outcome left in `out`.
QCoro::Task<> readThrough(const RunnerEndpoint &endpoint, std::shared_ptr<Reply> out)
{
    // The client always has a token to offer, so a request that reached a wrong server would carry
    // it there, and the tests look for exactly that header.
    const RunnerClient client(endpoint, [] { return std::optional(QStringLiteral("session-token")); });
    HttpRequest request;
    request.path = UrlPath("/terminal/env");
    return keep(RunnerTransport::send(client, std::move(request)), std::move(out));
}

} // namespace

class tst_RunnerSupervisor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void phaseLabelsAndNames()
    {
        QCOMPARE(RunnerSupervisor::Phase::idle().label(), QStringLiteral("Idle"));
        QCOMPARE(RunnerSupervisor::Phase::starting().label(), QStringLiteral(u"Starting\u2026"));
        QCOMPARE(RunnerSupervisor::Phase::unhealthy().label(), QStringLiteral("Not responding"));
        QCOMPARE(RunnerSupervisor::Phase::restarting({}).label(), QStringLiteral(u"Restarting\u2026"));
        QCOMPARE(RunnerSupervisor::Phase::failed(QStringLiteral("x")).label(), QStringLiteral("Failed"));
        // Two failures with different messages are different phases, so tests can compare a failed
        // phase together with its text.
        QVERIFY(RunnerSupervisor::Phase::failed(QStringLiteral("a"))
            != RunnerSupervisor::Phase::failed(QStringLiteral("b")));
        QCOMPARE(RunnerSupervisor::ownershipName(Ownership::Attached), QStringLiteral("attached"));
    }

    void connectionModeIsReadAndStored_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("mode");
        QTest::newRow("attachOnly") << "attachOnly" << int(RunnerSupervisor::ConnectionMode::AttachOnly);
        // The stored word is matched exactly. Any other spelling, an empty value or an unknown
        // word means Automatic.
        QTest::newRow("capitals") << "ATTACHONLY" << int(RunnerSupervisor::ConnectionMode::Automatic);
        QTest::newRow("empty") << "" << int(RunnerSupervisor::ConnectionMode::Automatic);
        QTest::newRow("other") << "manual" << int(RunnerSupervisor::ConnectionMode::Automatic);
    }
    void connectionModeIsReadAndStored()
    {
        QFETCH(QString, stored);
        QFETCH(int, mode);
        Harness h;
        h.storedMode = stored;
        auto &s = h.make();
        QCOMPARE(int(s.connectionMode()), mode);
        s.setConnectionMode(RunnerSupervisor::ConnectionMode::AttachOnly);
        // The same mode is set twice on purpose: each call has to reach the store, even when
        // nothing changes.
        s.setConnectionMode(RunnerSupervisor::ConnectionMode::AttachOnly);
        QCOMPARE(h.storedModes, QStringList({ "attachOnly", "attachOnly" }));
    }

    void settingsComeFromTheStoreWhenNotInjected()
    {
        // These settings are shared by the whole test process, so both keys are removed again at
        // the end.
        UserDefaults &settings = UserDefaults::standard();
        Harness h;
        h.runner(QStringLiteral("silent"));
        settings.set(runnerConnectionMode, QStringLiteral("attachOnly"));
        settings.set(RunnerLocator::runnerPathOverride, h.runnerPath);
        // Built by hand because make() would inject readers and writers for the settings. With
        // those left out the supervisor has to use UserDefaults itself.
        RunnerSupervisor::Dependencies deps;
        deps.clock = &h.clock;
        deps.defaultPort = h.defaultPort;
        h.supervisor = std::make_unique<RunnerSupervisor>(deps);
        auto &s = *h.supervisor;
        QCOMPARE(s.connectionMode(), RunnerSupervisor::ConnectionMode::AttachOnly);
        // Has to come before boot(): in attach-only mode no runner would be launched, and the wait
        // for a pid below would fail.
        s.setConnectionMode(RunnerSupervisor::ConnectionMode::Automatic);
        QCOMPARE(settings.get(runnerConnectionMode), QStringLiteral("automatic"));

        s.boot();
        QTRY_VERIFY(s.pid());
        QCOMPARE(
            s.executableDescription(), std::optional(QStringLiteral("Settings override: ") + h.runnerPath));
        finish(s.shutdownForQuit());
        settings.remove(runnerConnectionMode);
        settings.remove(RunnerLocator::runnerPathOverride);
    }

    void freshSupervisorUsesThePortFileOrTheDefault()
    {
        Harness h;
        auto &s = h.make();
        QCOMPARE(s.endpoint().port(), h.defaultPort);
        QCOMPARE(s.phase(), RunnerSupervisor::Phase::idle());
        QCOMPARE(s.ownership(), Ownership::None);

        // The second harness now provides PELORIN_HOME. The port file is written before make()
        // because a new supervisor already picks its endpoint from it.
        Harness g;
        QFile file(g.home.filePath(QStringLiteral("runner.port")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("garbage\n");
        file.close();
        QCOMPARE(g.make().endpoint().port(), g.defaultPort); // garbage is skipped
    }

    void shutdownGraceIsClamped_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("set");
        QTest::addColumn<double>("seconds");
        QTest::newRow("unset") << QByteArray() << false << 3.0;
        // The value is in milliseconds and the result in seconds, kept between 0.1 and 30: 50
        // would be 0.05 and becomes 0.1, 45000 would be 45 and becomes 30.
        QTest::newRow("50") << QByteArray("50") << true << 0.1;
        QTest::newRow("100") << QByteArray("100") << true << 0.1;
        QTest::newRow("45000") << QByteArray("45000") << true << 30.0;
        QTest::newRow("1500.7") << QByteArray("1500.7") << true << 1.5007;
        QTest::newRow("word") << QByteArray("soon") << true << 3.0;
        // A number followed by anything else is refused as a whole and gives the default of 3
        // seconds, not 0.2.
        QTest::newRow("number with junk") << QByteArray("200ms") << true << 3.0;
        QTest::newRow("nan") << QByteArray("nan") << true << 3.0;
        // Infinity still compares with the limits, so it ends at the nearest one. NaN does not,
        // and gets the default like a word.
        QTest::newRow("inf") << QByteArray("inf") << true << 30.0;
        QTest::newRow("-inf") << QByteArray("-inf") << true << 0.1;
        QTest::newRow("empty") << QByteArray("") << true << 3.0;
    }
    void shutdownGraceIsClamped()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, set);
        QFETCH(double, seconds);
        // The flag is needed to tell a missing variable from one that is set but empty.
        QCOMPARE(RunnerSupervisor::shutdownGraceFrom(set ? std::optional(value) : std::nullopt), seconds);
    }

    void attachesToOurListenerAndLeavesItRunningOnQuit()
    {
        Harness h;
        Test::FakeServer runner;
        runner.route("GET", QStringLiteral("/api/health"),
            Test::FakeResponse::json(R"({"status":"ok","activeRuns":2})"));
        QVERIFY(runner.listen());
        // The fake server chooses its port when it listens, and the supervisor is then told that
        // this is the default one.
        h.defaultPort = runner.port();
        auto &s = h.make();
        s.boot();
        s.boot(); // a second boot does nothing
        QVERIFY(h.runUntil([&] { return h.kind() == PhaseKind::Running; }));
        QCOMPARE(s.ownership(), Ownership::Attached);
        QCOMPARE(s.health()->activeRuns, 2);
        QCOMPARE(s.executableDescription(),
            std::optional(QStringLiteral("Existing runner (not managed by this app)")));
        QCOMPARE(h.healthyPorts, QList<int> { h.defaultPort });
        QVERIFY(h.logged(QStringLiteral("Attached to existing runner on port %1").arg(h.defaultPort)));
        // One line for two calls of boot() shows that the second did not begin another search.
        QCOMPARE(h.systemLines().filter(QStringLiteral("starting; looking for a runner")).size(), 1);

        // A runner that was only attached is not ours to end, so quitting must leave it without
        // even a request. The phase stays Running for the same reason.
        const auto before = runner.requestCount();
        finish(s.shutdownForQuit());
        QCOMPARE(runner.requestCount(), before); // nothing sent, nothing signalled
        QCOMPARE(s.phase().kind(), PhaseKind::Running);
    }

    void degradedRunnerIsAdopted()
    {
        Harness h;
        Test::FakeServer runner;
        // A JSON body with status 503 still counts as a health answer. The body names no status,
        // so "degraded" has to come from the response code.
        runner.route("GET", QStringLiteral("/api/health"), Test::FakeResponse::json("{}", 503));
        QVERIFY(runner.listen());
        h.defaultPort = runner.port();
        auto &s = h.make();
        finish(s.start());
        QCOMPARE(s.phase().kind(), PhaseKind::Running);
        QCOMPARE(s.health()->status.wire(), QStringLiteral("degraded"));
    }

    // A same-user listener on the port that answers 503 with no health answer is not a runner: it is
    // neither attached nor sent the session's token.
    void a503WithoutAHealthAnswerIsNotAttached()
    {
        Harness h;
        // Attach-only, so that the refusal ends in Failed and is not followed by a launch.
        h.storedMode = QStringLiteral("attachOnly");
        Test::FakeServer listener;
        listener.route("GET", QStringLiteral("/api/health"), Test::FakeResponse::empty(503));
        QVERIFY(listener.listen());
        h.defaultPort = listener.port();
        auto &s = h.make();
        finish(s.start());
        QCOMPARE(s.phase().kind(), PhaseKind::Failed);
        QCOMPARE(s.ownership(), Ownership::None);
        // Without a request the loop below would check nothing, so first make sure the listener
        // was asked at all.
        QVERIFY(listener.requestCount() > 0);
        for (const Test::FakeRequest &request : listener.requests())
            QVERIFY(!request.hasHeader("authorization"));
    }

    void portHeldByAnotherUserIsNotAttached()
    {
        Harness h;
        h.storedMode = QStringLiteral("attachOnly");
        h.owner = [](quint16 port) {
            return ListeningSocket::Check { ListeningSocket::Owner::OtherUser, 4242,
                QStringLiteral("Port %1 is held by another user (uid 4242); not attaching").arg(port) };
        };
        Test::FakeServer runner;
        // The server answers as a healthy runner would, which leaves the owner of the port as the
        // only reason to refuse it.
        runner.route("GET", QStringLiteral("/api/health"), Test::FakeResponse::json("{}"));
        QVERIFY(runner.listen());
        h.defaultPort = runner.port();
        auto &s = h.make();
        finish(s.start());
        QCOMPARE(s.phase(),
            RunnerSupervisor::Phase::failed(
                QStringLiteral("No runner is listening on port %1. Start one with `pnpm --filter "
                               "@pelorin/runner dev`.")
                    .arg(h.defaultPort)));
        QCOMPARE(s.ownership(), Ownership::None);
        QVERIFY(h.logged(
            QStringLiteral("Port %1 is held by another user (uid 4242); not attaching").arg(h.defaultPort)));
        // The second start meets the same foreign listener and must not repeat the message in the
        // log.
        finish(s.start());
        QCOMPARE(h.systemLines().filter(QStringLiteral("held by another user")).size(), 1); // said once
    }

    void lostAttachedRunner_data()
    {
        QTest::addColumn<bool>("attachOnly");
        QTest::newRow("attach only: failed") << true;
        QTest::newRow("automatic: starts over") << false;
    }
    void lostAttachedRunner()
    {
        QFETCH(bool, attachOnly);
        Harness h;
        h.storedMode = attachOnly ? QStringLiteral("attachOnly") : QString();
        h.runnerPath = QStringLiteral("/nonexistent/runner"); // automatic mode then finds no binary
        auto runner = std::make_unique<Test::FakeServer>();
        runner->route("GET", QStringLiteral("/api/health"), Test::FakeResponse::json("{}"));
        QVERIFY(runner->listen());
        h.defaultPort = runner->port();
        auto &s = h.make();
        s.boot();
        QVERIFY(h.runUntil([&] { return h.kind() == PhaseKind::Running; }));
        runner->close(); // gone, its port kept from other processes for the runner started again below
        // One failure changes nothing; the second forgets the runner.
        QVERIFY(h.probeUntil([&] { return s.ownership() == Ownership::None; }, 20'000));
        QVERIFY(h.logged(QStringLiteral("Lost attached runner on port %1").arg(h.defaultPort)));
        QVERIFY(!s.health());
        if (attachOnly) {
            QCOMPARE(s.phase(),
                RunnerSupervisor::Phase::failed(
                    QStringLiteral("Runner on port %1 went away.").arg(h.defaultPort)));
        } else {
            // Automatic mode tries to launch a runner of its own next, and ends in Failed because
            // the path set above does not exist.
            QVERIFY(h.runUntil([&] { return h.kind() == PhaseKind::Failed; }));
            QCOMPARE(s.phase().message(),
                QStringLiteral(u"Runner binary not found. Set a path in Settings \u2192 Runner or export "
                               u"PELORIN_RUNNER_PATH."));
            QVERIFY(h.logged(QStringLiteral(
                "No runner executable found (checked $PELORIN_RUNNER_PATH, Settings override, app bundle)")));
        }
        // A runner started by hand on the expected port is adopted within about a second.
        Test::FakeServer again;
        again.route("GET", QStringLiteral("/api/health"), Test::FakeResponse::json("{}"));
        QVERIFY(again.listen(quint16(h.defaultPort)));
        // Failed is not the end of watching: the monitor keeps looking at the expected port in
        // both modes, and needs at most 1.5 seconds of clock time to notice the new listener.
        QVERIFY(h.probeUntil([&] { return h.kind() == PhaseKind::Running; }, 1500));
        QCOMPARE(s.ownership(), Ownership::Attached);
    }

    void stopOfAttachedRunnerAsksItToShutDown_data()
    {
        QTest::addColumn<bool>("withToken");
        QTest::newRow("token") << true;
        QTest::newRow("no token") << false;
    }
    void stopOfAttachedRunnerAsksItToShutDown()
    {
        QFETCH(bool, withToken);
        Harness h;
        Test::FakeServer runner;
        runner.route("GET", QStringLiteral("/api/health"), Test::FakeResponse::json("{}"));
        // The runner refuses the request. Stopping must detach all the same, as the checks after
        // stop() show.
        runner.route("POST", QStringLiteral("/api/shutdown"), Test::FakeResponse::json("{}", 401));
        QVERIFY(runner.listen());
        h.defaultPort = runner.port();
        auto &s = h.make();
        // With no provider there is no token to send, and the shutdown request is then not made at
        // all.
        if (withToken)
            s.setTokenProvider([] { return std::optional(QStringLiteral("secret-token")); });
        finish(s.start());
        QCOMPARE(s.ownership(), Ownership::Attached);
        finish(s.stop());
        QCOMPARE(s.phase(), RunnerSupervisor::Phase::stopped());
        QCOMPARE(s.ownership(), Ownership::None);
        QVERIFY(!s.health());
        QVERIFY(h.logged(QStringLiteral("Detached from runner on port %1").arg(h.defaultPort)));
        const auto requests = runner.requests();
        const auto shutdowns = std::count_if(requests.begin(), requests.end(),
            [](const Test::FakeRequest &r) { return r.path == QLatin1String("/api/shutdown"); });
        QCOMPARE(shutdowns, withToken ? 1 : 0);
        if (withToken) {
            // The shutdown request is the last thing sent, so it can be taken straight from the
            // end of the list.
            QCOMPARE(runner.lastRequest().header("authorization"), QByteArray("Bearer secret-token"));
            QCOMPARE(runner.lastRequest().body, QByteArray("{}"));
        }
        // Stopped: the monitor sends nothing.
        const auto before = runner.requestCount();
        // Long enough for a monitor that is still running to have probed again.
        h.clock.advance(5000);
        QTest::qWait(20); // nothing is asked meanwhile
        QCOMPARE(runner.requestCount(), before);
    }

    void stopWithNothingRunningOnlySetsStopped()
    {
        Harness h;
        auto &s = h.make();
        // Nothing was ever started, so there is nothing to signal or detach from, and the log must
        // stay empty.
        finish(s.stop());
        QCOMPARE(s.phase(), RunnerSupervisor::Phase::stopped());
        QVERIFY(h.systemLines().isEmpty());
    }

    void launchesTheRunnerAndFollowsItToHealth()
    {
        Harness h;
        h.runner(QStringLiteral("echo-env"));
        auto &s = h.make();
        s.boot();
        QVERIFY(h.runUntil([&] { return h.kind() == PhaseKind::Running; }));
        QCOMPARE(s.ownership(), Ownership::Managed);
        QVERIFY(s.pid());
        QCOMPARE(
            s.executableDescription(), std::optional(QStringLiteral("Settings override: ") + h.runnerPath));
        QVERIFY(h.logged(QStringLiteral("Launching pelorin-fake-runner [Settings override]")));
        // Both placeholders take the same number: the runner leads its own process group, which is
        // what lets a signal to the negative pid reach its children as well.
        QVERIFY(h.logged(QStringLiteral("Runner spawned (pid %1, process group %1)").arg(*s.pid())));
        QVERIFY(h.logged(QStringLiteral("Runner healthy on port %1 (managed)").arg(h.defaultPort)));
        QCOMPARE(h.healthyPorts, QList<int> { h.defaultPort });
        // Output comes through a pipe and health through a socket, so Running may be reached
        // before the printed lines have been read.
        QTRY_VERIFY(
            s.logs().exportText().contains(QStringLiteral("[stdout] PELORIN_LAUNCHED_BY=pelorin-mac")));
        QVERIFY(s.logs().exportText().contains(QStringLiteral("[stdout] NO_COLOR=1")));
        // The runner is started in the folder that holds its executable.
        QVERIFY(s.logs().exportText().contains(
            QStringLiteral("[stdout] cwd=") + QFileInfo(h.runnerPath).absolutePath()));

        // start() while it runs changes nothing.
        const auto pid = s.pid();
        finish(s.start());
        QCOMPARE(s.pid(), pid);
        QCOMPARE(s.phase().kind(), PhaseKind::Running);
        finish(s.shutdownForQuit());
    }

    void overlappingStartsLaunchOneRunner()
    {
        Harness h;
        h.runner(QString());
        auto &s = h.make();
        // Both calls are made before either is waited for, so the second arrives while the first
        // is still under way. It must not spawn a runner of its own.
        auto first = s.start();
        auto second = s.start();
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(second));
        QCOMPARE(h.systemLines().filter(QStringLiteral("Runner spawned")).size(), 1);
        finish(s.shutdownForQuit());
    }

    void launchedRunnerFollowsItsPortFile()
    {
        Harness h;
        // The runner is not told to use the default port. It announces the one it took in a port
        // file, and the supervisor has to find it there.
        h.runner(QString(), false);
        qputenv("FAKE_RUNNER_PORT_FILE", "1");
        auto &s = h.make();
        s.boot();
        QVERIFY(h.runUntil([&] { return h.kind() == PhaseKind::Running; }));
        QVERIFY(s.endpoint().port() != h.defaultPort);
        // One report, with the announced port: the default port must not have been reported as
        // healthy on the way.
        QCOMPARE(h.healthyPorts, QList<int> { s.endpoint().port() });
        finish(s.shutdownForQuit());
    }

    // While the runner is only expected somewhere (the default port a launch starts from, the port
    // of a runner that crashed), a request waits; it then goes where the runner answered.
    void requestsGoOnlyWhereTheRunnerAnswered()
    {
        Harness h;
        FakeServer decoy; // holds the default port: someone else's server, not the runner
        // Answers everything with 404, so it cannot pass for a runner, while each request it gets
        // is kept for the check at the end.
        decoy.setFallback([](const FakeRequest &) { return FakeResponse::json("{}", 404); });
        QVERIFY(decoy.listen());
        h.defaultPort = decoy.port();
        h.runner(QString(), false);
        qputenv("FAKE_RUNNER_PORT_FILE", "1");
        auto &s = h.make();
        s.boot();
        // The interval this test is about: a process exists, but no runner has answered yet. The
        // endpoint taken here does not lead anywhere confirmed.
        QVERIFY(h.runUntil([&] { return h.kind() == PhaseKind::Starting && s.pid(); }));
        const auto launching = std::make_shared<Reply>();
        auto first = readThrough(s.endpoint(), launching);
        QVERIFY(h.runUntil([&] { return h.kind() == PhaseKind::Running; }));
        // The reply was held back until Running and is sent only then, so its answer takes a
        // little real time more.
        QTRY_VERIFY(*launching);
        QVERIFY2((*launching)->has_value(), qPrintable(failureOf(*launching)));

        // A crash: the next runner is launched and announces another port.
        QVERIFY(s.pid());
        ::kill(pid_t(*s.pid()), SIGUSR2);
        // The clock is not moved here, so the phase stays Restarting while the second read is
        // made. The third follows once the next process exists but has not answered.
        QTRY_VERIFY_WITH_TIMEOUT(h.kind() == PhaseKind::Restarting, 15000);
        const auto restarting = std::make_shared<Reply>();
        auto second = readThrough(s.endpoint(), restarting);
        QVERIFY(h.runUntil([&] { return h.kind() == PhaseKind::Starting && s.pid(); }));
        const auto relaunched = std::make_shared<Reply>();
        auto third = readThrough(s.endpoint(), relaunched);
        QVERIFY(h.runUntil([&] { return h.kind() == PhaseKind::Running; }));
        // Reads made at both moments have to reach the new runner, whichever port it announced.
        QTRY_VERIFY(*restarting && *relaunched);
        QVERIFY2((*restarting)->has_value(), qPrintable(failureOf(*restarting)));
        QVERIFY2((*relaunched)->has_value(), qPrintable(failureOf(*relaunched)));

        // The default port saw health checks only, and never a token.
        for (const FakeRequest &request : decoy.requests()) {
            QCOMPARE(request.path, QStringLiteral("/api/health"));
            QVERIFY(!request.hasHeader("authorization"));
        }
        finish(s.shutdownForQuit());
    }

    // A stopped runner confirms nothing soon: a request fails at once, and connects nowhere.
    void requestToAStoppedRunnerFailsWithoutConnecting()
    {
        Harness h;
        FakeServer decoy;
        QVERIFY(decoy.listen());
        h.defaultPort = decoy.port();
        auto &s = h.make();
        finish(s.stop());
        QCOMPARE(h.kind(), PhaseKind::Stopped);
        const auto reply = std::make_shared<Reply>();
        // The outcome is awaited without moving the clock, so a request that waited for some
        // timeout would never finish here.
        auto read = readThrough(s.endpoint(), reply);
        QTRY_VERIFY(*reply);
        QVERIFY(!(*reply)->has_value());
        QCOMPARE((*reply)->error().errorDescription(),
            QStringLiteral("The runner is not reachable (it is not running)."));
        // Counts connections and not requests, so even one opened and closed without a word would
        // show.
        QCOMPARE(decoy.connectionCount(), 0);
        // A plain endpoint goes where it says.
        const auto plainReply = std::make_shared<Reply>();
        // The same read through an endpoint made from a bare port. It reaches the server, which
        // shows that the refusal above came from the supervisor's endpoint.
        auto plain = readThrough(RunnerEndpoint(decoy.port()), plainReply);
        QTRY_VERIFY(*plainReply);
        QCOMPARE(decoy.requestCount(), 1);
    }

    void stopTerminatesTheGroupAndDoesNotRestart()
    {
        Harness h;
        h.runner(QStringLiteral("grandchild"));
        auto &s = h.make();
        s.boot();
        QVERIFY(h.runUntil([&] { return h.kind() == PhaseKind::Running; }));
        QString grandchildLine;
        // The assignment is part of the condition, so the text is taken afresh on each try.
        // section() leaves what follows "grandchild=", and the next step cuts that at the line
        // end: "812\n[stdout] ..." becomes 812.
        QTRY_VERIFY(
            !(grandchildLine = s.logs().exportText().section(QStringLiteral("grandchild="), 1, 1)).isEmpty());
        const pid_t grandchild = grandchildLine.section(u'\n', 0, 0).toInt();
        const auto pid = *s.pid();
        finish(s.stop());
        QVERIFY(h.logged(QStringLiteral("Stopping runner (SIGTERM, 3000ms grace)")));
        // The runner obeyed SIGTERM in time, so the harder signal must not have been used.
        QVERIFY(!h.logged(QStringLiteral("Runner exceeded grace period; sending SIGKILL")));
        QVERIFY(!s.pid());
        QCOMPARE(s.phase(), RunnerSupervisor::Phase::stopped());
        QVERIFY(h.logged(QStringLiteral("Runner terminated by signal 15")));
        // An exit that was asked for is logged, but is neither reported as a crash nor kept as the
        // last exit.
        QVERIFY(h.exitReports.isEmpty());
        QVERIFY(!s.lastExit());
        // While the child is a zombie this call still succeeds; -1 means that it was waited for as
        // well.
        QTRY_COMPARE(::kill(pid, 0), -1); // reaped
        QVERIFY(grandchild > 0);
        QTRY_VERIFY(!alive(grandchild)); // the whole group got the signal
        // Twice the longest restart delay of 30 seconds, so a restart that was scheduled by
        // mistake would happen now.
        h.clock.advance(60'000);
        QCOMPARE(s.phase(), RunnerSupervisor::Phase::stopped());
        QCOMPARE(h.systemLines().filter(QStringLiteral("Runner spawned")).size(), 1);
    }

    void runnerIgnoringTermIsKilledAfterTheGrace()
    {
        Harness h;
        h.runner(QStringLiteral("ignore-term"));
        auto &s = h.make();
        s.boot();
        QVERIFY(h.runUntil([&] { return h.kind() == PhaseKind::Running; }));
        const auto pid = *s.pid();
        // Kept as a task and not passed to finish(), because the grace period passes on the manual
        // clock, which has to be moved while the stop is waiting.
        auto stopping = s.stop();
        // Steps of half a second pass the 3-second grace within the 5 seconds allowed, and real
        // events get a chance to arrive between the steps.
        QVERIFY(h.runUntil([&] { return stopping.isReady(); }, 5000, 500));
        QVERIFY(h.logged(QStringLiteral("Runner exceeded grace period; sending SIGKILL")));
        QCOMPARE(s.phase(), RunnerSupervisor::Phase::stopped());
        QTRY_COMPARE(::kill(pid, 0), -1);
        QVERIFY(h.logged(QStringLiteral("Runner terminated by signal 9")));
        QVERIFY(h.exitReports.isEmpty()); // the user stopped it
    }

    void exitsAreReportedAndRestarted_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("exitLine");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("crash");
        QTest::newRow("exit 1") << "exit=1"
                                << "Runner exited with code 1"
                                << "exit 1" << true;
        // An exit with code 0 or by signal 15 counts as deliberate: it is not reported as a crash,
        // yet the runner is restarted just as after one.
        QTest::newRow("exit 0 is deliberate") << "exit=0"
                                              << "Runner exited with code 0"
                                              << "exit 0" << false;
        QTest::newRow("signal 9") << "signal=9"
                                  << "Runner terminated by signal 9"
                                  << "signal 9" << true;
        QTest::newRow("signal 11") << "signal=11"
                                   << "Runner terminated by signal 11"
                                   << "signal 11" << true;
        QTest::newRow("signal 15") << "signal=15"
                                   << "Runner terminated by signal 15"
                                   << "signal 15" << false;
    }
    void exitsAreReportedAndRestarted()
    {
        QFETCH(QString, mode);
        QFETCH(QString, exitLine);
        QFETCH(QString, reason);
        QFETCH(bool, crash);
        Harness h;
        h.runner(mode);
        auto &s = h.make();
        finish(s.start());
        // The clock stands still: the exit itself moves the phase.
        QTRY_VERIFY_WITH_TIMEOUT(h.kind() == PhaseKind::Restarting, 15000);
        QVERIFY(h.logged(exitLine));
        QCOMPARE(h.exitReports.size(), crash ? 1 : 0);
        // The fake runner prints a FATAL line when it exits by itself, but not when a signal ends
        // it. Only the exit rows expect that line in the text.
        const bool fatalLine = mode.startsWith(QLatin1String("exit"));
        // For "exit 1" the parts join to "Exited with code 1: FATAL: exiting with 1".
        // reason.section(u' ', 1) supplies the "1" both times.
        const QString exitText
            = (mode.startsWith(QLatin1String("exit")) ? QStringLiteral("Exited with code ")
                                                      : QStringLiteral("Terminated by signal "))
            + reason.section(u' ', 1)
            + (fatalLine ? QStringLiteral(": FATAL: exiting with ") + reason.section(u' ', 1) : QString());
        // The gate and the log list show the runner's line isolated from our words; the report has it
        // as written.
        const QString shownText = fatalLine
            ? exitText.section(u": "_s, 0, 0) + u": \u2068"_s + exitText.section(u": "_s, 1) + u"\u2069"_s
            : exitText;
        QCOMPARE(s.lastExit(), std::optional(shownText));
        // The 0 is the number of restarts before this exit; restartCount() is already 1 below,
        // because the next one has been scheduled.
        if (crash)
            QCOMPARE(h.exitReports.first(), std::pair(exitText, 0));
        else
            QVERIFY(h.logged(QStringLiteral("Runner was stopped deliberately (%1); not a crash, restarting")
                                 .arg(shownText)));
        QVERIFY(h.logged(QStringLiteral("Restarting in 1.0s (%1, attempt 1)").arg(reason)));
        // Measured from the moment the phase was entered, so time the test itself takes does not
        // matter.
        QCOMPARE(s.phase().restartAt(), h.restartingSince.addMSecs(1000));
        QCOMPARE(s.restartCount(), 1);
        QCOMPARE(s.ownership(), Ownership::None);
        QVERIFY(!s.pid());
    }

    void crashLoopBacksOffWithGrowingRandomDelays()
    {
        Harness h;
        h.runner(QStringLiteral("exit=1"));
        auto &s = h.make();
        finish(s.start());
        // With the random source at the top of its range the delays are 1, 2, 4, 8, 16, 30, 30.
        const QList<double> expected { 1, 2, 4, 8, 16, 30, 30 };
        qint64 delay = 0;
        for (int attempt = 1; attempt <= expected.size(); ++attempt) {
            // The clock stands still while a runner starts and exits, then moves to its restart.
            h.clock.advance(delay);
            // Both conditions are needed. The phase alone could still be the previous Restarting,
            // and the count alone does not say that the delay has been set.
            QVERIFY2(
                QTest::qWaitFor(
                    [&] { return s.restartCount() == attempt && h.kind() == PhaseKind::Restarting; }, 15000),
                qPrintable(QString::number(attempt)));
            delay = h.restartingSince.msecsTo(s.phase().restartAt());
            QCOMPARE(delay, qint64(expected[attempt - 1] * 1000));
        }
        QCOMPARE(h.exitReports.size(), expected.size());
        // The report carries the restarts made before the crash, so the seventh one says 6.
        QCOMPARE(h.exitReports.last().second, int(expected.size()) - 1);
        // A manual restart resets the exponent but not the count.
        h.random.fraction = 0;
        auto restarting = s.restart();
        // The clock has to move while the restart is under way, so the task is polled and not
        // simply awaited.
        QVERIFY(h.runUntil([&] { return restarting.isReady(); }, 5000));
        // The relaunched runner exits again, which brings the total to 8: the count goes on from
        // 7.
        QVERIFY(h.runUntil([&] { return s.restartCount() == expected.size() + 1; }, 5000));
        QVERIFY(h.loggedStart(QStringLiteral("Restarting in 1.0s (exit 1, attempt 1)")));
        finish(s.stop());
    }

    void launchedRunnerThatNeverAnswersIsRestartedAfter120Seconds()
    {
        Harness h;
        h.runner(QStringLiteral("silent"));
        auto &s = h.make();
        s.boot();
        QVERIFY(h.runUntil([&] { return h.kind() == PhaseKind::Starting && s.pid(); }));
        const auto pid = *s.pid();
        // The limit lies a little beyond the 120 seconds, so a watchdog that came much too late
        // would fail here.
        QVERIFY(h.probeUntil([&] { return !h.watchdogReports.isEmpty(); }, 130'000));
        // The lower bound: the watchdog must not have fired before the runner had its full 120
        // seconds.
        QVERIFY(h.clock.monotonicMs() >= 120'000); // the timer may start at 0 on a fast spawn
        QVERIFY(h.logged(QStringLiteral("Runner did not become healthy within 120s; restarting")));
        QCOMPARE(h.watchdogReports.first().first, QStringLiteral("startup timeout"));
        QVERIFY(h.runUntil([&] { return h.kind() == PhaseKind::Restarting; }, 5000));
        // Restarting is not enough: the runner that never answered must really have ended and been
        // reaped.
        QTRY_COMPARE(::kill(pid, 0), -1);
        QVERIFY(h.exitReports.isEmpty()); // a watchdog kill is not a crash
        finish(s.shutdownForQuit());
    }

    void runnerThatStopsAnsweringIsMarkedThenRestarted()
    {
        Harness h;
        h.runner(QString());
        auto &s = h.make();
        s.boot();
        QVERIFY(h.runUntil([&] { return h.kind() == PhaseKind::Running; }));
        const auto pid = *s.pid();
        ::kill(pid_t(pid), SIGUSR1); // keeps running, stops answering
        // The signal is handled in the child's own time. Waiting for its message makes sure that
        // the probes counted below are the unanswered ones.
        QTRY_VERIFY(s.logs().exportText().contains(QStringLiteral("stopped answering")));
        // Three failures in a row turn Running into Unhealthy. The process is left alone at this
        // point.
        QVERIFY(h.probeUntil([&] { return h.kind() == PhaseKind::Unhealthy; }, 30'000));
        QVERIFY(h.logged(QStringLiteral("Health check failing (3x)")));
        // From Unhealthy the failures have to go on until about a minute has passed; only then is
        // the runner ended.
        QVERIFY(h.probeUntil([&] { return !h.watchdogReports.isEmpty(); }, 60'000));
        QVERIFY(h.logged(QStringLiteral("Runner unresponsive for ~1 minute; restarting")));
        QCOMPARE(h.watchdogReports.first().first, QStringLiteral("unresponsive"));
        QVERIFY(h.runUntil([&] { return h.kind() == PhaseKind::Restarting; }, 5000));
        QTRY_COMPARE(::kill(pid, 0), -1);
        // The next runner comes up after the delay.
        QVERIFY(h.runUntil([&] { return h.kind() == PhaseKind::Running; }, 10'000));
        // A new pid shows that the runner was really replaced, and that the old one did not merely
        // start answering again.
        QVERIFY(*s.pid() != pid);
        finish(s.shutdownForQuit());
    }

    void outputFaultsAreContained()
    {
        Harness h;
        // Modes can be combined with commas. Together they give invalid UTF-8, a line of 3000000
        // bytes without a line feed, and a flood of output, while the runner still has to be seen
        // as healthy.
        h.runner(QStringLiteral("nonutf8,nonewline=3000000,flood=2000000"));
        auto &s = h.make();
        s.boot();
        QVERIFY(h.runUntil([&] { return h.kind() == PhaseKind::Running; }));
        QTRY_VERIFY_WITH_TIMEOUT(s.logs().exportText().contains(QStringLiteral("[stderr] after")), 10000);
        const auto lines = s.logs().lines();
        // The flood is larger than the log, which must then be exactly full and not go on growing.
        QCOMPARE(lines.size(), LogBuffer::capacity);
        const QString text = s.logs().exportText();
        QVERIFY(text.contains(QStringLiteral("[stderr] xxxx")));
        QVERIFY(text.contains(QStringLiteral("[line truncated]")));
        for (const auto &line : lines)
            QVERIFY(line.text.size() < 20'000);
        finish(s.shutdownForQuit());
    }

    void quitTerminatesLaunchedRunnerWithoutRestart()
    {
        Harness h;
        h.runner(QString());
        auto &s = h.make();
        s.boot();
        QVERIFY(h.runUntil([&] { return h.kind() == PhaseKind::Running; }));
        const auto pid = *s.pid();
        finish(s.shutdownForQuit());
        QVERIFY(!s.pid());
        QTRY_COMPARE(::kill(pid, 0), -1);
        // The first restart delay would be at most 1 second, so ten are ample for an unwanted
        // restart to show.
        h.clock.advance(10'000);
        QTest::qWait(20); // no restart comes meanwhile
        QCOMPARE(h.systemLines().filter(QStringLiteral("Runner spawned")).size(), 1);
        QVERIFY(h.exitReports.isEmpty());
        QVERIFY(!h.loggedStart(QStringLiteral("Restarting in")));
    }

    void missingOrNonExecutableRunnerFailsWithoutRetry_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing") << false;
        QTest::newRow("not executable") << true;
    }
    void missingOrNonExecutableRunnerFailsWithoutRetry()
    {
        QFETCH(bool, exists);
        Harness h;
        h.runnerPath = h.home.filePath(QStringLiteral("runner"));
        if (exists) {
            // Created without the execute bit. The locator passes over such a file, so both rows
            // end with the same message.
            QFile file(h.runnerPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n");
        }
        auto &s = h.make();
        finish(s.start());
        QCOMPARE(s.phase().kind(), PhaseKind::Failed);
        QVERIFY(h.logged(QStringLiteral(
            "No runner executable found (checked $PELORIN_RUNNER_PATH, Settings override, app bundle)")));
        // No runner to launch is a matter for the user to settle, not a crash, so no restart may
        // be scheduled. The short real wait afterwards lets pending events run before the count is
        // read.
        h.clock.advance(5000);
        QTest::qWait(20); // no restart comes meanwhile
        QCOMPARE(s.restartCount(), 0);
    }

    void launchFailureIsRetriedWithGrowingDelays_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        // Both files have the execute bit, so the locator accepts them and the failure comes from
        // the spawn itself. In the second row the file does exist; what cannot be found is the
        // interpreter named in its first line.
        QTest::newRow("not a program")
            << QByteArray("\x01\x02 not a program\n") << "posix_spawn failed: Exec format error";
        QTest::newRow("missing interpreter")
            << QByteArray("#!/nonexistent/interpreter\n") << "posix_spawn failed: No such file or directory";
    }
    void launchFailureIsRetriedWithGrowingDelays()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        Harness h;
        h.runnerPath = h.home.filePath(QStringLiteral("runner"));
        QFile file(h.runnerPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closed before the launch: Linux refuses to execute a file that is open for writing, and
        // that would give a different error.
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        auto &s = h.make();
        finish(s.start());
        // Failed lasts only until the retry is scheduled, so by now it can be seen only in the
        // recorded phases.
        QCOMPARE(h.phases.value(0), RunnerSupervisor::Phase::starting());
        QCOMPARE(h.phases.value(1), RunnerSupervisor::Phase::failed(error));
        QCOMPARE(s.phase().kind(), PhaseKind::Restarting);
        QCOMPARE(
            s.executableDescription(), std::optional(QStringLiteral("Settings override: ") + h.runnerPath));
        QVERIFY(h.logged(QStringLiteral("Spawn failed: ") + error));
        QVERIFY(h.logged(QStringLiteral("Restarting in 1.0s (spawn failed, attempt 1)")));
        QCOMPARE(s.ownership(), Ownership::None);
        QVERIFY(!s.pid());
        h.clock.advance(1000);
        // One second of clock time starts the second attempt. It fails the same way, and the delay
        // doubles to 2 seconds.
        QTRY_COMPARE(s.restartCount(), 2);
        QVERIFY(h.logged(QStringLiteral("Restarting in 2.0s (spawn failed, attempt 2)")));
        QVERIFY(h.exitReports.isEmpty()); // nothing ran, so nothing crashed
        finish(s.stop());
    }

    void restartDelayStartsOverAfterAMinuteOfHealth()
    {
        Harness h;
        h.runner(QString());
        auto &s = h.make();
        s.boot();
        // Crashes on request; returns the delay chosen for the restart that follows.
        auto running
            = [&] { return h.runUntil([&] { return h.kind() == PhaseKind::Running; }, 10'000, 500); };
        // `restarts` is the total expected after this crash. -1 says that the runner did not come
        // up or that no restart followed; as no real delay is negative, the comparison at the call
        // then fails.
        auto crash = [&](int restarts) -> qint64 {
            if (!running())
                return -1;
            // Taken before the crash, while the pid is present and the log still holds what this
            // runner printed.
            h.noteStrays();
            ::kill(pid_t(*s.pid()), SIGUSR2);
            // Small steps of 10 ms: with larger ones the clock could pass the 1-second delay
            // before the test had seen the Restarting phase.
            if (!h.runUntil([&] { return s.restartCount() == restarts && h.kind() == PhaseKind::Restarting; },
                    10'000, 10))
                return -1;
            return h.restartingSince.msecsTo(s.phase().restartAt());
        };
        QCOMPARE(crash(1), 1000);
        QCOMPARE(crash(2), 2000); // healthy for moments only: the delay grows
        QVERIFY(running());
        // One second more than the minute of health that resets the delay.
        QVERIFY(h.probeFor(61'000));
        QCOMPARE(s.lastHealthAt(), std::optional(h.clock.now())); // still healthy at the end
        // Without the reset this third delay would be 4000.
        QCOMPARE(crash(3), 1000);
        QCOMPARE(h.exitReports.size(), 3);
        finish(s.shutdownForQuit());
    }

    void existingRunnerCandidatesAreTriedInOrder_data()
    {
        // Three ports: 0 is the one runner.port names now, 1 the one it named when the supervisor
        // was made (its endpoint), 2 the default port.
        QTest::addColumn<QList<int>>("listening");
        QTest::addColumn<QList<int>>("ours"); // listeners that belong to our user
        QTest::addColumn<QList<int>>("probed"); // answers checked for their owner, in order
        QTest::addColumn<int>("attached"); // -1: none
        QTest::newRow("announced only in runner.port") << QList { 0 } << QList { 0 } << QList { 0 } << 0;
        QTest::newRow("runner.port first") << QList { 0, 1, 2 } << QList { 0, 1, 2 } << QList { 0 } << 0;
        // Port 0 is asked first and answers, but belongs to someone else, so the search goes on to
        // port 1 and stops there. The default port is not checked any more.
        QTest::newRow("then the last endpoint") << QList { 0, 1, 2 } << QList { 1, 2 } << QList { 0, 1 } << 1;
        QTest::newRow("then the default port") << QList { 0, 1, 2 } << QList { 2 } << QList { 0, 1, 2 } << 2;
        QTest::newRow("none of ours") << QList { 0, 1, 2 } << QList<int>() << QList { 0, 1, 2 } << -1;
    }
    void existingRunnerCandidatesAreTriedInOrder()
    {
        QFETCH(QList<int>, listening);
        QFETCH(QList<int>, ours);
        QFETCH(QList<int>, probed);
        QFETCH(int, attached);
        Harness h;
        h.storedMode = QStringLiteral("attachOnly");
        // Kept for the whole test, so the two extra ports stay reserved while they are in use.
        const Test::ReservedPort announced, last;
        // The indexes used in the table are positions in this list.
        const QList<int> ports { announced.port(), last.port(), h.defaultPort };
        std::vector<std::unique_ptr<Test::FakeServer>> servers;
        for (int index : listening) {
            servers.push_back(std::make_unique<Test::FakeServer>());
            servers.back()->route("GET", QStringLiteral("/api/health"), Test::FakeResponse::json("{}"));
            QVERIFY(servers.back()->listen(quint16(ports[index])));
        }
        QList<int> checked;
        h.owner = [&](quint16 port) {
            const int index = int(ports.indexOf(port));
            // Noted on each call, so the list shows both the order of the candidates and where the
            // search ended.
            checked.append(index);
            return ListeningSocket::Check { ours.contains(index) ? ListeningSocket::Owner::CurrentUser
                                                                 : ListeningSocket::Owner::OtherUser,
                ours.contains(index) ? ::getuid() : 4242, QStringLiteral("held by another user") };
        };
        // The order matters: the supervisor takes port 1 as its endpoint when it is made, and only
        // then does the file change to port 0. start() has to read the file again to learn about
        // that one.
        h.writePortFile(ports[1]);
        auto &s = h.make();
        QCOMPARE(s.endpoint().port(), ports[1]);
        h.writePortFile(ports[0]);
        finish(s.start());
        QCOMPARE(checked, probed);
        if (attached < 0) {
            QCOMPARE(s.phase().kind(), PhaseKind::Failed);
            QCOMPARE(s.ownership(), Ownership::None);
        } else {
            QCOMPARE(s.phase().kind(), PhaseKind::Running);
            QCOMPARE(s.ownership(), Ownership::Attached);
            QCOMPARE(s.endpoint().port(), ports[attached]);
            // One report, for the port that was adopted; the refused candidates must not have been
            // reported as healthy.
            QCOMPARE(h.healthyPorts, QList { ports[attached] });
        }
    }

    // The exit of a runner whose output pipes a child of its own still holds is reported only
    // after RunnerProcess::exitFlushMs of real time; the clock racing ahead must not lose it.
    void exitReportThatFollowsTheReapIsNeverLostOnStop_data()
    {
        QTest::addColumn<bool>("ignoresTerm");
        QTest::addColumn<int>("signal");
        QTest::newRow("within the grace") << false << SIGTERM;
        QTest::newRow("after SIGKILL") << true << SIGKILL;
    }
    void exitReportThatFollowsTheReapIsNeverLostOnStop()
    {
        QFETCH(bool, ignoresTerm);
        QFETCH(int, signal);
        Harness h;
        h.runner(
            ignoresTerm ? QStringLiteral("ignore-term,detached-child") : QStringLiteral("detached-child"));
        auto &s = h.make();
        finish(s.start());
        const auto pid = pid_t(*s.pid());
        // Only once the detached child exists does something else hold the output pipes. Stopping
        // earlier could bring the exit report at once, and the case would not be tested.
        QVERIFY(h.waitForPrinted(QStringLiteral("detached")) > 0);
        // Counts how often an exit was handled; it has to be exactly once, neither lost nor
        // repeated.
        QSignalSpy handled(&s, &RunnerSupervisor::processExitHandled);
        auto stopping = s.stop();
        // A runner that ignores SIGTERM ends only with the SIGKILL after the grace, so the clock
        // is moved to that point first.
        if (ignoresTerm)
            QVERIFY(h.runUntil(
                [&] { return h.logged(QStringLiteral("Runner exceeded grace period; sending SIGKILL")); },
                10'000, 500));
        QTRY_COMPARE(::kill(pid, 0), -1); // reaped; the report waits for the pipes
        // A jump made between the reap and the report. Any limit on the manual clock has now run
        // out, and stop() must still wait for the report to arrive.
        h.clock.advance(10'000); // past the grace and any wait after SIGKILL
        QTRY_VERIFY(stopping.isReady());
        QCOMPARE(handled.size(), 1);
        QVERIFY(h.logged(QStringLiteral("Runner terminated by signal %1").arg(signal)));
        QCOMPARE(s.phase(), RunnerSupervisor::Phase::stopped());
        QVERIFY(!s.pid());
        QVERIFY(h.exitReports.isEmpty());
    }

    void startRightAfterACrashReportsTheCrashFirst()
    {
        Harness h;
        h.runner(QStringLiteral("detached-child"));
        auto &s = h.make();
        finish(s.start());
        const auto pid = pid_t(*s.pid());
        QVERIFY(h.waitForPrinted(QStringLiteral("detached")) > 0);
        ::kill(pid, SIGUSR2); // exits with 1
        QTRY_COMPARE(::kill(pid, 0), -1); // reaped; the report waits for the pipes
        // Confirms the moment the test needs: the process is gone, but its exit has not been
        // reported yet.
        QVERIFY(h.exitReports.isEmpty());
        // start() now has to deal with the old exit before it launches, or the crash would be lost
        // or blamed on the new runner.
        finish(s.start());
        QCOMPARE(h.exitReports,
            (QList<std::pair<QString, int>> {
                { QStringLiteral("Exited with code 1: FATAL: requested exit"), 0 } }));
        QVERIFY(h.logged(QStringLiteral("Runner exited with code 1")));
        // The late report must not clear the new pid.
        QVERIFY(s.pid() && *s.pid() != pid); // and the new runner took its place
        QCOMPARE(s.ownership(), Ownership::Managed);
        QCOMPARE(s.phase().kind(), PhaseKind::Starting);
        // Well past any restart delay. The spawn count of 2 is the first runner and this start; a
        // restart still scheduled would make it 3.
        h.clock.advance(60'000); // the restart the crash scheduled was this start
        QCOMPARE(h.systemLines().filter(QStringLiteral("Runner spawned")).size(), 2);
        // Both runners have started a detached child, and their pids are read while the log is at
        // hand.
        h.noteStrays();
        finish(s.shutdownForQuit());
    }

    void destroyingTheSupervisorWhileItStopsTheRunnerIsSafe()
    {
        Harness h;
        h.runner(QStringLiteral("ignore-term,detached-child"));
        auto &s = h.make();
        finish(s.start());
        const auto pid = pid_t(*s.pid());
        QVERIFY(h.waitForPrinted(QStringLiteral("detached")) > 0);
        auto stopping = s.stop(); // waits out the grace: the runner ignores SIGTERM
        QVERIFY(h.logged(QStringLiteral("Stopping runner (SIGTERM, 3000ms grace)")));
        // From here on `s` refers to a destroyed object; only the harness, the pid and the task
        // are used.
        h.supervisor.reset();
        // The clock has not moved, so the grace period cannot have run out. The task ends because
        // the supervisor is gone.
        QTRY_VERIFY(stopping.isReady()); // the wait ended with the supervisor
        ::kill(pid, SIGKILL);
        QTRY_COMPARE(::kill(pid, 0), -1); // reaped by the orphan watch
        // Where a callback would land if anything still held the process.
        QTest::qWait(2 * RunnerProcess::exitFlushMs); // no exit report comes meanwhile
        QVERIFY(h.exitReports.isEmpty());
    }

    void stopOfAnAttachedRunnerLeavesAStartMadeMeanwhile()
    {
        Harness h;
        Test::FakeServer runner;
        runner.route("GET", QStringLiteral("/api/health"), Test::FakeResponse::json("{}"));
        // Leaves stop() waiting in its shutdown request, which opens the gap for the second start.
        runner.route("POST", QStringLiteral("/api/shutdown"), Test::FakeResponse::neverAnswer());
        QVERIFY(runner.listen());
        h.defaultPort = runner.port();
        auto &s = h.make();
        s.setTokenProvider([] { return std::optional(QStringLiteral("secret-token")); });
        finish(s.start());
        QCOMPARE(s.ownership(), Ownership::Attached);
        auto stopping = s.stop();
        // Makes sure that stop() has got as far as its request before start() is called.
        QTRY_COMPARE(runner.lastRequest().path, QStringLiteral("/api/shutdown"));
        finish(s.start()); // the runner still answers: adopted again
        QCOMPARE(s.phase().kind(), PhaseKind::Running);
        runner.close(); // the shutdown request fails (a dropped request alone may be sent again)
        // stop() resumes with a failed request and finds that a newer start has adopted the
        // runner. It must then leave phase, ownership and health alone, and so does not log that
        // it detached.
        QTRY_VERIFY(stopping.isReady());
        QCOMPARE(s.phase().kind(), PhaseKind::Running);
        QCOMPARE(s.ownership(), Ownership::Attached);
        QVERIFY(s.health());
        QVERIFY(!h.logged(QStringLiteral("Detached from runner on port %1").arg(h.defaultPort)));
    }

    void leftoversOfAnEndedRunnersGroupAreEnded_data()
    {
        QTest::addColumn<bool>("ignoresTerm");
        QTest::newRow("ending on SIGTERM") << false;
        QTest::newRow("ignoring SIGTERM: killed after the grace") << true;
    }
    void leftoversOfAnEndedRunnersGroupAreEnded()
    {
        QFETCH(bool, ignoresTerm);
        Harness h;
        // Here the grandchild stays in the runner's process group, unlike the detached child
        // above, so a signal to the group reaches it.
        h.runner(ignoresTerm ? QStringLiteral("ignore-term,grandchild") : QStringLiteral("grandchild"));
        auto &s = h.make();
        finish(s.start());
        const auto pid = pid_t(*s.pid());
        const pid_t grandchild = h.waitForPrinted(QStringLiteral("grandchild"));
        QVERIFY(grandchild > 0);
        ::kill(pid, SIGKILL); // the runner alone dies, as in a crash
        // The signal went to the runner's own pid and not to its group, so the grandchild lives on
        // after the runner has been reported gone.
        QTRY_COMPARE(s.phase().kind(), PhaseKind::Restarting);
        QCOMPARE(h.exitReports.size(), 1);
        QVERIFY(h.logged(QStringLiteral("Ending what is left of process group %1 (SIGTERM)").arg(pid)));
        // Stopping cancels the pending restart, so moving the clock below does not launch another
        // runner.
        finish(s.stop()); // no restart in the way; the group's end goes on
        if (ignoresTerm) {
            QVERIFY(alive(grandchild));
            // To the last millisecond before the end of the grace: with the default 3 seconds it
            // moves 2999 ms, and the single millisecond that follows brings the SIGKILL.
            h.clock.advance(qint64(RunnerSupervisor::shutdownGrace() * 1000) - 1);
            QVERIFY(alive(grandchild));
            h.clock.advance(1);
            QVERIFY(h.logged(
                QStringLiteral("Process group %1 outlived the grace period; sending SIGKILL").arg(pid)));
        }
        // In the first row SIGTERM was enough; in the second the kill had to follow. A zombie
        // counts as ended, because its parent is not this process.
        QTRY_VERIFY(!alive(grandchild));
    }
};

PELORIN_TEST(tst_RunnerSupervisor)
#include "tst_RunnerSupervisor.moc"
