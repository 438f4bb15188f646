/*
 * Checks how the library merges the files of its folder with the runner's definitions, projects
 * and schedules, and what it keeps when one of these can't be read. Replies are set on the
 * fixture's server, a load or a reload of one list is run, and the items are compared in the short
 * text form that ids builds. Setting a route again replaces its reply, so one library can be taken
 * through a row of good and bad answers. The later tests cover loads that overlap with each other
 * or with a save, and the gathering of tags.
 */
#include "LibraryFolder.h"
#include "RunnerFixture.h"
#include "TestRegistry.h"
#include "Workflows/WorkflowLibrary.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

using namespace Pelorin;
using Pelorin::Test::Files;
using Test::FakeResponse;
using State = WorkflowLibrary::LoadState;

namespace {

// Puts an item's id, source and schedule into one string, so a failed comparison shows them
// together. A file item z with an enabled schedule gives "z:f+on"; a runner item r without a
// schedule gives "r:r".
QStringList ids(const QList<WorkflowItem> &items)
{
    QStringList out;
    for (const WorkflowItem &item : items)
        out.append(item.id + (item.source == WorkflowItem::Source::File ? ":f" : ":r")
            + (item.hasSchedule ? (item.scheduleEnabled ? "+on" : "+off") : ""));
    return out;
}

} // namespace

class tst_WorkflowLibraryLoad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void load_data();
    void load();
    void failedListsKeepTheirValuesAndSchedulesRefresh();
    void aFailedRegistryKeepsTheRunnersWorkflows();
    void newestLoadWins();
    void tags();
};

#ifndef Q_MOC_RUN // moc cannot lex some of the strings below
void tst_WorkflowLibraryLoad::load_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<bool>("runnerUp");
    QTest::addColumn<QByteArray>("definitions");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("warned");
    // The id a is also held by a file, and the file wins, so the registry's a is not expected. The
    // doubled r stays doubled.
    const QByteArray regAB = R"({"definitions":[{"workflowId":"a"},{"workflowId":"r"},{"workflowId":"r"}]})";
    // b.json and a.json share the id a, and the one read first by name wins. The expected order z,
    // a, x follows the file names with capitals first. The extension matches in any case, but
    // y.json.bak doesn't count. A document needs steps as a list or an object: null, none, broken
    // JSON or a top-level array leave the file out.
    const Files files { { "b.json", R"({"id":"a","steps":[]})" },
        { "a.json", R"({"id":"a","name":"first","steps":{}})" }, { "Z.json", R"({"id":"z","steps":[1]})" },
        { "x.JSON", R"({"id":"x","steps":[]})" }, { "y.json.bak", R"({"id":"y","steps":[]})" },
        { "n.json", R"({"id":"n","steps":null})" }, { "o.json", R"({"id":"o"})" }, { "bad.json", "{" },
        { "arr.json", "[1]" } };
    const int loaded = int(State::Kind::Loaded);
    const int failed = int(State::Kind::Failed);
    QTest::newRow("files and registry")
        << files << true << regAB << QStringList { "z:f+on", "a:f", "x:f", "r:r", "r:r" } << loaded << false;
    QTest::newRow("files, runner down")
        << files << false << QByteArray() << QStringList { "z:f", "a:f", "x:f" } << loaded << true;
    // With nothing to show, an unreachable runner makes the load fail. The row above has files to
    // show, so there the same fault leaves the state at Loaded with a warning.
    QTest::newRow("empty, runner down")
        << Files {} << false << QByteArray() << QStringList {} << failed << true;
    QTest::newRow("definitions an array")
        << Files {} << true << QByteArray("[]") << QStringList {} << failed << true;
    // Of the wrong items, the registry lists none of them.
    QTest::newRow("definitions of the wrong items")
        << Files {} << true << QByteArray(R"({"definitions":[1,"two",null]})") << QStringList {} << failed
        << true;
    // One unusable id spoils the whole list: the good r beside it is not shown either.
    QTest::newRow("a definition of id true")
        << Files {} << true << QByteArray(R"({"definitions":[{"workflowId":"r"},{"workflowId":true}]})")
        << QStringList {} << failed << true;
    QTest::newRow("a definition without its id")
        << Files {} << true << QByteArray(R"({"definitions":[{"workflowName":"r"}]})") << QStringList {}
        << failed << true;
}

void tst_WorkflowLibraryLoad::load()
{
    QFETCH(Files, files);
    QFETCH(bool, runnerUp);
    QFETCH(QByteArray, definitions);
    QFETCH(QStringList, expected);
    QFETCH(int, state);
    QFETCH(bool, warned);
    Test::RunnerFixture runner;
    QVERIFY(runner.start());
    for (const auto &[name, bytes] : files)
        Test::putLibraryFile(name, bytes);
    QDir().mkpath(WorkflowLibrary::folder());
    // A named pipe whose name looks like a workflow. Opening it to read would block until somebody
    // writes, so a load that doesn't pass over it would hang here.
    QCOMPARE(::mkfifo(QFile::encodeName(QDir(WorkflowLibrary::folder()).filePath("pipe.json")), 0600), 0);
    runner.server.route("GET", "/api/workflow-definitions", FakeResponse::json(definitions));
    runner.server.route(
        "GET", "/api/projects", FakeResponse::json(R"({"projects":[{"id":"p","name":"P"}]})"));
    runner.server.route("GET", "/api/workflow-schedules",
        FakeResponse::json(R"({"schedules":[{"workflowId":"z","cronExpr":"0 9 * * *","enabled":true},)"
                           R"({"workflowId":"z","cronExpr":"0 9 * * *","enabled":false}]})"));
    if (!runnerUp)
        runner.server.close();

    WorkflowLibrary library;
    // The spy has to exist before the load starts, or the change to the loading state would be
    // missed and the count of two below would not be reached.
    QSignalSpy states(&library, &WorkflowLibrary::stateChanged);
    QCoro::waitFor(library.load(runner.link()));
    QCOMPARE(ids(library.items()), expected);
    QCOMPARE(int(library.state().kind), state);
    QCOMPARE(states.size(), 2); // loading, then the end
    QCOMPARE(bool(library.warning()), warned);
    if (warned)
        QVERIFY(library.warning()->text().startsWith(
            runnerUp ? "The runner's reply couldn't be read." : "The runner is not reachable ("));
    if (state == int(State::Kind::Failed))
        QCOMPARE(library.state().message, *library.warning());
    if (!expected.isEmpty() && expected.contains("a:f"))
        QCOMPARE(library.item("a")->name.wire(), "first");
    // The lists are read independently of each other: rows whose definitions are refused still get
    // their one project.
    QCOMPARE(library.projects().size(), runnerUp ? 1 : 0);
    for (const WorkflowItem &item : library.items()) {
        // A missing time turns into an invalid QDateTime here, which can't equal the file's time,
        // so the comparison also proves that updatedAt is set.
        if (item.fileURL)
            QCOMPARE(item.updatedAt.value_or(QDateTime()),
                QFileInfo(item.fileURL->toLocalFile()).lastModified().toUTC());
    }
}

void tst_WorkflowLibraryLoad::failedListsKeepTheirValuesAndSchedulesRefresh()
{
    Test::RunnerFixture runner;
    QVERIFY(runner.start());
    Test::putLibraryFile("a.json", R"({"id":"a","steps":[]})");
    runner.server.route("GET", "/api/workflow-definitions", FakeResponse::json(R"({"definitions":[]})"));
    runner.server.route(
        "GET", "/api/projects", FakeResponse::json(R"({"projects":[{"id":"p","name":"P"}]})"));
    runner.server.route("GET", "/api/workflow-schedules",
        FakeResponse::json(R"({"schedules":[{"workflowId":"a","cronExpr":"0 9 * * *","enabled":true}]})"));
    WorkflowLibrary library;
    QCoro::waitFor(library.load(runner.link()));
    QCOMPARE(ids(library.items()), QStringList { "a:f+on" });

    // Failed lists keep their values and warn; a reload of a store with items shows no loading state.
    runner.server.route("GET", "/api/projects", FakeResponse::json(R"({"error":"down"})", 500));
    runner.server.route("GET", "/api/workflow-schedules", FakeResponse::json(R"({"error":"down"})", 500));
    // The spy starts after the first load, so it counts the changes of the reload alone.
    QSignalSpy states(&library, &WorkflowLibrary::stateChanged);
    QCoro::waitFor(library.load(runner.link()));
    QCOMPARE(states.size(), 0);
    QCOMPARE(library.projects().size(), 1);
    QCOMPARE(ids(library.items()), QStringList { "a:f+on" });
    // Projects and schedules both failed with the same text, and the warning gives it once.
    QCOMPARE(library.warning(), std::optional<QString>("down"));
    QCoro::waitFor(library.reloadSchedules(runner.link()));
    QCOMPARE(ids(library.items()), QStringList { "a:f+on" });
    // Of another shape, the schedules are as good as a failed read: the flags stay.
    runner.server.route("GET", "/api/workflow-schedules", FakeResponse::json(R"({"schedules":{}})"));
    QCoro::waitFor(library.reloadSchedules(runner.link()));
    QCOMPARE(ids(library.items()), QStringList { "a:f+on" });
    // Nor does a list of the wrong items, or a schedule without the workflow id it is acted on by.
    for (const QByteArray &body : QList<QByteArray> { R"({"schedules":[1,"two",null]})",
             R"({"schedules":[{"cronExpr":"0 9 * * *","enabled":true}]})",
             R"({"schedules":[{"workflowId":true,"cronExpr":"0 9 * * *","enabled":true}]})" }) {
        runner.server.route("GET", "/api/workflow-schedules", FakeResponse::json(body));
        QVERIFY(!QCoro::waitFor(library.reloadSchedules(runner.link())));
        QVERIFY2(ids(library.items()) == QStringList { "a:f+on" }, body.constData());
    }
    // A schedule without its expression is still one; without its switch it is off.
    runner.server.route("GET", "/api/workflow-schedules",
        FakeResponse::json(R"({"schedules":[{"workflowId":"a","enabled":true}]})"));
    QVERIFY(QCoro::waitFor(library.reloadSchedules(runner.link())));
    QCOMPARE(ids(library.items()), QStringList { "a:f+on" });
    runner.server.route("GET", "/api/workflow-schedules",
        FakeResponse::json(R"({"schedules":[{"workflowId":"a","cronExpr":"0 9 * * *"}]})"));
    QVERIFY(QCoro::waitFor(library.reloadSchedules(runner.link())));
    QCOMPARE(ids(library.items()), QStringList { "a:f+off" });
    // "on" is no Boolean: that schedule is off; "YES" is on, and a number id names its text.
    runner.server.route("GET", "/api/workflow-schedules",
        FakeResponse::json(R"({"schedules":[{"workflowId":"a","cronExpr":"0 9 * * *","enabled":"on"}]})"));
    QVERIFY(QCoro::waitFor(library.reloadSchedules(runner.link())));
    QCOMPARE(ids(library.items()), QStringList { "a:f+off" });
    runner.server.route("GET", "/api/workflow-schedules",
        FakeResponse::json(R"({"schedules":[{"workflowId":"a","cronExpr":"0 9 * * *","enabled":"YES"},)"
                           R"({"workflowId":5,"cronExpr":"0 9 * * *","enabled":1}]})"));
    QVERIFY(QCoro::waitFor(library.reloadSchedules(runner.link())));
    QCOMPARE(ids(library.items()), QStringList { "a:f+on" });
    QVERIFY(library.schedule("5"));
    QCOMPARE(library.schedule("5")->workflowName.wire(), "5");
    for (const QByteArray &body : QList<QByteArray> { R"({"items":[]})", R"({"projects":[1,"two",null]})",
             R"({"projects":[{"id":true,"name":"Q"}]})" }) {
        runner.server.route("GET", "/api/projects", FakeResponse::json(body));
        QCoro::waitFor(library.reloadProjects(runner.link()));
        QVERIFY2(
            library.projects().size() == 1 && library.projects().first().id.key() == u"p", body.constData());
    }
    runner.server.route("GET", "/api/projects", FakeResponse::json(R"({"items":[]})"));
    QCoro::waitFor(library.reloadProjects(runner.link()));
    QCOMPARE(library.projects().size(), 1);
    // A project without a name is "Project".
    runner.server.route(
        "GET", "/api/projects", FakeResponse::json(R"({"projects":[{"id":"p"},{"id":7,"name":"N"}]})"));
    QCoro::waitFor(library.reloadProjects(runner.link()));
    QCOMPARE(library.projects().size(), 2);
    QCOMPARE(library.projects().first().name.wire(), "Project");
    QCOMPARE(library.projects().at(1).id.key(), u"7");
    // Puts the named project back, because the last check of this test looks up its name and the
    // reply before left p without one.
    runner.server.route(
        "GET", "/api/projects", FakeResponse::json(R"({"projects":[{"id":"p","name":"P"}]})"));
    QCoro::waitFor(library.reloadProjects(runner.link()));

    // The schedule is gone: its flags are cleared.
    runner.server.route("GET", "/api/workflow-schedules", FakeResponse::json(R"({"schedules":[]})"));
    QCoro::waitFor(library.reloadSchedules(runner.link()));
    // An empty list is a good answer, unlike the failures above, so here the flags do go.
    QCOMPARE(ids(library.items()), QStringList { "a:f" });
    QVERIFY(!library.schedule("a"));
    QVERIFY(!library.project(std::nullopt));
    QCOMPARE(library.project(QString("p"))->name.wire(), "P");
}

// The runner's workflows shown stay when a reload of the registry fails, beside the files read anew.
void tst_WorkflowLibraryLoad::aFailedRegistryKeepsTheRunnersWorkflows()
{
    Test::RunnerFixture runner;
    QVERIFY(runner.start());
    Test::putLibraryFile("a.json", R"({"id":"a","steps":[]})");
    runner.server.route("GET", "/api/workflow-definitions",
        FakeResponse::json(R"({"definitions":[{"workflowId":"r","name":"Registry"}]})"));
    WorkflowLibrary library;
    QCoro::waitFor(library.load(runner.link()));
    QCOMPARE(ids(library.items()), (QStringList { "a:f", "r:r" }));
    runner.server.route("GET", "/api/workflow-definitions", FakeResponse::text("<html>"));
    QCoro::waitFor(library.load(runner.link()));
    // The file entry is read again and r is carried over from the first load. Since there are
    // items to show, the state stays Loaded and the fault appears only as a warning.
    QCOMPARE(ids(library.items()), (QStringList { "a:f", "r:r" }));
    QCOMPARE(library.warning(), std::optional<QString>("The runner's reply couldn't be read."));
    QCOMPARE(int(library.state().kind), int(WorkflowLibrary::LoadState::Kind::Loaded));
}

void tst_WorkflowLibraryLoad::newestLoadWins()
{
    Test::RunnerFixture runner;
    QVERIFY(runner.start());
    int definitionsAsked = 0;
    // The reply depends on the order of asking: the first request gets "old" after 1.5 seconds,
    // later ones get "new" at once. So the older load ends after the newer one.
    runner.server.route("GET", "/api/workflow-definitions", [&](const Test::FakeRequest &) {
        ++definitionsAsked;
        FakeResponse response
            = FakeResponse::json(definitionsAsked == 1 ? R"({"definitions":[{"workflowId":"old"}]})"
                                                       : R"({"definitions":[{"workflowId":"new"}]})");
        if (definitionsAsked == 1)
            response.delayMs = 1500; // the first load answers last
        return response;
    });
    runner.server.route("GET", "/api/projects", FakeResponse::json("{}"));
    runner.server.route("GET", "/api/workflow-schedules", FakeResponse::json("{}"));
    WorkflowLibrary library;
    auto first = library.load(runner.link());
    // Waits until the server has the first load's request. Without this the second load could ask
    // first and get the delayed reply, and the test would prove nothing.
    QTRY_COMPARE(definitionsAsked, 1);
    QCoro::waitFor(library.load(runner.link()));
    QCOMPARE(ids(library.items()), QStringList { "new:r" });
    QCoro::waitFor(std::move(first));
    QCOMPARE(ids(library.items()), QStringList { "new:r" });

    // A save that lands while a load runs is not undone by it.
    runner.server.route("GET", "/api/workflow-definitions", [](const Test::FakeRequest &) {
        FakeResponse response = FakeResponse::json("{}");
        response.delayMs = 1500;
        return response;
    });
    auto slow = library.load(runner.link());
    // Each load asks for three lists, so three loads make nine requests. At nine the slow load has
    // sent all of its own and is waiting for the delayed definitions while the save runs.
    QTRY_COMPARE(runner.server.requestCount(), 9);
    const auto saved = QCoro::waitFor(library.save(JSONValue::parse(R"({"id":"s","steps":[]})").value(),
        std::nullopt, std::nullopt, false, runner.link()));
    QVERIFY(saved);
    // The load ends only now, with the save already done. The item s must survive the list that
    // this load puts in place.
    QCoro::waitFor(std::move(slow));
    QVERIFY(library.item("s"));
    QCOMPARE(int(library.state().kind), int(State::Kind::Loaded));
}

void tst_WorkflowLibraryLoad::tags()
{
    WorkflowLibrary library;
    WorkflowItem a, b, c;
    // The six tags come down to four. " ops " and "ops" are one tag once the blanks are trimmed,
    // the empty one is dropped, and "Ops" stays apart because case counts.
    a.tags = { Outside(QStringLiteral(" ops ")), Outside() };
    b.tags = { Outside(QStringLiteral("ops")), Outside(QStringLiteral("Ops")) };
    c.tags = { Outside(QStringLiteral("\tbeta")), Outside(QStringLiteral("alpha")) };
    library.setItems({ a, b, c });
    QStringList tags;
    for (const Outside &tag : library.allTags())
        tags.append(tag.wire());
    QCOMPARE(tags.size(), 4);
    QCOMPARE(tags.mid(0, 2), (QStringList { "alpha", "beta" }));
    // The order of two tags that differ only in case is left open, so these two are compared as a
    // set.
    QCOMPARE(QSet<QString>(tags.begin() + 2, tags.end()), (QSet<QString> { "ops", "Ops" }));
}
#endif

PELORIN_TEST(tst_WorkflowLibraryLoad)
#include "tst_WorkflowLibraryLoad.moc"
