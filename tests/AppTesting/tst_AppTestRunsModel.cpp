/*
 * Drives the run list of one app-testing project from canned HTTP replies and pushed events, then
 * checks what the runs model, its table rows and the whole page make of them. A test sets replies
 * on a fixture, makes it ready, builds a model or a view over it and either waits for a coroutine
 * or polls until queued work has landed. The count of list requests made so far is the usual
 * evidence that an action did or did not reload. Replies are looked up when a request goes out, so
 * each one is set before the call that needs it.
 */
#include "AppTesting/AppTestRunTables.h"
#include "AppTesting/AppTestRunsModel.h"
#include "AppTesting/AppTestRunsView.h"
#include "AppTestingFixture.h"
#include "JsonFixture.h"
#include "SettleRequests.h"
#include "TestRegistry.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/PageFrame.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::json;

namespace {

// The key is the method and path without the query: loads go out with limit=200 and are still
// answered and counted under it.
const QString runsKey = u"GET /api/app-testing/projects/p1/runs"_s;
const QString runsProjectsKey = u"GET /api/app-testing/projects"_s;

// The extra text is spliced in just before the closing brace, so it has to begin with a comma, as
// in ,"isPinned":false. Left empty, it gives a project with only an id, a name and a repository.
AppTestProject runsProject(const QByteArray &extra = {})
{
    return Test::decoded<AppTestProject>(
        json(R"({"id":"p1","name":"Shop","githubRepo":"acme/shop")" + extra + "}"));
}

// Runs from compact rows: id, status, start minute (-1: none), passed, total.
QByteArray runsOf(std::initializer_list<std::tuple<const char *, const char *, int, int, int>> rows)
{
    QByteArray out = "{\"runs\":[";
    bool first = true;
    for (const auto &[id, status, minute, passed, total] : rows) {
        out += first ? "" : ",";
        first = false;
        // A run without an id leaves the member out.
        out += (*id ? "{\"id\":\"" + QByteArray(id) + "\"," : QByteArray("{")) + "\"status\":\""
            + QByteArray(status) + "\",\"scenariosPassed\":" + QByteArray::number(passed)
            + ",\"scenariosTotal\":" + QByteArray::number(total);
        // The minute is padded to two digits, so 1 becomes 10:01:00Z; values from 0 to 59 keep the
        // timestamp valid. A negative minute leaves the member out entirely, which is how a run
        // without a start is made.
        if (minute >= 0)
            out += ",\"startedAt\":\"2026-01-01T10:" + QByteArray::number(minute).rightJustified(2, '0')
                + ":00Z\"";
        out += "}";
    }
    return out + "]}";
}

// Holds a model together with the navigation path it pushes routes onto. The path is declared
// first because the model's constructor is given it: members are built in declaration order and
// destroyed in reverse, so the path outlives the model.
struct RunsPage
{
    NavPath path;
    AppTestRunsModel model;
    RunsPage(Test::AppTestingFixture &f, AppTestProject project = runsProject())
        : model(*f.model, path, std::move(project))
    { }
    // Keeps the order in which the model holds the runs, so a comparison checks the order as well
    // as the membership.
    QStringList ids() const
    {
        QStringList out;
        for (const AppTestRun &run : model.runs())
            out.append(run.id.wire());
        return out;
    }
    std::optional<AppTestRoute> top() const { return AppTestRoute::fromVariant(path.top()); }
};

} // namespace

// Qt Test runs each private slot as a test of its own; a slot whose name ends in _data fills the
// table for the slot of the same name, which then runs once for each row.
class tst_AppTestRunsModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadAsksForTwoHundredRunsAndKeepsThemOnFailure()
    {
        Test::AppTestingFixture f;
        f.reply(runsKey, runsOf({ { "a", "completed", 1, 1, 1 }, { "b", "running", 2, 0, 3 } }));
        f.makeReady();
        RunsPage page(f);
        QCoro::waitFor(page.model.load());
        QCOMPARE(page.model.loadState(), LoadState::loaded());
        QCOMPARE(page.ids(), (QStringList { "a", "b" }));
        QCOMPARE(f.runner.requests().last().rawQuery, QByteArray("limit=200"));
        // Only b is running; the completed run a does not count as active.
        QCOMPARE(page.model.activeCount(), 1);
        // The failing reply replaces the good one under the same key. The load state then carries
        // the runner's own error text, while the two runs read earlier stay in the list.
        f.reply(runsKey, R"({"error":"Busy"})", 503);
        QCoro::waitFor(page.model.load());
        QCOMPARE(page.model.loadState(), LoadState::failed(Outside(u"Busy"_s).shown()));
        QCOMPARE(page.ids(), (QStringList { "a", "b" }));
        // Read as none, runs of the wrong shape would say there are none.
        f.reply(runsKey, R"({"runs":{"a":1}})");
        QCoro::waitFor(page.model.load());
        QCOMPARE(page.model.loadState(),
            LoadState::failed(ShownText::ours(u"The runner's reply couldn't be read."_s)));
        QCOMPARE(page.ids(), (QStringList { "a", "b" }));
    }

    // The list holds the newest 200 runs: past them the "Runs" tile gives the runner's count.
    void theRunsCountIsTheRunnersOnceTheListIsCut_data()
    {
        QTest::addColumn<int>("listed");
        QTest::addColumn<qint64>("totalRuns");
        QTest::addColumn<qint64>("count");
        QTest::newRow("cut, the runner counts more")
            << AppTestRunsModel::runLimit << qint64(350) << qint64(350);
        // The list is full at the limit but the project claims 150 in total. A count below what is
        // already listed can't be right, so the larger number, the listed one, is expected.
        QTest::newRow("cut, the runner's count stale")
            << AppTestRunsModel::runLimit << qint64(150) << qint64(AppTestRunsModel::runLimit);
        // With 3 runs the list is below the limit and therefore complete, so its own length wins
        // even over a project total of 350.
        QTest::newRow("whole list") << 3 << qint64(350) << qint64(3);
    }
    void theRunsCountIsTheRunnersOnceTheListIsCut()
    {
        QFETCH(int, listed);
        QFETCH(qint64, totalRuns);
        QByteArray runs = "{\"runs\":[";
        // Every run but the first brings its own leading comma, so the array is valid JSON for any
        // length, and the ids r0, r1 and so on stay distinct.
        for (int i = 0; i < listed; ++i)
            runs += (i ? ",{\"id\":\"r" : "{\"id\":\"r") + QByteArray::number(i)
                + "\",\"status\":\"completed\"}";
        Test::AppTestingFixture f;
        f.reply(runsKey, runs + "]}");
        f.makeReady();
        RunsPage page(f, runsProject(",\"totalRuns\":" + QByteArray::number(totalRuns)));
        QCoro::waitFor(page.model.load());
        QCOMPARE(page.model.runs().size(), listed);
        QTEST(page.model.runsCount(), "count");
    }

    // The cron expression is the runner's: after our word it stands in its own isolate, so one that
    // starts right to left cannot move "Scheduled" after it.
    void theScheduleIsolatesItsExpression()
    {
        Test::AppTestingFixture f;
        RunsPage scheduled(f, runsProject(R"(,"scheduleEnabled":true,"scheduleCron":"\u05D0 9 * * 1")"));
        // U+2068 opens an isolate whose direction follows its first strong character and U+2069
        // closes it; both belong in the label exactly as compared.
        QCOMPARE(scheduled.model.scheduleDetail(), u"Scheduled \u2068\u05D0 9 * * 1\u2069"_s);
        // Enabled without an expression gives the bare word, with no empty pair of isolate marks
        // after it.
        RunsPage bare(f, runsProject(R"(,"scheduleEnabled":true)"));
        QCOMPARE(bare.model.scheduleDetail(), u"Scheduled"_s);
        // An expression alone is not a schedule: without the enabled flag there is no detail at
        // all.
        RunsPage off(f, runsProject(R"(,"scheduleCron":"0 9 * * 1")"));
        QCOMPARE(off.model.scheduleDetail(), std::nullopt);
    }

    void progressEventsPatchOrReload()
    {
        Test::AppTestingFixture f;
        f.reply(runsKey, runsOf({ { "a", "running", 1, 0, 2 }, { "b", "running", 2, 0, 2 } }));
        f.makeReady();
        RunsPage page(f);
        // Starting the model loads the list by itself, hence one request without an explicit load.
        // The events below are pushed only once that load is in, so they meet a filled list.
        page.model.start();
        QTRY_COMPARE(page.model.loadState(), LoadState::loaded());
        QCOMPARE(f.count(runsKey), 1);
        // Another project, or none, even for a listed run: nothing.
        f.pushEvent(R"({"type":"app_test_progress","projectId":"p2","runId":"a","status":"completed"})");
        f.pushEvent(R"({"type":"app_test_progress","runId":"a","status":"completed"})");
        // A listed run: patched in place; a finished word outside the three: no reload.
        f.pushEvent(R"({"type":"app_test_progress","projectId":"p1","runId":"a","scenariosPassed":1})");
        f.pushEvent(R"({"type":"app_test_progress","projectId":"p1","runId":"b","status":"cancelled"})");
        // The marker goes last on purpose. Events are handled in the order pushed, so once this
        // phase text shows, the ones before it have been dealt with too, and the unchanged request
        // count really means that none of them reloaded.
        f.pushEvent(R"({"type":"app_test_progress","projectId":"p1","runId":"a","phaseDetail":"marker"})");
        QTRY_COMPARE(page.model.runs()[0].phaseDetail, Outside(u"marker"_s));
        QCOMPARE(page.model.runs()[0].scenariosPassed, 1);
        QCOMPARE(page.model.runs()[1].status, u"cancelled"_s);
        // The event carried no end time, yet the patched run has one: a run leaving the active
        // states gets its completion time filled in by the model.
        QVERIFY(page.model.runs()[1].completedAt);
        QCOMPARE(f.count(runsKey), 1);
        // A run not listed reloads once; a terminal status patches, then reloads.
        f.pushEvent(R"({"type":"app_test_progress","projectId":"p1","runId":"new","status":"running"})");
        QTRY_COMPARE(f.count(runsKey), 2);
        // The new reply lists a alone and is in place before the terminal event. Patching can't
        // take b out of the list, so the ids shrinking to a shows that the reload's answer was
        // applied.
        f.reply(runsKey, runsOf({ { "a", "completed", 1, 2, 2 } }));
        f.pushEvent(R"({"type":"app_test_progress","projectId":"p1","runId":"a","status":"completed"})");
        QTRY_COMPARE(page.ids(), QStringList { "a" });
        QCOMPARE(f.count(runsKey), 3);
    }

    void theHeaderCountsFinishedRunsWithScenarios()
    {
        QList<AppTestRun> runs;
        // Decodes a run without an id straight from JSON; the pass rate and the trend are computed
        // from the list passed in, so neither a model instance nor a request is needed.
        const auto add = [&runs](const char *status, int minute, int passed, int total) {
            QByteArray object = "{\"status\":\"" + QByteArray(status) + "\",\"scenariosPassed\":"
                + QByteArray::number(passed) + ",\"scenariosTotal\":" + QByteArray::number(total);
            if (minute >= 0)
                object += ",\"startedAt\":\"2026-01-01T10:"
                    + QByteArray::number(minute).rightJustified(2, '0') + ":00Z\"";
            runs.append(Test::decoded<AppTestRun>(json(object + "}")));
        };
        // Both runs fall out of the figures: the first because it is still running, although its
        // one scenario passed, the second because it has a total of zero to divide by. What is
        // left is no rate at all rather than 0%.
        add("running", 50, 1, 1);
        add("completed", 40, 0, 0); // no scenarios
        QVERIFY(!AppTestRunsModel::passRate(runs));
        QVERIFY(AppTestRunsModel::trend(runs).isEmpty());
        add("completed", 1, 1, 1);
        add("failed", 2, 0, 9);
        // The rate is the mean of the runs' own rates, (1/1 + 0/9) / 2 = 0.5. Pooling the
        // scenarios would give 1/10 instead.
        QCOMPARE(*AppTestRunsModel::passRate(runs), 0.5); // each run weighs the same
        QCOMPARE(AppTestRunsModel::trend(runs), (QList<double> { 1.0, 0.0 }));
        runs.clear();
        // Runs are appended oldest first, at minutes 0 to 11, with minutes 0 and 1 failing. The
        // ten newest are minutes 2 to 11, all passed, so the rate is 1.0; the first ten of the
        // list would give 0.8. The trend still takes in all twelve.
        for (int i = 0; i < 12; ++i)
            add("stopped", i, i < 2 ? 0 : 1, 1); // the two oldest failed
        QCOMPARE(*AppTestRunsModel::passRate(runs), 1.0); // the ten newest
        const QList<double> trend = AppTestRunsModel::trend(runs);
        QCOMPARE(trend.size(), 12);
        QCOMPARE(trend.first(), 0.0); // oldest on the left
        QCOMPARE(trend.last(), 1.0);
    }

    void previousAndComparedRuns()
    {
        Test::AppTestingFixture f;
        f.reply(runsKey,
            runsOf({ { "new", "running", 30, 0, 1 }, { "tieA", "completed", 20, 1, 1 },
                { "tieB", "failed", 20, 0, 1 }, { "old", "completed", 10, 1, 1 },
                { "nostart", "completed", -1, 1, 1 } }));
        f.makeReady();
        RunsPage page(f);
        QCoro::waitFor(page.model.load());
        // The lookup is dereferenced unchecked, so the helper may be called only with an id that
        // is in the list. The result is the id of the earlier run, or nothing when there is none.
        const auto previous = [&](const QString &id) {
            const AppTestRun run = *page.model.firstOf({ id });
            return page.model.previousRun(run).transform([](const AppTestRun &r) { return r.id.wire(); });
        };
        QCOMPARE(previous(u"new"_s), u"tieA"_s); // the first listed of two at the same time
        // tieB shares the start of tieA and is passed over: a previous run has to start strictly
        // earlier.
        QCOMPARE(previous(u"tieA"_s), u"old"_s);
        QCOMPARE(previous(u"old"_s), u"nostart"_s); // no start is the earliest of all
        QCOMPARE(previous(u"nostart"_s), std::nullopt);
        // The pair comes back with the earlier run first, whichever way the ids were given. A run
        // without a start counts as the earlier one here too, and an id not in the list, or a
        // third id, gives no pair.
        QCOMPARE(page.model.comparePair({ u"new"_s, u"old"_s }), std::pair(u"old"_s, u"new"_s));
        QCOMPARE(page.model.comparePair({ u"nostart"_s, u"old"_s }), std::pair(u"nostart"_s, u"old"_s));
        QCOMPARE(page.model.comparePair({ u"gone"_s, u"old"_s }), std::nullopt);
        QCOMPARE(page.model.comparePair({ u"new"_s, u"old"_s, u"tieA"_s }), std::nullopt);
        // Sorted newest first by default; a run without a start last.
        QCOMPARE(page.model.sortedRuns().last().id.wire(), u"nostart"_s);
        QCOMPARE(page.model.sortedRuns().first().id.wire(), u"new"_s);
        // The delete command: one selected finished run.
        page.model.setSelection({ u"old"_s });
        QCOMPARE(page.model.deletable().transform([](const AppTestRun &r) { return r.id.wire(); }), u"old"_s);
        // The run new is still running, so it can't be deleted; two finished runs can't either,
        // since the command takes exactly one.
        page.model.setSelection({ u"new"_s });
        QVERIFY(!page.model.deletable());
        page.model.setSelection({ u"old"_s, u"tieA"_s });
        QVERIFY(!page.model.deletable());
    }

    void deleteCleanupAndToggle()
    {
        Test::AppTestingFixture f;
        f.reply(runsKey, runsOf({ { "a", "completed", 1, 1, 1 } }));
        f.makeReady();
        RunsPage page(f, runsProject(R"(,"isPinned":false)"));
        QCoro::waitFor(page.model.load());
        page.model.setSelection({ u"a"_s });
        // A failed delete keeps the selection and still reloads.
        QCoro::waitFor(page.model.remove(u"a"_s));
        // No reply was set for the DELETE, so the fixture answers 404 and its text becomes the
        // action error.
        QCOMPARE(page.model.actionError(), u"Not Found"_s);
        QCOMPARE(page.model.selection(), QSet<QString> { u"a"_s });
        QCOMPARE(f.count(runsKey), 2);
        f.reply(u"DELETE /api/app-testing/runs/a"_s, "{}");
        QCoro::waitFor(page.model.remove(u"a"_s));
        QVERIFY(page.model.selection().isEmpty());
        // The successful delete drops the id from the selection and reloads once more: one load
        // and two deletes make 3.
        QCOMPARE(f.count(runsKey), 3);
        // Cleanup: the body sent, the count read leniently; a failure does not reload.
        const QString cleanupKey = u"POST /api/app-testing/projects/p1/cleanup-runs"_s;
        f.reply(cleanupKey, R"({"deleted":1})");
        QCoro::waitFor(page.model.cleanup(JSONValue::object({ { u"maxRuns"_s, JSONValue(50) } })));
        QCOMPARE(f.lastBody(cleanupKey).serialize(), QByteArray(R"({"maxRuns":50})"));
        QCOMPARE(page.model.toast().text(), u"Deleted 1 runs"_s);
        QCOMPARE(f.count(runsKey), 4);
        // An array has no "deleted" member, so the count falls back to 0. The cleanup still counts
        // as done: it shows its toast and reloads.
        f.reply(cleanupKey, R"([])");
        QCoro::waitFor(page.model.cleanup(JSONValue::object({ { u"retentionDays"_s, JSONValue(30) } })));
        QCOMPARE(page.model.toast().text(), u"Deleted 0 runs"_s);
        f.reply(cleanupKey, R"({"error":"Locked"})", 409);
        QCoro::waitFor(page.model.cleanup(JSONValue::object({ { u"maxRuns"_s, JSONValue(50) } })));
        QCOMPARE(page.model.actionError(), u"Locked"_s);
        // Five requests so far: the first load, two deletes and two successful cleanups. The one
        // that failed with 409 added none.
        QCOMPARE(f.count(runsKey), 5);
        // Pin: one request, then the project list brings the flag.
        f.reply(u"POST /api/app-testing/projects/p1/pin"_s, "{}");
        // The pin request itself answers with an empty object, so the new flag can only come from
        // the project list that the model reads afterwards.
        f.reply(runsProjectsKey, R"({"projects":[{"id":"p1","name":"Shop","isPinned":true}]})");
        QCoro::waitFor(page.model.toggle(u"pin"_s));
        QVERIFY(page.model.project().isPinned);
        f.reply(runsProjectsKey, R"({"projects":[{"id":"other"}]})");
        QCoro::waitFor(page.model.reloadProject());
        QVERIFY(page.model.project().isPinned); // missing from the list: kept
    }

    // The routes carry the project's name as it came, not the start a label shows: the page they
    // open bounds it, and what it opens from there carries it on whole.
    void routesCarryTheWholeName()
    {
        Test::AppTestingFixture f;
        f.makeReady();
        AppTestProject project = runsProject();
        // The tail after 2000 letters makes any shortening show: a route holding only the start of
        // the name would not equal the expected one.
        project.name = Outside(QString(2000, u'n') + u"&end"_s);
        RunsPage page(f, project);
        page.model.openRun(u"a"_s);
        QCOMPARE(page.top(), AppTestRoute::run(u"a"_s, project.name, u"p1"_s));
        page.model.openReport(u"a"_s);
        QCOMPARE(page.top(), AppTestRoute::report(u"a"_s, project.name));
    }

    void stopAndRerunFromTheTable()
    {
        Test::AppTestingFixture f;
        f.reply(runsKey, runsOf({ { "a", "failed", 1, 0, 1 } }));
        f.makeReady();
        RunsPage page(f);
        // Nothing was loaded before, so the one list request counted below is the reload that
        // follows the stop.
        QCoro::waitFor(page.model.stop(u"a"_s)); // 404: the line, then the reload
        QCOMPARE(page.model.actionError(), u"Not Found"_s);
        QCOMPARE(f.count(runsKey), 1);
        QCoro::waitFor(page.model.rerunFailed(u"a"_s)); // 404: the line, no reload
        QCOMPARE(f.count(runsKey), 1);
        // Now the rerun names the run it created: its page is pushed, with this project's name and
        // id, and the list reloads.
        f.reply(u"POST /api/app-testing/runs/a/rerun-failed"_s, R"({"runId":"b"})");
        QCoro::waitFor(page.model.rerunFailed(u"a"_s));
        QCOMPARE(page.top(), AppTestRoute::run(u"b"_s, Outside(u"Shop"_s), u"p1"_s));
        QCOMPARE(f.count(runsKey), 2);
        // The path is emptied so that the check after the next rerun can tell whether anything was
        // pushed.
        page.path.popToRoot();
        // A success whose body names no run leaves nowhere to go: no route is pushed, but the list
        // is still reloaded because the rerun was accepted.
        f.reply(u"POST /api/app-testing/runs/a/rerun-failed"_s, R"("ok")");
        QCoro::waitFor(page.model.rerunFailed(u"a"_s));
        QVERIFY(page.path.isEmpty());
        QCOMPARE(f.count(runsKey), 3);
    }

    // A run the runner listed without an id: its stop is refused before it goes out, the line says
    // why, and Retry sends nothing; a failure of a sent request is offered again.
    void aRefusedRequestSaysWhyAndRetryDoesNotRepeatIt()
    {
        Test::AppTestingFixture f;
        // The empty id makes runsOf leave the member out, and the decoder gives that run an id of
        // its own making. It still identifies the row here, but it must not reach the runner in a
        // request path.
        f.reply(runsKey, runsOf({ { "", "running", 1, 0, 1 }, { "a", "running", 2, 0, 1 } }));
        f.makeReady();
        RunsPage page(f);
        QCoro::waitFor(page.model.load());
        QCOMPARE(page.model.runs().size(), 2);
        QVERIFY(page.model.runs().first().id.isMade());
        // Forgetting the first load lets the counts start over, so the full list of sent requests
        // can be compared below.
        f.runner.clearRequests();
        QCoro::waitFor(page.model.stop(page.model.runs().first().id.wire()));
        QCOMPARE(page.model.actionError(), u"This item has no ID, so the request wasn't sent."_s);
        QTRY_COMPARE(f.count(runsKey), 1); // the reload after the stop
        page.model.retryAction();
        // Retry would send its request asynchronously. Settling first gives a wrongly repeated
        // stop the time to appear; the list must then hold only the reload.
        QVERIFY(Test::settleRequests({ &f.runner }));
        QCOMPARE(f.sent(), QStringList { runsKey });

        QCoro::waitFor(page.model.stop(u"a"_s)); // 404
        QCOMPARE(page.model.actionError(), u"Not Found"_s);
        page.model.retryAction();
        // The second stop is the one Retry sent: this one did reach the runner the first time, so
        // it may be repeated.
        QTRY_COMPARE(f.count(u"POST /api/app-testing/runs/a/stop"_s), 2);
    }

    void thePageShowsTheHeaderTableAndMenus()
    {
        Test::AppTestingFixture f;
        f.reply(runsKey,
            runsOf({ { "live", "running", -1, 0, 0 }, { "b", "failed", 20, 1, 3 },
                { "a", "completed", 10, 2, 2 } }));
        f.makeReady();
        // The path is declared before the view so that it outlives the model that pushes onto it.
        NavPath path;
        AppTestRunsView view(new AppTestRunsModel(*f.model, path,
            runsProject(",\"scheduleEnabled\":true,\"environments\":[{\"name\":\"Staging\",\"url\":\"https:"
                        "\\/\\/staging.test\"}]")));
        // Watches the row model through everything that follows and reports a broken index or a
        // bad change signal as a failure of this test.
        QAbstractItemModelTester tester(view.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        view.resize(1100, 700);
        view.show();
        QTRY_COMPARE(view.rows()->rowCount(), 3);
        QCOMPARE(view.frame()->titleLabel()->text(), u"Shop"_s);
        QCOMPARE(view.frame()->subtitleLabel()->text(), u"acme/shop"_s);
        // One run is active. The rate is the mean of 1/3 and 2/2, which rounds to 67%; the live
        // run has no part in it.
        QCOMPARE(view.tileTexts(),
            (QStringList { "3 (Scheduled)", "1", "67% (Grade D)", "1 (https://staging.test)" }));
        QVERIFY(view.showsTrend());
        // Beside the sidebar in the smallest window every column is in sight.
        view.resize(730, 570);
        QTRY_COMPARE(view.table()->viewport()->width(), 730);
        QCOMPARE(view.table()->horizontalScrollBar()->maximum(), 0);
        view.resize(1100, 700);
        // Oldest on the left: a from minute 10 at 2/2, then b from minute 20 at 1/3.
        QCOMPARE(view.trendValues(), (QList<double> { 1.0, 1.0 / 3 }));
        QVERIFY(!view.environmentBanner()->isVisibleTo(&view));
        QVERIFY(view.runButton()->isEnabled());
        QCOMPARE(view.rows()->idAt(2), u"live"_s); // no start: the distant past
        QCOMPARE(view.rows()->index(2, AppTestRunsTableModel::StartedColumn).data().toString(), u"\u2014"_s);
        QCOMPARE(view.rows()->index(2, AppTestRunsTableModel::DurationColumn).data().toString(), u"\u2014"_s);
        // While a run is active it can be stopped, but its report and its deletion are disabled.
        QCOMPARE(view.rowMenuTitles({ u"live"_s }),
            (QStringList { "Open Run", "Open Report (disabled)", "Stop Run", "", "Copy Run ID",
                "Delete Run\u2026 (disabled)" }));
        QCOMPARE(view.rowMenuTitles({ u"b"_s }),
            (QStringList { "Open Run", "Open Report", "Compare with Previous Run", "", "Copy Run ID",
                "Delete Run\u2026" })); // failed, but no failed scenario counted: no rerun
        // One id no longer in the list is enough to leave the menu empty.
        QCOMPARE(view.rowMenuTitles({ u"b"_s, u"gone"_s }), QStringList());
        QCOMPARE(view.rowMenuTitles({ u"b"_s, u"a"_s }), QStringList { "Compare Runs" });
        // The selection is set on the model and has to arrive in the table; the two selected rows
        // below show that it did.
        view.model().setSelection({ u"a"_s, u"b"_s });
        QVERIFY(view.projectMenuTitles().contains(u"Compare Selected Runs"_s));
        QCOMPARE(view.table()->selectionModel()->selectedRows().size(), 2);
        view.model().setSelection({ u"a"_s });
        QCOMPARE(view.projectMenuTitles(),
            (QStringList { "Edit Project\u2026", "Scenarios", "Analytics", "", "Pin Project",
                "Archive Project", "Clean Up Old Runs\u2026" }));
        // Return acts on the table's current selection, which the model set to a just above, and
        // opens that run.
        QTest::keyClick(view.table(), Qt::Key_Return);
        QCOMPARE(
            AppTestRoute::fromVariant(path.top()), AppTestRoute::run(u"a"_s, Outside(u"Shop"_s), u"p1"_s));
    }

    void passRateCells_data()
    {
        QTest::addColumn<QByteArray>("run");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tint"); // -1: neutral
        // The colours are turned into ints so that they fit the column, where -1 can stand for no
        // tint.
        const int green = int(NamedColor::Green), orange = int(NamedColor::Orange),
                  red = int(NamedColor::Red);
        QTest::newRow("running, 1 of 12 planned, 1 passed: of those finished, neutral")
            << QByteArray(R"("status":"running","scenariosPassed":1,"scenariosTotal":12)") << u"100%"_s << -1;
        QTest::newRow("running, 1 passed and 1 failed")
            << QByteArray(R"("status":"running","scenariosPassed":1,"scenariosFailed":1,"scenariosTotal":12)")
            << u"50%"_s << -1;
        QTest::newRow("running, none finished")
            << QByteArray(R"("status":"running","scenariosTotal":12)") << u"\u2014"_s << -1;
        // 1/12 is 8.33%, shown as 8%. A finished run is measured against its planned total and
        // gets a tint, unlike a running one, which is measured against passed plus failed.
        QTest::newRow("finished, 1 of 12")
            << QByteArray(R"("status":"failed","scenariosPassed":1,"scenariosFailed":11,"scenariosTotal":12)")
            << u"8%"_s << red;
        QTest::newRow("finished, 2 of 3 rounds up")
            << QByteArray(R"("status":"failed","scenariosPassed":2,"scenariosFailed":1,"scenariosTotal":3)")
            << u"67%"_s << orange;
        QTest::newRow("finished, all passed")
            << QByteArray(R"("status":"completed","scenariosPassed":4,"scenariosTotal":4)") << u"100%"_s
            << green;
    }
    void passRateCells()
    {
        QFETCH(QByteArray, run);
        QFETCH(QString, text);
        QFETCH(int, tint);
        Test::AppTestingFixture f;
        f.reply(runsKey, R"({"runs":[{"id":"r",)" + run + "}]}");
        f.makeReady();
        RunsPage page(f);
        AppTestRunsTableModel rows(page.model);
        QCoro::waitFor(page.model.load());
        // The table model was made before the load, so it must pick up the row from the model's
        // change; the row count is polled because that may come after the load returns.
        QTRY_COMPARE(rows.rowCount(), 1);
        const QModelIndex cell = rows.index(0, AppTestRunsTableModel::PassRateColumn);
        QCOMPARE(cell.data().toString(), text);
        const QVariant shownTint = cell.data(AppTestRunsTableModel::PassRateTintRole);
        // A neutral cell gives an invalid variant for the tint role, which is mapped to the -1 of
        // the data table.
        QCOMPARE(shownTint.isValid() ? shownTint.toInt() : -1, tint);
    }

    // A status of the runner's own, a megabyte long: the capsule's cell holds its bounded start.
    void anUnknownStatusShowsItsStart()
    {
        Test::AppTestingFixture f;
        f.reply(runsKey,
            QStringLiteral(R"({"runs":[{"id":"r","status":"%1"}]})").arg(QString(1 << 20, u's')).toUtf8());
        f.makeReady();
        RunsPage page(f);
        AppTestRunsTableModel rows(page.model);
        QCoro::waitFor(page.model.load());
        QTRY_COMPARE(rows.rowCount(), 1);
        const QString shown = rows.index(0, AppTestRunsTableModel::StatusColumn).data().toString();
        // The bound allows one character more than the row limit, far below the 1,048,576 sent.
        QVERIFY2(shown.startsWith(u"sss") && shown.size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(shown.size())));
    }

    void onlyActiveDurationsMoveWithTheClock()
    {
        Test::AppTestingFixture f;
        f.reply(runsKey, R"({"runs":[{"id":"live","status":"running","startedAt":"2026-01-01T00:00:00Z"},
            {"id":"done","status":"completed","durationMs":1500,"startedAt":"2025-12-31T00:00:00Z"}]})");
        f.makeReady();
        NavPath path;
        AppTestRunsView view(new AppTestRunsModel(*f.model, path, runsProject()));
        view.show();
        QTRY_COMPARE(view.rows()->rowCount(), 2);
        const auto duration = [&](int row) {
            return view.rows()->index(row, AppTestRunsTableModel::DurationColumn).data().toString();
        };
        // Newest first puts live in row 0, since done started a day earlier. The fixture's clock
        // begins at the very start time of live, so no time has passed yet.
        QCOMPARE(duration(0), u"0ms"_s); // the clock stands at the start
        QCOMPARE(duration(1), u"1.5s"_s);
        // The spy is made after the rows are in, so it records only the changes that the clock
        // brings.
        QSignalSpy changed(view.rows(), &QAbstractItemModel::dataChanged);
        f.clock.advance(2'000);
        QTRY_COMPARE(duration(0), u"2.0s"_s);
        for (const QList<QVariant> &signal : changed)
            QCOMPARE(signal[0].toModelIndex().row(), 0); // the finished row is left alone
        QCOMPARE(duration(1), u"1.5s"_s);
    }

    // Runs that were never read count as "—", where the tiles said 0 runs and 0 active.
    void aFailedFirstLoadCountsNoRuns_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("500") << 500 << QByteArray(R"({"error":"Busy"})");
        QTest::newRow("a bare string") << 200 << QByteArray(R"("walk")");
        QTest::newRow("no runs") << 200 << QByteArray("{}");
        // A 200 reply of the wrong shape has to fail just as the 500 does; only a real array, even
        // an empty one, tells that there are no runs.
        QTest::newRow("runs as an object") << 200 << QByteArray(R"({"runs":{}})");
    }
    void aFailedFirstLoadCountsNoRuns()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Test::AppTestingFixture f;
        f.reply(runsKey, body, status);
        f.makeReady();
        NavPath path;
        AppTestRunsView view(new AppTestRunsModel(*f.model, path, runsProject()));
        view.show();
        QTRY_VERIFY(view.model().loadState().isFailed());
        // Only the first two tiles, runs and active runs, are compared; after the refresh succeeds
        // the same two must turn into real counts.
        QCOMPARE(view.tileTexts().mid(0, 2), (QStringList { u"\u2014"_s, u"\u2014"_s }));
        f.reply(runsKey, runsOf({ { "a", "running", 1, 0, 1 } }));
        view.model().refresh();
        QTRY_COMPARE(view.tileTexts().mid(0, 2), (QStringList { u"1"_s, u"1"_s }));
    }

    void aProjectWithoutEnvironmentsAsksForOne()
    {
        Test::AppTestingFixture f;
        // An empty array is a successful load, so the run tiles say 0 here, while the rate and
        // grade, with nothing to average, show a dash.
        f.reply(runsKey, R"({"runs":[]})");
        f.makeReady();
        NavPath path;
        AppTestRunsView view(new AppTestRunsModel(*f.model, path, runsProject()));
        view.show();
        QTRY_COMPARE(view.overlay()->showing(), LoadingOverlay::Showing::Empty);
        QVERIFY(!view.runButton()->isEnabled());
        QCOMPARE(view.runButton()->toolTip(), u"Add an environment first"_s);
        QVERIFY(!view.emptyView()->findChild<QPushButton *>()->isEnabled());
        QVERIFY(view.emptyView()->findChild<QLabel *>(u"emptyText"_s)->text().contains(u"acme/shop"_s));
        QCOMPARE(view.tileTexts(), (QStringList { "0", "0", "\u2014 (Grade \u2014)", "0" }));
        QVERIFY(!view.showsTrend());
        QVERIFY(view.environmentBanner()->isVisibleTo(&view));
        // The banner's button opens the project editor here instead of repeating a request.
        view.environmentBanner()->retryButton()->click();
        QDialog *editor = nullptr;
        // The dialog is looked up anew on each poll, as it may not exist yet right after the
        // click. It is rejected afterwards so that it does not stay open when the view goes away.
        QTRY_VERIFY((editor = view.findChild<QDialog *>()) && editor->isVisible());
        editor->reject();
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the code moc generates for it is included below,
// after the full class definition it needs.
PELORIN_TEST(tst_AppTestRunsModel)
#include "tst_AppTestRunsModel.moc"
