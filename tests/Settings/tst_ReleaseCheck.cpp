#include "Settings/General/ReleaseCheck.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;

class tst_ReleaseCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheRunnersAnswerLeniently_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<std::optional<QString>>("latest");
        QTest::addColumn<bool>("hasUpdate");
        QTest::addColumn<QString>("url"); // empty: none
        QTest::addColumn<QString>("page"); // empty: nothing may be opened
        QTest::addColumn<QString>("notes");
        QTest::addColumn<std::optional<QString>>("error");

        const std::optional<QString> none;
        const auto v = [](const char *text) { return std::optional(QString::fromUtf8(text)); };
        QTest::newRow("hasUpdate as the text yes, https page")
            << QByteArray("{\"latest\":\"1.5.0\",\"hasUpdate\":\"yes\",\"releaseUrl\":\"https://pelorin.ai/r/"
                          "1.5.0\",\"changelog\":\"Fixes\"}")
            << v("1.5.0") << true << "https://pelorin.ai/r/1.5.0"
            << "https://pelorin.ai/r/1.5.0"
            << "Fixes" << none;
        QTest::newRow("hasUpdate as the number 1, http page")
            << QByteArray("{\"latest\":\"1.5.0\",\"hasUpdate\":1,\"releaseUrl\":\"http://example.com/r\"}")
            << v("1.5.0") << true << "http://example.com/r"
            << "http://example.com/r"
            << "" << none;
        QTest::newRow("hasUpdate no")
            << QByteArray("{\"latest\":\"1.5.0\",\"hasUpdate\":\"no\"}") << v("1.5.0") << false << ""
            << ""
            << "" << none;
        QTest::newRow("numeric latest as text")
            << QByteArray("{\"latest\":2,\"hasUpdate\":true}") << v("2") << true << ""
            << ""
            << "" << none;
        QTest::newRow("no latest") << QByteArray("{\"hasUpdate\":true}") << none << true << ""
                                   << ""
                                   << "" << none;
        QTest::newRow("error beside hasUpdate")
            << QByteArray("{\"error\":\"GitHub rate limit\",\"hasUpdate\":true,\"changelog\":\"n\"}") << none
            << true << ""
            << ""
            << "n" << v("GitHub rate limit");
        QTest::newRow("javascript: parses but is never a page")
            << QByteArray("{\"latest\":\"1.5.0\",\"hasUpdate\":true,\"releaseUrl\":\"javascript:alert(1)\"}")
            << v("1.5.0") << true << "javascript:alert(1)"
            << ""
            << "" << none;
        QTest::newRow("file: is never a page")
            << QByteArray("{\"hasUpdate\":true,\"releaseUrl\":\"file:///etc/passwd\"}") << none << true
            << "file:///etc/passwd"
            << ""
            << "" << none;
        QTest::newRow("text that is no URL")
            << QByteArray("{\"releaseUrl\":\"http://exa mple.com\"}") << none << false << ""
            << ""
            << "" << none;
        QTest::newRow("members of the wrong shape") << QByteArray(
            "{\"latest\":[1],\"hasUpdate\":{},\"releaseUrl\":5,\"changelog\":7,\"error\":false}")
                                                    << none << false << ""
                                                    << ""
                                                    << "" << none;
        QTest::newRow("not an object") << QByteArray("[\"1.5.0\"]") << none << false << ""
                                       << ""
                                       << "" << none;
    }
    void readsTheRunnersAnswerLeniently()
    {
        QFETCH(QByteArray, reply);
        const auto json = JSONValue::parse(reply);
        QVERIFY(json);
        const ReleaseCheck check = ReleaseCheck::fromJSON(*json);
        QTEST(check.latest, "latest");
        QTEST(check.hasUpdate, "hasUpdate");
        QTEST(check.url ? check.url->toString() : QString(), "url");
        QTEST(check.releasePage() ? check.releasePage()->toString() : QString(), "page");
        QTEST(check.notes, "notes");
        QTEST(check.error, "error");
    }
};

PELORIN_TEST(tst_ReleaseCheck)
#include "tst_ReleaseCheck.moc"
