/*
 * Drives the page model of one load-testing project against a fake runner and checks what it
 * shows, sends and opens. Each test builds a ProjectReady, which loads the page once from fixed
 * replies and then forgets those requests. The test then swaps a reply or pushes a socket event,
 * waits for the page to settle, and compares its lists, texts and recorded requests. Replies are
 * looked up when a request arrives, so a reply changed after the first load is seen by the next
 * reload. The last test reads the same runs through the sorted table model.
 */
#include "JsonFixture.h"
#include "LoadTesting/LoadProjectModel.h"
#include "LoadTesting/LoadTestingModel.h"
#include "LoadTesting/LoadTestingTables.h"
#include "LoadTestingFixture.h"
#include "TestRegistry.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// The wanted project stands second, so taking the first entry instead of matching the id would
// show. The slash in its id must reach the runner as %2F. Its totalRuns of 12 differs on purpose
// from the five runs listed below, which tells the two sources apart.
const QByteArray projectList = R"({"projects":[{"id":"other"},
  {"id":"p/1","name":"Checkout","testMode":"both","targetUrl":"https:\/\/shop.example","totalRuns":12,"lastRunAt":"2026-03-01T00:00:00Z"}]})";

// Two finished stress runs (812.6 and 640 rps, p95 420 and 950), a running stress run faster than
// both, a failed pytest run and a pytest run in error.
const QByteArray runList = R"({"runs":[
  {"id":"s1","status":"completed","configId":"c1","maxRps":812.6,"p95LatencyMs":950,"startedAt":"2026-03-01T10:00:00Z","durationMs":1500},
  {"id":"s2","status":"stopped","testMode":"builtin","maxRps":640,"p95LatencyMs":420,"startedAt":"2026-03-01T11:00:00Z"},
  {"id":"live","status":"running","configId":"c1","maxRps":5000,"p95LatencyMs":1,"startedAt":"2026-03-01T12:00:00Z"},
  {"id":"f","status":"failed","passed":8,"failed":2,"totalTests":10,"durationMs":125000},
  {"id":"e","status":"error"}
]})";

// c1 has an endpoint and can be run; c2 has none and can't.
const QByteArray configList
    = R"({"configs":[{"id":"c1","name":"Browse","endpoints":[{"path":"\/a"}]},{"id":"c2","name":"Empty"}]})";

// Keeps the list's order and any duplicates, so one comparison checks membership, order and
// repeated entries together.
QStringList runIds(const QList<LoadTestRun> &runs)
{
    QStringList ids;
    for (const LoadTestRun &run : runs)
        ids.append(run.id.key());
    return ids;
}

QStringList configIds(const QList<LoadTestConfig> &configs)
{
    QStringList ids;
    for (const LoadTestConfig &config : configs)
        ids.append(config.id.key());
    return ids;
}

// Builds a socket event for project p/1. The payload is pasted in as raw JSON members after a
// comma, so it needs at least one member and no braces of its own: "passed":1 for run s1 ends as
// ..."runId":"s1","passed":1}. Nothing is escaped.
QByteArray progressEvent(const QByteArray &type, const QByteArray &run, const QByteArray &payload)
{
    return R"({"type":")" + type + R"(","projectId":"p/1","runId":")" + run + R"(",)" + payload + "}";
}

// A page already loaded, with its request log emptied, so a test counts only what it causes
// itself.
struct ProjectReady : Test::LoadTestingFixture
{
    // Declared before the page, which is built with it and so must be destroyed first.
    NavPath path;
    LoadProjectModel page { *model, u"p/1"_s, path };
    explicit ProjectReady(
        const QByteArray &runsReply = runList, const QByteArray &projectsReply = projectList)
    {
        // The replies have to be in place before start(), since the routes answer with whatever
        // these members hold at that moment.
        projects = FakeResponse::json(projectsReply);
        runs = FakeResponse::json(runsReply);
        configs = FakeResponse::json(configList);
        makeReady();
        page.start();
        QTRY_COMPARE(page.loadState(), LoadState::loaded());
        // Drops the sign-in and first load from the log; without this the checks for zero or one
        // request would count them too.
        runner.clearRequests();
    }
};

} // namespace

// QtTest runs each private slot as a test, apart from initTestCase, which runs once first, and the
// _data slot, which feeds rows to the test of the same name. No state passes between tests, as
// each makes its own fixture.
class tst_LoadProjectModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The default locale belongs to the whole process, so it is fixed before any text is
    // formatted; the expected strings then don't depend on the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // A mode of the runner's own stands in the subtitle isolated, so a right-to-left one cannot
    // carry our separator and the address after it into its own order.
    void anUnknownModeIsIsolatedInTheSubtitle()
    {
        // The mode is two Hebrew letters, written as escapes so that the source line itself isn't
        // reordered by an editor.
        ProjectReady f(runList,
            u"{\"projects\":[{\"id\":\"p/1\",\"name\":\"C\",\"testMode\":\"\u05E2\u05D1\",\"targetUrl\":\"https://a.example\"}]}"_s
                .toUtf8());
        // U+2068 opens an isolate and U+2069 closes it. The mode and the address each get their
        // own pair, with the separator outside both.
        QCOMPARE(f.page.subtitle(), u"\u2068\u05E2\u05D1\u2069 · \u2068https://a.example\u2069"_s);
    }

    void loadReadsProjectRunsAndConfigsInOrder()
    {
        ProjectReady f;
        QCOMPARE(f.page.project()->name, Outside(u"Checkout"_s));
        QCOMPARE(runIds(f.page.runs()), (QStringList { u"s1"_s, u"s2"_s, u"live"_s, u"f"_s, u"e"_s }));
        QCOMPARE(configIds(f.page.configs()), (QStringList { u"c1"_s, u"c2"_s }));
        QCOMPARE(f.page.title(), u"Checkout"_s);
        QCOMPARE(f.page.subtitle(), u"pytest + stress · \u2068https://shop.example\u2069"_s);
        QVERIFY(f.page.offersPytest() && f.page.showsConfigs());
        // One run still in progress is enough to block a new start, and the help text gives that
        // as the reason.
        QCOMPARE(f.page.active()->id.key(), u"live"_s);
        QVERIFY(!f.page.canStart());
        QCOMPARE(f.page.runPytestHelp(), u"A run is already in progress"_s);
        // The log is empty here, so the paths compared below are the reload's alone: project list,
        // runs, then configurations. The configurations carry no limit, hence the bare question
        // mark. An id sent with its slash unencoded would add a path segment and miss the
        // fixture's routes.
        QCoro::waitFor(f.page.reload());
        QStringList paths;
        for (const Test::FakeRequest &request : f.runner.requests())
            paths.append(QString::fromUtf8(request.rawPath) + u'?' + request.queryValue(u"limit"_s));
        QCOMPARE(paths,
            (QStringList { u"/api/load-testing/projects?200"_s,
                u"/api/load-testing/projects/p%2F1/runs?200"_s,
                u"/api/load-testing/projects/p%2F1/configs?"_s }));
    }

    // Each row describes the replies to a reload that follows a good first load. The new replies
    // hold empty lists, so "kept" means the old five runs or two configurations are still there,
    // and "not kept" means the empty list took their place.
    void loadFailures_data()
    {
        QTest::addColumn<QByteArray>("projects");
        QTest::addColumn<int>("runsStatus");
        QTest::addColumn<int>("configsStatus");
        QTest::addColumn<QString>("failure"); // empty: loaded
        QTest::addColumn<bool>("oldRunsKept");
        QTest::addColumn<bool>("oldConfigsKept");
        // Runs and configurations would both answer here, yet the old ones stay: when a readable
        // list lacks this id, the page keeps what it had.
        QTest::newRow("project gone") << QByteArray(R"({"projects":[{"id":"other"}]})") << 200 << 200
                                      << u"This project no longer exists."_s << true << true;
        // A project list that fails keeps the project shown, and the runs and configurations are
        // still read: one failure never stops the others.
        QTest::newRow("projects fail")
            << QByteArray() << 200 << 200 << u"Down\nCouldn't load: Project."_s << false << false;
        // None of the three entries is a project, so this counts as an unreadable reply and not as
        // a project that is gone. The runs fail as well with "Down", but only the first failure's
        // words are shown, while both parts are named.
        QTest::newRow("projects of the wrong items")
            << QByteArray(R"({"projects":[1,"two",null]})") << 500 << 200
            << RunnerError::unreadable().errorDescription().text() + u"\nCouldn't load: Project and Runs."_s
            << true << false;
        // Of the runs and the configurations, the one that fails keeps what it showed and is
        // named; the other is still read.
        QTest::newRow("runs fail") << projectList << 500 << 200 << u"Down\nCouldn't load: Runs."_s << true
                                   << false;
        QTest::newRow("configs fail, kept and said")
            << projectList << 200 << 500 << u"Down\nCouldn't load: Stress configs."_s << false << true;
        // The same words from two failures appear once, with both parts joined under them.
        QTest::newRow("both fail") << projectList << 500 << 500
                                   << u"Down\nCouldn't load: Runs and Stress configs."_s << true << true;
        // 0: a reply without its list, which must not read as none
        const QString unreadable = RunnerError::unreadable().errorDescription().text();
        QTest::newRow("runs of the wrong shape")
            << projectList << 0 << 200 << unreadable + u"\nCouldn't load: Runs."_s << true << false;
        QTest::newRow("configs of the wrong shape")
            << projectList << 200 << 0 << unreadable + u"\nCouldn't load: Stress configs."_s << false << true;
    }
    void loadFailures()
    {
        QFETCH(QByteArray, projects);
        QFETCH(int, runsStatus);
        QFETCH(int, configsStatus);
        QFETCH(QString, failure);
        QFETCH(bool, oldRunsKept);
        QFETCH(bool, oldConfigsKept);
        ProjectReady f;
        // An empty byte array in the row stands for a project list that fails with 503.
        f.projects = projects.isEmpty() ? FakeResponse::json(R"({"error":"Down"})", 503)
                                        : FakeResponse::json(projects);
        // 200 gives the good body, 0 gives an object without the expected list, and another number
        // gives the error "Down" under that status.
        const auto answer = [](int status, const char *ok) {
            return status == 200 ? FakeResponse::json(ok)
                : status == 0    ? FakeResponse::json("{}")
                                 : FakeResponse::json(R"({"error":"Down"})", status);
        };
        f.runs = answer(runsStatus, R"({"runs":[]})");
        f.configs = answer(configsStatus, R"({"configs":[]})");
        QCoro::waitFor(f.page.reload());
        QCOMPARE(f.page.loadState(), failure.isEmpty() ? LoadState::loaded() : Test::failedShowing(failure));
        QVERIFY(f.page.project().has_value()); // a project shown before stays
        // 5 is the count from the first load, 0 that of the empty list in the reload.
        QCOMPARE(f.page.runs().size(), oldRunsKept ? 5 : 0);
        QCOMPARE(f.page.configs().size(), oldConfigsKept ? 2 : 0);
    }

    // A run that came without an id is listed under an id of ours, which no request names: Stop and
    // opening it send nothing, and say why.
    void aRunWithoutAnIdIsShownButNeverNamed()
    {
        ProjectReady f(R"({"runs":[{"status":"running","configId":"c1"},{"id":"s1","status":"completed"}]})");
        QCOMPARE(f.page.runs().size(), 2);
        const LoadTestRun unnamed = f.page.runs().first();
        // The made id still needs a key, so that the list can tell this run from others.
        QVERIFY(unnamed.id.isMade() && !unnamed.id.key().isEmpty());
        QCoro::waitFor(f.page.stop(unnamed));
        QCOMPARE(f.runner.requestCount(), 0);
        QVERIFY(f.page.actionError().value().has_value());
        QCOMPARE(
            f.page.actionError().value()->message, u"This item has no ID, so the request wasn't sent."_s);
        // The made key is not passed on: the route opened carries an empty id.
        f.page.openRun(unnamed.id.key());
        QCOMPARE(LoadTestRoute::fromVariant(f.path.top()), LoadTestRoute::run(QString()));
    }

    // Rates and latencies of a run in progress are left out, however good they look.
    void headerTilesCountOnlyFinishedRuns()
    {
        ProjectReady f;
        // The clock is passed in. It stands 30 seconds after the project's lastRunAt, which reads
        // as "just now".
        const QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(0, 0, 30), Qt::UTC);
        const LoadProjectTiles tiles = f.page.tiles(now);
        // Taken from the project's totalRuns, not from the five runs loaded.
        QCOMPARE(tiles.runs, u"12"_s);
        QCOMPARE(tiles.runsDetail, u"Last just now"_s);
        QCOMPARE(tiles.failedRuns, u"1"_s); // "error" does not count
        // The highest finished rate, 812.6, rounded; the running run's 5000 is ignored.
        QCOMPARE(tiles.peakRps, u"813"_s);
        // Lower is better: 420 wins over 950, and the running run's 1 is ignored.
        QCOMPARE(tiles.bestP95, u"420ms"_s);

        // The failed run has no figures and the one with a rate of 9 is still running, so nothing
        // is left to take a best from and both tiles show a dash.
        ProjectReady none(
            R"({"runs":[{"id":"f","status":"failed"},{"id":"x","status":"running","configId":"c","maxRps":9}]})");
        const LoadProjectTiles empty = none.page.tiles(now);
        QCOMPARE(empty.peakRps, u"—"_s);
        QCOMPARE(empty.bestP95, u"—"_s);
    }

    void eventsUpdateListedRunsInPlaceAndReloadWhenDone()
    {
        ProjectReady f;
        QSignalSpy changed(&f.page, &LoadProjectModel::runsChanged);
        // "7" arrives as a string and is still read as a number, while the object sent for failed
        // can't be read and leaves the old 2 in place.
        f.pushEvent(
            progressEvent("load_test_progress", "f", R"("status":"running","passed":"7","failed":{"x":1})"));
        QTRY_COMPARE(changed.size(), 1);
        const LoadTestRun &run = f.page.runs()[3];
        QCOMPARE(run.status, u"running"_s);
        QCOMPARE(run.passed, 7);
        QCOMPARE(run.failed, 2); // unreadable: kept
        QCOMPARE(run.totalTests, 10);
        f.pushEvent(progressEvent("stress_test_progress", "s2", R"("status":"running","passed":99)"));
        QTRY_COMPARE(changed.size(), 2);
        QVERIFY(!f.page.runs()[1].passed); // stress events set the status only
        // Both events said "running", so they were applied to the list without asking the runner
        // again.
        QCOMPARE(f.runner.requestCount(), 0);

        // A finished status triggers a reload. The configurations are its last request, so waiting
        // for them lets the reload get that far before the next event is pushed.
        f.pushEvent(progressEvent("load_test_progress", "f", R"("status":"timed_out")"));
        QTRY_COMPARE(f.count("GET", "/api/load-testing/projects/p%2F1/configs"), 1);
        // An event without a status for a run already finished reloads too.
        f.pushEvent(progressEvent("load_test_progress", "s1", R"("passed":1)"));
        QTRY_COMPARE(f.count("GET", "/api/load-testing/projects/p%2F1/configs"), 2);
        // A run not listed reloads.
        f.pushEvent(progressEvent("load_test_progress", "new", R"("status":"running")"));
        QTRY_COMPARE(f.count("GET", "/api/load-testing/projects/p%2F1/configs"), 3);
    }

    void aRunThatEndedWhileTheSocketWasDownIsNoLongerInProgress()
    {
        ProjectReady f;
        QCOMPARE(f.page.active()->id.key(), u"live"_s);
        f.dropEvents([&] {
            // Only the run "live" has this status in the list, so the replacement ends that run
            // alone.
            f.runs = FakeResponse::json(
                QByteArray(runList).replace(R"("status":"running")", R"("status":"completed")"));
            f.pushEvent(progressEvent("stress_test_progress", "live", R"("status":"completed")"));
        });
        // The end of the run has to come from reading the list again, and the next check allows
        // just one such read.
        QTRY_VERIFY(!f.page.active());
        QCOMPARE(f.count("GET", "/api/load-testing/projects/p%2F1/runs"), 1);
    }

    void eventsOfOtherProjectsOrWithoutRunChangeNothing()
    {
        ProjectReady f;
        // These three name another project, no run and no project. Each says "completed", so
        // accepting one would alter a run or cause a reload.
        f.pushEvent(R"({"type":"load_test_progress","projectId":"other","runId":"f","status":"completed"})");
        f.pushEvent(R"({"type":"load_test_progress","projectId":"p/1","status":"completed"})");
        f.pushEvent(R"({"type":"load_test_progress","runId":"f","status":"completed"})");
        // Pushed last and valid, so once its totalTests shows, the three before it have been
        // handled and no fixed delay is needed. Its status stays "running", so it causes no
        // request itself.
        f.pushEvent(
            progressEvent("load_test_progress", "live", R"("status":"running","totalTests":3)")); // marker
        QTRY_COMPARE(f.page.runs()[2].totalTests, 3);
        QCOMPARE(f.runner.requestCount(), 0);
    }

    void startsOpenTheRunAfterTheReload()
    {
        ProjectReady f(R"({"runs":[]})");
        f.actions.insert(
            u"POST /api/load-testing/projects/p%2F1/runs"_s, FakeResponse::json(R"({"runId":"r9"})"));
        // Set after the first load, so r9 can only get into the list through the reload that
        // follows the start.
        f.runs = FakeResponse::json(R"({"runs":[{"id":"r9","status":"pending"}]})");
        QSignalSpy opened(&f.path, &NavPath::changed);
        // Runs at the moment the path changes, which checks the order: had the run been opened
        // before the reload ended, the list would still be empty here.
        connect(&f.path, &NavPath::changed, this, [&] {
            QCOMPARE(runIds(f.page.runs()), QStringList { u"r9"_s }); // listed before the page opens
        });
        QCoro::waitFor(f.page.startPytest());
        QCOMPARE(f.path.routes(), QVariantList { LoadTestRoute::run(u"r9"_s).toVariant() });
        QCOMPARE(Test::json(f.find("POST", "/api/load-testing/projects/p%2F1/runs").body),
            Test::json(R"({"testMode":"pytest"})"));
        QVERIFY(!f.page.starting());
    }

    void startsWithoutRunIdOrFailingOpenNothing()
    {
        ProjectReady f(R"({"runs":[]})");
        const QString run = u"POST /api/load-testing/projects/p%2F1/configs/c1/run"_s;
        // A reply naming no run opens nothing and says so; the reload lists a run it did start.
        for (const QByteArray &reply : { QByteArray(R"({"ok":true})"), QByteArray(R"({"runId":""})"),
                 QByteArray(R"({"runId":{}})"), QByteArray("[]") }) {
            f.actions.insert(run, FakeResponse::json(reply));
            f.runner.clearRequests();
            // Removes the previous pass's alert, so the checks below can't be met by an old one.
            f.page.actionError().clear();
            QCoro::waitFor(f.page.runConfig(f.page.configs().first()));
            QVERIFY(f.path.isEmpty());
            QVERIFY(!f.page.starting());
            // mid(5) cuts "POST " off the action key and leaves the raw path to search for.
            QCOMPARE(Test::json(f.find("POST", run.mid(5).toUtf8()).body), Test::json("{}"));
            QCOMPARE(f.count("GET", "/api/load-testing/projects/p%2F1/runs"), 1);
            QVERIFY(f.page.actionError().value());
            QCOMPARE(f.page.actionError().value()->title, u"Couldn't start the stress test"_s);
            QCOMPARE(f.page.actionError().value()->message, u"The runner didn't return a run ID."_s);
        }

        // When the runner refuses with an error of its own, its text becomes the message under the
        // same title.
        f.actions.insert(run, FakeResponse::json(R"({"error":"No endpoints"})", 422));
        QCoro::waitFor(f.page.runConfig(f.page.configs().first()));
        QCOMPARE(f.page.actionError().value()->title, u"Couldn't start the stress test"_s);
        QCOMPARE(f.page.actionError().value()->message, u"No endpoints"_s);
        QVERIFY(!f.page.canRun(f.page.configs()[1])); // no endpoints
        QVERIFY(f.page.canRun(f.page.configs()[0]));
    }

    void generatePytestSetsTheNotice()
    {
        ProjectReady f;
        const QString key = u"POST /api/load-testing/projects/p%2F1/generate-pytest"_s;
        f.actions.insert(key, FakeResponse::json(R"({"filePath":"tests\/load\/test_browse.py"})"));
        QCoro::waitFor(f.page.generatePytest(f.page.configs().first()));
        QCOMPARE(f.page.notice(), u"Wrote \u2068tests/load/test_browse.py\u2069"_s);
        QCOMPARE(Test::json(f.runner.lastRequest().body), Test::json(R"({"configId":"c1"})"));
        QVERIFY(!f.page.pytestBusy());
        // Without a filePath in the reply the notice falls back to a general wording.
        f.actions.insert(key, FakeResponse::json("{}"));
        QCoro::waitFor(f.page.generatePytest(f.page.configs().first()));
        QCOMPARE(f.page.notice(), u"Wrote a pytest file"_s);
        f.actions.insert(key, FakeResponse::json(R"({"error":"AI offline"})", 502));
        QCoro::waitFor(f.page.generatePytest(f.page.configs().first()));
        // A failure raises the alert and leaves the earlier notice as it was.
        QCOMPARE(f.page.notice(), u"Wrote a pytest file"_s);
        QCOMPARE(f.page.actionError().value()->title, u"Couldn't generate the pytest file"_s);
    }

    // The page edits its configuration list itself after generating, saving or deleting, and these
    // steps build on one another's result.
    void configsChangeOnlyByTheirOwnActions()
    {
        ProjectReady f;
        QSignalSpy edit(&f.page, &LoadProjectModel::editConfigRequested);
        // A generated configuration goes to the front and asks once for its editor to open.
        f.page.configGenerated(Test::decoded<LoadTestConfig>(R"({"id":"new"})"));
        QCOMPARE(configIds(f.page.configs()), (QStringList { u"new"_s, u"c1"_s, u"c2"_s }));
        QCOMPARE(edit.size(), 1);
        f.page.configSaved(Test::decoded<LoadTestConfig>(R"({"id":"c2","name":"Renamed"})"));
        QCOMPARE(f.page.configs()[2].name, Outside(u"Renamed"_s));
        // Saving an id that isn't listed adds nothing; it only replaces an entry already there.
        f.page.configSaved(Test::decoded<LoadTestConfig>(R"({"id":"gone"})"));
        QCOMPARE(f.page.configs().size(), 3);

        // Puts a second c1 in front, giving c1, new, c1, c2, so the deletion has two entries to
        // remove.
        f.page.configGenerated(Test::decoded<LoadTestConfig>(R"({"id":"c1"})"));
        QCoro::waitFor(f.page.deleteConfig(f.page.configs().first()));
        QCOMPARE(configIds(f.page.configs()), (QStringList { u"new"_s, u"c2"_s })); // every entry of the id
        QCOMPARE(f.runner.lastRequest().rawPath, QByteArray("/api/load-testing/configs/c1"));
        // Runs started from the deleted configuration, such as s1, stay listed.
        QCOMPARE(f.page.runs().size(), 5);
        f.actions.insert(
            u"DELETE /api/load-testing/configs/c2"_s, FakeResponse::json(R"({"error":"In use"})", 409));
        // After the deletion, index 1 is c2. The runner refuses with 409, so it must stay.
        QCoro::waitFor(f.page.deleteConfig(f.page.configs()[1]));
        QCOMPARE(f.page.configs().size(), 2);
        QCOMPARE(f.page.actionError().value()->title, u"Couldn't delete the config"_s);
    }

    void stopFailureShowsTheAlert()
    {
        ProjectReady f;
        f.actions.insert(
            u"POST /api/load-testing/runs/live/stop"_s, FakeResponse::json(R"({"error":"Gone"})", 404));
        QCoro::waitFor(f.page.stop(*f.page.active()));
        QCOMPARE(f.page.actionError().value()->title, u"Couldn't stop the run"_s);
        QCOMPARE(Test::json(f.runner.lastRequest().body), Test::json("{}"));
        // The status isn't changed ahead of the runner's answer, so a failed stop leaves the run
        // shown as running.
        QCOMPARE(f.page.runs()[2].status, u"running"_s);
    }

    void runsTableSortsInTheModel()
    {
        ProjectReady f;
        // The fixed clock is 12 seconds past the start of "live", which has no durationMs, so its
        // duration is counted from startedAt to now: 12.0s.
        LoadRunTableModel table(
            f.page, [] { return QDateTime(QDate(2026, 3, 1), QTime(12, 0, 12), Qt::UTC); });
        // Checks the model's structure and signals now and through the later sort, so it is
        // declared after the table it watches.
        QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(table.runAt(0)->id.key(), u"live"_s); // newest start first
        // Runs without a start time sort last.
        QCOMPARE(table.runAt(4)->startedAt, std::nullopt);
        QCOMPARE(table.index(0, LoadRunTableModel::Duration).data().toString(), u"12.0s"_s);
        // "live" has no testMode; its configId marks it as a stress run. The failed run further
        // down has neither and reads as pytest.
        QCOMPARE(table.index(0, LoadRunTableModel::Kind).data().toString(), u"Stress"_s);
        table.sort(LoadRunTableModel::Duration, Qt::DescendingOrder);
        // 125000 ms is 2m 5s, longer than the 12 seconds of "live" and the 1.5 of s1.
        QCOMPARE(table.runAt(0)->id.key(), u"f"_s);
        QCOMPARE(table.index(0, LoadRunTableModel::Duration).data().toString(), u"2m 5s"_s);
        // Passed over totalTests, tinted red for this failed run.
        QCOMPARE(table.index(0, LoadRunTableModel::Result).data().toString(), u"8/10"_s);
        QCOMPARE(
            table.index(0, LoadRunTableModel::Result).data(TestingRoles::Tint).toInt(), int(NamedColor::Red));
        QCOMPARE(table.index(0, LoadRunTableModel::Kind).data().toString(), u"pytest"_s);
        QCOMPARE(f.page.menuRun({ u"e"_s, u"s1"_s })->id.key(), u"s1"_s); // first in stored order
    }
};

// The moc include below is needed because a class with Q_OBJECT is defined in a source file and
// not in a header.
PELORIN_TEST(tst_LoadProjectModel)
#include "tst_LoadProjectModel.moc"
