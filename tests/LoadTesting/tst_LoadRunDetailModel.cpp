#include "JsonFixture.h"
#include "LoadTesting/LoadRunDetailModel.h"
#include "LoadTestingFixture.h"
#include "TestRegistry.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;
using Elapsed = LoadRunDetailModel::Elapsed;

namespace {

QByteArray sampleAt(int second, double rps = 10)
{
    return R"({"timestamp":)" + QByteArray::number(1'700'000'000 + second) + R"(,"requestsPerSecond":)"
        + QByteArray::number(rps) + R"(,"latencyP50":5,"latencyP95":9,"latencyP99":12})";
}

QByteArray stressEvent(const QByteArray &run, const QByteArray &payload)
{
    return R"({"type":"stress_test_progress","projectId":"p","runId":")" + run + R"(",)" + payload + "}";
}

QByteArray pytestEvent(const QByteArray &payload)
{
    return R"({"type":"load_test_progress","projectId":"p","runId":"r1",)" + payload + "}";
}

struct RunReady : Test::LoadTestingFixture
{
    LoadRunDetailModel page { *model, u"r1"_s };
    explicit RunReady(
        const QByteArray &runReply = R"({"run":{"id":"r1","status":"running","testMode":"builtin"}})",
        const QByteArray &metricsReply = "{\"metrics\":[" + sampleAt(0) + "," + sampleAt(1) + "]}")
    {
        run = FakeResponse::json(runReply);
        metrics = FakeResponse::json(metricsReply);
        makeReady();
        page.start();
        QTRY_COMPARE(page.loadState(), LoadState::loaded());
        runner.clearRequests();
    }
    int reloads() const { return count("GET", "/api/load-testing/runs/r1"); }
};

} // namespace

class tst_LoadRunDetailModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void loadReadsTheRunThenItsSamples()
    {
        RunReady f;
        QCOMPARE(f.page.run()->status, u"running"_s);
        QCOMPARE(f.page.samples().size(), 2);
        QCOMPARE(f.page.title(), u"Stress run"_s);
        QVERIFY(f.page.showsCharts());
        QCOMPARE(f.page.consoleHeight(), 180);

        // A failed samples request keeps them and says so.
        f.metrics = FakeResponse::json(R"({"error":"no"})", 500);
        QCoro::waitFor(f.page.reload());
        QCOMPARE(f.page.loadState(), Test::failedShowing(u"no\nCouldn't load: Samples."_s));
        QCOMPARE(f.page.samples().size(), 2);
        QVERIFY(f.page.samplesFailed());
        // A reply without the run can't be read: the run shown stays.
        f.metrics = FakeResponse::json(R"({"metrics":[]})");
        f.run = FakeResponse::json("[]");
        QCoro::waitFor(f.page.reload());
        QCOMPARE(f.page.loadState(), Test::failedShowing(u"The runner's reply couldn't be read."_s));
        QCOMPARE(f.page.run()->status, u"running"_s);
        // A run without its status is pending, and a status of a number is its text.
        f.run = FakeResponse::json(R"({"run":{"id":"r1"}})");
        QCoro::waitFor(f.page.reload());
        QCOMPARE(f.page.loadState(), LoadState::loaded());
        QCOMPARE(f.page.run()->status, u"pending"_s);
        f.run = FakeResponse::json(R"({"run":{"id":"r1","status":5}})");
        QCoro::waitFor(f.page.reload());
        QCOMPARE(f.page.loadState(), LoadState::loaded());
        QCOMPARE(f.page.run()->status, u"5"_s);
        f.run = FakeResponse::json(R"({"run":{"id":"r1","status":"running"}})");
        QCoro::waitFor(f.page.reload());
        QCOMPARE(f.page.run()->status, u"running"_s);
        // Nor a record of another run, or an id of the wrong type or none: Stop names this run.
        for (const char *other : { R"({"run":{"id":"other","status":"running"}})",
                 R"({"run":{"id":true,"status":"running"}})", R"({"run":{"status":"running"}})" }) {
            f.run = FakeResponse::json(other);
            QCoro::waitFor(f.page.reload());
            QCOMPARE(f.page.loadState(), Test::failedShowing(u"The runner's reply couldn't be read."_s));
            QCOMPARE(f.page.run()->status, u"running"_s);
        }
        // A run that says little else is a run of defaults.
        f.run = FakeResponse::json(R"({"run":{"id":"r1","status":"pending"}})");
        QCoro::waitFor(f.page.reload());
        QCOMPARE(f.page.loadState(), LoadState::loaded());
        QCOMPARE(f.page.samples().size(), 2);
        QCOMPARE(f.page.run()->status, u"pending"_s);
        QVERIFY(f.page.isActive());
        QCOMPARE(f.page.consoleEmptyText(), u"Waiting for output…"_s);
        QCOMPARE(f.page.title(), u"pytest run"_s);

        f.run = FakeResponse::json(R"({"error":"Run gone"})", 404);
        QCoro::waitFor(f.page.reload());
        QCOMPARE(f.page.loadState(), Test::failedShowing(u"Run gone"_s));
        QVERIFY(f.page.run().has_value()); // the run shown stays
    }

    void firstFailureShowsNoRunAndAsksNoSamples()
    {
        Test::LoadTestingFixture f;
        f.run = FakeResponse::json(R"({"error":"Nope"})", 500);
        f.makeReady();
        LoadRunDetailModel page(*f.model, u"a/.."_s);
        QCoro::waitFor(page.reload());
        QCOMPARE(page.loadState(), Test::failedShowing(u"Nope"_s));
        QVERIFY(!page.run());
        QCOMPARE(page.title(), u"Run"_s);
        QCOMPARE(page.subtitle(), QString());
        QCOMPARE(f.runner.requestCount(), 1);
        QCOMPARE(f.runner.lastRequest().rawPath, QByteArray("/api/load-testing/runs/a%2F.."));
    }

    void stressEventsAppendSamplesAndFollowElapsedAndStatus()
    {
        RunReady f;
        QSignalSpy appended(&f.page, &LoadRunDetailModel::sampleAppended);
        f.pushEvent(stressEvent("other", R"("metrics":)" + sampleAt(5)));
        f.pushEvent(R"({"type":"stress_test_progress","metrics":)" + sampleAt(6) + "}");
        f.pushEvent(stressEvent(
            "r1", R"("metrics":)" + sampleAt(2) + R"(,"elapsedSeconds":12.9,"status":"running")"));
        QTRY_COMPARE(appended.size(), 1);
        QCOMPARE(f.page.samples().size(), 3);
        QCOMPARE(f.page.elapsed(), (Elapsed { 12, 0 }));
        f.pushEvent(stressEvent(
            "r1", R"("metrics":{"requestsPerSecond":1},"elapsedSeconds":"abc","totalSeconds":60)"));
        f.pushEvent(
            stressEvent("r1", R"("metrics":)" + sampleAt(3) + R"(,"elapsedSeconds":"20","totalSeconds":60)"));
        QTRY_COMPARE(appended.size(), 2);
        QCOMPARE(f.page.samples().size(), 4); // no timestamp, no sample
        QCOMPARE(f.page.elapsed(), (Elapsed { 20, 60 }));
        // A sample in the runner's forms reads as the run's own samples do.
        f.pushEvent(stressEvent(
            "r1", R"("metrics":{"timestamp":"1700000004","requestsPerSecond":"12","latencyP95":true})"));
        QTRY_COMPARE(appended.size(), 3);
        QCOMPARE(f.page.samples().last().rps, 12.0);
        QCOMPARE(f.page.samples().last().p95, 1.0);
        QCOMPARE(f.reloads(), 0);
    }

    // Numbers may come as text; a sample without a date is left out, and the others still show.
    void samplesReadAsTheRunnerWritesThem()
    {
        RunReady f(R"({"run":{"id":"r1","status":"running","testMode":"builtin"}})",
            "{\"metrics\":[" + sampleAt(0)
                + R"(,{"requestsPerSecond":3},{"timestamp":"1700000002","requestsPerSecond":"4.5"}]})");
        QCOMPARE(f.page.samples().size(), 2);
        QCOMPARE(f.page.samples()[1].rps, 4.5);
        QCOMPARE(f.page.samples()[1].timestamp.toSecsSinceEpoch(), 1'700'000'002);

        QSignalSpy appended(&f.page, &LoadRunDetailModel::sampleAppended);
        f.pushEvent(stressEvent("r1", R"("metrics":{"timestamp":"1700000003","requestsPerSecond":"7"})"));
        QTRY_COMPARE(appended.size(), 1);
        QCOMPARE(f.page.samples().size(), 3);
        QCOMPARE(f.page.samples().last().rps, 7.0);
    }

    void liveSamplesKeepTheNewest3600()
    {
        QByteArray list = "{\"metrics\":[";
        for (int i = 0; i < 3600; ++i)
            list += (i ? "," : "") + sampleAt(i);
        RunReady f(R"({"run":{"id":"r1","status":"running","configId":"c"}})", list + "]}");
        QCOMPARE(f.page.samples().size(), 3600);
        QSignalSpy appended(&f.page, &LoadRunDetailModel::sampleAppended);
        f.pushEvent(stressEvent("r1", R"("metrics":)" + sampleAt(3600)));
        QTRY_COMPARE(appended.size(), 1);
        QCOMPARE(f.page.samples().size(), 3600);
        QCOMPARE(f.page.samples().first().timestamp.toSecsSinceEpoch(), 1'700'000'001);
        QCOMPARE(f.page.samples().last().timestamp.toSecsSinceEpoch(), 1'700'003'600);
    }

    void shorterSamplesRepliesAreIgnored()
    {
        RunReady f;
        QSignalSpy reset(&f.page, &LoadRunDetailModel::samplesReset);
        f.pushEvent(stressEvent("r1", R"("metrics":)" + sampleAt(2)));
        QTRY_COMPARE(f.page.samples().size(), 3);
        QCoro::waitFor(f.page.reload()); // two samples: fewer than held
        QCOMPARE(f.page.samples().size(), 3);
        QCOMPARE(reset.size(), 0);
        f.metrics = FakeResponse::json(
            "{\"metrics\":[" + sampleAt(7) + "," + sampleAt(8) + "," + sampleAt(9) + "]}");
        QCoro::waitFor(f.page.reload());
        QCOMPARE(f.page.samples().first().timestamp.toSecsSinceEpoch(), 1'700'000'007);
        QCOMPARE(reset.size(), 1);
    }

    void pytestEventsSetCountersAndTheTail()
    {
        RunReady f(R"({"run":{"id":"r1","status":"running","passed":1,"failed":1,"output":"full log"}})",
            R"({"metrics":[]})");
        QSignalSpy changed(&f.page, &LoadRunDetailModel::runChanged);
        f.pushEvent(pytestEvent(R"("status":"running","passed":"7","outputTail":"line 1")"));
        QTRY_COMPARE(f.page.run()->passed, 7);
        QCOMPARE(f.page.run()->failed, 1);
        QCOMPARE(f.page.consoleText(), u"line 1"_s); // active: the tail, not the output
        f.pushEvent(pytestEvent(R"("totalTests":9,"outputTail":"")"));
        QTRY_COMPARE(f.page.run()->totalTests, 9);
        QCOMPARE(f.page.run()->passed, 7);
        QCOMPARE(f.page.outputTail(), u"line 1"_s);
        QCOMPARE(f.page.consoleHeight(), 380);
        QVERIFY(!f.page.showsCharts());
        QCOMPARE(f.reloads(), 0);
    }

    void eventsBeforeTheRunKeepSamplesElapsedAndTail()
    {
        Test::LoadTestingFixture f;
        f.held.insert(u"run"_s);
        f.makeReady();
        LoadRunDetailModel page(*f.model, u"r1"_s);
        page.start();
        QTRY_COMPARE(f.runner.heldCount(), 1);
        f.pushEvent(
            stressEvent("r1", R"("metrics":)" + sampleAt(1) + R"(,"elapsedSeconds":3,"status":"failed")"));
        f.pushEvent(pytestEvent(R"("status":"failed","passed":4,"outputTail":"early")"));
        QTRY_COMPARE(page.outputTail(), u"early"_s);
        QCOMPARE(page.samples().size(), 1);
        QCOMPARE(page.elapsed(), (Elapsed { 3, 0 }));
        QVERIFY(!page.run());
        QCOMPARE(f.runner.requestCount(), 1); // no run yet: nothing finished, no reload
        f.runner.release(0, FakeResponse::json(R"({"run":{"id":"r1","status":"running"}})"));
        QTRY_COMPARE(page.loadState(), LoadState::loaded());
        QCOMPARE(page.run()->status, u"running"_s);
        QVERIFY(!page.run()->passed); // left out: unknown, never 0
        QCOMPARE(page.samples().size(), 1); // the empty samples reply is shorter
    }

    void finishedStatusesReload_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<int>("reloads");
        QTest::newRow("passed") << QByteArray("passed") << 1;
        QTest::newRow("skipped") << QByteArray("skipped") << 1;
        QTest::newRow("timed_out") << QByteArray("timed_out") << 1;
        QTest::newRow("Completed is active") << QByteArray("Completed") << 0;
    }
    void finishedStatusesReload()
    {
        QFETCH(QByteArray, status);
        QFETCH(int, reloads);
        RunReady f;
        f.run
            = FakeResponse::json(R"({"run":{"id":"r1","status":")" + status + R"(","testMode":"builtin"}})");
        f.pushEvent(stressEvent("r1", R"("status":")" + status + R"(")"));
        f.pushEvent(stressEvent("r1", R"("elapsedSeconds":99)")); // marker
        QTRY_COMPARE(f.page.elapsed(), (Elapsed { 99, 0 }));
        QTRY_COMPARE(f.reloads(), reloads * 2); // every event for a finished run reloads again
        QCOMPARE(f.page.isActive(), reloads == 0);
    }

    void consoleTextFollowsTheRun_data()
    {
        QTest::addColumn<QByteArray>("run");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("empty");
        QTest::newRow("finished with output") << QByteArray(R"({"id":"r1","status":"failed","output":"all"})")
                                              << QByteArray("t") << u"all"_s << u"No output."_s;
        QTest::newRow("finished without output")
            << QByteArray(R"({"id":"r1","status":"failed"})") << QByteArray("t") << u"t"_s << u"No output."_s;
        QTest::newRow("active") << QByteArray(R"({"id":"r1","status":"running","output":"all"})")
                                << QByteArray("t") << u"t"_s << u"Waiting for output…"_s;
    }
    void consoleTextFollowsTheRun()
    {
        QFETCH(QByteArray, run);
        QFETCH(QByteArray, tail);
        QFETCH(QString, text);
        QFETCH(QString, empty);
        RunReady f(R"({"run":{"id":"r1","status":"running"}})", R"({"metrics":[]})");
        f.pushEvent(pytestEvent(R"("outputTail":")" + tail + R"(")"));
        QTRY_COMPARE(f.page.outputTail(), QString::fromUtf8(tail));
        f.run = FakeResponse::json(R"({"run":)" + run + "}");
        QCoro::waitFor(f.page.reload());
        QCOMPARE(f.page.consoleText(), text);
        QCOMPARE(f.page.consoleEmptyText(), empty);
    }

    void headerTiles_data()
    {
        QTest::addColumn<QByteArray>("run");
        QTest::addColumn<QList<QByteArray>>("samples");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("requestsDetail");
        QTest::newRow("stress without figures")
            << QByteArray(R"({"status":"running","testMode":"builtin"})") << QList<QByteArray>()
            << QStringList { u"0"_s, u"—"_s, u"—"_s, u"— / —"_s, u"—"_s } << QString();
        QTest::newRow("sample fallbacks")
            << QByteArray(R"({"status":"running","configId":"c","requestsFailed":0})")
            << QList<QByteArray> { sampleAt(0, 1234.6), sampleAt(1, 3) }
            << QStringList { u"0"_s, u"1,235"_s, u"5ms"_s, u"9ms / 12ms"_s, u"—"_s } << u"0 failed"_s;
        QTest::newRow("own figures win") << QByteArray(
            R"({"status":"completed","configId":"c","requestsTotal":12345,"requestsFailed":3,"maxRps":99.4,"avgLatencyMs":1500,"p95LatencyMs":250,"durationMs":60000})")
                                         << QList<QByteArray> { sampleAt(0, 1234.6) }
                                         << QStringList { u"12,345"_s, u"99"_s, u"1.5s"_s, u"250ms / 12ms"_s,
                                                u"1m 0s"_s }
                                         << u"3 failed"_s;
        QTest::newRow("p95 without p99 or samples")
            << QByteArray(R"({"status":"stopped","testMode":"builtin","p95LatencyMs":250})")
            << QList<QByteArray>() << QStringList { u"0"_s, u"—"_s, u"—"_s, u"250ms / —"_s, u"—"_s }
            << QString();
        QTest::newRow("pytest in mode both") << QByteArray(
            R"({"status":"failed","testMode":"both","passed":1234,"failed":2,"errors":1,"totalTests":1237})")
                                             << QList<QByteArray>()
                                             << QStringList { u"1234"_s, u"2"_s, u"1"_s, u"1237"_s, u"—"_s }
                                             << QString();
    }
    void headerTiles()
    {
        QFETCH(QByteArray, run);
        QFETCH(QList<QByteArray>, samples);
        QFETCH(QStringList, values);
        QFETCH(QString, requestsDetail);
        QList<StressSample> list;
        for (const QByteArray &sample : samples)
            list.append(Test::decoded<StressSample>(sample));
        const LoadRunHeader header = LoadRunDetailModel::header(
            Test::decoded<LoadTestRun>(run), list, std::nullopt, QDateTime::currentDateTimeUtc());
        QStringList shown;
        for (const LoadRunHeader::Tile &tile : header.tiles)
            shown.append(tile.value);
        QCOMPARE(shown, values);
        QCOMPARE(header.tiles.first().detail.value_or(ShownText()), requestsDetail);
        QCOMPARE(header.tiles.first().detailColor,
            requestsDetail == u"3 failed"_s ? NamedColor::Red : NamedColor::Secondary);
        QCOMPARE(header.tiles.last().title, u"Duration"_s);
    }

    void progressShowsOnlyForActiveRunsWithATotal()
    {
        const LoadTestRun running = Test::decoded<LoadTestRun>(
            R"({"status":"running","testMode":"builtin","startedAt":"2026-01-01T00:00:00Z"})");
        const QDateTime now(QDate(2026, 1, 1), QTime(0, 0, 12, 900), Qt::UTC);
        const LoadRunHeader over = LoadRunDetailModel::header(running, {}, Elapsed { 75, 60 }, now);
        QCOMPARE(over.progress, (LoadRunHeader::Progress { 60, 60, u"75s of 60s"_s }));
        QCOMPARE(over.tiles.last().value, u"12.9s"_s);
        QCOMPARE(LoadRunDetailModel::header(running, {}, Elapsed { -5, 60 }, now).progress,
            (LoadRunHeader::Progress { 0, 60, u"0s of 60s"_s }));
        QVERIFY(!LoadRunDetailModel::header(running, {}, Elapsed { 5, 0 }, now).progress);
        LoadTestRun done = running;
        done.status = Outside(u"completed"_s);
        QVERIFY(!LoadRunDetailModel::header(done, {}, Elapsed { 5, 60 }, now).progress);
        QCOMPARE(LoadRunDetailModel::header(done, {}, std::nullopt, now).tiles.last().value, u"—"_s);
    }

    void stopReportsFailuresAndDoesNotReload()
    {
        RunReady f;
        QCoro::waitFor(f.page.stop());
        QVERIFY(!f.page.stopping());
        QCOMPARE(f.runner.requestCount(), 1);
        QCOMPARE(f.runner.lastRequest().rawPath, QByteArray("/api/load-testing/runs/r1/stop"));
        QCOMPARE(Test::json(f.runner.lastRequest().body), Test::json("{}"));
        f.actions.insert(
            u"POST /api/load-testing/runs/r1/stop"_s, FakeResponse::json(R"({"error":"Already done"})", 409));
        QCoro::waitFor(f.page.stop());
        QCOMPARE(f.page.actionError().value()->title, u"Couldn't stop the run"_s);
        QCOMPARE(f.page.actionError().value()->message, u"Already done"_s);
        QVERIFY(!f.page.stopping());
    }
};

PELORIN_TEST(tst_LoadRunDetailModel)
#include "tst_LoadRunDetailModel.moc"
