/*
 * Checks the model behind a run's page against a fake runner: how it loads the run with its steps,
 * events, artifacts and checkpoint, what it keeps when a reply fails, how live events change it,
 * and what its stop, resume and run again actions send. Live events come in two ways: accept()
 * hands one straight to the model, while push() sends it through the stream, which needs start()
 * and a subscriber first. A reload has to merge what the runner stored with what came live
 * meanwhile, and isConsistent() is asked after many of these changes.
 */
#include "JsonFixture.h"
#include "RunDetailFixture.h"
#include "TestRegistry.h"

#include "Runner/RunnerEvent.h"
#include "Shared/AsyncQueue.h"
#include "Shared/Outside.h"

#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeRequest;
using Test::FakeResponse;

namespace {

// Makes an event from its JSON and stamps it with the real time. The model takes step times from
// the fixture's clock, so the tests compare those with f.clock.now() and not with this stamp.
RunnerEvent detailEvent(const QByteArray &json)
{
    return RunnerEvent::fromPayload(Test::json(json), QDateTime::currentDateTimeUtc());
}

// Writes the steps as "0:completed 1:running", in the order the model holds them, so one
// comparison covers the indexes, the statuses and the order.
QString stepList(const QList<RunStepItem> &steps)
{
    QStringList out;
    for (const RunStepItem &step : steps)
        out.append(QString::number(step.stepIndex) + u':' + step.status.wire());
    return out.join(u' ');
}

} // namespace

// Each test makes its own fixture, and so its own server and model, which means that no route or
// event carries over from one test or data row to the next.
class tst_RunDetailModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadReadsRunStepsEventsAndArtifacts();
    void repliesItCantReadFailTheLoad_data();
    void repliesItCantReadFailTheLoad();
    void theRunnersFormsRead_data();
    void theRunnersFormsRead();
    void firstLoadFailure_data();
    void firstLoadFailure();
    void aFailedPartKeepsTheRunAndSaysSo_data();
    void aFailedPartKeepsTheRunAndSaysSo();
    void failedReloadKeepsTheRun();
    void runFailureCancelsTheOtherReads();
    void newestLoadWins();
    void checkpointByStatus_data();
    void checkpointByStatus();
    void aCheckpointReloadOfTheWrongShapeKeepsIt();
    void liveEvents_data();
    void liveEvents();
    void eventsOfOtherRunsChangeNothing();
    void streamEventsUpdateAndRunEventsReload();
    void droppedEventsReloadOnceAfterTheBurst();
    void liveStepsAndEventsOutliveAReload_data();
    void liveStepsAndEventsOutliveAReload();
    void liveRowsGiveWayPastTheLimit();
    void everyLiveEventShowsAfterAReload_data();
    void everyLiveEventShowsAfterAReload();
    void anEventWithoutAnIdIsKnownByAllItSays_data();
    void anEventWithoutAnIdIsKnownByAllItSays();
    void manyStepsOutOfOrderStayConsistent();
    void headerLabels();
    void stopReplies_data();
    void stopReplies();
    void resumeOpensTheNewRun_data();
    void resumeOpensTheNewRun();
    void runAgain();
};

void tst_RunDetailModel::loadReadsRunStepsEventsAndArtifacts()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    // An artifact is named by its text form or its object's "name"; what names nothing is no artifact.
    f.route(Test::detailRun(QStringLiteral("running"),
        QStringLiteral(R"("artifacts":["a.png",{"name":"b.txt"},{"size":1},7,null])")));
    RunDetailModel &model = f.make();
    // make() builds the model without asking the runner for anything. The load starts with
    // f.load().
    QCOMPARE(model.state().kind, LoadState::Kind::Idle);
    QVERIFY(f.load());
    QCOMPARE(model.state().kind, LoadState::Kind::Loaded);
    QCOMPARE(model.run()->workflowName.wire(), QStringLiteral("Checkout"));
    // Five entries give three artifacts, each with a path under the run. The text, the object's
    // name and the number 7 through its text count, while {"size":1} and null name nothing and are
    // passed over.
    QCOMPARE(model.artifacts(),
        (QList<Outside> {
            Outside(u"runs/r1/a.png"_s), Outside(u"runs/r1/b.txt"_s), Outside(u"runs/r1/7"_s) }));
    QCOMPARE(stepList(model.steps()), QStringLiteral("0:completed 1:running"));
    QCOMPARE(model.events().size(), 2);
    // Rows without an id of their own are named by what they say, each its own.
    QVERIFY(!model.events().at(0).id.isEmpty());
    // The rows get a made-up id each, and two rows that say different things must not share one,
    // since a reload tells events apart by it.
    QVERIFY(model.events().at(0).id != model.events().at(1).id);
    QVERIFY(!model.checkpoint()); // a running run asks for none
    QCOMPARE(f.requestsTo(QStringLiteral("/api/execution-engine/checkpoints/r1")), 0);
    // The limits go along as query values, so the log is searched for the two paths and their
    // values are checked wherever they occur.
    for (const FakeRequest &request : f.runner.server.requests()) {
        if (request.path == u"/api/runs/r1")
            QCOMPARE(request.queryValue(QStringLiteral("artifactsLimit")), QStringLiteral("500"));
        if (request.path == u"/api/runs/r1/events")
            QCOMPARE(request.queryValue(QStringLiteral("limit")), QStringLiteral("2000"));
    }
    QVERIFY(model.isConsistent());
}

// A reply that isn't JSON, or isn't the run or a list where one belongs, fails the load: read as
// nothing, the page would show a blank run without steps.
void tst_RunDetailModel::repliesItCantReadFailTheLoad_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<FakeResponse>("reply");
    QTest::newRow("run not a record") << u"/api/runs/r1"_s << FakeResponse::json("[1,2]");
    // Read as a run of defaults, it showed "Pending · 0ms Running" with a Stop button.
    QTest::newRow("run an empty object") << u"/api/runs/r1"_s << FakeResponse::json("{}");
    QTest::newRow("run wrapped in another member")
        << u"/api/runs/r1"_s << FakeResponse::json(R"({"run":{"id":"r1","status":"running"}})");
    QTest::newRow("run not JSON") << u"/api/runs/r1"_s << FakeResponse::text("not json");
    const QByteArray run = Test::detailRun(u"running"_s);
    // Changes one member of a good run, so that nothing but that member can make the load fail. It
    // works on a copy, which leaves the good run as it was for the next row.
    const auto changed = [&run](const char *from, const char *to) {
        return FakeResponse::json(QByteArray(run).replace(from, to));
    };
    // Each shown as the run asked for, with Stop sent to r1.
    QTest::newRow("another run") << u"/api/runs/r1"_s << changed(R"("id":"r1")", R"("id":"r2")");
    QTest::newRow("id of true") << u"/api/runs/r1"_s << changed(R"("id":"r1")", R"("id":true)");
}

void tst_RunDetailModel::repliesItCantReadFailTheLoad()
{
    QFETCH(QString, path);
    QFETCH(FakeResponse, reply);
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    f.route(Test::detailRun(u"completed"_s));
    // The row's reply is routed last and takes the place of the good run given just before.
    f.runner.server.route("GET", path, reply);
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    // A reply of the wrong shape has no reason of its own to show, so each row ends in the same
    // fixed sentence. There is no run from an earlier load to fall back on, so the page as a whole
    // fails.
    QCOMPARE(model.state(), LoadState::failed(ShownText::ours(u"The runner's reply couldn't be read."_s)));
    QVERIFY(!model.run());
}

// Read as the runner writes them: what a run or a step leaves out or sends in another form takes
// its default or its text, and the run loads.
void tst_RunDetailModel::theRunnersFormsRead_data()
{
    QTest::addColumn<QByteArray>("run");
    QTest::addColumn<QByteArray>("timeline");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("steps");
    // The rows about the run's own members share this timeline of one completed step, which leaves
    // the run as the thing that varies.
    const QByteArray steps = R"({"timeline":[{"stepIndex":0,"status":"completed"}]})";
    QTest::newRow("run without its status") << QByteArray(R"({"id":"r1"})") << steps << u"pending"_s
                                            << u"Workflow"_s << QStringList { u"0 completed"_s };
    // A value of another type is taken by its text, so the status 5 reads "5". The default is for
    // a member that is missing: false in the next row reads "false" and not "pending".
    QTest::newRow("status of 5") << QByteArray(R"({"id":"r1","status":5,"workflowName":7})") << steps
                                 << u"5"_s << u"7"_s << QStringList { u"0 completed"_s };
    QTest::newRow("status of false") << QByteArray(R"({"id":"r1","status":false})") << steps << u"false"_s
                                     << u"Workflow"_s << QStringList { u"0 completed"_s };
    // An index of "3" is read as 3 and 1.7 is cut to 1. The steps stay in the order the runner
    // sent them, so 3 comes before 1, and a step without a status is pending.
    QTest::newRow("numbers as text")
        << QByteArray(R"({"id":"r1","totalSteps":"4"})")
        << QByteArray(R"({"timeline":[{"stepIndex":"3"},{"stepIndex":1.7,"status":2}]})") << u"pending"_s
        << u"Workflow"_s << QStringList { u"3 pending"_s, u"1 2"_s };
    // A missing index counts as 0, and the step still stays in second place, as sent.
    QTest::newRow("a step without its index")
        << QByteArray(R"({"id":"r1","status":"running"})")
        << QByteArray(R"({"timeline":[{"stepIndex":1,"status":"completed"},{"status":"x"}]})") << u"running"_s
        << u"Workflow"_s << QStringList { u"1 completed"_s, u"0 x"_s };
}

void tst_RunDetailModel::theRunnersFormsRead()
{
    QFETCH(QByteArray, run);
    QFETCH(QByteArray, timeline);
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    f.route(run);
    f.runner.server.route("GET", "/api/runs/r1/timeline", FakeResponse::json(timeline));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    QCOMPARE(model.state(), LoadState::loaded());
    QVERIFY(model.run());
    QCOMPARE(model.run()->id, u"r1"_s);
    // QTEST compares with the row's column of that name directly, so status, name and steps need
    // no QFETCH.
    QTEST(model.run()->status.wire(), "status");
    QTEST(model.run()->workflowName.wire(), "name");
    QStringList steps;
    for (const RunStepItem &step : model.steps())
        steps.append(QString::number(step.stepIndex) + u' ' + step.status.wire());
    QTEST(steps, "steps");
    QVERIFY(!model.message());
}

void tst_RunDetailModel::firstLoadFailure_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("signedOut");
    // Both rows send the same body with "boom" in it. For a 401 a fixed text about the session is
    // shown in its place and the account has to sign in again, while a 500 shows the runner's text
    // and leaves the account alone.
    QTest::newRow("run refused") << "/api/runs/r1" << 401 << "Your runner session has expired. Sign in again."
                                 << true;
    QTest::newRow("run fails") << "/api/runs/r1" << 500 << "boom" << false;
}

void tst_RunDetailModel::firstLoadFailure()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QString, text);
    QFETCH(bool, signedOut);
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    f.runner.server.route("GET", path, FakeResponse::json(R"({"error":"boom"})", status));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    QVERIFY(model.state().isFailed());
    QCOMPARE(model.state().message, text);
    QVERIFY(!model.run());
    // On a first load the failure is in the state. The message is the line shown beside a run that
    // is loaded, and here there is none.
    QVERIFY(!model.message());
    QCOMPARE(f.runner.auth.state().kind == RunnerAuth::State::Kind::NeedsLogin, signedOut);
}

void tst_RunDetailModel::aFailedPartKeepsTheRunAndSaysSo_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<FakeResponse>("reply");
    QTest::addColumn<QString>("text");
    const QString timeline = u"/api/runs/r1/timeline"_s;
    const QString events = u"/api/runs/r1/events"_s;
    // The reason part of the text, already between its isolating marks, for the rows where the
    // reply arrives but has the wrong shape.
    const QString unreadable = u"\u2068The runner's reply couldn't be read.\u2069"_s;
    QTest::newRow("timeline fails") << timeline << FakeResponse::json(R"({"error":"boom"})", 500)
                                    << u"Couldn't load: the timeline.\n\u2068boom\u2069"_s;
    // The timeline is an object with a numbered key here. It isn't taken for a list, so the part
    // fails.
    QTest::newRow("timeline not a list") << timeline << FakeResponse::json(R"({"timeline":{"0":1}})")
                                         << u"Couldn't load: the timeline.\n"_s + unreadable;
    QTest::newRow("events fail") << events << FakeResponse::json(R"({"error":"boom"})", 503)
                                 << u"Couldn't load: the events.\n\u2068boom\u2069"_s;
    QTest::newRow("events not JSON") << events << FakeResponse::text("not json")
                                     << u"Couldn't load: the events.\n"_s + unreadable;
    QTest::newRow("events without their list")
        << events << FakeResponse::json("{}") << u"Couldn't load: the events.\n"_s + unreadable;
    QTest::newRow("timeline of the wrong items")
        << timeline << FakeResponse::json(R"({"timeline":[1,"two",null]})")
        << u"Couldn't load: the timeline.\n"_s + unreadable;
    QTest::newRow("events of the wrong items") << events << FakeResponse::json(R"({"events":[1,"two",null]})")
                                               << u"Couldn't load: the events.\n"_s + unreadable;
    // A single event with an id that is neither text nor a number fails the whole list, as an id
    // of true does for the run itself.
    QTest::newRow("an event of id true")
        << events << FakeResponse::json(R"({"events":[{"type":"log","id":true}]})")
        << u"Couldn't load: the events.\n"_s + unreadable;
}

// The timeline and the events are parts of the page: when one can't be read, the run still loads
// and a message names the part. The run's own read is different, and its failure on a first load
// fails the page, as firstLoadFailure shows.
void tst_RunDetailModel::aFailedPartKeepsTheRunAndSaysSo()
{
    QFETCH(QString, path);
    QFETCH(FakeResponse, reply);
    QFETCH(QString, text);
    const bool timeline = path.endsWith(u"timeline");
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    RunDetailModel &model = f.make();
    // Its first load, then a refresh, each fail the part: the run and the other part still show.
    for (const bool first : { true, false }) {
        f.runner.server.route("GET", path, reply);
        QVERIFY(f.load());
        QCOMPARE(model.state().kind, LoadState::Kind::Loaded);
        QVERIFY(model.run());
        QCOMPARE(model.run()->id, u"r1"_s);
        QCOMPARE(model.message(), (RunDetailMessage { ShownText::ours(text), true, true }));
        // The events have a flag of their own, so that an empty list which was never read can be
        // told from a run without events. It is set in the rows that spoil the events, and a good
        // load clears it.
        QCOMPARE(model.eventsUnread(), !timeline);
        if (first) {
            // On the first load nothing is there to keep, so the spoiled part is empty while the
            // other has its two rows. The good load that follows fills both, which the second pass
            // then has to keep.
            QCOMPARE(model.steps().size(), timeline ? 0 : 2);
            QCOMPARE(model.events().size(), timeline ? 2 : 0);
            f.routeParts();
            QVERIFY(f.load());
            QVERIFY(!model.message());
            QVERIFY(!model.eventsUnread());
        }
    }
    // A refresh that fails the part keeps what an earlier load read of it.
    QCOMPARE(model.steps().size(), 2);
    QCOMPARE(model.events().size(), 2);
}

// After a good load, a failed read of the run leaves the page as it was and adds a message. The
// state stays Loaded, where the same failure on a first load would make it Failed.
void tst_RunDetailModel::failedReloadKeepsTheRun()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    f.runner.server.route("GET", "/api/runs/r1", FakeResponse::json(R"({"error":"disk full"})", 500));
    QVERIFY(f.load());
    QCOMPARE(model.state().kind, LoadState::Kind::Loaded);
    QVERIFY(model.run());
    QCOMPARE(model.steps().size(), 2);
    QCOMPARE(model.message(),
        (RunDetailMessage {
            ShownText::ours(QStringLiteral("Couldn't refresh: \u2068disk full\u2069")), true, true }));
    // The next load that succeeds ends what the line told of.
    f.route(Test::detailRun(QStringLiteral("running")));
    QVERIFY(f.load());
    QVERIFY(!model.message());
}

void tst_RunDetailModel::runFailureCancelsTheOtherReads()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    f.runner.server.route("GET", "/api/runs/r1", FakeResponse::json(R"({"error":"gone"})", 404));
    // A held reply leaves the request open on the server until the test releases it, so both reads
    // are still under way when the run's 404 comes in.
    f.runner.server.route("GET", "/api/runs/r1/timeline", FakeResponse::held());
    f.runner.server.route("GET", "/api/runs/r1/events", FakeResponse::held());
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    QCOMPARE(model.state(), LoadState::failed(Outside(u"gone"_s).wrapped()));
    // The two held reads were cancelled: their connections are gone, so nothing can be released.
    QTRY_VERIFY(!f.runner.server.release(0, FakeResponse::json(R"({"timeline":[{"stepIndex":9}]})")));
    // The reply offered for release had a step 9. No step shows, so nothing of it reached the
    // model.
    QVERIFY(model.steps().isEmpty());
}

void tst_RunDetailModel::newestLoadWins()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    f.runner.server.route("GET", "/api/runs/r1", FakeResponse::held());
    RunDetailModel &model = f.make();
    // startReload() returns without waiting, unlike f.load(). The test goes on once the server
    // holds the request, so the second load is sure to start after the first.
    model.startReload();
    QTRY_COMPARE(f.runner.server.heldCount(), 1);
    f.route(Test::detailRun(QStringLiteral("completed")));
    QVERIFY(f.load());
    QCOMPARE(model.run()->status, QStringLiteral("completed"));
    // The old reply comes after the newer load has finished and says "running". Were it applied,
    // the page would go back from "completed". Whether the server still had the request to release
    // makes no difference, so the result isn't checked.
    f.runner.server.release(0, FakeResponse::json(Test::detailRun(QStringLiteral("running"))));
    QTest::qWait(50); // the stale reply changes nothing meanwhile
    QCOMPARE(model.run()->status, QStringLiteral("completed"));
}

void tst_RunDetailModel::checkpointByStatus_data()
{
    // A checkpoint is asked for when the run failed or was stopped, and not when it completed. A
    // 404 means that the runner has none, which is an answer and no error.
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("checkpointStatus");
    QTest::addColumn<int>("requests");
    QTest::addColumn<bool>("hasCheckpoint");
    QTest::addColumn<int>("reloadStatus"); // 0: no reload
    QTest::addColumn<bool>("keptByReload");
    QTest::newRow("failed") << "failed" << 200 << 1 << true << 0 << true;
    QTest::newRow("stopped") << "stopped" << 200 << 1 << true << 0 << true;
    QTest::newRow("completed asks for none") << "completed" << 200 << 0 << false << 0 << false;
    QTest::newRow("no checkpoint on the runner") << "failed" << 404 << 1 << false << 0 << false;
    // The two reload rows differ in the status alone. A 500 says nothing about the checkpoint, so
    // the one on show stays, while a 404 says that it is gone.
    QTest::newRow("a failed reload keeps it") << "failed" << 200 << 1 << true << 500 << true;
    QTest::newRow("a reload the runner has none for drops it")
        << "failed" << 200 << 1 << true << 404 << false;
}

void tst_RunDetailModel::checkpointByStatus()
{
    QFETCH(QString, status);
    QFETCH(int, checkpointStatus);
    QFETCH(int, requests);
    QFETCH(bool, hasCheckpoint);
    QFETCH(int, reloadStatus);
    QFETCH(bool, keptByReload);
    Test::RunDetailFixture f;
    QVERIFY(f.start(status));
    // One body serves both kinds of status: a 200 is read for its stepIndex, and a refusal has its
    // "error".
    f.runner.server.route("GET", "/api/execution-engine/checkpoints/r1",
        FakeResponse::json(R"({"stepIndex":0,"error":"none"})", checkpointStatus));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    QCOMPARE(f.requestsTo(QStringLiteral("/api/execution-engine/checkpoints/r1")), requests);
    QCOMPARE(model.checkpoint().has_value(), hasCheckpoint);
    // Neither a missing checkpoint nor one that was read leaves a message on the page.
    QVERIFY(!model.message());
    if (!reloadStatus)
        return;
    f.runner.server.route(
        "GET", "/api/execution-engine/checkpoints/r1", FakeResponse::json(R"({"error":"x"})", reloadStatus));
    QVERIFY(f.load());
    QCOMPARE(f.requestsTo(QStringLiteral("/api/execution-engine/checkpoints/r1")), requests + 1);
    QCOMPARE(model.checkpoint().has_value(), keptByReload);
}

// A checkpoint reply that is no record is a failure of its own, not the runner saying it has none.
void tst_RunDetailModel::aCheckpointReloadOfTheWrongShapeKeepsIt()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start(QStringLiteral("failed")));
    f.runner.server.route(
        "GET", "/api/execution-engine/checkpoints/r1", FakeResponse::json(R"({"stepIndex":2})", 200));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    QVERIFY(model.checkpoint());
    // The reply has status 200 but is an array. It is handled like the 500 in checkpointByStatus,
    // not like the 404, so the checkpoint at step 2 stays.
    f.runner.server.route("GET", "/api/execution-engine/checkpoints/r1", FakeResponse::json(R"([1,2])", 200));
    QVERIFY(f.load());
    QCOMPARE(f.requestsTo(QStringLiteral("/api/execution-engine/checkpoints/r1")), 2);
    QVERIFY(model.checkpoint());
    QCOMPARE(model.checkpoint()->stepIndex, 2);
}

void tst_RunDetailModel::liveEvents_data()
{
    QTest::addColumn<QByteArray>("event");
    QTest::addColumn<QString>("steps");
    // The current step follows the events: a start sets it to the step's index, a completion to
    // the one after, and a failure leaves it at the 1 it had from the load.
    QTest::addColumn<qint64>("currentStep"); // -1: unchanged (1)
    QTest::addColumn<bool>("reloads");
    // The loaded steps are 0:completed 1:running 3:pending.
    QTest::newRow("started inserts in order")
        << QByteArray(R"({"type":"step_started","runId":"r1","stepIndex":2,"payload":{"stepType":"click"}})")
        << "0:completed 1:running 2:running 3:pending" << qint64(2) << false;
    // Step 1 completes, so the current step becomes 2, although the loaded list has no step 2.
    QTest::newRow("completed sets duration")
        << QByteArray(R"({"type":"step_completed","runId":"r1","stepIndex":1,"payload":{"durationMs":1500}})")
        << "0:completed 1:completed 3:pending" << qint64(2) << false;
    QTest::newRow("failed") << QByteArray(R"({"type":"step_failed","runId":"r1","stepIndex":3})")
                            << "0:completed 1:running 3:failed" << qint64(-1) << false;
    // An event can tell of a step the timeline didn't have. It goes in at its place by index, here
    // at the end, and the current step becomes 7 + 1 = 8.
    QTest::newRow("completed unknown index inserts")
        << QByteArray(R"({"type":"step_completed","runId":"r1","stepIndex":7,"payload":{"durationMs":5}})")
        << "0:completed 1:running 3:pending 7:completed" << qint64(8) << false;
    QTest::newRow("failed unknown index inserts with its error")
        << QByteArray(R"({"type":"step_failed","runId":"r1","stepIndex":9,"payload":{"error":"boom"}})")
        << "0:completed 1:running 3:pending 9:failed" << qint64(-1) << false;
    QTest::newRow("index as text") << QByteArray(R"({"type":"step_failed","runId":"r1","stepIndex":"3"})")
                                   << "0:completed 1:running 3:failed" << qint64(-1) << false;
    // true counts as the number 1, so it is the running step 1 that fails.
    QTest::newRow("index as true") << QByteArray(R"({"type":"step_failed","runId":"r1","stepIndex":true})")
                                   << "0:completed 1:failed 3:pending" << qint64(-1) << false;
    // Text that isn't a number names no step, so the steps stay as they are. The event still adds
    // its row to the list, as liveEvents checks.
    QTest::newRow("index not a number")
        << QByteArray(R"({"type":"step_failed","runId":"r1","stepIndex":"x"})")
        << "0:completed 1:running 3:pending" << qint64(-1) << false;
    // The name begins with "run" but not with "run_", so accept() doesn't ask for a reload. A run
    // event such as the next row's does.
    QTest::newRow("runner prefix is no run event")
        << QByteArray(R"({"type":"runner_ready","runId":"r1"})") << "0:completed 1:running 3:pending"
        << qint64(-1) << false;
    QTest::newRow("run event reloads") << QByteArray(R"({"type":"run_completed","runId":"r1"})")
                                       << "0:completed 1:running 3:pending" << qint64(-1) << true;
}

void tst_RunDetailModel::liveEvents()
{
    QFETCH(QByteArray, event);
    QFETCH(QString, steps);
    QFETCH(qint64, currentStep);
    QFETCH(bool, reloads);
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    // The timeline leaves out index 2, so a step can be put between two others. The error texts on
    // steps 1 and 3 show later whether an event without an error wipes them.
    f.runner.server.route("GET", "/api/runs/r1/timeline",
        FakeResponse::json(R"({"timeline":[{"stepIndex":0,"stepType":"click","status":"completed"},)"
                           R"({"stepIndex":1,"stepType":"wait","status":"running","error":"old"},)"
                           R"({"stepIndex":3,"stepType":"type","status":"pending","error":"kept"}]})"));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    // Moves the clock on by a minute, so a time stamped by the event can't be confused with one
    // from the load.
    f.clock.advance(60'000);
    // accept() applies the event and returns whether it calls for a reload.
    QCOMPARE(model.accept(detailEvent(event)), reloads);
    QCOMPARE(stepList(model.steps()), steps);
    QCOMPARE(*model.run()->currentStepIndex, currentStep < 0 ? 1 : currentStep);
    QCOMPARE(model.events().size(), 3); // every event of the run adds its row
    QVERIFY(model.isConsistent());
    const QDateTime now = f.clock.now();
    // The checks inside depend on the index, so in each row only those for the steps it touches
    // take effect.
    for (const RunStepItem &step : model.steps()) {
        if (step.stepIndex == 2) { // new: the event's type, started now, no end
            QCOMPARE(step.stepType, QStringLiteral("click"));
            QCOMPARE(step.startedAt, now);
            QVERIFY(!step.completedAt);
        }
        // The event says that the step took 5 ms, yet the new step doesn't take it over: with no
        // start known it has neither an end nor a duration. Its type falls back to "step", as the
        // event names none.
        if (step.stepIndex == 7) { // new and completed: no end time, no duration
            QVERIFY(!step.completedAt);
            QVERIFY(!step.durationMs);
            QCOMPARE(step.stepType, QStringLiteral("step"));
        }
        if (step.stepIndex == 9) // new and failed: what failed is kept
            QCOMPARE(step.error, std::optional(Outside(QStringLiteral("boom"))));
        // Completing a step sets its end and its 1500 ms, and leaves the error text it had.
        if (step.stepIndex == 1 && step.status == u"completed") {
            QCOMPARE(step.durationMs, 1500.0);
            QCOMPARE(step.completedAt, now);
            QCOMPARE(step.error, std::optional(Outside(QStringLiteral("old"))));
        }
        if (step.stepIndex == 3 && step.status == u"failed")
            QCOMPARE(step.error,
                std::optional(Outside(QStringLiteral("kept")))); // no new error text keeps the old one
    }
}

void tst_RunDetailModel::eventsOfOtherRunsChangeNothing()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    // None of the three events belongs to r1: the first names r2, the second no run, and the third
    // "R1", as ids are compared by exact case. The spy shows that no row was added, and the return
    // value that no reload is wanted, even for the finished run.
    QSignalSpy appended(&model, &RunDetailModel::eventsAppended);
    QVERIFY(!model.accept(detailEvent(R"({"type":"run_completed","runId":"r2"})")));
    QVERIFY(!model.accept(detailEvent(R"({"type":"step_started","stepIndex":5})")));
    QVERIFY(!model.accept(detailEvent(R"({"type":"step_started","runId":"R1","stepIndex":5})")));
    QCOMPARE(appended.count(), 0);
    QCOMPARE(model.steps().size(), 2);
    // A step started again keeps its type and start.
    const RunStepItem before = model.steps().at(0);
    // "before" is a copy, so it still has the old values after the event. The status goes from
    // completed back to running, while the type in the event, "wait", is ignored.
    model.accept(
        detailEvent(R"({"type":"step_started","runId":"r1","stepIndex":0,"payload":{"stepType":"wait"}})"));
    QCOMPARE(model.steps().at(0).stepType, before.stepType);
    QCOMPARE(model.steps().at(0).startedAt, before.startedAt);
    QCOMPARE(model.steps().at(0).status, QStringLiteral("running"));
}

void tst_RunDetailModel::streamEventsUpdateAndRunEventsReload()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    RunDetailModel &model = f.make();
    QSignalSpy loads(&model, &RunDetailModel::loadStarted);
    // start() loads the run and listens to the stream. Both are awaited, since an event pushed
    // before the subscriber is there would have no one to reach.
    model.start();
    QTRY_COMPARE(model.state().kind, LoadState::Kind::Loaded);
    QTRY_COMPARE(f.stream->subscriberCount(), 1);
    f.push(R"({"type":"step_started","runId":"r1","stepIndex":2,"payload":{"stepType":"click"}})");
    QTRY_COMPARE(model.steps().size(), 3);
    QCOMPARE(model.events().last().type, QStringLiteral("step_started"));
    // A step event changes the model directly, so the load from start() is still the only one.
    QCOMPARE(loads.count(), 1);
    // The finished run is routed before the event goes out, because the event makes the model ask
    // for it right away.
    f.route(Test::detailRun(QStringLiteral("completed")));
    f.push(R"({"type":"run_completed","runId":"r1"})");
    QTRY_COMPARE(model.run()->status, QStringLiteral("completed"));
    QCOMPARE(loads.count(), 2);
    QCOMPARE(model.steps().size(), 2); // the runner's stored steps replace the live ones
}

// A reload answers with what the runner had when it was asked: what came live meanwhile stays, and
// an event it already holds is not shown again when the queue hands it over after it, whether the
// runner names its events or not.
void tst_RunDetailModel::liveStepsAndEventsOutliveAReload_data()
{
    // The two columns give four cases. The first decides how the reload begins and with it when
    // the live events are applied, the second whether an event is recognised by its id or by what
    // it says.
    QTest::addColumn<bool>("fromStream"); // the reload follows a run event, not a refresh
    QTest::addColumn<bool>("named"); // the events carry an "id"
    QTest::newRow("refresh while events arrive") << false << true;
    QTest::newRow("run event, then events queued behind its reload") << true << true;
    QTest::newRow("refresh, events without ids") << false << false;
    QTest::newRow("run event, events without ids") << true << false;
}

void tst_RunDetailModel::liveStepsAndEventsOutliveAReload()
{
    QFETCH(bool, fromStream);
    QFETCH(bool, named);
    // Gives the id member with its comma, or nothing at all, so the JSON around it is valid either
    // way.
    const auto id = [named](const char *name) {
        return named ? QStringLiteral(R"("id":"%1",)").arg(QLatin1StringView(name)) : QString();
    };
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    RunDetailModel &model = f.make();
    model.start();
    QTRY_COMPARE(model.state().kind, LoadState::Kind::Loaded);
    QTRY_COMPARE(f.stream->subscriberCount(), 1);
    // The runner's answer holds the first of the two events below, and step 1 finished meanwhile.
    f.runner.server.route("GET", "/api/runs/r1/timeline",
        FakeResponse::json(R"({"timeline":[{"stepIndex":0,"stepType":"click","status":"completed"},)"
                           R"({"stepIndex":1,"stepType":"wait","status":"completed"}]})"));
    // The next read of the events waits for the test.
    f.runner.server.route("GET", "/api/runs/r1/events", FakeResponse::held());
    if (fromStream)
        f.push(R"({"type":"run_resumed","runId":"r1"})");
    else
        model.startReload();
    // Once the events request is held, the reload is under way and can't finish. What is pushed
    // now has arrived during it.
    QTRY_COMPARE(f.runner.server.heldCount(), 1);
    // Two events go out: the runner's answer will have the first as well, but not the second. The
    // first has to end up shown once and the second must not be lost.
    f.push(QStringLiteral(
        R"({"type":"step_started","runId":"r1",%1"stepIndex":1,"payload":{"stepType":"wait"}})")
               .arg(id("e-known")));
    f.push(QStringLiteral(
        R"({"type":"step_started","runId":"r1",%1"stepIndex":2,"payload":{"stepType":"click"}})")
               .arg(id("e-new")));
    // During a plain refresh events are applied as they come, so the new step 2 can be awaited.
    // After a run event they wait in the queue until the reload is over, and nothing would show
    // here yet.
    if (!fromStream)
        QTRY_COMPARE(model.steps().size(), 3);
    // The stored copy of the known event has no runId while the live one does, and without ids the
    // two still have to be taken for the same event.
    QVERIFY(f.runner.server.release(0,
        FakeResponse::json(
            QStringLiteral(R"({"events":[{%1"type":"run_started"},)"
                           R"({%2"type":"step_started","stepIndex":1,"payload":{"stepType":"wait"}}]})")
                .arg(id("e-start"), id("e-known"))
                .toUtf8())));
    const auto rows = [&] {
        QStringList shown;
        for (const WorkflowEventRow &row : model.events())
            shown.append(row.type.wire() + u':' + (row.stepIndex ? QString::number(*row.stepIndex) : u"-"_s));
        return shown;
    };
    // The loaded rows come first and the live one the runner didn't have follows. A second
    // "step_started:1" would mean that the known event was added again.
    QTRY_COMPARE(rows(), (QStringList { u"run_started:-"_s, u"step_started:1"_s, u"step_started:2"_s }));
    if (named) {
        QCOMPARE(model.events().at(0).id, u"e-start"_s);
        QCOMPARE(model.events().at(1).id, u"e-known"_s);
        QCOMPARE(model.events().at(2).id, u"e-new"_s);
    }
    // Step 1 stays completed as the timeline says. The known event is the start of that same step,
    // so applying it after the reload would set it back to running. Step 2 is in no reply and
    // remains from the live event.
    QCOMPARE(stepList(model.steps()), u"0:completed 1:completed 2:running"_s);
    QVERIFY(model.isConsistent());
}

void tst_RunDetailModel::droppedEventsReloadOnceAfterTheBurst()
{
    // The queue reports what it dropped, once.
    AsyncQueue<int> queue(2);
    // The queue holds two. Of the numbers 0 to 4 the oldest three are dropped, so 3 is reported,
    // the count is then back at 0, and the next item out is the number 3.
    for (int i = 0; i < 5; ++i)
        queue.writer().push(i);
    QCOMPARE(queue.takeDropped(), 3);
    QCOMPARE(queue.takeDropped(), 0);
    QCOMPARE(*queue.tryNext(), 3);

    Test::RunDetailFixture f;
    QVERIFY(f.start());
    RunDetailModel &model = f.make();
    QSignalSpy loads(&model, &RunDetailModel::loadStarted);
    model.start();
    QTRY_COMPARE(model.state().kind, LoadState::Kind::Loaded);
    QTRY_COMPARE(f.stream->subscriberCount(), 1);
    QString burst;
    for (int i = 0; i < 400; ++i)
        f.push(QStringLiteral(R"({"type":"step_completed","runId":"r1","stepIndex":%1})").arg(i));
    // This step has the highest index and is sent last, so its arrival marks the end of the burst.
    // The queue drops from its old end, so the newest event gets through even when others don't.
    f.push(R"({"type":"step_failed","runId":"r1","stepIndex":999})");
    QTRY_VERIFY(!model.steps().isEmpty() && model.steps().last().stepIndex == 999);
    // The stream hands frames over as they are read; a reload follows only a burst the queue dropped from.
    QTRY_COMPARE(loads.count() >= 1, true);
    // One load comes from start(), and the burst may add one reload. More would mean that the
    // model reloads for each drop.
    QVERIFY(loads.count() <= 2);
    QTRY_COMPARE(model.state().kind, LoadState::Kind::Loaded);
    QVERIFY(model.isConsistent());
}

void tst_RunDetailModel::liveRowsGiveWayPastTheLimit()
{
    Test::RunDetailFixture f;
    // The limit is set before make(), which builds the model.
    f.eventRowLimit = 4;
    QVERIFY(f.start());
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    // Two loaded rows and five live ones are three over the limit of 4. The oldest live rows go,
    // live0 to live2, so live3 and live4 stand behind the loaded two.
    for (int i = 0; i < 5; ++i)
        model.accept(
            detailEvent(QStringLiteral(R"({"type":"log","runId":"r1","id":"live%1"})").arg(i).toUtf8()));
    QStringList ids;
    for (const WorkflowEventRow &row : model.events())
        ids.append(row.id.wire());
    QCOMPARE(ids.mid(2), (QStringList { "live3", "live4" }));
    QCOMPARE(model.events().at(0).type, u"run_started"_s); // the loaded rows stay

    // A row without an id of its own is named by what it says: two that differ, differently.
    model.accept(detailEvent(R"({"type":"log","runId":"r1","payload":{"message":"a"}})"));
    // The id is taken before the next event is added, since the list is full and moves up with
    // each new row.
    const QString first = model.events().last().id.wire();
    model.accept(detailEvent(R"({"type":"log","runId":"r1","payload":{"message":"b"}})"));
    QVERIFY(!first.isEmpty());
    QVERIFY(model.events().last().id != first);
}

// A loaded event matches one live copy, once: the same event again after the load (a log said twice
// in one second) shows, and so does a queued event that differs from a loaded one in any member.
void tst_RunDetailModel::everyLiveEventShowsAfterAReload_data()
{
    QTest::addColumn<bool>("fromStream"); // the reload follows a run event, not a refresh
    QTest::addColumn<QString>("before"); // arrives live before the reload
    QTest::addColumn<QString>("during"); // arrives live while the events are read
    QTest::addColumn<QString>("after"); // arrives live once the reload is shown
    QTest::addColumn<QStringList>("levels"); // of the rows after the loaded run_started and step_started
    const QString waiting
        = uR"({"type":"log","runId":"r1","level":"info","timestamp":"2026-01-01T12:00:01Z",)"
          uR"("payload":{"message":"Waiting…"}})"_s;
    // The same event with another level, and equal in everything else, so the level alone has to
    // keep it apart from the stored one.
    const QString failing = QString(waiting).replace(u"\"info\""_s, u"\"error\""_s);
    // Three cases for both ways a reload can begin, so six rows.
    for (const bool fromStream : { false, true }) {
        const char *how = fromStream ? "run event" : "refresh";
        // The live copy from before matches the log in the runner's list and the two become one
        // row. That match is then used up, so the same log arriving later is a second one.
        QTest::addRow("%s: shown before, then again", how)
            << fromStream << waiting << QString() << waiting << QStringList { u"info"_s, u"info"_s };
        QTest::addRow("%s: a copy while it loads, then again", how)
            << fromStream << QString() << waiting << waiting << QStringList { u"info"_s, u"info"_s };
        // The stored log says "info" and the one arriving meanwhile "error", so they don't match
        // and both are shown.
        QTest::addRow("%s: another level while it loads", how)
            << fromStream << QString() << failing << QString() << QStringList { u"info"_s, u"error"_s };
    }
}

void tst_RunDetailModel::everyLiveEventShowsAfterAReload()
{
    QFETCH(bool, fromStream);
    QFETCH(QString, before);
    QFETCH(QString, during);
    QFETCH(QString, after);
    QFETCH(QStringList, levels);
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    RunDetailModel &model = f.make();
    model.start();
    QTRY_COMPARE(model.state().kind, LoadState::Kind::Loaded);
    QTRY_COMPARE(f.stream->subscriberCount(), 1);
    // Skips the two rows that are there in each case, run_started and step_started, and lists the
    // levels of the rest.
    const auto shownLevels = [&model] {
        QStringList out;
        for (qsizetype i = 2; i < model.events().size(); ++i)
            out.append(model.events().at(i).level.wire());
        return out;
    };
    if (!before.isEmpty()) {
        f.push(before);
        QTRY_COMPARE(model.events().size(), 3);
    }
    // The runner's list holds the log once, without the run's id.
    f.runner.server.route("GET", "/api/runs/r1/events", FakeResponse::held());
    // The spies are made after the first load, so they count this reload alone.
    QSignalSpy loads(&model, &RunDetailModel::loadStarted);
    QSignalSpy applied(&model, &RunDetailModel::eventsReset);
    if (fromStream)
        f.push(R"({"type":"run_resumed","runId":"r1"})");
    else
        model.startReload();
    // The read of the events is out from here on, so what is pushed next arrives in the middle of
    // it.
    QTRY_COMPARE(f.runner.server.heldCount(), 1);
    if (!during.isEmpty()) {
        f.push(during);
        if (!fromStream) // shown at once; a run event's reload holds it back until it ends
            QTRY_COMPARE(model.events().size(), 3 + (before.isEmpty() ? 0 : 1));
    }
    QVERIFY(f.runner.server.release(0,
        FakeResponse::json(R"({"events":[{"type":"run_started"},{"type":"step_started","stepIndex":0},)"
                           R"({"type":"log","level":"info","timestamp":"2026-01-01T12:00:01Z",)"
                           R"("payload":{"message":"Waiting…"}}]})")));
    // The last event has to wait until the loaded list is shown. Sent earlier, it would count as
    // the live copy of the stored log and vanish into it.
    QTRY_COMPARE(applied.count(), 1);
    if (!after.isEmpty())
        f.push(after);
    QTRY_COMPARE(shownLevels(), levels);
    // The log events start no reload, so the one asked for above remains the only one.
    QCOMPARE(loads.count(), 1);
    QVERIFY(model.isConsistent());
}

// Two live events without an "id" that differ in any member are two rows with two identities;
// the same event with its members in another order is one.
void tst_RunDetailModel::anEventWithoutAnIdIsKnownByAllItSays_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<bool>("same");
    // The shared beginning has no closing brace. Each row adds the member that differs and then
    // closes the object.
    const QByteArray log = R"({"type":"log","runId":"r1","stepIndex":1,"timestamp":"2026-01-01T12:00:01Z")";
    QTest::newRow("level") << log + R"(,"level":"info"})" << log + R"(,"level":"warn"})" << false;
    QTest::newRow("error") << log + R"(,"error":"a"})" << log + R"(,"error":"b"})" << false;
    QTest::newRow("a run event's status")
        << QByteArray(R"({"type":"run_progress","runId":"r1","status":"running"})")
        << QByteArray(R"({"type":"run_progress","runId":"r1","status":"paused"})") << false;
    // The order is changed in the payload too, so the identity can't depend on how the members are
    // ordered at either level.
    QTest::newRow("members in another order")
        << QByteArray(R"({"type":"log","runId":"r1","level":"warn","payload":{"a":1,"b":2}})")
        << QByteArray(R"({"payload":{"b":2,"a":1},"level":"warn","runId":"r1","type":"log"})") << true;
}

void tst_RunDetailModel::anEventWithoutAnIdIsKnownByAllItSays()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(bool, same);
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    model.accept(detailEvent(first));
    model.accept(detailEvent(second));
    // Both events get a row, even when they are the same: the two loaded ones and these make 4. An
    // equal id doesn't drop a live event here, it is what a later reload matches by.
    QCOMPARE(model.events().size(), 4);
    QCOMPARE(model.events().at(2).id == model.events().at(3).id, same);
}

void tst_RunDetailModel::manyStepsOutOfOrderStayConsistent()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    // The runner's list is out of order and has index 5 twice, which the model's lookup by index
    // has to cope with.
    f.runner.server.route("GET", "/api/runs/r1/timeline",
        FakeResponse::json(
            R"({"timeline":[{"stepIndex":5,"status":"pending"},{"stepIndex":2,"status":"pending"},)"
            R"({"stepIndex":5,"status":"x"},{"stepIndex":0,"status":"pending"}]})"));
    // An absurd step count announced (the later key wins) makes room for a sane number only.
    f.route(
        Test::detailRun(QStringLiteral("running"), QStringLiteral(R"("totalSteps":9000000000000000000)")));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    // The announced count is close to the largest 64-bit number. Reserving room for all of it
    // could not work, so the bound checks that the count isn't taken at its word.
    QVERIFY(model.steps().capacity() < 100'000);
    QVERIFY(model.isConsistent());
    // Updating a step that exists leaves the order alone. Of the two steps with index 5 the first
    // one changes, and the other keeps its "x".
    model.upsertStep(5, QStringLiteral("failed"), std::nullopt, std::nullopt, std::nullopt);
    QCOMPARE(
        stepList(model.steps()), QStringLiteral("5:failed 2:pending 5:x 0:pending")); // first from the front
    QVERIFY(model.isConsistent());
    // Index 3 is new and needs a place, so the list is put in order by index. The two steps of
    // index 5 keep their order, the failed one before the "x".
    model.upsertStep(3, QStringLiteral("running"), std::nullopt, std::nullopt, std::nullopt);
    QCOMPARE(stepList(model.steps()), QStringLiteral("0:pending 2:pending 3:running 5:failed 5:x"));
    QVERIFY(model.isConsistent());
    // Goes from 1000 down to 6 in steps of 7, which makes 143 indexes, and none of them is 0, 2, 3
    // or 5. Each is inserted in front of the larger ones and then completed, so the second call
    // has to find the step just moved in: 5 + 143 steps at the end, not twice as many.
    for (qint64 i = 1000; i > 0; i -= 7) {
        model.upsertStep(i, QStringLiteral("running"), std::nullopt, std::nullopt, std::nullopt);
        model.upsertStep(i, QStringLiteral("completed"), std::nullopt, 1.0, std::nullopt);
    }
    QVERIFY(model.isConsistent());
    QCOMPARE(model.steps().size(), 5 + 143);
}

void tst_RunDetailModel::headerLabels()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start(QStringLiteral("failed")));
    f.route(Test::detailRun(QStringLiteral("failed"), QStringLiteral(R"("resumedFromCheckpoint":4)")));
    f.runner.server.route("GET", "/api/runs/r1/timeline",
        FakeResponse::json(R"({"timeline":[{"stepIndex":0,"stepType":"click","status":"failed"},)"
                           R"({"stepIndex":1,"stepType":"frobnicate","status":"failed"}]})"));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    // The label names the first failed step. Indexes count from 0 and the labels from 1, so step 0
    // shows as 1, and the kind "click" shows as the word "Click".
    QCOMPARE(*model.failedStepLabel(), QStringLiteral("Failed at 1 · Click"));
    QCOMPARE(model.tabLabel(RunDetailTab::Events), QStringLiteral("Events (2)"));
    QCOMPARE(model.tabLabel(RunDetailTab::Artifacts), QStringLiteral("Artifacts (0)"));
    QCOMPARE(model.tabLabel(RunDetailTab::AI), QStringLiteral("AI"));
    QCOMPARE(model.resumeFailedLabel(), QStringLiteral("Resume from Failed Step (2)"));
    QCOMPARE(model.resumeCheckpointLabel(), QStringLiteral("Resume from Last Checkpoint (after step 1)"));
    // A tab's stored name is matched by exact case, so "AI" is found and "ai" gives nothing.
    QCOMPARE(RunDetailTabs::fromRawValue(u"AI"), RunDetailTab::AI);
    QVERIFY(!RunDetailTabs::fromRawValue(u"ai"));
    // The count in the label follows a live event without a reload, from 2 to 3.
    model.accept(detailEvent(R"({"type":"log","runId":"r1"})"));
    QCOMPARE(model.tabLabel(RunDetailTab::Events), QStringLiteral("Events (3)"));

    f.runner.server.route("GET", "/api/runs/r1/timeline", FakeResponse::json(R"({"timeline":[]})"));
    // A checkpoint reply that isn't one keeps the checkpoint shown, as a failed read does.
    f.runner.server.route("GET", "/api/execution-engine/checkpoints/r1", FakeResponse::json(R"("text")"));
    QVERIFY(f.load());
    // The empty timeline has no failed step, so the label falls back to where the run was resumed:
    // checkpoint 4, shown as step 5.
    QCOMPARE(*model.failedStepLabel(), QStringLiteral("Resumed from step 5"));
    QCOMPARE(model.resumeCheckpointLabel(), QStringLiteral("Resume from Last Checkpoint (after step 1)"));
    // An empty object is a record, unlike the bare text before it, so it replaces the checkpoint.
    // It names no step, and the label leaves that part out.
    f.runner.server.route("GET", "/api/execution-engine/checkpoints/r1", FakeResponse::json(R"({})"));
    QVERIFY(f.load());
    QCOMPARE(model.resumeCheckpointLabel(), QStringLiteral("Resume from Last Checkpoint"));
    QCOMPARE(
        model.resumeHelp(), QStringLiteral("Resume from the failed step, or from the last saved checkpoint"));

    // A kind of the runner's own goes into our words isolated, and only its start.
    f.runner.server.route("GET", "/api/runs/r1/timeline",
        FakeResponse::json(R"({"timeline":[{"stepIndex":0,"stepType":"אב","status":"failed"}]})"));
    QVERIFY(f.load());
    // The kind isn't one the page has a word for. Its Hebrew letters run from right to left, and
    // the isolating marks keep them from pulling the number and the words around them out of
    // order.
    QCOMPARE(*model.failedStepLabel(), u"Failed at 1 · \u2068אב\u2069"_s);
    const QByteArray huge = R"({"timeline":[{"stepIndex":0,"status":"failed","stepType":")"
        + QByteArray(1 << 20, 'k') + R"("}]})";
    f.runner.server.route("GET", "/api/runs/r1/timeline", FakeResponse::json(huge));
    QVERIFY(f.load());
    QVERIFY(model.failedStepLabel());
    // The label is the shortened kind with our own words in front, so it may be a little over the
    // limit for one piece of text, but stays under twice that.
    QVERIFY2(model.failedStepLabel()->text().size() < 2 * OutsideText::shownLimit,
        qPrintable(QString::number(model.failedStepLabel()->text().size())));
}

void tst_RunDetailModel::stopReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("isError");
    // A 200 with a false "success" means that there was nothing to stop, which is news and no
    // error. Without a text from the runner, a sentence of our own is shown.
    QTest::newRow("already finished")
        << QByteArray(R"({"success":false})") << 200 << "The run had already finished." << false;
    // "no" as text counts as false, and the runner's message takes the place of our sentence. In
    // the next row "Yes" counts as true.
    QTest::newRow("no as text with message")
        << QByteArray(R"({"success":"no","message":"Not running"})") << 200 << "Not running" << false;
    QTest::newRow("Yes as text") << QByteArray(R"({"success":"Yes"})") << 200 << "" << false;
    // A reply without the key counts as a success, and its message isn't shown.
    QTest::newRow("no success key") << QByteArray(R"({"message":"x"})") << 200 << "" << false;
    QTest::newRow("failure, bare text") << QByteArray(R"({"error":"nope"})") << 500 << "nope" << true;
}

void tst_RunDetailModel::stopReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(bool, isError);
    Test::RunDetailFixture f;
    QVERIFY(f.start());
    f.runner.server.route("POST", "/api/runs/r1/stop", FakeResponse::json(reply, status));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    // Made after the first load, so the spy counts just the reload that follows the stop.
    QSignalSpy loads(&model, &RunDetailModel::loadStarted);
    QSignalSpy busy(&model, &RunDetailModel::busyChanged);
    // The model is busy as soon as this returns, before any reply. That lets the second call be
    // turned away, and the runner gets one request.
    model.startStop();
    QVERIFY(model.busy());
    model.startStop(); // busy: nothing more
    QTRY_VERIFY(!model.busy());
    QCOMPARE(f.requestsTo(QStringLiteral("/api/runs/r1/stop")), 1);
    QCOMPARE(loads.count(), 1); // reloads in every case
    if (message.isEmpty())
        QVERIFY(!model.message());
    else
        QCOMPARE(model.message(), (RunDetailMessage { ShownText::ours(message), isError }));
}

void tst_RunDetailModel::resumeOpensTheNewRun_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("embedded");
    QTest::addColumn<QString>("opened"); // empty: nothing
    // A page of its own gives the new run's id through newRunId(), while an embedded one leaves a
    // request with the navigation. In each row just one of the two may happen, or neither.
    QTest::newRow("full page pushes") << QByteArray(R"({"runId":"r2"})") << false << "r2";
    QTest::newRow("numeric id") << QByteArray(R"({"runId":42})") << false << "42";
    QTest::newRow("embedded asks the runs page") << QByteArray(R"({"runId":"r2"})") << true << "r2";
    // A good status without a run id opens nothing and leaves no message. The next row has a reply
    // that isn't even an object, with the same result.
    QTest::newRow("no run id") << QByteArray(R"({"ok":true})") << false << "";
    QTest::newRow("not an object") << QByteArray(R"(["r2"])") << true << "";
}

void tst_RunDetailModel::resumeOpensTheNewRun()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, embedded);
    QFETCH(QString, opened);
    Test::RunDetailFixture f;
    QVERIFY(f.start(QStringLiteral("failed")));
    f.runner.server.route("POST", "/api/runs/r1/resume", FakeResponse::json(reply));
    RunDetailModel &model = f.make(embedded);
    QVERIFY(f.load());
    model.startResume();
    QTRY_VERIFY(!model.busy());
    const std::optional<QString> pushed = model.newRunId();
    const std::optional<QString> navigated
        = f.navigation.pending() ? f.navigation.pending()->runId : std::optional<QString>();
    // The column for one way is checked to be empty when the other applies, so a run opened both
    // ways would fail.
    QCOMPARE(pushed.value_or(QString()), embedded ? QString() : opened);
    QCOMPARE(navigated.value_or(QString()), embedded ? opened : QString());
    // The request names the run alone. A workflow or a status along with it would also filter the
    // page it opens on.
    if (navigated)
        QVERIFY(!f.navigation.pending()->workflowId && !f.navigation.pending()->status);
    QVERIFY(!model.message());

    // The second half resumes from the checkpoint, which has a path of its own. The refusal shows
    // our words first and the runner's reason isolated behind them.
    f.runner.server.route("POST", "/api/execution-engine/checkpoints/r1/resume",
        FakeResponse::json(R"({"error":"no checkpoint"})", 409));
    model.startResumeCheckpoint();
    QTRY_VERIFY(!model.busy());
    QCOMPARE(model.message(),
        (RunDetailMessage {
            ShownText::ours(QStringLiteral("Couldn't resume from the checkpoint: \u2068no checkpoint\u2069")),
            true }));
}

void tst_RunDetailModel::runAgain()
{
    Test::RunDetailFixture f;
    QVERIFY(f.start(QStringLiteral("completed")));
    std::optional<JSONValue> stored;
    // The lookup returns whatever "stored" holds when it is asked. It is captured by reference, so
    // the test can put a definition there later, for the second try.
    f.definition = [&stored](QString) -> QCoro::Task<std::expected<std::optional<JSONValue>, RunnerError>> {
        co_return stored;
    };
    f.runner.server.route("POST", "/api/runs", FakeResponse::json(R"({"runId":"r9"})"));
    RunDetailModel &model = f.make();
    QVERIFY(f.load());
    model.startRerun();
    QTRY_VERIFY(!model.busy());
    // No definition is a case of its own: the lookup worked but found nothing. The message names
    // the workflow and says what to do, and no run is posted.
    QCOMPARE(model.message(),
        (RunDetailMessage {
            ShownText::ours(QStringLiteral(
                "No stored definition for “\u2068Checkout\u2069”. Import its JSON to run it again.")),
            true }));
    QCOMPARE(f.requestsTo(QStringLiteral("/api/runs")), 0);

    // The definition has a projectId and no version, the two members that differ in what is sent.
    stored = Test::json(R"({"id":"wf-1","name":"Checkout","projectId":"p","steps":[]})");
    model.startRerun();
    QTRY_VERIFY(!model.busy());
    QCOMPARE(model.newRunId(), QStringLiteral("r9"));
    const JSONValue body = *JSONValue::parse(f.runner.server.lastRequest().body);
    // The definition goes out under the one key "workflow". Its projectId is left out, and the
    // missing version is filled in as 1. The POST is the last request in the log, so opening the
    // new run has asked for nothing more yet.
    QCOMPARE(body.keys(), QStringList { "workflow" });
    QVERIFY(!body["workflow"].contains(u"projectId"));
    QCOMPARE(body["workflow"]["version"].intValue(), 1);
}

PELORIN_TEST(tst_RunDetailModel)
#include "tst_RunDetailModel.moc"
