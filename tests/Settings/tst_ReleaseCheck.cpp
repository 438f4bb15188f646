/*
 * Checks how a runner's JSON reply about a newer release decodes into a ReleaseCheck. A data table
 * pairs raw replies with the fields they should give, and one test method parses the bytes,
 * decodes them in Runner mode and compares field by field. Bytes that are no JSON would fail a row
 * at once, while valid JSON of the wrong shape is an expected outcome held in the readable column.
 * The url and page columns are separate because a link can decode and still not be offered for
 * opening.
 */
#include "Settings/General/ReleaseCheck.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;

class tst_ReleaseCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheRunnersAnswer_data()
    {
        QTest::addColumn<QByteArray>("reply");
        // Optional, because a reply without a version must differ from one whose version is an
        // empty text.
        QTest::addColumn<std::optional<QString>>("latest");
        QTest::addColumn<bool>("hasUpdate");
        QTest::addColumn<QString>("url"); // empty: none
        QTest::addColumn<QString>("page"); // empty: nothing may be opened
        QTest::addColumn<QString>("notes");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<bool>("readable");

        // QtTest checks the type of each value against its column, so a bare std::nullopt or a
        // plain QString would not fit here; none and v give exactly the optional type.
        const std::optional<QString> none;
        const auto v = [](const char *text) { return std::optional(QString::fromUtf8(text)); };
        QTest::newRow("an update, https page")
            << QByteArray("{\"latest\":\"1.5.0\",\"hasUpdate\":true,\"releaseUrl\":\"https://pelorin.ai/r/"
                          "1.5.0\",\"changelog\":\"Fixes\"}")
            << v("1.5.0") << true << "https://pelorin.ai/r/1.5.0"
            << "https://pelorin.ai/r/1.5.0"
            << "Fixes" << none << true;
        QTest::newRow("an update, http page")
            << QByteArray("{\"latest\":\"1.5.0\",\"hasUpdate\":true,\"releaseUrl\":\"http://example.com/r\"}")
            << v("1.5.0") << true << "http://example.com/r"
            << "http://example.com/r"
            << "" << none << true;
        QTest::newRow("no update") << QByteArray("{\"latest\":\"1.5.0\",\"hasUpdate\":false}") << v("1.5.0")
                                   << false << ""
                                   << ""
                                   << "" << none << true;
        QTest::newRow("numeric latest as text")
            << QByteArray("{\"latest\":2,\"hasUpdate\":true}") << v("2") << true << ""
            << ""
            << "" << none << true;
        // hasUpdate stands by itself: a reply that names no version still reports an update.
        QTest::newRow("no latest") << QByteArray("{\"hasUpdate\":true}") << none << true << ""
                                   << ""
                                   << "" << none << true;
        // An error does not void the reply; hasUpdate and the changelog beside it are still read.
        QTest::newRow("error beside hasUpdate")
            << QByteArray("{\"error\":\"GitHub rate limit\",\"hasUpdate\":true,\"changelog\":\"n\"}") << none
            << true << ""
            << ""
            << "n" << v("GitHub rate limit") << true;
        QTest::newRow("javascript: parses but is never a page")
            << QByteArray("{\"latest\":\"1.5.0\",\"hasUpdate\":true,\"releaseUrl\":\"javascript:alert(1)\"}")
            << v("1.5.0") << true << "javascript:alert(1)"
            << ""
            << "" << none << true;
        QTest::newRow("file: is never a page")
            << QByteArray("{\"hasUpdate\":true,\"releaseUrl\":\"file:///etc/passwd\"}") << none << true
            << "file:///etc/passwd"
            << ""
            << "" << none << true;
        // The space makes the host invalid, so no url is kept, yet the reply as a whole stays
        // readable.
        QTest::newRow("text that is no URL")
            << QByteArray("{\"hasUpdate\":false,\"releaseUrl\":\"http://exa mple.com\"}") << none << false
            << ""
            << ""
            << "" << none << true;
        // Numbers and booleans are taken as text, so 5, 7 and false become "5", "7" and "false",
        // while the array in latest gives none and the object in hasUpdate gives false. "5" parses
        // as a relative URL with no scheme, so url holds it but page stays empty.
        QTest::newRow("members of other types") << QByteArray(
            "{\"latest\":[1],\"hasUpdate\":{},\"releaseUrl\":5,\"changelog\":7,\"error\":false}")
                                                << none << false << "5"
                                                << ""
                                                << "7" << v("false") << true;
        // An array is valid JSON, so parse succeeds and it is decode that refuses it.
        QTest::newRow("not an object") << QByteArray("[\"1.5.0\"]") << none << false << ""
                                       << ""
                                       << "" << none << false;
        // The verdict in the forms the runner writes it; none is no update.
        for (const char *yes : { R"({"hasUpdate":"yes"})", R"({"hasUpdate":"YES"})", R"({"hasUpdate":1})",
                 R"({"hasUpdate":"1"})" })
            QTest::newRow(yes) << QByteArray(yes) << none << true << ""
                               << ""
                               << "" << none << true;
        // The empty object is readable too: no member is required.
        for (const char *no : { R"({"hasUpdate":"no"})", R"({"hasUpdate":0})", "{}" })
            QTest::newRow(no) << QByteArray(no) << none << false << ""
                              << ""
                              << "" << none << true;
        QTest::newRow("a version alone") << QByteArray(R"({"latest":"1.5.0"})") << v("1.5.0") << false << ""
                                         << ""
                                         << "" << none << true;
    }
    void readsTheRunnersAnswer()
    {
        QFETCH(QByteArray, reply);
        const auto json = JSONValue::parse(reply);
        QVERIFY(json);
        const auto read = JSONDecoder::decode<ReleaseCheck>(*json, JSONDecoder::Mode::Runner);
        // Must come before the field checks: an unreadable reply has no ReleaseCheck to look into,
        // so its row ends at the return below and its other columns are not compared.
        QTEST(read.has_value(), "readable");
        if (!read)
            return;
        const ReleaseCheck &check = *read;
        // Turns the optional Outside texts into the column's type, keeping none apart from an
        // empty text.
        const auto wire = [](const std::optional<Outside> &text) {
            return text ? std::optional(text->wire()) : std::nullopt;
        };
        QTEST(wire(check.latest), "latest");
        QTEST(check.hasUpdate, "hasUpdate");
        QTEST(check.url ? check.url->toString() : QString(), "url");
        QTEST(check.releasePage() ? check.releasePage()->toString() : QString(), "page");
        QTEST(check.notes.wire(), "notes");
        QTEST(wire(check.error), "error");
    }
};

PELORIN_TEST(tst_ReleaseCheck)
#include "tst_ReleaseCheck.moc"
