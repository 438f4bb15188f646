/*
 * Runs WorkflowAnalyticsModel against a fake runner whose replies are looked up by path, and
 * checks what the model keeps, what it asks for and what it reports when a reply is missing or
 * malformed. Each test builds its own fixture, plants or removes replies, builds the model and
 * then drives it through a load, the event stream or one of its actions. Replies can be changed
 * between two loads of the same model, which is how the tests tell a first failure, with nothing
 * to show, from a later one that must keep earlier data. The workflow statistics decide whether a
 * load fails as a whole; the other parts can fail on their own.
 */
#include "Analytics/WorkflowAnalyticsModel.h"
#include "AnalyticsFixture.h"
#include "AppModel/RunsNavigation.h"
#include "TestRegistry.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// Plants the replies that the load tests start from; a test overwrites or removes single entries
// afterwards. Two of them are odd on purpose, so check the expectations of every caller before
// changing one.
void workflowRoutes(Test::AnalyticsFixture &f)
{
    // The first row has no totals and another id, and "w1" appears twice with 4 and then 9 runs. A
    // test that expects 4 therefore proves that the row is found by id and that the first match
    // wins.
    f.replies[u"/api/stats/workflows"_s]
        = R"({"workflows":[{"workflowId":"x"},{"workflowId":"w1","totalRuns":4},{"workflowId":"w1","totalRuns":9}]})";
    f.replies[u"/api/stats/health"_s] = R"({"workflows":[{"workflowId":"w1","status":"warning"}]})";
    f.replies[u"/api/stats/step-analytics"_s] = R"({"steps":[{"stepIndex":0},{"stepIndex":1}]})";
    // The buckets are an object where a list is expected, so this part can't be read. With this
    // reply left in place, a load still succeeds but names "Duration distribution" as unread.
    f.replies[u"/api/stats/duration-distribution"_s] = R"({"buckets":{"bucketEnd":1}})";
    f.replies[u"/api/stats/correlation/w1"_s] = R"({"correlations":[{"stepIndex":1}]})";
    f.replies[u"/api/runs"_s]
        = R"({"runs":[{"id":"r1","workflowId":"w1","workflowName":"Nightly","status":"completed"},
            {"id":"r2","workflowId":"w1","workflowName":"Nightly","status":"failed"}]})";
}

} // namespace

class tst_WorkflowAnalyticsModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Checks one good load from both ends: first what the model holds afterwards, then the queries
    // it sent to get it.
    void loadAssignsEachMember()
    {
        Test::AnalyticsFixture f;
        workflowRoutes(f);
        // Set before the model is built, the stored period decides the window asked for: 7 days ×
        // 86,400,000 ms = 604,800,000 ms between "from" and "to".
        f.defaults->setValue(u"analytics.period"_s, JSONValue(u"7d"_s));
        f.makeReady();
        // Moves the clock by a second and a half, so that a start on a whole second would leave
        // 500 ms over, which the dateFrom of the runs has no place for.
        f.clock.advance(1500);
        WorkflowAnalyticsModel model(*f.model, u"w1"_s, Outside(u"Nightly"_s));
        QCoro::waitFor(model.load());
        QCOMPARE(model.state(), LoadState::loaded());
        QVERIFY(model.stats() && model.health());
        QCOMPARE(model.stats()->totalRuns, 4);
        QCOMPARE(model.health()->status, u"warning"_s);
        QCOMPARE(model.steps().size(), 2);
        // The malformed distribution leaves this part empty without failing the load checked
        // above.
        QVERIFY(model.distribution().isEmpty());
        QCOMPARE(model.correlation().size(), 1);
        QCOMPARE(model.runs().size(), 2);

        const Test::FakeRequest stats = f.sent(u"/api/stats/workflows"_s).last();
        QCOMPARE(stats.queryValue(u"workflowId"_s), u"w1"_s);
        const qint64 from = stats.queryValue(u"from"_s).toLongLong();
        QCOMPARE(stats.queryValue(u"to"_s).toLongLong() - from, 604800000);
        // Health is asked for without a workflow id, so the model has to pick its own workflow's
        // row out of the reply.
        QVERIFY(f.sent(u"/api/stats/health"_s).last().queryValue(u"workflowId"_s).isNull());
        const Test::FakeRequest runs = f.sent(u"/api/runs"_s).last();
        QCOMPARE(runs.queryValue(u"limit"_s), u"100"_s);
        // The statistics take milliseconds, the runs a UTC text in whole seconds. Both must name
        // the same start, so the division by 1000 drops the remainder: a "from" ending in 500 ms
        // gives the second it falls in.
        QCOMPARE(runs.queryValue(u"dateFrom"_s),
            QDateTime::fromSecsSinceEpoch(from / 1000, QTimeZone::utc())
                .toString(u"yyyy-MM-ddTHH:mm:ss'Z'"_s));
        QVERIFY(runs.queryValue(u"dateFrom"_s).endsWith(u'Z'));
    }

    // The id is one path segment: it cannot reach another endpoint.
    void correlationPathEscapesTheId()
    {
        // No replies are planted, so the state after the load isn't checked; only the path of the
        // request matters here.
        Test::AnalyticsFixture f;
        f.makeReady();
        WorkflowAnalyticsModel model(*f.model, u"../a/b?c"_s, Outside(u"Odd"_s));
        QCoro::waitFor(model.load());
        bool found = false;
        for (const Test::FakeRequest &request : f.runner.requests())
            if (request.rawPath.startsWith("/api/stats/correlation/")) {
                // Compares the raw path, since a decoded one would look the same whether or not
                // the id was escaped. Each slash becomes %2F and the question mark %3F, while the
                // dots stay.
                QCOMPARE(request.rawPath, QByteArray("/api/stats/correlation/..%2Fa%2Fb%3Fc"));
                found = true;
            }
        // Without this the test would pass when no correlation request was sent at all, as the
        // loop would compare nothing.
        QVERIFY(found);
    }

    // A row names a path alone, whose reply is then removed, or "path=body", which serves that
    // body instead. The second column says whether the whole load must fail, which is so only for
    // the workflow statistics.
    void failures_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("failed");
        QTest::newRow("workflow statistics") << u"/api/stats/workflows"_s << true;
        // Read as none, statistics without their list would say "No Runs in This Period".
        QTest::newRow("workflow statistics without their list") << u"/api/stats/workflows={}"_s << true;
        QTest::newRow("workflow statistics of the wrong items")
            << uR"(/api/stats/workflows={"workflows":[1,"two",null]})"_s << true;
        // An id of true is not turned into text: the record is refused, and the load fails with
        // it.
        QTest::newRow("workflow statistics with an id of true")
            << uR"(/api/stats/workflows={"workflows":[{"workflowId":true,"totalRuns":4}]})"_s << true;
        QTest::newRow("health") << u"/api/stats/health"_s << false;
        QTest::newRow("health of the wrong items")
            << uR"(/api/stats/health={"workflows":[1,"two",null]})"_s << false;
        QTest::newRow("runs") << u"/api/runs"_s << false;
        QTest::newRow("runs of the wrong items") << uR"(/api/runs={"runs":[1,"two",null]})"_s << false;
    }

    // A run without its workflow and a step count as text are read as the records read them.
    void theRunnersFormsRead()
    {
        Test::AnalyticsFixture f;
        workflowRoutes(f);
        // This run has no workflowId. It must be kept with an empty id, not skipped or refused.
        f.replies[u"/api/runs"_s] = R"({"runs":[{"id":"r","workflowName":"Nightly","status":"completed"}]})";
        f.replies[u"/api/stats/step-analytics"_s] = R"({"steps":[{"stepIndex":"0","totalExecutions":"9"}]})";
        // An empty list is a readable answer, unlike the object in the shared replies, so unread()
        // can be expected to be empty below.
        f.replies[u"/api/stats/duration-distribution"_s] = R"({"buckets":[]})";
        f.makeReady();
        WorkflowAnalyticsModel model(*f.model, u"w1"_s, Outside(u"Nightly"_s));
        QCoro::waitFor(model.load());
        QCOMPARE(model.state(), LoadState::loaded());
        QVERIFY(model.unread().isEmpty());
        QCOMPARE(model.runs().size(), 1);
        QVERIFY(model.runs().first().workflowId.wire().isEmpty());
        QCOMPARE(model.steps().size(), 1);
        QCOMPARE(model.steps().first().totalExecutions, std::optional<qint64>(9));
    }
    // Runs once for each row of failures_data, with a model that has loaded nothing before, so a
    // failed load has no earlier data to fall back on.
    void failures()
    {
        QFETCH(QString, failing);
        QFETCH(bool, failed);
        Test::AnalyticsFixture f;
        workflowRoutes(f);
        f.makeReady();
        WorkflowAnalyticsModel model(*f.model, u"w1"_s, Outside(u"Nightly"_s));
        // The first "=" splits path from body; section(u'=', 1) takes all that follows, so a body
        // may hold further "=" signs.
        const bool odd = failing.contains(u'=');
        if (odd)
            f.replies[failing.section(u'=', 0, 0)] = failing.section(u'=', 1).toUtf8();
        else
            f.replies.remove(failing);
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().isFailed(), failed);
        if (failed) {
            // The two kinds of row end in different messages: a removed reply is answered with the
            // error "broken", while a body of the wrong shape gives the error for an unreadable
            // reply.
            QCOMPARE(model.state().message, odd ? RunnerError::unreadable().errorDescription() : u"broken"_s);
            QVERIFY(!model.stats().has_value());
            QVERIFY(model.runs().isEmpty());
            return;
        }
        QCOMPARE(model.state(), LoadState::loaded());
        QVERIFY(model.stats().has_value());
        const QString path = failing.section(u'=', 0, 0);
        QCOMPARE(model.health().has_value(), path != u"/api/stats/health");
        QCOMPARE(model.runs().isEmpty(), path == u"/api/runs");
        QCOMPARE(model.steps().isEmpty(), path == u"/api/stats/step-analytics");
        // The rows for the statistics have returned above, so this expects unread() to hold
        // something: the shared distribution reply puts a name there even when the failing part is
        // another.
        QCOMPARE(model.unread().isEmpty(), path == u"/api/stats/workflows");
    }

    // A part that fails or answers with something else than its list keeps what it showed, named
    // as stale with the first one's reason; a part with nothing to keep is left out of the names.
    void aPartThatCouldntBeReadKeepsWhatItShowed()
    {
        Test::AnalyticsFixture f;
        workflowRoutes(f);
        f.makeReady();
        WorkflowAnalyticsModel model(*f.model, u"w1"_s, Outside(u"Nightly"_s));
        QCoro::waitFor(model.load());
        QVERIFY(model.stale().isEmpty());
        // take() removes the reply, so the next request fails, and hands it back to be restored
        // for the third load.
        const QByteArray steps = f.replies.take(u"/api/stats/step-analytics"_s);
        // Valid JSON, but no object with a list of runs: the request succeeds and the reading of
        // it fails.
        f.replies[u"/api/runs"_s] = R"("walk")";
        f.replies.remove(u"/api/stats/duration-distribution"_s); // showed none
        QCoro::waitFor(model.load());
        QCOMPARE(model.state(), LoadState::loaded());
        QCOMPARE(model.steps().size(), 2);
        QCOMPARE(model.runs().size(), 2);
        QCOMPARE(model.stale(), (QStringList { u"Steps"_s, u"Recent runs"_s }));
        QCOMPARE(model.unread(), QStringList { u"Duration distribution"_s });
        // The steps failed with "broken" and the runs as unreadable; the reason kept is that of
        // the steps, the first name in stale().
        QCOMPARE(model.staleReason(), u"broken"_s);

        f.replies[u"/api/stats/step-analytics"_s] = steps;
        f.replies[u"/api/runs"_s] = R"({"runs":[]})";
        QCoro::waitFor(model.load());
        QVERIFY(model.stale().isEmpty());
        QCOMPARE(model.unread(), QStringList { u"Duration distribution"_s });
        QVERIFY(model.runs().isEmpty()); // an answer of none is none

        // The statistics of the wrong shape fail the load, as a failed request does.
        f.replies[u"/api/stats/workflows"_s] = R"("walk")";
        QCoro::waitFor(model.load());
        QCOMPARE(model.state(), LoadState::failed(RunnerError::unreadable().errorDescription()));
        // Unlike a failed first load, this one leaves the statistics of the earlier loads in place
        // beside the failed state.
        QVERIFY(model.stats().has_value());
    }

    // A reload that fails keeps what the last good load showed.
    void failedReloadKeepsEarlierData()
    {
        Test::AnalyticsFixture f;
        workflowRoutes(f);
        f.makeReady();
        WorkflowAnalyticsModel model(*f.model, u"w1"_s, Outside(u"Nightly"_s));
        QCoro::waitFor(model.load());
        // This failure also ends the session, as the NeedsLogin check below shows, so the data
        // must outlast the loss of the sign-in too.
        f.replies[u"/api/stats/workflows"_s] = "401";
        QCoro::waitFor(model.load());
        QVERIFY(model.state().isFailed());
        QVERIFY(model.stats().has_value());
        QCOMPARE(model.runs().size(), 2);
        QCOMPARE(f.auth().state().kind, RunnerAuth::State::Kind::NeedsLogin);
    }

    // Live runs follow run ids: "run_complete" and "run_completed" of one run end it once.
    void liveRunsCountStartsAndEnds()
    {
        Test::AnalyticsFixture f;
        workflowRoutes(f);
        // The id is made of digits so that events can carry it as the number 42 or as the text
        // "42"; both must match.
        f.replies[u"/api/stats/workflows"_s] = R"({"workflows":[{"workflowId":"42"}]})";
        f.makeReady();
        WorkflowAnalyticsModel model(*f.model, u"42"_s, Outside(u"Answer"_s));
        model.start();
        QTRY_COMPARE(model.state(), LoadState::loaded());
        // Counts loads by the requests for one path that a load sends once.
        const auto loads = [&] { return f.count(u"/api/stats/step-analytics"_s); };
        QCOMPARE(loads(), 1);
        f.pushEvent(R"({"type":"run_started","runId":"a","workflowId":42})");
        f.pushEvent(R"({"type":"run_started","runId":"b","workflowId":"42"})");
        f.pushEvent(R"({"type":"run_started","runId":"c","workflowId":"43"})");
        f.pushEvent(R"({"type":"run_started","runId":"d"})");
        f.pushEvent(R"({"type":"step_completed","runId":"a","workflowId":"42"})");
        // Only a and b count: c belongs to another workflow, d names none, and a completed step is
        // not a start.
        QTRY_COMPARE(model.liveRuns(), 2);
        f.pushEvent(R"({"type":"run_complete","runId":"a","workflowId":"42"})");
        f.pushEvent(R"({"type":"run_completed","runId":"a","workflowId":"42"})");
        f.pushEvent(R"({"type":"run_failed","runId":"b","workflowId":"42"})");
        f.pushEvent(R"({"type":"run_failed","workflowId":"42"})");
        // One load from start(), then one each for the end of a, the end of b and the failure
        // without a run id: 1 + 3 = 4. The second end of a adds none.
        QTRY_COMPARE(loads(), 4);
        QCOMPARE(model.liveRuns(), 0);
        QTest::qWait(50); // no further load comes meanwhile
        QCOMPARE(loads(), 4);
    }

    // An end event lost to a dropped socket, or otherwise: connected again, and on Refresh, the
    // page stops counting a run that its runs show finished; one still running stays counted.
    void aLostEndStopsCountingWhenTheStreamIsBackAndOnRefresh_data()
    {
        // Both rows must reach the same count; they differ only in what makes the model read its
        // runs again.
        QTest::addColumn<bool>("reconnect");
        QTest::newRow("socket dropped around the end") << true;
        QTest::newRow("refresh") << false;
    }
    void aLostEndStopsCountingWhenTheStreamIsBackAndOnRefresh()
    {
        QFETCH(bool, reconnect);
        Test::AnalyticsFixture f;
        workflowRoutes(f);
        f.makeReady();
        WorkflowAnalyticsModel model(*f.model, u"w1"_s, Outside(u"Nightly"_s));
        model.start();
        QTRY_COMPARE(model.state(), LoadState::loaded());
        f.pushEvent(R"({"type":"run_started","runId":"a","workflowId":"w1"})");
        f.pushEvent(R"({"type":"run_started","runId":"b","workflowId":"w1"})");
        QTRY_COMPARE(model.liveRuns(), 2);
        // From now on the runs show a as completed and b as running, so a fresh read must take off
        // a alone: 2 becomes 1.
        f.replies[u"/api/runs"_s]
            = R"({"runs":[{"id":"a","workflowId":"w1","workflowName":"Nightly","status":"completed"},
                {"id":"b","workflowId":"w1","workflowName":"Nightly","status":"running"}]})";
        // The end of a is pushed while the socket is down, so the model can learn of it only from
        // the runs once it is connected again. The other case sends no end event at all.
        if (reconnect)
            f.dropEvents([&] { f.pushEvent(R"({"type":"run_completed","runId":"a","workflowId":"w1"})"); });
        else
            model.refresh();
        QTRY_COMPARE(model.liveRuns(), 1);
        // The end that comes late counts for nothing more.
        f.pushEvent(R"({"type":"run_completed","runId":"a","workflowId":"w1"})");
        // With b still running, c brings the count to 2. Had the late end taken one off, the count
        // would stop at 1.
        f.pushEvent(R"({"type":"run_started","runId":"c","workflowId":"w1"})");
        QTRY_COMPARE(model.liveRuns(), 2);
    }

    void aiSummaryRequestAndFailure()
    {
        Test::AnalyticsFixture f;
        f.defaults->setValue(u"analytics.period"_s, JSONValue(u"90d"_s));
        f.replies[u"/api/stats/ai-insights"_s] = R"({"summary":"Fine","topIssue":"Slow login"})";
        // The handler looks the reply up at each request, so the test can change the answer
        // between loads. With no entry it answers 503 and an error text.
        f.runner.route("POST", u"/api/stats/ai-insights"_s, [&f](const Test::FakeRequest &) {
            const QByteArray reply = f.replies.value(u"/api/stats/ai-insights"_s);
            return reply.isEmpty() ? Test::FakeResponse::json(R"({"error":"model offline"})", 503)
                                   : Test::FakeResponse::json(reply);
        });
        f.makeReady();
        WorkflowAnalyticsModel model(*f.model, u"w1"_s, Outside(u"Nightly"_s));
        QSignalSpy changes(&model, &WorkflowAnalyticsModel::aiChanged);
        QCoro::waitFor(model.loadAI());
        QCOMPARE(changes.size(), 2);
        QVERIFY(!model.aiLoading());
        QVERIFY(model.ai());
        QCOMPARE(model.ai()->summary, Outside(u"Fine"_s));
        const JSONValue body = *JSONValue::parse(f.runner.lastRequest().body);
        // The summary is asked for without naming the workflow, although the model was built for
        // one.
        QVERIFY(body["workflowId"].isNull());
        // The body's numbers are read as doubles, which hold millisecond times exactly. 90 days ×
        // 86,400,000 ms = 7,776,000,000, more than 32 bits can hold, hence qint64 on both sides.
        QCOMPARE(qint64(*body["to"].doubleValue() - *body["from"].doubleValue()), qint64(7776000000));

        // The 503 replaces the earlier answer: the runner's error becomes the reason, and the
        // summary "Fine" is gone.
        f.replies.remove(u"/api/stats/ai-insights"_s);
        QCoro::waitFor(model.loadAI());
        QVERIFY(model.ai());
        QCOMPARE(model.ai()->reason, Outside(u"model offline"_s));
        QVERIFY(!model.ai()->summary);
        // A number is the AI's words as its text; an answer of the wrong shape is said as the card's
        // reason, never as the AI's words.
        f.replies[u"/api/stats/ai-insights"_s] = R"({"summary":5})";
        QCoro::waitFor(model.loadAI());
        QVERIFY(model.ai());
        QCOMPARE(model.ai()->summary, Outside(u"5"_s));
        QVERIFY(!model.ai()->reason);
        f.replies[u"/api/stats/ai-insights"_s] = R"([1])";
        QCoro::waitFor(model.loadAI());
        QVERIFY(model.ai());
        QCOMPARE(model.ai()->reason, Outside(RunnerError::unreadable().errorDescription().text()));
        QVERIFY(!model.ai()->summary);
        // A period change keeps the answer.
        model.setPeriod(AnalyticsPeriod::Week);
        QCOMPARE(model.period(), AnalyticsPeriod::Week);
        QVERIFY(model.ai().has_value());
    }

    // Needs no ready runner and no load: showAll() only leaves a request for the Runs page, with
    // the id and name the model was built with, and selects that page.
    void showAllOpensTheRunsPageFiltered()
    {
        Test::AnalyticsFixture f;
        WorkflowAnalyticsModel model(*f.model, u"w1"_s, Outside(u"Nightly"_s));
        model.showAll();
        RunsNavigation::Request expected;
        expected.workflowId = u"w1"_s;
        expected.workflowName = Outside(u"Nightly"_s);
        QCOMPARE(RunsNavigation::of(f.model->auth()).pending(), std::optional(expected));
        QCOMPARE(f.model->selection(), std::optional(SidebarItem::Runs));
        // No Runs page takes the request up in this test, so it is cleared here and not left
        // pending.
        RunsNavigation::of(f.model->auth()).setPending(std::nullopt);
    }
};

// The .moc include below has to stay: a class with Q_OBJECT defined in a .cpp file gets its
// meta-object code from there.
PELORIN_TEST(tst_WorkflowAnalyticsModel)
#include "tst_WorkflowAnalyticsModel.moc"
