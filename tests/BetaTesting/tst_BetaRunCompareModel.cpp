/*
 * Checks how a comparison of two test runs picks its sides, loads their findings and sorts them
 * into added, fixed and persisting. A test puts canned replies into the fixture's actions, keyed
 * by method and path, and then has the model appear, which waits until the runs list has been
 * read. The findings load ends later, so tests wait for loadState() separately. Further steps
 * change the replies or the sides and load again, to show what is kept, dropped or reported. Side
 * A is spoken of as the earlier run and side B as the later one, by position and not by date.
 */
#include "BetaInsightsFixture.h"
#include "BetaTesting/BetaRunCompareModel.h"
#include "BetaTestingFixture.h"
#include "JsonFixture.h"
#include "TestRegistry.h"

#include <QLocale>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// Replies are looked up by method and path without the query: the findings requests carry a limit,
// yet their keys don't name it.
const QString compareRunsKey = u"GET /api/beta-testing/projects/w1/runs"_s;

// The id goes into the path as it is, so this suits plain ids such as r1; an id with a slash would
// need percent-encoding to match the request.
QString compareFindingsKey(const QString &run)
{
    return u"GET /api/beta-testing/runs/"_s + run + u"/findings"_s;
}

using Opt = std::optional<QString>;

// Newest first once sorted: live (pending), r3, r2, undated; r1 failed earlier.
const QByteArray compareRuns = R"({"runs":[
  {"id":"r1","status":"failed","startedAt":"2026-01-01T00:00:00Z"},
  {"id":"undated","status":"completed"},
  {"id":"r3","status":"completed","startedAt":"2026-03-01T00:00:00Z"},
  {"id":"live","status":"pending","startedAt":"2026-04-01T00:00:00Z"},
  {"id":"r2","status":"Completed","startedAt":"2026-02-01T00:00:00Z"}]})";

// Puts the runs reply in place before the fixture is made ready and the model is built. Replies
// for findings can still be added between construction and appear(). As a member of the derived
// struct, pane is destroyed before the base fixture whose model it was built on.
struct CompareReady : Test::BetaTestingFixture
{
    std::unique_ptr<BetaRunCompareModel> pane;
    CompareReady(Opt a, Opt b, const QByteArray &runList = compareRuns)
    {
        actions.insert(compareRunsKey, FakeResponse::json(runList));
        makeReady();
        pane = std::make_unique<BetaRunCompareModel>(*model, u"w1"_s, a, b);
    }
    void appear()
    {
        pane->appeared();
        // Waits for the runs alone. A side left out is chosen from that list, so runA() and runB()
        // can be compared after this, while the findings may still be on their way.
        QTRY_VERIFY(!pane->isLoadingRuns());
    }
};

// Goes through the record's own decoding, so members left out of the JSON get the same defaults as
// in a reply.
BetaFinding madeFinding(const QByteArray &json)
{
    return Test::decoded<BetaFinding>(Test::json(json));
}

} // namespace

// Tests that need a model build their own CompareReady, so replies, sides and counted requests
// don't carry over from one test or data row to the next.
class tst_BetaRunCompareModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows spell out the choice. A missing B becomes the newest finished run; a missing A
    // becomes the newest finished run that started before B. A side that was given is left alone,
    // even if it is pending or not in the list.
    void missingSidesAreChosenFromFinishedRuns_data()
    {
        QTest::addColumn<Opt>("givenA");
        QTest::addColumn<Opt>("givenB");
        QTest::addColumn<QByteArray>("runList");
        QTest::addColumn<Opt>("a");
        QTest::addColumn<Opt>("b");
        // B is r3 of 1 March. Before it come r2 and r1, but the status "Completed" with a capital
        // doesn't count as finished, so A is r1 of 1 January: a failed run is a finished one.
        QTest::newRow("none given") << Opt() << Opt() << compareRuns << Opt(u"r1"_s) << Opt(u"r3"_s);
        QTest::newRow("B given") << Opt() << Opt(u"r3"_s) << compareRuns << Opt(u"r1"_s) << Opt(u"r3"_s);
        // The pending run can't be chosen, but its start of 1 April still serves as the bound,
        // which makes r3 the newest finished run before it.
        QTest::newRow("B pending: looked up among all runs")
            << Opt() << Opt(u"live"_s) << compareRuns << Opt(u"r3"_s) << Opt(u"live"_s);
        // An id that isn't in the list has no start to compare with, so the bound falls away and A
        // is r3.
        QTest::newRow("B unknown: the newest finished")
            << Opt() << Opt(u"zzz"_s) << compareRuns << Opt(u"r3"_s) << Opt(u"zzz"_s);
        // Here the run is known but has no start, so no run can be said to come before it and A
        // stays empty. This differs from the unknown id above.
        QTest::newRow("B without a start: nothing before it")
            << Opt() << Opt(u"undated"_s) << compareRuns << Opt() << Opt(u"undated"_s);
        QTest::newRow("A given stays")
            << Opt(u"undated"_s) << Opt() << compareRuns << Opt(u"undated"_s) << Opt(u"r3"_s);
        QTest::newRow("no finished runs")
            << Opt() << Opt() << QByteArray(R"({"runs":[{"id":"p","status":"pending"}]})") << Opt() << Opt();
        // The single finished run goes to B, as B is filled first; nothing is left for A, and a
        // run is not compared with itself.
        QTest::newRow("one finished run")
            << Opt() << Opt() << QByteArray(R"({"runs":[{"id":"p","status":"passed"}]})") << Opt()
            << Opt(u"p"_s);
        // A reply without a list leaves both sides empty, and the loading state must still end or
        // appear() would time out.
        QTest::newRow("malformed reply") << Opt() << Opt() << QByteArray(R"({"runs":7})") << Opt() << Opt();
    }
    void missingSidesAreChosenFromFinishedRuns()
    {
        QFETCH(Opt, givenA);
        QFETCH(Opt, givenB);
        QFETCH(QByteArray, runList);
        QFETCH(Opt, a);
        QFETCH(Opt, b);
        CompareReady f(givenA, givenB, runList);
        f.appear();
        QCOMPARE(f.pane->runA(), a);
        QCOMPARE(f.pane->runB(), b);
        // The order is checked for the shared list alone: newest start first, with the run that
        // has no start at the end.
        if (runList == compareRuns) {
            QStringList finished;
            for (const BetaRun &run : f.pane->finishedRuns())
                finished.append(run.id.key());
            QCOMPARE(
                finished, QStringList({ u"r3"_s, u"r1"_s, u"undated"_s })); // "Completed" is not finished
        }
    }

    // Findings match when url, category and title are all equal to the letter. A query in the url,
    // another case or a trailing space makes a different finding.
    void splitsByExactMatchKeys()
    {
        // Against the list below, a1 meets b1 and b5, and a3 meets b3. The query keeps a2 apart
        // from b1, and "Case" is not "case ", so a2 and a4 find no partner.
        const QList<BetaFinding> a {
            madeFinding(R"({"id":"a1","url":"/x","category":"ui","title":"Broken"})"),
            madeFinding(R"({"id":"a2","url":"/x?q=1","category":"ui","title":"Broken"})"),
            madeFinding(R"({"id":"a3","title":"Same"})"), // the record's defaults make the key
            madeFinding(R"({"id":"a4","url":"/y","title":"Case"})"),
        };
        const QList<BetaFinding> b {
            madeFinding(R"({"id":"b1","url":"/x","category":"ui","title":"Broken"})"),
            madeFinding(R"({"id":"b3","title":"Same","category":"functional"})"),
            madeFinding(R"({"id":"b4","url":"/y","title":"case "})"),
            madeFinding(R"({"id":"b5","url":"/x","category":"ui","title":"Broken"})"),
        };
        // Persisting findings are taken from the second list, and duplicates there all stay: b1
        // and b5 share the key of a1 and both appear, so three entries come from two matching
        // keys.
        const BetaRunCompareModel::Split split = BetaRunCompareModel::split(a, b);
        QCOMPARE(Test::findingIds(split.added), QStringList({ u"b4"_s }));
        QCOMPARE(Test::findingIds(split.fixed), QStringList({ u"a2"_s, u"a4"_s }));
        QCOMPARE(Test::findingIds(split.persisting), QStringList({ u"b1"_s, u"b3"_s, u"b5"_s }));
        // Turning the arguments round must exchange added and fixed exactly. Persisting is left
        // out of this check because its entries would then come from the other list.
        const BetaRunCompareModel::Split swapped = BetaRunCompareModel::split(b, a);
        QCOMPARE(Test::findingIds(swapped.added), Test::findingIds(split.fixed));
        QCOMPARE(Test::findingIds(swapped.fixed), Test::findingIds(split.added));
        const BetaRunCompareModel::Split same = BetaRunCompareModel::split(a, a);
        QVERIFY(same.added.isEmpty() && same.fixed.isEmpty());
        QCOMPARE(same.persisting.size(), 4);
    }

    // With no side given, r1 becomes A and r3 becomes B. What only r3 has is added, what only r1
    // has is fixed, and swapping the sides exchanges the two lists.
    void findingsLoadForThePairAndSwap()
    {
        CompareReady f { Opt(), Opt() };
        f.actions.insert(
            compareFindingsKey(u"r1"_s), FakeResponse::json(R"({"findings":[{"id":"old","title":"Old"}]})"));
        f.actions.insert(
            compareFindingsKey(u"r3"_s), FakeResponse::json(R"({"findings":[{"id":"new","title":"New"}]})"));
        f.appear();
        // The runs being read doesn't mean the findings are, so the split is looked at after this
        // second wait.
        QTRY_COMPARE(f.pane->loadState(), LoadState::loaded());
        QCOMPARE(Test::findingIds(f.pane->split().added), QStringList({ u"new"_s }));
        QCOMPARE(Test::findingIds(f.pane->split().fixed), QStringList({ u"old"_s }));
        // The limit must go out with both findings requests; other requests, such as the one for
        // the runs, are passed over.
        for (const Test::FakeRequest &request : f.runner.requests())
            if (request.rawPath.endsWith("/findings"))
                QCOMPARE(request.queryValue(u"limit"_s), u"1000"_s);
        f.pane->swap();
        QCOMPARE(f.pane->runA(), Opt(u"r3"_s));
        QCOMPARE(f.pane->runB(), Opt(u"r1"_s));
        QTRY_COMPARE(Test::findingIds(f.pane->split().added), QStringList({ u"old"_s }));
        QCOMPARE(Test::findingIds(f.pane->split().fixed), QStringList({ u"new"_s }));
        f.pane->setRunA(std::nullopt); // one side cleared: nothing is asked
        // Counted after the side was cleared, so that the comparison covers just the reload: with
        // one side missing there is no pair, and the call must finish without a request.
        const int sent = f.runner.requests().size();
        QCoro::waitFor(f.pane->reloadFindings());
        QCOMPARE(f.runner.requests().size(), sent);
    }

    // "Fixed" read from a cut list would name findings that are only past the limit.
    void aCutSideIsNamed()
    {
        // Both replies below hold 1000 findings. Run r1 counts 1500, so 500 are missing from its
        // list, while the list of r3 is complete with 1000 of 1000. That leaves one side to name.
        const QByteArray runs = R"({"runs":[
          {"id":"r1","status":"completed","startedAt":"2026-01-01T00:00:00Z","findingsCount":1500},
          {"id":"r3","status":"completed","startedAt":"2026-03-01T00:00:00Z","findingsCount":1000}]})";
        CompareReady f(Opt(u"r1"_s), Opt(u"r3"_s), runs);
        QByteArray list;
        // Builds exactly as many findings as the limit allows, f0 to f999, with a comma before all
        // but the first. One fewer would count as a list that was not cut.
        for (int i = 0; i < BetaRunCompareModel::findingsLimit; ++i)
            list += (i ? ",{\"id\":\"f" : "{\"id\":\"f") + QByteArray::number(i) + "\"}";
        const FakeResponse full = FakeResponse::json("{\"findings\":[" + list + "]}");
        f.actions.insert(compareFindingsKey(u"r1"_s), full);
        f.actions.insert(compareFindingsKey(u"r3"_s), full);
        f.appear();
        QTRY_COMPARE(f.pane->loadState(), LoadState::loaded());
        QCOMPARE(f.pane->cutText(),
            BetaTesting::findingsCutText(1000, 1000, 1500)
                + u" of the earlier run. New, fixed and persisting compare these only."_s);
        // The same run r1 now stands on side B, so the sentence must call it the later run
        // although it started first.
        f.pane->swap();
        QTRY_COMPARE(f.pane->loadState(), LoadState::loaded());
        QVERIFY(f.pane->cutText().endsWith(
            u" of the later run. New, fixed and persisting compare these only."_s));
        // A reply below the limit is not a cut one, even with 1500 in the run's own count, so the
        // line goes away.
        f.actions.insert(compareFindingsKey(u"r1"_s), FakeResponse::json(R"({"findings":[]})"));
        f.pane->swap();
        QTRY_COMPARE(f.pane->loadState(), LoadState::loaded());
        QCOMPARE(f.pane->cutText(), QString());
    }

    // Both sides cut read as one sentence, the second side going on in lower case after the
    // semicolon, the counts grouped as the locale writes them.
    void bothCutSidesReadAsOneSentence()
    {
        // Now both counts, 1500 and 3000, are above the 1000 findings that are loaded, so both
        // sides must be named.
        const QByteArray runs = R"({"runs":[
          {"id":"r1","status":"completed","startedAt":"2026-01-01T00:00:00Z","findingsCount":1500},
          {"id":"r3","status":"completed","startedAt":"2026-03-01T00:00:00Z","findingsCount":3000}]})";
        CompareReady f(Opt(u"r1"_s), Opt(u"r3"_s), runs);
        QByteArray list;
        for (int i = 0; i < BetaRunCompareModel::findingsLimit; ++i)
            list += (i ? ",{\"id\":\"f" : "{\"id\":\"f") + QByteArray::number(i) + "\"}";
        const FakeResponse full = FakeResponse::json("{\"findings\":[" + list + "]}");
        f.actions.insert(compareFindingsKey(u"r1"_s), full);
        f.actions.insert(compareFindingsKey(u"r3"_s), full);
        f.appear();
        QTRY_COMPARE(f.pane->loadState(), LoadState::loaded());
        // The expected numbers are formatted by the default locale, as a fixed "1,000" would fail
        // where thousands are grouped in another way.
        const QLocale locale;
        QCOMPARE(f.pane->cutText(),
            u"Showing the first "_s + locale.toString(1000) + u" of "_s + locale.toString(1500)
                + u" findings of the earlier run; showing the first "_s + locale.toString(1000) + u" of "_s
                + locale.toString(3000)
                + u" findings of the later run. New, fixed and persisting compare these only."_s);
    }

    // A row gives both replies, the message expected and whether it belongs to the later side.
    // When both sides fail, the earlier one is reported.
    void failuresNameTheirSideAndKeepTheLists_data()
    {
        QTest::addColumn<int>("statusA");
        QTest::addColumn<QByteArray>("bodyA");
        QTest::addColumn<int>("statusB");
        QTest::addColumn<QByteArray>("bodyB");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("later");
        // A list with no entries is a valid answer. The rows set it against replies that have no
        // readable list, which must fail and not pass for an empty one.
        const QByteArray empty = R"({"findings":[]})";
        const QString noList = u"The runner didn't return the run's findings."_s;
        QTest::newRow("A fails") << 500 << QByteArray(R"({"error":"A broke"})") << 200 << empty
                                 << u"A broke"_s << false;
        QTest::newRow("B fails") << 200 << empty << 500 << QByteArray(R"({"error":"B broke"})")
                                 << u"B broke"_s << true;
        QTest::newRow("both fail: A's message")
            << 500 << QByteArray(R"({"error":"A broke"})") << 500 << QByteArray(R"({"error":"B broke"})")
            << u"A broke"_s << false;
        // Read as no findings, everything of the other side would show as fixed or new.
        QTest::newRow("B without a list") << 200 << empty << 200 << QByteArray("{}") << noList << true;
        QTest::newRow("A's list not an array")
            << 200 << QByteArray(R"({"findings":{"id":"x"}})") << 200 << empty << noList << false;
        QTest::newRow("B's reply an array")
            << 200 << empty << 200 << QByteArray(R"([{"id":"x"}])") << noList << true;
        // Findings of the wrong items are no findings: both sides read as "3 Persisting".
        QTest::newRow("both wrong items") << 200 << QByteArray(R"({"findings":[1,"two",null]})") << 200
                                          << QByteArray(R"({"findings":[1,"two",null]})") << noList << false;
        // One finding whose id can't be read is enough to fail the list; it is not skipped.
        QTest::newRow("B's finding of id true")
            << 200 << empty << 200 << QByteArray(R"({"findings":[{"id":true}]})") << noList << true;
        QTest::newRow("A's findings as an object")
            << 200 << QByteArray(R"({"findings":{"id":"a","title":"T"}})") << 200 << empty << noList << false;
    }
    void failuresNameTheirSideAndKeepTheLists()
    {
        QFETCH(int, statusA);
        QFETCH(QByteArray, bodyA);
        QFETCH(int, statusB);
        QFETCH(QByteArray, bodyB);
        QFETCH(QString, message);
        QFETCH(bool, later);
        CompareReady f(Opt(u"r1"_s), Opt(u"r3"_s));
        // A first load that succeeds gives the model something to lose: the reload with the row's
        // replies must leave these two findings in place.
        f.actions.insert(compareFindingsKey(u"r1"_s), FakeResponse::json(R"({"findings":[{"id":"kept"}]})"));
        f.actions.insert(
            compareFindingsKey(u"r3"_s), FakeResponse::json(R"({"findings":[{"id":"kept b"}]})"));
        f.appear();
        QTRY_COMPARE(f.pane->loadState(), LoadState::loaded());
        f.actions.insert(compareFindingsKey(u"r1"_s), FakeResponse::json(bodyA, statusA));
        f.actions.insert(compareFindingsKey(u"r3"_s), FakeResponse::json(bodyB, statusB));
        QCoro::waitFor(f.pane->reloadFindings());
        QCOMPARE(f.pane->loadState(), LoadState::failed(Outside(message).shown()));
        QCOMPARE(f.pane->failedSide(),
            later ? BetaRunCompareModel::Side::Later : BetaRunCompareModel::Side::Earlier);
        // Both sides are replaced together or not at all. In the row "A fails", B answers with an
        // empty list, yet "kept b" stays, because a new B beside an old A would give a false
        // split.
        QCOMPARE(Test::findingIds(f.pane->a()), QStringList({ u"kept"_s }));
        QCOMPARE(Test::findingIds(f.pane->b()), QStringList({ u"kept b"_s }));
    }

    // After a failed load of another pair none of the first pair's findings are shown under it; a
    // runs list that can't be read keeps the runs and says so.
    void anotherPairsFailureShowsNoneOfTheFirstAndRunsFailuresAreSaid()
    {
        CompareReady f(Opt(u"r1"_s), Opt(u"r3"_s));
        f.actions.insert(compareFindingsKey(u"r1"_s), FakeResponse::json(R"({"findings":[{"id":"first"}]})"));
        f.actions.insert(compareFindingsKey(u"r3"_s), FakeResponse::json(R"({"findings":[]})"));
        f.appear();
        QTRY_COMPARE(f.pane->loadState(), LoadState::loaded());
        QCOMPARE(f.pane->runsState(), LoadState::loaded());
        f.actions.insert(compareFindingsKey(u"r2"_s), FakeResponse::json(R"({"error":"r2 broke"})", 500));
        f.pane->setRunA(u"r2"_s);
        QTRY_COMPARE(f.pane->loadState(), LoadState::failed(Outside(u"r2 broke"_s).shown()));
        // The lists are kept after a failure for the same pair, but here the pair has changed from
        // r1 and r3 to r2 and r3. Keeping "first" would show a finding of r1 as one of r2.
        QVERIFY(f.pane->a().isEmpty());
        QVERIFY(f.pane->split().fixed.isEmpty());

        f.actions.insert(compareRunsKey, FakeResponse::json(R"({"runs":{}})"));
        QCoro::waitFor(f.pane->reloadRuns());
        QCOMPARE(f.pane->runsState(),
            LoadState::failed(ShownText::ours(u"The runner's reply couldn't be read."_s)));
        // All five runs of the first reply are still there, so the failure is told by runsState()
        // without emptying the choice of runs.
        QCOMPARE(f.pane->runs().size(), 5);
    }

    void aSupersededLoadWritesNothing()
    {
        CompareReady f(Opt(u"r1"_s), Opt(u"r3"_s));
        f.actions.insert(compareFindingsKey(u"r3"_s), FakeResponse::json(R"({"findings":[]})"));
        // Holds back the reply for r1, so that the first load is still open when the side changes.
        f.held.insert(compareFindingsKey(u"r1"_s));
        f.appear();
        QTRY_COMPARE(f.runner.heldCount(), 1);
        // Lifts the hold for requests to come; the one already held stays open until it is
        // released.
        f.held.clear();
        f.actions.insert(compareFindingsKey(u"r2"_s), FakeResponse::json(R"({"findings":[{"id":"fresh"}]})"));
        f.pane->setRunA(u"r2"_s);
        QTRY_COMPARE(f.pane->loadState(), LoadState::loaded());
        // The late reply is a failure on purpose: if the old load could still write, it would
        // disturb the finished load of r2.
        f.runner.release(0, FakeResponse::json(R"({"error":"late"})", 500));
        QCOMPARE(Test::findingIds(f.pane->a()), QStringList({ u"fresh"_s }));
        // Going off screen cancels without a failure.
        f.held.insert(compareFindingsKey(u"r2"_s));
        // Going to r1 and back asks for r2 a second time, now held. The count of 2 below includes
        // the first load and shows that the second request is out before the page disappears.
        f.pane->setRunA(u"r1"_s);
        f.pane->setRunA(u"r2"_s);
        QTRY_COMPARE(f.count("GET", "/api/beta-testing/runs/r2/findings"), 2);
        f.pane->disappeared();
        // A cancelled load stays at loading and doesn't become failed, and the findings shown
        // before it are kept.
        QCOMPARE(f.pane->loadState(), LoadState::loading());
        QCOMPARE(Test::findingIds(f.pane->a()), QStringList({ u"fresh"_s }));
    }
};

// The class has Q_OBJECT in a source file, so the .moc file has to be included after it; without
// that its meta-object code would be missing when linking.
PELORIN_TEST(tst_BetaRunCompareModel)
#include "tst_BetaRunCompareModel.moc"
