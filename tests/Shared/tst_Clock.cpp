/*
 * Checks that a clock's sleep tells how it ended: true when the deadline passed, false when it was
 * cancelled. sleepInto() stores that answer in an optional, so an empty one means still asleep.
 * The manual clock moves only when a test advances it; two tests use the system clock instead.
 */
#include "ManualClock.h"
#include "Shared/Clock.h"
#include "TestRegistry.h"

#include <QCoroTask>
#include <QTest>

using namespace Pelorin;
using namespace std::chrono_literals;

namespace {
// A free coroutine, not a capturing lambda: a lambda's captures die with the temporary closure
// before the coroutine resumes.
QCoro::Task<> sleepInto(
    Clock *clock, std::chrono::milliseconds delay, CancellationToken token, std::optional<bool> *result)
{
    *result = co_await clock->sleep(delay, token);
}
} // namespace

class tst_Clock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sleepEndsWhenTheManualClockPassesTheDeadline()
    {
        Test::ManualClock clock;
        std::optional<bool> result;
        auto task = sleepInto(&clock, 120s, {}, &result);
        clock.advance(119'999);
        QVERIFY(!result);
        clock.advance(1);
        // Compared without polling: the sleeper has to have resumed by the time advance() returns.
        QCOMPARE(result, std::optional<bool>(true));
    }

    void cancellingEndsASleepAtOnceAndReportsIt()
    {
        Test::ManualClock clock;
        CancellationSource source;
        std::optional<bool> result;
        auto task = sleepInto(&clock, 30s, source.token(), &result);
        source.cancel();
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, false);
        QCOMPARE(clock.pendingTimers(), 0);
    }

    void sleepWithAnAlreadyCancelledTokenDoesNotWait()
    {
        CancellationSource source;
        source.cancel();
        std::optional<bool> result;
        // An hour on the real clock, checked right after the call with no event loop in between:
        // this holds only if the sleep returns without suspending.
        auto task = sleepInto(&Clock::system(), 1h, source.token(), &result);
        QCOMPARE(result, std::optional<bool>(false));
    }

    void systemClockSleepsForReal()
    {
        std::optional<bool> result;
        auto task = sleepInto(&Clock::system(), 5ms, {}, &result);
        QTRY_COMPARE(result, std::optional<bool>(true));
    }

    void destroyingTheSourceCancelsItsTasks()
    {
        Test::ManualClock clock;
        std::optional<bool> result;
        {
            // The clock and the result are declared outside this block because the sleep still
            // uses them after the source is gone. Nothing advances the clock, so only the
            // cancellation can end it.
            CancellationSource source;
            auto task = sleepInto(&clock, 1s, source.token(), &result);
        }
        QTRY_COMPARE(result, std::optional<bool>(false));
    }
};

PELORIN_TEST(tst_Clock)
#include "tst_Clock.moc"
