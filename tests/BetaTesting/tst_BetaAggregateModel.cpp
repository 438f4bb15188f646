/*
 * Runs the beta-testing aggregate model against the fake runner and checks its tiles, row order,
 * per-webapp figures, failure text and reload rules. A test builds an OverviewReady, which loads
 * the webapp list through a BetaTestingModel and puts a pane on top of it without starting it. The
 * test then changes entries in `actions` or `held` and starts the pane. Replies are looked up when
 * a request arrives, so changing an entry between two loads changes what the second one reads. The
 * load state follows the two totals, while the calls made for each webapp may still be running
 * once it says loaded.
 */
#include "BetaTesting/BetaAggregateModel.h"
#include "BetaTesting/BetaTestingModel.h"
#include "BetaTestingFixture.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// Keys must equal method, space and raw path exactly as the fixture joins them. A key that matches
// no request goes unnoticed, because the fixture then answers with its default {"ok":true}.
const QString overviewAggregateKey = u"GET /api/beta-testing/analytics/aggregate"_s;
const QString overviewTotalsKey = u"GET /api/beta-testing/projects/aggregate"_s;

// The same key works in `actions`, to choose the reply, and in `held`, to keep the request
// waiting.
QString overviewRunsKey(const QString &id)
{
    return u"GET /api/beta-testing/projects/"_s + id + u"/runs"_s;
}
QString overviewReliabilityKey(const QString &id)
{
    return u"GET /api/beta-testing/analytics/reliability/"_s + id;
}

// Ids count from 1 in list order: 2 gives w1 named W1 and w2 named W2. Tests rely on that order
// where rows tie.
QByteArray overviewWebapps(int count)
{
    QByteArrayList list;
    for (int n = 1; n <= count; ++n)
        list.append(
            "{\"id\":\"w" + QByteArray::number(n) + "\",\"name\":\"W" + QByteArray::number(n) + "\"}");
    return "{\"projects\":[" + list.join(',') + "]}";
}

QStringList rowIds(const BetaAggregateModel &pane)
{
    QStringList ids;
    for (const BetaProject &project : pane.rows())
        ids.append(project.id.key());
    return ids;
}

// Values come in tile order: projects, runs, findings, critical, average reliability. Tests
// compare the whole list or take [1] for runs, so a new or moved tile changes their expectations.
QStringList tileValues(const BetaAggregateModel &pane)
{
    QStringList values;
    for (const BetaAggregateModel::Tile &tile : pane.tiles())
        values.append(tile.value);
    return values;
}

// The pane is built on the page, so it is declared after it: members are destroyed in reverse
// order, and the pane goes before the page it refers to.
struct OverviewReady : Test::BetaTestingFixture
{
    std::unique_ptr<BetaTestingModel> page;
    std::unique_ptr<BetaAggregateModel> pane;
    explicit OverviewReady(const QByteArray &list)
    {
        // Set before the page starts, since the list route answers with whatever `projects` holds
        // when the request comes in.
        projects = FakeResponse::json(list);
        makeReady();
        page = std::make_unique<BetaTestingModel>(*model);
        page->start();
        // The list arrives asynchronously, and the loop below needs page->projects() filled to
        // give each webapp its runs reply.
        QTRY_COMPARE(page->loadState(), LoadState::loaded());
        // Drops the requests made while signing in and loading the list, so that later counts hold
        // only what came after.
        runner.clearRequests();
        // Totals of nothing and webapps of no runs unless a test says otherwise.
        actions.insert(overviewAggregateKey, FakeResponse::json(R"({"totalRuns":0})"));
        // A totals reply without its count fails the load, so the fixture's default reply would
        // not do here.
        actions.insert(overviewTotalsKey, FakeResponse::json(R"({"criticalCount":0})"));
        // Runs need an explicit empty list, because a reply without one is reported as unreadable.
        // Grades need no entry: the default reply is an object without a grade, which is no
        // failure.
        for (const BetaProject &project : page->projects())
            actions.insert(overviewRunsKey(project.id.key()), FakeResponse::json(R"({"runs":[]})"));
        // Left unstarted so that a test can still replace replies before the first request.
        pane = std::make_unique<BetaAggregateModel>(*page);
    }
    // Counts the runs and reliability requests of all webapps together. The "/runs" ending
    // matters: /api/beta-testing/projects/aggregate shares the prefix but is a total, not a
    // webapp's call.
    int perWebapp() const
    {
        int n = 0;
        for (const Test::FakeRequest &request : runner.requests())
            n += request.rawPath.startsWith("/api/beta-testing/analytics/reliability/")
                || (request.rawPath.startsWith("/api/beta-testing/projects/")
                    && request.rawPath.endsWith("/runs"));
        return n;
    }
};

} // namespace

// Qt Test runs each private slot as a test; a slot with the same name plus _data supplies the rows
// that QFETCH reads.
class tst_BetaAggregateModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tilesReadTheTotalsWithTheirDefaults_data()
    {
        QTest::addColumn<QByteArray>("aggregate");
        QTest::addColumn<QByteArray>("totals");
        QTest::addColumn<QStringList>("values");
        // The score 92.6 is expected as 92, cut off where rounding would give 93.
        QTest::newRow("all given") << QByteArray(
            R"({"totalProjects":7,"totalRuns":1234,"totalFindings":56,"avgReliabilityScore":92.6})")
                                   << QByteArray(R"({"criticalCount":3})")
                                   << QStringList({ u"7"_s, u"1234"_s, u"56"_s, u"3"_s, u"92"_s });
        // What the runner left out shows as "—", never as 0.
        QTest::newRow("some given") << QByteArray(R"({"totalFindings":4,"avgReliabilityScore":null})")
                                    << QByteArray(R"({"criticalCount":0})")
                                    << QStringList({ u"2"_s, u"—"_s, u"4"_s, u"0"_s, u"—"_s });
    }
    void tilesReadTheTotalsWithTheirDefaults()
    {
        QFETCH(QByteArray, aggregate);
        QFETCH(QByteArray, totals);
        QFETCH(QStringList, values);
        // Two webapps, because the Projects tile falls back to the length of the list when
        // totalProjects is missing: the "some given" row expects 2 there.
        OverviewReady f(overviewWebapps(2));
        f.actions.insert(overviewAggregateKey, FakeResponse::json(aggregate));
        f.actions.insert(overviewTotalsKey, FakeResponse::json(totals));
        f.pane->start();
        QTRY_COMPARE(f.pane->loadState(), LoadState::loaded());
        QCOMPARE(tileValues(*f.pane), values);
        QCOMPARE(f.pane->failureText(), QString());
    }

    // Totals of the wrong shape fail the load and name the figures: without its count the
    // Critical tile read "0" where the runner said nothing.
    void totalsOfTheWrongShapeAreNamed_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("named");
        // Only Critical is lost; the other four figures come from the analytics reply, which stays
        // good.
        const QStringList noCritical { u"7"_s, u"5"_s, u"6"_s, u"—"_s, u"80"_s };
        // Without analytics, Projects shows the 2 listed webapps instead of the runner's 7, and
        // Critical keeps its 3 from the other reply.
        const QStringList noAnalytics { u"2"_s, u"—"_s, u"—"_s, u"3"_s, u"—"_s };
        QTest::newRow("no critical count")
            << overviewTotalsKey << QByteArray("{}") << noCritical << u"Critical"_s;
        // Valid JSON and a number, but far beyond what a 64-bit integer holds, so it must count as
        // unread and not be clamped or wrapped.
        QTest::newRow("critical past 64 bits")
            << overviewTotalsKey << QByteArray(R"({"criticalCount":1e300})") << noCritical << u"Critical"_s;
        QTest::newRow("totals a list")
            << overviewTotalsKey << QByteArray(R"([1,"two",null])") << noCritical << u"Critical"_s;
        // Text is accepted only when it reads as a number: "many" fails here, while "7" passes in
        // aCriticalCountAsTextIsTheNumber.
        QTest::newRow("runs as text")
            << overviewAggregateKey << QByteArray(R"({"totalRuns":"many"})") << noAnalytics << u"Runs"_s;
        // An object with none of the figures fails, whereas the "some given" row above loads with
        // totalRuns missing because another figure is there.
        QTest::newRow("no figures") << overviewAggregateKey << QByteArray("{}") << noAnalytics << u"Runs"_s;
    }
    void totalsOfTheWrongShapeAreNamed()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, values);
        QFETCH(QString, named);
        OverviewReady f(overviewWebapps(2));
        f.actions.insert(overviewAggregateKey,
            FakeResponse::json(
                R"({"totalProjects":7,"totalRuns":5,"totalFindings":6,"avgReliabilityScore":80})"));
        f.actions.insert(overviewTotalsKey, FakeResponse::json(R"({"criticalCount":3})"));
        // Inserted last, so it replaces one of the two good replies set above and leaves the
        // other.
        f.actions.insert(key, FakeResponse::json(body));
        f.pane->start();
        QTRY_VERIFY(f.pane->loadState().isFailed());
        QCOMPARE(tileValues(*f.pane), values);
        QVERIFY2(f.pane->failureText().text().contains(named), qPrintable(f.pane->failureText()));
        QVERIFY2(
            f.pane->failureText().text().contains(u"couldn't be read"_s), qPrintable(f.pane->failureText()));
    }

    // A count as text is the runner's number; a fraction, of a count or of the score, is cut off.
    void aCriticalCountAsTextIsTheNumber()
    {
        // Text and fractions mix in one reply: "7" gives 7, 6.2 gives 6 and "80.9" gives 80.
        OverviewReady f(overviewWebapps(2));
        f.actions.insert(overviewAggregateKey,
            FakeResponse::json(
                R"({"totalProjects":"7","totalRuns":5,"totalFindings":6.2,"avgReliabilityScore":"80.9"})"));
        f.actions.insert(overviewTotalsKey, FakeResponse::json(R"({"criticalCount":"3"})"));
        f.pane->start();
        QTRY_COMPARE(f.pane->loadState(), LoadState::loaded());
        QCOMPARE(tileValues(*f.pane), (QStringList { u"7"_s, u"5"_s, u"6"_s, u"3"_s, u"80"_s }));
    }

    // One of the two totals failing keeps what the other read, shows "—" for what it never read
    // (never 0) and names it; a good load takes the banner away, and a later failure keeps the
    // figures of the earlier load and says they are not fresh.
    void aFailedTotalKeepsTheOtherAndIsNamed_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("named");
        const FakeResponse broke = FakeResponse::json(R"({"error":"broke"})", 500);
        // For totals the reason comes first and the tiles that lack a figure follow on the next
        // line. The per-webapp failures further down put the two the other way round.
        QTest::newRow("critical fails")
            << overviewTotalsKey << broke << QStringList({ u"7"_s, u"5"_s, u"6"_s, u"—"_s, u"80"_s })
            << u"broke\nCouldn't load: Critical."_s;
        QTest::newRow("critical of the wrong shape")
            << overviewTotalsKey << FakeResponse::json("[]")
            << QStringList({ u"7"_s, u"5"_s, u"6"_s, u"—"_s, u"80"_s })
            << u"The runner's reply couldn't be read.\nCouldn't load: Critical."_s;
        // Projects is not among the named tiles, since it still has the list's length to show.
        QTest::newRow("analytics fails")
            << overviewAggregateKey << broke << QStringList({ u"2"_s, u"—"_s, u"—"_s, u"3"_s, u"—"_s })
            << u"broke\nCouldn't load: Runs, Findings and Avg reliability."_s;
        QTest::newRow("analytics of none of its figures")
            << overviewAggregateKey << FakeResponse::json("{}")
            << QStringList({ u"2"_s, u"—"_s, u"—"_s, u"3"_s, u"—"_s })
            << u"The runner's reply couldn't be read.\nCouldn't load: Runs, Findings and Avg reliability."_s;
        QTest::newRow("analytics not an object")
            << overviewAggregateKey << FakeResponse::json(R"("aggregate")")
            << QStringList({ u"2"_s, u"—"_s, u"—"_s, u"3"_s, u"—"_s })
            << u"The runner's reply couldn't be read.\nCouldn't load: Runs, Findings and Avg reliability."_s;
    }
    // Three loads in a row: a failure with nothing read before, a good load that clears the text,
    // and the same failure again with earlier figures to keep.
    void aFailedTotalKeepsTheOtherAndIsNamed()
    {
        QFETCH(QString, failing);
        QFETCH(FakeResponse, answer);
        QFETCH(QStringList, values);
        QFETCH(QString, named);
        OverviewReady f(overviewWebapps(2));
        const FakeResponse aggregate = FakeResponse::json(
            R"({"totalProjects":7,"totalRuns":5,"totalFindings":6,"avgReliabilityScore":80})");
        const FakeResponse totals = FakeResponse::json(R"({"criticalCount":3})");
        f.actions.insert(overviewAggregateKey, aggregate);
        f.actions.insert(overviewTotalsKey, totals);
        f.actions.insert(failing, answer);
        f.pane->start();
        QTRY_VERIFY(f.pane->loadState().isFailed());
        QCOMPARE(tileValues(*f.pane), values);
        QTRY_COMPARE(f.pane->failureText(), named);

        // Restores both replies, whichever of them the row had replaced.
        f.actions.insert(overviewAggregateKey, aggregate);
        f.actions.insert(overviewTotalsKey, totals);
        // Waits for the whole reload while events keep running, so the checks after it need no
        // polling.
        QCoro::waitFor(f.pane->reload());
        QCOMPARE(f.pane->loadState(), LoadState::loaded());
        QCOMPARE(f.pane->failureText(), QString());

        f.actions.insert(failing, answer);
        QCoro::waitFor(f.pane->reload());
        // The same failure now shows 7 projects and 3 critical, where the first load had to show 2
        // or "—".
        QCOMPARE(tileValues(*f.pane), QStringList({ u"7"_s, u"5"_s, u"6"_s, u"3"_s, u"80"_s }));
        QVERIFY2(
            f.pane->failureText().text().contains(u"Not refreshed: "_s), qPrintable(f.pane->failureText()));
    }

    // Rows sort by the critical count of each webapp's latest run: w2 has 5, w1 and w4 have 3 each
    // and keep their list order, and w3, whose runs failed, comes last.
    void rowsPutTheMostCriticalLatestRunFirst()
    {
        OverviewReady f(overviewWebapps(4));
        f.actions.insert(overviewRunsKey(u"w1"_s),
            FakeResponse::json(R"({"runs":[{"id":"a","status":"completed","criticalCount":3}]})"));
        // The run "ten" is listed first and has the most critical findings, but starts earlier, so
        // it must lose. The two noon runs tie; taking noonB with its 1 would drop w2 below w1 and
        // w4.
        f.actions.insert(overviewRunsKey(u"w2"_s), FakeResponse::json(R"({"runs":[
          {"id":"ten","status":"completed","startedAt":"2026-01-01T10:00:00Z","criticalCount":9},
          {"id":"noonA","startedAt":"2026-01-01T12:00:00Z","criticalCount":5,"status":"completed"},
          {"id":"noonB","status":"completed","startedAt":"2026-01-01T12:00:00Z","criticalCount":1}]})"));
        f.actions.insert(overviewRunsKey(u"w3"_s), FakeResponse::json(R"({"error":"gone"})", 500));
        f.actions.insert(overviewRunsKey(u"w4"_s),
            FakeResponse::json(
                R"({"runs":[{"id":"b","status":"completed","criticalCount":3},{"id":"c","status":"completed"}]})"));
        f.actions.insert(
            overviewReliabilityKey(u"w1"_s), FakeResponse::json(R"({"grade":"B","details":"Steady"})"));
        f.actions.insert(overviewReliabilityKey(u"w2"_s), FakeResponse::json(R"({"error":"no"})", 404));
        f.pane->start();
        QCoro::waitFor(f.pane->reload());
        // Guards the dereferences below.
        QVERIFY(f.pane->latest(u"w2"_s) && f.pane->latest(u"w4"_s));
        QCOMPARE(f.pane->latest(u"w2"_s)->id.key(), u"noonA"_s); // the first of the latest start
        QCOMPARE(f.pane->latest(u"w4"_s)->id.key(), u"b"_s); // no start anywhere: the first
        QVERIFY(!f.pane->latest(u"w3"_s));
        QCOMPARE(rowIds(*f.pane), QStringList({ u"w2"_s, u"w1"_s, u"w4"_s, u"w3"_s }));
        QCOMPARE(f.pane->grade(u"w1"_s), Outside(u"B"_s));
        QCOMPARE(f.pane->gradeDetails(u"w1"_s), Outside(u"Steady"_s));
        QCOMPARE(f.pane->grade(u"w2"_s), std::nullopt);
        // A failing webapp call neither fails the pane nor signs anyone out; its runs count nothing
        // and are named. A grade the runner has none of (404) is no failure.
        QCOMPARE(f.pane->loadState(), LoadState::loaded());
        // A missing latest run alone does not tell failed runs from an empty list; runsRead does.
        QVERIFY(!f.pane->runsRead(u"w3"_s));
        QVERIFY(f.pane->runsRead(u"w4"_s));
        QCOMPARE(f.pane->failureText(), u"Couldn't load: the latest run of 1 webapp.\ngone"_s);
    }

    // A webapp's figures that couldn't be read are named with why, and the line goes with a good reload.
    void aFailedWebappCallSaysWhy_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("named");
        const QString unreadable = u"The runner's reply couldn't be read."_s;
        const QString grade = u"Couldn't load: the grade of 1 webapp.\n"_s;
        const QString runs = u"Couldn't load: the latest run of 1 webapp.\n"_s;
        // A 500 on the grade is reported, unlike the 404 in the test above, which only means there
        // is no grade.
        QTest::newRow("grade fails") << overviewReliabilityKey(u"w2"_s)
                                     << FakeResponse::json(R"({"error":"grades broke"})", 500)
                                     << grade + u"grades broke"_s;
        QTest::newRow("grade not an object")
            << overviewReliabilityKey(u"w1"_s) << FakeResponse::json(R"("B")") << grade + unreadable;
        QTest::newRow("runs not JSON") << overviewRunsKey(u"w2"_s)
                                       << FakeResponse::text("<html>", 200, "text/html") << runs + unreadable;
        QTest::newRow("runs without their list")
            << overviewRunsKey(u"w1"_s) << FakeResponse::json("{}") << runs + unreadable;
    }
    void aFailedWebappCallSaysWhy()
    {
        QFETCH(QString, failing);
        QFETCH(FakeResponse, answer);
        QFETCH(QString, named);
        OverviewReady f(overviewWebapps(2));
        // Runs keys already have a reply from OverviewReady; reliability keys have none, so the
        // grade rows take the fallback A.
        const FakeResponse usual = f.actions.value(failing, FakeResponse::json(R"({"grade":"A"})"));
        f.actions.insert(failing, answer);
        f.pane->start();
        // Polls the text and not the load state, which can say loaded before the webapps have
        // answered.
        QTRY_COMPARE(f.pane->failureText(), named);
        QCOMPARE(f.pane->loadState(), LoadState::loaded());

        f.actions.insert(failing, usual);
        QCoro::waitFor(f.pane->reload());
        QCOMPARE(f.pane->failureText(), QString());
    }

    // With 41 webapps, w1 to w3 hold two requests each and so fill all six places.
    void onlyTheFirstFortyAreAskedAndSixAtATime()
    {
        OverviewReady f(overviewWebapps(41));
        for (int n = 1; n <= 3; ++n) {
            f.held.insert(overviewRunsKey(u"w"_s + QString::number(n)));
            f.held.insert(overviewReliabilityKey(u"w"_s + QString::number(n)));
        }
        f.pane->start();
        QTRY_COMPARE(f.runner.heldCount(), 6);
        // The fourth webapp waits for a free place while the first three hang.
        QTRY_COMPARE(f.pane->loadState(), LoadState::loaded());
        QCOMPARE(f.count("GET", "/api/beta-testing/projects/w4/runs"), 0);
        // Affects later requests only; the six already waiting must each be released by index.
        f.held.clear();
        // All six get the same body, so it doesn't matter which index is a runs call and which a
        // reliability call.
        for (int i = 0; i < 6; ++i)
            f.runner.release(
                i, FakeResponse::json(R"({"runs":[{"id":"r","status":"completed","criticalCount":1}]})"));
        QTRY_VERIFY(!f.pane->isLoading());
        // Two calls for each of the 40 webapps asked.
        QCOMPARE(f.perWebapp(), 80);
        QCOMPARE(f.count("GET", "/api/beta-testing/projects/w41/runs"), 0);
        // The webapp left out still has a row, at the end: it has no run to rank by.
        QCOMPARE(rowIds(*f.pane).last(), u"w41"_s);
    }

    // The calls for each webapp go out even when a total fails, so w1's run is read in the same
    // load that ends as failed.
    void aFailedTotalStillLoadsTheWebappsAndKeepsTheTiles()
    {
        OverviewReady f(overviewWebapps(1));
        f.actions.insert(overviewAggregateKey, FakeResponse::json(R"({"totalRuns":5})"));
        f.pane->start();
        QCoro::waitFor(f.pane->reload());
        f.actions.insert(overviewTotalsKey, FakeResponse::json(R"({"error":"totals broke"})", 500));
        f.actions.insert(overviewRunsKey(u"w1"_s),
            FakeResponse::json(R"({"runs":[{"id":"r","status":"completed","criticalCount":2}]})"));
        QCoro::waitFor(f.pane->reload());
        QCOMPARE(f.pane->loadState(), LoadState::failed(Outside(u"totals broke"_s).shown()));
        QCOMPARE(tileValues(*f.pane)[1], u"5"_s);
        QVERIFY(f.pane->latest(u"w1"_s));
        QCOMPARE(f.pane->latest(u"w1"_s)->criticalCount, 2);
    }

    void aSupersededLoadChangesNothing()
    {
        OverviewReady f(overviewWebapps(1));
        f.held.insert(overviewAggregateKey);
        f.pane->start();
        QTRY_COMPARE(f.runner.heldCount(), 1);
        // Cleared before the reload, or its own aggregate request would hang as well.
        f.held.clear();
        f.actions.insert(overviewAggregateKey, FakeResponse::json(R"({"totalRuns":2})"));
        QCoro::waitFor(f.pane->reload());
        // Answers the first load's request after the reload has finished. Its failure must touch
        // neither the state nor the 2 already shown.
        f.runner.release(0, FakeResponse::json(R"({"error":"late"})", 500));
        QCOMPARE(f.pane->loadState(), LoadState::loaded());
        QCOMPARE(tileValues(*f.pane)[1], u"2"_s);
    }

    void onlyAChangeOfWebappIdsReloads()
    {
        OverviewReady f(R"({"projects":[{"id":"a","status":"completed"},{"id":"b","status":"completed"}]})");
        f.pane->start();
        QCoro::waitFor(f.pane->reload());
        f.runner.clearRequests();
        // Only a date differs here and the ids stay a, b, so the pane must send nothing.
        f.projects = FakeResponse::json(
            R"({"projects":[{"id":"a","status":"completed","lastTestedAt":"2026-01-01T00:00:00Z"},{"id":"b","status":"completed"}]})");
        QCoro::waitFor(f.page->reload());
        QCOMPARE(f.count("GET", "/api/beta-testing/analytics/aggregate"), 0);
        // The same two ids in another order count as a change, and bring exactly one new aggregate
        // request.
        f.projects = FakeResponse::json(
            R"({"projects":[{"id":"b","status":"completed"},{"id":"a","status":"completed"}]})");
        QCoro::waitFor(f.page->reload());
        QTRY_COMPARE(f.count("GET", "/api/beta-testing/analytics/aggregate"), 1);
    }
};

PELORIN_TEST(tst_BetaAggregateModel)
#include "tst_BetaAggregateModel.moc"
