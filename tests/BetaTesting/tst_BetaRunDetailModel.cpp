/*
 * Checks the page of a single test run: how it loads the run, its findings and its live view, and
 * how pushed events change them afterwards. RunReady gives canned replies, starts the page, waits
 * for the first load and clears the recorded requests, so counts in a test begin at zero. From
 * there a test changes replies and reloads, or pushes events and polls until they have taken
 * effect. The fixture's clock is moved by hand, which gives exact times for the prompt that asks
 * for a code. Smaller checks cover filters, selection, frames, the countdown and the report's file
 * name.
 */
#include "BetaTesting/BetaRunDetailModel.h"
#include "BetaTestingFixture.h"
#include "JsonFixture.h"
#include "ListReplies.h"
#include "TestRegistry.h"

#include <QBuffer>
#include <QTest>
#include <QThreadPool>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// The run's id is r/1. Its slash must arrive as %2F, or the path would have one more segment and
// match none of these keys.
const QString runKey = u"GET /api/beta-testing/runs/r%2F1"_s;
const QString findingsKey = u"GET /api/beta-testing/runs/r%2F1/findings"_s;
const QString liveKey = u"GET /api/beta-testing/runs/r%2F1/live-view"_s;

// The capital in "Critical" is deliberate: the value is not one of the known severities, so cap
// sorts last and the critical filter leaves it out. The label, the raw category and the
// description give the search test something to find or to miss.
const QByteArray findingsReply = R"({"findings":[
  {"id":"low","severity":"low","title":"Typo","labels":["Copy"],"confirmed":-1},
  {"id":"crit","severity":"critical","title":"Checkout fails","category":"broken_link","url":"https:\/\/shop\/cart"},
  {"id":"cap","severity":"Critical","title":"Odd","description":"needle"}
]})";

// Builds an event from its type and further members. The payload {"pagesVisited":3} with type T
// becomes {"type":"T","runId":"r/1","pagesVisited":3}. The run id is passed as raw JSON, so its
// quotes belong to the argument.
QByteArray runEvent(const QByteArray &type, const QByteArray &payload, const QByteArray &runId = R"("r/1")")
{
    // An event's payload is the event object itself.
    const QByteArray rest = payload.mid(1);
    // After the opening brace is cut off, an empty payload leaves just "}". A comma before that
    // would make the JSON invalid, so it is added when members follow.
    return R"({"type":")" + type + R"(","runId":)" + runId + (rest == "}" ? rest : "," + rest);
}

QString imageBase64(QSize size = QSize(4, 3), const char *format = "PNG")
{
    QImage image(size, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled before it is saved.
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return QString::fromLatin1(bytes.toBase64());
}

QString pngBase64()
{
    return imageBase64();
}

// Brings the page to the state after its first load. The status chosen here decides whether a
// prompt for a code is there from the start, and the selection stands for a finding picked before
// the page opens.
struct RunReady : Test::BetaTestingFixture
{
    std::unique_ptr<BetaRunDetailModel> page;
    explicit RunReady(const QByteArray &status = "running", std::optional<QString> selection = std::nullopt)
    {
        actions.insert(runKey,
            FakeResponse::json(R"({"run":{"id":"r/1","projectId":"w","status":")" + status
                + R"(","config":{"liveViewMode":"cdp"}}})"));
        actions.insert(findingsKey, FakeResponse::json(findingsReply));
        // Names the mode but gives no devtools address, so a later event still has a reason to ask
        // for the live view again.
        actions.insert(liveKey, FakeResponse::json(R"({"mode":"cdp"})"));
        // The run's projectId is w, the second entry, so taking the first project of the list
        // would show up as a wrong name.
        projects = FakeResponse::json(R"({"projects":[{"id":"other"},{"id":"w","name":"Shop"}]})");
        makeReady();
        page = std::make_unique<BetaRunDetailModel>(*model, u"r/1"_s, std::move(selection));
        page->start();
        // The live view serves as the sign that the first load is through: tests read the run and
        // the findings right after construction without waiting again.
        QTRY_VERIFY(page->liveInfo().has_value());
        runner.clearRequests();
    }
};

} // namespace

class tst_BetaRunDetailModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Follows the first load and one reload. With no selection given, the first visible row is
    // chosen; a selection that was given stays, although low is not the first row.
    void loadFillsRunFindingsWebappAndSelection()
    {
        RunReady f;
        QCOMPARE(f.page->run()->id.key(), u"r/1"_s);
        QCOMPARE(f.page->project()->name, Outside(u"Shop"_s));
        // The reply has low first, so the order comes from sorting. The unknown "Critical" goes
        // behind low and is not treated as critical.
        QCOMPARE(Test::idsOf(f.page->visible()),
            (QStringList { u"crit"_s, u"low"_s, u"cap"_s })); // severity first
        QCOMPARE(f.page->selection(), u"crit"_s);
        QVERIFY(!f.page->twoFA());
        QCoro::waitFor(f.page->reload());
        QCOMPARE(f.count("GET", "/api/beta-testing/projects"), 0); // looked up once
        // Index 1 is the findings request, as the run is asked for first after the requests were
        // cleared.
        QCOMPARE(f.runner.requests().value(1).queryValue(u"limit"_s), u"1000"_s);

        RunReady chosen("running", u"low"_s);
        QCOMPARE(chosen.page->selection(), u"low"_s);
    }

    // The run and the findings are applied separately: the part that could be read is shown, the
    // other keeps its old value, and the message names the part that failed. The steps build on
    // each other, so their order matters.
    void repliesOfTheWrongShapeFailTheLoad()
    {
        RunReady f;
        const QString status = f.page->run()->status.wire();
        f.actions.insert(runKey, FakeResponse::json("[]"));
        f.actions.insert(findingsKey, FakeResponse::json(R"({"findings":[{"id":"new","severity":"low"}]})"));
        QCoro::waitFor(f.page->reload());
        QCOMPARE(f.page->loadState(),
            LoadState::failed(OutsideText::lines({ ShownText::ours(u"The runner's reply couldn't be read."_s),
                ShownText::ours(u"Couldn't load: Run."_s) })));
        QCOMPARE(f.page->run()->status, status); // what was shown stays
        QCOMPARE(Test::idsOf(f.page->findings()), QStringList { u"new"_s }); // what the other read shows
        // No findings under tiles that count them.
        f.actions.insert(
            runKey, FakeResponse::json(R"({"run":{"id":"r/1","status":"completed","findingsCount":19}})"));
        // The empty list contradicts the 19 findings the run counts, so it is taken as a failed
        // read. The one finding from the step before stays, while the run itself moves on to
        // completed.
        f.actions.insert(findingsKey, FakeResponse::json(R"({"findings":[]})"));
        QCoro::waitFor(f.page->reload());
        QCOMPARE(f.page->loadState(),
            LoadState::failed(
                OutsideText::lines({ ShownText::ours(u"The runner didn't return the run's findings."_s),
                    ShownText::ours(u"Couldn't load: Findings."_s) })));
        QCOMPARE(f.page->findings().size(), 1);
        QCOMPARE(f.page->run()->status, u"completed"_s);

        // An error from the runner keeps its own words, and the line that names the failed part
        // follows it.
        f.actions.insert(findingsKey, FakeResponse::json(R"({"error":"gone"})", 500));
        QCoro::waitFor(f.page->reload());
        QCOMPARE(f.page->loadState(),
            LoadState::failed(OutsideText::lines(
                { Outside(u"gone"_s).shown(), ShownText::ours(u"Couldn't load: Findings."_s) })));
        QVERIFY(f.page->run().has_value());
        // Both failing: the one reason, nothing named.
        f.actions.insert(runKey, FakeResponse::json(R"({"error":"gone"})", 500));
        QCoro::waitFor(f.page->reload());
        QCOMPARE(f.page->loadState(), LoadState::failed(Outside(u"gone"_s).shown()));
    }

    // A run of the wrong shape, or another run, never shows as the one asked for: Stop would go to
    // the asked id under another run's state.
    // The run asked for as the runner writes it: a status of another form is its text, one left out
    // pending, a count as text the number.
    void theAskedRunReadsAsTheRunnerWritesIt_data()
    {
        // The three counts are written as "3", 3.5 and 3 and must all read as 3; the fraction is
        // cut off, since rounding would give 4.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("status");
        QTest::newRow("a status of 5")
            << QByteArray(R"({"run":{"id":"r/1","status":5,"findingsCount":"3"}})") << u"5"_s;
        QTest::newRow("a status of false")
            << QByteArray(R"({"run":{"id":"r/1","status":false,"findingsCount":3.5}})") << u"false"_s;
        QTest::newRow("no status") << QByteArray(R"({"run":{"id":"r/1","findingsCount":3}})") << u"pending"_s;
    }
    void theAskedRunReadsAsTheRunnerWritesIt()
    {
        QFETCH(QByteArray, body);
        RunReady f;
        f.actions.insert(runKey, FakeResponse::json(body));
        QCoro::waitFor(f.page->reload());
        QCOMPARE(f.page->loadState(), LoadState::loaded());
        QVERIFY(f.page->run());
        QTEST(f.page->run()->status.wire(), "status");
        QCOMPARE(f.page->run()->findingsCount, 3);
    }

    // The reply's id is compared with the id asked for, after numbers are read as text: 1 becomes
    // "1", which is still not r/1. A missing or unreadable id fails in the same way.
    void aRunOfTheWrongShapeIsNotTheRunAskedFor_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("another run") << QByteArray(R"({"run":{"id":"r2","status":"completed"}})");
        QTest::newRow("no id") << QByteArray(R"({"run":{"status":"completed"}})");
        QTest::newRow("an id of true") << QByteArray(R"({"run":{"id":true,"status":"completed"}})");
        QTest::newRow("another run by number") << QByteArray(R"({"run":{"id":1,"status":"completed"}})");
        QTest::newRow("wrong items") << QByteArray(R"({"run":[1,"two",null]})");
        QTest::newRow("no run") << QByteArray("{}");
    }
    void aRunOfTheWrongShapeIsNotTheRunAskedFor()
    {
        QFETCH(QByteArray, body);
        RunReady f;
        f.actions.insert(runKey, FakeResponse::json(body));
        QCoro::waitFor(f.page->reload());
        QCOMPARE(f.page->loadState(),
            LoadState::failed(OutsideText::lines({ ShownText::ours(u"The runner's reply couldn't be read."_s),
                ShownText::ours(u"Couldn't load: Run."_s) })));
        QVERIFY(f.page->run());
        QCOMPARE(f.page->run()->id.key(), u"r/1"_s);
        // The rows with a readable status say completed, so a status of running proves that
        // nothing of the reply was taken over.
        QCOMPARE(f.page->run()->status, u"running"_s); // what was shown stays
    }

    // A list the tiles count is never shown as "No findings": a reply without one fails the load.
    void findingsReplyWithoutAListFailsTheLoad_data()
    {
        // Unlike the case with 19 counted findings, the run here gives no count at all. The
        // missing list alone has to fail the load.
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("an object") << QByteArray(R"({"findings":{"id":"x"}})");
        QTest::newRow("no member") << QByteArray(R"({"items":[]})");
        QTest::newRow("not an object") << QByteArray("[]");
    }
    void findingsReplyWithoutAListFailsTheLoad()
    {
        QFETCH(QByteArray, reply);
        RunReady f;
        f.actions.insert(runKey, FakeResponse::json(R"({"run":{"id":"r/1","status":"completed"}})"));
        f.actions.insert(findingsKey, FakeResponse::json(reply));
        QCoro::waitFor(f.page->reload());
        QCOMPARE(f.page->loadState(),
            LoadState::failed(
                OutsideText::lines({ ShownText::ours(u"The runner didn't return the run's findings."_s),
                    ShownText::ours(u"Couldn't load: Findings."_s) })));
        // The three findings of the first load remain, and with them the selection, although the
        // run beside them is already the new one.
        QCOMPARE(f.page->findings().size(), 3); // what was shown stays; the run read is applied
        QCOMPARE(f.page->run()->status, u"completed"_s);
        QCOMPARE(f.page->selection(), u"crit"_s);
    }

    // Leaves an older load hanging, lets a newer one finish and then answers the older. Without a
    // check for the newest load, the run would fall back from completed to running.
    void newestLoadWins()
    {
        RunReady f;
        f.held.insert(runKey);
        f.page->refresh();
        QTRY_COMPARE(f.runner.heldCount(), 1);
        f.held.clear();
        f.actions.insert(runKey, FakeResponse::json(R"({"run":{"id":"r/1","status":"completed"}})"));
        QCoro::waitFor(f.page->reload());
        QCOMPARE(f.page->run()->status, u"completed"_s);
        f.runner.release(0, FakeResponse::json(R"({"run":{"id":"r/1","status":"running"}})"));
        // A change that must not come can't be polled for, since the comparison would pass at
        // once. The fixed wait gives a late reply time to do its harm first.
        QTest::qWait(50); // the superseded reply changes nothing meanwhile
        QCOMPARE(f.page->run()->status, u"completed"_s);
    }

    // Events are matched to the run by the runId of the event itself; a runId inside the finding
    // doesn't count. Matching ones are applied to what is loaded, and none of those pushed here
    // makes the page read the run again.
    void eventsOfTheRun()
    {
        RunReady f;
        // Not ours: another run, or none at all.
        f.pushEvent(runEvent("beta_test_finding", R"({"finding":{"id":"x"}})", R"("r2")"));
        f.pushEvent(R"({"type":"beta_test_finding","finding":{"id":"y","runId":"r/1"}})");
        // A known finding changes nothing; a new one is appended.
        f.pushEvent(runEvent("beta_test_finding", R"({"finding":{"id":"low","title":"changed"}})"));
        f.pushEvent(runEvent("beta_test_finding", R"({"finding":{"id":"new","severity":"high"}})"));
        // The new finding was pushed last, so once there are 3 + 1 = 4 findings, the events before
        // it have been handled too. If one of the foreign events had been taken, the number would
        // be higher.
        QTRY_COMPARE(f.page->findings().size(), 4);
        // findings() keeps the order of the reply, so low is first here although visible() puts
        // crit before it. Its title shows that the repeated finding didn't overwrite the known
        // one.
        QCOMPARE(f.page->findings().first().title, Outside(u"Typo"_s));
        QCOMPARE(f.page->findings().last().id.key(), u"new"_s);

        f.pushEvent(runEvent("beta_test_2fa_required", R"({"codeType":{"x":1}})"));
        QTRY_VERIFY(f.page->twoFA().has_value());
        // An object can't be read as a code type, so the general word is used and the prompt
        // appears all the same.
        QCOMPARE(f.page->twoFA()->codeType, u"verification"_s);
        QCOMPARE(f.page->run()->status, u"twofa_pending"_s);
        // Moving the clock by 30 seconds makes the second request for a code distinguishable: it
        // replaces the code type and starts the waiting time anew.
        f.clock.advance(30000);
        f.pushEvent(runEvent("beta_test_2fa_required", R"({"codeType":"sms","screenshotPath":"a.png"})"));
        QTRY_COMPARE(f.page->twoFA()->codeType, u"sms"_s);
        QCOMPARE(f.page->twoFA()->since, f.clock.now());
        // Progress without a status says nothing about waiting, so the prompt stays. The one below
        // with the status running takes it away.
        f.pushEvent(runEvent("beta_test_progress", R"({"pagesVisited":3})"));
        QTRY_COMPARE(f.page->run()->pagesVisited, 3);
        QVERIFY(f.page->twoFA().has_value()); // still waiting
        f.pushEvent(runEvent("beta_test_progress", R"({"status":"running","phase":"Forms"})"));
        QTRY_VERIFY(!f.page->twoFA());
        QCOMPARE(f.page->run()->phaseDetail, Outside(u"Forms"_s));
        QCOMPARE(f.count("GET", "/api/beta-testing/runs/r%2F1"), 0); // nothing reloaded
    }

    // Follows the requests for the live view: one for progress while the address is missing, one
    // for the finished video and one from the reload at the end, which makes three.
    void terminalProgressReloadsAndCdpRunsAskForTheirDevtools()
    {
        RunReady f;
        f.pushEvent(runEvent("beta_test_progress", R"({"status":"running"})"));
        QTRY_COMPARE(f.count("GET", "/api/beta-testing/runs/r%2F1/live-view"), 1); // cdp without devtools yet
        f.actions.insert(
            liveKey, FakeResponse::json(R"({"mode":"cdp","devtoolsFrontendUrl":"http:\/\/127.0.0.1:9\/"})"));
        f.pushEvent(runEvent("beta_test_video_ready", "{}"));
        QTRY_COMPARE(f.count("GET", "/api/beta-testing/runs/r%2F1/live-view"), 2);
        QTRY_VERIFY(f.page->liveInfo() && f.page->liveInfo()->devtoolsFrontendUrl);
        // With the address known, progress no longer asks for the live view. This event comes
        // before the stopped one so that a reload for it would add to the counts below.
        f.pushEvent(runEvent("beta_test_progress", R"({"status":"timed_out"})")); // finished, not terminal
        f.pushEvent(runEvent("beta_test_progress", R"({"status":"stopped"})"));
        QTRY_COMPARE(f.count("GET", "/api/beta-testing/runs/r%2F1"), 1);
        QTRY_COMPARE(f.count("GET", "/api/beta-testing/runs/r%2F1/live-view"), 3);
    }

    void framesKeepTheNewestReadableImage()
    {
        RunReady f;
        f.pushEvent(runEvent("beta_test_screenshot", R"({"data":")" + pngBase64().toLatin1() + R"("})"));
        // Frames are decoded on the thread pool, so the size appears some time after the event.
        QTRY_VERIFY(f.page->liveFrameSize().has_value());
        QCOMPARE(f.page->liveFrameSize().value_or(QSize()), QSize(4, 3));
        // Remembered to show that a frame that can't be read changes neither the image nor its
        // time.
        const QDateTime at = *f.page->liveFrameAt();
        for (const QByteArray &bad :
            { QByteArray(R"("not base64!")"), QByteArray(R"("aGVsbG8=")"), QByteArray("12") })
            f.pushEvent(runEvent("beta_test_screenshot", R"({"data":)" + bad + "}"));
        // Events are handled in order. When this finding has arrived, the three bad frames have
        // been received as well, and what is left to wait for is their decoding.
        f.pushEvent(runEvent("beta_test_finding", R"({"finding":{"id":"marker"}})"));
        QTRY_COMPARE(f.page->findings().last().id.key(), u"marker"_s);
        // Every decode has ended and handed back its answer.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30'000));
        QCoreApplication::processEvents();
        QCOMPARE(f.page->liveFrameSize().value_or(QSize()), QSize(4, 3));
        QCOMPARE(f.page->liveFrameAt(), at);
        // A line break inside the text makes the frame invalid; the decoding is strict and doesn't
        // skip foreign characters.
        QVERIFY(!BetaRunDetail::decodeFrame(pngBase64().insert(8, u'\n')));
    }

    // A frame is decoded at the size its room shows, and again from what came when the room changes:
    // never at its full size and then scaled.
    void framesDecodeAtTheSizeTheyAreShown()
    {
        // The room is set before the frame comes, so the first decode already has its target size.
        // The original size is still reported, whatever the room.
        RunReady f;
        f.page->setFrameRoom(QSize(300, 300));
        const QString jpeg = imageBase64(QSize(1280, 800), "JPEG");
        f.pushEvent(runEvent("beta_test_screenshot", R"({"data":")" + jpeg.toLatin1() + R"("})"));
        QTRY_VERIFY(f.page->fittedFrame().has_value());
        // The width decides: 300 / 1280 = 0.234375, and 800 times that is 187.5, cut to 187 so
        // that the image stays inside the room.
        QCOMPARE(f.page->fittedFrame()->size(), QSize(300, 187));
        QCOMPARE(f.page->liveFrameSize(), std::optional(QSize(1280, 800)));
        // No second frame is pushed, so the larger image has to come from the data that was kept:
        // 640 / 1280 is one half, which gives 640 by 400. Enlarging the 300 wide image would lose
        // detail.
        f.page->setFrameRoom(QSize(640, 640));
        QTRY_COMPARE(f.page->fittedFrame().value_or(QImage()).size(), QSize(640, 400));
        const auto frame = BetaRunDetail::readFrame(jpeg);
        QVERIFY(frame);
        QCOMPARE(frame->size, QSize(1280, 800));
        QCOMPARE(
            BetaRunDetail::decodeFrame(*frame, QSize(160, 100)).value_or(QImage()).size(), QSize(160, 100));
        // Larger than the reader takes, by its header alone.
        QVERIFY(!BetaRunDetail::readFrame(imageBase64(QSize(5000, 5000), "PNG")));
    }

    // The panel shows while the run waits; a progress event alone gives it its prompt.
    void progressIntoWaitingGivesAPromptFromWhenItWasSeen()
    {
        RunReady f;
        // Separates the time of the event from that of the first load, so the prompt can be seen
        // to start when the waiting was noticed.
        f.clock.advance(42000);
        const QDateTime seen = f.clock.now();
        f.pushEvent(runEvent("beta_test_progress", R"({"status":"twofa_pending"})"));
        QTRY_VERIFY(f.page->twoFA().has_value());
        QCOMPARE(*f.page->twoFA(), (BetaTwoFAPrompt { Outside(u"verification"_s), std::nullopt, seen }));
        f.clock.advance(5000);
        // The status is repeated five seconds later. The page count tells when the event has been
        // handled; the prompt must keep its start, or the countdown would begin again with every
        // progress event.
        f.pushEvent(runEvent("beta_test_progress", R"({"status":"twofa_pending","pagesVisited":4})"));
        QTRY_COMPARE(f.page->run()->pagesVisited, 4);
        QCOMPARE(f.page->twoFA()->since, seen);
    }

    // The fresh prompt keeps what the runner last said of it until its next event.
    void acceptedCodeWhileTheRunStillWaitsGivesAFreshPrompt()
    {
        RunReady f("twofa_pending");
        f.pushEvent(runEvent("beta_test_2fa_required", R"({"codeType":"sms","screenshotPath":"a.png"})"));
        QTRY_COMPARE(f.page->twoFA()->codeType, u"sms"_s);
        // After 200 of the 300 seconds the old prompt would have 1:40 left. The accepted code sets
        // the start to now, so the full five minutes count again.
        f.clock.advance(200000);
        QVERIFY(QCoro::waitFor(f.page->sendCode(u"1"_s)));
        QCOMPARE(f.page->twoFA(), (BetaTwoFAPrompt { Outside(u"sms"_s), u"a.png"_s, f.clock.now() }));
    }

    // A code's failure is about the code: it goes when one is taken or the run stops waiting.
    void codeFailureGoesOnceACodeIsAcceptedOrTheRunMovesOn_data()
    {
        // The rows are the two ways out of the failed state. Both must clear the message and
        // codeFailed() together.
        QTest::addColumn<bool>("accepted");
        QTest::newRow("a code accepted") << true;
        QTest::newRow("the run moves on") << false;
    }
    void codeFailureGoesOnceACodeIsAcceptedOrTheRunMovesOn()
    {
        QFETCH(bool, accepted);
        RunReady f("twofa_pending");
        const QString post = u"POST /api/beta-testing/runs/r%2F1/provide-2fa"_s;
        // With the fixture's own answer a code is accepted, so the refusal has to be put in place
        // here and is replaced below for the second try.
        f.actions.insert(post, FakeResponse::json(R"({"error":"The code was not accepted."})", 400));
        QVERIFY(!QCoro::waitFor(f.page->sendCode(u"1"_s)));
        QCOMPARE(f.page->actionError(), u"The code was not accepted."_s);
        QVERIFY(f.page->codeFailed());
        if (accepted) {
            f.actions.insert(post, FakeResponse::json("{}"));
            QVERIFY(QCoro::waitFor(f.page->sendCode(u"2"_s)));
        } else {
            f.pushEvent(runEvent("beta_test_progress", R"({"status":"running"})"));
        }
        QTRY_COMPARE(f.page->actionError(), std::nullopt);
        QVERIFY(!f.page->codeFailed());
    }

    // The counterpart of the test above: a failed stop has nothing to do with the code, so its
    // message must outlast the change from waiting to running.
    void otherFailuresStayWhenTheRunMovesOn()
    {
        RunReady f("twofa_pending");
        f.actions.insert(u"POST /api/beta-testing/runs/r%2F1/stop"_s,
            FakeResponse::json(R"({"error":"Not running"})", 409));
        QCoro::waitFor(f.page->stop());
        f.pushEvent(runEvent("beta_test_progress", R"({"status":"running","pagesVisited":2})"));
        // The page count shows that the event was handled; without this wait the message would be
        // checked too early and the test would prove nothing.
        QTRY_COMPARE(f.page->run()->pagesVisited, 2);
        QCOMPARE(f.page->actionError(), u"Not running"_s);
    }

    // Retry runs the action that failed again, and the banner goes while it does.
    void retryRunsTheFailedActionAgain_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("failure");
        QTest::newRow("stop") << u"POST /api/beta-testing/runs/r%2F1/stop"_s << u"Not running"_s;
        QTest::newRow("export") << u"GET /api/beta-testing/runs/r%2F1/export/markdown"_s
                                << u"No report yet"_s;
    }
    void retryRunsTheFailedActionAgain()
    {
        QFETCH(QString, key);
        QFETCH(QString, failure);
        RunReady f;
        // Takes the place of saving to a file and reports success, so the export can finish
        // without a dialog or a file on disk.
        f.page->setSaveFile(
            [](const QByteArray &, const QString &) -> std::expected<bool, QString> { return true; });
        f.actions.insert(key, FakeResponse::json(R"({"error":")" + failure.toUtf8() + R"("})", 409));
        if (key.contains(u"stop"_s))
            QCoro::waitFor(f.page->stop());
        else
            QCoro::waitFor(f.page->exportMarkdown());
        QCOMPARE(f.page->actionError(), failure);
        f.actions.insert(key, FakeResponse::text("ok"));
        f.page->retry();
        // Compared without waiting: the banner must be gone as soon as retry() returns, before any
        // reply can be there.
        QCOMPARE(f.page->actionError(), std::nullopt);
        // The key is the method and the path with a space between, which are the two arguments
        // count() takes. Two requests are the failed one and its repeat.
        const QStringList parts = key.split(u' ');
        QTRY_COMPARE(f.count(parts[0].toLatin1(), parts[1].toLatin1()), 2);
        QTRY_COMPARE(f.page->actionError(), std::nullopt);
    }

    // A run that already waits when it is loaded gets its prompt from the load. A reload 90
    // seconds later must not renew it: 3:30 are left then, not 5:00.
    void twoFactorRunFoundByLoadGetsAPromptOnce()
    {
        RunReady f("twofa_pending");
        QCOMPARE(f.page->twoFA()->codeType, u"verification"_s);
        const QDateTime first = f.page->twoFA()->since;
        f.clock.advance(90000);
        QCoro::waitFor(f.page->reload());
        QCOMPARE(f.page->twoFA()->since, first);
    }

    // A filter is set back to all before the next is tried, so that one condition alone decides
    // the rows. Review state 0 includes findings whose reply has no confirmed member.
    void filtersAndSearch()
    {
        RunReady f;
        f.page->setReviewFilter(u"-1"_s);
        QCOMPARE(Test::idsOf(f.page->visible()), QStringList { u"low"_s });
        f.page->setReviewFilter(u"0"_s);
        QCOMPARE(Test::idsOf(f.page->visible()), (QStringList { u"crit"_s, u"cap"_s }));
        f.page->setReviewFilter(u"all"_s);
        f.page->setSeverityFilter(u"critical"_s);
        // The filter compares the exact word, so cap with its "Critical" is not among the rows.
        QCOMPARE(Test::idsOf(f.page->visible()), QStringList { u"crit"_s });
        f.page->setSeverityFilter(u"all"_s);
        f.page->setSearch(u"copy"_s); // a label, other case
        QCOMPARE(Test::idsOf(f.page->visible()), QStringList { u"low"_s });
        // The finding cap has this word in its description. Search covers labels and the raw
        // category but leaves descriptions out.
        f.page->setSearch(u"needle"_s); // only in a description
        QVERIFY(f.page->visible().isEmpty());
        f.page->setSearch(u"Broken Link"_s); // the label, not the raw word
        QVERIFY(f.page->visible().isEmpty());
        f.page->setSearch(u"broken_link"_s);
        QCOMPARE(Test::idsOf(f.page->visible()), QStringList { u"crit"_s });
    }

    // The inspector shows the selection, so a filter that hides it moves it to the first row shown.
    void selectionFollowsTheFilters()
    {
        // A selection changes when its row is hidden, and not because a better row comes back: low
        // stays chosen when crit is visible again. With no rows there is no selection, and the
        // first row is taken once there are some.
        RunReady f;
        QCOMPARE(f.page->selection(), u"crit"_s);
        f.page->setSeverityFilter(u"low"_s);
        QCOMPARE(f.page->selection(), u"low"_s);
        f.page->setSeverityFilter(u"all"_s); // still shown: kept
        QCOMPARE(f.page->selection(), u"low"_s);
        f.page->setSearch(u"zzz"_s);
        QCOMPARE(f.page->selection(), std::nullopt);
        f.page->setSearch(QString());
        QCOMPARE(f.page->selection(), u"crit"_s);
        f.page->setReviewFilter(u"0"_s);
        QCOMPARE(f.page->selection(), u"crit"_s);
        // Chosen by hand and then hidden by the next filter, to show that such a choice also gives
        // way to the first visible row.
        f.page->setSelection(u"cap"_s);
        f.page->setReviewFilter(u"-1"_s);
        QCOMPARE(f.page->selection(), u"low"_s);
    }

    // A list counts as cut when it has reached the limit and the total isn't equal to it. With 999
    // loaded there is no line even for a total of 3000. A total of 0 is less than what was loaded,
    // so it is left out of the sentence.
    void cutText_data()
    {
        QTest::addColumn<int>("loaded");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        const QLocale locale;
        const QString first = u"Showing the first "_s + locale.toString(1000);
        QTest::newRow("under the limit") << 999 << qint64(3000) << QString();
        QTest::newRow("all there") << 1000 << qint64(1000) << QString();
        QTest::newRow("cut") << 1000 << qint64(3000)
                             << first + u" of "_s + locale.toString(3000) + u" findings"_s;
        QTest::newRow("cut, the count stale") << 1000 << qint64(0) << first + u" findings"_s;
    }
    void cutText()
    {
        QFETCH(int, loaded);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        QCOMPARE(BetaTesting::findingsCutText(loaded, 1000, total), text);
        // The run page's line says what its filters work on.
        QCOMPARE(BetaRunDetail::cutText(loaded, 1000, total),
            text.isEmpty() ? text : text + u". Filters and search apply to these."_s);
    }

    void aRunWithMoreFindingsThanTheLimitSaysSo()
    {
        RunReady f;
        // Fills the list up to the limit of 1000, while the run counts 3000.
        QByteArray list = "[";
        for (int i = 0; i < BetaRunDetailModel::findingsLimit; ++i)
            list += (i ? ",{\"id\":\"f" : "{\"id\":\"f") + QByteArray::number(i) + "\"}";
        f.actions.insert(findingsKey, FakeResponse::json("{\"findings\":" + list + "]}"));
        f.actions.insert(
            runKey, FakeResponse::json(R"({"run":{"id":"r/1","status":"completed","findingsCount":3000}})"));
        QCoro::waitFor(f.page->reload());
        QCOMPARE(f.page->cutText(), BetaRunDetail::cutText(1000, 1000, 3000));
        QVERIFY(!f.page->cutText().isEmpty());
        // The run still counts 3000, but three findings are below the limit, so the line
        // disappears.
        f.actions.insert(findingsKey, FakeResponse::json(findingsReply));
        QCoro::waitFor(f.page->reload());
        QCOMPARE(f.page->cutText(), QString());
    }

    // The run is read again even though the stop was refused, because the refusal suggests that
    // the state shown is out of date.
    void failedStopSaysWhyAndStillReloads()
    {
        RunReady f;
        f.actions.insert(u"POST /api/beta-testing/runs/r%2F1/stop"_s,
            FakeResponse::json(R"({"error":"Not running"})", 409));
        QCoro::waitFor(f.page->stop());
        QCOMPARE(f.page->actionError(), u"Not running"_s);
        QCOMPARE(f.count("GET", "/api/beta-testing/runs/r%2F1"), 1);
    }

    // The window is 300 seconds and the last 60 are urgent: after 239 seconds 61 are left, which
    // is not yet urgent, and after 240 it is. Parts of a second round up, so 0.1 seconds show as
    // 0:01 and not as 0:00.
    void countdown_data()
    {
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("urgent");
        const QString passed
            = u"The 5-minute window has likely passed; the run will fail and can be restarted."_s;
        QTest::newRow("0") << qint64(0) << u"The run waits 5:00 more, then fails."_s << false;
        QTest::newRow("239") << qint64(239000) << u"The run waits 1:01 more, then fails."_s << false;
        QTest::newRow("240") << qint64(240000) << u"The run waits 1:00 more, then fails."_s << true;
        QTest::newRow("299.9") << qint64(299900) << u"The run waits 0:01 more, then fails."_s << true;
        QTest::newRow("300") << qint64(300000) << passed << true;
        // A start 65 seconds ahead of the clock gives 300 + 65 = 365 seconds, shown as 6:05. It is
        // not limited to five minutes.
        QTest::newRow("future since") << qint64(-65000) << u"The run waits 6:05 more, then fails."_s << false;
    }
    void countdown()
    {
        QFETCH(qint64, elapsedMs);
        // A fixed time in UTC keeps the result independent of the local time zone and its clock
        // changes.
        const QDateTime since(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
        const BetaRunDetail::Countdown c = BetaRunDetail::countdown(since, since.addMSecs(elapsedMs));
        QTEST(c.text, "text");
        QTEST(c.urgent, "urgent");
    }

    // The name takes the first eight characters of the id and turns slashes into hyphens.
    // "../../ev" has exactly eight and becomes "..-..-ev", which is part of a file name and no
    // longer a path.
    void markdownNamePicksNoFolder_data()
    {
        QTest::addColumn<QString>("runId");
        QTest::addColumn<QString>("name");
        QTest::newRow("uuid") << u"12345678-aaaa-bbbb"_s << u"beta-test-report-12345678.md"_s;
        QTest::newRow("deep link") << u"../../ev"_s << u"beta-test-report-..-..-ev.md"_s;
    }
    void markdownNamePicksNoFolder()
    {
        QFETCH(QString, runId);
        Test::BetaTestingFixture f;
        f.makeReady();
        // The page isn't started, as the name depends on the id alone and needs no reply.
        const BetaRunDetailModel page(*f.model, runId);
        QTEST(page.markdownFileName(), "name");
    }

    void codesArePostedTrimmedAndFailuresExplained()
    {
        RunReady f("twofa_pending");
        // A code of blanks is empty after trimming. The call returns false and sends nothing,
        // which the count of 0 can show because the first load's requests were cleared.
        QVERIFY(!QCoro::waitFor(f.page->sendCode(u" \t "_s))); // nothing to send
        QCOMPARE(f.runner.requestCount(), 0);
        QVERIFY(QCoro::waitFor(f.page->sendCode(u" 123 456\t"_s)));
        QCOMPARE(f.runner.lastRequest().rawPath, QByteArray("/api/beta-testing/runs/r%2F1/provide-2fa"));
        // Blanks go from both ends, but the space in the middle belongs to what was typed and is
        // sent.
        QCOMPARE(Test::json(f.runner.lastRequest().body)["code"], JSONValue(u"123 456"_s));
        QCOMPARE(f.page->twoFA()->since, f.clock.now()); // still waiting: a fresh prompt

        // The 404 has no error text of its own, so the page has to supply an explanation that fits
        // a code.
        f.actions.insert(u"POST /api/beta-testing/runs/r%2F1/provide-2fa"_s, FakeResponse::json("{}", 404));
        QVERIFY(!QCoro::waitFor(f.page->sendCode(u"1"_s)));
        QVERIFY(f.page->actionError()->text().startsWith(u"The run is no longer waiting for a code."_s));
        // The sending state must end after a failure as well as after a success.
        QVERIFY(!f.page->isSendingCode());
    }
};

PELORIN_TEST(tst_BetaRunDetailModel)
#include "tst_BetaRunDetailModel.moc"
