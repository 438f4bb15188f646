#include "AppModel/DeepLinks.h"
#include "JsonFixture.h"
#include "ListReplies.h"
#include "LoadTesting/LoadTestingModel.h"
#include "LoadTesting/LoadTestingTables.h"
#include "LoadTestingFixture.h"
#include "SettleRequests.h"
#include "TestRegistry.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeRequest;
using Test::FakeResponse;

namespace {

// "api" first in reply order and never run; "web" archived; "shop" ran last.
const QByteArray loadProjects = R"({"projects":[
  {"id":"api","name":"API","targetUrl":"https:\/\/Staging.example.com","testMode":"builtin","totalRuns":0},
  {"id":"web","name":"Web","archived":true,"lastRunAt":"2026-01-01T00:00:00Z","totalRuns":4},
  {"id":"shop","name":"Shop","workingDir":"shop","lastRunAt":"2026-02-01T00:00:00Z","totalRuns":9}
]})";

QByteArray progress(const QByteArray &project, const QByteArray &status)
{
    return R"({"type":"load_test_progress","runId":"r","projectId":")" + project + R"(","status":")" + status
        + R"("})";
}

struct LoadReady : Test::LoadTestingFixture
{
    LoadTestingModel page { *model };
    LoadReady()
    {
        projects = FakeResponse::json(loadProjects);
        makeReady();
        page.start();
        QTRY_COMPARE(page.loadState(), LoadState::loaded());
        runner.clearRequests();
    }
};

} // namespace

class tst_LoadTestingModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void loadListsProjectsInReplyOrderAndKeepsThemOnFailure()
    {
        LoadReady f;
        QCOMPARE(Test::idsOf(f.page.projects()), (QStringList { u"api"_s, u"web"_s, u"shop"_s }));
        QCOMPARE(f.page.loadState(), LoadState::loaded());
        f.projects = FakeResponse::json(R"({"error":"Runner broke"})", 500);
        QCoro::waitFor(f.page.reload());
        QCOMPARE(f.page.loadState(), Test::failedShowing(u"Runner broke"_s));
        QCOMPARE(f.page.projects().size(), 3);
        const FakeRequest request = f.runner.lastRequest();
        QCOMPARE(request.queryValue(u"limit"_s), u"200"_s);
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer session-token"));
    }

    void repliesOfTheWrongShapeFailTheLoad_data()
    {
        QTest::addColumn<QByteArray>("reply");
        Test::addWrongShapeListRows("projects");
    }
    void repliesOfTheWrongShapeFailTheLoad()
    {
        QFETCH(QByteArray, reply);
        LoadReady f;
        f.projects = FakeResponse::json(reply);
        QCoro::waitFor(f.page.reload());
        QCOMPARE(f.page.loadState(), Test::failedShowing(u"The runner's reply couldn't be read."_s));
        QCOMPARE(f.page.projects().size(), 3); // what was shown stays
    }

    void visibleRowsFollowArchivedSearchAndSort()
    {
        LoadReady f;
        QCOMPARE(
            Test::idsOf(f.page.visible()), (QStringList { u"shop"_s, u"api"_s })); // last run, newest first
        QCOMPARE(f.page.subtitle(), u"2 projects"_s);
        f.page.setShowArchived(true);
        QCOMPARE(Test::idsOf(f.page.visible()), (QStringList { u"shop"_s, u"web"_s, u"api"_s }));
        f.page.setSort({ LoadTestingModel::SortKey::LastRun, Qt::AscendingOrder });
        QCOMPARE(Test::idsOf(f.page.visible()).first(), u"api"_s); // never run: oldest
        f.page.setSearch(u"staging"_s); // the target URL, any case
        QCOMPARE(Test::idsOf(f.page.visible()), QStringList { u"api"_s });
        f.page.setSearch(u"SHO"_s);
        QCOMPARE(Test::idsOf(f.page.visible()), QStringList { u"shop"_s });
        f.page.setSearch(u"zzz"_s);
        QVERIFY(f.page.visible().isEmpty());
        QCOMPARE(f.page.emptyTitle(), u"No Matches"_s);
        QCOMPARE(f.page.emptyDescription(), u"No project matches “\u2068zzz\u2069”."_s);
        // A right-to-left search keeps our words in their order around it.
        f.page.setSearch(u"שלום"_s);
        QCOMPARE(f.page.emptyDescription(), u"No project matches “\u2068שלום\u2069”."_s);
        f.page.setSearch(u"zzz"_s);
        QVERIFY(!f.page.offersNewProject());
        QCOMPARE(f.page.subtitle(), u"2 projects"_s); // counts ignore the search and the switch
        QCOMPARE(f.page.menuProject({ u"shop"_s, u"api"_s })->id.key(), u"api"_s); // first in reply order
        QVERIFY(!f.page.menuProject({ u"gone"_s }));
    }

    void tableSortsInTheModelAndPaintsSpinnersFromEvents()
    {
        LoadReady f;
        LoadProjectTableModel table(
            f.page, [] { return QDateTime(QDate(2026, 2, 1), QTime(0, 0, 20), Qt::UTC); });
        QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(table.rowCount(), 2);
        QCOMPARE(table.index(0, LoadProjectTableModel::LastRun).data().toString(), u"just now"_s);
        QCOMPARE(table.index(1, LoadProjectTableModel::LastRun).data().toString(), u"—"_s);
        QCOMPARE(table.index(1, LoadProjectTableModel::Target).data().toString(),
            u"https://Staging.example.com"_s);
        QCOMPARE(table.index(0, LoadProjectTableModel::Target).data().toString(), u"—"_s);
        QCOMPARE(table.index(1, LoadProjectTableModel::Mode).data(TestingRoles::Tint).toInt(),
            int(NamedColor::Purple));
        table.sort(LoadProjectTableModel::Runs, Qt::AscendingOrder);
        QCOMPARE(table.projectAt(0)->id.key(), u"api"_s);
        QCOMPARE(table.sortColumn(), int(LoadProjectTableModel::Runs));
        table.sort(LoadProjectTableModel::Mode, Qt::DescendingOrder); // not sortable
        QCOMPARE(table.sortColumn(), int(LoadProjectTableModel::Runs));

        QSignalSpy redrawn(&table, &QAbstractItemModel::dataChanged);
        f.pushEvent(R"({"type":"stress_test_progress","runId":"r","projectId":"shop","status":"Completed"})");
        QTRY_VERIFY(f.page.running().contains(u"shop"_s)); // another letter case is not finished
        QVERIFY(!redrawn.isEmpty());
        QVERIFY(table.index(table.rowOf(u"shop"_s), 0).data(TestingRoles::Busy).toBool());
        QVERIFY(!f.page.canDelete(*f.page.menuProject({ u"shop"_s })));
        QCOMPARE(f.runner.requestCount(), 0); // running events do not reload
    }

    void terminalEventsClearRunningAndReload_data()
    {
        QTest::addColumn<QByteArray>("status");
        for (const char *status :
            { "completed", "failed", "stopped", "passed", "error", "skipped", "cancelled", "timed_out" })
            QTest::newRow(status) << QByteArray(status);
    }
    void terminalEventsClearRunningAndReload()
    {
        QFETCH(QByteArray, status);
        LoadReady f;
        f.pushEvent(R"({"type":"load_test_progress","runId":"r","projectId":"api","status":"running"})");
        QTRY_VERIFY(f.page.running().contains(u"api"_s));
        f.pushEvent(progress("api", status));
        QTRY_COMPARE(f.count("GET", "/api/load-testing/projects"), 1);
        QVERIFY(f.page.running().isEmpty());
        // A terminal status for a project not marked still reloads.
        f.pushEvent(progress("shop", status));
        QTRY_COMPARE(f.count("GET", "/api/load-testing/projects"), 2);
    }

    void eventsWithoutProjectOrStatusChangeNothing()
    {
        LoadReady f;
        f.pushEvent(R"({"type":"load_test_progress","status":"running"})");
        f.pushEvent(R"({"type":"load_test_progress","projectId":"api","status":{"v":1}})");
        f.pushEvent(R"({"type":"run_progress","projectId":"api","status":"completed"})");
        f.pushEvent(R"({"type":"stress_test_progress","projectId":"marker","status":"running"})");
        QTRY_VERIFY(f.page.running().contains(u"marker"_s));
        QCOMPARE(f.page.running().size(), 1);
        QCOMPARE(f.runner.requestCount(), 0);
    }

    void eventsDroppedWhileBusyReloadOnce()
    {
        LoadReady f;
        f.held.insert(u"projects"_s);
        f.pushEvent(progress("api", "completed")); // the listener waits for this reload
        QTRY_COMPARE(f.runner.heldCount(), 1);
        const qint64 before = f.model->events().eventCount();
        for (int i = 0; i < 300; ++i)
            f.pushEvent(progress("web", "running"));
        QTRY_COMPARE(f.model->events().eventCount(), before + 300);
        f.held.clear();
        f.runner.release(0, FakeResponse::json(loadProjects));
        // The events past the subscription's 256 are gone; one more load brings back what they said.
        QTRY_COMPARE(f.count("GET", "/api/load-testing/projects"), 2);
        QTRY_VERIFY(f.page.running().contains(u"web"_s));
        QCOMPARE(f.count("GET", "/api/load-testing/projects"), 2);
    }

    void aLostEndClearsItsMarkOnTheReloadAfterDroppedEvents()
    {
        LoadReady f;
        // api's run has ended, web's still runs, shop's runs cannot be read; gone is no longer listed.
        f.projectRuns.insert(u"api"_s,
            FakeResponse::json(
                R"({"runs":[{"id":"a1","status":"completed"},{"id":"a0","status":"failed"}]})"));
        f.projectRuns.insert(u"web"_s,
            FakeResponse::json(
                R"({"runs":[{"id":"w1","status":"completed"},{"id":"w2","status":"running"}]})"));
        f.projectRuns.insert(u"shop"_s, FakeResponse::json(R"({"error":"boom"})", 500));
        for (const char *project : { "api", "web", "shop", "gone" })
            f.pushEvent(progress(project, "running"));
        QTRY_COMPARE(f.page.running().size(), 4);
        QCOMPARE(f.runner.requestCount(), 0); // a load with marks but nothing dropped reads no runs

        f.held.insert(u"projects"_s);
        f.pushEvent(progress("other", "completed")); // the listener waits for this reload
        QTRY_COMPARE(f.runner.heldCount(), 1);
        const qint64 before = f.model->events().eventCount();
        f.pushEvent(progress("api", "completed")); // lost with the oldest
        for (int i = 0; i < 300; ++i)
            f.pushEvent(R"({"type":"run_progress","runId":"x"})");
        QTRY_COMPARE(f.model->events().eventCount(), before + 301);
        f.held.clear();
        f.runner.release(0, FakeResponse::json(loadProjects));

        // The marks are read one after another, in no set order: the marks left are known once every
        // read is answered, not when the two lost ones are gone (a read may not have been sent yet).
        QVERIFY(Test::settleRequests({ &f.runner }));
        QCOMPARE(f.page.running(), (QSet<QString> { u"web"_s, u"shop"_s }));
        for (const char *project : { "api", "web", "shop" })
            QCOMPARE(f.count("GET", "/api/load-testing/projects/" + QByteArray(project) + "/runs"), 1);
        QCOMPARE(f.count("GET", "/api/load-testing/projects/gone/runs"), 0);
    }

    // A run's end event is lost, to a dropped socket or otherwise: connected again, and on Refresh,
    // the list asks the runner about each mark, and only the run that still runs keeps its spinner.
    void aLostEndClearsItsMarkWhenTheStreamIsBackAndOnRefresh_data()
    {
        QTest::addColumn<bool>("reconnect");
        QTest::newRow("socket dropped around the end") << true;
        QTest::newRow("refresh") << false;
    }
    void aLostEndClearsItsMarkWhenTheStreamIsBackAndOnRefresh()
    {
        QFETCH(bool, reconnect);
        LoadReady f;
        f.pushEvent(progress("api", "running"));
        f.pushEvent(progress("shop", "running"));
        QTRY_COMPARE(f.page.running().size(), 2);
        f.projectRuns.insert(u"shop"_s, FakeResponse::json(R"({"runs":[{"id":"s1","status":"running"}]})"));
        f.projectRuns.insert(u"api"_s, FakeResponse::json(R"({"runs":[{"id":"a1","status":"completed"}]})"));
        if (reconnect)
            f.dropEvents([&] { f.pushEvent(progress("api", "completed")); }); // heard by nobody
        else
            f.page.refresh();
        QTRY_COMPARE(f.page.running(), QSet<QString> { u"shop"_s });
        QCOMPARE(f.count("GET", "/api/load-testing/projects"), 1);
        QCOMPARE(f.count("GET", "/api/load-testing/projects/api/runs"), 1);
        // Runs that can't be read tell nothing: the mark stays, never taken for a run that ended.
        f.projectRuns.insert(u"shop"_s, FakeResponse::json(R"({"items":[]})"));
        f.page.refresh();
        QTRY_COMPARE(f.count("GET", "/api/load-testing/projects/shop/runs"), 2);
        QVERIFY(Test::settleRequests({ &f.runner }));
        QCOMPARE(f.page.running(), QSet<QString> { u"shop"_s });
    }

    void newestLoadWinsAndAwaitingReloadAwaitsIt()
    {
        LoadReady f;
        f.held.insert(u"projects"_s);
        bool firstDone = false;
        auto first = [](LoadTestingModel &page, bool &done) -> QCoro::Task<> {
            co_await page.reload();
            done = true;
        }(f.page, firstDone);
        QTRY_COMPARE(f.runner.heldCount(), 1);
        f.held.clear();
        f.projects = FakeResponse::json(R"({"projects":[{"id":"newest"}]})");
        bool secondDone = false;
        auto second = [](LoadTestingModel &page, bool &done) -> QCoro::Task<> {
            co_await page.reload();
            done = true;
        }(f.page, secondDone);
        QTRY_VERIFY(secondDone);
        QTRY_VERIFY(firstDone); // the first waiter ended with the newest load
        QCOMPARE(Test::idsOf(f.page.projects()), QStringList { u"newest"_s });
        f.runner.release(0, FakeResponse::json(R"({"projects":[{"id":"stale"}]})"));
        QTest::qWait(50); // the stale reply changes nothing meanwhile
        QCOMPARE(Test::idsOf(f.page.projects()), QStringList { u"newest"_s });
        QCOMPARE(f.page.loadState(), LoadState::loaded());
    }

    void pendingRunReplacesTheStackAndIsCleared()
    {
        Test::LoadTestingFixture f;
        f.makeReady();
        f.model->deepLinks().setId(DeepLinks::Target::LoadTestRun, u"r/1"_s);
        LoadTestingModel page(*f.model);
        page.openProject(u"api"_s);
        page.start();
        QCOMPARE(page.path().routes(), QVariantList { LoadTestRoute::run(u"r/1"_s).toVariant() });
        QVERIFY(!f.model->deepLinks().id(DeepLinks::Target::LoadTestRun));
        page.openProject(u"api"_s);
        f.model->deepLinks().setId(DeepLinks::Target::LoadTestRun, u"r2"_s);
        QCOMPARE(page.path().routes(), QVariantList { LoadTestRoute::run(u"r2"_s).toVariant() });
    }

    void deleteRemovesTheRowWithoutReloadAndEncodesTheId()
    {
        LoadReady f;
        f.projects = FakeResponse::json(R"({"projects":[{"id":"a/../b"},{"id":"c"}]})");
        QCoro::waitFor(f.page.reload());
        f.runner.clearRequests();
        QCoro::waitFor(f.page.remove(f.page.projects().first()));
        QCOMPARE(Test::idsOf(f.page.projects()), QStringList { u"c"_s });
        QCOMPARE(f.runner.requestCount(), 1);
        QCOMPARE(f.runner.lastRequest().rawPath, QByteArray("/api/load-testing/projects/a%2F..%2Fb"));

        f.actions.insert(
            u"DELETE /api/load-testing/projects/c"_s, FakeResponse::json(R"({"error":"Busy"})", 409));
        QCoro::waitFor(f.page.remove(f.page.projects().first()));
        QCOMPARE(f.page.projects().size(), 1);
        QCOMPARE(f.page.actionError().value()->title, u"Couldn't delete the project"_s);
        QCOMPARE(f.page.actionError().value()->message, u"Busy"_s);
    }

    void archiveSendsTheFlagThenReloads()
    {
        LoadReady f;
        QCoro::waitFor(f.page.setArchived(f.page.projects().first(), true));
        const FakeRequest put = f.find("PUT", "/api/load-testing/projects/api");
        QCOMPARE(Test::json(put.body), Test::json(R"({"archived":true})"));
        QCOMPARE(f.count("GET", "/api/load-testing/projects"), 1);

        f.runner.clearRequests();
        f.actions.insert(
            u"PUT /api/load-testing/projects/api"_s, FakeResponse::json(R"({"error":"Nope"})", 400));
        QCoro::waitFor(f.page.setArchived(f.page.projects().first(), false));
        QCOMPARE(f.page.actionError().value()->title, u"Couldn't update the project"_s);
        QCOMPARE(f.count("GET", "/api/load-testing/projects"), 0);
    }

    void workingFoldersOpenOnlyWhenTheyAreFolders()
    {
        Test::LoadTestingFixture f;
        const QString workspaces = LoadTesting::workspacesFolder();
        QVERIFY(QDir().mkpath(workspaces + u"/shop"_s));
        QFile file(workspaces + u"/notes.txt"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(
            LoadTesting::existingFolder(u"shop"_s), QFileInfo(workspaces + u"/shop"_s).absoluteFilePath());
        QCOMPARE(LoadTesting::existingFolder(workspaces + u"/shop"_s),
            QFileInfo(workspaces + u"/shop"_s).absoluteFilePath());
        QVERIFY(!LoadTesting::existingFolder(u"notes.txt"_s));
        QVERIFY(!LoadTesting::existingFolder(u"missing"_s));
        QVERIFY(!LoadTesting::existingFolder(QString()));
        QCOMPARE(LoadTesting::tildePath(QDir::homePath() + u"/x"_s), u"~/x"_s);
        QCOMPARE(LoadTesting::tildePath(u"/srv/x"_s), u"/srv/x"_s);
    }
};

PELORIN_TEST(tst_LoadTestingModel)
#include "tst_LoadTestingModel.moc"
