/*
 * Drives AppTestingModel against a scripted runner and checks what it shows. Apart from the checks
 * on plain route values, a test scripts replies or holds requests under "METHOD /path" keys, calls
 * makeReady(), builds the model over the fixture's app model and calls start(). Replies arrive
 * through the event loop, so results are awaited with QTRY macros or QCoro::waitFor before
 * anything that depends on them is checked. Request counts stand in for loads: one GET of the
 * project list is one load. Tests of overlapping loads hold requests open and release them in a
 * chosen order.
 */
#include "AppModel/DeepLinks.h"
#include "AppTesting/AppTestProjectsTableModel.h"
#include "AppTesting/AppTestingModel.h"
#include "AppTestingFixture.h"
#include "JsonFixture.h"
#include "TestRegistry.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::json;

namespace {

// Shared by reply, held, isHeld, count and release, which all find a request by its exact text. An
// id in such a key is percent-encoded.
const QString projectsKey = u"GET /api/app-testing/projects"_s;

// Decoding an empty object leaves the other fields as the decoder sets them for missing keys, so a
// test states just the fields it is about.
AppTestProject projectNamed(const QString &id, const QString &name)
{
    AppTestProject project = Test::decoded<AppTestProject>(json("{}"));
    project.id = RowId::given(id);
    project.name = Outside(name);
    return project;
}

// Keeps the order of the list, so comparing the result checks sorting as well as membership.
QStringList idsOf(const QList<AppTestProject> &projects)
{
    QStringList ids;
    for (const AppTestProject &project : projects)
        ids.append(project.id.wire());
    return ids;
}

} // namespace

// The fixture is declared before the model in these tests, so the model, which is built on
// *f.model, is destroyed first. Keep that order. Test functions share no state, since a fixture
// lives only as long as its function.
class tst_AppTestingModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadReadsProjectsThenTheirTrends()
    {
        Test::AppTestingFixture f;
        // Four cases: "a" has enough runs for a trend, "b" has one run, "c" has five but is
        // archived, and "d/e" has a slash in its id.
        f.reply(projectsKey, R"({"projects":[
            {"id":"a","name":"A","totalRuns":2},
            {"id":"b","name":"B","totalRuns":1},
            {"id":"c","name":"C","totalRuns":5,"archived":true},
            {"id":"d/e","name":"D","totalRuns":3}]})");
        f.reply(u"GET /api/app-testing/analytics/sparklines/a"_s,
            R"({"sparkline":[{"passRate":0.5},{"passRate":0.75},{"runId":"r"},{"passRate":1}]})");
        // The slash must travel as %2F to stay within one path segment. The reply holds a string
        // where a list belongs, so it can't be read as a trend.
        f.reply(u"GET /api/app-testing/analytics/sparklines/d%2Fe"_s, R"({"sparkline":"no"})");
        f.makeReady();
        AppTestingModel model(*f.model);
        model.start();
        QTRY_COMPARE(model.loadState(), LoadState::loaded());
        // The archived "c" is still in projects(); leaving it out is the work of visible().
        QCOMPARE(idsOf(model.projects()), QStringList({ u"a"_s, u"b"_s, u"c"_s, u"d/e"_s }));
        // A run without its rate is left out of the trend.
        QTRY_COMPARE(model.sparklines().value(u"a"_s), (QList<double> { 0.5, 0.75, 1.0 }));
        // One run, or archived: no trend asked.
        QCOMPARE(f.count(u"GET /api/app-testing/analytics/sparklines/b"_s), 0);
        QCOMPARE(f.count(u"GET /api/app-testing/analytics/sparklines/c"_s), 0);
        // A trend that can't be read is never taken as none; a failed one keeps the one drawn.
        QVERIFY(!model.sparklines().contains(u"d/e"_s));
        // Scripting the same key again replaces the earlier reply, so the second load meets a 500
        // for a trend that is already drawn.
        f.reply(u"GET /api/app-testing/analytics/sparklines/a"_s, R"({"error":"trend broke"})", 500);
        QCoro::waitFor(model.load());
        QCOMPARE(model.sparklines().value(u"a"_s), (QList<double> { 0.5, 0.75, 1.0 }));
    }

    void trendsStopAtForty()
    {
        Test::AppTestingFixture f;
        QByteArray projects = "{\"projects\":[";
        // Projects p0 to p40 all have two runs and so qualify for a trend. The comma goes before
        // every entry but the first, to keep the JSON valid.
        for (int i = 0; i < 41; ++i)
            projects
                += (i ? "," : "") + QByteArray("{\"id\":\"p") + QByteArray::number(i) + "\",\"totalRuns\":2}";
        f.reply(projectsKey, projects + "]}");
        // p40 gets a reply too, so its absence below comes from the limit and not from a failed
        // request.
        for (int i = 0; i < 41; ++i)
            f.reply(
                u"GET /api/app-testing/analytics/sparklines/p"_s + QString::number(i), R"({"sparkline":[]})");
        f.makeReady();
        AppTestingModel model(*f.model);
        model.start();
        // An empty sparkline still makes an entry, so forty empty lists count as forty.
        QTRY_COMPARE(model.sparklines().size(), 40);
        // The limit follows the runner's order: the last project in the list is the one without a
        // trend.
        QVERIFY(!model.sparklines().contains(u"p40"_s));
    }

    void aFailedReloadKeepsTheRows()
    {
        Test::AppTestingFixture f;
        f.reply(projectsKey, R"({"projects":[{"id":"a"}]})");
        f.makeReady();
        AppTestingModel model(*f.model);
        model.start();
        QTRY_COMPARE(model.projects().size(), 1);
        // With the runner closed the reload gets no answer at all, which is a different failure
        // from an error reply.
        f.runner.close();
        QCoro::waitFor(model.load());
        QCOMPARE(model.loadState(),
            LoadState::failed(ShownText::ours(
                u"The runner isn't responding. It may be restarting; try again in a moment."_s)));
        QCOMPARE(model.projects().size(), 1);
    }

    // Read as none, a list of the wrong shape would say there are no projects.
    void aReplyOfTheWrongShapeFailsTheLoad()
    {
        Test::AppTestingFixture f;
        // An object stands where the list belongs: valid JSON, but not a project list.
        f.reply(projectsKey, R"({"projects":{"a":1}})");
        f.makeReady();
        AppTestingModel model(*f.model);
        model.start();
        QTRY_COMPARE(
            model.loadState(), LoadState::failed(ShownText::ours(u"The runner's reply couldn't be read."_s)));
        QVERIFY(model.projects().isEmpty());
    }

    void theNewestStartedLoadWins()
    {
        Test::AppTestingFixture f;
        // A held request stays open until it is released, which lets the test answer two loads in
        // reverse order.
        f.held.insert(projectsKey);
        f.makeReady();
        AppTestingModel model(*f.model);
        model.start();
        QTRY_VERIFY(f.isHeld(projectsKey));
        model.refresh();
        // Both loads must be in flight before either is answered. Held requests are numbered by
        // arrival: 0 is the one from start(), 1 the one from refresh().
        QTRY_COMPARE(f.runner.heldCount(), 2);
        QVERIFY(f.runner.release(1, Test::FakeResponse::json(R"({"projects":[{"id":"new"}]})")));
        QTRY_COMPARE(idsOf(model.projects()), QStringList { u"new"_s });
        // Created after the newer rows are in, so it records only what the older reply causes.
        QSignalSpy changed(&model, &AppTestingModel::projectsChanged);
        QVERIFY(f.runner.release(0, Test::FakeResponse::json(R"({"projects":[{"id":"old"}]})")));
        QTest::qWait(100); // the older reply arrives and must change nothing
        QCOMPARE(changed.size(), 0);
        QCOMPARE(idsOf(model.projects()), QStringList { u"new"_s });
    }

    void aNewerLoadDropsTheOlderLoadsTrends()
    {
        const QString trendKey = u"GET /api/app-testing/analytics/sparklines/a"_s;
        Test::AppTestingFixture f;
        f.reply(projectsKey, R"({"projects":[{"id":"a","totalRuns":2}]})");
        // Only the trend is held. The project list is answered at once, so both loads get as far
        // as asking for their trend.
        f.held.insert(trendKey);
        f.makeReady();
        AppTestingModel model(*f.model);
        model.start();
        QTRY_VERIFY(f.isHeld(trendKey));
        model.refresh();
        QTRY_COMPARE(f.runner.heldCount(), 2);
        QTRY_VERIFY(!f.runner.isHeldOpen(0)); // the older load's trend request is cancelled
        // The cancelled request keeps its number, so 1 is still the newer load's.
        QVERIFY(f.runner.release(1, Test::FakeResponse::json(R"({"sparkline":[{"passRate":0.5}]})")));
        QTRY_COMPARE(model.sparklines().value(u"a"_s), QList<double> { 0.5 });
        // A different rate, 0.1, would show at once if the older trend were taken.
        QVERIFY(f.runner.release(0, Test::FakeResponse::json(R"({"sparkline":[{"passRate":0.1}]})")));
        QCOMPARE(model.sparklines().value(u"a"_s), QList<double> { 0.5 });
    }

    void finishedRunsReload_data()
    {
        QTest::addColumn<QByteArray>("event");
        // Project list requests expected from start() and the event together: 1 means the event
        // caused no reload, 2 that it caused one.
        QTest::addColumn<int>("loads");
        QTest::newRow("running") << QByteArray(
            R"({"type":"app_test_progress","runId":"r","status":"running"})")
                                 << 1;
        QTest::newRow("completed") << QByteArray(
            R"({"type":"app_test_progress","runId":"r","status":"completed"})")
                                   << 2;
        QTest::newRow("failed") << QByteArray(R"({"type":"app_test_progress","runId":"r","status":"failed"})")
                                << 2;
        QTest::newRow("stopped") << QByteArray(
            R"({"type":"app_test_progress","runId":"r","status":"stopped"})")
                                 << 2;
        // The status alone would count as finished; the type must match as well.
        QTest::newRow("other type") << QByteArray(R"({"type":"browser_test_progress","status":"completed"})")
                                    << 1;
        QTest::newRow("no status") << QByteArray(R"({"type":"app_test_progress","runId":"r"})") << 1;
    }
    void finishedRunsReload()
    {
        QFETCH(QByteArray, event);
        QFETCH(int, loads);
        Test::AppTestingFixture f;
        f.reply(projectsKey, R"({"projects":[]})");
        f.makeReady();
        AppTestingModel model(*f.model);
        model.start();
        // The first load's request has to be counted before the event is sent, so that later ones
        // can be put down to events.
        QTRY_COMPARE(f.count(projectsKey), 1);
        f.pushEvent(event);
        // A marker event after it: once it reloads, everything before it was taken.
        f.pushEvent(R"({"type":"app_test_progress","runId":"m","status":"stopped"})");
        // The marker adds one load: "running" ends at 1 + 1 = 2, "completed" at 2 + 1 = 3.
        QTRY_COMPARE(f.count(projectsKey), loads + 1);
    }

    void droppedEventsReloadOnce()
    {
        Test::AppTestingFixture f;
        f.reply(projectsKey, R"({"projects":[]})");
        f.held.insert(projectsKey);
        f.makeReady();
        AppTestingModel model(*f.model);
        model.start();
        QTRY_VERIFY(f.isHeld(projectsKey));
        // The first finished run reloads, and while that reload waits, 300 more events arrive.
        f.pushEvent(R"({"type":"app_test_progress","runId":"r","status":"completed"})");
        QTRY_COMPARE(f.runner.heldCount(), 2);
        // Read once the finished run's reload is waiting, so the count to reach is this plus the
        // 300 step events and the closing log event, 301 in all.
        const qint64 received = f.model->events().eventCount();
        for (int i = 0; i < 300; ++i)
            f.pushEvent(R"({"type":"app_test_step_progress","runId":"r","scenarioIndex":0,"stepIndex":1})");
        f.pushEvent(R"({"type":"log","message":"last"})");
        // Every event must have reached the stream, and so overflowed the held subscriber, before
        // the reloads are let go.
        QTRY_COMPARE_WITH_TIMEOUT(f.model->events().eventCount(), received + 301, 30'000);
        // Without this the next load would be held too. The two requests already waiting still
        // need their own release.
        f.held.clear();
        QVERIFY(f.release(projectsKey, R"({"projects":[]})"));
        QVERIFY(f.release(projectsKey, R"({"projects":[]})"));
        // Three loads: the one from start(), the finished run's reload, and a single one for all
        // the dropped events together.
        QTRY_COMPARE(f.count(projectsKey), 3);
        // Proves that no further reload follows.
        QTest::qWait(50);
        QCOMPARE(f.count(projectsKey), 3);
    }

    void deepLinksReplaceThePath()
    {
        Test::AppTestingFixture f;
        f.reply(projectsKey, R"({"projects":[]})");
        f.makeReady();
        // Set before the model exists, so start() has to pick up a link that is already waiting.
        f.model->deepLinks().setId(DeepLinks::Target::AppTestReport, u"r/1"_s);
        AppTestingModel model(*f.model);
        // Gives the path something to lose: a link replaces the routes and doesn't add to them.
        model.path().setRoutes({ AppTestRoute::analytics().toVariant() });
        model.start();
        // Taking a link clears it, so it can't open a second time.
        QCOMPARE(f.model->deepLinks().id(DeepLinks::Target::AppTestReport), std::nullopt);
        // A report opens on top of its run, so going back from it leads to the run.
        QCOMPARE(model.path().routes(),
            (QVariantList {
                AppTestRoute::run(u"r/1"_s).toVariant(), AppTestRoute::report(u"r/1"_s).toVariant() }));
        // Once started, the model follows a new link within the setId call itself, so nothing is
        // awaited here.
        f.model->deepLinks().setId(DeepLinks::Target::AppTestRun, u"r2"_s);
        QCOMPARE(model.path().routes(), QVariantList { AppTestRoute::run(u"r2"_s).toVariant() });
        QCOMPARE(f.model->deepLinks().id(DeepLinks::Target::AppTestRun), std::nullopt);
    }

    void deleteDropsTheSelectionAndReloads()
    {
        Test::AppTestingFixture f;
        f.reply(projectsKey, R"({"projects":[{"id":"a/b","name":"Shop"},{"id":"c"}]})");
        f.reply(u"DELETE /api/app-testing/projects/a%2Fb"_s, "{}");
        f.makeReady();
        AppTestingModel model(*f.model);
        model.start();
        QTRY_COMPARE(model.projects().size(), 2);
        model.setSelection({ u"a/b"_s, u"c"_s });
        QCoro::waitFor(model.remove(model.projects()[0]));
        // Only the deleted id leaves the selection; "c" stays selected.
        QCOMPARE(model.selection(), QSet<QString> { u"c"_s });
        // U+2068 and U+2069 isolate the project's name, so a right-to-left name can't reorder the
        // words around it.
        QCOMPARE(model.toast().text(), u"Deleted \u2068Shop\u2069"_s);
        // One load from start() and one after the delete.
        QCOMPARE(f.count(projectsKey), 2);
        QCOMPARE(model.actionError(), std::nullopt);
    }

    void failedActionsShowOneLineAndDoNotReload()
    {
        Test::AppTestingFixture f;
        f.reply(projectsKey, R"({"projects":[{"id":"a","isPinned":false}]})");
        f.reply(u"POST /api/app-testing/projects/a/pin"_s, R"({"error":"Pinning is off"})", 409);
        f.makeReady();
        AppTestingModel model(*f.model);
        model.start();
        QTRY_COMPARE(model.projects().size(), 1);
        QCoro::waitFor(model.toggle(model.projects()[0], u"pin"_s));
        // The runner's own error text is the line shown.
        QCOMPARE(model.actionError(), u"Pinning is off"_s);
        QCOMPARE(f.lastBody(u"POST /api/app-testing/projects/a/pin"_s), json("{}"));
        QCOMPARE(f.count(projectsKey), 1);
        // The flag isn't flipped ahead of the runner's answer, so a refused pin leaves the row as
        // it was loaded.
        QVERIFY(!model.projects()[0].isPinned);
    }

    void visibleFiltersSortsAndPinsFirst()
    {
        Test::AppTestingFixture f;
        f.reply(projectsKey, R"({"projects":[
            {"id":"1","name":"alpha","githubRepo":"o/zeta","lastTestedAt":"2026-01-01T00:00:00Z"},
            {"id":"2","name":"Beta","githubRepo":"o/b","description":"checkout","lastTestedAt":"2026-01-03T00:00:00Z"},
            {"id":"3","name":"gamma","githubRepo":"o/c","isPinned":true},
            {"id":"4","name":"delta","archived":true,"lastTestedAt":"2026-01-05T00:00:00Z"},
            {"id":"5","name":"eps","totalRuns":9,"lastTestedAt":"2026-01-02T00:00:00Z"}]})");
        f.makeReady();
        AppTestingModel model(*f.model);
        AppTestProjectsTableModel rows(model, [] { return QDateTime::currentDateTimeUtc(); });
        // Watches the table model through every later sort, filter and search, and fails the test
        // if its signals and rows disagree.
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.start();
        QTRY_COMPARE(model.projects().size(), 5);
        // The order before any sort is latest tested first: "2" (3 January), "5" (2 January), "1"
        // (1 January). "3" leads because it is pinned, though it has no date, and the archived "4"
        // is left out.
        QCOMPARE(idsOf(model.visible()), QStringList({ u"3"_s, u"2"_s, u"5"_s, u"1"_s }));
        QCOMPARE(rows.rowCount(), 4);
        // Sorting the table reorders the model's own visible(), so both keep one order.
        rows.sort(AppTestProjectsTableModel::ProjectColumn, Qt::AscendingOrder);
        // After the pinned "3" come alpha, Beta, eps. Names compare without regard to case;
        // otherwise "Beta" would precede "alpha".
        QCOMPARE(idsOf(model.visible()), QStringList({ u"3"_s, u"1"_s, u"2"_s, u"5"_s }));
        rows.sort(AppTestProjectsTableModel::ProjectColumn, Qt::DescendingOrder);
        QCOMPARE(idsOf(model.visible()).first(), u"3"_s);
        model.setShowArchived(true);
        QVERIFY(idsOf(model.visible()).contains(u"4"_s));
        QCOMPARE(model.subtitle(), u"5 projects"_s);
        model.setShowArchived(false);
        QCOMPARE(model.subtitle(), u"4 projects · 1 archived"_s);
        // Matches "o/zeta", the repository of "1", whatever the case. No name contains it.
        model.setSearch(u"ZET"_s);
        QCOMPARE(idsOf(model.visible()), QStringList { u"1"_s });
        model.setSearch(u"checkout"_s); // only in a description
        QVERIFY(model.visible().isEmpty());
        QCOMPARE(rows.rowCount(), 0);
    }

    // A project's environments are the runner's: a project of thousands holds a bounded start of
    // their names in its cell, each isolated, never the whole list.
    void theEnvironmentsCellHoldsABoundedStart()
    {
        QStringList environments;
        for (int i = 0; i < 5000; ++i)
            environments.append(QStringLiteral("{\"name\":\"env%1\",\"url\":\"https://e.test\"}").arg(i));
        Test::AppTestingFixture f;
        f.reply(projectsKey,
            QStringLiteral("{\"projects\":[{\"id\":\"1\",\"name\":\"alpha\",\"environments\":[%1]}]}")
                .arg(environments.join(u','))
                .toUtf8());
        f.makeReady();
        AppTestingModel model(*f.model);
        AppTestProjectsTableModel rows(model, [] { return QDateTime::currentDateTimeUtc(); });
        model.start();
        QTRY_COMPARE(rows.rowCount(), 1);
        const QString cell = rows.index(0, AppTestProjectsTableModel::EnvironmentsColumn).data().toString();
        // All 5000 names, with two isolates each and separators, would come to nearly 54,000
        // characters.
        QVERIFY2(cell.size() < 2000, qPrintable(QString::number(cell.size())));
        QVERIFY2(cell.startsWith(u"\u2068env0\u2069, \u2068env1\u2069"_s), qPrintable(cell.left(40)));
    }

    void subtitleCountsActiveAndArchived()
    {
        Test::AppTestingFixture f;
        f.reply(projectsKey,
            R"({"projects":[{"id":"1","archived":true},{"id":"2","archived":true},{"id":"3"}]})");
        f.makeReady();
        AppTestingModel model(*f.model);
        model.start();
        QTRY_COMPARE(model.projects().size(), 3);
        // Archived projects are counted apart while hidden, and a count of one takes the singular.
        QCOMPARE(model.subtitle(), u"1 project · 2 archived"_s);
        model.setShowArchived(true);
        QCOMPARE(model.subtitle(), u"3 projects"_s);
    }

    void selectionAndCellRules()
    {
        Test::AppTestingFixture f;
        f.reply(
            projectsKey, R"({"projects":[{"id":"1","environments":[{"name":"p","url":"u"}]},{"id":"2"}]})");
        f.makeReady();
        AppTestingModel model(*f.model);
        model.start();
        QTRY_COMPARE(model.projects().size(), 2);
        QCOMPARE(model.selectedProject(), std::nullopt);
        model.setSelection({ u"2"_s, u"1"_s });
        QCOMPARE(model.selectedProject(), std::nullopt);
        // A set has no order of its own, so the first is decided by the project list: "1" comes
        // before "2" there.
        QCOMPARE(model.firstOf(model.selection())->id.wire(), u"1"_s);
        // An id that matches no loaded project may stay in the selection but yields no project.
        model.setSelection({ u"gone"_s });
        QCOMPARE(model.selectedProject(), std::nullopt);

        AppTestProject scheduled = projectNamed(u"s"_s, u"S"_s);
        // Enabled with no cron expression: there is nothing to describe, so the label is just
        // "On".
        scheduled.scheduleEnabled = true;
        QCOMPARE(AppTestingModel::scheduleLabel(scheduled), u"On"_s);
        // Minute 0, hour 9, any day and month, weekday 1, which is Monday.
        scheduled.scheduleCron = Outside(u"0 9 * * 1"_s);
        QCOMPARE(AppTestingModel::scheduleLabel(scheduled), u"Weekly on Monday"_s);
        // An expression without a wording of its own is shown as it came.
        scheduled.scheduleCron = Outside(u"5 5 * * *"_s);
        QCOMPARE(AppTestingModel::scheduleLabel(scheduled), u"5 5 * * *"_s);
        QCOMPARE(AppTestingModel::trendTint({}), NamedColor::Green);
        // The last rate decides: the average of 0.2 and 0.9 is 0.55, yet the tint is green. 0.9
        // itself still counts as green and 0.89 doesn't.
        QCOMPARE(AppTestingModel::trendTint({ 0.2, 0.9 }), NamedColor::Green);
        QCOMPARE(AppTestingModel::trendTint({ 0.89 }), NamedColor::Orange);
        // NaN compares false with any threshold, so it must land on orange and not pass as a good
        // rate.
        QCOMPARE(AppTestingModel::trendTint({ std::nan("") }), NamedColor::Orange);
        scheduled.githubRepo = Outside(u"o/r"_s);
        QCOMPARE(AppTestingModel::repositoryURL(scheduled), QUrl(u"https://github.com/o/r"_s));
        // "%zz" is no valid percent-encoding, so no URL is offered.
        scheduled.githubRepo = Outside(u"bad%zz"_s);
        QCOMPARE(AppTestingModel::repositoryURL(scheduled), std::nullopt);
    }

    void savedAndStartedProjectsOpen()
    {
        Test::AppTestingFixture f;
        f.reply(projectsKey, R"({"projects":[{"id":"n","name":"New"}]})");
        f.makeReady();
        AppTestingModel model(*f.model);
        model.start();
        QTRY_COMPARE(model.projects().size(), 1);
        // An id that isn't in the list after the reload opens nothing.
        QCoro::waitFor(model.projectCreated(u"missing"_s));
        QVERIFY(model.path().isEmpty());
        QCoro::waitFor(model.projectCreated(u"n"_s));
        QCOMPARE(model.path().routes(),
            QVariantList { AppTestRoute::projectRuns(model.projects()[0]).toVariant() });
        // The run is added on top of the project's runs, and its route carries the project's name
        // and id.
        model.runStarted(model.projects()[0], u"r9"_s);
        QCOMPARE(model.path().routes(),
            (QVariantList { AppTestRoute::projectRuns(model.projects()[0]).toVariant(),
                AppTestRoute::run(u"r9"_s, Outside(u"New"_s), u"n"_s).toVariant() }));
    }

    void routesAreValues()
    {
        AppTestProject a = projectNamed(u"p"_s, u"P"_s);
        AppTestProject b = a;
        // Same id, different run count: a route compares the whole project it carries.
        b.totalRuns = 3;
        QVERIFY(AppTestRoute::projectRuns(a) != AppTestRoute::projectRuns(b));
        // A run without a name differs from a run whose name is empty.
        QVERIFY(AppTestRoute::run(u"r"_s) != AppTestRoute::run(u"r"_s, Outside()));
        QCOMPARE(AppTestRoute::analytics(), AppTestRoute::analytics());
        // Equal routes must hash alike, or sets and hash tables would miss them.
        QCOMPARE(qHash(AppTestRoute::compare(u"p"_s, u"a"_s, u"b"_s)),
            qHash(AppTestRoute::compare(u"p"_s, u"a"_s, u"b"_s)));
        // The order of the two compared runs is part of the route.
        QVERIFY(
            AppTestRoute::compare(u"p"_s, u"a"_s, u"b"_s) != AppTestRoute::compare(u"p"_s, u"b"_s, u"a"_s));
    }
};

// The class is declared in a .cpp, so the moc output for its Q_OBJECT has to be included here as
// well.
PELORIN_TEST(tst_AppTestingModel)
#include "tst_AppTestingModel.moc"
