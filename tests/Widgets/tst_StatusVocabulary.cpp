/*
 * Checks two kinds of fixed vocabulary: how a status word or runner phase maps to a symbol,
 * colour, active flag and rank, and how durations, fractions and dates turn into short text. Qt
 * Test runs a slot once for each row that the slot of the same name ending in _data adds, so a new
 * case is a new row rather than new code. The slots share no state except the default locale,
 * which is set before the first of them runs.
 */
#include "PelorinKit/Fmt.h"
#include "Runner/RunnerStatusColor.h"
#include "Shared/RunStatus.h"
#include "TestRegistry.h"

#include <QLocale>
#include <QTest>
#include <cmath>

using namespace Pelorin;

class tst_StatusVocabulary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Pins the process-wide default locale, so text formatted through a default-constructed
    // QLocale does not change with the machine's settings. It is not put back afterwards.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void words_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<NamedColor>("color");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("rank");
        QTest::newRow("completed") << "completed"
                                   << "checkmark.circle.fill" << NamedColor::Green << false << 5;
        // Same symbol and colour as "completed", yet still active: whether a run is over cannot be
        // read off its colour. "completed" gives green and false, "ok" gives green and true.
        QTest::newRow("ok is green but active") << "ok"
                                                << "checkmark.circle.fill" << NamedColor::Green << true << 5;
        QTest::newRow("success is green but active")
            << "success"
            << "checkmark.circle.fill" << NamedColor::Green << true << 5;
        QTest::newRow("timed_out") << "timed_out"
                                   << "xmark.octagon.fill" << NamedColor::Red << false << 5;
        QTest::newRow("cancelled") << "cancelled"
                                   << "stop.circle.fill" << NamedColor::Secondary << false << 5;
        QTest::newRow("skipped") << "skipped"
                                 << "arrow.uturn.forward.circle" << NamedColor::Secondary << false << 5;
        QTest::newRow("pending") << "pending"
                                 << "clock" << NamedColor::Accent << true << 5;
        QTest::newRow("twofa_pending") << "twofa_pending"
                                       << "key.fill" << NamedColor::Yellow << true << 5;
        // A severity word given where a status is expected gets the unlisted symbol and counts as
        // active, but keeps its own colour and rank. Lower ranks are more severe: critical is 0,
        // high 1 and info 4, while words that are no severity get 5.
        QTest::newRow("critical as a status") << "critical"
                                              << "circle.dotted.circle" << NamedColor::Red << true << 0;
        QTest::newRow("high") << "high"
                              << "circle.dotted.circle" << NamedColor::Orange << true << 1;
        QTest::newRow("info") << "info"
                              << "circle.dotted.circle" << NamedColor::Blue << true << 4;
        // Matching is exact. "Completed" with a capital misses the "completed" entry and gets the
        // fallback: dotted circle, accent colour, active, rank 5.
        QTest::newRow("capitalised is unlisted") << "Completed"
                                                 << "circle.dotted.circle" << NamedColor::Accent << true << 5;
        QTest::newRow("hyphen is unlisted") << "timed-out"
                                            << "circle.dotted.circle" << NamedColor::Accent << true << 5;
    }
    void words()
    {
        QFETCH(QString, word);
        QFETCH(QString, symbol);
        QFETCH(NamedColor, color);
        QFETCH(bool, active);
        QFETCH(int, rank);
        QCOMPARE(RunStatus::symbol(word), symbol);
        QCOMPARE(RunStatus::color(word), color);
        QCOMPARE(RunStatus::isActive(word), active);
        QCOMPARE(RunStatus::severityRank(word), rank);
    }

    void phaseColors()
    {
        using P = RunnerSupervisor::Phase;
        QCOMPARE(statusColor(P::running()), NamedColor::Green);
        // The restart time and the failure text below are arbitrary values: the colour expected
        // here belongs to the kind of phase.
        QCOMPARE(statusColor(P::restarting(QDateTime::currentDateTimeUtc())), NamedColor::Orange);
        QCOMPARE(statusColor(P::unhealthy()), NamedColor::Orange);
        QCOMPARE(statusColor(P::failed(QStringLiteral("any"))), NamedColor::Red);
        QCOMPARE(statusColor(P::stopped()), NamedColor::Secondary);
    }

    void durations_data()
    {
        QTest::addColumn<double>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "0ms";
        // Milliseconds are cut, not rounded: 5.5 gives "5ms", and 999.99 stays "999ms" instead of
        // becoming "1000ms" or "1.0s".
        QTest::newRow("5.5") << 5.5 << "5ms";
        QTest::newRow("10") << 10.0 << "10ms";
        QTest::newRow("100") << 100.0 << "100ms";
        QTest::newRow("999.99") << 999.99 << "999ms";
        QTest::newRow("1000") << 1000.0 << "1.0s";
        QTest::newRow("59949") << 59949.0 << "59.9s";
        // The unit is chosen from the raw value before rounding. 59950 is below 60000, so it stays
        // in the seconds form, where 59.95 rounds to "60.0s"; "1m 0s" starts at exactly 60000.
        QTest::newRow("59950 rounds up in the seconds form") << 59950.0 << "60.0s";
        QTest::newRow("60000") << 60000.0 << "1m 0s";
        QTest::newRow("61000") << 61000.0 << "1m 1s";
        QTest::newRow("3599999") << 3599999.0 << "59m 59s";
        QTest::newRow("3600000") << 3600000.0 << "1h 0m";
        // Hours are the largest unit, so 25 hours do not roll over into a day.
        QTest::newRow("90000000") << 90000000.0 << "25h 0m";
        QTest::newRow("negative") << -1.0 << "\u2014";
        QTest::newRow("not a number") << std::nan("") << "\u2014";
        QTest::newRow("infinite") << HUGE_VAL << "\u2014";
    }
    void durations()
    {
        QFETCH(double, ms);
        QFETCH(QString, text);
        QCOMPARE(Fmt::duration(ms), text);
        // Does not depend on the row: a missing duration shows the same dash as a negative, NaN or
        // infinite one.
        QCOMPARE(Fmt::duration(std::nullopt), QStringLiteral("\u2014"));
    }

    void percentsAndRelativeDates()
    {
        QCOMPARE(Fmt::percent(0.5), QStringLiteral("50%"));
        // 12.5 per cent shows as "12%", not "13%". The next line shows that values above 1 are not
        // capped.
        QCOMPARE(Fmt::percent(0.125), QStringLiteral("12%"));
        QCOMPARE(Fmt::percent(1.5), QStringLiteral("150%"));
        QCOMPARE(Fmt::percent(std::nan("")), QStringLiteral("\u2014"));
        QCOMPARE(Fmt::percent(std::nullopt), QStringLiteral("\u2014"));
        const QDateTime now(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC);
        // Under 45 seconds the direction does not matter: 44 seconds ahead and 44 seconds ago both
        // read "just now". At 45 seconds the count appears.
        QCOMPARE(Fmt::relative(now.addSecs(44), now), QStringLiteral("just now"));
        QCOMPARE(Fmt::relative(now.addSecs(-44), now), QStringLiteral("just now"));
        QCOMPARE(Fmt::relative(now.addSecs(-45), now), QStringLiteral("45 sec. ago"));
        QCOMPARE(Fmt::relative(std::nullopt, now), QStringLiteral("\u2014"));
    }
};

PELORIN_TEST(tst_StatusVocabulary)
#include "tst_StatusVocabulary.moc"
