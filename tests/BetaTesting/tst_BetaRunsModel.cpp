/*
 * Runs BetaRunsModel against scripted runner replies and pushed events, and checks what it shows
 * after good, partly failed and malformed loads. RunsReady supplies a page that has finished its
 * first load; the tests then swap replies in `actions`, keyed by method and path, and reload or
 * push events. Request counts tell whether a change was merged in place or cost another load.
 */
#include "BetaTesting/BetaRunsModel.h"
#include "BetaTestingFixture.h"
#include "JsonFixture.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// The webapp's id is "w/1"; its slash must arrive as %2F, or the request would not match this key
// and the scripted reply would go unused.
const QString runsKey = u"GET /api/beta-testing/projects/w%2F1/runs"_s;
const QString testsKey = u"GET /api/beta-testing/projects/w%2F1/tests"_s;

// `rest` is spliced in as bare JSON members after a comma, so it must not be empty:
// `"findingsCount":4` ends the object as `,"findingsCount":4}`.
QByteArray progress(const QByteArray &runId, const QByteArray &rest)
{
    return R"({"type":"beta_test_progress","projectId":"w/1","runId":")" + runId + R"(",)" + rest + "}";
}

struct RunsReady : Test::BetaTestingFixture
{
    std::unique_ptr<BetaRunsModel> page;
    RunsReady()
    {
        actions.insert(runsKey, FakeResponse::json(R"({"runs":[
          {"id":"old","status":"completed","startedAt":"2026-01-01T00:00:00Z"},
          {"id":"live","status":"running","startedAt":"2026-02-01T00:00:00Z","findingsCount":1},
          {"id":"undated","status":"pending"}]})"));
        actions.insert(testsKey, FakeResponse::json(R"({"tests":[{"id":"t1","name":"Checkout"}]})"));
        makeReady();
        page = std::make_unique<BetaRunsModel>(
            *model, Test::decoded<BetaProject>(Test::json(R"({"id":"w/1","name":"Shop"})")));
        page->start();
        QTRY_COMPARE(page->loadState(), LoadState::loaded());
        // Forgets the requests of the first load, so that loads() starts at 0 in the tests.
        runner.clearRequests();
    }
    int loads() const { return count("GET", "/api/beta-testing/projects/w%2F1/runs"); }
};

} // namespace

class tst_BetaRunsModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadsRunsAndTestsAndKeepsThemOnFailure()
    {
        RunsReady f;
        QCOMPARE(f.page->runs().size(), 3);
        QCOMPARE(f.page->tests().first().name, Outside(u"Checkout"_s));
        // "live" is listed second but has the latest start, February against January; the undated
        // run does not win.
        QCOMPARE(f.page->latest()->id.key(), u"live"_s);
        // One list failing keeps what it showed and is named; the other is taken.
        f.actions.insert(runsKey, FakeResponse::json(R"({"runs":[{"id":"only","status":"completed"}]})"));
        f.actions.insert(testsKey, FakeResponse::json(R"({"error":"tests broke"})", 500));
        QCoro::waitFor(f.page->reload());
        // The runner's own error comes first, then a line naming the list that failed.
        QCOMPARE(f.page->loadState(),
            LoadState::failed(OutsideText::lines(
                { Outside(u"tests broke"_s).shown(), ShownText::ours(u"Couldn't load: Tests."_s) })));
        // The new runs list replaced the three old ones, while the single test is left from the
        // first load.
        QCOMPARE(f.page->runs().size(), 1);
        QCOMPARE(f.page->tests().size(), 1);
        // Lists of the wrong shape fail too: read as none, the page would say there are no runs.
        f.actions.insert(runsKey, FakeResponse::json(R"({"runs":{}})"));
        f.actions.insert(testsKey, FakeResponse::json("[]"));
        QCoro::waitFor(f.page->reload());
        // With both lists unreadable the message names neither of them.
        QCOMPARE(f.page->loadState(),
            LoadState::failed(ShownText::ours(u"The runner's reply couldn't be read."_s)));
        QCOMPARE(f.page->runs().size(), 1);
        f.actions.insert(runsKey, FakeResponse::json(R"({"runs":[]})"));
        f.actions.insert(testsKey, FakeResponse::json(R"({"tests":[]})"));
        QCoro::waitFor(f.page->reload());
        QVERIFY(f.page->runs().isEmpty() && f.page->tests().isEmpty());
        QVERIFY(!f.page->latest());
    }

    // A first load whose runs fail still shows the tests, and counts no runs it never read.
    void aFirstLoadKeepsTheListThatRead()
    {
        Test::BetaTestingFixture f;
        f.actions.insert(runsKey, FakeResponse::json(R"({"error":"runs broke"})", 500));
        f.actions.insert(testsKey, FakeResponse::json(R"({"tests":[{"id":"t1","name":"Checkout"}]})"));
        f.makeReady();
        BetaRunsModel page(*f.model, Test::decoded<BetaProject>(Test::json(R"({"id":"w/1","name":"Shop"})")));
        page.start();
        QTRY_VERIFY(page.loadState().isFailed());
        QCOMPARE(page.loadState().message, u"runs broke\nCouldn't load: Runs."_s);
        // Tells a list that was never read from one that was read and is empty.
        QVERIFY(!page.runsRead());
        QVERIFY(page.testsRead());
        QCOMPARE(page.tests().size(), 1);
    }

    void progressMergesKnownRunsAndReloadsOnceForABurst()
    {
        RunsReady f;
        f.pushEvent(progress("live", R"("findingsCount":4)"));
        f.pushEvent(R"({"type":"beta_test_progress","projectId":"other","runId":"x"})"); // another webapp
        // Index 1 is "live" in the runner's order. Its count goes from 1 to 4 by merging the
        // event, without a GET.
        QTRY_COMPARE(f.page->runs()[1].findingsCount, 4);
        QCOMPARE(f.loads(), 0);

        // Holding the reply keeps the reload under way while new2 to new6 arrive.
        f.held.insert(runsKey);
        f.pushEvent(progress("new1", R"("status":"running")")); // unknown: reloads
        QTRY_COMPARE(f.runner.heldCount(), 1);
        for (int i = 2; i <= 6; ++i)
            f.pushEvent(progress("new" + QByteArray::number(i), R"("status":"running")"));
        f.held.clear();
        // The reply lists "live" first and then new1 to new6, so the burst's runs are all known
        // once it is read, and "live" moves to index 0.
        QByteArray listed = R"({"runs":[{"id":"live","status":"running"})";
        for (int i = 1; i <= 6; ++i)
            listed += ",{\"id\":\"new" + QByteArray::number(i) + "\",\"status\":\"running\"}";
        f.runner.release(0, FakeResponse::json(listed + "]}"));
        f.pushEvent(progress("live", R"("findingsCount":9)")); // a marker, read after the burst
        QTRY_COMPARE(f.page->runs().value(0).findingsCount, 9);
        // However the burst met the reload, it cost that one reload and no more.
        QCOMPARE(f.loads(), 1);
        // A known run that completes is not just merged: it brings a second load.
        f.pushEvent(progress("live", R"("status":"completed")"));
        QTRY_COMPARE(f.loads(), 2);
    }
};

PELORIN_TEST(tst_BetaRunsModel)
#include "tst_BetaRunsModel.moc"
