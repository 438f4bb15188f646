/*
 * Drives the webapps page model against a fake runner and checks what a user would see: rows, load
 * state, routes, selection and toasts. A shared helper loads three webapps and then forgets the
 * requests made so far, so a test's counts begin after that first load. From there a test swaps
 * the canned reply, calls the model and compares the result. Work handed back as a coroutine is
 * waited for directly; work set off by an event or a retry is polled. A reply has to be swapped in
 * before the call that fetches it.
 */
#include "AppModel/DeepLinks.h"
#include "BetaTesting/BetaTestingModel.h"
#include "BetaTesting/BetaTestingTables.h"
#include "BetaTestingFixture.h"
#include "JsonFixture.h"
#include "ListReplies.h"
#include "TestRegistry.h"
#include "TestingKit/TestingRoles.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QTest>
#include <QUrl>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// "pet" first in reply order and never tested; "shop" tested last; "api" in between.
const QByteArray webapps = R"({"projects":[
  {"id":"pet","name":"Pet shop","url":"https:\/\/pets.example.com\/home","totalRuns":2},
  {"id":"api","name":"api","url":"https:\/\/api.example.com","lastTestedAt":"2026-01-01T00:00:00Z","totalRuns":9},
  {"id":"shop","name":"Store","url":"https:\/\/shop.example.com","lastTestedAt":"2026-02-01T00:00:00Z","totalRuns":1}
]})";

// The status is spliced in as raw JSON, so a caller brings its own quotes: "completed" with quotes
// sends a text, while a bare 3 sends a number.
QByteArray statusProgress(const QByteArray &status)
{
    return R"({"type":"beta_test_progress","runId":"r","projectId":"x","status":)" + status + "}";
}

struct BetaReady : Test::BetaTestingFixture
{
    // Initialised after the base class, whose model it takes, and destroyed before it.
    BetaTestingModel page { *model };
    // The reply is set before the page starts, so the first load already finds the three webapps.
    // Requests are cleared only after that load has settled; cleared earlier, the first GET could
    // still slip into a test's counts.
    BetaReady()
    {
        projects = FakeResponse::json(webapps);
        makeReady();
        page.start();
        QTRY_COMPARE(page.loadState(), LoadState::loaded());
        runner.clearRequests();
    }
};

// A route that doesn't read back becomes a default one instead of being dropped, so the list stays
// as long as the stack and a comparison shows the position that is wrong.
QList<BetaRoute> routes(BetaTestingModel &page)
{
    QList<BetaRoute> list;
    for (const QVariant &route : page.path().routes())
        list.append(BetaRoute::fromVariant(route).value_or(BetaRoute {}));
    return list;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". Tests that need a page build their own fixture.
class tst_BetaTestingModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the other slots. With the default locale pinned, texts formatted through it
    // don't change with the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void loadKeepsReplyOrderAndTheRowsOfTheLastGoodLoad()
    {
        BetaReady f;
        QCOMPARE(Test::idsOf(f.page.projects()), (QStringList { u"pet"_s, u"api"_s, u"shop"_s }));
        QCOMPARE(f.page.subtitle(), u"3 webapps"_s);
        // A failed load must replace the state but not the rows. The expected message is built
        // from the reply's own error text, passed through the same Outside wrapper.
        f.projects = FakeResponse::json(R"({"error":"Runner broke"})", 500);
        QCoro::waitFor(f.page.reload());
        QCOMPARE(f.page.loadState(), LoadState::failed(Outside(u"Runner broke"_s).shown()));
        QCOMPARE(f.page.projects().size(), 3);
        QCOMPARE(f.runner.lastRequest().header("Authorization"), QByteArray("Bearer session-token"));
    }

    // An empty list lists nothing; a reply of the wrong shape fails and keeps what was listed.
    void repliesOfTheWrongShape_data()
    {
        QTest::addColumn<QByteArray>("reply");
        // The tag matters: the test picks its expectations by the name "empty", and a row with
        // another tag is expected to fail.
        QTest::newRow("empty") << QByteArray(R"({"projects":[]})");
        Test::addWrongShapeListRows("projects");
    }
    void repliesOfTheWrongShape()
    {
        QFETCH(QByteArray, reply);
        BetaReady f;
        f.projects = FakeResponse::json(reply);
        QCoro::waitFor(f.page.reload());
        if (QByteArray(QTest::currentDataTag()) == "empty") {
            QVERIFY(f.page.projects().isEmpty());
            QCOMPARE(f.page.loadState(), LoadState::loaded());
            QCOMPARE(f.page.subtitle(), u"0 webapps"_s);
        } else {
            // Here the message is a fixed sentence of ours, since the reply holds no error text to
            // show.
            QCOMPARE(f.page.loadState(),
                LoadState::failed(ShownText::ours(u"The runner's reply couldn't be read."_s)));
            // The three webapps loaded by BetaReady, still listed.
            QCOMPARE(f.page.projects().size(), 3);
        }
    }

    // Each status is a piece of raw JSON. Only the exact lower-case words for an end reload;
    // "Completed" with a capital and the number 3 don't.
    void terminalProgressReloadsWhateverItsRun_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("running") << QByteArray(R"("running")") << false;
        QTest::newRow("capital") << QByteArray(R"("Completed")") << false;
        QTest::newRow("number") << QByteArray("3") << false;
        QTest::newRow("completed") << QByteArray(R"("completed")") << true;
        QTest::newRow("failed") << QByteArray(R"("failed")") << true;
        QTest::newRow("stopped") << QByteArray(R"("stopped")") << true;
    }
    void terminalProgressReloadsWhateverItsRun()
    {
        QFETCH(QByteArray, status);
        QFETCH(bool, reloads);
        BetaReady f;
        f.pushEvent(R"({"type":"beta_test_geo_progress","runId":"r","status":"completed"})"); // not ours
        f.pushEvent(statusProgress(status));
        // For a row that must not reload, waiting for a count of 0 would succeed at once, before
        // the event was handled. The marker gives the count something to reach: 1 for its own
        // reload, 2 if the row's status reloads as well.
        f.pushEvent(statusProgress(R"("completed")")); // a marker: always reloads
        QTRY_COMPARE(f.count("GET", "/api/beta-testing/projects"), reloads ? 2 : 1);
        // Lets the last reload settle before the fixture is torn down.
        QTRY_COMPARE(f.page.loadState(), LoadState::loaded());
    }

    // Two loads overlap: the first request is held back, the second is answered. The first caller
    // has to finish with the second load's rows, and the first reply, arriving last, must not
    // overwrite them.
    void newestLoadWinsAndItsWaitersSeeIt()
    {
        BetaReady f;
        f.held.insert(u"projects"_s);
        bool firstDone = false;
        // Page and flag come in as parameters, not captures. The lambda is a temporary that dies
        // at the end of this statement, and captures would die with it while the coroutine is
        // still suspended; reference parameters are kept in the coroutine's own frame.
        auto first = [](BetaTestingModel &page, bool &done) -> QCoro::Task<> {
            co_await page.reload();
            done = true;
        }(f.page, firstDone);
        // The hold is lifted only after the first request is caught in it, so the first stays
        // unanswered while the second gets its reply.
        QTRY_COMPARE(f.runner.heldCount(), 1);
        f.held.clear();
        f.projects = FakeResponse::json(R"({"projects":[{"id":"newest"}]})");
        QCoro::waitFor(f.page.reload());
        // The first caller is done although its own request is still held.
        QTRY_VERIFY(firstDone);
        QCOMPARE(Test::idsOf(f.page.projects()), QStringList { u"newest"_s });
        f.runner.release(0, FakeResponse::json(R"({"projects":[{"id":"stale"}]})"));
        QTest::qWait(50); // the stale reply changes nothing meanwhile
        QCOMPARE(Test::idsOf(f.page.projects()), QStringList { u"newest"_s });
    }

    // Uses the plain fixture, because the link has to be set before the page exists. Pane and
    // stack are first filled with something else, so the test shows both being replaced.
    void deepLinksSelectWebappsAndReplaceTheStack()
    {
        Test::BetaTestingFixture f;
        f.makeReady();
        f.model->deepLinks().setId(DeepLinks::Target::BetaTestRun, u"r/1"_s);
        BetaTestingModel page(*f.model);
        page.setPane(BetaPane::Triage);
        page.path().push(BetaRoute::report(u"old"_s).toVariant());
        // Starting the page takes up the waiting link: one run route instead of the old report,
        // the Webapps pane, and the link cleared so that it isn't opened twice. The slash in "r/1"
        // stays as it is.
        page.start();
        QCOMPARE(routes(page), QList<BetaRoute> { BetaRoute::run(u"r/1"_s) });
        QCOMPARE(page.pane(), BetaPane::Webapps);
        QVERIFY(!f.model->deepLinks().id(DeepLinks::Target::BetaTestRun));

        // Now the page is running, and setting a link is enough to open it. A report link gives
        // two routes, the run below its report, both with the id r2.
        f.model->deepLinks().setId(DeepLinks::Target::BetaTestReport, u"r2"_s);
        QCOMPARE(routes(page), (QList<BetaRoute> { BetaRoute::run(u"r2"_s), BetaRoute::report(u"r2"_s) }));
        QVERIFY(!f.model->deepLinks().id(DeepLinks::Target::BetaTestReport));

        page.setPane(BetaPane::Age);
        // A finding link gives a single route with no run below it, and it too leaves the Age pane
        // for Webapps.
        f.model->deepLinks().setBetaFinding(DeepLinks::Finding { u"r3"_s, u"f?1"_s });
        QCOMPARE(routes(page), QList<BetaRoute> { BetaRoute::finding(u"r3"_s, u"f?1"_s) });
        QCOMPARE(page.pane(), BetaPane::Webapps);
        QVERIFY(!f.model->deepLinks().betaFinding());
    }

    void paneIsStoredByLabel()
    {
        Test::BetaTestingFixture f;
        BetaTestingModel page(*f.model);
        QCOMPARE(page.pane(), BetaPane::Webapps);
        page.setPane(BetaPane::Knowledge);
        QCOMPARE(f.defaults->get(BetaPanes::setting), u"Knowledge Base"_s);
        // Written straight to the settings, past the page, and the page still reports it: the pane
        // is read from the stored label. The label must match exactly, so "finding age" falls back
        // to Webapps, as does a setting that was not stored yet.
        f.defaults->set(BetaPanes::setting, u"Finding Age"_s);
        QCOMPARE(page.pane(), BetaPane::Age);
        f.defaults->set(BetaPanes::setting, u"finding age"_s);
        QCOMPARE(page.pane(), BetaPane::Webapps);
    }

    void routesCompareAllTheirFields()
    {
        // A run route without a name differs from one with an empty name.
        QVERIFY(BetaRoute::run(u"r"_s) != BetaRoute::run(u"r"_s, Outside()));
        QVERIFY(BetaRoute::run(u"r"_s) != BetaRoute::report(u"r"_s));
        QCOMPARE(qHash(BetaRoute::compare(u"p"_s, u"a"_s)), qHash(BetaRoute::compare(u"p"_s, u"a"_s)));
        // The same id in the second and in the third place: the hash must tell the places apart,
        // not just mix the ids.
        QVERIFY(qHash(BetaRoute::compare(u"p"_s, u"a"_s)) != qHash(BetaRoute::compare(u"p"_s, {}, u"a"_s)));
    }

    void searchSortAndSelection()
    {
        BetaReady f;
        QCOMPARE(Test::idsOf(f.page.visible()),
            (QStringList { u"shop"_s, u"api"_s, u"pet"_s })); // last tested first
        // "Pet shop" matches by its name; the webapp named "Store" matches by its address,
        // shop.example.com.
        f.page.setSearch(u"SHOP"_s); // a name or a url, any case
        QCOMPARE(Test::idsOf(f.page.visible()), (QStringList { u"shop"_s, u"pet"_s }));
        f.page.setSearch(QString());
        // A new key sorts upwards: 1, 2 and 9 runs give shop, pet, api. The same key again turns
        // the order round.
        f.page.sortBy(BetaTestingModel::SortKey::Runs);
        QCOMPARE(Test::idsOf(f.page.visible()), (QStringList { u"shop"_s, u"pet"_s, u"api"_s }));
        f.page.sortBy(BetaTestingModel::SortKey::Runs);
        QCOMPARE(Test::idsOf(f.page.visible()), (QStringList { u"api"_s, u"pet"_s, u"shop"_s }));
        // Starts upwards again although the last sort ran downwards. By name that is "Pet shop",
        // "Store", "api".
        f.page.sortBy(BetaTestingModel::SortKey::Name); // code-point order: upper case first
        QCOMPARE(Test::idsOf(f.page.visible()), (QStringList { u"pet"_s, u"shop"_s, u"api"_s }));

        // With two ids selected there is no single selected webapp, yet an action still gets one:
        // the first in the reply. The set itself has no order to go by.
        f.page.setSelection({ u"api"_s, u"shop"_s });
        QVERIFY(!f.page.selected());
        QCOMPARE(f.page.actedOn(f.page.selection())->id.key(), u"api"_s); // reply order
        QVERIFY(!f.page.actedOn({}));
        // An id that no listed webapp has selects nothing.
        f.page.setSelection({ u"gone"_s });
        QVERIFY(!f.page.selected());
        f.page.setSelection({ u"pet"_s });
        f.page.setSearch(u"zzz"_s); // hidden, still selected
        QCOMPARE(f.page.selected()->id.key(), u"pet"_s);
    }

    void tableRowsAndCells()
    {
        BetaReady f;
        // Webapp a has an empty objective, b has none at all, and c has a score far out of range.
        // Their names sort as a, b, c, which fixes the row numbers used below.
        f.projects = FakeResponse::json(R"({"projects":[
          {"id":"a","name":"A","url":"not a url","objective":"","description":"Shown?","reliabilityScore":0.9,
           "scheduleEnabled":true,"scheduleCron":"0 9 * * 1-5","credentialKey":"k"},
          {"id":"b","name":"B","url":"","description":"Cart","reliabilityScore":87.6,"scheduleEnabled":true},
          {"id":"c","name":"C","reliabilityScore":1e300,"scheduleEnabled":true,"scheduleCron":"*/5 * * * *"}
        ]})");
        QCoro::waitFor(f.page.reload());
        f.page.sortBy(BetaTestingModel::SortKey::Name);
        BetaWebappsTableModel table(f.page, [] { return QDateTime::currentDateTimeUtc(); });
        // Checks the model's indexes and signals in the background and reports a breach as a test
        // failure.
        QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
        using T = BetaWebappsTableModel;
        const auto cell = [&](int row, int column, int role = Qt::DisplayRole) {
            return table.index(row, column).data(role);
        };
        QCOMPARE(table.rowCount(), 3);
        QVERIFY(!cell(0, T::Webapp, TestingRoles::Detail).isValid()); // empty objective: no second line
        // Without an objective the description takes the second line. An objective that is present
        // but empty does not give way to it, which is why "Shown?" stays out of row 0.
        QCOMPARE(cell(1, T::Webapp, TestingRoles::Detail).toString(), u"Cart"_s);
        QCOMPARE(cell(0, T::Url).toString(), u"not a url"_s);
        QCOMPARE(cell(0, T::Login).toString(), u"Username & password"_s);
        QCOMPARE(cell(1, T::Login).toString(), u"None"_s);
        // A schedule the page can put into words is worded, an enabled one without a cron text
        // says "On", and one it can't word is shown as written.
        QCOMPARE(cell(0, T::Schedule).toString(), u"Weekdays at 09:00"_s);
        QCOMPARE(cell(1, T::Schedule).toString(), u"On"_s);
        QCOMPARE(cell(2, T::Schedule).toString(), u"*/5 * * * *"_s);
        QCOMPARE(cell(0, T::Reliability).toString(), u"90%"_s);
        QCOMPARE(cell(1, T::Reliability).toString(), u"87"_s); // 87.6, its fraction cut off
        QCOMPARE(cell(2, T::Reliability).toString(), u"—"_s);
        QCOMPARE(cell(0, T::LastTested).toString(), u"—"_s);
        // Scores up to 1 are fractions, so 0.9 gives 90% and 1.0 gives 100%. Above 1 the number
        // stands without a percent sign and loses its fraction: 1.5 gives 1, not 150%.
        QCOMPARE(BetaTesting::reliabilityText(1.0), u"100%"_s);
        QCOMPARE(BetaTesting::reliabilityText(90.0), u"90"_s);
        QCOMPARE(BetaTesting::reliabilityText(66.6), u"66"_s);
        QCOMPARE(BetaTesting::reliabilityText(1.5), u"1"_s);
        QCOMPARE(BetaTesting::reliabilityText(1e300), u"—"_s);

        // The refused sort leaves the earlier one by name in place.
        table.sort(T::Login, Qt::AscendingOrder); // not sortable
        QCOMPARE(table.sortColumn(), int(T::Webapp));
        table.sort(T::Runs, Qt::AscendingOrder);
        QCOMPARE(table.sortColumn(), int(T::Runs));
    }

    // A megabyte address that is no URL and a megabyte schedule: the cells hold a bounded start of
    // each, not the whole text.
    void megabyteAddressAndScheduleCellsShowTheirStart()
    {
        BetaReady f;
        // 1 << 20 is 1,048,576 characters. Both %1 marks below are filled by the one arg call.
        const QString huge(1 << 20, u'u');
        f.projects = FakeResponse::json(QStringLiteral(R"({"projects":[{"id":"a","name":"A","url":"%1",
            "scheduleEnabled":true,"scheduleCron":"%1"}]})")
                                            .arg(huge)
                                            .toUtf8());
        QCoro::waitFor(f.page.reload());
        BetaWebappsTableModel table(f.page, [] { return QDateTime::currentDateTimeUtc(); });
        QCOMPARE(table.rowCount(), 1);
        for (const int column : { int(BetaWebappsTableModel::Url), int(BetaWebappsTableModel::Schedule) }) {
            const QString text = table.index(0, column).data().toString();
            // On failure only the length is printed, not the text.
            QVERIFY2(text.startsWith(u"uuu") && text.size() < 4000, qPrintable(QString::number(text.size())));
        }
    }

    void deleteEncodesTheIdThenReloads()
    {
        BetaReady f;
        f.projects = FakeResponse::json(R"({"projects":[{"id":"a/../b?x","name":"Odd"},{"id":"c"}]})");
        QCoro::waitFor(f.page.reload());
        f.page.setSelection({ u"a/../b?x"_s, u"c"_s });
        // Cleared so that the first recorded request is the DELETE and not one of the loads before
        // it.
        f.runner.clearRequests();
        f.projects = FakeResponse::json(R"({"projects":[{"id":"c"}]})");
        QCoro::waitFor(f.page.remove(f.page.projects().first()));
        // The slashes and the question mark are escaped, so the whole id stays one path segment:
        // the dots can't climb to another path and no query begins.
        QCOMPARE(
            f.runner.requests().first().rawPath, QByteArray("/api/beta-testing/projects/a%2F..%2Fb%3Fx"));
        // Only the deleted id leaves the selection.
        QCOMPARE(f.page.selection(), QSet<QString> { u"c"_s });
        // The name stands between U+2068 and U+2069, which isolate its writing direction from the
        // words around it.
        QCOMPARE(f.page.toast().text(), u"Deleted \u2068Odd\u2069"_s);
        QCOMPARE(Test::idsOf(f.page.projects()), QStringList { u"c"_s });
    }

    void failedDeleteKeepsEverythingAndSaysWhy()
    {
        BetaReady f;
        f.page.setSelection({ u"pet"_s });
        // With the runner closed there is no reply at all, so the message is the fixed one for a
        // runner that can't be reached.
        f.runner.close();
        QCoro::waitFor(f.page.remove(f.page.projects().first()));
        QCOMPARE(f.page.actionError().value()->message, BetaTesting::unreachableText);
        QCOMPARE(f.page.selection(), QSet<QString> { u"pet"_s });
        QCOMPARE(f.page.projects().size(), 3);
        QVERIFY(!f.page.toast().text());
    }

    void retryDeletesTheSameWebappAgain()
    {
        BetaReady f;
        // A copy, since reloads replace the page's list while the test still needs this webapp.
        const BetaProject first = f.page.projects().first();
        const QByteArray path = "/api/beta-testing/projects/" + QUrl::toPercentEncoding(first.id.key());
        const QString key = u"DELETE "_s + QString::fromLatin1(path);
        // Answers only this DELETE with a 409; once the entry is removed the same request goes
        // through.
        f.actions.insert(key, FakeResponse::json(R"({"error":"locked"})", 409));
        QCoro::waitFor(f.page.remove(first));
        QCOMPARE(f.page.actionError().value()->message, u"locked"_s);
        f.actions.remove(key);
        f.page.setSelection({}); // the table moved on meanwhile
        // The retry isn't awaited: the old error is gone as soon as the call returns, and the
        // toast is polled for.
        f.page.retryAction();
        QVERIFY(!f.page.actionError().value());
        QTRY_COMPARE(f.page.toast().text(), u"Deleted \u2068"_s + first.name.wire() + u"\u2069"_s);
        QCOMPARE(f.count("DELETE", path), 2);
    }

    // The stack starts with a run route, which the new webapp replaces instead of covering.
    void createdOpensTheNewWebappOnceListed()
    {
        BetaReady f;
        f.page.path().push(BetaRoute::run(u"r"_s).toVariant());
        f.projects = FakeResponse::json(R"({"projects":[{"id":"new","name":"New"}]})");
        QCoro::waitFor(f.page.created(u"new"_s));
        QCOMPARE(routes(f.page).size(), 1);
        QCOMPARE(routes(f.page).first().project.id.key(), u"new"_s);
        // An id the reloaded list doesn't hold leaves the stack as it was.
        QCoro::waitFor(f.page.created(u"missing"_s));
        QCOMPARE(routes(f.page).first().project.id.key(), u"new"_s);

        QCoro::waitFor(f.page.edited());
        QCOMPARE(f.page.toast().text(), u"Webapp saved"_s);
        // A started run is pushed on top of the webapp's route and carries the webapp's name.
        f.page.quickRunStarted(f.page.projects().first(), u"run1"_s);
        QCOMPARE(routes(f.page).last(), BetaRoute::run(u"run1"_s, Outside(u"New"_s)));
        QCOMPARE(routes(f.page).size(), 2);
    }
};

// The moc output is included after this because the Q_OBJECT class lives in a source file, not in
// a header.
PELORIN_TEST(tst_BetaTestingModel)
#include "tst_BetaTestingModel.moc"
