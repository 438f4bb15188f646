/*
 * Checks the waits a backoff hands out after successive failures, with the random draw pinned to a
 * fixed fraction so that each wait is an exact number. One test walks a whole series for each
 * jitter shape and then resets, the other runs far past the cap. Nothing sleeps here: next()
 * returns a duration, compared in milliseconds.
 */
#include "ManualClock.h"
#include "Shared/Backoff.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;

class tst_Backoff : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Where the random draw starts is what tells the two shapes apart: the same draw gives a
    // different wait.
    void waitsGrowToTheCapWithinTheirInterval_data()
    {
        QTest::addColumn<double>("jitterFrom");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QList<qint64>>("waits");
        // first 1 s, floor 1 s, cap 30 s
        QTest::newRow("full jitter, top")
            << 0.0 << 1.0 << QList<qint64> { 1000, 2000, 4000, 8000, 16000, 30000, 30000 };
        // The cap cuts the interval before the draw: the sixth wait is half of 30 s, not half of
        // 32 s. The first, half of 1 s, is lifted to the floor.
        QTest::newRow("full jitter, middle")
            << 0.0 << 0.5 << QList<qint64> { 1000, 1000, 2000, 4000, 8000, 15000, 15000 };
        QTest::newRow("full jitter, bottom lifted to the floor")
            << 0.0 << 0.0 << QList<qint64> { 1000, 1000, 1000, 1000, 1000, 1000, 1000 };
        // The draw runs from 1 s up to the grown wait: the fourth is 1 + 0.5 * (8 - 1) = 4.5 s,
        // the capped ones 1 + 0.5 * (30 - 1) = 15.5 s.
        QTest::newRow("from the floor, middle")
            << 1.0 << 0.5 << QList<qint64> { 1000, 1500, 2500, 4500, 8500, 15500, 15500 };
    }
    void waitsGrowToTheCapWithinTheirInterval()
    {
        QFETCH(double, jitterFrom);
        QFETCH(double, fraction);
        QFETCH(QList<qint64>, waits);
        Test::FixedRandom random(fraction);
        Backoff backoff(
            { .firstSeconds = 1, .capSeconds = 30, .floorSeconds = 1, .jitterFromSeconds = jitterFrom });
        QList<qint64> got;
        for (qsizetype i = 0; i < waits.size(); ++i)
            got.append(backoff.next(random).count());
        QCOMPARE(got, waits);
        QCOMPARE(backoff.failures(), int(waits.size()));
        backoff.reset();
        QCOMPARE(backoff.next(random).count(), waits.first());
    }

    void manyFailuresStayAtTheCap()
    {
        Test::FixedRandom random(1.0);
        Backoff backoff(
            { .firstSeconds = 0.5, .capSeconds = 30, .floorSeconds = 0.25, .jitterFromSeconds = 0.25 });
        // Doubling 0.5 s this often goes far beyond what a double can hold, and the wait must
        // still come out as the cap.
        for (int i = 0; i < 5000; ++i)
            backoff.next(random);
        QCOMPARE(backoff.next(random).count(), 30000);
    }
};

PELORIN_TEST(tst_Backoff)
#include "tst_Backoff.moc"
