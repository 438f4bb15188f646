/*
 * Checks the text, spacing and colours that charts use at the edges where their form changes:
 * bucket labels and axis ticks, the sentences about unread figures, the step that thins labels,
 * and palette lookups. Each slot ending in _data fills a table, and the slot of the same name then
 * runs once per row. Labels depend on two process-wide settings, the default QLocale and ICU's
 * default time zone. initTestCase sets US English and UTC, and a slot that changes either one puts
 * it back, because later slots expect those two.
 */
#include "Charts/BucketLabel.h"
#include "Charts/ChartPalette.h"
#include "Charts/StaleFigures.h"
#include "Shared/Outside.h"
#include "TestRegistry.h"

#include <QLocale>
#include <QScopeGuard>
#include <QTest>
#include <unicode/timezone.h>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {
// The month is fixed at January 2026, whose 5th is a Monday, so utc(5, 15, 5) is Monday 5 January,
// 15:05 UTC.
QDateTime utc(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 1, day), QTime(hour, minute), Qt::UTC);
}
} // namespace

class tst_ChartKit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // adoptDefault takes ownership of the zone it is given, so nothing here deletes it.
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
    }
    void cleanupTestCase() { icu::TimeZone::adoptDefault(icu::TimeZone::detectHostTimeZone()); }

    void labels_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("bucketSeconds");
        QTest::addColumn<QString>("expected");
        // The widths come in pairs one second apart, so each limit is pinned as exclusive below:
        // 10799 still gives a time, while 10800 (3 × 3600) gives a date.
        QTest::newRow("short below three hours is the time") << "short" << qint64(10799) << "3:05 PM";
        QTest::newRow("short at three hours is month-day") << "short" << qint64(10800) << "Jan 5";
        QTest::newRow("long below a day") << "long" << qint64(86399) << "Jan 5, 3:05 PM";
        QTest::newRow("long at a day") << "long" << qint64(86400) << "Mon, Jan 5";
        QTest::newRow("long just below a week") << "long" << qint64(604799) << "Mon, Jan 5";
        QTest::newRow("long at a week") << "long" << qint64(604800) << "Week of Jan 5";
    }
    void labels()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, bucketSeconds);
        QFETCH(QString, expected);
        const auto date = utc(5, 15, 5);
        QString text = kind == u"short" ? BucketLabel::shortLabel(date, bucketSeconds)
                                        : BucketLabel::longLabel(date, bucketSeconds);
        // ICU may put a narrow no-break space (U+202F) before AM or PM. It is swapped for a plain
        // one so that the table can be typed normally; replace() edits in place, so text can't be
        // const.
        QCOMPARE(text.replace(QChar(0x202F), ' '), expected);
    }

    void ticks_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QDateTime>("previous"); // invalid: none
        QTest::addColumn<qint64>("bucketSeconds");
        QTest::addColumn<double>("span");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first tick carries the date")
            << utc(5, 3) << QDateTime() << qint64(3600) << 86400.0 << "Jan 5, 3:00 AM";
        QTest::newRow("same day shows the time")
            << utc(5, 9) << utc(5, 3) << qint64(3600) << 86400.0 << "9:00 AM";
        QTest::newRow("new day carries the date")
            << utc(6, 1) << utc(5, 21) << qint64(3600) << 86400.0 << "Jan 6, 1:00 AM";
        // Two days are 172800 seconds, and that limit is inclusive. One second more, in the next
        // row, and even a first tick loses its date.
        QTest::newRow("span of exactly two days keeps time rules")
            << utc(5, 3) << QDateTime() << qint64(3600) << 172800.0 << "Jan 5, 3:00 AM";
        QTest::newRow("longer span with hourly buckets: time only")
            << utc(5, 3) << QDateTime() << qint64(3600) << 172801.0 << "3:00 AM";
        QTest::newRow("day buckets: month-day")
            << utc(6, 0) << utc(5, 0) << qint64(86400) << 3600.0 << "Jan 6";
        QTest::newRow("three-hour buckets, short span: time rules")
            << utc(5, 3) << utc(5, 0) << qint64(10800) << 86400.0 << "3:00 AM";
        // Same tick as the row above; only the span has grown past two days. Hourly buckets keep
        // the time at that span, three-hour buckets change to the date.
        QTest::newRow("three-hour buckets, long span: month-day")
            << utc(5, 3) << utc(5, 0) << qint64(10800) << 172801.0 << "Jan 5";
    }
    void ticks()
    {
        QFETCH(QDateTime, date);
        QFETCH(QDateTime, previous);
        QFETCH(qint64, bucketSeconds);
        QFETCH(double, span);
        QFETCH(QString, expected);
        QString text = BucketLabel::tick(
            date, previous.isValid() ? std::optional(previous) : std::nullopt, bucketSeconds, span);
        QCOMPARE(text.replace(QChar(0x202F), ' '), expected);
    }

    void ticksFollowTheLocalZoneAcrossDaylightSaving()
    {
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("America/New_York"));
        // 2026-03-08 06:30 UTC is 1:30 EST; 07:30 UTC is 3:30 EDT, the same local day.
        const QDateTime before(QDate(2026, 3, 8), QTime(6, 30), Qt::UTC);
        const QDateTime after(QDate(2026, 3, 8), QTime(7, 30), Qt::UTC);
        QString first = BucketLabel::tick(before, before, 3600, 86400);
        // One hour after the first instant, yet the label moves from 1:30 to 3:30, since the local
        // clock skips from 2:00 to 3:00.
        QString second = BucketLabel::tick(after, before, 3600, 86400);
        // 04:30 UTC the same morning is still the previous local day (23:30 on March 7).
        QString late
            = BucketLabel::tick(before, QDateTime(QDate(2026, 3, 8), QTime(4, 30), Qt::UTC), 3600, 86400);
        // The zone goes back before the comparisons: a failing QCOMPARE returns from the slot at
        // once and would leave New York time to the slots after it.
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
        QCOMPARE(first.replace(QChar(0x202F), ' '), QStringLiteral("1:30 AM"));
        QCOMPARE(second.replace(QChar(0x202F), ' '), QStringLiteral("3:30 AM"));
        QCOMPARE(late.replace(QChar(0x202F), ' '), QStringLiteral("Mar 8, 1:30 AM"));
    }

    void labelsFollowALocaleOrZoneChangeAfterFirstUse()
    {
        const auto date = utc(5, 15, 5);
        // This first call matters: a formatter kept from it would still carry US English and UTC,
        // and the calls below would then read wrong.
        QString before = BucketLabel::longLabel(date, 3600);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QString german = BucketLabel::longLabel(date, 3600);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Tokyo is nine hours ahead, so 15:05 UTC on the 5th is 00:05 on the 6th: the date has to
        // move with the time.
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("Asia/Tokyo"));
        QString tokyo = BucketLabel::longLabel(date, 3600);
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
        QString after = BucketLabel::longLabel(date, 3600);
        QCOMPARE(before.replace(QChar(0x202F), ' '), QStringLiteral("Jan 5, 3:05 PM"));
        QCOMPARE(german, QStringLiteral("5. Jan., 15:05"));
        QCOMPARE(tokyo.replace(QChar(0x202F), ' '), QStringLiteral("Jan 6, 12:05 AM"));
        QCOMPARE(after.replace(QChar(0x202F), ' '), QStringLiteral("Jan 5, 3:05 PM"));
    }

    // Our labels read as before; a name from outside goes in isolated, and reorders none of ours.
    void unreadNamesKeepOursAsWrittenAndIsolateTheShown()
    {
        using StaleFigures::Figure;
        const ShownText run = OutsideText::sentence(QStringLiteral("the run %1"), Outside(u"\u05d0/2"_s));
        QCOMPARE(StaleFigures::unreadNames({}), ShownText());
        const QStringList ours { u"Project"_s, u"Runs"_s, u"AI suites"_s };
        QCOMPARE(StaleFigures::unreadNames({ ours[0], ours[1], ours[2] }), StaleFigures::unread(ours));
        QCOMPARE(StaleFigures::unreadNames({ ours[0] }), u"Couldn't load: Project."_s);
        // A name that holds outside text gets an isolate pair (U+2068 to U+2069) of its own around
        // the pair already set inside it, so two pairs close at the end.
        QCOMPARE(StaleFigures::unreadNames({ run }),
            u"Couldn't load: \u2068the run \u2068\u05d0/2\u2069\u2069."_s);
        QCOMPARE(StaleFigures::unreadNames({ ours[0], ours[1], run }),
            u"Couldn't load: Project, Runs and \u2068the run \u2068\u05d0/2\u2069\u2069."_s);
        // With the outside name in the middle, the part before "and" already holds outside text,
        // so "Project, the run …" is isolated as a whole. That makes three nested pairs, while
        // "Runs" stays bare.
        QCOMPARE(StaleFigures::unreadNames({ ours[0], run, ours[1] }),
            u"Couldn't load: \u2068Project, \u2068the run \u2068\u05d0/2\u2069\u2069\u2069 and Runs."_s);
    }

    // The error stays on its own line over ours; an empty one leaves ours alone.
    void afterErrorPutsOursOnALineOfItsOwn()
    {
        QCOMPARE(StaleFigures::afterError(Outside(u"Database is locked"_s).shown()),
            u"Database is locked\nThe figures shown are from an earlier load."_s);
        QCOMPARE(StaleFigures::afterError(ShownText()), StaleFigures::all());
    }

    void dateAndTimeReadAsTheTwoJoined_data()
    {
        QTest::addColumn<QString>("locale");
        for (const char *name :
            { "en_US", "en_GB", "de_DE", "fr_FR", "ja_JP", "ar_EG", "fa_IR", "hi_IN", "zh_CN" })
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void dateAndTimeReadAsTheTwoJoined()
    {
        // An hour's callout header and a day's first tick are formatted as one text: it reads as
        // the date and the time formatted apart and joined, in any locale and zone.
        QFETCH(QString, locale);
        // A guard rather than plain calls at the end, because a failing QCOMPARE in the loop
        // leaves the slot early.
        const auto restore = qScopeGuard([] {
            QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
            icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
        });
        QLocale::setDefault(QLocale(locale));
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("Asia/Kolkata"));
        // Kolkata is 5:30 ahead of UTC, so the second instant, 23:59 on 31 January, falls on 1
        // February at 05:29 there. Date and time must both come from the local zone.
        for (const QDateTime &date : { utc(5, 15, 5), utc(31, 23, 59) }) {
            const QString apart
                = BucketLabel::monthDay(date) + QStringLiteral(", ") + BucketLabel::time(date);
            QCOMPARE(BucketLabel::longLabel(date, 3600), apart);
            QCOMPARE(BucketLabel::tick(date, std::nullopt, 3600, 86400), apart);
        }
    }

    // Axis labels give way to the room they have: every n-th one shows, n as small as fits.
    void labelsGiveWayToTheRoomTheyHave_data()
    {
        QTest::addColumn<QList<double>>("positions");
        QTest::addColumn<QList<double>>("extents");
        QTest::addColumn<int>("step");
        QList<double> days;
        for (int i = 0; i < 30; ++i)
            days << 10 + i * 13.3;
        QTest::newRow("room for all") << QList<double> { 0, 100, 200 } << QList<double> { 40, 40, 40 } << 1;
        // Each label needs 36 + 12 = 48 pixels. Three days give 39.9 and four give 53.2, so every
        // fourth label shows.
        QTest::newRow("thirty days on 400 pixels") << days << QList<double>(30, 36) << 4;
        // The 80-wide labels don't fit beside neighbours 60 away. Step 2 leaves those at 0, 120
        // and 240, which do.
        QTest::newRow("a dated tick among times")
            << QList<double> { 0, 60, 120, 180, 240, 300 } << QList<double> { 40, 80, 40, 40, 80, 40 } << 2;
        // Two 40-wide labels need 40 + 12 = 52 between them; 51 is one short.
        QTest::newRow("closer than the gap") << QList<double> { 0, 51 } << QList<double> { 40, 40 } << 2;
        QTest::newRow("one label") << QList<double> { 5 } << QList<double> { 500 } << 1;
        // Without labels the step is still 1, not 0, so a loop can advance by it.
        QTest::newRow("none") << QList<double> {} << QList<double> {} << 1;
    }

    void labelsGiveWayToTheRoomTheyHave()
    {
        QFETCH(QList<double>, positions);
        QFETCH(QList<double>, extents);
        QFETCH(int, step);
        QCOMPARE(BucketLabel::fittingStep(positions, extents, 12), step);
    }

    void paletteWrapsModuloEight()
    {
        QCOMPARE(ChartPalette::color(8), ChartPalette::color(0));
        QCOMPARE(ChartPalette::color(9), ChartPalette::color(1));
        // In C++ -1 % 8 is -1, so a bare remainder would not give a valid index for negative
        // input.
        QCOMPARE(ChartPalette::color(-1), ChartPalette::color(7));
        QCOMPARE(ChartPalette::color(0).name(), QStringLiteral("#3987e5"));
        QCOMPARE(ChartPalette::fromHex(u" ffaa00 "), ChartPalette::fromHex(u"#ffaa00"));
        // Colour names don't count as hex, even those QColor knows; the result falls back to the
        // application's highlight colour.
        QCOMPARE(ChartPalette::fromHex(u"red"), QGuiApplication::palette().color(QPalette::Highlight));
    }
};

PELORIN_TEST(tst_ChartKit)
#include "tst_ChartKit.moc"
