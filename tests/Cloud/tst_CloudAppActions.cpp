/*
 * Drives an app's detail page model and the AI prompt model against a fake cloud, without any
 * widgets. A test sets or holds the cloud's answers, calls an action, waits for the busy marker to
 * clear or a value to appear, then compares the model's texts, its signals and the app-wide cloud
 * version. Successful sample data and deletion raise that version by one, and failures leave it
 * alone. Rotated ingest keys take a path of their own: they are kept outside the page, by app and
 * user, so an answer that comes late still finds its reader.
 */
#include "AppModel/AppModel.h"
#include "Cloud/AIPromptModel.h"
#include "Cloud/CloudAppDetailModel.h"
#include "CloudAppFixture.h"
#include "ManualClock.h"
#include "TestRegistry.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Pelorin::Test;

namespace {

// The app that the request paths below name, so the two have to stay in step.
const QString appId = QStringLiteral("app_1");

} // namespace

class tst_CloudAppActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests. The messages group digits by locale, and "1,234" is expected
    // below whatever the machine is set to.
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }

    // One marker covers all actions: a second action started while one runs is dropped, not
    // queued.
    void actionsShareOneBusyMarker()
    {
        CloudAppFixture f;
        CloudAppDetailModel model(f.app(), appId);
        f.cloud.hold("POST", QStringLiteral("/api/apps/app_1/sample-data"));
        model.generateSampleData();
        // The marker is set before the call returns, which is what lets the next two calls see it.
        QCOMPARE(model.busy(), CloudAppDetailModel::Busy::Sample);
        model.rotate();
        model.deleteApp();
        // Waits until the first request has arrived, so that the zeros below are counted after the
        // event loop had a chance to send the others.
        QTRY_COMPARE(f.cloud.heldCount(), 1);
        QCOMPARE(f.sent(QStringLiteral("/api/apps/app_1/rotate-key")).size(), 0);
        QCOMPARE(f.sent(QStringLiteral("/api/apps/app_1")).size(), 0);
        // Read while the answer is still held, so that the rise by one belongs to the answer.
        const qint64 version = f.app().cloudVersion();
        f.cloud.release(0, FakeCloud::reply(SampleDataResponse { 1234 }.encode()));
        QTRY_COMPARE(model.busy(), CloudAppDetailModel::Busy::None);
        QCOMPARE(model.message(), std::optional(QStringLiteral("Inserted 1,234 sample points.")));
        QCOMPARE(f.app().cloudVersion(), version + 1);
    }

    void rotationKeepsTheNewKeyAndReloadsTheRecord()
    {
        CloudAppFixture f;
        CloudAppDetailModel model(f.app(), appId);
        model.rotate();
        QTRY_COMPARE(model.busy(), CloudAppDetailModel::Busy::None);
        QCOMPARE(model.newKey(), std::optional(FakeCloud::sampleIngestKey().ingestKey));
        // `start` was never called, so the record can only come from the reload that follows a
        // rotation.
        QVERIFY(model.record().has_value());
        QCOMPARE(model.error(), std::nullopt);
    }

    // The cloud has retired the old key by the time it answers: the new one must reach the user.
    void rotationAnsweredAfterThePageWentShowsOnTheAppsNextPage()
    {
        CloudAppFixture f;
        const QString rotated = FakeCloud::sampleIngestKey().ingestKey.wire();
        // Counts the answers whose key was kept, across all the pages of this test.
        QSignalSpy kept(&RotatedIngestKeys::of(f.app()), &RotatedIngestKeys::kept);
        f.cloud.hold("POST", QStringLiteral("/api/apps/app_1/rotate-key"));
        int held = 0; // held requests stay counted once released
        // Sends a rotation from a page that is destroyed when the lambda returns, with its request
        // still held. `held` goes up only if the request arrived, and being at least 1 by then, it
        // also makes the result true.
        const auto rotateThenLeave = [&] {
            auto page = std::make_unique<CloudAppDetailModel>(f.app(), appId);
            page->rotate();
            return QTest::qWaitFor([&] { return f.cloud.heldCount() == held + 1; }) && ++held;
        };
        // Answers the latest request counted in `held`; indexes start at 0, hence the minus one.
        const auto answer = [&] {
            return f.cloud.release(held - 1, FakeCloud::reply(FakeCloud::sampleIngestKey().encode()));
        };

        QVERIFY(rotateThenLeave());
        QVERIFY(answer());
        QTRY_COMPARE(kept.size(), 1);
        // Another app's page gets nothing and does not use the key up. The first page of the right
        // app then takes it, and the next one finds none.
        QCOMPARE(CloudAppDetailModel(f.app(), QStringLiteral("app_2")).newKey(), std::nullopt);
        QCOMPARE(CloudAppDetailModel(f.app(), appId).newKey(), std::optional(rotated));
        QCOMPARE(CloudAppDetailModel(f.app(), appId).newKey(), std::nullopt); // shown once

        // A page of the app that is open when the answer lands shows it at once.
        QVERIFY(rotateThenLeave());
        // Opened after the rotating page has gone and before the answer, so this page did not ask
        // for the key itself and has to be told of it.
        CloudAppDetailModel open(f.app(), appId);
        QSignalSpy changed(&open, &CloudAppDetailModel::contentChanged);
        QVERIFY(answer());
        QTRY_COMPARE(open.newKey(), std::optional(rotated));
        QVERIFY(changed.size() >= 1);

        // Another cloud user never sees it: not when the user changes before the answer, on a
        // page gone or open, nor after; the page open says that the key was rotated and where it
        // shows, and it shows there once the user who rotated it is back.
        const QString asker = f.app().cloud().user()->id.wire();
        const auto switchUser = [&](const QString &id) {
            f.signInAs(id);
            QCOMPARE(f.app().cloud().user()->id, id);
        };
        // Leaves two requests open at once. Two rounds came before, so the page that went makes
        // `held` 3 and the open page's request brings the cloud's count to 4.
        QVERIFY(rotateThenLeave());
        CloudAppDetailModel stillOpen(f.app(), appId);
        stillOpen.rotate();
        QTRY_COMPARE(f.cloud.heldCount(), held + 1);
        switchUser(QStringLiteral("someone-else"));
        QVERIFY(answer()); // the page that went, first
        // `answer()` has released index 2; this releases index 3, the open page's own request, and
        // then counts it.
        QVERIFY(f.cloud.release(held++, FakeCloud::reply(FakeCloud::sampleIngestKey().encode())));
        QTRY_COMPARE(stillOpen.busy(), CloudAppDetailModel::Busy::None);
        QCOMPARE(stillOpen.newKey(), std::nullopt);
        // The key was changed, so the open page has to say so to the user now signed in, without
        // showing the key.
        QCOMPARE(stillOpen.error(), std::optional(RotatedIngestKeys::rotatedForAnotherUser()));
        QCOMPARE(CloudAppDetailModel(f.app(), appId).newKey(), std::nullopt);
        // One for each of the first two rounds and two for this one: answers that reach another
        // user's session are kept too.
        QCOMPARE(kept.size(), 4);
        QCoro::waitFor(f.app().cloud().signOut());
        // With nobody signed in the key stays hidden, and looking does not use it up.
        QCOMPARE(CloudAppDetailModel(f.app(), appId).newKey(), std::nullopt);
        switchUser(asker);
        QCOMPARE(CloudAppDetailModel(f.app(), appId).newKey(), std::optional(rotated));
        QCOMPARE(CloudAppDetailModel(f.app(), appId).newKey(), std::nullopt); // shown once
    }

    // Each action's failure: nothing else changes and the message shows in the page's banner.
    void failuresShowInTheBanner_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        // Picks the call in the test body: 0 rotates, 1 generates sample data, anything else
        // deletes.
        QTest::addColumn<int>("action");
        QTest::newRow("rotate") << QByteArray("POST") << "/api/apps/app_1/rotate-key" << 0;
        QTest::newRow("sample") << QByteArray("POST") << "/api/apps/app_1/sample-data" << 1;
        QTest::newRow("delete") << QByteArray("DELETE") << "/api/apps/app_1" << 2;
    }
    void failuresShowInTheBanner()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, action);
        CloudAppFixture f;
        f.cloud.answer(method, path, FakeCloud::errorReply(500, QStringLiteral("Broken")));
        CloudAppDetailModel model(f.app(), appId);
        QSignalSpy dismissed(&model, &CloudAppDetailModel::dismissRequested);
        // Taken before the action: a failure must not raise the version, as nothing in the cloud
        // has changed.
        const qint64 version = f.app().cloudVersion();
        if (action == 0)
            model.rotate();
        else if (action == 1)
            model.generateSampleData();
        else
            model.deleteApp();
        QTRY_COMPARE(model.error(), std::optional(QStringLiteral("Broken")));
        QCOMPARE(model.busy(), CloudAppDetailModel::Busy::None);
        QCOMPARE(model.newKey(), std::nullopt);
        QCOMPARE(model.message(), std::nullopt);
        // Matters for the delete row: a page whose deletion failed has to stay open.
        QCOMPARE(dismissed.size(), 0);
        QCOMPARE(f.app().cloudVersion(), version);
    }

    // Where deletion takes the user: the overview for this app pinned, else back.
    void deletionLeavesThePage_data()
    {
        QTest::addColumn<int>("pinned"); // 0 none, 1 this app, 2 another app, 3 an error
        QTest::addColumn<bool>("selectsOverview");
        QTest::newRow("pushed, nothing pinned") << 0 << false;
        QTest::newRow("this app pinned") << 1 << true;
        QTest::newRow("another app pinned") << 2 << false;
        QTest::newRow("an error pinned") << 3 << false;
    }
    void deletionLeavesThePage()
    {
        QFETCH(int, pinned);
        QFETCH(bool, selectsOverview);
        CloudAppFixture f;
        // Starts from a selection other than the one that a pinned app leads to, so that a change
        // can be seen.
        f.app().setSelection(SidebarItem::Overview);
        if (pinned == 1)
            f.app().setPinnedDetail(PinnedApp { appId });
        else if (pinned == 2)
            f.app().setPinnedDetail(PinnedApp { QStringLiteral("other") });
        else if (pinned == 3)
            f.app().setPinnedDetail(PinnedError { 7 });
        CloudAppDetailModel model(f.app(), appId);
        QSignalSpy dismissed(&model, &CloudAppDetailModel::dismissRequested);
        const qint64 version = f.app().cloudVersion();
        model.deleteApp();
        QTRY_COMPARE(model.busy(), CloudAppDetailModel::Busy::None);
        QCOMPARE(f.app().cloudVersion(), version + 1);
        // With this app pinned, the selection moves to CloudApps and no dismissal is asked for. In
        // the other three rows the page asks once to be dismissed and the selection stays at
        // Overview, even with something else pinned.
        QCOMPARE(dismissed.size(), selectsOverview ? 0 : 1);
        QCOMPARE(f.app().selection(), selectsOverview ? SidebarItem::CloudApps : SidebarItem::Overview);
    }

    void aDeletionOutlivesItsPage()
    {
        CloudAppFixture f;
        f.cloud.hold("DELETE", QStringLiteral("/api/apps/app_1"));
        auto model = std::make_unique<CloudAppDetailModel>(f.app(), appId);
        model->deleteApp();
        QTRY_COMPARE(f.cloud.heldCount(), 1);
        // Destroys the page while its request is held; the version is read afterwards, so the rise
        // can come only from the answer.
        model.reset();
        const qint64 version = f.app().cloudVersion();
        f.cloud.release(0, FakeResponse::empty(204));
        QTRY_COMPARE(f.app().cloudVersion(), version + 1);
    }

    void headerTexts()
    {
        CloudAppFixture f;
        CloudAppDetailModel model(f.app(), appId);
        // Before anything has loaded, the title is a placeholder and the subtitle is empty.
        QCOMPARE(model.title(), QStringLiteral("App"));
        QCOMPARE(model.subtitle(), QString());
        model.start();
        QTRY_VERIFY(model.isLoaded());
        QCOMPARE(model.siteURL(), std::optional(QUrl(QStringLiteral("https://shop.example.com"))));
        QCOMPARE(CloudAppDetailModel::siteText(Outside(QStringLiteral("https://shop.example.com/a"))),
            QStringLiteral("shop.example.com/a"));
        QCOMPARE(
            CloudAppDetailModel::siteText(Outside(QStringLiteral("ftp://x"))), QStringLiteral("ftp://x"));
        // The time to count from is passed in, three hours after the sample's date, so the text
        // does not depend on the real clock.
        QVERIFY(model.subtitle(FakeCloud::sampleDate().addSecs(3600 * 3))
                    .text()
                    .startsWith(u"Staging \u00B7 last data "));
        // The sample overview reports no count of reporting apps: no notice.
        QCOMPARE(model.noMetricsNotice(), std::nullopt);
    }

    void aScriptAddressIsNoLink()
    {
        CloudAppFixture f;
        MonitoredApp app = FakeCloud::sampleApp();
        // An address comes from the cloud's record and may carry any scheme; this one must not
        // become something the user can click.
        app.url = Outside(QStringLiteral("javascript:alert(1)"));
        f.cloud.answer(
            "GET", QStringLiteral("/api/apps/app_1"), FakeCloud::reply(AppResponse { app }.encode()));
        MetricsOverview overview = FakeCloud::sampleOverview();
        // An explicit zero brings the notice up, while an overview without the count, as in
        // headerTexts, gives none.
        overview.totals.appsReporting = 0;
        f.cloud.answer("GET", QStringLiteral("/api/metrics/overview"), FakeCloud::reply(overview.encode()));
        CloudAppDetailModel model(f.app(), appId);
        model.start();
        QTRY_VERIFY(model.isLoaded());
        QCOMPARE(model.siteURL(), std::nullopt);
        QCOMPARE(model.noMetricsNotice(),
            std::optional(QStringLiteral(
                "No metrics from \u2068Shop\u2069 in this range. Send some with the ingest key "
                "below, or generate sample data.")));
    }

    // The guide button: a guide is copied and confirmed for 1.5 s; anything else copies nothing.
    void promptWithDocs_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("copies");
        QTest::newRow("guide") << 200 << QByteArray("text/markdown; charset=utf-8") << true;
        // The status alone is not enough: a page of HTML answered with 200 would otherwise be
        // copied as if it were the guide.
        QTest::newRow("an html page is no guide") << 200 << QByteArray("text/html") << false;
        QTest::newRow("missing") << 404 << QByteArray("text/plain") << false;
    }
    void promptWithDocs()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, type);
        QFETCH(bool, copies);
        CloudAppFixture f;
        f.cloud.answer("GET", QStringLiteral("/api/v1/docs.md"),
            FakeResponse::text("# Guide\nkey: pk_live_xxx\n", status, type));
        // Time moves only through `advance`, so the 1.5 s can be checked to the millisecond
        // without waiting.
        ManualClock clock;
        AIPromptModel model(f.cloud.baseUrl(), QStringLiteral("Shop"), QStringLiteral("pk_live_full"), clock);
        QSignalSpy copied(&model, &AIPromptModel::copy);
        model.copyWithDocs();
        QVERIFY(model.loadingDocs());
        if (copies) {
            QTRY_VERIFY(model.copiedDocs());
            QCOMPARE(copied.size(), 1);
            QVERIFY(copied.first().first().toString().contains(u"# Guide"));
            // Still set while the confirmation shows, although the guide has arrived; both end
            // together.
            QVERIFY(model.loadingDocs());
            // At 1499 ms the confirmation still stands, and the one after that, 1500, ends it.
            clock.advance(1499);
            QVERIFY(model.copiedDocs());
            clock.advance(1);
            QTRY_VERIFY(!model.copiedDocs());
            QVERIFY(!model.loadingDocs());
        } else {
            QTRY_VERIFY(!model.loadingDocs());
            QCOMPARE(copied.size(), 0);
            QCOMPARE(model.docsError(),
                std::optional(QStringLiteral("Nothing was copied: \u2068Couldn't load docs.md\u2069")));
        }
    }

    void docsLinkKeepsTheOriginsPath()
    {
        AIPromptModel model(
            QUrl(QStringLiteral("https://cloud.example.com/base/")), QStringLiteral("Shop"), std::nullopt);
        // The path /base/ has to survive, and its closing slash must not double: base/ and docs
        // give base/docs.
        QCOMPARE(model.docsURL(), QUrl(QStringLiteral("https://cloud.example.com/base/docs")));
        // This model was given no key, so the prompt must not contain anything that looks like
        // one.
        QVERIFY(!model.prompt().contains(u"pk_live"));
    }
};

PELORIN_TEST(tst_CloudAppActions)
#include "tst_CloudAppActions.moc"
