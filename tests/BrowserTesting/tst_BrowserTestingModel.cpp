#include "AppModel/DeepLinks.h"
#include "BrowserFixture.h"
#include "BrowserTesting/BrowserTestingModel.h"
#include "TestRegistry.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Item = BrowserTestingModel::MenuItem;

namespace {

const QByteArray browserProjects = R"({"projects":[
  {"id":"a10","name":"a10","appUrl":"https:\/\/ten.test","updatedAt":"2026-01-01T00:00:05Z","isPinned":false,"archived":false},
  {"id":"a2","name":"A2","appUrl":"https:\/\/Shop.test","updatedAt":"2026-01-01T00:00:01Z","isPinned":false,"archived":false},
  {"id":"pin","name":"zeta","isPinned":true,"appUrl":"localhost:3000","updatedAt":"2025-12-20T00:00:00Z","archived":false},
  {"id":"old","name":"old","archived":true,"isPinned":false},
  {"id":"bare","name":"bare","isPinned":false,"archived":false}
]})";

QStringList browserIds(const QList<BrowserTestProject> &projects)
{
    QStringList ids;
    for (const BrowserTestProject &p : projects)
        ids.append(p.id.key());
    return ids;
}

QStringList browserKeys(const QList<BrowserTestingModel::ActiveRun> &runs)
{
    QStringList keys;
    for (const auto &r : runs)
        keys.append(r.key + u':' + r.run.status.wire());
    return keys;
}

QStringList browserLabels(const QList<Item> &items)
{
    QStringList labels;
    for (const Item &item : items)
        labels.append(
            item.kind == Item::Kind::Divider ? u"-"_s : item.label + (item.enabled ? u""_s : u" (off)"_s));
    return labels;
}

} // namespace

class tst_BrowserTestingModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadReadsProjectsAndFetchesEachActiveRunOnce()
    {
        Test::BrowserFixture f;
        f.reply(u"GET /api/browser-testing/projects"_s, browserProjects);
        f.reply(u"GET /api/browser-testing/active"_s, R"({"activeRunIds":["r1","r1","r/2"]})");
        f.reply(u"GET /api/browser-testing/runs/r1"_s,
            R"({"run":{"id":"r1","projectId":"a2","status":"running"}})");
        f.reply(u"GET /api/browser-testing/runs/r%2F2"_s, R"({"error":"Gone"})", 500);
        f.makeReady();
        BrowserTestingModel model(*f.model);
        QCoro::waitFor(model.reload());
        // A run in progress that couldn't be read is named; the rest shows.
        QCOMPARE(model.loadState(),
            Test::failedShowing(u"Gone\nCouldn't load: \u2068the run \u2068r/2\u2069\u2069."_s));
        QCOMPARE(model.projects().size(), 5);
        QCOMPARE(browserKeys(model.activeRuns()), QStringList { u"r1:running"_s });
        QCOMPARE(f.count(u"GET /api/browser-testing/runs/r1"_s), 1);
        QCOMPARE(f.count(u"GET /api/browser-testing/runs/r%2F2"_s), 1); // one segment, not two
        QCOMPARE(model.subtitle(), u"4 projects"_s);

        // A kept entry is not fetched again; ids no longer listed are dropped.
        f.reply(u"GET /api/browser-testing/active"_s, R"({"activeRunIds":["r1"]})");
        f.runner.clearRequests();
        QCoro::waitFor(model.reload());
        QCOMPARE(f.count(u"GET /api/browser-testing/runs/r1"_s), 0);
        QCOMPARE(browserKeys(model.activeRuns()), QStringList { u"r1:running"_s });

        // The active list failing keeps the runs shown and says so: read as none, every run in
        // progress would look ended.
        f.reply(u"GET /api/browser-testing/active"_s, R"({"error":"Busy"})", 503);
        QCoro::waitFor(model.reload());
        QCOMPARE(browserKeys(model.activeRuns()), QStringList { u"r1:running"_s });
        QCOMPARE(model.projects().size(), 5);
        QCOMPARE(model.loadState(), Test::failedShowing(u"Busy\nCouldn't load: Runs in progress."_s));

        // A failed projects request keeps the projects, names them and still reads the runs in
        // progress.
        f.reply(u"GET /api/browser-testing/active"_s, R"({"activeRunIds":[]})");
        f.reply(u"GET /api/browser-testing/projects"_s, R"({"error":"Runner broke"})", 500);
        QCoro::waitFor(model.reload());
        QCOMPARE(model.loadState(), Test::failedShowing(u"Runner broke\nCouldn't load: Projects."_s));
        QCOMPARE(model.projects().size(), 5);
        QVERIFY(model.activeRuns().isEmpty());
        // A reply without a projects array can't be read: read as none, it would list no projects.
        f.reply(u"GET /api/browser-testing/projects"_s, R"({"projects":{}})");
        QCoro::waitFor(model.reload());
        QCOMPARE(model.projects().size(), 5);
        QCOMPARE(model.loadState(),
            Test::failedShowing(u"The runner's reply couldn't be read.\nCouldn't load: Projects."_s));
    }

    // A run reply without its record, or with another run's, is never listed as a pending run of
    // defaults; a run of the asked id the runner left its status out of reads as pending.
    void aRunWithoutItsRecordIsNotListed()
    {
        Test::BrowserFixture f;
        f.reply(u"GET /api/browser-testing/projects"_s, R"({"projects":[]})");
        f.reply(u"GET /api/browser-testing/active"_s, R"({"activeRunIds":["r9","r8","r7"]})");
        f.reply(u"GET /api/browser-testing/runs/r9"_s, "{}");
        f.reply(u"GET /api/browser-testing/runs/r8"_s, R"({"run":{"id":"r8","projectId":"x"}})");
        f.reply(u"GET /api/browser-testing/runs/r7"_s, R"({"run":{"id":"r1","status":"running"}})");
        f.makeReady();
        BrowserTestingModel model(*f.model);
        QCoro::waitFor(model.reload());
        QCOMPARE(browserKeys(model.activeRuns()), QStringList { u"r8:pending"_s });
        QCOMPARE(model.loadState(),
            Test::failedShowing(
                u"The runner's reply couldn't be read.\nCouldn't load: "
                u"\u2068the run \u2068r9\u2069\u2069 and \u2068the run \u2068r7\u2069\u2069."_s));
        f.reply(u"GET /api/browser-testing/runs/r9"_s, R"({"run":{"id":"r9","status":"running"}})");
        QCoro::waitFor(model.reload());
        QCOMPARE(browserKeys(model.activeRuns()), (QStringList { u"r8:pending"_s, u"r9:running"_s }));
    }

    void progressEventsKeepTheRunsInProgress()
    {
        Test::BrowserFixture f;
        f.reply(u"GET /api/browser-testing/projects"_s, browserProjects);
        f.reply(u"GET /api/browser-testing/active"_s, R"({"activeRunIds":["r1"]})");
        f.held.insert(u"GET /api/browser-testing/runs/r1"_s);
        f.makeReady();
        BrowserTestingModel model(*f.model);
        model.start();
        QTRY_VERIFY(f.isHeld(u"GET /api/browser-testing/runs/r1"_s));
        // An event during the fetch makes an entry; the fetched record then replaces it.
        f.pushEvent(R"({"type":"browser_test_progress","runId":"r1","projectId":"a2","totalTests":4})");
        QTRY_COMPARE(browserKeys(model.activeRuns()), QStringList { u"r1:running"_s });
        QCOMPARE(model.activeRun(*model.target({ u"a2"_s }))->totalTests, 4);
        QVERIFY(f.release(u"GET /api/browser-testing/runs/r1"_s,
            R"({"run":{"id":"r1","projectId":"a2","status":"pending","totalTests":9}})"));
        QTRY_COMPARE(model.loadState(), LoadState::loaded());
        QCOMPARE(model.activeRun(*model.target({ u"a2"_s }))->totalTests, 9);

        // Other types and events without a run id change nothing; a finished status removes the run.
        f.pushEvent(R"({"type":"browser_test_output","runId":"r1","status":"completed"})");
        f.pushEvent(R"({"type":"browser_test_progress","projectId":"a2","status":"completed"})");
        f.pushEvent(R"({"type":"browser_test_progress","runId":"r2","projectId":"a10","status":"running"})");
        QTRY_COMPARE(browserKeys(model.activeRuns()), (QStringList { u"r1:pending"_s, u"r2:running"_s }));
        f.pushEvent(R"({"type":"browser_test_progress","runId":"r1","status":"completed"})");
        QTRY_COMPARE(browserKeys(model.activeRuns()), QStringList { u"r2:running"_s });
        // An unknown run whose first event is already finished leaves no entry.
        f.pushEvent(R"({"type":"browser_test_progress","runId":"r3","status":"failed"})");
        f.pushEvent(R"({"type":"browser_test_progress","runId":"r2","passedTests":1})");
        QTRY_COMPARE(model.activeRuns()[0].run.passedTests, 1);
        QCOMPARE(model.activeRuns().size(), 1);
        QCOMPARE(model.projects().size(), 5); // events never reload the list
    }

    void rowsAreFilteredSortedAndPinnedFirst()
    {
        Test::BrowserFixture f;
        f.reply(u"GET /api/browser-testing/projects"_s, browserProjects);
        f.reply(u"GET /api/browser-testing/active"_s, "{}");
        f.makeReady();
        BrowserTestingModel model(*f.model);
        QCoro::waitFor(model.reload());
        // Newest update first; no date sorts last; pinned before everything.
        QCOMPARE(browserIds(model.visible()), (QStringList { u"pin"_s, u"a10"_s, u"a2"_s, u"bare"_s }));
        model.setSort({ BrowserTestingModel::SortColumn::Name, Qt::AscendingOrder });
        QCOMPARE(browserIds(model.visible()), (QStringList { u"pin"_s, u"a2"_s, u"a10"_s, u"bare"_s }));
        model.setShowArchived(true);
        QCOMPARE(
            browserIds(model.visible()), (QStringList { u"pin"_s, u"a2"_s, u"a10"_s, u"bare"_s, u"old"_s }));
        model.setSearch(u"SHOP"_s); // the address, ignoring case
        QCOMPARE(browserIds(model.visible()), QStringList { u"a2"_s });
        model.setSearch(u"abc"_s);
        QVERIFY(model.visible().isEmpty());
        QCOMPARE(model.subtitle(), u"4 projects"_s); // counts all but the archived, whatever shows
    }

    void theMenuFollowsTheProject()
    {
        Test::BrowserFixture f;
        f.makeReady();
        BrowserTestingModel model(*f.model);
        BrowserTestProject p;
        p.id = RowId::given(u"p"_s);
        p.appUrl = Outside(u"localhost:3000"_s);
        QCOMPARE(browserLabels(model.menu(p)),
            (QStringList { u"Open"_s, u"Run…"_s, u"Generate Tests with AI…"_s, u"-"_s, u"Edit…"_s, u"Pin"_s,
                u"Archive"_s, u"-"_s, u"Delete…"_s }));
        p.appUrl = Outside(u"http://localhost:3000"_s);
        p.projectDir = Outside(u"/home/me/app"_s); // built-in: a folder but no scaffold
        p.isPinned = true;
        p.archived = true;
        QCOMPARE(browserLabels(model.menu(p)),
            (QStringList { u"Open"_s, u"Run…"_s, u"Generate Tests with AI…"_s, u"-"_s, u"Edit…"_s, u"Unpin"_s,
                u"Unarchive"_s, u"Open App in Browser"_s, u"Show Project Folder"_s, u"-"_s, u"Delete…"_s }));
        p.mode = Outside(u"scaffold"_s);
        QVERIFY(browserLabels(model.menu(p)).contains(u"Scaffold Templates into Project"_s));
        // A run in progress turns off Run and Delete.
        model.handle(RunnerEvent::fromPayload(
            JSONValue::parse(R"({"type":"browser_test_progress","runId":"r","projectId":"p"})").value(), {}));
        const QStringList busy = browserLabels(model.menu(p));
        QVERIFY(busy.contains(u"Run… (off)"_s));
        QVERIFY(busy.contains(u"Delete… (off)"_s));
        QVERIFY(busy.contains(u"Edit…"_s));
        QVERIFY(!BrowserTestingModel::appAddress(p).value().isEmpty());
        p.appUrl = Outside(u"ftp://files.test"_s); // has a host, but only http(s) is opened
        QVERIFY(!model.openApp(p));
        p.appUrl = Outside(u"https://app.test/x"_s);
        QVERIFY(model.openApp(p));
        QCOMPARE(f.opened, QList { QUrl(u"https://app.test/x"_s) });
    }

    void aFolderOpensOnlyWhenItIsOne()
    {
        Test::BrowserFixture f;
        BrowserTestingModel model(*f.model);
        QList<QUrl> shown;
        model.setFolderOpener([&](const QUrl &url) {
            shown.append(url);
            return true;
        });
        QTemporaryDir dir;
        QFile file(dir.filePath(u"notes.txt"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        BrowserTestProject p;
        p.projectDir = Outside(file.fileName());
        QVERIFY(!model.showFolder(p));
        p.projectDir = Outside(dir.filePath(u"missing"_s));
        QVERIFY(!model.showFolder(p));
        p.projectDir = Outside(dir.path());
        QVERIFY(model.showFolder(p));
        QCOMPARE(shown, QList { QUrl::fromLocalFile(dir.path()) });
    }

    void actionsReportTheirFailureAndChangeOnlyOnSuccess()
    {
        Test::BrowserFixture f;
        f.reply(u"GET /api/browser-testing/projects"_s,
            R"({"projects":[{"id":"a/b","name":"x","isPinned":false,"archived":false},{"id":"a/b","name":"twin","isPinned":false,"archived":false},{"id":"c","projectDir":"/srv/c","isPinned":false,"archived":false}]})");
        f.reply(u"GET /api/browser-testing/active"_s, "{}");
        f.reply(u"DELETE /api/browser-testing/projects/c"_s, R"({"error":"Locked"})", 409);
        f.replies.insert(u"DELETE /api/browser-testing/projects/a%2Fb"_s, Test::FakeResponse::empty(204));
        f.reply(u"PUT /api/browser-testing/projects/c"_s, "");
        f.makeReady();
        BrowserTestingModel model(*f.model);
        QCoro::waitFor(model.reload());
        const BrowserTestProject c = *model.target({ u"c"_s });

        QCoro::waitFor(model.remove(c));
        QCOMPARE(model.actionError().value()->title, u"Couldn't delete the project"_s);
        QCOMPARE(model.actionError().value()->message, u"Locked"_s);
        QCOMPARE(model.projects().size(), 3);
        QCoro::waitFor(model.remove(*model.target({ u"a/b"_s })));
        QCOMPARE(browserIds(model.projects()), QStringList { u"c"_s }); // both with that id
        QCOMPARE(f.count(u"GET /api/browser-testing/projects"_s), 1); // no reload

        f.runner.clearRequests();
        QCoro::waitFor(model.togglePin(c));
        QCOMPARE(f.lastBody(u"PUT /api/browser-testing/projects/c"_s),
            JSONValue::parse(R"({"isPinned":true})").value());
        QCOMPARE(f.count(u"GET /api/browser-testing/projects"_s), 1); // the change shows through a reload
        f.reply(u"PUT /api/browser-testing/projects/c"_s, R"({"error":"No"})", 400);
        QCoro::waitFor(model.toggleArchive(c));
        QCOMPARE(f.lastBody(u"PUT /api/browser-testing/projects/c"_s),
            JSONValue::parse(R"({"archived":true})").value());
        QCOMPARE(model.actionError().value()->title, u"Couldn't update the project"_s);
        QCOMPARE(f.count(u"GET /api/browser-testing/projects"_s), 1);
    }

    void scaffoldNamesTheFilesAndTheFolder_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("notice");
        QTest::newRow("three files") << QByteArray(R"({"files":[1,2,3]})") << true
                                     << u"Scaffolded 3 files into \u2068/srv/app\u2069."_s;
        QTest::newRow("one file") << QByteArray(R"({"files":["a"]})") << true
                                  << u"Scaffolded 1 file into \u2068/srv/app\u2069."_s;
        // A reply without its list of files says nothing of what was scaffolded: no "0 files".
        QTest::newRow("files not an array") << QByteArray(R"({"files":"a"})") << false << QString();
        QTest::newRow("empty body") << QByteArray() << false << QString();
        QTest::newRow("warnings")
            << QByteArray(R"({"files":[],"warnings":["Kept a.ts.","Kept b.ts."]})") << true
            << u"Scaffolded 0 files into \u2068/srv/app\u2069. \u2068\u2068Kept a.ts.\u2069 \u2068Kept b.ts.\u2069\u2069"_s;
    }
    void scaffoldNamesTheFilesAndTheFolder()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, folder);
        Test::BrowserFixture f;
        f.reply(u"POST /api/browser-testing/projects/p/scaffold"_s, reply);
        f.makeReady();
        BrowserTestingModel model(*f.model);
        BrowserTestProject p;
        p.id = RowId::given(u"p"_s);
        if (folder)
            p.projectDir = Outside(u"/srv/app"_s);
        QCoro::waitFor(model.scaffold(p));
        QTEST(model.notice().value_or(ShownText()).text(), "notice");
        QCOMPARE(f.lastBody(u"POST /api/browser-testing/projects/p/scaffold"_s).isObject(), true);
        f.reply(u"POST /api/browser-testing/projects/p/scaffold"_s, R"({"error":"Read-only"})", 500);
        QCoro::waitFor(model.scaffold(p));
        QTEST(model.notice().value_or(ShownText()).text(), "notice"); // kept
        QCOMPARE(model.actionError().value()->title, u"Couldn't scaffold templates"_s);
    }

    void aPendingRunReplacesThePath()
    {
        Test::BrowserFixture f;
        f.reply(u"GET /api/browser-testing/projects"_s, R"({"projects":[]})");
        f.reply(u"GET /api/browser-testing/active"_s, "{}");
        f.makeReady();
        f.model->deepLinks().setId(DeepLinks::Target::BrowserTestRun, u"r7"_s);
        BrowserTestingModel model(*f.model);
        model.start();
        QCOMPARE(model.path().routes(), QVariantList { BrowserTestRoute::run(u"r7"_s).toVariant() });
        QVERIFY(!f.model->deepLinks().id(DeepLinks::Target::BrowserTestRun));
        model.openProject(u"p"_s);
        model.openRun(u"r1"_s);
        QCOMPARE(model.path().routes().size(), 3);
        f.model->deepLinks().setId(DeepLinks::Target::BrowserTestRun, u"r8"_s);
        QCOMPARE(model.path().routes(), QVariantList { BrowserTestRoute::run(u"r8"_s).toVariant() });
        QVERIFY(!f.model->deepLinks().id(DeepLinks::Target::BrowserTestRun));
    }
};

PELORIN_TEST(tst_BrowserTestingModel)
#include "tst_BrowserTestingModel.moc"
