/*
 * Checks the geo region form: which input blocks saving, what body it sends, and how a save ends.
 * Each test builds a BetaGeoRegionEditorModel from a webapp, a region and a callback for a
 * successful save, then changes the form through edit(). The rule and body tests need no runner
 * and skip makeReady(); the save tests call it first and read the sent request back from the fake
 * runner. A region with an id is updated by PUT, a blank one is created by POST under the webapp.
 */
#include "BetaTesting/BetaGeoRegionEditorModel.h"
#include "BetaTesting/BetaTestingModel.h"
#include "BetaTestingFixture.h"
#include "JsonFixture.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

const BetaProject regionWebapp = Test::decoded<BetaProject>(Test::json(R"({"id":"w/1","name":"Shop"})"));

// A default-built region has no id, which is what makes the editor add a region instead of
// changing one.
BetaGeoRegion blankRegion()
{
    return BetaGeoRegion();
}

} // namespace

class tst_BetaGeoRegionEditorModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row holds four typed texts and the one issue expected for them. An empty issue means
    // the form can be saved.
    void theFirstBrokenRuleDisablesSave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QString>("issue");
        const QString none;
        // The spaces around the name are accepted here, and the body test shows that they are sent
        // as typed.
        QTest::newRow("all set") << u" EU "_s << u"52.52"_s << u"-0.1278"_s
                                 << u"http://proxy.example.com:8080"_s << none;
        QTest::newRow("only a name") << u"EU"_s << none << none << none << none;
        QTest::newRow("no name") << QString() << none << none << none << u"Name is required"_s;
        QTest::newRow("spaces and tabs") << u" \t"_s << none << none << none << u"Name is required"_s;
        // Only spaces and tabs make a name blank. A line break passes, though the trimming of the
        // optional texts does remove one.
        QTest::newRow("a line break counts") << u"\n"_s << none << none << none << none;
        QTest::newRow("decimal comma")
            << u"EU"_s << u"52,52"_s << none << none << u"Latitude must be a number"_s;
        QTest::newRow("letters") << u"EU"_s << u"north"_s << none << none << u"Latitude must be a number"_s;
        // Coordinates are not trimmed before they are read, so a single leading space already
        // makes the text no number.
        QTest::newRow("leading space")
            << u"EU"_s << u" 52"_s << none << none << u"Latitude must be a number"_s;
        // "nan" and "inf" read as floating-point values, so the rule has to ask for a finite
        // number and not just for text that converts.
        QTest::newRow("not finite") << u"EU"_s << u"nan"_s << none << none << u"Latitude must be a number"_s;
        // 1e300 is finite and passes as a latitude, which leaves the longitude as the first issue.
        // The rule looks at the number's form, not at its range.
        QTest::newRow("longitude") << u"EU"_s << u"1e300"_s << u"inf"_s << none
                                   << u"Longitude must be a number"_s;
        QTest::newRow("no url") << u"EU"_s << none << none << u"not a url"_s << u"Invalid proxy URL"_s;
        // Read as a URL, "proxy:8080" is the scheme "proxy" with the path "8080", so it names no
        // host.
        QTest::newRow("no host") << u"EU"_s << none << none << u"proxy:8080"_s << u"Invalid proxy URL"_s;
        // Breaks all four fields at once; only the name is reported.
        QTest::newRow("name first") << QString() << u"x"_s << u"y"_s << u"z z"_s << u"Name is required"_s;
    }
    void theFirstBrokenRuleDisablesSave()
    {
        QFETCH(QString, name);
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        QFETCH(QString, proxy);
        QFETCH(QString, issue);
        Test::BetaTestingFixture f;
        BetaGeoRegionEditorModel editor(*f.model, regionWebapp, blankRegion(), {});
        editor.edit([&](BetaGeoRegion &r) {
            r.name = Outside(name);
            r.latitude = latitude;
            r.longitude = longitude;
            r.proxyUrl = Outside(proxy);
        });
        // No issue is mapped to an empty string, so it compares equal to the empty column of the
        // valid rows.
        QCOMPARE(editor.issue().value_or(QString()), issue);
        QCOMPARE(editor.canSave(), issue.isEmpty());
    }

    void bodyTrimsTheOptionalTextsAndLeavesOutWhatIsEmpty()
    {
        Test::BetaTestingFixture f;
        BetaGeoRegionEditorModel editor(*f.model, regionWebapp, blankRegion(), {});
        editor.edit([](BetaGeoRegion &r) {
            r.name = Outside(u" EU West "_s);
            r.countryCode = Outside(u" de\n"_s);
            r.timezone = Outside(u"   "_s);
            r.latitude = u"52.52"_s;
        });
        // The exact bytes are compared, so key order counts too. The blank timezone and the
        // untouched texts are sent as null, while the empty longitude and the untyped password
        // have no key at all.
        QCOMPARE(editor.body().serialize(),
            QByteArray(
                R"({"name":" EU West ","countryCode":"de","locale":null,"timezone":null,"proxyUrl":null,)"
                R"("proxyUsername":null,"latitude":52.52})"));
        // Unlike the other optional texts, a password of nothing but spaces is kept and sent as
        // typed.
        editor.setPassword(u"   "_s);
        editor.edit([](BetaGeoRegion &r) { r.longitude = u"-5e-05"_s; });
        QCOMPARE(editor.body()["longitude"].doubleValue(), -5e-05);
        QCOMPARE(editor.body()["proxyPassword"].string(), u"   "_s);
    }

    // The stored region carries a key for its password, not the password. The form can only hint
    // at it with a placeholder, and the body mentions a password only after one was typed.
    void aStoredPasswordIsOnlyReplacedByTyping()
    {
        Test::BetaTestingFixture f;
        f.makeReady();
        const BetaGeoRegion stored = Test::decoded<BetaGeoRegion>(
            Test::json(R"({"id":"g/1","name":"EU","proxyUrl":"proxy.example.com","proxyPasswordKey":"k1"})"));
        int saved = 0;
        BetaGeoRegionEditorModel editor(*f.model, regionWebapp, stored, [&] { ++saved; });
        QCOMPARE(editor.title(), u"Edit \u2068EU\u2069"_s);
        QCOMPARE(editor.passwordPlaceholder(), u"Saved — type to replace"_s);
        editor.edit([](BetaGeoRegion &r) {
            r.id = Outside(u"other"_s); // not editable
            r.proxyUrl = Outside();
        });
        // The spy has to exist before the save, since it records only signals sent after it was
        // made.
        QSignalSpy closed(&editor, &BetaGeoRegionEditorModel::closeRequested);
        QCoro::waitFor(editor.save());
        // The path still holds g/1, so the id written in edit() above was dropped.
        QCOMPARE(f.runner.lastRequest().method + ' ' + f.runner.lastRequest().rawPath,
            QByteArray("PUT /api/beta-testing/geo-regions/g%2F1"));
        const JSONValue body = Test::json(f.runner.lastRequest().body);
        QVERIFY(!body.contains(u"proxyPassword") && !body.contains(u"id") && !body.contains(u"latitude"));
        // A successful save asks once for the form to close, calls the callback once, and is no
        // longer marked as saving when its task finishes.
        QVERIFY(closed.size() == 1 && saved == 1 && !editor.isSaving());
    }

    // Walks one form through a refusal, a retry and an unreachable runner. After each failure the
    // typed values must still be there to send again.
    void aNewRegionIsCreatedAndAFailureKeepsTheForm()
    {
        Test::BetaTestingFixture f;
        f.makeReady();
        int saved = 0;
        BetaGeoRegionEditorModel editor(*f.model, regionWebapp, blankRegion(), [&] { ++saved; });
        QCOMPARE(editor.title(), u"Add Geo Region"_s);
        QCOMPARE(editor.passwordPlaceholder(), u"Optional"_s);
        QVERIFY(!editor.canSave());
        editor.edit([](BetaGeoRegion &r) { r.name = Outside(u"EU"_s); });
        // The title depends on whether the region is new, not on the typed name, so it does not
        // become an "Edit" title.
        QCOMPARE(editor.title(), u"Add Geo Region"_s);
        editor.setPassword(u"s3cret"_s);
        const QString createKey = u"POST /api/beta-testing/projects/w%2F1/geo-regions"_s;
        f.actions.insert(createKey, FakeResponse::json(R"({"error":"Bad proxy"})", 400));
        QCoro::waitFor(editor.save());
        QCOMPARE(editor.error(), u"Bad proxy"_s);
        QCOMPARE(editor.password(), u"s3cret"_s);
        QVERIFY(editor.canSave() && saved == 0);

        // Retry saves the form as it is now.
        f.actions.remove(createKey);
        // Holding the request keeps the retry unanswered, so its body can be read before the
        // second refusal is released.
        f.held.insert(createKey);
        editor.edit([](BetaGeoRegion &r) { r.name = Outside(u"EU west"_s); });
        editor.retry();
        // The old error goes as soon as the retry starts. The second refusal has the same text, so
        // without this check the wait below could pass on the first one.
        QVERIFY(!editor.error());
        QTRY_COMPARE(f.runner.heldCount(), 1);
        QCOMPARE(Test::json(f.runner.heldRequest(0).body)["name"], JSONValue(u"EU west"_s));
        f.runner.release(0, FakeResponse::json(R"({"error":"Bad proxy"})", 400));
        QTRY_COMPARE(editor.error(), u"Bad proxy"_s);
        f.held.clear();
        // Differs from the last name sent, so the check after the failure shows that the current
        // form was kept.
        editor.edit([](BetaGeoRegion &r) { r.name = Outside(u"EU"_s); });

        f.runner.close();
        QCoro::waitFor(editor.save());
        QCOMPARE(editor.error(), BetaTesting::unreachableText);
        QCOMPARE(editor.region().name.wire(), u"EU"_s);
        editor.clearError();
        QVERIFY(!editor.error());
    }
};

PELORIN_TEST(tst_BetaGeoRegionEditorModel)
#include "tst_BetaGeoRegionEditorModel.moc"
