/*
 * Tests AutoRefresh on a clock that moves when told to, with an application state set by hand, so
 * whole minutes pass at once. A script of short words drives both, and the seconds at which
 * refreshes happened are compared with the expected list. Two further tests cover the real boot
 * clock's timers and the rule for when an error counts as a cancellation.
 */
#include "Charts/AutoRefresh.h"
#include "ManualClock.h"
#include "PelorinKit/CloudError.h"
#include "Runner/RunnerError.h"
#include "Shared/BootClock.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using namespace std::chrono_literals;

namespace {
// The fields are public so a test can set a state without a signal. That matters for visible,
// which has no setter: a covered window announces nothing here, so AutoRefresh has to ask.
class FakeState final : public ApplicationStateSource
{
public:
    bool active = true;
    bool hidden = false;
    bool visible = true;
    bool isActive() const override { return active; }
    bool isHidden() const override { return hidden; }
    bool isVisible() const override { return visible; }
    // The value is stored before the signals, so a slot that calls isActive() sees the new state.
    // becameActive follows phaseChanged and is sent on activation alone.
    void setActive(bool value)
    {
        active = value;
        Q_EMIT phaseChanged();
        if (value)
            Q_EMIT becameActive();
    }
    void setHidden(bool value)
    {
        hidden = value;
        Q_EMIT phaseChanged();
    }
};
} // namespace

class tst_AutoRefresh : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each step: "wait N" advances N seconds, "show"/"hide" the page, "busy"/"idle", "leave"/"return"
    // the application, "minimise"/"restore", "cover"/"uncover". The log records the second of each refresh.
    void refreshes_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QList<int>>("refreshedAt");
        QTest::newRow("every interval, the first one interval after showing")
            << QStringList { "show", "wait 59", "wait 1", "wait 60", "wait 30" } << QList<int> { 60, 120 };
        // The tick at 60 finds the check busy and is dropped, not postponed: going idle triggers
        // nothing, and the next refresh is at 120.
        QTest::newRow("busy check skips and keeps the last run")
            << QStringList { "show", "busy", "wait 60", "idle", "wait 60" } << QList<int> { 120 };
        QTest::newRow("inactive app never refreshes; coming back late catches up once")
            << QStringList { "show", "leave", "wait 130", "return", "wait 30" } << QList<int> { 130 };
        // The return comes at 40, less than an interval after showing, so there is no catch-up.
        // The script ends at 70, and no refresh is expected at 60 either.
        QTest::newRow("coming back sooner does not catch up")
            << QStringList { "show", "wait 10", "leave", "wait 30", "return", "wait 30" } << QList<int> {};
        // After the refresh at 60, the return at 110 is 50 seconds later and too soon; the one at
        // 121 is 61 seconds later and refreshes at once.
        QTest::newRow("catch up counts from the last refresh") << QStringList { "show", "wait 60", "leave",
            "wait 50", "return", "wait 1", "leave", "wait 10", "return" }
                                                               << QList<int> { 60, 121 };
        QTest::newRow("covered windows do not refresh")
            << QStringList { "show", "cover", "wait 60", "uncover", "wait 60" } << QList<int> { 120 };
        // Restored at 150, the page waits a full interval: nothing at 209, then a refresh at 210.
        QTest::newRow("background stops the loop; return waits a whole interval") << QStringList { "show",
            "wait 50", "minimise", "wait 100", "restore", "wait 59", "wait 1" } << QList<int> { 210 };
        QTest::newRow("a page that disappeared is never refreshed, not even by activation")
            << QStringList { "show", "hide", "wait 120", "leave", "return", "wait 60" } << QList<int> {};
    }
    void refreshes()
    {
        QFETCH(QStringList, script);
        QFETCH(QList<int>, refreshedAt);
        // The clock, the state and the variables the callbacks capture are declared before the
        // AutoRefresh, so they outlive it.
        Test::ManualClock clock;
        FakeState state;
        bool busy = false;
        QList<int> log;
        AutoRefresh refresh(
            clock, state, 60s, [&] { return busy; }, [&] { log << int(clock.monotonicMs() / 1000); });
        for (const auto &step : script) {
            // The five characters of "wait " are cut off and the rest is read as seconds, so "wait
            // 59" advances 59,000 ms. A misspelt step fails the test instead of being skipped.
            if (step.startsWith(u"wait "))
                clock.advance(step.mid(5).toInt() * 1000);
            else if (step == u"show")
                refresh.appeared();
            else if (step == u"hide")
                refresh.disappeared();
            else if (step == u"busy" || step == u"idle")
                busy = step == u"busy";
            else if (step == u"leave" || step == u"return")
                state.setActive(step == u"return");
            else if (step == u"minimise" || step == u"restore")
                state.setHidden(step == u"minimise");
            else if (step == u"cover" || step == u"uncover")
                state.visible = step == u"uncover";
            else
                QFAIL(qPrintable(u"unknown step " + step));
        }
        QCOMPARE(log, refreshedAt);
    }

    void destroyedRefreshLeavesNoTimer()
    {
        Test::ManualClock clock;
        FakeState state;
        {
            // The inner scope ends the refresh while the clock lives on, so the second count shows
            // what its destructor left behind.
            AutoRefresh refresh(clock, state, 60s, {}, [] {});
            refresh.appeared();
            QCOMPARE(clock.pendingTimers(), 1);
        }
        QCOMPARE(clock.pendingTimers(), 0);
    }

    // The real timer layer, with one short wait; a suspend cannot be staged in a test.
    void bootClockWaitsRunOutAndDroppedOnesNeverFire()
    {
        Clock &clock = bootClock();
        const qint64 start = clock.monotonicMs();
        bool fired = false;
        bool droppedFired = false;
        // The returned handle is kept, because dropping it cancels the timer.
        const auto timer = clock.startTimer(30ms, [&] { fired = true; });
        // This handle is dropped at once. Its 1 ms is shorter than the 30 ms above, so a timer
        // that survived would be due before the wait ends.
        clock.startTimer(1ms, [&] { droppedFired = true; }).reset();
        QTRY_VERIFY_WITH_TIMEOUT(fired, 10000);
        QVERIFY(clock.monotonicMs() - start >= 30);
        QVERIFY(!droppedFired);
        // sleep() drops its timer from inside the timer's callback.
        QVERIFY(QCoro::waitFor(clock.sleep(1ms)));
    }

    // An error flagged as cancelled counts by itself. Others, such as a 503, count once the
    // caller's own token is cancelled, whatever their type.
    void cancellationOfTheCallerCountsForAnyError()
    {
        CancellationSource source;
        const auto server = CloudError::server(503, QStringLiteral("down"));
        const auto cancelled = CloudError::transport(QStringLiteral("aborted"), true);
        QVERIFY(!isCancellation(server, source.token()));
        QVERIFY(isCancellation(cancelled, source.token()));
        QVERIFY(!isCancellation(RunnerError::unreachable(QStringLiteral("gone")), source.token()));
        source.cancel();
        QVERIFY(isCancellation(server, source.token()));
        QVERIFY(isCancellation(RunnerError::unreachable(QStringLiteral("gone")), source.token()));
    }
};

PELORIN_TEST(tst_AutoRefresh)
#include "tst_AutoRefresh.moc"
