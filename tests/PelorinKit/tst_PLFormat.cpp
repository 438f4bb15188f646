/*
 * Pins the exact text PLFormat gives for numbers, percentages, latencies, credits, money and
 * relative times, and the colours hexRGB reads from text. Most slots come in pairs, where the one
 * ending in _data fills the rows and its partner formats and compares one row per call. They share
 * the process-wide default locale: initTestCase sets US English, and a slot that needs German must
 * switch back before it compares anything.
 */
#include "PelorinKit/PLFormat.h"
#include "TestRegistry.h"

#include <QLocale>
#include <QTest>

using namespace Pelorin;

class tst_PLFormat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The expected strings use US separators and words, so without this they would depend on the
    // machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }
    // Puts the system's locale back, because the default would otherwise stay changed for whatever
    // runs later in the process.
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    void compactUsesShortNamesWithAtMostOneFractionDigit_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("below a thousand keeps no suffix") << 950.0 << "950";
        QTest::newRow("one fraction digit below a thousand") << 12.34 << "12.3";
        // 1234 / 1000 is 1.234, cut to one digit: "1.2K".
        QTest::newRow("thousands") << 1234.0 << "1.2K";
        QTest::newRow("zero fraction is hidden") << 1000.0 << "1K";
        QTest::newRow("millions") << 3'400'000.0 << "3.4M";
        QTest::newRow("one million") << 1'000'000.0 << "1M";
        QTest::newRow("billions") << 2'000'000'000.0 << "2B";
        // 1.25 lies exactly between 1.2 and 1.3, and the tie goes to the even digit. Rounding half
        // up would give "1.3K".
        QTest::newRow("half rounds to even") << 1250.0 << "1.2K";
        QTest::newRow("negative") << -1500.0 << "-1.5K";
        QTest::newRow("zero") << 0.0 << "0";
    }
    void compactUsesShortNamesWithAtMostOneFractionDigit()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(PLFormat::compact(value), expected);
    }

    void compactFollowsALocaleChange()
    {
        // Formats once in English before the switch, so that a formatter kept from this call would
        // show up as "1.5" in the German result.
        QCOMPARE(PLFormat::compact(1.5), QStringLiteral("1.5"));
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        const QString german = PLFormat::compact(1.5);
        // The locale is restored before the comparison, since a failing QCOMPARE leaves the slot
        // at once and the later slots would then run in German.
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        QCOMPARE(german, QStringLiteral("1,5"));
        QCOMPARE(PLFormat::compact(1.5), QStringLiteral("1.5"));
    }

    void percentShowsTwoDigitsOnlyForSmallPositiveFractions_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("expected");
        QTest::newRow("half") << 0.5 << "50.0%";
        QTest::newRow("zero keeps one digit") << 0.0 << "0.0%";
        // Half a percent gets a second digit. The bound is 0.01 and does not belong to the small
        // range, as the next row shows with "1.0%".
        QTest::newRow("small fraction gets two digits") << 0.005 << "0.50%";
        QTest::newRow("one percent is not below the bound") << 0.01 << "1.0%";
        // Only positive fractions get the second digit; a negative one keeps a single digit
        // however small it is.
        QTest::newRow("negative keeps one digit") << -0.005 << "-0.5%";
        QTest::newRow("above one") << 1.234 << "123.4%";
        // 12.5 is 1250 percent, which is large enough to need the thousands separator.
        QTest::newRow("grouping") << 12.5 << "1,250.0%";
    }
    void percentShowsTwoDigitsOnlyForSmallPositiveFractions()
    {
        QFETCH(double, fraction);
        QFETCH(QString, expected);
        QCOMPARE(PLFormat::percent(fraction), expected);
    }

    void latencySwitchesToSecondsAtOneThousandMilliseconds_data()
    {
        QTest::addColumn<std::optional<double>>("ms");
        QTest::addColumn<QString>("expected");
        // A missing value gives a dash, and so does NaN in the last row; neither may appear as a
        // number.
        QTest::newRow("nothing") << std::optional<double>() << QStringLiteral(u"\u2014");
        // Ties go up here, unlike in compact, where they go to the even digit: 12.5 gives 13 and
        // not 12.
        QTest::newRow("half rounds away from zero") << std::optional(12.5) << "13ms";
        QTest::newRow("small") << std::optional(0.4) << "0ms";
        QTest::newRow("just below") << std::optional(999.4) << "999ms";
        // The unrounded value decides the unit. 999.6 is below 1000 and stays in milliseconds, and
        // only then is it rounded, to "1000ms"; exactly 1000 gives "1.00s".
        QTest::newRow("rounds up to a thousand before the test") << std::optional(999.6) << "1000ms";
        QTest::newRow("one second") << std::optional(1000.0) << "1.00s";
        QTest::newRow("seconds") << std::optional(1234.0) << "1.23s";
        // There is no unit above seconds: 61234 / 1000 is 61.234, shown with two digits.
        QTest::newRow("minutes stay in seconds") << std::optional(61234.0) << "61.23s";
        QTest::newRow("not finite") << std::optional(qQNaN()) << QStringLiteral(u"\u2014");
    }
    void latencySwitchesToSecondsAtOneThousandMilliseconds()
    {
        QFETCH(std::optional<double>, ms);
        QFETCH(QString, expected);
        QCOMPARE(PLFormat::latency(ms), expected);
    }

    void latencyIgnoresTheLocale()
    {
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        // German would write a comma here; the point has to stay.
        const QString text = PLFormat::latency(1234.0);
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        QCOMPARE(text, QStringLiteral("1.23s"));
    }

    void creditsUseGroupingAndUpToTwoDigits_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        // Two digits are the limit and not a fixed width, so no zero is added to 1,234.5.
        QTest::newRow("one digit") << 1234.5 << "1,234.5";
        QTest::newRow("whole") << 3.0 << "3";
        // 0.125 is exact in binary and so a true tie between 0.12 and 0.13; the even digit wins.
        QTest::newRow("two digits") << 0.125 << "0.12";
        // Rounding to two digits gives 3.00, and the zeros are then dropped.
        QTest::newRow("rounded") << 2.999 << "3";
    }
    void creditsUseGroupingAndUpToTwoDigits()
    {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(PLFormat::credits(amount), expected);
    }

    void moneyUsesTheUpperCasedCurrency_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lower-case code") << 49.0 << "usd"
                                         << "$49.00";
        QTest::newRow("grouping and cents") << 1234.5 << "USD"
                                            << "$1,234.50";
        QTest::newRow("another currency") << 12.5 << "eur" << QStringLiteral(u"\u20AC12.50");
        // Three letters are accepted as a code even when no symbol is known: the code stands in
        // front, with a no-break space so that it is not parted from the amount.
        QTest::newRow("unknown three letters") << 3.0 << "xqq" << QStringLiteral(u"XQQ\u00A03.00");
        // Text that is not three letters long goes behind the amount. U+2068 and U+2069 isolate
        // its writing direction, so right-to-left letters in it cannot reorder the digits.
        QTest::newRow("not a code") << 3.0 << "dollars"
                                    << QStringLiteral(u"3.00 \u2068DOLLARS\u2069"); // the code isolated
        // With an empty code just the amount is left, still with two digits and no stray blank.
        QTest::newRow("no code") << 3.0 << ""
                                 << "3.00";
        QTest::newRow("not finite") << qQNaN() << "usd" << QStringLiteral(u"\u2014");
    }
    void moneyUsesTheUpperCasedCurrency()
    {
        QFETCH(double, amount);
        QFETCH(QString, currency);
        QFETCH(QString, expected);
        QCOMPARE(PLFormat::money(amount, currency), expected);
    }

    void formatsFollowTheCurrentLocale()
    {
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        // The three texts are made while German is set and compared after it is reset, so a
        // failure does not leave the locale changed.
        const QString credits = PLFormat::credits(1234.5);
        const QString percent = PLFormat::percent(0.5);
        const QString money = PLFormat::money(1234.5, u"eur");
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        QCOMPARE(credits, QStringLiteral("1.234,5"));
        // German sets a no-break space before the percent sign and, in the next line, puts the
        // currency sign behind the amount.
        QCOMPARE(percent, QStringLiteral(u"50,0\u00A0%"));
        QCOMPARE(money, QStringLiteral(u"1.234,50\u00A0\u20AC"));
    }

    void relativeNamesTheLargestUnit_data()
    {
        QTest::addColumn<qint64>("offsetSeconds");
        QTest::addColumn<QString>("expected");
        // Offsets are added to a fixed moment: negative ones lie in the past, positive ones in the
        // future.
        QTest::newRow("same moment") << qint64(0) << "now";
        QTest::newRow("seconds ago") << qint64(-30) << "30 seconds ago";
        QTest::newRow("minutes ago") << qint64(-5 * 60) << "5 minutes ago";
        QTest::newRow("in hours") << qint64(2 * 3600) << "in 2 hours";
        // The smaller unit is cut off and not rounded: 2 hours 59 minutes stays at 2.
        QTest::newRow("in hours and minutes keeps hours") << qint64(2 * 3600 + 59 * 60) << "in 2 hours";
        // One day gets a word instead of a count in this default style; from the rows below, three
        // days are counted.
        QTest::newRow("yesterday") << qint64(-24 * 3600) << "yesterday";
        QTest::newRow("tomorrow") << qint64(24 * 3600) << "tomorrow";
        QTest::newRow("days") << qint64(-3 * 24 * 3600) << "3 days ago";
        // 15 days hold two full weeks, and the day left over is dropped.
        QTest::newRow("weeks") << qint64(-15 * 24 * 3600) << "2 weeks ago";
        QTest::newRow("months") << qint64(-65 * 24 * 3600) << "2 months ago";
        // 3 * 366 is 1098 days, more than any three calendar years, so leap days cannot pull the
        // result down to two.
        QTest::newRow("years") << qint64(-3 * 366 * 24 * 3600) << "3 years ago";
    }
    void relativeNamesTheLargestUnit()
    {
        QFETCH(qint64, offsetSeconds);
        QFETCH(QString, expected);
        // A fixed noon in UTC is passed as the present, so neither the clock nor a change to
        // summer time can alter a result.
        const QDateTime now(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC);
        QCOMPARE(PLFormat::relative(now.addSecs(offsetSeconds), now), expected);
    }

    // After words of a sentence ("first …") a date is a count: the named words read "first last week".
    void countedRelativeNeverNamesTheDay_data()
    {
        QTest::addColumn<qint64>("offsetSeconds");
        QTest::addColumn<QString>("expected");
        // Even a zero offset is counted, where the default words say "now".
        QTest::newRow("same moment") << qint64(0) << "0 seconds ago";
        QTest::newRow("a day ago") << qint64(-24 * 3600) << "1 day ago";
        QTest::newRow("a day ahead") << qint64(24 * 3600) << "in 1 day";
        // Eight days make one full week; the count is kept instead of "last week".
        QTest::newRow("a week ago") << qint64(-8 * 24 * 3600) << "1 week ago";
        QTest::newRow("minutes stay counted") << qint64(-5 * 60) << "5 minutes ago";
    }
    void countedRelativeNeverNamesTheDay()
    {
        QFETCH(qint64, offsetSeconds);
        QFETCH(QString, expected);
        const QDateTime now(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC);
        QCOMPARE(PLFormat::relative(now.addSecs(offsetSeconds), now, PLFormat::RelativeStyle::Long,
                     PLFormat::RelativeWords::Counted),
            expected);
    }

    void relativeWithoutADateIsNever()
    {
        // With no date the present does not matter, so it is left out.
        QCOMPARE(PLFormat::relative(std::nullopt), QStringLiteral("never"));
    }

    void hexRGBReadsSixHexDigits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<RGB>>("expected");
        // The channels are fractions of 255: hex 25, 63 and eb are 37, 99 and 235.
        const std::optional<RGB> blue = RGB { 37 / 255.0, 99 / 255.0, 235 / 255.0 };
        QTest::newRow("with hash") << "#2563eb" << blue;
        QTest::newRow("upper case, no hash, blanks around") << " 2563EB " << blue;
        // Tabs and no-break spaces around the value are removed, but a line break is not and makes
        // the text invalid, as a later row shows.
        QTest::newRow("tab and no-break space around") << QStringLiteral(u"\t#2563eb\u00A0") << blue;
        QTest::newRow("black") << "#000000" << std::optional(RGB { 0, 0, 0 });
        QTest::newRow("white") << "ffffff" << std::optional(RGB { 1, 1, 1 });
        // The plus counts as a sign in front of the number, so what remains is hex 0563eb: 5, 99
        // and 235.
        QTest::newRow("plus sign in place of a digit")
            << "+563eb" << std::optional(RGB { 5 / 255.0, 99 / 255.0, 235 / 255.0 });
        QTest::newRow("minus sign on a non-zero value") << "-563eb" << std::optional<RGB>();
        QTest::newRow("five digits") << "#2563e" << std::optional<RGB>();
        // Exactly six digits are accepted, so a colour with an alpha part is refused and not
        // shortened.
        QTest::newRow("eight digits") << "#2563ebff" << std::optional<RGB>();
        QTest::newRow("not hexadecimal") << "#25g3eb" << std::optional<RGB>();
        QTest::newRow("line break is not trimmed") << "#2563eb\n" << std::optional<RGB>();
        // At most one hash is removed; the second is then not a digit.
        QTest::newRow("two hashes") << "##2563eb" << std::optional<RGB>();
        QTest::newRow("empty") << "" << std::optional<RGB>();
    }
    void hexRGBReadsSixHexDigits()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<RGB>, expected);
        QCOMPARE(hexRGB(text), expected);
    }
};

PELORIN_TEST(tst_PLFormat)
#include "tst_PLFormat.moc"
