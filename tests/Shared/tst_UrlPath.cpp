/*
 * Checks how a URL path is made from literal text or from separate segments, and how it is joined
 * to a base URL. In literal text a slash separates levels, while a slash inside a segment is
 * encoded and cannot add one. Joining keeps the encoding made earlier and gives an empty result
 * when the path holds a dot segment. The test functions take their rows from the _data function of
 * the same name.
 */
#include "Shared/UrlPath.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
// Lets UrlPath be the type of a data column, whose values QtTest stores and fetches by metatype.
// The macro has to stand outside the namespace, hence the full name.
Q_DECLARE_METATYPE(Pelorin::UrlPath)

class tst_UrlPath : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void literalTextKeepsSlashesAndEncodesTheRest_data()
    {
        QTest::addColumn<QString>("literal");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("plain") << "/runs"
                               << "/runs";
        // Besides letters and digits, these are the characters a URL path may carry unescaped.
        QTest::newRow("nested with allowed marks") << "/a-b_c.d~e/f:g@h!$&'()*+,;="
                                                   << "/a-b_c.d~e/f:g@h!$&'()*+,;=";
        QTest::newRow("space") << "/my runs"
                               << "/my%20runs";
        QTest::newRow("question mark is not a query") << "/runs?x=1"
                                                      << "/runs%3Fx=1";
        QTest::newRow("hash is not a fragment") << "/runs#top"
                                                << "/runs%23top";
        // The text is not decoded first: "%" becomes "%25" and the "2F" after it stays, giving
        // "%252F". Text that is already encoded would be encoded twice.
        QTest::newRow("percent is a sign, not an escape") << "/100%2F"
                                                          << "/100%252F";
        // U+00E9 is the two bytes C3 A9 in UTF-8, and each is escaped on its own.
        QTest::newRow("non-ASCII as UTF-8") << QString::fromUtf8("/caf\u00e9") << "/caf%C3%A9";
        QTest::newRow("quote, brackets, backslash") << "/\"[]\\<>"
                                                    << "/%22%5B%5D%5C%3C%3E";
    }
    void literalTextKeepsSlashesAndEncodesTheRest()
    {
        QFETCH(QString, literal);
        QFETCH(QString, encoded);
        QCOMPARE(UrlPath(literal).encoded(), encoded);
    }

    void eachSegmentStaysOneSegment_data()
    {
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("plain") << QStringList { "runs", "r1" } << "/runs/r1";
        QTest::newRow("slash inside an id") << QStringList { "runs", "a/b" } << "/runs/a%2Fb";
        QTest::newRow("query and fragment marks") << QStringList { "runs", "a?b#c" } << "/runs/a%3Fb%23c";
        QTest::newRow("percent") << QStringList { "runs", "50%" } << "/runs/50%25";
        // A dot needs no escape elsewhere, but a segment that is exactly "." or ".." would read as
        // a relative step.
        QTest::newRow("dot segment") << QStringList { "runs", "." } << "/runs/%2E";
        QTest::newRow("dot-dot segment") << QStringList { "runs", ".." } << "/runs/%2E%2E";
        QTest::newRow("dots inside a name stay") << QStringList { "files", "..a", "b.." } << "/files/..a/b..";
        // With the slash escaped, the two dots are only part of a longer segment and stay as they
        // are.
        QTest::newRow("climb hidden behind a slash")
            << QStringList { "runs", "../auth" } << "/runs/..%2Fauth";
        // Gives an empty path, not a lone slash.
        QTest::newRow("no segments") << QStringList {} << "";
    }
    void eachSegmentStaysOneSegment()
    {
        QFETCH(QStringList, segments);
        QFETCH(QString, encoded);
        QCOMPARE(UrlPath::segments(segments).encoded(), encoded);
    }

    void appendingJoinsWithOneSlashAndNeverReencodes_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<UrlPath>("path");
        QTest::addColumn<QString>("url");
        QTest::newRow("leading slash")
            << "http://127.0.0.1:3847/api" << UrlPath("/runs") << "http://127.0.0.1:3847/api/runs";
        QTest::newRow("base ending in slash")
            << "http://127.0.0.1:3847/api/" << UrlPath("/runs") << "http://127.0.0.1:3847/api/runs";
        QTest::newRow("no leading slash")
            << "http://127.0.0.1:3847/api" << UrlPath("runs") << "http://127.0.0.1:3847/api/runs";
        QTest::newRow("empty path") << "http://127.0.0.1:3847/api" << UrlPath()
                                    << "http://127.0.0.1:3847/api";
        // The escape must become neither "a/b", which adds a level, nor "a%252Fb", which names
        // another id.
        QTest::newRow("encoded segment kept")
            << "http://127.0.0.1:3847/api" << UrlPath::segments({ "runs", "a/b c" })
            << "http://127.0.0.1:3847/api/runs/a%2Fb%20c";
    }
    void appendingJoinsWithOneSlashAndNeverReencodes()
    {
        QFETCH(QString, base);
        QFETCH(UrlPath, path);
        QFETCH(QString, url);
        const auto result = path.appendedTo(base);
        QVERIFY(result);
        // The encoded form is compared because the default text form of a QUrl decodes escapes
        // such as %20 and would hide a difference.
        QCOMPARE(QString::fromLatin1(result->toEncoded()), url);
    }

    // The URL library decodes %2E and the request line is normalised, so a dot segment would climb.
    void dotSegmentsAreRefusedRatherThanSentUpward_data()
    {
        QTest::addColumn<UrlPath>("path");
        // The path itself can be built, as "/runs/%2E%2E"; it is the joining that is refused.
        QTest::newRow("dot-dot id") << UrlPath::segments({ "runs", ".." });
        QTest::newRow("dot id") << UrlPath::segments({ "runs", "." });
        QTest::newRow("literal climb") << UrlPath("/runs/../auth");
    }
    void dotSegmentsAreRefusedRatherThanSentUpward()
    {
        QFETCH(UrlPath, path);
        QVERIFY(!path.appendedTo(QStringLiteral("http://127.0.0.1:3847/api")));
    }
};

PELORIN_TEST(tst_UrlPath)
#include "tst_UrlPath.moc"
