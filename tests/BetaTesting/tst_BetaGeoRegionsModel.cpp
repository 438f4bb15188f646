/*
 * Tests BetaGeoRegionsModel, which loads a webapp's geo regions and its runs side by side and
 * compares one chosen run across regions. RegionsReady prepares the replies, loads both lists and
 * clears the request log before each test that uses it. The two lists can fail apart from each
 * other, while the comparison has its own state and follows setCompareRun(). The row shape test
 * stands apart: it decodes replies directly, without a tab or a runner.
 */
#include "BetaTesting/BetaGeoRegionEditorModel.h"
#include "BetaTesting/BetaGeoRegionsModel.h"
#include "BetaTesting/BetaTestingModel.h"
#include "BetaTestingFixture.h"
#include "JsonFixture.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// Ids with a slash, "w/1" and "r/1", must arrive escaped as %2F, or the request matches none of
// these keys.
const QString geoRegionsKey = u"GET /api/beta-testing/projects/w%2F1/geo-regions"_s;
const QString geoRunsKey = u"GET /api/beta-testing/projects/w%2F1/runs"_s;
const QString geoComparisonKey = u"GET /api/beta-testing/runs/r%2F1/geo-comparison"_s;

// Like any member of a derived struct, the tab is destroyed before the base and so before the
// model it was built on.
struct RegionsReady : Test::BetaTestingFixture
{
    std::unique_ptr<BetaGeoRegionsModel> tab;
    RegionsReady()
    {
        actions.insert(geoRegionsKey, FakeResponse::json(R"({"regions":[
            {"id":"g/1","name":"EU West","countryCode":"de"},{"id":"g2","name":"US East"}]})"));
        // The runs come unsorted, with one still running and one undated, so that both the sorting
        // and the choice of finished runs have something to do.
        actions.insert(geoRunsKey, FakeResponse::json(R"({"runs":[
            {"id":"r0","status":"running","startedAt":"2026-03-01T12:00:00Z"},
            {"id":"r2","status":"completed"},
            {"id":"r/1","status":"failed","startedAt":"2026-03-01T10:00:00Z"},
            {"id":"r3","status":"passed","startedAt":"2026-03-01T11:00:00Z"}]})"));
        makeReady();
        tab = std::make_unique<BetaGeoRegionsModel>(
            *model, Test::decoded<BetaProject>(Test::json(R"({"id":"w/1","name":"Shop"})")));
        // start() fetches regions and runs, so both replies must be set before it. The loaded
        // state awaited next covers the two together.
        tab->start();
        QTRY_COMPARE(tab->loadState(), LoadState::loaded());
        runner.clearRequests();
    }
    // Takes the list as an argument so that it serves both runs() and finishedRuns(); the ids keep
    // the order of that list.
    QStringList runIds(const QList<BetaRun> &runs) const
    {
        QStringList ids;
        for (const BetaRun &run : runs)
            ids.append(run.id.key());
        return ids;
    }
};

} // namespace

class tst_BetaGeoRegionsModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadsRegionsAndRunsTogether()
    {
        RegionsReady f;
        QCOMPARE(f.tab->regions().size(), 2);
        QCOMPARE(f.tab->regions()[0].countryCode, u"de"_s);
        // Newest first by start time: 12:00, 11:00, 10:00, then r2, which has none.
        QCOMPARE(f.runIds(f.tab->runs()), QStringList({ u"r0"_s, u"r3"_s, u"r/1"_s, u"r2"_s }));
        // Only finished runs are offered, the undated one last.
        QCOMPARE(f.runIds(f.tab->finishedRuns()), QStringList({ u"r3"_s, u"r/1"_s, u"r2"_s }));
        // Loading does not pick a run to compare; that is left to the caller.
        QVERIFY(!f.tab->compareRun() && !f.tab->comparison());
    }

    // Each list that reads is kept when the other fails, which keeps its rows and is named; a reply
    // without its list is such a failure, never an empty list.
    void aFailedListKeepsItsRowsTheOtherIsTakenAndTheFailureIsNamed()
    {
        RegionsReady f;
        f.actions.insert(geoRegionsKey, FakeResponse::json(R"({"regions":[]})"));
        f.actions.insert(geoRunsKey, FakeResponse::json(R"({"error":"runs broke"})", 500));
        QCoro::waitFor(f.tab->load());
        // When one list fails, the message has two lines: the reason, and the name of the list
        // that could not be loaded.
        QCOMPARE(f.tab->loadState(),
            LoadState::failed(OutsideText::lines(
                { Outside(u"runs broke"_s).shown(), ShownText::ours(u"Couldn't load: Runs."_s) })));
        // The regions have a state of their own. It stays loaded when only the runs failed,
        // although the state of the whole tab is failed.
        QCOMPARE(f.tab->regionsState(), LoadState::loaded());
        QVERIFY(f.tab->regions().isEmpty()); // read, whatever the runs did
        // The four runs are those of the first load, kept through the 500.
        QCOMPARE(f.tab->runs().size(), 4);

        // The roles are swapped: now the regions hold a text where the list belongs, and the runs
        // are read and replaced by an empty list.
        f.actions.insert(geoRegionsKey, FakeResponse::json(R"({"regions":"none"})"));
        f.actions.insert(geoRunsKey, FakeResponse::json(R"({"runs":[]})"));
        QCoro::waitFor(f.tab->load());
        QCOMPARE(f.tab->loadState(),
            LoadState::failed(OutsideText::lines({ ShownText::ours(u"The runner's reply couldn't be read."_s),
                ShownText::ours(u"Couldn't load: Geo regions."_s) })));
        // When the regions are what failed, their own state carries the same message as the whole
        // tab.
        QCOMPARE(f.tab->regionsState(), f.tab->loadState());
        QVERIFY(f.tab->runs().isEmpty());

        f.actions.insert(geoRegionsKey, FakeResponse::json(R"({"error":"regions broke"})", 500));
        // A bare array is no valid runs reply either, since the list is expected under "runs".
        // Both lists fail now, and the reason shown is that of the regions.
        f.actions.insert(geoRunsKey, FakeResponse::json("[]"));
        QCoro::waitFor(f.tab->load());
        QCOMPARE(f.tab->loadState(),
            LoadState::failed(Outside(u"regions broke"_s).shown())); // both: no list named
        f.actions.insert(geoRegionsKey, FakeResponse::json(R"({"regions":[{"id":"g3"}]})"));
        f.actions.insert(geoRunsKey, FakeResponse::json(R"({"runs":[]})"));
        QCoro::waitFor(f.tab->load());
        QCOMPARE(f.tab->loadState(), LoadState::loaded());
        QCOMPARE(f.tab->regions().size(), 1);
    }

    // Two choices overlap: r3's answer is held back while r/1 is chosen and answered. The rows
    // must stay those of r/1 even after r3's answer is released.
    void theChosenRunsComparisonIsLoadedAndTheNewestChoiceWins()
    {
        RegionsReady f;
        f.actions.insert(geoComparisonKey, FakeResponse::json(R"({"regions":[
            {"regionName":"EU West","findingsCount":3,"avgLoadMs":1500},{}]})"));
        f.held.insert(u"GET /api/beta-testing/runs/r3/geo-comparison"_s);
        f.tab->setCompareRun(u"r3"_s);
        QTRY_COMPARE(f.runner.heldCount(), 1);
        f.tab->setCompareRun(u"r/1"_s);
        QTRY_COMPARE(f.tab->comparisonRows().size(), 2);
        // The webapp goes along as a query value and is read back unescaped. The table key has no
        // query, so replies are matched by path alone.
        QCOMPARE(f.runner.lastRequest().queryValue(u"projectId"_s), u"w/1"_s);
        // 1500 ms is shown as "1.5s".
        QCOMPARE(f.tab->comparisonRows()[0],
            (BetaGeoComparisonRow { Outside(u"EU West"_s), 3, ShownText::ours(u"1.5s"_s) }));
        // The empty object still makes a row. Its name and load time become dashes, and its count
        // stays unset, not 0.
        QCOMPARE(f.tab->comparisonRows()[1],
            (BetaGeoComparisonRow { Outside(u"—"_s), std::nullopt, ShownText::ours(u"—"_s) }));
        f.runner.release(0, FakeResponse::json(R"({"regions":[]})")); // cancelled: goes nowhere
        QCoro::waitFor(f.tab->loadComparison());
        QCOMPARE(f.tab->comparisonRows().size(), 2);

        // The choice survives a reload; a failed comparison, or one without its list, is none and
        // says why.
        QCoro::waitFor(f.tab->load());
        QCOMPARE(f.tab->compareRun(), u"r/1"_s);
        QCOMPARE(f.tab->comparisonState(), LoadState::loaded());
        f.actions.insert(geoComparisonKey, FakeResponse::json(R"({"error":"no"})", 500));
        QCoro::waitFor(f.tab->loadComparison());
        // Unlike regions and runs, which keep their rows when a load fails, a failed comparison is
        // dropped.
        QVERIFY(!f.tab->comparison() && f.tab->comparisonRows().isEmpty());
        QCOMPARE(f.tab->comparisonState(), LoadState::failed(Outside(u"no"_s).shown()));
        f.actions.insert(geoComparisonKey, FakeResponse::json(R"({"ok":true})"));
        QCoro::waitFor(f.tab->loadComparison());
        QCOMPARE(f.tab->comparisonState(),
            LoadState::failed(ShownText::ours(u"The runner's reply couldn't be read."_s)));
        f.tab->setCompareRun(std::nullopt);
        QTRY_VERIFY(!f.tab->comparison());
    }

    // Each row is one element of the "regions" array, given as raw JSON so that it can also be
    // something other than an object.
    void comparisonRowsKeepTheirShape_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<qint64>("findings"); // -1: none, a count the runner left out
        QTest::addColumn<QString>("load");
        QTest::newRow("milliseconds")
            << QByteArray(R"({"findingsCount":2,"avgLoadMs":850})") << true << qint64(2) << u"850ms"_s;
        // 65000 ms is 65 s, which is one minute and 5 s.
        QTest::newRow("minutes") << QByteArray(R"({"avgLoadMs":65000})") << true << qint64(-1) << u"1m 5s"_s;
        // 3700000 ms is 3700 s: one hour, one minute and 40 s. From an hour on the seconds are
        // left out.
        QTest::newRow("hours") << QByteArray(R"({"avgLoadMs":3700000})") << true << qint64(-1) << u"1h 1m"_s;
        // A negative time is no duration and is shown as a dash, while the row itself still reads.
        QTest::newRow("negative") << QByteArray(R"({"avgLoadMs":-1})") << true << qint64(-1) << u"—"_s;
        // A count as the runner writes it: numeric text is the number, any other text or one past 64
        // bits is unknown ("—"), never 0.
        QTest::newRow("count as numeric text")
            << QByteArray(R"({"findingsCount":"3","avgLoadMs":"850"})") << true << qint64(3) << u"850ms"_s;
        QTest::newRow("count as text")
            << QByteArray(R"({"findingsCount":"x","avgLoadMs":850})") << true << qint64(-1) << u"850ms"_s;
        QTest::newRow("count past 64 bits")
            << QByteArray(R"({"findingsCount":1e300,"avgLoadMs":850})") << true << qint64(-1) << u"850ms"_s;
        // A row of the wrong shape fails the whole comparison, never a row of "— 0 —".
        QTest::newRow("a number") << QByteArray("7") << false << qint64(0) << QString();
        QTest::newRow("a text") << QByteArray(R"("two")") << false << qint64(0) << QString();
        QTest::newRow("null") << QByteArray("null") << false << qint64(0) << QString();
    }
    void comparisonRowsKeepTheirShape()
    {
        QFETCH(QByteArray, element);
        QFETCH(bool, reads);
        QFETCH(qint64, findings);
        QFETCH(QString, load);
        // Splices the element into a one-item reply and decodes it in the mode for runner replies,
        // where a number written as text is accepted.
        const auto reply = JSONDecoder::decode<BetaGeoComparisonReply>(
            Test::json(R"({"regions":[)" + element + "]}"), JSONDecoder::Mode::Runner);
        QCOMPARE(reply.has_value(), reads);
        // A reply that failed to decode holds no value, so the checks below must not be reached.
        // The findings and load columns mean nothing for those rows.
        if (!reads)
            return;
        QCOMPARE(reply->items.size(), 1);
        // An unset count becomes -1, the mark used in the data rows, so a missing count cannot
        // pass for a 0.
        QCOMPARE(reply->items.first().findings.value_or(-1), findings);
        QCOMPARE(reply->items.first().avgLoad, load);
    }

    // With no answer the delete counts as failed: the error says the runner is unreachable and
    // both regions stay listed.
    void anUnreachableRunnerFailsTheDelete()
    {
        RegionsReady f;
        f.runner.close();
        QCoro::waitFor(f.tab->remove(f.tab->regions().first()));
        QCOMPARE(f.tab->error(), BetaTesting::unreachableText);
        QCOMPARE(f.tab->regions().size(), 2);
    }

    // One region goes through a refused delete, a retry and an accepted delete. Its id stays
    // selected throughout.
    void deleteSucceedsThenReloadsWithoutTouchingTheSelection()
    {
        RegionsReady f;
        f.tab->setSelection(u"g/1"_s);
        f.actions.insert(u"DELETE /api/beta-testing/geo-regions/g%2F1"_s,
            FakeResponse::json(R"({"error":"Region in use"})", 409));
        QCoro::waitFor(f.tab->remove(f.tab->regions().first()));
        QCOMPARE(f.tab->error(), u"Region in use"_s);
        // A refused delete does not reload the regions.
        QCOMPARE(f.count("GET", "/api/beta-testing/projects/w%2F1/geo-regions"), 0);
        // Retry sends that delete again; the region is still in use.
        f.tab->retry();
        // retry() clears the error at once and returns before the answer. Without this check the
        // wait for the same text could be met by the first refusal.
        QVERIFY(!f.tab->error());
        QTRY_COMPARE(f.tab->error(), u"Region in use"_s);
        QCOMPARE(f.count("DELETE", "/api/beta-testing/geo-regions/g%2F1"), 2);

        f.actions.remove(u"DELETE /api/beta-testing/geo-regions/g%2F1"_s);
        // Set before the delete, because remove() fetches the regions again as soon as the runner
        // has accepted it.
        f.actions.insert(geoRegionsKey, FakeResponse::json(R"({"regions":[{"id":"g2","name":"US East"}]})"));
        QCoro::waitFor(f.tab->remove(f.tab->regions().first()));
        QCOMPARE(f.tab->regions().size(), 1);
        // g/1 is no longer listed but still selected, so code that uses the selection has to cope
        // with an id that has no row.
        QCOMPARE(f.tab->selection(), u"g/1"_s);
        // The accepted delete leaves the earlier error standing; it goes with clearError() or a
        // retry.
        QCOMPARE(f.tab->error(), u"Region in use"_s);
        f.tab->clearError();
        QVERIFY(!f.tab->error());
    }

    // The editor comes from the tab, which hears of the successful save and fetches its lists
    // again. That reload may outlast save(), so the new row is waited for.
    void aSavedRegionReloadsTheTab()
    {
        RegionsReady f;
        BetaGeoRegionEditorModel *editor = f.tab->edit(std::nullopt);
        QVERIFY(editor->isNew());
        editor->edit([](BetaGeoRegion &r) { r.name = Outside(u"APAC"_s); });
        f.actions.insert(geoRegionsKey, FakeResponse::json(R"({"regions":[{"id":"g3"}]})"));
        QCoro::waitFor(editor->save());
        QTRY_COMPARE(f.tab->regions().size(), 1);
        QCOMPARE(f.count("POST", "/api/beta-testing/projects/w%2F1/geo-regions"), 1);
    }
};

PELORIN_TEST(tst_BetaGeoRegionsModel)
#include "tst_BetaGeoRegionsModel.moc"
