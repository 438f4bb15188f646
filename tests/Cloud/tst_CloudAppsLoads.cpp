/*
 * Checks when the cloud app pages load, which reply wins and what stays on screen after a failure.
 * Loads start from start(), refresh(), a range change, a raised cloud version or the same user
 * signing in again, and a newer load replaces the running one. The tests hold replies in the fake
 * cloud and release them by index, in an order of their choosing, to create these overlaps. The
 * name of the first app in a reply marks which one the model took over.
 */
#include "AppModel/AppModel.h"
#include "Cloud/CloudAppDetailModel.h"
#include "Cloud/CloudAppsModel.h"
#include "CloudAppFixture.h"
#include "TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Pelorin::Test;

namespace {

const QString overviewPath = QStringLiteral("/api/metrics/overview");

// Only the first app's name and the range differ from the sample, so a test can tell by the name
// which of several replies was applied. The sample must contain at least one app.
MetricsOverview overviewFor(MetricRange range, const QString &appName)
{
    MetricsOverview overview = FakeCloud::sampleOverview();
    overview.range = range;
    overview.apps[0].name = Outside(appName);
    return overview;
}

FakeResponse overviewReply(MetricRange range, const QString &appName)
{
    return FakeCloud::reply(overviewFor(range, appName).encode());
}

} // namespace

class tst_CloudAppsLoads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstLoadWaitsForTheShowingAndSendsRangeAndZone()
    {
        CloudAppFixture f;
        CloudAppsModel model(f.app());
        // One turn of the event loop would let a load queued by the constructor go out; the count
        // of 0 shows there is none.
        QTest::qWait(0); // nothing is asked before start(), a turn later either
        QCOMPARE(f.sent(overviewPath).size(), 0);
        model.start();
        QTRY_VERIFY(model.overview().has_value());
        const FakeRequest request = f.sent(overviewPath).first();
        QCOMPARE(request.queryValue(QStringLiteral("range")), QStringLiteral("24h"));
        QVERIFY(!request.queryValue(QStringLiteral("tz")).isEmpty());
        // The overview of all apps is asked for without an app id; the detail page sends one to
        // the same path.
        QVERIFY(request.queryValue(QStringLiteral("appId")).isEmpty());
        QVERIFY(!model.loading());
        QCOMPARE(model.subtitle(), QStringLiteral(u"Aggregated across 2 apps \u00B7 past 24 hours"));
    }

    void aReplyForAnOldRangeIsDroppedEvenWhenItArrivesLast()
    {
        CloudAppFixture f;
        f.cloud.hold("GET", overviewPath);
        CloudAppsModel model(f.app());
        model.start();
        QTRY_COMPARE(f.cloud.heldCount(), 1);
        model.setRangeRaw(QStringLiteral("7d"));
        // Index 0 is now the request for the day and index 1 the one for the week. The week is
        // released first, so the outdated reply comes last.
        QTRY_COMPARE(f.cloud.heldCount(), 2);
        QCOMPARE(model.subtitle(), QStringLiteral("Past 7 days"));
        QVERIFY(model.loading());
        QVERIFY(f.cloud.release(1, overviewReply(MetricRange::Week, QStringLiteral("week"))));
        QTRY_VERIFY(model.overview().has_value());
        QTRY_VERIFY(!model.loading());
        // The cancelled request may still be answered: it changes nothing.
        f.cloud.release(0, overviewReply(MetricRange::Day, QStringLiteral("day")));
        // Nothing signals that a reply was ignored, so the test gives it 20 ms to do harm before
        // looking. The same wait serves the replaced load further down.
        QTest::qWait(20); // the cancelled reply changes nothing meanwhile
        QCOMPARE(model.overview()->apps.first().name.wire(), QStringLiteral("week"));
        QCOMPARE(model.error(), std::nullopt);
        // The choice of range is stored in the settings as well, so a model made later starts with
        // it.
        QCOMPARE(f.app().defaults().get(CloudSettings::cloudRange), QStringLiteral("7d"));
    }

    void aStoredTextThatIsNoRangeLoadsTheDay()
    {
        CloudAppFixture f;
        f.app().defaults().set(CloudSettings::cloudRange, QStringLiteral("2d"));
        CloudAppsModel model(f.app());
        QCOMPARE(model.range(), MetricRange::Day);
        model.start();
        QTRY_VERIFY(model.overview().has_value());
        QCOMPARE(f.sent(overviewPath).first().queryValue(QStringLiteral("range")), QStringLiteral("24h"));
        // The load key keeps the stored text "2d", although the range falls back to the day and
        // the request asks for 24h.
        QCOMPARE(model.loadKey(), QStringLiteral("2d-0-0"));
    }

    void aFailedRefreshKeepsTheFiguresAndTheNextSuccessClearsTheBanner()
    {
        CloudAppFixture f;
        CloudAppsModel model(f.app());
        model.start();
        QTRY_VERIFY(model.overview().has_value());
        f.cloud.answer(
            "GET", overviewPath, FakeCloud::errorReply(503, QStringLiteral("Down for maintenance")));
        model.refresh();
        QTRY_VERIFY(model.error().has_value());
        QCOMPARE(*model.error(), QStringLiteral("Down for maintenance"));
        // A failed refresh sets the error beside the old figures; they are not cleared. The load
        // is left to end before the answer is swapped, so the success comes from a new request.
        QVERIFY(model.overview().has_value());
        QTRY_VERIFY(!model.loading());
        f.cloud.answer("GET", overviewPath, overviewReply(MetricRange::Day, QStringLiteral("back")));
        model.refresh();
        QTRY_COMPARE(model.overview()->apps.first().name.wire(), QStringLiteral("back"));
        QCOMPARE(model.error(), std::nullopt);
    }

    void aFirstFailureHasNoOverviewAndARejectedSessionSignsOut()
    {
        CloudAppFixture f;
        // A 401 does two things: the page gets an error with no overview to show, and the whole
        // session is signed out.
        f.cloud.answer("GET", overviewPath, FakeResponse::empty(401));
        CloudAppsModel model(f.app());
        model.start();
        QTRY_VERIFY(model.error().has_value());
        QVERIFY(!model.overview());
        QTRY_VERIFY(!f.signedIn());
    }

    // The page kept through an ended session reads again when the same user is back: the refusal
    // goes at once, another failure when the new load answers.
    void theSameUserBackReadsAgain_data()
    {
        // With 401 the page's own load ends the session, and that error is gone as soon as the
        // user is back. With 503 the load's failure has nothing to do with the session, so its
        // message stays until the new load answers.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("saidWhileLoading");
        QTest::newRow("its load refused") << 401 << false;
        QTest::newRow("its load failed, the session ended elsewhere") << 503 << true;
    }
    void theSameUserBackReadsAgain()
    {
        QFETCH(int, status);
        QFETCH(bool, saidWhileLoading);
        CloudAppFixture f;
        const QString user = f.app().cloud().user()->id.wire();
        f.cloud.answer("GET", overviewPath, FakeCloud::errorReply(status, QStringLiteral("Down")));
        CloudAppsModel model(f.app());
        model.start();
        QTRY_VERIFY(model.error().has_value());
        // A 503 doesn't sign out by itself, so the session is ended by reporting a refusal for the
        // token now in use, named by its serial.
        if (status != 401)
            f.app().cloudErrorHandler(CloudError::unauthorized(f.app().cloud().tokenBox()->serial()));
        QTRY_VERIFY(!f.signedIn());
        QTRY_VERIFY(!model.loading());

        // Held before signing in, because the sign-in alone starts the new load; no start() or
        // refresh() follows. The pause lets the error be checked while that load is running.
        f.cloud.hold("GET", overviewPath);
        f.signInAs(user);
        QTRY_COMPARE(f.cloud.heldCount(), 1);
        QCOMPARE(model.error().has_value(), saidWhileLoading);
        QVERIFY(f.cloud.release(0, overviewReply(MetricRange::Day, QStringLiteral("back"))));
        QTRY_VERIFY(model.overview().has_value());
        QCOMPARE(model.error(), std::nullopt);
    }

    void aNewerLoadOwnsTheLoadingFlag()
    {
        CloudAppFixture f;
        f.cloud.hold("GET", overviewPath);
        CloudAppsModel model(f.app());
        model.start();
        QTRY_COMPARE(f.cloud.heldCount(), 1);
        // Another page changed cloud data: the running load is replaced.
        f.app().setCloudVersion(f.app().cloudVersion() + 1);
        QTRY_COMPARE(f.cloud.heldCount(), 2);
        f.cloud.release(0, overviewReply(MetricRange::Day, QStringLiteral("old")));
        QTest::qWait(20); // the old reply changes nothing meanwhile
        // The end of the replaced load must not clear the flag or fill in its figures, since the
        // second request is still unanswered.
        QVERIFY(model.loading());
        QVERIFY(!model.overview());
        f.cloud.release(1, overviewReply(MetricRange::Day, QStringLiteral("new")));
        QTRY_VERIFY(!model.loading());
        QCOMPARE(model.overview()->apps.first().name.wire(), QStringLiteral("new"));
    }

    void creatingBumpsTheVersionAndOpensOnlyACreatedApp()
    {
        CloudAppFixture f;
        CloudAppsModel model(f.app());
        const qint64 version = f.app().cloudVersion();
        // Even a cancelled create raises the version, and so causes a reload, but opens no page.
        // With a created app the same call also puts its page on the path.
        model.createFinished(std::nullopt);
        QCOMPARE(f.app().cloudVersion(), version + 1);
        QVERIFY(model.path().isEmpty());
        model.createFinished(FakeCloud::sampleCreatedApp());
        QCOMPARE(f.app().cloudVersion(), version + 2);
        QCOMPARE(model.path().top().toString(), FakeCloud::sampleCreatedApp().app.id);
        // The totals row of the table has an id but no page of its own, so opening it leaves the
        // path at one route.
        model.openApp(AppTableRow::totalsID);
        QCOMPARE(model.path().routes().size(), 1);
    }

    void webAddressesUseTheProductionOriginAndOneSegment()
    {
        QCOMPARE(CloudAppsModel::appsWebURL().path(), QStringLiteral("/apps"));
        QCOMPARE(CloudAppsModel::appsWebURL().host(), CloudClient::productionBaseURL().host());
        // The id is encoded as a single path segment, so its slash, dots and question mark can't
        // lead to another page or begin a query. The encoded path is checked because the decoded
        // one would show the slash again.
        const QUrl app = CloudAppsModel::appWebURL(QStringLiteral("../billing?x"));
        QCOMPARE(app.host(), CloudClient::productionBaseURL().host());
        QVERIFY(app.path(QUrl::FullyEncoded).startsWith(u"/apps/"));
        QVERIFY(!app.path(QUrl::FullyEncoded).contains(u"/billing"));
        QVERIFY(!app.hasQuery());
    }

    void detailPageLoadsTheAppAndItsOverviewTogether()
    {
        CloudAppFixture f;
        CloudAppDetailModel model(f.app(), FakeCloud::sampleApp().id.wire());
        model.start();
        QTRY_VERIFY(model.isLoaded());
        // The app and the figures of its pages come from separate requests, so both are waited for
        // before the page is checked.
        QTRY_VERIFY(model.pages().stats().has_value());
        const FakeRequest overview = f.sent(overviewPath).first();
        QCOMPARE(overview.queryValue(QStringLiteral("appId")), FakeCloud::sampleApp().id);
        QCOMPARE(model.title(), FakeCloud::sampleApp().name.wire());
        QVERIFY(!model.loading());
    }

    void detailPageFailureIsShownEvenAfterARangeChange()
    {
        CloudAppFixture f;
        f.cloud.hold("GET", overviewPath);
        CloudAppDetailModel model(f.app(), FakeCloud::sampleApp().id.wire());
        model.start();
        QTRY_COMPARE(f.cloud.heldCount(), 1);
        // The overview replies are never released here. The app's failure alone has to set the
        // error and end the loading, without waiting for the other half.
        f.cloud.answer("GET", u"/api/apps/" + FakeCloud::sampleApp().id.wire(),
            FakeCloud::errorReply(500, QStringLiteral("boom")));
        model.setRangeRaw(QStringLiteral("30d"));
        QTRY_COMPARE(model.error(), std::optional(QStringLiteral("Couldn't load: the app.\nboom")));
        QVERIFY(!model.isLoaded());
        QTRY_VERIFY(!model.loading());
    }
};

PELORIN_TEST(tst_CloudAppsLoads)
#include "tst_CloudAppsLoads.moc"
