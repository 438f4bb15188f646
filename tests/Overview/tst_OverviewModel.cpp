/*
 * Checks the dashboard's model: what a load reads from its six requests, how failures are reported
 * part by part, and how runner events, a timer and the user's stop action affect it. A test
 * usually sets the fixture's replies, calls `makeReady`, builds the model and waits for a load.
 * Calling `load` or `loadActive` directly tests one pass, while `start` also brings in the events
 * and the poll. Held requests let a test act in the middle of a load, and the fixture's clock
 * moves the timers without waiting. After a failed part the earlier data must stay, so several
 * tests load twice with different replies.
 */
#include "Overview/OverviewModel.h"
#include "OverviewFixture.h"
#include "TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// The texts go into the JSON unescaped, so they must be free of quotes and backslashes. Without
// `startedAt` the key is left out altogether, which stands for a run that has not started.
QByteArray runJSON(const QString &id, const QString &status, const QString &startedAt = {})
{
    QString json = u"{\"id\":\"" + id + u"\",\"workflowId\":\"w\",\"workflowName\":\"W " + id
        + u"\",\"status\":\"" + status + u"\",\"totalSteps\":5,\"currentStepIndex\":1";
    if (!startedAt.isEmpty())
        json += u",\"startedAt\":\"" + startedAt + u'"';
    return (json + u'}').toUtf8();
}

// Loads until idle: the load and the activity refresh and loadActive that follow it.
void loadAndWait(OverviewModel &model)
{
    // `waitFor` keeps the event loop turning until the task ends, which is what lets the fake
    // replies arrive.
    QCoro::waitFor(model.load());
}

} // namespace

class tst_OverviewModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The replies have different sizes and contents, so a part filled from another part's request
    // would show.
    void fullLoadFillsEveryFieldFromItsRequest()
    {
        Test::OverviewFixture f;
        f.replies[u"/api/runs"_s]
            = "{\"runs\":[" + runJSON(u"r1"_s, u"completed"_s) + "," + runJSON(u"r2"_s, u"running"_s) + "]}";
        // Counted back from 2026-01-01 00:00 UTC, "f71" started 71 hours ago and "f72" exactly 72.
        // One failure is expected to remain, "f71": the window leaves out its own far edge, and a
        // failed run without a start cannot be placed in it.
        f.replies[u"/api/runs?status"_s] = "{\"runs\":["
            + runJSON(u"f71"_s, u"failed"_s, u"2025-12-29T01:00:00Z"_s) + ","
            + runJSON(u"f72"_s, u"failed"_s, u"2025-12-29T00:00:00Z"_s) + ","
            + runJSON(u"fnostart"_s, u"failed"_s) + "]}";
        f.replies[u"/api/app-testing/projects"_s] = R"({"projects":[{"id":"a","name":"App"}]})";
        // The second project is an empty object and is still counted. An item has to be an object,
        // but it need not have any of the fields.
        f.replies[u"/api/beta-testing/projects"_s]
            = R"({"projects":[{"id":"b","url":"https://x.dev/p"},{}]})";
        f.replies[u"/api/stats"_s] = R"({"totalRuns":12,"successRate":75,"failedRuns":3})";
        f.replies[u"/api/stats/anomalies"_s] = R"({"anomalies":[{"workflowName":"A"},{"workflowName":"B"}]})";
        f.makeReady();
        OverviewModel model(*f.model);
        // The spy is attached before the load so that it also sees the first change. Two signals
        // are expected, one when loading begins and one when it ends, not one for each request.
        QSignalSpy loading(&model, &OverviewModel::loadingChanged);
        loadAndWait(model);

        QCOMPARE(model.recentWorkflowRuns().size(), 2);
        QCOMPARE(model.recentWorkflowRuns().at(1).id, u"r2"_s);
        QCOMPARE(model.recentFailures().size(), 1);
        QCOMPARE(model.recentFailures().at(0).id, u"f71"_s);
        QCOMPARE(model.appProjects().size(), 1);
        QCOMPARE(model.betaProjects().size(), 2);
        QCOMPARE(model.betaProjects().at(0).host().wire(), u"x.dev"_s);
        QVERIFY(model.lastHour());
        QCOMPARE(model.lastHour()->totalRuns, 12);
        QCOMPARE(model.lastHour()->successRate, 75);
        QCOMPARE(model.anomalies().size(), 2);
        QVERIFY(!model.error());
        QVERIFY(!model.loading());
        QCOMPARE(loading.count(), 2);

        // The queries the runner is asked.
        QString from;
        // The flags say more than that a request was seen: they become true when its limit is
        // right, 10 for the recent runs and 5 for the failed ones.
        bool sawRecent = false, sawFailed = false;
        for (const auto &request : f.runner.requests()) {
            if (request.path == u"/api/runs" && request.queryValue(u"status"_s).isNull())
                sawRecent = request.queryValue(u"limit"_s) == u"10";
            if (request.path == u"/api/runs" && request.queryValue(u"status"_s) == u"failed")
                sawFailed = request.queryValue(u"limit"_s) == u"5";
            if (request.path == u"/api/stats")
                from = request.queryValue(u"from"_s);
            if (request.path == u"/api/stats/anomalies")
                QCOMPARE(request.queryValue(u"sigma"_s), u"2"_s);
        }
        QVERIFY(sawRecent && sawFailed);
        // The start of the last hour goes to the runner in milliseconds, 3,600,000 before now. The
        // fake clock has not been advanced since the load, so the two sides agree exactly.
        QCOMPARE(from, QString::number(f.clock.now().toMSecsSinceEpoch() - 3'600'000));
    }

    // A runner that ignores "limit": the large replies are read off the main thread, and only the
    // runs asked for are kept.
    void aRunnerThatIgnoresTheLimitStillGivesTheRunsAskedFor()
    {
        Test::OverviewFixture f;
        QByteArray runs = "{\"runs\":[";
        QByteArray failed = "{\"runs\":[";
        QByteArray projects = "{\"projects\":[";
        // 2,000 entries each, with a comma before all but the first. The failures started at 23:00
        // the evening before, well within the window for recent failures, so it is the limit that
        // cuts them and not their age.
        for (int i = 0; i < 2000; ++i) {
            runs += (i ? "," : "") + runJSON(u"r%1"_s.arg(i), u"completed"_s);
            failed += (i ? "," : "") + runJSON(u"f%1"_s.arg(i), u"failed"_s, u"2025-12-31T23:00:00Z"_s);
            projects += (i ? "," : "") + "{\"id\":\"p"_ba + QByteArray::number(i) + "\"}";
        }
        f.replies[u"/api/runs"_s] = runs + "]}";
        f.replies[u"/api/runs?status"_s] = failed + "]}";
        f.replies[u"/api/app-testing/projects"_s] = projects + "]}";
        f.makeReady();
        OverviewModel model(*f.model);
        loadAndWait(model);
        QCOMPARE(model.recentWorkflowRuns().size(), OverviewModel::recentLimit);
        QCOMPARE(model.recentWorkflowRuns().first().id, u"r0"_s);
        QCOMPARE(model.recentFailures().size(), OverviewModel::failureLimit);
        // The first entries are the ones kept: the last of the five failures is "f4".
        QCOMPARE(model.recentFailures().last().id, u"f4"_s);
        // Projects have no limit, so all 2,000 must come through, the last one included.
        QCOMPARE(model.appProjects().size(), 2000);
        QCOMPARE(model.appProjects().last().id.wire(), u"p1999"_s);
        QVERIFY(!model.error());
    }

    // Each request stands on its own: the part that failed keeps what it showed and is named; the
    // others apply.
    void aFailedRequestIsNamedAndTheRestApplies_data()
    {
        // The part travels as an int, which spares the enum a metatype declaration. `named` is the
        // wording the error message uses for that part.
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("named");
        using Part = OverviewModel::Part;
        QTest::newRow("recent runs") << u"/api/runs"_s << int(Part::RecentRuns) << u"recent runs"_s;
        QTest::newRow("failed runs") << u"/api/runs?status"_s << int(Part::Failures) << u"recent failures"_s;
        QTest::newRow("app projects")
            << u"/api/app-testing/projects"_s << int(Part::AppProjects) << u"app projects"_s;
        QTest::newRow("beta projects")
            << u"/api/beta-testing/projects"_s << int(Part::Webapps) << u"webapps"_s;
        QTest::newRow("stats") << u"/api/stats"_s << int(Part::LastHour) << u"last hour"_s;
        QTest::newRow("anomalies") << u"/api/stats/anomalies"_s << int(Part::Anomalies) << u"anomalies"_s;
    }
    void aFailedRequestIsNamedAndTheRestApplies()
    {
        QFETCH(QString, failing);
        QFETCH(int, part);
        QFETCH(QString, named);
        Test::OverviewFixture f;
        // The first load gives each part a known content: one item each, and 4 total runs.
        f.replies[u"/api/runs"_s] = "{\"runs\":[" + runJSON(u"kept"_s, u"completed"_s) + "]}";
        f.replies[u"/api/runs?status"_s]
            = "{\"runs\":[" + runJSON(u"f1"_s, u"failed"_s, u"2025-12-31T23:00:00Z"_s) + "]}";
        f.replies[u"/api/app-testing/projects"_s] = R"({"projects":[{"id":"a"}]})";
        f.replies[u"/api/beta-testing/projects"_s] = R"({"projects":[{"id":"b"}]})";
        f.replies[u"/api/stats"_s] = R"({"totalRuns":4})";
        f.replies[u"/api/stats/anomalies"_s] = R"({"anomalies":[{}]})";
        f.makeReady();
        OverviewModel model(*f.model);
        loadAndWait(model);
        QVERIFY(!model.error());

        // The second set differs from the first in each part: two recent runs instead of one,
        // empty lists elsewhere, and 9 total runs. Old and new values can thus be told apart.
        f.replies[u"/api/runs"_s] = "{\"runs\":[" + runJSON(u"new1"_s, u"completed"_s) + ","
            + runJSON(u"new2"_s, u"completed"_s) + "]}";
        f.replies[u"/api/runs?status"_s] = R"({"runs":[]})";
        f.replies[u"/api/app-testing/projects"_s] = R"({"projects":[]})";
        f.replies[u"/api/beta-testing/projects"_s] = R"({"projects":[]})";
        f.replies[u"/api/stats"_s] = R"({"totalRuns":9})";
        f.replies[u"/api/stats/anomalies"_s] = R"({"anomalies":[]})";
        // With the key gone, the fixture answers this one request with the 500. Removing
        // "/api/runs?status" breaks the failed runs and leaves the recent ones working, although
        // they share a path.
        f.replies.remove(failing); // a 500 "broken"
        loadAndWait(model);
        QVERIFY(!model.loading());
        // The message has the names of the parts on the first line and the runner's own reason on
        // the next.
        QCOMPARE(model.error(), std::optional(u"Couldn't load: "_s + named + u".\nbroken"_s));
        using Part = OverviewModel::Part;
        // True for the one part that failed in this row. If that is the last hour, its total stays
        // at 4 while the recent runs go to 2 and the other lists become empty.
        const auto kept = [&](Part p) { return part == int(p); };
        QCOMPARE(model.recentWorkflowRuns().size(), kept(Part::RecentRuns) ? 1 : 2);
        QCOMPARE(model.recentFailures().size(), kept(Part::Failures) ? 1 : 0);
        QCOMPARE(model.appProjects().size(), kept(Part::AppProjects) ? 1 : 0);
        QCOMPARE(model.betaProjects().size(), kept(Part::Webapps) ? 1 : 0);
        QVERIFY(model.lastHour());
        QCOMPARE(model.lastHour()->totalRuns, kept(Part::LastHour) ? 4 : 9);
        QCOMPARE(model.anomalies().size(), kept(Part::Anomalies) ? 1 : 0);

        // A load that reads it again takes the banner down.
        f.replies[failing] = failing.contains(u"runs") ? R"({"runs":[]})"
            : failing.contains(u"projects")            ? R"({"projects":[]})"
            : failing.endsWith(u"anomalies")           ? R"({"anomalies":[]})"
                                                       : R"({"totalRuns":0})";
        loadAndWait(model);
        QVERIFY(!model.error());
    }

    // The first load: what read shows, and what failed shows no zero and no "nothing yet".
    void aFailedFirstLoadShowsWhatTheOtherRequestsRead()
    {
        Test::OverviewFixture f;
        f.replies[u"/api/app-testing/projects"_s] = R"({"projects":[{"id":"a"},{"id":"b"}]})";
        f.replies[u"/api/stats"_s] = R"({"totalRuns":4})";
        f.replies[u"/api/stats/anomalies"_s] = R"({"anomalies":[{},{},{}]})";
        f.replies.remove(u"/api/runs"_s);
        // This request succeeds, but its list is under "webapps" and not under "projects", so it
        // cannot be read. Together with the 500 above, that gives two failures with different
        // reasons.
        f.replies[u"/api/beta-testing/projects"_s] = R"({"webapps":[]})";
        f.makeReady();
        OverviewModel model(*f.model);
        loadAndWait(model);
        using Part = OverviewModel::Part;
        // The names are joined with "and", and the two reasons follow on lines of their own, in
        // the order of the parts.
        QCOMPARE(model.error(),
            std::optional(
                u"Couldn't load: recent runs and webapps.\nbroken\nThe runner's reply couldn't be read."_s));
        // `hasRead` tells a part that failed from one that is really empty. The failed runs were
        // read and are empty; the recent runs were not read at all, though both lists have a size
        // of zero.
        QVERIFY(!model.hasRead(Part::RecentRuns));
        QVERIFY(!model.hasRead(Part::Webapps));
        QVERIFY(model.hasRead(Part::Failures) && model.hasRead(Part::AppProjects));
        QCOMPARE(model.appProjects().size(), 2);
        QCOMPARE(model.anomalies().size(), 3);
        QVERIFY(model.lastHour());
        QCOMPARE(model.lastHour()->totalRuns, 4);
    }

    void unreachableRunnerShowsTheFirstRequestsFailure()
    {
        Test::OverviewFixture f;
        f.makeReady();
        OverviewModel model(*f.model);
        // The runner closes after `makeReady`: the app is signed in and the model exists, and then
        // all six requests fail.
        f.runner.close();
        loadAndWait(model);
        QVERIFY(model.error());
        // The names are in the order of the parts, with commas and a last "and". The comparison
        // stops at the bracket, because what follows it is not fixed by the test.
        QVERIFY(model.error()->text().startsWith(
            u"Couldn't load: recent runs, recent failures, app projects, webapps, "
            u"last hour and anomalies.\nThe runner is not reachable ("_s));
        QVERIFY(!model.loading());
    }

    // A reply of another shape can't be read: the part fails rather than show an empty list.
    void repliesOfAnotherShapeFail_data()
    {
        // All four are valid JSON, so it is the shape that is refused and not the syntax. None of
        // them has a "runs" key either, which lets `repliesOfAnotherShapeFail` use the same reply
        // for the recent runs.
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("no key") << QByteArray(R"({})");
        QTest::newRow("object") << QByteArray(R"({"anomalies":{"a":1}})");
        QTest::newRow("array reply") << QByteArray(R"([{"workflowName":"A"}])");
        QTest::newRow("text") << QByteArray(R"("anomalies")");
    }
    // Each part's reply of the wrong items, or of the wrong shape, fails that part alone.
    void partsOfTheWrongItemsFail_data()
    {
        // Here the outer shape is right and the items are wrong. In most rows not one item is an
        // object, and such a list has to fail instead of passing as an empty one.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("named");
        QTest::newRow("runs of the wrong items")
            << u"/api/runs"_s << QByteArray(R"({"runs":[1,"two",null]})") << u"recent runs"_s;
        // A boolean is no id for a run, whereas a number is accepted and read as text, as
        // `partsInTheRunnersFormsRead` shows with 7.
        QTest::newRow("a run with an id of true")
            << u"/api/runs?status"_s
            << QByteArray(R"({"runs":[{"id":true,"workflowId":"w","workflowName":"W","status":"failed"}]})")
            << u"recent failures"_s;
        QTest::newRow("app projects of the wrong items")
            << u"/api/app-testing/projects"_s << QByteArray(R"({"projects":[1,"two",null]})")
            << u"app projects"_s;
        QTest::newRow("webapps of the wrong items")
            << u"/api/beta-testing/projects"_s << QByteArray(R"({"projects":[1,"two",null]})")
            << u"webapps"_s;
        QTest::newRow("anomalies of the wrong items")
            << u"/api/stats/anomalies"_s << QByteArray(R"({"anomalies":[1,"two",null]})") << u"anomalies"_s;
    }

    // The runner's forms read as the records read them: a run without its workflow or with a status
    // of 5, a webapp id of 5, a count or a rate as text, a count left out.
    void partsInTheRunnersFormsRead()
    {
        Test::OverviewFixture f;
        f.replies[u"/api/runs"_s] = R"({"runs":[{"id":"r","workflowName":"W","status":"running"}]})";
        // The numbers become the texts "7" and "5". The run counts as a failure although its
        // status is not "failed": which runs these are is decided by the query sent, not by
        // reading the status again.
        f.replies[u"/api/runs?status"_s]
            = R"({"runs":[{"id":7,"workflowId":"w","status":5,"startedAt":"2025-12-29T01:00:00Z"}]})";
        f.replies[u"/api/beta-testing/projects"_s] = R"({"projects":[{"id":5}]})";
        f.replies[u"/api/stats"_s] = R"({"totalRuns":"4","successRate":"50"})";
        f.replies[u"/api/stats/anomalies"_s] = R"({"anomalies":[{"value":"40"}]})";
        f.makeReady();
        OverviewModel model(*f.model);
        loadAndWait(model);
        QCOMPARE(model.error(), std::nullopt);
        QCOMPARE(model.recentWorkflowRuns().size(), 1);
        QVERIFY(model.recentWorkflowRuns().first().workflowId.wire().isEmpty());
        QCOMPARE(model.recentFailures().size(), 1);
        QCOMPARE(model.recentFailures().first().id.wire(), u"7"_s);
        QCOMPARE(model.recentFailures().first().status.wire(), u"5"_s);
        QCOMPARE(model.recentFailures().first().workflowName.wire(), u"Workflow"_s);
        QCOMPARE(model.betaProjects().size(), 1);
        QVERIFY(model.lastHour());
        QCOMPARE(model.lastHour()->totalRuns, 4);
        QCOMPARE(model.lastHour()->successRate, std::optional<double>(50));
        QCOMPARE(model.anomalies().size(), 1);
        QCOMPARE(model.anomalies().first().value, std::optional<double>(40));

        f.replies[u"/api/stats"_s] = R"({"successRate":50})";
        loadAndWait(model);
        QCOMPARE(model.error(), std::nullopt);
        QVERIFY(model.lastHour());
        // A count left out is read as 0, and this replaces the 4 of the first load; it is not
        // treated as a failed part that keeps its old value.
        QCOMPARE(model.lastHour()->totalRuns, 0);
    }
    void partsOfTheWrongItemsFail()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, reply);
        QFETCH(QString, named);
        Test::OverviewFixture f;
        // The other replies stay at the fixture's readable defaults, so the error can name just
        // the one part.
        f.replies[path] = reply;
        f.makeReady();
        OverviewModel model(*f.model);
        loadAndWait(model);
        QCOMPARE(model.error(),
            std::optional(u"Couldn't load: "_s + named + u".\nThe runner's reply couldn't be read."_s));
        QVERIFY(model.recentWorkflowRuns().isEmpty() && model.recentFailures().isEmpty());
        QVERIFY(model.appProjects().isEmpty() && model.betaProjects().isEmpty());
        QVERIFY(model.anomalies().isEmpty());
        // The rows leave the stats reply at its default, which is readable, so the last hour is
        // there with a total of 0.
        QCOMPARE(model.lastHour().has_value(), path != u"/api/stats");
    }

    void repliesOfAnotherShapeFail()
    {
        QFETCH(QByteArray, reply);
        Test::OverviewFixture f;
        f.replies[u"/api/stats/anomalies"_s] = reply;
        f.makeReady();
        OverviewModel model(*f.model);
        loadAndWait(model);
        QVERIFY(model.anomalies().isEmpty());
        QVERIFY(!model.hasRead(OverviewModel::Part::Anomalies));
        QCOMPARE(model.error(),
            std::optional(u"Couldn't load: anomalies.\nThe runner's reply couldn't be read."_s));
        // The second load turns the cases round: the anomalies can be read again and the recent
        // runs cannot. The error must then name the runs alone, so nothing of the first failure
        // may linger.
        f.replies[u"/api/stats/anomalies"_s] = R"({"anomalies":[]})";
        f.replies[u"/api/runs"_s] = reply;
        loadAndWait(model);
        QVERIFY(model.recentWorkflowRuns().isEmpty()); // as the first load read them
        QVERIFY(model.hasRead(OverviewModel::Part::Anomalies));
        QCOMPARE(model.error(),
            std::optional(u"Couldn't load: recent runs.\nThe runner's reply couldn't be read."_s));
    }

    void pageClosingDuringALoadCancelsItsRequests()
    {
        Test::OverviewFixture f;
        f.makeReady();
        // Set after `makeReady`, so the held request is the load's own. It keeps the load
        // unfinished for as long as the test needs.
        f.replies[u"/api/stats"_s] = "held";
        // The model is on the heap so that the test can destroy it in the middle of the load, and
        // the guard shows afterwards that it is really gone.
        auto model = std::make_unique<OverviewModel>(*f.model);
        QPointer<OverviewModel> guard(model.get());
        auto load = model->load();
        // Waits until the request has reached the runner. If the model went before that, there
        // would be nothing under way to cancel.
        QTRY_COMPARE(f.runner.heldCount(), 1);
        const int before = f.count(u"/api/active"_s);
        model.reset();
        // The task outlives its model and still has to finish. If the held request were not
        // cancelled, this wait would not end, because nobody releases it.
        QCoro::waitFor(std::move(load));
        // Nothing ran after the page went: no activity refresh, no error anywhere.
        QCOMPARE(f.count(u"/api/active"_s), before);
        QVERIFY(!guard);
    }

    void olderLoadNeverOverwritesANewerOne()
    {
        Test::OverviewFixture f;
        f.makeReady();
        OverviewModel model(*f.model);
        f.replies[u"/api/runs"_s] = "held";
        auto older = model.load();
        // The older load's request must be at the runner before the reply is changed, or it would
        // be answered with the newer runs and not be held.
        QTRY_COMPARE(f.runner.heldCount(), 1);
        f.replies[u"/api/runs"_s] = "{\"runs\":[" + runJSON(u"newer"_s, u"completed"_s) + "]}";
        auto newer = model.load();
        QCoro::waitFor(std::move(newer));
        // Loading stays true as long as any load is running, not just until the latest one is
        // done.
        QVERIFY(model.loading()); // the older one still runs
        // The older answer arrives last, which is the dangerous order: applied as it comes, it
        // would replace "newer" by "older".
        f.runner.release(
            0, Test::FakeResponse::json("{\"runs\":[" + runJSON(u"older"_s, u"completed"_s) + "]}"));
        QCoro::waitFor(std::move(older));
        QCOMPARE(model.recentWorkflowRuns().at(0).id, u"newer"_s);
        QVERIFY(!model.loading());
    }

    void loadActiveFetchesRunningRuns()
    {
        Test::OverviewFixture f;
        f.makeReady();
        OverviewModel model(*f.model);

        // No ids: no request.
        QCoro::waitFor(model.loadActive());
        // The comparison includes the slash after "runs", so requests for the list of runs are not
        // counted.
        int fetches = 0;
        for (const auto &request : f.runner.requests())
            fetches += request.path.startsWith(u"/api/runs/"_s);
        QCOMPARE(fetches, 0);

        // 25 ids: the first 20 fetched; finished ones dropped; newest start first, unstarted last.
        for (int i = 0; i < 25; ++i)
            f.activeWorkflowRuns.append(u"r"_s + QString::number(i));
        // "r0" to "r7" each stand for one case. "Completed" with a capital stays in the list, as
        // the finished statuses are matched with regard to case, while "passed" and "timed_out"
        // drop out. "r21" is running as well, but it comes after the first 20 ids. Ids without an
        // entry, such as "r9", are answered with a 404 and left out.
        f.runs[u"r0"_s] = runJSON(u"r0"_s, u"running"_s, u"2025-12-31T10:00:00Z"_s);
        f.runs[u"r1"_s] = runJSON(u"r1"_s, u"Completed"_s, u"2025-12-31T12:00:00Z"_s);
        f.runs[u"r2"_s] = runJSON(u"r2"_s, u"passed"_s, u"2025-12-31T13:00:00Z"_s);
        f.runs[u"r3"_s] = runJSON(u"r3"_s, u"timed_out"_s);
        f.runs[u"r4"_s] = runJSON(u"r4"_s, u"pending"_s);
        f.runs[u"r21"_s] = runJSON(u"r21"_s, u"running"_s);
        // Of another shape, a run is left out; one of its id without a status is pending.
        f.runs[u"r5"_s] = R"({"run":{"id":"r5","status":"running"}})";
        f.runs[u"r6"_s] = R"({"id":"r6"})";
        f.runs[u"r7"_s] = runJSON(u"r8"_s, u"running"_s); // another run: not the one asked for
        // The model takes the ids from the app's activity, so that has to be read again first.
        // Clearing the requests afterwards leaves the fetches of this one call to be counted.
        QCoro::waitFor(f.model->refreshActivity());
        f.runner.clearRequests();
        QCoro::waitFor(model.loadActive());
        // The prefix "/api/runs/" is ten characters long, so `mid(10)` leaves the id.
        QStringList fetched;
        for (const auto &request : f.runner.requests())
            if (request.path.startsWith(u"/api/runs/"_s))
                fetched.append(request.path.mid(10));
        QCOMPARE(fetched.size(), 20);
        QVERIFY(!fetched.contains(u"r21"_s));
        QStringList ids;
        for (const WorkflowRun &run : model.activeRuns())
            ids.append(run.id.wire());
        // Unstarted runs tie, and ties keep the order the replies came in.
        QCOMPARE(ids.mid(0, 2), (QStringList { u"r1"_s, u"r0"_s }));
        // Compared as a set, because the order in which the two replies arrive is not fixed. The
        // size check after it rules out anything further in the list.
        QCOMPARE(QSet<QString>(ids.begin() + 2, ids.end()), (QSet<QString> { u"r4"_s, u"r6"_s }));
        QCOMPARE(ids.size(), 4);

        // Every fetch failing empties the list.
        f.runs.clear();
        QCoro::waitFor(model.loadActive());
        QVERIFY(model.activeRuns().isEmpty());
    }

    void stepEventsMoveTheActiveRun()
    {
        Test::OverviewFixture f;
        // Set before `makeReady`, so the run is already known as active when the model starts.
        f.activeWorkflowRuns = { u"run-1"_s };
        f.runs[u"run-1"_s] = runJSON(u"run-1"_s, u"running"_s, u"2025-12-31T10:00:00Z"_s);
        f.makeReady();
        OverviewModel model(*f.model);
        model.start();
        QTRY_COMPARE(model.activeRuns().size(), 1);
        // A fetch of the run brings back step index 1. Waiting for the load to finish keeps it
        // from overwriting what the events set.
        QTRY_VERIFY(!model.loading());

        struct Step
        {
            QByteArray event;
            qint64 expected;
        };
        // `expected` is the index after each event. A completed step points to the one after it,
        // so 3 gives 4, while a started step is taken as it is. Events for another run, without a
        // run id or with an index that is no number change nothing. In the last row the index is
        // the text "2", which is read as 2 and gives 3.
        const Step steps[] = {
            { R"({"type":"step_completed","runId":"run-1","stepIndex":3})", 4 },
            { R"({"type":"step_started","runId":"run-1","stepIndex":3})", 3 },
            { R"({"type":"step_started","runId":"other","stepIndex":9})", 3 },
            { R"({"type":"step_started","stepIndex":8})", 3 },
            { R"({"type":"step_started","runId":"run-1","stepIndex":"x"})", 3 },
            { R"({"type":"step_completed","runId":"run-1","stepIndex":"2"})", 3 },
        };
        const qint64 before = f.model->events().eventCount();
        for (const Step &step : steps)
            f.pushEvent(step.event);
        // Waits until all six have been received. Otherwise the ignored ones could still be on
        // their way when the index is compared.
        QTRY_COMPARE(f.model->events().eventCount(), before + 6);
        QTRY_COMPARE(model.activeRuns().at(0).currentStepIndex, std::optional<qint64>(3));
        // Both are from the first load, whose requests for recent and failed runs each carry a
        // limit.
        QCOMPARE(f.count(u"/api/runs"_s, u"limit"_s), 2); // step events load nothing
    }

    // An event reloads the page for either of two reasons: its type starts with "run_", or its
    // status is "completed", "failed" or "stopped". The rows that expect false sit just outside
    // these: a status still running, "passed", and a prefix with a capital letter.
    void whichEventsReload_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("run_ prefix without status") << QByteArray(R"({"type":"run_started"})") << true;
        QTest::newRow("completed status") << QByteArray(R"({"type":"x","status":"completed"})") << true;
        QTest::newRow("failed status") << QByteArray(R"({"type":"x","status":"failed"})") << true;
        QTest::newRow("stopped status") << QByteArray(R"({"type":"x","status":"stopped"})") << true;
        QTest::newRow("running status") << QByteArray(R"({"type":"x","status":"running"})") << false;
        QTest::newRow("passed status") << QByteArray(R"({"type":"x","status":"passed"})") << false;
        QTest::newRow("Run_ capital") << QByteArray(R"({"type":"Run_started"})") << false;
        QTest::newRow("notification") << QByteArray(R"({"type":"notification"})") << false;
    }
    void whichEventsReload()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, reloads);
        // The decision is a static function of the event alone, so this test needs neither a
        // fixture nor a model.
        const RunnerEvent event
            = RunnerEvent::fromPayload(*JSONValue::parse(payload), QDateTime::currentDateTimeUtc());
        QCOMPARE(OverviewModel::reloadsFor(event), reloads);
    }

    void aBurstOfRunEventsCostsAtMostTwoLoads()
    {
        Test::OverviewFixture f;
        f.makeReady();
        OverviewModel model(*f.model);
        model.start();
        // A load asks for the anomalies once, so the number of these requests serves as the number
        // of loads.
        QTRY_COMPARE(f.count(u"/api/stats/anomalies"_s), 1);
        QTRY_VERIFY(!model.loading());
        const qint64 before = f.model->events().eventCount();
        QString burst;
        for (int i = 0; i < 300; ++i)
            f.pushEvent(
                QByteArray(R"({"type":"run_progress","runId":"r","seq":)") + QByteArray::number(i) + "}");
        // All 300 events must have arrived before the loads are counted, or a late one could start
        // another.
        QTRY_COMPARE(f.model->events().eventCount(), before + 300);
        QTRY_VERIFY(!model.loading());
        QTest::qWait(50); // no load starts meanwhile
        QVERIFY(!model.loading());
        // The load from `start` is taken off. At least one must remain, or the events would have
        // been lost. Two are allowed, since events can arrive while a reload is already running
        // and need one more after it.
        const int loads = f.count(u"/api/stats/anomalies"_s) - 1;
        QVERIFY2(loads >= 1 && loads <= 2, qPrintable(QString::number(loads)));
    }

    void pollRunsEveryFiveSecondsWhileAnythingRuns()
    {
        Test::OverviewFixture f;
        f.makeReady();
        OverviewModel model(*f.model);
        model.start();
        QTRY_VERIFY(!model.loading());
        const auto fetches = [&] { return f.count(u"/api/runs/x"_s); };
        // The reply is ready beforehand, but the run is not yet listed as active, so nothing
        // fetches it so far.
        f.runs[u"x"_s] = runJSON(u"x"_s, u"running"_s);

        // Nothing running: the poll sleeps 30 s.
        QCOMPARE(f.clock.nextTimerIn(), 30'000);
        // The poll is already asleep for 30 seconds when the run becomes active, so the clock has
        // to move by the full 30 seconds before the first fetch.
        f.activeWorkflowRuns = { u"x"_s };
        QCoro::waitFor(f.model->refreshActivity());
        f.clock.advance(30'000);
        QTRY_COMPARE(fetches(), 1);
        // Now one runs: every 5 s.
        QTRY_COMPARE(f.clock.nextTimerIn(), 5'000);
        // The interval is chosen anew after each round: with a run active the next sleep is 5
        // seconds, and moving the clock by that much brings the second fetch.
        f.clock.advance(5'000);
        QTRY_COMPARE(fetches(), 2);
    }

    void stopDisablesUntilDoneAndShowsItsFailure()
    {
        Test::OverviewFixture f;
        // The slash within the id has to be sent as %2F. Unencoded it would split the id into two
        // path segments, and this route would not match.
        f.runner.route("POST", u"/api/runs/r%2F1/stop"_s, Test::FakeResponse::held());
        f.makeReady();
        OverviewModel model(*f.model);
        auto stop = model.stop(u"r/1"_s);
        QTRY_COMPARE(f.runner.heldCount(), 1);
        // The id is in the set while the request is open. It is also what makes the second call
        // return at once, although the first is still being held.
        QVERIFY(model.stopping().contains(u"r/1"_s));
        QCOMPARE(f.runner.heldRequest(0).body, QByteArray("{}"));
        // A second press while it runs sends nothing.
        QCoro::waitFor(model.stop(u"r/1"_s));
        QCOMPARE(f.runner.heldCount(), 1);
        f.runner.release(0, Test::FakeResponse::json(R"({"error":"Run already finished"})", 409));
        QCoro::waitFor(std::move(stop));
        QVERIFY(!model.stopping().contains(u"r/1"_s));
        // A failed stop shows the runner's text as it is, without the "Couldn't load" line that
        // loads put in front.
        QCOMPARE(model.error(), std::optional(u"Run already finished"_s));

        // An empty id addresses nothing.
        const qsizetype requests = f.runner.requestCount();
        // Waiting for the task to end makes the comparison meaningful: a request sent late would
        // have been counted by then.
        QCoro::waitFor(model.stop(QString()));
        QCOMPARE(f.runner.requestCount(), requests);
    }
};

PELORIN_TEST(tst_OverviewModel)
#include "tst_OverviewModel.moc"
