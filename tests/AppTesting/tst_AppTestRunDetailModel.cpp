/*
 * Drives the model behind a run's page against a fake runner whose HTTP replies, held requests,
 * pushed events and clock the fixture controls. A test sets replies by request key, readies the
 * fixture, builds a page over its model, then loads or starts that page and checks what it shows.
 * Setting a reply again replaces it for later requests, which is how a second load is made to
 * differ from the first. Calls that return a task are awaited, while refreshes and events are
 * polled for. Request counts are checked beside the state, since an extra or missing reload may
 * leave the shown state right.
 */
#include "AppTesting/AppTestRunDetailModel.h"
#include "AppTesting/AppTestRunTables.h"
#include "AppTestingFixture.h"
#include "JsonFixture.h"
#include "Runner/RunnerEndpoint.h"
#include "TestRegistry.h"
#include "TestingKit/TestingFiles.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::json;

namespace {

// The keys are the method, a space and the path, and the same string serves to set a reply, hold a
// request, release it and count it. The run id r1 is part of the first two, so a page opened for
// another id would not get these replies.
const QString detailRunKey = u"GET /api/app-testing/runs/r1"_s;
const QString detailResultsKey = u"GET /api/app-testing/runs/r1/results"_s;
const QString detailProjectsKey = u"GET /api/app-testing/projects"_s;
// Compared word for word with what the page shows once the runner is closed, so a change of the
// model's wording has to be made here too.
const QString detailRunnerDown
    = u"The runner isn't responding. It may be restarting; try again in a moment."_s;

// Holds a model together with the things it acts on, each replaced by something a test can read
// back. The model is declared last so that it is destroyed first, while the path and the folder it
// was given still exist. The callbacks capture this, so a page has to stay where it was built.
struct DetailPage
{
    NavPath path;
    QTemporaryDir dir;
    std::optional<QString> savedTo;
    QStringList copied;
    QList<QUrl> files;
    std::unique_ptr<AppTestRunDetailModel> model;

    // Left at their defaults, the two title arguments stand for a page opened from a link, which
    // knows the run's id and nothing of its project.
    DetailPage(Test::AppTestingFixture &f, const QString &runId = u"r1"_s, std::optional<Outside> title = {},
        std::optional<QString> titleProject = {})
    {
        AppTestFiles io;
        io.save = [this](const QByteArray &data, const QString &name) {
            return TestingDownload::save(nullptr, data, name,
                [this](QWidget *, const QString &suggested, const QStringList &) -> std::optional<QString> {
                    savedTo = dir.filePath(suggested);
                    return savedTo;
                });
        };
        io.copyText = [this](const QString &text) { copied.append(text); };
        io.openFile = [this](const QUrl &url) { files.append(url); };
        model = std::make_unique<AppTestRunDetailModel>(
            *f.model, path, runId, title, std::move(titleProject), std::move(io));
    }
    // Gives null once a test has reset the model, so after that just the tasks taken earlier may
    // be used.
    AppTestRunDetailModel *operator->() { return model.get(); }
    QStringList ids() const
    {
        QStringList out;
        for (const AppTestResult &r : model->results())
            out.append(r.id.wire());
        return out;
    }
    // The rows as the page lists them, filtered and sorted, where ids() gives them in the order
    // the model holds them. Tests of order need this one.
    QStringList filteredIds() const
    {
        QStringList out;
        for (const AppTestResult &r : model->filteredResults())
            out.append(r.id.wire());
        return out;
    }
    std::optional<AppTestRoute> top() const { return AppTestRoute::fromVariant(path.top()); }
};

// The project list always has p1 as Shop. A test that needs another list sets that key after
// calling this, as a later reply replaces the earlier one.
void serveDetail(Test::AppTestingFixture &f, const QByteArray &run, const QByteArray &results)
{
    f.reply(detailRunKey, run);
    f.reply(detailResultsKey, results);
    f.reply(detailProjectsKey, R"({"projects":[{"id":"p1","name":"Shop"}]})");
}

} // namespace

// The class has no fields: a test that needs a fixture or a page makes them as locals, with the
// fixture first so that the page goes before it. A slot with a partner named _data runs once for
// each row the partner adds.
class tst_AppTestRunDetailModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadReadsTheRunResultsAndProjectAndSelectsTheWorstResult()
    {
        Test::AppTestingFixture f;
        serveDetail(f,
            R"({"run":{"scenarioName":"S","id":"r1","projectId":"p1","status":"completed","environment":"Staging"}})",
            R"({"results":[{"id":"a","scenarioName":"Sa","status":"passed"},{"id":"b","scenarioName":"Sb","status":"skipped"},
                {"id":"c","scenarioName":"Sc","status":"failed"},{"id":"d","scenarioName":"Sd","status":"failed"}]})");
        f.makeReady();
        DetailPage d(f);
        // Before a load there is neither a route title nor a run, so the title is the general one
        // and the subtitle falls back to the id the page was opened with.
        QCOMPARE(d->pageTitle(), u"App Test Run"_s);
        QCOMPARE(d->subtitle(), u"r1"_s);
        QCoro::waitFor(d->load());
        QCOMPARE(d->loadState(), LoadState::loaded());
        QCOMPARE(d.ids(), (QStringList { "a", "b", "c", "d" }));
        QCOMPARE(d->selection(), u"c"_s); // failed first; the first of two in reply order
        QCOMPARE(d->pageTitle(), u"Shop"_s);
        // The characters around Staging are Unicode isolates, which keep the direction of outside
        // text from reordering the rest of the line. The dash fills the part for which this run
        // gives no value.
        QCOMPARE(d->subtitle(), u"\u2068Staging\u2069 \u00B7 \u2014"_s);
        // A reload keeps a chosen selection, even one no longer listed.
        d->setSelection(u"gone"_s);
        QCoro::waitFor(d->load());
        QCOMPARE(d->selection(), u"gone"_s);
        // The selection is an id and not a row, so it can outlast its result; looking the result
        // up then finds nothing, and callers have to expect that.
        QVERIFY(!d->selectedResult());
        QCOMPARE(f.count(detailProjectsKey), 1); // the project is known now
    }

    // A reply the page can't stand on fails its part of the load, named, and keeps what was shown
    // of it; the other part is taken: read as they stand, "No results" would show under "10 passed".
    void repliesItCantReadFailTheLoad_data()
    {
        QTest::addColumn<QByteArray>("run");
        QTest::addColumn<QByteArray>("results");
        QTest::addColumn<QString>("message");
        // The total tells which run is shown after the second load. The first load gives 1 and the
        // shared run gives 10, so 10 means the new run was taken and 1 that the old one was kept.
        QTest::addColumn<int>("total");
        QTest::addColumn<QStringList>("ids");
        const QByteArray run
            = R"({"run":{"scenarioName":"S","id":"r1","status":"passed","scenariosTotal":10,"scenariosPassed":10}})";
        const QString unreadable = u"The runner's reply couldn't be read."_s;
        const QString results = u"Couldn't load: its results.\n"_s;
        QTest::newRow("results not JSON") << run << QByteArray("<html>Bad Gateway</html>")
                                          << results + unreadable << 10 << QStringList { "x" };
        QTest::newRow("results not a list") << run << QByteArray(R"({"results":{"a":1}})")
                                            << results + unreadable << 10 << QStringList { "x" };
        // The mirror of the rows above: here the run is refused and its total stays 1, while the
        // new results are taken and y replaces x.
        QTest::newRow("run not a record")
            << QByteArray("[1]")
            << QByteArray(R"({"results":[{"scenarioName":"S","id":"y","status":"error"}]})")
            << u"Couldn't load: the run.\n"_s + unreadable << 1 << QStringList { "y" };
        // A well-formed run under another id is refused as well. The page asked for r1, and none
        // of r2, true and 42 is that id, so the total of 7 must not show and stays 1.
        for (const char *other : { R"({"run":{"id":"r2","status":"passed","scenariosTotal":7}})",
                 R"({"run":{"id":true,"status":"passed","scenariosTotal":7}})",
                 R"({"run":{"id":42,"status":"passed","scenariosTotal":7}})" })
            QTest::newRow(other) << QByteArray(
                other) << QByteArray(R"({"results":[{"scenarioName":"S","id":"y","status":"error"}]})")
                                 << u"Couldn't load: the run.\n"_s + unreadable << 1 << QStringList { "y" };
        // A list whose items are not records fails as a whole. Dropping the bad items would leave
        // an empty list, which would read as a run without results.
        QTest::newRow("results of the wrong items") << run << QByteArray(R"({"results":[1,"two",null]})")
                                                    << results + unreadable << 10 << QStringList { "x" };
        // An empty list is refused here because the finished run counts 10 scenarios. A finished
        // run that gives no count loads with an empty list, as the test of the project shown
        // relies on.
        QTest::newRow("no results of a finished run that counts them")
            << run << QByteArray(R"({"results":[]})")
            << results + u"The runner didn't return the run's results."_s << 10 << QStringList { "x" };
    }
    // The first load succeeds and sets what may have to be kept: a total of 1 and the result x.
    // The second load then meets the row's replies, so each value checked at the end comes either
    // from the first load or from the second.
    void repliesItCantReadFailTheLoad()
    {
        QFETCH(QByteArray, run);
        QFETCH(QByteArray, results);
        QFETCH(QString, message);
        QFETCH(int, total);
        QFETCH(QStringList, ids);
        Test::AppTestingFixture f;
        serveDetail(f,
            R"({"run":{"scenarioName":"S","id":"r1","status":"passed","scenariosTotal":1,"scenariosPassed":1}})",
            R"({"results":[{"id":"x","scenarioName":"Sx","status":"passed"}]})");
        f.makeReady();
        DetailPage d(f, u"r1"_s, Outside(u"Nightly"_s));
        QCoro::waitFor(d->load());
        QCOMPARE(d->loadState(), LoadState::loaded());
        serveDetail(f, run, results);
        QCoro::waitFor(d->load());
        QCOMPARE(d->loadState(), LoadState::failed(Outside(message).shown()));
        QCOMPARE(d->run()->scenariosTotal, total);
        QCOMPARE(d.ids(), ids);
    }

    // The run as the runner writes it: a status of a number is its text, one left out is pending, and
    // a count as text is the number.
    void theRunReadsAsTheRunnerWritesIt_data()
    {
        QTest::addColumn<QByteArray>("run");
        QTest::addColumn<QString>("status");
        QTest::newRow("status of 5") << QByteArray(R"({"run":{"id":"r1","status":5,"scenariosTotal":"7"}})")
                                     << u"5"_s;
        // The total of 7.9 has to come out as 7, the same as the text "7" in the row above: the
        // fraction is cut, since rounding would give 8.
        QTest::newRow("no status") << QByteArray(R"({"run":{"id":"r1","scenariosTotal":7.9}})")
                                   << u"pending"_s;
    }
    void theRunReadsAsTheRunnerWritesIt()
    {
        QFETCH(QByteArray, run);
        Test::AppTestingFixture f;
        serveDetail(f, run, R"({"results":[{"id":"x","status":"passed"}]})");
        f.makeReady();
        DetailPage d(f, u"r1"_s, Outside(u"Nightly"_s));
        QCoro::waitFor(d->load());
        QCOMPARE(d->loadState(), LoadState::loaded());
        // QTEST compares with the named column of the current row, so the status needs no QFETCH
        // of its own.
        QTEST(d->run()->status.wire(), "status");
        QCOMPARE(d->run()->scenariosTotal, 7);
        QCOMPARE(d.ids(), QStringList { u"x"_s });
    }

    // One of the two failing as the page opens: what the other read shows, and the failure names
    // the part, where either failing showed nothing of the other.
    void aPartThatFailsAsItOpensKeepsTheOther_data()
    {
        QTest::addColumn<bool>("runFails");
        QTest::newRow("the run") << true;
        QTest::newRow("its results") << false;
    }
    // The two requests are judged apart, so one failing must not discard the other. The last load,
    // with both replies good again, checks that the failure goes away and that the missing half is
    // filled in.
    void aPartThatFailsAsItOpensKeepsTheOther()
    {
        QFETCH(bool, runFails);
        Test::AppTestingFixture f;
        serveDetail(f, R"({"run":{"scenarioName":"S","id":"r1","projectId":"p1","status":"running"}})",
            R"({"results":[{"id":"x","scenarioName":"Cart","status":"error"}]})");
        f.reply(detailProjectsKey, R"({"projects":[{"id":"p1","name":"Shop"}]})");
        // Has to come after the good replies are set: it replaces one of the two and leaves the
        // other as it was.
        f.reply(runFails ? detailRunKey : detailResultsKey, R"({"error":"Walk failure"})", 500);
        f.makeReady();
        DetailPage d(f);
        QCoro::waitFor(d->load());
        // The message has two lines, the page's own naming the part that failed and then the
        // runner's words. The runner's words go through Outside, so the expected value is built
        // the same way instead of being written as plain text.
        QCOMPARE(d->loadState(),
            LoadState::failed(OutsideText::lines(
                { ShownText::ours(runFails ? u"Couldn't load: the run."_s : u"Couldn't load: its results."_s),
                    Outside(u"Walk failure"_s).shown() })));
        if (runFails) {
            QVERIFY(!d->run());
            QCOMPARE(d.ids(), QStringList { "x" });
        } else {
            QCOMPARE(d->run()->status, u"running"_s);
            QCOMPARE(d->pageTitle(), u"Shop"_s); // the project is asked as the run read
            QVERIFY(d.ids().isEmpty());
            // The run is still running, and an empty list of such a run would normally say that
            // results are awaited. As the results were never read, the page has to say that they
            // couldn't be loaded.
            QCOMPARE(d->emptyText()->title, u"Couldn't load results"_s);
        }
        serveDetail(f, R"({"run":{"scenarioName":"S","id":"r1","projectId":"p1","status":"running"}})",
            R"({"results":[{"id":"x","scenarioName":"Cart","status":"error"}]})");
        QCoro::waitFor(d->load());
        QCOMPARE(d->loadState(), LoadState::loaded());
        QCOMPARE(d.ids(), QStringList { "x" });
        QVERIFY(d->run());
    }

    // A run names its project by id alone. One that names none is under no project the page could
    // confirm: no project list is asked to pick one from, and the title is the route's (the project
    // whose runs listed it) or none. One that names another project than the route's is shown under
    // that one; one whose project isn't listed is asked for again next load. What the page opens
    // carries the title it shows.
    void theProjectShownIsTheOneTheRunNames_data()
    {
        QTest::addColumn<QByteArray>("run");
        QTest::addColumn<QString>("routeProject"); // empty: a route without a title, as a link opens
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("asked"); // the project lists asked in two loads
        // Run r1 of the project named, or of none, with a parent run to open.
        const auto run = [](const QString &project) {
            QJsonObject record { { u"id"_s, u"r1"_s }, { u"status"_s, u"failed"_s },
                { u"parentRunId"_s, u"r0"_s } };
            // A run without a project leaves the key out altogether, instead of carrying an empty
            // id that would have to be looked up.
            if (!project.isEmpty())
                record.insert(u"projectId"_s, project);
            return QJsonDocument(QJsonObject { { u"run"_s, record } }).toJson(QJsonDocument::Compact);
        };
        QTest::newRow("its project, from a link") << run(u"p1"_s) << QString() << u"Shop"_s << 1;
        // The route already brings the right title here, yet the list is asked for once: a project
        // the run names is looked up even when the route has the same one. After that it is known,
        // so the second load doesn't ask.
        QTest::newRow("its project, from its runs") << run(u"p1"_s) << u"p1"_s << u"Shop"_s << 1;
        QTest::newRow("none, from a link") << run(QString()) << QString() << u"App Test Run"_s << 0;
        QTest::newRow("none, from a project's runs") << run(QString()) << u"p1"_s << u"Shop"_s << 0;
        // The route says Shop but the run names p2, which the list calls Books. The run wins over
        // the route.
        QTest::newRow("another, from a project's runs") << run(u"p2"_s) << u"p1"_s << u"Books"_s << 1;
        // The list has p1 and p2 alone, so p9 is not found. The title stays the general one, and
        // as nothing was learned the second load asks again, which makes two requests.
        QTest::newRow("one not listed") << run(u"p9"_s) << QString() << u"App Test Run"_s << 2;
    }
    void theProjectShownIsTheOneTheRunNames()
    {
        QFETCH(QByteArray, run);
        QFETCH(QString, routeProject);
        QFETCH(QString, title);
        QFETCH(int, asked);
        Test::AppTestingFixture f;
        serveDetail(f, run, R"({"results":[]})");
        f.reply(detailProjectsKey, R"({"projects":[{"id":"p1","name":"Shop"},{"id":"p2","name":"Books"}]})");
        f.makeReady();
        // An empty column means no title and no project at all, not an empty project. Routed pages
        // get the title Shop in each row, so a title of Books can come from nowhere but the
        // project list.
        const bool routed = !routeProject.isEmpty();
        DetailPage d(f, u"r1"_s, routed ? std::optional(Outside(u"Shop"_s)) : std::nullopt,
            routed ? std::optional(routeProject) : std::nullopt);
        QCoro::waitFor(d->load());
        QCOMPARE(d->loadState(), LoadState::loaded());
        QCoro::waitFor(d->load());
        QCOMPARE(d->pageTitle(), title);
        QCOMPARE(f.count(detailProjectsKey), asked);
        // Every row's run has the parent r0, so this opens a route that can be read back from the
        // path. It has to carry the title the page settled on, which for the p2 row is no longer
        // the one the page was opened with.
        d->openOriginalRun();
        const std::optional<AppTestRoute> parent = d.top();
        QVERIFY(parent);
        QCOMPARE(parent->title, d->title());
    }

    // Four loads on one page: the run missing, both read, the results failing, then the runner
    // gone. Each step relies on what the one before left shown, so their order matters.
    void failedLoadsKeepWhatIsShown()
    {
        Test::AppTestingFixture f;
        f.reply(detailResultsKey, R"({"results":[]})");
        f.makeReady();
        DetailPage d(f);
        QCoro::waitFor(d->load()); // the run answers 404
        QCOMPARE(d->loadState(),
            LoadState::failed(OutsideText::lines(
                { ShownText::ours(u"Couldn't load: the run."_s), Outside(u"Not Found"_s).shown() })));
        QVERIFY(!d->run());
        QVERIFY(!d->emptyText()); // no "Waiting for results" of a run not read
        serveDetail(f, R"({"run":{"scenarioName":"S","id":"r1","status":"running"}})",
            R"({"results":[{"scenarioName":"S","id":"x","status":"error"}]})");
        QCoro::waitFor(d->load());
        QCOMPARE(d->run()->status, u"running"_s);
        f.reply(detailResultsKey, R"({"error":"Broken results"})", 500);
        QCoro::waitFor(d->load());
        QCOMPARE(d->loadState(),
            LoadState::failed(OutsideText::lines({ ShownText::ours(u"Couldn't load: its results."_s),
                Outside(u"Broken results"_s).shown() })));
        QCOMPARE(d.ids(), QStringList { "x" });
        // With the runner closed both requests fail for the same reason. The page then names both
        // parts on one line and gives the reason once, where two reasons side by side would repeat
        // it.
        f.runner.close();
        QCoro::waitFor(d->load());
        QCOMPARE(d->loadState(),
            LoadState::failed(
                OutsideText::lines({ ShownText::ours(u"Couldn't load: the run and its results."_s),
                    ShownText::ours(detailRunnerDown) })));
        // This is the run read two loads ago. Neither failure since then may clear it.
        QCOMPARE(d->run()->status, u"running"_s);
    }

    // Both loads wait on the run, and the two answers differ in status so that they can be told
    // apart. The page has to end on "completed", the one released last.
    void theNewestStartedLoadWins()
    {
        Test::AppTestingFixture f;
        serveDetail(f, R"({"run":{"scenarioName":"S","id":"r1","status":"running"}})", R"({"results":[]})");
        f.held.insert(detailRunKey);
        f.makeReady();
        DetailPage d(f);
        d->refresh();
        QTRY_VERIFY(f.isHeld(detailRunKey));
        d->refresh(); // a second load, while the first waits
        QTRY_COMPARE(f.count(detailRunKey), 2);
        // Clearing the set affects requests still to come; those already waiting stay until they
        // are released by hand.
        f.held.clear();
        QVERIFY(f.release(detailRunKey, R"({"run":{"scenarioName":"S","id":"r1","status":"failed"}})"));
        QVERIFY(f.release(detailRunKey, R"({"run":{"scenarioName":"S","id":"r1","status":"completed"}})"));
        QTRY_COMPARE(d->loadState(), LoadState::loaded());
        QCOMPARE(d->run()->status, u"completed"_s);
    }

    // The reverse order of answers: the newer load finishes first, then the older one comes back
    // with a status of "failed". A model that applied answers as they arrived would end on that
    // one.
    void anOlderLoadAnsweringLastChangesNothing()
    {
        Test::AppTestingFixture f;
        serveDetail(f, R"({"run":{"scenarioName":"S","id":"r1","status":"running"}})",
            R"({"results":[{"scenarioName":"S","id":"a","status":"error"}]})");
        f.held.insert(detailRunKey);
        f.makeReady();
        DetailPage d(f);
        // Filled at each change signal with the state at that moment, so a state that shows
        // briefly and goes again is caught, which a check at the end would miss.
        QList<LoadState> states;
        connect(d.model.get(), &AppTestRunDetailModel::loadStateChanged, this,
            [&] { states.append(d->loadState()); });
        // A QCoro task starts running when it is called, up to its first wait. Keeping the tasks
        // instead of awaiting them lets both loads be under way at once.
        auto older = d->load();
        QTRY_VERIFY(f.isHeld(detailRunKey));
        auto newer = d->load();
        QTRY_COMPARE(f.runner.heldCount(), 2);
        // Held requests are numbered in arrival order: the newer load's run answers first.
        QVERIFY(f.runner.release(
            1, Test::FakeResponse::json(R"({"run":{"scenarioName":"S","id":"r1","status":"completed"}})")));
        QCoro::waitFor(std::move(newer));
        QVERIFY(f.runner.release(
            0, Test::FakeResponse::json(R"({"run":{"scenarioName":"S","id":"r1","status":"failed"}})")));
        QCoro::waitFor(std::move(older));
        QCOMPARE(d->run()->status, u"completed"_s);
        QCOMPARE(d.ids(), QStringList { "a" });
        // Loading throughout: the older load's end shows neither a failure nor a finished load.
        QCOMPARE(states, (QList<LoadState> { LoadState::loading(), LoadState::loaded() }));
    }

    // Stopping a run awaits a reload of its own. When a newer load takes that reload's place, the
    // stop must neither fail nor return early: whoever awaits it expects to find fresh state, so
    // it resumes when the newest load has been applied.
    void aCallerAwaitingASupersededLoadResumesOnceTheNewestApplied()
    {
        Test::AppTestingFixture f;
        serveDetail(f, R"({"run":{"scenarioName":"S","id":"r1","status":"running"}})", R"({"results":[]})");
        f.reply(u"POST /api/app-testing/runs/r1/stop"_s, "{}");
        f.makeReady();
        DetailPage d(f);
        QCoro::waitFor(d->load());
        f.held.insert(detailRunKey);
        auto stopping = d->stop();
        QTRY_VERIFY(f.isHeld(detailRunKey)); // the stop's reload waits
        d->refresh(); // and a newer load starts meanwhile
        QTRY_COMPARE(f.runner.heldCount(), 2);
        QTRY_VERIFY(!f.runner.isHeldOpen(0)); // the superseded request was given up
        // The stop's own request is gone by now, yet the stop is still waiting, because the newer
        // load has not answered.
        QVERIFY(!stopping.isReady());
        QVERIFY(f.runner.release(
            1, Test::FakeResponse::json(R"({"run":{"scenarioName":"S","id":"r1","status":"stopped"}})")));
        QTRY_VERIFY(stopping.isReady());
        QCOMPARE(d->run()->status, u"stopped"_s);
        QCOMPARE(d->loadState(), LoadState::loaded());
        // Being overtaken by a newer load is not a failure and leaves no message.
        QVERIFY(!d->actionError());
    }

    void aCallerAwaitingALoadResumesWhenThePageGoes()
    {
        Test::AppTestingFixture f;
        serveDetail(f, R"({"run":{"scenarioName":"S","id":"r1","status":"running"}})", R"({"results":[]})");
        f.reply(u"POST /api/app-testing/runs/r1/stop"_s, "{}");
        f.held.insert(detailRunKey);
        f.makeReady();
        DetailPage d(f);
        auto loading = d->load();
        auto stopping = d->stop();
        QTRY_COMPARE(f.runner.heldCount(), 2); // the load's run, then the stop's reload
        // Destroys the model while two tasks are suspended inside it. Both have to finish, or code
        // awaiting them would hang for good once its page was closed.
        d.model.reset();
        QTRY_VERIFY(loading.isReady());
        QTRY_VERIFY(stopping.isReady());
    }

    void eventsOfTheRunUpdateItLive()
    {
        Test::AppTestingFixture f;
        serveDetail(f, R"({"run":{"scenarioName":"S","id":"r1","status":"running","scenariosTotal":4}})",
            R"({"results":[{"id":"a","scenarioName":"Sa","status":"passed"},{"id":"b","scenarioName":"Sb","status":"failed"}]})");
        f.makeReady();
        DetailPage d(f);
        // Unlike load(), start() also begins to follow the event stream, which the rest of this
        // test needs. The count of 1 taken below is the base against which later reloads are
        // measured.
        d->start();
        QTRY_COMPARE(d->loadState(), LoadState::loaded());
        QCOMPARE(f.count(detailRunKey), 1);
        // Ignored: another run, no run, a step without indexes.
        f.pushEvent(R"({"type":"app_test_result","runId":"r2","result":{"id":"z"}})");
        f.pushEvent(R"({"type":"app_test_result","result":{"id":"z"}})");
        f.pushEvent(R"({"type":"app_test_step_progress","runId":"r1","stepIndex":1})");
        // One step reported twice keeps the second; the most advanced step comes first.
        f.pushEvent(R"({"type":"app_test_step_progress","runId":"r1","scenarioIndex":1,"stepIndex":2,
            "stepDescription":"first"})");
        f.pushEvent(R"({"type":"app_test_step_progress","runId":"r1","scenarioIndex":0,"stepIndex":5})");
        f.pushEvent(R"({"type":"app_test_step_progress","runId":"r1","scenarioIndex":1,"stepIndex":2,
            "stepDescription":"second","stepStatus":"passed"})");
        // A result replaces its id in place, a new one is appended.
        f.pushEvent(
            R"({"type":"app_test_result","runId":"r1","result":{"scenarioName":"S","id":"a","status":"error"}})");
        f.pushEvent(
            R"({"type":"app_test_result","runId":"r1","result":{"scenarioName":"S","id":"c","status":"passed"}})");
        f.pushEvent(R"({"type":"app_test_result","runId":"r1"})");
        f.pushEvent(R"({"type":"app_test_progress","runId":"r1","status":"running","scenariosPassed":2,
            "phaseDetail":"Scenario 3"})");
        f.pushEvent(R"({"type":"app_test_step_progress","runId":"r1","scenarioIndex":9,"stepIndex":0})");
        // The event for scenario 9 was pushed last, and the third step appears with it. Waiting
        // for three steps therefore means the earlier events were taken too, and the plain checks
        // that follow need no polling.
        QTRY_COMPARE(d->liveSteps().size(), 3);
        // The scenario index decides before the step index: 9-0 comes before 1-2, and 0-5 comes
        // last though its step index is the highest.
        QCOMPARE(d->liveSteps()[0].id(), u"9-0"_s);
        QCOMPARE(d->liveSteps()[1].id(), u"1-2"_s);
        QCOMPARE(d->liveSteps()[1].description, Outside(u"second"_s));
        QCOMPARE(d->liveSteps()[1].status, u"passed"_s);
        QCOMPARE(d->liveSteps()[2].id(), u"0-5"_s);
        // The event without a result adds none: no result is made up of nothing.
        QCOMPARE(d->results().size(), 3);
        QCOMPARE(d->results()[0].id.wire(), u"a"_s);
        QCOMPARE(d->results()[0].status, u"error"_s);
        QCOMPARE(d->results()[2].id.wire(), u"c"_s);
        // Merged from the progress event into the run already loaded. The request count below
        // confirms that no reload brought it.
        QCOMPARE(d->run()->scenariosPassed, 2);
        QCOMPARE(d->run()->phaseDetail, Outside(u"Scenario 3"_s));
        QCOMPARE(f.count(detailRunKey), 1); // nothing above reloads
        // A result in the runner's forms reads as the run's own results do: a number id as its text,
        // numbers as text.
        f.pushEvent(R"({"type":"app_test_result","runId":"r1","result":{"id":7,"scenarioName":"S",
            "status":"passed","durationMs":"1500","retryCount":"2"}})");
        QTRY_COMPARE(d->results().size(), 4);
        QCOMPARE(d->results()[3].id.wire(), u"7"_s);
        QCOMPARE(d->results()[3].durationMs, 1500.0);
        QCOMPARE(d->results()[3].retryCount, 2);
        // A terminal status merges, then reloads; so do confidence and explanation events.
        f.reply(detailRunKey, R"({"run":{"scenarioName":"S","id":"r1","status":"completed"}})");
        f.pushEvent(R"({"type":"app_test_progress","runId":"r1","status":"completed"})");
        // The status alone could come from merging the event. The second request shows that a
        // reload followed.
        QTRY_COMPARE(f.count(detailRunKey), 2);
        // The results c and 7 came by events and are not in the runner's reply, which still lists
        // a and b. A reload therefore replaces the list instead of merging into it.
        QTRY_COMPARE(d.ids(), (QStringList { "a", "b" })); // the runner's final list
        QCOMPARE(d->run()->status, u"completed"_s);
        f.pushEvent(R"({"type":"app_test_confidence_update","runId":"r1"})");
        f.pushEvent(R"({"type":"app_test_ai_explanation","runId":"r1"})");
        // Two events were pushed and each one reloads, so the count goes from 2 to 4.
        QTRY_COMPARE(f.count(detailRunKey), 4);
    }

    // A progress event normally changes the loaded run. With the first load still held there is no
    // run, so the event must not make one up out of its few fields; it may just start a newer
    // load.
    void aTerminalProgressBeforeTheFirstLoadOnlyReloads()
    {
        Test::AppTestingFixture f;
        serveDetail(f, R"({"run":{"scenarioName":"S","id":"r1","status":"completed"}})", R"({"results":[]})");
        f.held.insert(detailRunKey);
        f.makeReady();
        DetailPage d(f);
        d->start();
        QTRY_VERIFY(f.isHeld(detailRunKey));
        f.pushEvent(R"({"type":"app_test_progress","runId":"r1","status":"stopped"})");
        QTRY_COMPARE(f.count(detailRunKey), 2);
        QVERIFY(!d->run()); // nothing to merge into
        f.held.clear();
        QVERIFY(f.release(detailRunKey, R"({"run":{"scenarioName":"S","id":"r1","status":"completed"}})"));
        QVERIFY(f.release(detailRunKey, R"({"run":{"scenarioName":"S","id":"r1","status":"stopped"}})"));
        // The run may still be absent while this polls, and transform() passes an empty optional
        // through where a dereference would be invalid.
        QTRY_COMPARE(d->run().transform([](const AppTestRun &r) { return r.status; }), u"stopped"_s);
    }

    // When the stream drops events the model can't know what it missed, so it has to reload. It
    // must do so once for the gap and not once for each event lost.
    void droppedEventsReloadOnce()
    {
        Test::AppTestingFixture f;
        serveDetail(f, R"({"run":{"scenarioName":"S","id":"r1","status":"running"}})", R"({"results":[]})");
        f.makeReady();
        DetailPage d(f);
        d->start();
        QTRY_COMPARE(d->loadState(), LoadState::loaded());
        // A confidence event reloads; while that reload waits, 300 more events overflow the stream.
        f.held.insert(detailRunKey);
        f.pushEvent(R"({"type":"app_test_confidence_update","runId":"r1"})");
        QTRY_VERIFY(f.isHeld(detailRunKey));
        // Taken before the burst, as the count already includes earlier events.
        const qint64 received = f.model->events().eventCount();
        for (int i = 0; i < 300; ++i)
            f.pushEvent(R"({"type":"app_test_step_progress","runId":"r1","scenarioIndex":0,"stepIndex":1})");
        // The reload stays held until the whole burst has reached the stream. Released sooner, the
        // model could take events as they came, and nothing would be dropped. The longer timeout
        // leaves room for 300 events.
        QTRY_COMPARE_WITH_TIMEOUT(f.model->events().eventCount(), received + 300, 30'000);
        f.held.clear();
        QVERIFY(f.release(detailRunKey, R"({"run":{"scenarioName":"S","id":"r1","status":"running"}})"));
        QTRY_COMPARE(f.count(detailRunKey), 3); // the held one, then one for what was dropped
        // A marker behind everything: once it shows, every earlier event was taken.
        f.pushEvent(R"({"type":"app_test_step_progress","runId":"r1","scenarioIndex":7,"stepIndex":0})");
        // The burst reported one step 300 times, 0-1, which makes a single entry; the marker 7-0
        // is the second.
        QTRY_COMPARE(d->liveSteps().size(), 2);
        // Counted again after the marker, so that a further reload caused by the burst would have
        // shown by now.
        QCOMPARE(f.count(detailRunKey), 3);
    }

    void theResultsListFiltersSortsAndSaysWhyItIsEmpty_data()
    {
        QTest::addColumn<QByteArray>("run");
        QTest::addColumn<QByteArray>("results");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("empty");
        const QByteArray three
            = R"([{"scenarioName":"S","id":"p","status":"passed"},{"scenarioName":"S","id":"f","status":"failed"},
            {"scenarioName":"S","id":"s","status":"skipped"},{"scenarioName":"S","id":"f2","status":"failed"}])";
        // Both failed results come first, f before f2 as in the reply, then the skipped one and
        // last the passed one, although the reply begins with p.
        QTest::newRow("all, worst first, ties in order")
            << QByteArray(R"({"scenarioName":"S","id":"r1","status":"completed"})") << three << u"all"_s
            << QStringList { "f", "f2", "s", "p" } << QString();
        // The failing filter also keeps skipped results: s stays in the list and just p is hidden.
        QTest::newRow("failing") << QByteArray(R"({"scenarioName":"S","id":"r1","status":"completed"})")
                                 << three << u"failing"_s << QStringList { "f", "f2", "s" } << QString();
        // Here the run does have results and the filter hides them, so the text speaks of the
        // filter and gives no reason from the run.
        QTest::newRow("nothing failing")
            << QByteArray(R"({"scenarioName":"S","id":"r1","status":"completed"})")
            << QByteArray(R"([{"scenarioName":"S","id":"p","status":"passed"}])") << u"failing"_s
            << QStringList() << u"Nothing failing"_s;
        QTest::newRow("nothing passed")
            << QByteArray(R"({"scenarioName":"S","id":"r1","status":"completed"})")
            << QByteArray(R"([{"scenarioName":"S","id":"f","status":"failed"}])") << u"passed"_s
            << QStringList() << u"Nothing here"_s;
        // The run's own error is preferred as the reason. The next two rows have none and fall
        // back first to the dry run, then to a general sentence.
        QTest::newRow("finished with an error")
            << QByteArray(R"({"scenarioName":"S","id":"r1","status":"failed","error":"Clone failed"})")
            << QByteArray("[]") << u"all"_s << QStringList() << u"No results: Clone failed"_s;
        QTest::newRow("finished dry run")
            << QByteArray(R"({"scenarioName":"S","id":"r1","status":"cancelled","isDryRun":true})")
            << QByteArray("[]") << u"all"_s << QStringList()
            << u"No results: Dry runs don't execute scenarios."_s;
        QTest::newRow("finished, nothing")
            << QByteArray(R"({"scenarioName":"S","id":"r1","status":"timed_out"})") << QByteArray("[]")
            << u"all"_s << QStringList() << u"No results: This run produced no scenario results."_s;
        // An unfinished run waits instead of reporting that there is nothing. Its phase is shown
        // when there is one; the queued row below has none and gets a general sentence.
        QTest::newRow("running with a phase")
            << QByteArray(R"({"scenarioName":"S","id":"r1","status":"running","phaseDetail":"Cloning"})")
            << QByteArray("[]") << u"all"_s << QStringList() << u"Waiting for results: Cloning"_s;
        QTest::newRow("queued") << QByteArray(R"({"scenarioName":"S","id":"r1","status":"queued"})")
                                << QByteArray("[]") << u"all"_s << QStringList()
                                << u"Waiting for results: Scenarios appear here as they finish."_s;
    }
    void theResultsListFiltersSortsAndSaysWhyItIsEmpty()
    {
        QFETCH(QByteArray, run);
        QFETCH(QByteArray, results);
        QFETCH(QString, filter);
        QFETCH(QStringList, rows);
        QFETCH(QString, empty);
        Test::AppTestingFixture f;
        // The columns hold just the inner record and list, and are wrapped here into the form the
        // runner replies with.
        serveDetail(f, "{\"run\":" + run + "}", "{\"results\":" + results + "}");
        f.makeReady();
        DetailPage d(f);
        QCoro::waitFor(d->load());
        d->setStatusFilter(filter);
        QCOMPARE(d.filteredIds(), rows);
        const auto text = d->emptyText();
        // Title and reason are joined with a colon into one string for the table. An empty string
        // stands for no text at all, which is what rows with results expect.
        QCOMPARE(
            text ? text->title.text() + (text->text ? u": " + text->text->text() : QString()) : QString(),
            empty);
    }

    void theResultsSortByOneColumnEitherWayTiesInReplyOrder()
    {
        Test::AppTestingFixture f;
        serveDetail(f, R"({"run":{"scenarioName":"S","id":"r1","status":"completed"}})",
            R"({"results":[{"id":"r0","status":"passed","scenarioName":"b","durationMs":30},
                {"id":"r1","status":"failed","scenarioName":"c"},
                {"id":"r2","status":"failed","scenarioName":"a","durationMs":30},
                {"id":"r3","status":"skipped","scenarioName":"b","durationMs":10}]})");
        f.makeReady();
        DetailPage d(f);
        QCoro::waitFor(d->load());
        using Column = AppTestResultSort::Column;
        // Descending order is not ascending order read backwards, because ties keep the reply's
        // order both ways. By status r1 comes before r2 in either direction. By time, r0 and r2
        // both took 30, so descending gives r0, r2, r3, r1, where a plain reversal would put r2
        // first.
        const struct
        {
            Column column;
            Qt::SortOrder order;
            QStringList ids;
        } cases[] = {
            { Column::Status, Qt::AscendingOrder, { "r1", "r2", "r3", "r0" } },
            { Column::Status, Qt::DescendingOrder, { "r0", "r3", "r1", "r2" } },
            { Column::Scenario, Qt::AscendingOrder, { "r2", "r0", "r3", "r1" } },
            { Column::Scenario, Qt::DescendingOrder, { "r1", "r0", "r3", "r2" } },
            { Column::Time, Qt::AscendingOrder, { "r1", "r3", "r0", "r2" } }, // no duration counts as 0
            { Column::Time, Qt::DescendingOrder, { "r0", "r2", "r3", "r1" } },
        };
        for (const auto &c : cases) {
            d->setSort({ c.column, c.order });
            QCOMPARE(d.filteredIds(), c.ids);
        }
    }

    // A filter that hides the selected result moves the selection to the first row shown, so the
    // details beside the list never belong to a hidden row. This differs from a reload, which
    // keeps a selection that is no longer listed.
    void theSelectionFollowsTheFilter()
    {
        Test::AppTestingFixture f;
        serveDetail(f, R"({"run":{"scenarioName":"S","id":"r1","status":"failed"}})",
            R"({"results":[{"id":"a","scenarioName":"Sa","status":"passed"},{"id":"b","scenarioName":"Sb","status":"failed"},{"id":"c","scenarioName":"Sc","status":"error"}]})");
        f.makeReady();
        DetailPage d(f);
        QCoro::waitFor(d->load());
        d->setSelection(u"a"_s);
        d->setStatusFilter(u"failing"_s); // hides a
        // Both b and c are failing. The test doesn't fix which comes first and asks just for the
        // first row, whichever that is, and then that it isn't the hidden one.
        QCOMPARE(d->selection(), std::optional(d.filteredIds().first()));
        QVERIFY(d->selectedResult() && d->selectedResult()->status != u"passed");
        d->setSelection(u"c"_s);
        d->setStatusFilter(u"all"_s); // c still shown: kept
        QCOMPARE(d->selection(), std::optional<QString>(u"c"_s));
        d->setStatusFilter(u"passed"_s);
        QCOMPARE(d->selection(), std::optional<QString>(u"a"_s));
        // With no row left to move to, the selection is cleared instead of staying on a.
        d->setStatusFilter(u"skipped"_s); // shows nothing
        QVERIFY(!d->selection() && !d->selectedResult());
    }

    void theTableFollowsLiveResultsInPlace()
    {
        Test::AppTestingFixture f;
        serveDetail(f, R"({"run":{"scenarioName":"S","id":"r1","status":"running"}})",
            R"({"results":[{"id":"a","scenarioName":"Sa","status":"passed","durationMs":5},{"id":"b","scenarioName":"Sb","status":"failed"}]})");
        f.makeReady();
        DetailPage d(f);
        // Built before the first load, so its rows have to come through the model's signals and
        // not from a list that was already there.
        AppTestResultsTableModel table(*d.model);
        // Checks that the table's signals agree with its rows at each insertion, move and removal,
        // and fails the test where they don't. The changes below are therefore tested even where
        // just the final order is compared.
        QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
        d->start();
        QTRY_COMPARE(table.rowCount(), 2);
        const auto shown = [&] {
            QStringList ids;
            for (int row = 0; row < table.rowCount(); ++row)
                ids.append(table.idAt(row));
            return ids;
        };
        QCOMPARE(shown(), (QStringList { "b", "a" }));
        f.pushEvent(
            R"({"type":"app_test_result","runId":"r1","result":{"scenarioName":"S","id":"c","status":"error"}})");
        f.pushEvent(
            R"({"type":"app_test_result","runId":"r1","result":{"scenarioName":"S","id":"a","status":"failed","durationMs":5}})");
        f.pushEvent(
            R"({"type":"app_test_result","runId":"r1","result":{"id":"b","scenarioName":"S","status":"passed",
            "steps":[{"status":"passed"},{"status":"failed"},{"status":"passed"}]}})");
        // The first event adds c, the second turns a from passed to failed and the third turns b
        // from failed to passed. So b, which was first, drops to the end.
        QTRY_COMPARE(shown(), (QStringList { "a", "c", "b" }));
        QCOMPARE(shown(), d.filteredIds());
        // Row 2 is b, whose last event brought three steps of which two passed.
        QCOMPARE(table.index(2, AppTestResultsTableModel::StepsColumn).data().toString(), u"2/3"_s);
        QCOMPARE(table.index(0, AppTestResultsTableModel::TimeColumn).data().toString(), u"5ms"_s);
        // Row 1 is c, which came without a duration. It shows a dash and not 0ms, although sorting
        // by time counts it as 0.
        QCOMPARE(table.index(1, AppTestResultsTableModel::TimeColumn).data().toString(), u"\u2014"_s);
        d->setStatusFilter(u"failing"_s);
        QCOMPARE(shown(), (QStringList { "a", "c" }));
        // Under the failing filter one event can add or remove a row: c now passes and leaves the
        // list, while the new d fails and joins it.
        f.pushEvent(
            R"({"type":"app_test_result","runId":"r1","result":{"scenarioName":"S","id":"c","status":"passed"}})");
        f.pushEvent(
            R"({"type":"app_test_result","runId":"r1","result":{"scenarioName":"S","id":"d","status":"failed"}})");
        QTRY_COMPARE(shown(), (QStringList { "a", "d" }));
        table.sort(AppTestResultsTableModel::TimeColumn, Qt::DescendingOrder);
        QCOMPARE(shown(), (QStringList { "a", "d" })); // a lasted 5 ms, d counts as 0
        // Sorting through the table has to reach the page's model as well, or the list and the
        // selection would follow different orders.
        QCOMPARE(shown(), d.filteredIds());
    }

    // Each action is checked by what it leaves behind: a route on the path, copied text, a text
    // sheet or a saved file. The run has failed, so a rerun is offered and a stop is not.
    void runActionsSendTheirRequests()
    {
        Test::AppTestingFixture f;
        serveDetail(f,
            R"({"run":{"scenarioName":"S","id":"r1","projectId":"p1","status":"failed","scenariosFailed":1}})",
            R"({"results":[{"id":"x","scenarioName":"Log in (fast) & out","status":"failed"}]})");
        f.reply(u"POST /api/app-testing/runs/r1/rerun-failed"_s, R"({"runId":"r2"})");
        f.reply(u"GET /api/app-testing/runs/r1/report/share-token"_s, R"({"token":"tok"})");
        f.reply(u"GET /api/app-testing/projects/p1/playwright-script/x"_s, "spec text");
        f.reply(u"GET /api/app-testing/projects/p1/github-actions-yaml"_s, "on: push");
        f.reply(u"GET /api/app-testing/runs/r1/report/markdown"_s, "# Report");
        f.makeReady();
        DetailPage d(f, u"r1"_s, Outside(u"Shop"_s));
        QCoro::waitFor(d->load());
        QVERIFY(d->showsRerun());
        QVERIFY(!d->showsStop());
        QCoro::waitFor(d->rerunFailed());
        // The new run's page opens under the same title as this one, so it has a name to show
        // before its own load ends.
        QCOMPARE(d.top(), AppTestRoute::run(u"r2"_s, Outside(u"Shop"_s)));
        QCOMPARE(f.lastBody(u"POST /api/app-testing/runs/r1/rerun-failed"_s).serialize(), QByteArray("{}"));
        QCoro::waitFor(d->share());
        QCOMPARE(d.copied, QStringList { "tok" });
        QCOMPARE(d->toast().text(), u"Share token copied (valid 7 days)"_s);
        QCoro::waitFor(d->playwright(d->results()[0]));
        QCOMPARE(d->textSheet()->title, u"Playwright script \u2014 \u2068Log in (fast) & out\u2069"_s);
        // Each stretch of other characters becomes a single dash: the space and opening bracket
        // make one, and the bracket, spaces and ampersand before "out" make another. The title
        // above keeps the name as it was.
        QCOMPARE(d->textSheet()->filename, u"Log-in-fast-out.spec.ts"_s);
        QCOMPARE(d->textSheet()->text, Outside(u"spec text"_s));
        QCoro::waitFor(d->workflowYAML(u"p1"_s));
        QCOMPARE(d->textSheet()->filename, u"pelorin-testing.yml"_s);
        QCOMPARE(d->textSheet()->text, Outside(u"on: push"_s));
        QCoro::waitFor(d->exportMarkdown());
        QCOMPARE(QFileInfo(*d.savedTo).fileName(), u"app-test-r1.md"_s);
        QCOMPARE(d->toast().text(), u"Report saved"_s);
        QVERIFY(!d->actionError());
        d->openReport();
        QCOMPARE(d.top(), AppTestRoute::report(u"r1"_s, Outside(u"Shop"_s)));
    }

    // These replies succeed as HTTP but lack the one field the action needs. Each has to end in a
    // message, without opening a page or copying an empty text.
    void actionRepliesOfTheWrongShape()
    {
        Test::AppTestingFixture f;
        serveDetail(f, R"({"run":{"scenarioName":"S","id":"r1","status":"completed"}})", R"({"results":[]})");
        f.reply(u"POST /api/app-testing/runs/r1/rerun-failed"_s, R"({"other":1})");
        f.reply(u"GET /api/app-testing/runs/r1/report/share-token"_s, R"({"url":"x"})");
        f.makeReady();
        DetailPage d(f);
        QCoro::waitFor(d->load());
        QVERIFY(!d->showsRerun()); // nothing failed
        // A rerun whose reply names no run says so and opens nothing.
        QCoro::waitFor(d->rerunFailed());
        QVERIFY(d.path.isEmpty());
        QCOMPARE(d->actionError(), u"The runner didn't return a run ID."_s);
        QCoro::waitFor(d->share());
        QVERIFY(d.copied.isEmpty());
        // The message of the later action takes the place of the one the rerun left.
        QCOMPARE(d->actionError(), u"The runner didn't return a share token."_s);
    }

    void stopReloadsEvenWhenItFails()
    {
        Test::AppTestingFixture f;
        serveDetail(f, R"({"run":{"scenarioName":"S","id":"r1","status":"running"}})", R"({"results":[]})");
        f.makeReady();
        DetailPage d(f);
        QCoro::waitFor(d->load());
        QVERIFY(d->showsStop());
        // No reply is set for this request yet, so the runner answers 404. The reload still
        // follows, as the second request for the run shows: whatever became of the stop, the page
        // then has the run as the runner has it.
        QCoro::waitFor(d->stop()); // 404
        QCOMPARE(d->actionError(), u"Not Found"_s);
        QCOMPARE(f.count(detailRunKey), 2);
        f.reply(u"POST /api/app-testing/runs/r1/stop"_s, "{}");
        // Cleared by hand so that the check after the next stop can't be met or missed because of
        // the old message.
        d->clearActionError();
        QCoro::waitFor(d->stop());
        QVERIFY(!d->actionError());
        QCOMPARE(f.count(detailRunKey), 3);
    }

    void createIssue_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("opened");
        // The reply writes its slashes escaped, as JSON allows. They must be plain again in the
        // address that is opened.
        QTest::newRow("created") << QByteArray(
            "{\"issueUrl\":\"https:\\/\\/github.test/o/r/issues/7\",\"issueNumber\":7}")
                                 << 200 << u"Created issue #7"_s << QString()
                                 << u"https://github.test/o/r/issues/7"_s;
        // A missing number doesn't keep the issue from opening; the message then shows 0.
        QTest::newRow("no number") << QByteArray("{\"issueUrl\":\"https:\\/\\/github.test/i/1\"}") << 200
                                   << u"Created issue #0"_s << QString() << u"https://github.test/i/1"_s;
        // Without an address there is nothing to open, and neither a message nor an error appears.
        QTest::newRow("no url") << QByteArray(R"({"issueNumber":3})") << 200 << QString() << QString()
                                << QString();
        // An error about the missing token is replaced by advice on where to add one. The next row
        // has the same status with another reason, and that reason is shown as it came, so the
        // status alone doesn't decide.
        QTest::newRow("no token")
            << QByteArray(R"({"error":"GitHub token missing"})") << 400 << QString()
            << u"Add a GitHub token to this project (Edit Project \u2192 General) to create issues."_s
            << QString();
        QTest::newRow("other 400") << QByteArray(R"({"error":"Repository archived"})") << 400 << QString()
                                   << u"Repository archived"_s << QString();
    }
    void createIssue()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, toast);
        QFETCH(QString, error);
        QFETCH(QString, opened);
        Test::AppTestingFixture f;
        serveDetail(f, R"({"run":{"scenarioName":"S","id":"r1","status":"failed"}})",
            R"({"results":[{"id":"x","scenarioName":"Sx","status":"failed"}]})");
        f.reply(u"POST /api/app-testing/runs/r1/results/x/create-github-issue"_s, reply, status);
        f.makeReady();
        DetailPage d(f);
        QCoro::waitFor(d->load());
        QCoro::waitFor(d->createIssue(d->results()[0]));
        // No message and an empty one count as the same here, which lets the table use an empty
        // string for both.
        QCOMPARE(d->toast().text().value_or(ShownText()).text(), toast);
        QCOMPARE(d->actionError().value_or(ShownText()), error);
        QCOMPARE(f.opened.isEmpty() ? QString() : f.opened.last().toString(), opened);
    }

    // The explanation comes some time after the request is accepted, so the model looks for it by
    // reloading. The fake clock plays the waits: the first reload comes at 20 seconds, the second
    // at the end of the minute, and then the model gives up with a message.
    void explainWaitsAMinuteForTheExplanation()
    {
        Test::AppTestingFixture f;
        serveDetail(f, R"({"run":{"scenarioName":"S","id":"r1","status":"failed"}})",
            R"({"results":[{"id":"x","scenarioName":"Sx","status":"failed"}]})");
        const QString explainKey = u"POST /api/app-testing/runs/r1/results/x/explain"_s;
        f.reply(explainKey, "{}");
        f.makeReady();
        DetailPage d(f);
        QCoro::waitFor(d->load());
        auto task = d->explain(d->results()[0]);
        QTRY_COMPARE(d->toast().text(), u"Asked the AI to explain this failure"_s);
        QVERIFY(d->explaining().contains(u"x"_s));
        f.clock.advance(19'000);
        QCOMPARE(f.count(detailRunKey), 1);
        // Set up before the clock reaches 20 seconds, so that the reset made by that reload can't
        // be missed.
        QSignalSpy reloaded(d.model.get(), &AppTestRunDetailModel::resultsReset);
        f.clock.advance(1'000);
        QTRY_COMPARE(f.count(detailRunKey), 2);
        // The second wait starts once that reload is back: a minute at most in all.
        QTRY_COMPARE(reloaded.size(), 1);
        // Twenty seconds of the minute have passed, which leaves 40; running up to 41 covers them.
        // The clock moves a second at a time, so the wait can end between steps.
        QVERIFY(f.clock.runUntil([&] { return !d->explaining().contains(u"x"_s); }, 41'000, 1'000));
        QCOMPARE(f.count(detailRunKey), 3);
        QCOMPARE(d->actionError(),
            u"No explanation arrived within a minute. Check that an AI provider is configured in Settings \u2192 AI Models."_s);
        QCoro::waitFor(std::move(task));

        // An explanation that arrives ends the wait: no further reload, no line.
        d->clearActionError();
        auto second = d->explain(d->results()[0]);
        QTRY_VERIFY(d->explaining().contains(u"x"_s));
        // Waits until the second request has gone out before the results reply changes, so the
        // explanation arrives while the model is already waiting for it.
        QTRY_COMPARE(f.count(explainKey), 2);
        f.reply(detailResultsKey,
            R"({"results":[{"id":"x","scenarioName":"Sx","status":"failed","aiExplanation":"The button moved."}]})");
        QCoro::waitFor(d->load());
        QVERIFY(!d->explaining().contains(u"x"_s));
        f.clock.advance(60'000);
        QCoro::waitFor(std::move(second));
        // The count was 3 and the load just made is the fourth. A model that kept waiting would
        // have added more during the 60 seconds.
        QCOMPARE(f.count(detailRunKey), 4);
        QVERIFY(!d->actionError());

        // A failed request leaves nothing pending.
        f.reply(explainKey, R"({"error":"No provider"})", 503);
        // The request itself is refused, so the task ends without the clock being moved, and the
        // result must not stay marked as being explained.
        QCoro::waitFor(d->explain(d->results()[0]));
        QVERIFY(d->explaining().isEmpty());
        QCOMPARE(d->actionError(), u"No provider"_s);
    }

    void helpers_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        // The space and closing bracket at the edges count like any other: the final bracket turns
        // into a dash that is not trimmed, which is why one stands before the extension.
        QTest::newRow("spaces and symbols") << u"Log in & (check)"_s << u"Log-in-check-.spec.ts"_s;
        QTest::newRow("empty") << QString() << u".spec.ts"_s;
        QTest::newRow("plain") << u"Checkout2"_s << u"Checkout2.spec.ts"_s;
    }
    void helpers()
    {
        QFETCH(QString, input);
        QFETCH(QString, output);
        QCOMPARE(AppTestRunDetailModel::playwrightFileName(input), output);
    }

    void screenshotsAndConfidence()
    {
        // The same picture can be named in three places. The order is the result's own, then those
        // of its steps, then the separate list, with repeats dropped: a.png, b.png from the third
        // step, c.png. A step without a picture adds nothing, while an empty name in the separate
        // list is kept.
        const AppTestResult result = Test::decoded<AppTestResult>(
            json(R"({"status":"failed","scenarioName":"S","screenshotPath":"a.png",
            "steps":[{"screenshotPath":"a.png"},{},{"screenshotPath":"b.png"}],"stepScreenshots":["c.png","b.png",""]})"));
        QCOMPARE(AppTestRunDetailModel::screenshots(result), (QStringList { "a.png", "b.png", "c.png", "" }));
        // Confidence may come as a percentage or as a fraction. 87 is divided by 100 and 0.87 is
        // left alone. The border case is 1, which is taken as the whole and not as one percent.
        QCOMPARE(AppTestRunDetailModel::confidenceFraction(87), 0.87);
        QCOMPARE(AppTestRunDetailModel::confidenceFraction(0.87), 0.87);
        QCOMPARE(AppTestRunDetailModel::confidenceFraction(1), 1.0);
    }

    void markdownNamesUseTheIdsStart()
    {
        Test::AppTestingFixture f;
        f.makeReady();
        DetailPage shortId(f, u"r1"_s);
        QCOMPARE(shortId->markdownFileName(), u"app-test-r1.md"_s);
        DetailPage longId(f, u"0123456789abcdef"_s);
        // Just the first eight characters of a long id are used, which keeps the name short; r1
        // above is shorter and stays whole.
        QCOMPARE(longId->markdownFileName(), u"app-test-01234567.md"_s);
        DetailPage slashed(f, u"../x/y"_s);
        // Slashes in an id become dashes, so the id can't turn the file name into a path to
        // another folder.
        QCOMPARE(slashed->markdownFileName(), u"app-test-..-x-y.md"_s);
    }

    // A path from the runner is opened as a local file when it is an existing, harmless kind of
    // file within the runner's home. Otherwise the page goes through the runner's web address.
    void videoOpensLocalFilesOnlyInsideTheRunnerHome()
    {
        Test::AppTestingFixture f;
        f.makeReady();
        const QDir home(RunnerEndpoint::pelorinHome());
        QVERIFY(home.mkpath(u"runs/r1"_s));
        // QVERIFY leaves by a plain return, so it can be used here because the lambda returns
        // nothing. A failed open ends the lambda and not the test around it.
        const auto write = [](const QString &path, bool executable) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
            file.close();
            if (executable)
                file.setPermissions(file.permissions() | QFile::ExeOwner);
        };
        write(home.filePath(u"runs/r1/video.webm"_s), false);
        write(home.filePath(u"runs/r1/run.sh"_s), true);
        write(home.filePath(u"runs/r1/open.desktop"_s), false);
        QTemporaryDir outside;
        write(outside.filePath(u"video.webm"_s), false);
        DetailPage d(f);
        using Kind = ArtifactOpening::Action::Kind;
        const auto action = [&](const QString &path) { return d->videoAction(path); };
        QCOMPARE(action(home.filePath(u"runs/r1/video.webm"_s)).kind, Kind::OpenFile);
        // Each of these fails one condition: the first is executable, the second is a desktop
        // entry, which could start a program, the third lies outside the home and the last doesn't
        // exist.
        for (const QString &path :
            { home.filePath(u"runs/r1/run.sh"_s), home.filePath(u"runs/r1/open.desktop"_s),
                outside.filePath(u"video.webm"_s), home.filePath(u"runs/r1/missing.webm"_s) }) {
            const ArtifactOpening::Action other = action(path);
            QCOMPARE(other.kind, Kind::OpenUrl);
            QVERIFY2(other.url.path().startsWith(u"/artifacts/"_s), qPrintable(other.url.toString()));
        }
        QCOMPARE(action(u"runs/r1/video.webm"_s).kind, Kind::OpenUrl); // not from "/": the address
        d->openVideo(home.filePath(u"runs/r1/video.webm"_s));
        // The model hands over the path with links resolved, so the expected address is built from
        // the canonical path too. A home reached through a link would otherwise compare as
        // different.
        QCOMPARE(d.files,
            QList<QUrl> {
                QUrl::fromLocalFile(QFileInfo(home.filePath(u"runs/r1/video.webm"_s)).canonicalFilePath()) });
        d->openVideo(outside.filePath(u"video.webm"_s));
        // One entry shows that the first video went to the file opener alone and just the second
        // to the browser.
        QCOMPARE(f.opened.size(), 1);
        QCOMPARE(f.opened.last().scheme(), u"http"_s);
    }

    void notesCountCharactersAndSaveTheTextSent()
    {
        Test::AppTestingFixture f;
        const QString notesKey = u"PUT /api/app-testing/runs/r1/notes"_s;
        f.held.insert(notesKey);
        f.makeReady();
        QStringList saved;
        AppTestRunNotes notes({ f.model->supervisor(), f.model->auth() }, u"r1"_s, u"old"_s,
            [&saved](const QString &text) { saved.append(text); });
        QCOMPARE(notes.text(), u"old"_s);
        QVERIFY(!notes.canSave());
        // The emoji is a woman, a joiner and a laptop, which take five UTF-16 units but are seen
        // as one character. With limit - 1 letters before it the count is exactly the limit, which
        // is still allowed; counting units would put it four over.
        notes.setText(QString(AppTestRunNotes::limit - 1, u'a') + u"\U0001F469\u200D\U0001F4BB"_s);
        QCOMPARE(notes.count(), AppTestRunNotes::limit); // the emoji counts once
        QVERIFY(notes.canSave());
        notes.setText(notes.text() + u'b');
        QVERIFY(notes.overLimit());
        QVERIFY(!notes.canSave());
        notes.setText(u"old"_s);
        QVERIFY(!notes.canSave());
        // Empty text can be saved, as it differs from the old notes: this is how notes are
        // removed.
        notes.setText(QString());
        QVERIFY(notes.canSave());
        auto save = notes.save();
        QTRY_VERIFY(f.isHeld(notesKey));
        QVERIFY(notes.saving());
        QVERIFY(!notes.canSave());
        // Typing goes on while the request waits. The text sent and the text in the field now
        // differ, and the checks below tell the two apart.
        notes.setText(u"typed meanwhile"_s);
        QCOMPARE(f.lastBody(notesKey).serialize(), QByteArray(R"({"notes":""})"));
        f.held.clear();
        QVERIFY(f.release(notesKey, "{}"));
        QCoro::waitFor(std::move(save));
        QCOMPARE(saved, QStringList { QString() }); // what was sent, not what was typed since
        // The empty text that was sent is now the saved one. What was typed meanwhile differs from
        // it, so it can be saved in turn.
        QVERIFY(notes.canSave());
        f.reply(notesKey, R"({"error":"Run not found"})", 404);
        QCoro::waitFor(notes.save());
        QCOMPARE(notes.error(), u"Run not found"_s);
        // After a failed save the typed text stays for another try, and the callback isn't called,
        // so its count remains 1.
        QCOMPARE(notes.text(), u"typed meanwhile"_s);
        QCOMPARE(saved.size(), 1);
    }

    // The load has to come first, as the notes are put into the run already loaded. No reply is
    // set for a notes request: sending is the editor's part, and this is just what the page does
    // once that has ended.
    void savedNotesReachTheRun()
    {
        Test::AppTestingFixture f;
        serveDetail(f, R"({"run":{"scenarioName":"S","id":"r1","status":"completed"}})", R"({"results":[]})");
        f.makeReady();
        DetailPage d(f);
        QCoro::waitFor(d->load());
        d->notesSaved(u"flaky login"_s);
        QCOMPARE(d->run()->notes, Outside(u"flaky login"_s));
        QCOMPARE(d->toast().text(), u"Notes saved"_s);
    }
};

// The generated .moc file is included below because a class with Q_OBJECT is declared in this
// .cpp; without it the class's meta-object code would be missing at link time.
PELORIN_TEST(tst_AppTestRunDetailModel)
#include "tst_AppTestRunDetailModel.moc"
