/*
 * Checks how both() joins two cancellable calls, nested here to run three: a beside the pair of b
 * and c. Each call sleeps on a manual clock and then yields its delay or, as the error, its name,
 * so the final text tells which call decided the outcome. That text goes into an optional that
 * stays empty until the whole pair has ended, and each row states the millisecond at which that
 * must be.
 */
#include "ManualClock.h"
#include "Shared/Both.h"
#include "Shared/Clock.h"
#include "TestRegistry.h"

#include <QCoroTask>
#include <QTest>

using namespace Pelorin;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {
using Outcome = std::expected<int, QString>;

// A call that answers after `delay` ms of the manual clock: its number, or its name as the failure.
// Cancelled, it fails at once as "cancelled", as a request does.
QCoro::Task<Outcome> call(Clock *clock, int delay, bool fails, QString name, CancellationToken token)
{
    // False means cancelled before the deadline. It is looked at before `fails`, so a cancelled
    // call never reports its own name.
    const bool elapsed = co_await clock->sleep(std::chrono::milliseconds(delay), token);
    if (!elapsed)
        co_return std::unexpected(QStringLiteral("cancelled"));
    if (fails)
        co_return std::unexpected(name);
    co_return delay;
}

struct Spec
{
    // In milliseconds, and also the number the call answers with when it succeeds.
    int delay;
    bool fails;
};

// `result` is written after the last suspension, so what it points to has to outlive the
// coroutine, and so does the clock.
QCoro::Task<> runThree(Clock *clock, Spec a, Spec b, Spec c, std::optional<QString> *result)
{
    // The value nests as the calls do: `first` is a's number, `second` the pair of b's and c's. An
    // error comes up through both levels as the plain string of the call that failed.
    const auto outcome = co_await both(
        [=](CancellationToken t) { return call(clock, a.delay, a.fails, QStringLiteral("a"), std::move(t)); },
        [=](CancellationToken t) {
            return both(
                [=](CancellationToken u) {
                    return call(clock, b.delay, b.fails, QStringLiteral("b"), std::move(u));
                },
                [=](CancellationToken u) {
                    return call(clock, c.delay, c.fails, QStringLiteral("c"), std::move(u));
                },
                std::move(t));
        },
        CancellationToken());
    *result = outcome ? QStringLiteral("%1 %2 %3")
                            .arg(outcome->first)
                            .arg(outcome->second.first)
                            .arg(outcome->second.second)
                      : outcome.error();
}
} // namespace

class tst_Both : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void theFailureThatCameFirstEndsThePair_data()
    {
        QTest::addColumn<int>("aDelay");
        QTest::addColumn<bool>("aFails");
        QTest::addColumn<int>("bDelay");
        QTest::addColumn<bool>("bFails");
        QTest::addColumn<int>("cDelay");
        QTest::addColumn<bool>("cFails");
        QTest::addColumn<int>("endsAt");
        QTest::addColumn<QString>("expected");
        // Without a failure the slowest call sets the end, and the numbers keep the order of the
        // calls, not the order in which they finished.
        QTest::newRow("all answer") << 30 << false << 10 << false << 20 << false << 30 << u"30 10 20"_s;
        QTest::newRow("the first fails first") << 10 << true << 40 << false << 50 << true << 10 << u"a"_s;
        // The later calls' failure comes first: the first call is cancelled, not awaited to its end,
        // and its cancellation doesn't hide what failed.
        QTest::newRow("the second fails first") << 50 << false << 10 << true << 40 << false << 10 << u"b"_s;
        // All three would fail, but c does so at 10 ms. That ends the inner pair and through it
        // the outer one, before b (40) or a (50) gets to report.
        QTest::newRow("the third fails first") << 50 << true << 40 << true << 10 << true << 10 << u"c"_s;
        // The inner pair already has b's number at 10 ms and still fails with c at 20. The first
        // call, due to fail at 40, must not replace that error.
        QTest::newRow("the first fails last") << 40 << true << 10 << false << 20 << true << 20 << u"c"_s;
    }
    void theFailureThatCameFirstEndsThePair()
    {
        QFETCH(int, aDelay);
        QFETCH(bool, aFails);
        QFETCH(int, bDelay);
        QFETCH(bool, bFails);
        QFETCH(int, cDelay);
        QFETCH(bool, cFails);
        QFETCH(int, endsAt);
        QFETCH(QString, expected);
        Test::ManualClock clock;
        std::optional<QString> result;
        auto task = runThree(&clock, { aDelay, aFails }, { bDelay, bFails }, { cDelay, cFails }, &result);
        // One millisecond short of the end there must be no result yet. The next step then has to
        // bring it without the clock moving further.
        clock.advance(endsAt - 1);
        QVERIFY(!result);
        clock.advance(1);
        // Polled, since this runs the event loop while it waits and the coroutines may need it to
        // resume.
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, expected);
        // Cancelled calls must not leave their sleeps behind in the clock.
        QCOMPARE(clock.pendingTimers(), 0);
    }
};

PELORIN_TEST(tst_Both)
#include "tst_Both.moc"
