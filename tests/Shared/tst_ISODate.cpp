/*
 * Checks ISODate::parse and ISODate::format, first apart and then joined, by feeding what format
 * wrote back into parse. Each test is a pair: the _data function fills a table of named rows, and
 * the slot of the same name runs once per row and fetches the columns by name. Parsing takes one
 * strict form with seconds and a zone and gives an instant in UTC; formatting gives the whole UTC
 * second. The rows share no state, so their order does not matter.
 */
#include "Shared/ISODate.h"
#include "Shared/JSONValue.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;

class tst_ISODate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void internetDateTimesParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        // Builds the expected instant in UTC, so the result does not hang on the time zone of the
        // machine that runs the test.
        const auto utc = [](int y, int mo, int d, int h, int mi, int s, int ms = 0) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
        };
        QTest::newRow("plain") << "2024-03-01T12:30:45Z" << utc(2024, 3, 1, 12, 30, 45);
        QTest::newRow("milliseconds") << "2024-03-01T12:30:45.123Z" << utc(2024, 3, 1, 12, 30, 45, 123);
        // The fraction is a decimal part of a second and no count of milliseconds: .5 is 500 ms.
        QTest::newRow("one fraction digit") << "2024-03-01T12:30:45.5Z" << utc(2024, 3, 1, 12, 30, 45, 500);
        // Digits past the third are cut, not rounded: .123999 gives 123 ms, where rounding would
        // give 124.
        QTest::newRow("microseconds keep the milliseconds")
            << "2024-03-01T12:30:45.123999Z" << utc(2024, 3, 1, 12, 30, 45, 123);
        QTest::newRow("positive offset") << "2024-03-01T14:30:45+02:00" << utc(2024, 3, 1, 12, 30, 45);
        // 22:15 plus 5:30 is 27:45, so in UTC the date moves on to 2 March, 03:45.
        QTest::newRow("negative offset crosses midnight")
            << "2024-03-01T22:15:00-05:30" << utc(2024, 3, 2, 3, 45, 0);
        QTest::newRow("offset with fraction")
            << "2024-03-01T12:30:45.250+00:00" << utc(2024, 3, 1, 12, 30, 45, 250);
        QTest::newRow("leap day") << "2024-02-29T00:00:00Z" << utc(2024, 2, 29, 0, 0, 0);
        QTest::newRow("leap day of 2000") << "2000-02-29T23:59:59Z" << utc(2000, 2, 29, 23, 59, 59);
        QTest::newRow("before 1970") << "1969-12-31T23:59:59.999Z" << utc(1969, 12, 31, 23, 59, 59, 999);
    }
    void internetDateTimesParse()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> date = ISODate::parse(text);
        QVERIFY(date);
        // Compares instants. QDateTime's own equality passes over the time spec, which is why the
        // next line checks that separately.
        QCOMPARE(date->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
        QCOMPARE(date->timeSpec(), Qt::UTC);
    }

    void otherFormsAreRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("space instead of T") << "2024-03-01 12:30:45Z";
        QTest::newRow("date alone") << "2024-03-01";
        QTest::newRow("no zone") << "2024-03-01T12:30:45";
        QTest::newRow("no zone with fraction") << "2024-03-01T12:30:45.123";
        QTest::newRow("no seconds") << "2024-03-01T12:30Z";
        QTest::newRow("zone without colon") << "2024-03-01T12:30:45+0200";
        QTest::newRow("zone hours only") << "2024-03-01T12:30:45+02";
        QTest::newRow("empty fraction") << "2024-03-01T12:30:45.Z";
        QTest::newRow("trailing space") << "2024-03-01T12:30:45Z ";
        QTest::newRow("leading space") << " 2024-03-01T12:30:45Z";
        QTest::newRow("one-digit month") << "2024-3-01T12:30:45Z";
        QTest::newRow("month 13") << "2024-13-01T12:30:45Z";
        QTest::newRow("February 29 of a common year") << "2023-02-29T12:30:45Z";
        QTest::newRow("April 31") << "2024-04-31T12:30:45Z";
        QTest::newRow("hour 24") << "2024-03-01T24:00:00Z";
        QTest::newRow("minute 60") << "2024-03-01T12:60:00Z";
        QTest::newRow("zone minute 60") << "2024-03-01T12:30:45+01:60";
        // Fullwidth digits count as digits in Unicode, so a check by QChar::isDigit would let them
        // in; the form takes ASCII digits.
        QTest::newRow("fullwidth digits") << QString::fromUtf8("２０２４-03-01T12:30:45Z");
        QTest::newRow("word") << "yesterday";
        // The text itself is in range, but in UTC it is 23:30 on the last day of the year before
        // 0000, which four digits cannot write. The next row does the same at the other end.
        QTest::newRow("offset carries it before year 0000") << "0000-01-01T00:30:00+01:00";
        QTest::newRow("offset carries it past year 9999") << "9999-12-31T23:30:00-01:00";
    }
    void otherFormsAreRefused()
    {
        QFETCH(QString, text);
        QVERIFY(!ISODate::parse(text));
        // date() also reads numbers in text, so it is checked too that no such other reading picks
        // up a refused text.
        QVERIFY(!JSONValue(text).date());
    }

    // A date read from the wire is written in a form that reads back as the same second.
    void parsedDatesAreWrittenSoTheyReadBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "2024-03-01T12:30:45Z"
                               << "2024-03-01T12:30:45Z";
        QTest::newRow("year 0000") << "0000-01-01T00:00:00Z"
                                   << "0000-01-01T00:00:00Z";
        QTest::newRow("leap day of year 0000") << "0000-02-29T08:00:00Z"
                                               << "0000-02-29T08:00:00Z";
        QTest::newRow("year 0001") << "0001-01-01T00:00:00Z"
                                   << "0001-01-01T00:00:00Z";
        QTest::newRow("last second of 9999") << "9999-12-31T23:59:59.999Z"
                                             << "9999-12-31T23:59:59Z";
        QTest::newRow("fraction dropped") << "2024-03-01T12:30:45.999Z"
                                          << "2024-03-01T12:30:45Z";
        // The instant is -1 ms, and its second begins at -1000 ms. Rounding toward zero would
        // write 1970-01-01T00:00:00Z instead.
        QTest::newRow("fraction before 1970 rounds down") << "1969-12-31T23:59:59.999Z"
                                                          << "1969-12-31T23:59:59Z";
        QTest::newRow("offset written as UTC") << "2024-03-01T22:15:00-05:30"
                                               << "2024-03-02T03:45:00Z";
        QTest::newRow("offset into year 0000") << "0001-01-01T00:30:00+01:00"
                                               << "0000-12-31T23:30:00Z";
    }
    void parsedDatesAreWrittenSoTheyReadBack()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        const std::optional<QDateTime> date = ISODate::parse(text);
        QVERIFY(date);
        QCOMPARE(ISODate::format(*date), written);
        const std::optional<QDateTime> again = ISODate::parse(written);
        QVERIFY(again);
        // msec() counts up from the start of the second, before 1970 as well: for -1 ms it is 999,
        // and -1 - 999 = -1000, the second that was written.
        QCOMPARE(again->toMSecsSinceEpoch(), date->toMSecsSinceEpoch() - date->time().msec());
    }

    void formatWritesTheUtcSecond_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("written");
        QTest::newRow("offset from UTC")
            << QDateTime(QDate(2024, 3, 1), QTime(14, 0), Qt::OffsetFromUTC, 3600) << "2024-03-01T13:00:00Z";
        // Qt has no year 0 and goes from -1 straight to 1, so years before 1 are shifted by one
        // when written.
        QTest::newRow("Qt's year -1 is year 0000")
            << QDateTime(QDate(-1, 12, 31), QTime(23, 59, 59), Qt::UTC) << "0000-12-31T23:59:59Z";
        QTest::newRow("year before 0000 gets a sign")
            << QDateTime(QDate(-2, 12, 31), QTime(12, 0), Qt::UTC) << "-0001-12-31T12:00:00Z";
        QTest::newRow("year after 9999 gets a sign")
            << QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC) << "+10000-01-01T00:00:00Z";
        // An invalid date is written as empty text, which parse refuses in its turn.
        QTest::newRow("invalid date") << QDateTime() << "";
    }
    void formatWritesTheUtcSecond()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, written);
        QCOMPARE(ISODate::format(date), written);
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included here, after the
// class.
PELORIN_TEST(tst_ISODate)
#include "tst_ISODate.moc"
