/*
 * Drives a browser testing project's model against a fake runner and checks what it lists, what it
 * sends and how it words failures. A test sets canned replies by method and path, builds the model
 * on the fixture, and then either awaits one of its coroutines or calls start() and pushes events.
 * Later replies for the same key replace earlier ones, which is how a test turns a good load into
 * a failing one midway. Requests are logged in order, so clearing the log before a step lets the
 * following comparison cover that step alone. Results that arrive through events have to be polled
 * with the QTRY macros, since the test holds no task to wait on.
 */
#include "BrowserFixture.h"
#include "BrowserTesting/BrowserProjectModel.h"
#include "BrowserTesting/BrowserTestRoute.h"
#include "TestRegistry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using RunItem = BrowserProjectModel::RunMenuItem;

namespace {

// The parse result is unwrapped without a check, so this is only for literals that are valid JSON.
JSONValue projectJson(const char *text)
{
    return JSONValue::parse(QByteArray(text)).value();
}

// Joins each id with its status, as in "r2:failed", so that one list comparison checks order,
// identity and status together.
QStringList projectRunIds(const QList<BrowserTestRun> &runs)
{
    QStringList ids;
    for (const BrowserTestRun &r : runs)
        ids.append(r.id.key() + u':' + r.status.wire());
    return ids;
}

// Pairs the id with the name, which tells a suite replaced in place ("s2:Fresh") from one that
// merely kept its position.
QStringList projectSuiteNames(const QList<BrowserTestSuite> &suites)
{
    QStringList names;
    for (const BrowserTestSuite &s : suites)
        names.append(s.id.key() + u':' + s.name.wire());
    return names;
}

// The loaded project most tests start from. Tests index into its lists by position (runs()[2] is
// r3, suites()[0] is s1), so reordering or inserting rows here breaks them.
struct ProjectFixture : Test::BrowserFixture
{
    // The model writes the routes it opens here. It belongs to the fixture, which each test
    // declares before its model, so it is destroyed after the model that uses it.
    NavPath path;
    ProjectFixture()
    {
        reply(u"GET /api/browser-testing/projects"_s,
            R"({"projects":[{"id":"other","isPinned":false,"archived":false},{"id":"p1","name":"Shop","appUrl":"https:\/\/shop.test","mode":"scaffold","projectDir":"/srv/shop","isPinned":false,"archived":false}]})");
        // The rows differ on purpose: r1 is finished without a duration, r2 has both a start and a
        // duration, r3 is still running, and r4 has neither a start nor test counts. The sorting,
        // duration and totals checks depend on these gaps.
        reply(u"GET /api/browser-testing/projects/p1/runs"_s, R"({"runs":[
            {"id":"r1","status":"completed","totalTests":10,"passedTests":7,"startedAt":"2026-01-01T00:00:10Z"},
            {"id":"r2","status":"failed","totalTests":5,"passedTests":5,"startedAt":"2026-01-01T00:00:30Z","durationMs":50},
            {"id":"r3","status":"running","totalTests":3,"passedTests":1,"startedAt":"2026-01-01T00:00:20Z"},
            {"id":"r4","status":"error","durationMs":900}]})");
        // The x members are there to show that scenario fields are sent back whole when a suite is
        // saved. s2 has no scenarios member at all, and still loads.
        reply(u"GET /api/browser-testing/projects/p1/suites"_s, R"({"suites":[
            {"id":"s1","name":"Smoke","isActive":true,"scenarios":[{"id":"a","x":1},{"id":"b","x":2},{"id":"c","x":3}]},
            {"id":"s2","name":"Regress","isActive":true}]})");
        makeReady();
    }
};

} // namespace

// Qt Test runs the private slots and pairs a slot with the one of the same name ending in _data.
// Each test that needs a model builds its own fixture, so replies, held requests and logs do not
// carry over.
class tst_BrowserProjectModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Goes through four loads of one model, each with one more reply changed, so every step also
    // checks what the earlier loads left behind.
    void loadFindsTheProjectAndCountsItsRuns()
    {
        ProjectFixture f;
        BrowserProjectModel model(*f.model, u"p1"_s, f.path);
        // Before the first load there is no project to name, so the title is a placeholder.
        QCOMPARE(model.title(), u"Project"_s);
        QCoro::waitFor(model.reload());
        QCOMPARE(model.loadState(), LoadState::loaded());
        QCOMPARE(model.title(), u"Shop"_s);
        QCOMPARE(model.subtitle(), u"https://shop.test"_s);
        QCOMPARE(model.runs().size(), 4);
        QCOMPARE(model.suites().size(), 2);
        const auto figures = model.figures();
        // The running r3 is left out of the totals: r1 and r2 give 7 + 5 = 12 passed of 10 + 5 =
        // 15. Counting r3's 1 of 3 would give 13 of 18.
        QCOMPARE(figures.passedTests, 12);
        QCOMPARE(figures.totalTests, 15);
        // One run is "failed" and another is "error", yet the count is 1, so the two statuses are
        // not added together.
        QCOMPARE(figures.failedRuns, 1);
        QVERIFY(figures.activeRun);
        QCOMPARE(f.sent(),
            (QStringList { u"GET /api/browser-testing/projects"_s,
                u"GET /api/browser-testing/projects/p1/runs"_s,
                u"GET /api/browser-testing/projects/p1/suites"_s }));

        // A failed suites request keeps the suites and names them.
        f.reply(u"GET /api/browser-testing/projects/p1/suites"_s, R"({"error":"x"})", 500);
        QCoro::waitFor(model.reload());
        QCOMPARE(model.suites().size(), 2);
        QCOMPARE(model.loadState(), Test::failedShowing(u"x\nCouldn't load: AI suites."_s));
        // Failed runs keep theirs, and the suites are still read.
        f.reply(u"GET /api/browser-testing/projects/p1/runs"_s, R"({"runs":"none"})");
        // The empty list is a visible change: the suites going from two to none proves that they
        // were read although the runs before them could not be.
        f.reply(u"GET /api/browser-testing/projects/p1/suites"_s, R"({"suites":[]})");
        QCoro::waitFor(model.reload());
        QCOMPARE(model.runs().size(), 4);
        QVERIFY(model.suites().isEmpty());
        QVERIFY(model.runsFailed() && !model.suitesFailed());
        QCOMPARE(model.loadState(),
            Test::failedShowing(u"The runner's reply couldn't be read.\nCouldn't load: Runs."_s));
        // A project that left the list fails the load and keeps what was shown.
        f.reply(u"GET /api/browser-testing/projects"_s, R"({"projects":[]})");
        // The runs reply is still the unreadable one, but the message speaks only of the project:
        // once the list arrives without it, nothing about the runs is reported.
        QCoro::waitFor(model.reload());
        QCOMPARE(model.loadState(), Test::failedShowing(u"This project no longer exists."_s));
        QCOMPARE(model.title(), u"Shop"_s);
        QCOMPARE(model.runs().size(), 4);
    }

    // Here the list is read well but lacks the id, and no earlier load has left a project to keep.
    void aMissingProjectIsNeverShown()
    {
        ProjectFixture f;
        BrowserProjectModel model(*f.model, u"p/1"_s, f.path);
        QCoro::waitFor(model.reload());
        QVERIFY(!model.project());
        QCOMPARE(model.loadState(), Test::failedShowing(u"This project no longer exists."_s));
        QCOMPARE(model.subtitle(), QString());
        // The slash in the id is percent-encoded to stay within one path segment. The count of 0
        // shows that a project absent from the list ends the load before its runs are asked for.
        QCOMPARE(f.count(u"GET /api/browser-testing/projects/p%2F1/runs"_s), 0);
    }

    void runsSortAndShowTheirDuration()
    {
        ProjectFixture f;
        BrowserProjectModel model(*f.model, u"p1"_s, f.path);
        QCoro::waitFor(model.reload());
        using Sort = BrowserProjectModel::RunSort;
        // The start times are 30, 20 and 10 seconds past midnight for r2, r3 and r1. r4 has no
        // start and comes last in descending order.
        QCOMPARE(projectRunIds(model.sortedRuns(Sort::Started, Qt::DescendingOrder)),
            (QStringList { u"r2:failed"_s, u"r3:running"_s, u"r1:completed"_s, u"r4:error"_s }));
        // Runs without a durationMs sort before any that have one, so r1 and r3 precede r2 (50)
        // and r4 (900). Between themselves they keep the order of the list.
        QCOMPARE(projectRunIds(model.sortedRuns(Sort::Duration, Qt::AscendingOrder)),
            (QStringList { u"r1:completed"_s, u"r3:running"_s, u"r2:failed"_s, u"r4:error"_s }));
        // A fixed time passed in keeps the result independent of the clock: r3 is running and
        // started at 00:00:20, so at 00:01:50 it has taken 90 seconds, shown as "1m 30s".
        const QDateTime now = QDateTime(QDate(2026, 1, 1), QTime(0, 1, 50), Qt::UTC);
        QCOMPARE(BrowserProjectModel::durationText(model.runs()[2], now), u"1m 30s"_s);
        // r1 is completed but came without a duration. Its time since starting is not used
        // instead, because that would go on growing after the run ended.
        QCOMPARE(BrowserProjectModel::durationText(model.runs()[0], now), u"—"_s);
        BrowserTestRun future = model.runs()[2];
        future.startedAt = now.addSecs(30);
        // A start later than now, as when the runner's clock is ahead, shows a dash and not a
        // negative time.
        QCOMPARE(BrowserProjectModel::durationText(future, now), u"—"_s);
        future.startedAt.reset();
        QCOMPARE(BrowserProjectModel::durationText(future, now), u"—"_s);
        // The menu acts on the first selected run in the list's order.
        QCOMPARE(model.runTarget({ u"r4"_s, u"r2"_s })->id.key(), u"r2"_s);
        // A selection can outlive its rows, so ids that are no longer listed give no target.
        QVERIFY(!model.runTarget({ u"gone"_s }));
        model.openRun(u"r2"_s);
        QCOMPARE(f.path.routes(), QVariantList { BrowserTestRoute::run(u"r2"_s).toVariant() });
    }

    void theRunMenuFollowsTheStatus_data()
    {
        QTest::addColumn<QByteArray>("run");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("finished with a command")
            << QByteArray(R"({"id":"r","status":"passed","cliCommand":"npx x"})")
            << QStringList { u"Open"_s, u"Copy CLI Command"_s, u"Copy Run ID"_s };
        QTest::newRow("pending") << QByteArray(R"({"id":"r","status":"pending"})")
                                 << QStringList { u"Open"_s, u"Stop"_s, u"Copy Run ID"_s };
        // A status the client does not know is treated as still going, so Stop stays on offer.
        QTest::newRow("unknown word") << QByteArray(R"({"id":"r","status":"queued"})")
                                      << QStringList { u"Open"_s, u"Stop"_s, u"Copy Run ID"_s };
    }
    void theRunMenuFollowsTheStatus()
    {
        QFETCH(QByteArray, run);
        QStringList labels;
        const auto decoded = JSONDecoder::decode<BrowserTestRun>(JSONValue::parse(run).value());
        QVERIFY(decoded);
        for (const RunItem &item : BrowserProjectModel::runMenu(*decoded))
            labels.append(item.label);
        // QTEST compares with the "items" column of the current row, so the order of the entries
        // is checked as well as their presence.
        QTEST(labels, "items");
    }

    // Pushes events in an order where each wait also covers the ignored events before it, because
    // the model handles events one after another.
    void progressEventsMergeAndFetchRuns()
    {
        ProjectFixture f;
        f.reply(u"GET /api/browser-testing/runs/r3"_s,
            R"({"run":{"id":"r3","status":"completed","totalTests":3,"passedTests":3}})");
        f.reply(u"GET /api/browser-testing/runs/new"_s, R"({"run":{"id":"new","status":"running"}})");
        BrowserProjectModel model(*f.model, u"p1"_s, f.path);
        model.start();
        QTRY_COMPARE(model.loadState(), LoadState::loaded());
        // Drops the requests of the first load, so that the list of sent requests further down
        // holds only what the events caused. The canned replies stay.
        f.runner.clearRequests();
        // Another project's event for a listed run is merged; a running status fetches nothing.
        f.pushEvent(
            R"({"type":"browser_test_progress","runId":"r3","projectId":"elsewhere","passedTests":2})");
        QTRY_COMPARE(model.runs()[2].passedTests, 2);
        // No run id, or another project's unlisted run: nothing.
        f.pushEvent(R"({"type":"browser_test_progress","projectId":"p1","status":"failed"})");
        f.pushEvent(R"({"type":"browser_test_progress","runId":"x","projectId":"other"})");
        // This project's unlisted run is fetched and goes first.
        f.pushEvent(R"({"type":"browser_test_progress","runId":"new","projectId":"p1"})");
        // Putting the new run first moves the others down by one, which is why r3 is looked for at
        // index 3 from here on.
        QTRY_COMPARE(model.runs().first().id.key(), u"new"_s);
        QCOMPARE(model.runs().size(), 5);
        // A finished status is merged, then the run is fetched and replaced where it stands.
        f.pushEvent(R"({"type":"browser_test_progress","runId":"r3","status":"completed"})");
        // The event carries no counts, so passedTests can go from 2 to 3 only through the fetched
        // record. Waiting for the status alone could pass on the merge, before the fetch had
        // landed.
        QTRY_COMPARE(model.runs()[3].passedTests, 3);
        QCOMPARE(model.runs()[3].id.key(), u"r3"_s);
        // There is no request for "x", and r3 is fetched once although two events named it: only
        // the finishing one asked.
        QCOMPARE(f.sent(),
            (QStringList { u"GET /api/browser-testing/runs/new"_s, u"GET /api/browser-testing/runs/r3"_s }));
        // A generated suite of this project reloads the suites, of another nothing.
        f.pushEvent(R"({"type":"browser_test_suite_generated","projectId":"other"})");
        f.pushEvent(R"({"type":"browser_test_suite_generated"})");
        f.pushEvent(R"({"type":"browser_test_suite_generated","projectId":"p1"})");
        // The first two events were handled before the one that matches, so a count of exactly 1
        // means that neither another project nor a missing projectId caused a read.
        QTRY_COMPARE(f.count(u"GET /api/browser-testing/projects/p1/suites"_s), 1);
        // A suites event refreshes the list without switching tabs, unlike generated(), which does
        // switch.
        QCOMPARE(model.tab(), 0);
    }

    // Each row is a reply that is valid JSON but is not the run asked for. Listing it would show a
    // run made of defaults, or r1 a second time.
    void aFetchReplyWithoutTheAskedRunListsNothing_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("no run member") << QByteArray("{}");
        QTest::newRow("run is null") << QByteArray(R"({"run":null})");
        QTest::newRow("run without an id") << QByteArray(R"({"run":{"status":"running"}})");
        QTest::newRow("another run") << QByteArray(R"({"run":{"id":"r1","status":"running"}})");
    }

    void aFetchReplyWithoutTheAskedRunListsNothing()
    {
        QFETCH(QByteArray, reply);
        ProjectFixture f;
        f.reply(u"GET /api/browser-testing/runs/new"_s, reply);
        // The same bad reply serves both paths: an unlisted run, which would be inserted, and a
        // listed one, which would be replaced.
        f.reply(u"GET /api/browser-testing/runs/r3"_s, reply);
        BrowserProjectModel model(*f.model, u"p1"_s, f.path);
        model.start();
        QTRY_COMPARE(model.loadState(), LoadState::loaded());
        const QStringList before = projectRunIds(model.runs());
        // An unlisted run of this project, twice, and a listed run that finishes.
        f.pushEvent(R"({"type":"browser_test_progress","runId":"new","projectId":"p1"})");
        f.pushEvent(R"({"type":"browser_test_progress","runId":"new","projectId":"p1"})");
        f.pushEvent(R"({"type":"browser_test_progress","runId":"r3","status":"stopped"})");
        // Events are handled in turn, each fetch awaited: once this one's reload is asked for, the
        // fetches before it have landed.
        f.pushEvent(R"({"type":"browser_test_suite_generated","projectId":"p1"})");
        QTRY_COMPARE(f.count(u"GET /api/browser-testing/projects/p1/suites"_s), 2); // the load's, then this
        // The first fetch listed nothing, so the second event finds the run still unlisted and
        // asks again.
        QCOMPARE(f.count(u"GET /api/browser-testing/runs/new"_s), 2);
        QCOMPARE(f.count(u"GET /api/browser-testing/runs/r3"_s), 1);
        QStringList after = before;
        after[2] = u"r3:stopped"_s; // the event's merge stays
        QCOMPARE(projectRunIds(model.runs()), after);
    }

    // Makes a full reload finish while a single run's fetch is still waiting, so the list changes
    // between the request and its reply.
    void aFetchedRunGoesInFrontWhenAReloadDroppedIt()
    {
        ProjectFixture f;
        // A held request is logged but stays unanswered until the test releases it with a body.
        f.held.insert(u"GET /api/browser-testing/runs/r3"_s);
        BrowserProjectModel model(*f.model, u"p1"_s, f.path);
        model.start();
        QTRY_COMPARE(model.loadState(), LoadState::loaded());
        f.pushEvent(R"({"type":"browser_test_progress","runId":"r3","status":"stopped"})");
        QTRY_VERIFY(f.isHeld(u"GET /api/browser-testing/runs/r3"_s));
        f.reply(
            u"GET /api/browser-testing/projects/p1/runs"_s, R"({"runs":[{"id":"r9","status":"passed"}]})");
        // The event listener is still waiting for r3 at this point; a reload asked for directly
        // does not queue behind it.
        QCoro::waitFor(model.reload());
        QVERIFY(
            f.release(u"GET /api/browser-testing/runs/r3"_s, R"({"run":{"id":"r3","status":"stopped"}})"));
        // The new list has one row, so r3's former index of 2 would be past its end. Its place has
        // to be judged against the list as it is when the reply lands.
        QTRY_COMPARE(projectRunIds(model.runs()), (QStringList { u"r3:stopped"_s, u"r9:passed"_s }));
    }

    void suiteActionsReplaceByIdAndReportFailures()
    {
        ProjectFixture f;
        BrowserProjectModel model(*f.model, u"p1"_s, f.path);
        QCoro::waitFor(model.reload());
        // Copies, as a card on the page would hold them. They go on being passed to actions after
        // the list has changed or lost the suite.
        const BrowserTestSuite s1 = model.suites()[0];
        const BrowserTestSuite s2 = model.suites()[1];

        f.held.insert(u"POST /api/browser-testing/suites/s2/regenerate"_s);
        auto regenerating = model.regenerate(s2);
        // Checked before anything is awaited: the id is set as soon as the call is made, so the
        // page can show the suite as busy at once.
        QCOMPARE(model.regenerating(), u"s2"_s);
        QTRY_VERIFY(f.isHeld(u"POST /api/browser-testing/suites/s2/regenerate"_s));
        QVERIFY(f.release(u"POST /api/browser-testing/suites/s2/regenerate"_s,
            R"({"suite":{"id":"s2","name":"Fresh","isActive":true}})"));
        QCoro::waitFor(std::move(regenerating));
        // Without this the next POST to the same path would be held too, and waiting for it would
        // never end.
        f.held.clear();
        QCOMPARE(projectSuiteNames(model.suites()), (QStringList { u"s1:Smoke"_s, u"s2:Fresh"_s }));
        QVERIFY(!model.regenerating());
        f.reply(u"POST /api/browser-testing/suites/s2/regenerate"_s, R"({"error":"AI busy"})", 503);
        QCoro::waitFor(model.regenerate(s2));
        QCOMPARE(model.actionError().value()->title, u"Couldn't regenerate the suite"_s);
        // A failure has to clear the mark as well, or the suite would look busy for good.
        QVERIFY(!model.regenerating());

        f.reply(u"PUT /api/browser-testing/suites/s1"_s,
            R"({"suite":{"id":"s1","name":"Off","isActive":false}})");
        QCoro::waitFor(model.setActive(s1, false));
        // Only the changed field is sent, so the name and scenarios on a possibly outdated card
        // cannot overwrite the runner's.
        QCOMPARE(f.lastBody(u"PUT /api/browser-testing/suites/s1"_s), projectJson(R"({"isActive":false})"));
        // What shows is the suite in the reply, not the local copy with its flag changed: the name
        // becomes "Off".
        QCOMPARE(model.suites()[0].name, Outside(u"Off"_s));

        // A reply naming no suite lists none of defaults: the suites are read again.
        f.runner.clearRequests();
        f.reply(u"PUT /api/browser-testing/suites/s1"_s, "{}");
        QCoro::waitFor(model.setActive(s1, true));
        QTRY_COMPARE(f.count(u"GET /api/browser-testing/projects/p1/suites"_s), 1);
        // "Smoke" comes from the fixture's suites reply and takes the place of "Off", which proves
        // that the list was read again.
        QTRY_COMPARE(projectSuiteNames(model.suites()).first(), u"s1:Smoke"_s);

        f.reply(u"DELETE /api/browser-testing/suites/s2"_s, R"({"error":"Locked"})", 423);
        QCoro::waitFor(model.deleteSuite(s2));
        QCOMPARE(model.actionError().value()->title, u"Couldn't delete the suite"_s);
        QCOMPARE(model.suites().size(), 2);
        // An empty body is a success here: a delete needs no record back, and the suite is removed
        // by the id that was asked for.
        f.reply(u"DELETE /api/browser-testing/suites/s2"_s, "");
        QCoro::waitFor(model.deleteSuite(s2));
        QCOMPARE(projectSuiteNames(model.suites()), QStringList { u"s1:Smoke"_s });
        // A reply for a suite that left the list changes nothing.
        f.reply(u"POST /api/browser-testing/suites/s2/regenerate"_s,
            R"({"suite":{"id":"s2","name":"Back","isActive":true}})");
        // The copy still has its id, so the request is sent and answered, but the suite in the
        // reply is not put back into the list.
        QCoro::waitFor(model.regenerate(s2));
        QCOMPARE(projectSuiteNames(model.suites()), QStringList { u"s1:Smoke"_s });
    }

    // A page closed while its suites are asked for: the answer finds nothing of it to fill.
    void aModelGoneWhileItsSuitesAreAskedForTakesNothing()
    {
        ProjectFixture f;
        const QString suites = u"GET /api/browser-testing/projects/p1/suites"_s;
        f.held.insert(suites);
        auto model = std::make_unique<BrowserProjectModel>(*f.model, u"p1"_s, f.path);
        auto loading = model->reload();
        QTRY_VERIFY(f.isHeld(suites));
        // Destroys the model while its coroutine is suspended on the held reply. The task is a
        // separate object and is still waited for below.
        model.reset();
        f.release(suites, R"({"suites":[]})");
        // No model is left to compare. The test is that the coroutine resumes, notices that its
        // model is gone and finishes.
        QCoro::waitFor(std::move(loading));
    }

    // Each removal sends the whole scenario list, so two sent at once from the same card would
    // undo each other: the second, built from a, b and c, would bring "b" back.
    void scenarioRemovalsOfOneSuiteRunInTurn()
    {
        ProjectFixture f;
        BrowserProjectModel model(*f.model, u"p1"_s, f.path);
        QCoro::waitFor(model.reload());
        const BrowserTestSuite shown = model.suites()[0];
        const QString put = u"PUT /api/browser-testing/suites/s1"_s;
        f.held.insert(put);
        auto first = model.removeScenario(shown.scenarios[1], shown);
        auto second = model.removeScenario(shown.scenarios[0], shown); // built from the same card
        QTRY_VERIFY(f.isHeld(put));
        // The second removal has been called but not sent; it waits for the first reply.
        QCOMPARE(f.count(put), 1);
        QCOMPARE(f.lastBody(put), projectJson(R"({"scenarios":[{"id":"a","x":1},{"id":"c","x":3}]})"));
        QVERIFY(f.release(
            put, R"({"suite":{"id":"s1","isActive":true,"scenarios":[{"id":"a","x":1},{"id":"c","x":3}]}})"));
        QTRY_COMPARE(f.count(put), 2);
        // The second body starts from the list as the first reply left it: "b" stays removed.
        QCOMPARE(f.lastBody(put), projectJson(R"({"scenarios":[{"id":"c","x":3}]})"));
        // The path is still held, so the second request needs its own release. It fails, and the
        // list stays as the first reply left it: a and c.
        QVERIFY(f.release(put, R"({"error":"No"})", 400));
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(second));
        QCOMPARE(model.actionError().value()->title, u"Couldn't remove the scenario"_s);
        QCOMPARE(model.suites()[0].scenarios.size(), 2);
    }

    // Covers both outcomes of generating: with a suite to show, and without one.
    void generatedSuitesGoFirstAndShowTheTab()
    {
        ProjectFixture f;
        BrowserProjectModel model(*f.model, u"p1"_s, f.path);
        QCoro::waitFor(model.reload());
        const auto generated = JSONDecoder::decode<BrowserTestSuite>(
            projectJson(R"({"id":"s2","name":"New","isActive":true})"), JSONDecoder::Mode::Runner);
        QVERIFY(generated);
        model.generated(*generated);
        // The new s2 replaces the old "Regress" one instead of standing beside it, and moves to
        // the front.
        QCOMPARE(projectSuiteNames(model.suites()), (QStringList { u"s2:New"_s, u"s1:Smoke"_s }));
        QCOMPARE(model.tab(), 1);
        f.runner.clearRequests();
        model.setTab(0);
        // With no suite to insert, the tab is still shown and the list is read from the runner,
        // which brings back the fixture's order.
        model.generated(std::nullopt);
        QCOMPARE(model.tab(), 1);
        QTRY_COMPARE(projectSuiteNames(model.suites()), (QStringList { u"s1:Smoke"_s, u"s2:Regress"_s }));
    }

    // The reads that follow events say a failure as a load does, and a later read clears it.
    void readsAfterEventsSayTheirFailures()
    {
        ProjectFixture f;
        BrowserProjectModel model(*f.model, u"p1"_s, f.path);
        model.start();
        QTRY_COMPARE(model.loadState(), LoadState::loaded());
        const QString suites = u"GET /api/browser-testing/projects/p1/suites"_s;
        // A list in which no item is a suite counts as unreadable, not as empty, so the suites
        // shown before are kept.
        f.reply(suites, R"({"suites":[1,"two",null]})");
        f.pushEvent(R"({"type":"browser_test_suite_generated","projectId":"p1"})");
        QTRY_COMPARE(model.loadState(),
            Test::failedShowing(u"The runner's reply couldn't be read.\nCouldn't load: AI suites."_s));
        QCOMPARE(model.suites().size(), 2); // kept
        QVERIFY(model.suitesFailed());
        f.reply(suites, R"({"suites":[]})");
        f.pushEvent(R"({"type":"browser_test_suite_generated","projectId":"p1"})");
        QTRY_COMPARE(model.loadState(), LoadState::loaded());
        QVERIFY(model.suites().isEmpty());

        // A run read again after its event: another run's record, or a failure, is named.
        f.reply(u"GET /api/browser-testing/runs/new"_s, R"({"run":{"id":"r1","status":"running"}})");
        f.pushEvent(R"({"type":"browser_test_progress","runId":"new","projectId":"p1"})");
        QTRY_COMPARE(model.loadState(),
            Test::failedShowing(
                u"The runner's reply couldn't be read.\nCouldn't load: \u2068the run \u2068new\u2069\u2069."_s));
        // The reply was a record of r1. It is neither added nor taken for "new", so the count
        // stays at 4.
        QCOMPARE(model.runs().size(), 4);
        f.reply(u"GET /api/browser-testing/runs/new"_s, R"({"run":{"id":"new","status":"running"}})");
        f.pushEvent(R"({"type":"browser_test_progress","runId":"new","projectId":"p1"})");
        QTRY_COMPARE(model.loadState(), LoadState::loaded());
        QCOMPARE(model.runs().size(), 5);
    }

    // One part failing never stops the others being read.
    void aFailedProjectListStillReadsTheRunsAndSuites()
    {
        ProjectFixture f;
        BrowserProjectModel model(*f.model, u"p1"_s, f.path);
        // A good load first, so that there is a project to keep when the list fails. A failed
        // request does not say that the project is gone, so the load goes on.
        QCoro::waitFor(model.reload());
        f.reply(u"GET /api/browser-testing/projects"_s, R"({"error":"Runner broke"})", 500);
        f.reply(
            u"GET /api/browser-testing/projects/p1/runs"_s, R"({"runs":[{"id":"r9","status":"passed"}]})");
        f.runner.clearRequests();
        QCoro::waitFor(model.reload());
        QCOMPARE(f.sent(),
            (QStringList { u"GET /api/browser-testing/projects"_s,
                u"GET /api/browser-testing/projects/p1/runs"_s,
                u"GET /api/browser-testing/projects/p1/suites"_s }));
        QCOMPARE(model.title(), u"Shop"_s); // kept
        QCOMPARE(projectRunIds(model.runs()), QStringList { u"r9:passed"_s });
        QCOMPARE(model.loadState(), Test::failedShowing(u"Runner broke\nCouldn't load: Project."_s));
    }

    // Rows the runner sent without an id show, but nothing names them: their actions send nothing.
    void rowsWithoutAnIdSendNothing()
    {
        ProjectFixture f;
        f.reply(u"GET /api/browser-testing/projects/p1/runs"_s, R"({"runs":[{"status":"running"}]})");
        // The second scenario has an id although its suite has none. Removing it is tried below,
        // to show that the suite's missing id is enough to stop the request.
        f.reply(u"GET /api/browser-testing/projects/p1/suites"_s,
            R"({"suites":[{"name":"Loose","isActive":true,"scenarios":[{"name":"a"},{"id":"b"}]}]})");
        BrowserProjectModel model(*f.model, u"p1"_s, f.path);
        QCoro::waitFor(model.reload());
        QCOMPARE(model.loadState(), LoadState::loaded());
        QCOMPARE(model.runs().size(), 1);
        QCOMPARE(model.suites().size(), 1);
        const BrowserTestRun run = model.runs()[0];
        const BrowserTestSuite suite = model.suites()[0];
        // Such rows get an id made by the client, which tells them apart in the lists but means
        // nothing to the runner.
        QVERIFY(run.id.isMade() && suite.id.isMade());
        // Copying a made id would hand the user a value that the runner cannot look up.
        QVERIFY(
            !BrowserProjectModel::runMenu(run).contains(RunItem { RunItem::Kind::CopyId, u"Copy Run ID"_s }));
        f.runner.clearRequests();
        QCoro::waitFor(model.stop(run));
        QCOMPARE(model.actionError().value()->message, u"This item has no ID, so the request wasn't sent."_s);
        QCoro::waitFor(model.setActive(suite, false));
        QCoro::waitFor(model.regenerate(suite));
        QCoro::waitFor(model.deleteSuite(suite));
        QCoro::waitFor(model.removeScenario(suite.scenarios[1], suite));
        QCOMPARE(model.actionError().value()->message, u"This item has no ID, so the request wasn't sent."_s);
        QCOMPARE(model.suites().size(), 1);
        // Opening the run opens a page that names no run.
        model.openRun(run.id.key());
        QCOMPARE(f.path.routes(), QVariantList { BrowserTestRoute::run(QString()).toVariant() });
        // Compared last, so it covers the stop, the four suite actions and the opening of the run
        // together.
        QVERIFY(f.sent().isEmpty());
    }

    // The stop is refused, so this checks that the model does not mark the run as stopped ahead of
    // the runner's answer.
    void stopAndCopy()
    {
        ProjectFixture f;
        f.reply(u"POST /api/browser-testing/runs/r3/stop"_s, R"({"error":"Already done"})", 409);
        BrowserProjectModel model(*f.model, u"p1"_s, f.path);
        QCoro::waitFor(model.reload());
        QCoro::waitFor(model.stop(model.runs()[2]));
        QCOMPARE(model.actionError().value()->title, u"Couldn't stop the run"_s);
        QCOMPARE(model.actionError().value()->message, u"Already done"_s);
        QCOMPARE(model.runs()[2].status, u"running"_s);
        // Stopping has nothing to say in its body, but a JSON object is sent all the same.
        QCOMPARE(f.lastBody(u"POST /api/browser-testing/runs/r3/stop"_s).isObject(), true);
        // Puts a known other value on the clipboard, so that text left from earlier cannot make
        // the next check pass.
        QGuiApplication::clipboard()->setText(u"before"_s);
        BrowserProjectModel::copy(u"r3"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"r3"_s);
        QVERIFY(model.showsFolder());
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so its moc output has to be included at
// the end, after the class is complete.
PELORIN_TEST(tst_BrowserProjectModel)
#include "tst_BrowserProjectModel.moc"
