/*
 * Checks what a task runner does with tasks that are superseded, cancelled, destroyed along with
 * it or detached from it. Two coroutines serve as tasks: one sleeps on a manual clock, the other
 * waits for its token to be cancelled and then starts a further task from inside that
 * cancellation. Both append to a log owned by the test, and the tests compare the order of its
 * entries. A sleep runs out when the test advances the clock by 1000 ms. The last test uses no
 * tasks and looks at cancellation registrations alone.
 */
#include "ManualClock.h"
#include "Shared/TaskRunner.h"
#include "TestRegistry.h"

#include <QTest>
#include <coroutine>

using namespace Pelorin;
using namespace std::chrono_literals;

namespace {

// Free coroutines, not capturing lambdas: a lambda's captures die before the coroutine resumes.
QCoro::Task<> sleepThenLog(Test::ManualClock &clock, CancellationToken token, QStringList &log, QString name)
{
    // False means that the token ended the sleep early. The token and name are copies in the
    // coroutine's frame, but clock and log are references and must outlive the task.
    const bool elapsed = co_await clock.sleep(1000ms, token);
    log.append(name + (elapsed ? QStringLiteral(":done") : QStringLiteral(":cancelled")));
}

// Resumes inside the cancellation itself, as an await that ends synchronously would.
struct UntilCancelled
{
    CancellationToken token;
    CancellationToken::Registration *registration; // lives in the awaiting frame
    // With a token that is already cancelled the coroutine goes straight on and registers nothing.
    bool await_ready() const { return token.isCancelled(); }
    // The callback resumes the coroutine directly, so the code after the await runs on the stack
    // of whoever cancels the token.
    void await_suspend(std::coroutine_handle<> handle)
    {
        *registration = token.onCancel([handle] { handle.resume(); });
    }
    void await_resume() const { }
};

QCoro::Task<> startAgainWhenCancelled(
    TaskRunner &runner, CancellationToken token, QStringList &log, QString name)
{
    // Declared before the awaiter, which takes its address, and so destroyed after it.
    CancellationToken::Registration registration;
    UntilCancelled cancelled { token, &registration }; // named: see Gcc12Coroutines.h
    co_await cancelled;
    log.append(name + QStringLiteral(":cancelled"));
    // Ends the chain: "a" starts "a+", whose name has two characters and starts nothing more.
    if (name.size() == 1)
        runner.start(
            [&](CancellationToken next) { return startAgainWhenCancelled(runner, next, log, name + u'+'); });
}

} // namespace

class tst_TaskRunner : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newestTaskWins()
    {
        Test::ManualClock clock;
        QStringList log;
        TaskRunner runner;
        runner.start(
            [&](CancellationToken token) { return sleepThenLog(clock, token, log, QStringLiteral("a")); });
        // Kept now, because after the next start() the runner's token belongs to "b".
        const CancellationToken first = runner.token();
        runner.start(
            [&](CancellationToken token) { return sleepThenLog(clock, token, log, QStringLiteral("b")); });
        QVERIFY(first.isCancelled());
        QVERIFY(!runner.token().isCancelled());
        QTRY_COMPARE(log, QStringList { "a:cancelled" }); // at once, without the clock
        QVERIFY(runner.isRunning()); // the older task's end does not count
        // Only "b" is still asleep, so this adds "b:done" and no second entry for "a".
        clock.advance(1000);
        QCOMPARE(log, (QStringList { "a:cancelled", "b:done" }));
        QVERIFY(!runner.isRunning());

        runner.start(
            [&](CancellationToken token) { return sleepThenLog(clock, token, log, QStringLiteral("c")); });
        // The runner is idle as soon as this returns, while the task's own log entry may need a
        // turn of the event loop.
        runner.cancel();
        QVERIFY(!runner.isRunning());
        QVERIFY(runner.token().isCancelled());
        QTRY_COMPARE(log.last(), QStringLiteral("c:cancelled"));
    }

    void destroyingTheRunnerCancelsItsTask()
    {
        Test::ManualClock clock;
        QStringList log;
        auto runner = std::make_unique<TaskRunner>();
        runner->start(
            [&](CancellationToken token) { return sleepThenLog(clock, token, log, QStringLiteral("a")); });
        runner.reset();
        QTRY_COMPARE(log, QStringList { "a:cancelled" });
        // The cancelled sleep took its timer with it, so nothing in the clock can wake the task
        // later.
        QCOMPARE(clock.pendingTimers(), 0);
    }

    void aStartMadeByACancelledTaskLosesToTheStartThatCancelledIt()
    {
        // Declared before the runner and so destroyed after it: a task that the runner's end
        // cancels can still append here.
        QStringList log;
        TaskRunner runner;
        runner.start([&](CancellationToken token) {
            return startAgainWhenCancelled(runner, token, log, QStringLiteral("a"));
        });
        // Cancelling "a" resumes it inside this start(), and it starts "a+" there.
        runner.start([&](CancellationToken token) {
            return startAgainWhenCancelled(runner, token, log, QStringLiteral("b"));
        });
        // The second start() cancels "a", which logs and starts "a+". The outer start() then
        // carries on and cancels "a+" in favour of "b". Both entries are there when it returns, so
        // there is no waiting.
        QCOMPARE(log, (QStringList { "a:cancelled", "a+:cancelled" }));
        QVERIFY(runner.isRunning());
        QVERIFY(!runner.token().isCancelled());
        runner.cancel();
        QCOMPARE(log.last(), QStringLiteral("b:cancelled"));
    }

    void detachedTaskRunsToItsEnd()
    {
        Test::ManualClock clock;
        QStringList log;
        detach(sleepThenLog(clock, {}, log, QStringLiteral("d"))); // nobody holds it
        // The coroutine has already run up to its sleep inside the call, without a turn of the
        // event loop.
        QCOMPARE(clock.pendingTimers(), 1);
        clock.advance(1000);
        QCOMPARE(log, QStringList { "d:done" });
    }

    // An owner that drops its handler by assigning a fresh registration may be freed right after.
    void aReplacedRegistrationNeverFires()
    {
        CancellationSource source;
        QStringList log;
        CancellationToken::Registration registration
            = source.token().onCancel([&] { log.append(QStringLiteral("first")); });
        registration = source.token().onCancel([&] { log.append(QStringLiteral("second")); });
        // The second callback now belongs to "moved", so clearing the variable it came from must
        // not unregister it. Clearing "dropped" below must, as that one still owns its callback.
        CancellationToken::Registration moved = std::move(registration);
        registration = {};
        CancellationToken::Registration dropped
            = source.token().onCancel([&] { log.append(QStringLiteral("third")); });
        dropped = {};
        source.cancel();
        QCOMPARE(log, QStringList { "second" });
    }
};

PELORIN_TEST(tst_TaskRunner)
#include "tst_TaskRunner.moc"
