/*
 * Checks the texts the app uses to describe itself: version, build, kernel version, hardware
 * model, the user agent joined from them and the support mail link. The helpers in Internal take
 * their input as arguments, so fixed strings and small tables pin down exact results. The AppInfo
 * getters read the running machine, so apart from the constant bundle ID and platform their values
 * are checked for shape alone. The user agent is tested twice, once from fixed parts and once
 * against the live getters.
 */
#include "Shared/AppInfo.h"
#include "TestRegistry.h"

#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>
#include <QUrlQuery>

using namespace Pelorin;

// Qt Test runs a slot ending in _data first, to fill the table for the slot of the same name,
// which then runs once per row.
class tst_AppInfo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void userAgentNamesVersionBuildSystemAndModel()
    {
        QCOMPARE(Internal::userAgent("2.1.0", "57", "6.1.0", "ThinkPad X1 Carbon"),
            QStringLiteral("Pelorin-Linux/2.1.0 (57; Linux 6.1.0; ThinkPad X1 Carbon)"));
        // An empty model is allowed. Just the prefix is compared, so the text after the kernel
        // version is left open here.
        QVERIFY(Internal::userAgent("0", "0", "6.1.0", "").startsWith(u"Pelorin-Linux/0 (0; Linux "));
    }

    void liveValuesAreWellFormed()
    {
        QVERIFY(!AppInfo::version().isEmpty());
        QVERIFY(!AppInfo::build().isEmpty());
        QCOMPARE(AppInfo::bundleID(), QStringLiteral("ai.pelorin"));
        QCOMPARE(AppInfo::platform(), QStringLiteral("Linux"));
        // Both anchors matter: a raw release such as 6.1.0-18-amd64 would match without the
        // closing one.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))
                    .match(AppInfo::osVersion())
                    .hasMatch());
        QVERIFY(AppInfo::userAgent().startsWith(u"Pelorin-Linux/" % AppInfo::version() % u" ("));
        QVERIFY(AppInfo::userAgent().contains(u"; Linux " % AppInfo::osVersion() % u"; "));
    }

    void osVersionKeepsThreeNumbersOfTheKernelRelease_data()
    {
        QTest::addColumn<QString>("release");
        QTest::addColumn<QString>("expected");
        QTest::newRow("debian kernel") << "6.1.0-18-amd64"
                                       << "6.1.0";
        QTest::newRow("two numbers") << "5.15"
                                     << "5.15.0";
        QTest::newRow("patch with suffix") << "6.8.12+rpt-rpi-v8"
                                           << "6.8.12";
        // Reading stops at the first character that fits no version, so the 2 after rc1 must not
        // slip in as a second number; the gaps are filled with zeros.
        QTest::newRow("suffix ends the version") << "6-rc1.2"
                                                 << "6.0.0";
        QTest::newRow("four numbers") << "4.19.0.5"
                                      << "4.19.0";
        // Without a leading number the result is still three numbers, which keeps the user agent's
        // form intact.
        QTest::newRow("garbage") << "unknown"
                                 << "0.0.0";
        QTest::newRow("empty") << ""
                               << "0.0.0";
    }
    void osVersionKeepsThreeNumbersOfTheKernelRelease()
    {
        QFETCH(QString, release);
        QFETCH(QString, expected);
        QCOMPARE(Internal::osVersionFromRelease(release), expected);
    }

    void modelIsTrimmedTextBeforeTheFirstZeroByte_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("line feed at the end") << QByteArray("Latitude 7440\n") << "Latitude 7440";
        // The length is given because QByteArray would otherwise stop at the zero byte and the row
        // would hold plain "Box": 3 + 1 + 4 = 8 bytes.
        QTest::newRow("zero byte ends it") << QByteArray("Box\0junk", 8) << "Box";
        QTest::newRow("invalid UTF-8 is replaced") << QByteArray("Caf\xff") << QStringLiteral(u"Caf\uFFFD");
        // Each control character turns into one blank and blanks inside the text are not merged,
        // so CR and LF leave two.
        QTest::newRow("control characters become blanks") << QByteArray("A\r\nB") << "A  B";
        QTest::newRow("empty") << QByteArray() << "";
    }
    void modelIsTrimmedTextBeforeTheFirstZeroByte()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(Internal::modelFromBytes(bytes), expected);
    }

    void modelOfAnUnreadableFileIsEmpty()
    {
        // QString compares null and empty as equal, so this accepts either.
        QCOMPARE(Internal::readModel(QStringLiteral("/nonexistent/product_name")), QString());
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write("Standard PC (Q35 + ICH9, 2009)\n");
        // Closing flushes the text to disk before readModel opens the file by name; the file
        // itself stays until the QTemporaryFile is destroyed.
        file.close();
        QCOMPARE(Internal::readModel(file.fileName()), QStringLiteral("Standard PC (Q35 + ICH9, 2009)"));
    }

    void supportMailCarriesSubjectAndBodyWithTheUserAgent()
    {
        // The model holds characters with a meaning in a URL: & splits query items, = splits key
        // from value, % starts an escape and # starts the fragment.
        const QString agent = QStringLiteral("Pelorin-Linux/2.1.0 (57; Linux 6.1.0; Dell & Co =100%#)");
        const QUrl url = Internal::supportMailURL("help@example.com", "2.1.0", agent);
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.path(), QStringLiteral("help@example.com"));
        const QUrlQuery query(url);
        // An unescaped & in the agent would cut the body short and show up as a third item.
        QCOMPARE(query.queryItems().size(), 2);
        QCOMPARE(query.queryItems().at(0).first, QStringLiteral("subject"));
        QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded),
            QStringLiteral("Pelorin Linux 2.1.0 problem report"));
        const QString body = query.queryItemValue("body", QUrl::FullyDecoded);
        QCOMPARE(body,
            QString(u"What happened, and what did you expect?\n\n\n\u2014\n" % agent
                % u"\nPlease attach the diagnostics report (Settings \u2192 Share diagnostics / "
                  u"Help \u2192 Export Diagnostics\u2026)."));
        // Blanks must be percent-encoded, since a raw one is not allowed in a URL.
        QVERIFY(!url.toString(QUrl::FullyEncoded).contains(u' '));
    }
};

PELORIN_TEST(tst_AppInfo)
#include "tst_AppInfo.moc"
