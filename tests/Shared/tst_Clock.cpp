#include "Shared/Clock.h"
#include "ManualClock.h"
#include "TestRegistry.h"

#include <QCoroTask>
#include <QTest>

using namespace Pelorin;
using namespace std::chrono_literals;

class tst_Clock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sleepEndsWhenTheManualClockPassesTheDeadline()
    {
        Test::ManualClock clock;
        std::optional<bool> result;
        auto task = [&]() -> QCoro::Task<> { result = co_await clock.sleep(120s); }();
        clock.advance(119'999);
        QVERIFY(!result);
        clock.advance(1);
        QCOMPARE(result, std::optional<bool>(true));
    }

    void cancellingEndsASleepAtOnceAndReportsIt()
    {
        Test::ManualClock clock;
        CancellationSource source;
        std::optional<bool> result;
        auto task = [&]() -> QCoro::Task<> { result = co_await clock.sleep(30s, source.token()); }();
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
        auto task = [&]() -> QCoro::Task<> { result = co_await Clock::system().sleep(1h, source.token()); }();
        QCOMPARE(result, std::optional<bool>(false));
    }

    void systemClockSleepsForReal()
    {
        std::optional<bool> result;
        auto task = [&]() -> QCoro::Task<> { result = co_await Clock::system().sleep(5ms); }();
        QTRY_COMPARE(result, std::optional<bool>(true));
    }

    void destroyingTheSourceCancelsItsTasks()
    {
        Test::ManualClock clock;
        std::optional<bool> result;
        {
            CancellationSource source;
            auto task = [&](CancellationToken t) -> QCoro::Task<> { result = co_await clock.sleep(1s, t); }(source.token());
        }
        QTRY_COMPARE(result, std::optional<bool>(false));
    }
};

PELORIN_TEST(tst_Clock)
#include "tst_Clock.moc"
