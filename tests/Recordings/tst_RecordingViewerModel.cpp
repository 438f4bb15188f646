/*
 * Drives the recording viewer's model against a fake runner and a test clock, from the first load
 * through live frames, notes, AI results, export, stopping and playback. ViewerFixture answers the
 * routes of one session from members that a test can change before or between requests, and the
 * tests then check both the model's state and the requests it sent. Work that returns a task is
 * awaited with QCoro::waitFor; what is started without one, such as start() or retryParts(), is
 * polled with QTRY checks. Timed behaviour, the playback steps and the stage's debounce, moves
 * when a test advances f.clock.
 */
#include "Recordings/RecordingViewerModel.h"
#include "RecordingsFixture.h"
#include "Shared/Outside.h"
#include "TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Ms = std::chrono::milliseconds;

namespace {

// Keeps the order of the frames, duplicates included, so comparing the result checks the sorting
// as well as the contents.
QList<qint64> viewerIndexes(const QList<RecordingFrame> &frames)
{
    QList<qint64> indexes;
    for (const RecordingFrame &frame : frames)
        indexes.append(frame.index);
    return indexes;
}

// Builds one reply page of keyboard events whose frame indexes run 0, 1, 2 in turn, continuing
// from the offset: viewerEvents(1000, 3) gives 1, 2, 0. The events carry no id. A count of 0 gives
// an empty list.
QByteArray viewerEvents(int from, int count)
{
    QByteArray list = R"({"events":[)";
    for (int i = 0; i < count; ++i)
        list += (i ? "," : "") + QByteArray(R"({"type":"keyboard","frameIndex":)")
            + QByteArray::number((from + i) % 3) + "}";
    return list + "]}";
}

// The viewer's routes for session "s/1": the session, frames, events, notes and AI results.
struct ViewerFixture : Test::RecordingsFixture
{
    // The routes below capture this and read these members when a request comes in, so a change
    // takes effect with the next request. It also means the fixture must stay where it was built.
    // Start and stop are one minute apart, and both totals differ from the other counts in play,
    // so a test can tell where a number came from.
    QByteArray session
        = R"({"session":{"id":"s/1","name":"Demo","status":"stopped","startedAt":"2026-01-01T00:00:00Z","stoppedAt":"2026-01-01T00:01:00Z","metadata":{"totalEvents":100,"totalFrames":3}}})";
    int sessionStatus = 200;
    // Out of order and with 12 twice, so that sorting and the handling of equal indexes both show.
    // One of the 12s has a timestamp; the other frames have none.
    QByteArray frameList
        = R"({"frames":[{"index":20},{"index":12,"timestamp":"2026-01-01T00:00:05Z"},{"index":12},{"index":0}]})";
    QHash<QString, QByteArray> eventPages; // by offset
    // The second note sits on frame 99, which the frame list doesn't have.
    QByteArray notes
        = R"({"annotations":[{"id":"n1","frameIndex":20,"text":"here"},{"id":"n2","frameIndex":99}]})";

    ViewerFixture()
    {
        // The slash in the id "s/1" is sent as %2F, so the id stays one part of the path. A route
        // with a bare slash would not match what the viewer asks for.
        const QString base = u"/api/recordings/s%2F1"_s;
        runner.route("GET", base,
            [this](const Test::FakeRequest &) { return Test::FakeResponse::json(session, sessionStatus); });
        runner.route("GET", base + u"/frames/list"_s,
            [this](const Test::FakeRequest &) { return Test::FakeResponse::json(frameList); });
        runner.route("GET", base + u"/events"_s, [this](const Test::FakeRequest &request) {
            // An offset with no page of its own gets an empty list, so unless a test fills
            // eventPages the events end with the first request.
            return Test::FakeResponse::json(
                eventPages.value(request.queryValue(u"offset"_s), R"({"events":[]})"));
        });
        runner.route("GET", base + u"/annotations"_s,
            [this](const Test::FakeRequest &) { return Test::FakeResponse::json(notes); });
        // Summary and suggestions are fixed replies, not members; a test that needs others sets
        // the route again.
        runner.route("GET", base + u"/summary"_s, Test::FakeResponse::json(R"({"summary":"<b>Typed</b>"})"));
        runner.route("GET", base + u"/suggestions"_s,
            Test::FakeResponse::json(R"({"suggestions":[{"id":"g","title":"Login"}]})"));
        // The red value is ten times the frame index, so one pixel tells which frame is shown:
        // frame 20 has red 200. Frames without an entry here, such as 7, have no image to send.
        for (int i : { 0, 5, 12, 20 })
            frames[QString::number(i)] = image(QColor(i * 10, 0, 0));
    }
    // Counts the GETs to one path below the session, such as "/summary"; requests made since the
    // last clearRequests() are what it sees.
    int gets(const QByteArray &tail) const { return count("GET", "/api/recordings/s%2F1" + tail); }
};

} // namespace

// In each test the fixture is declared before the viewer. Locals are destroyed in reverse order,
// so the viewer goes before the model it was given.
class tst_RecordingViewerModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Numbers and dates written through the default locale then come out the same on any machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void loadAllReadsEverythingAfterTheSession()
    {
        ViewerFixture f;
        f.makeReady();
        RecordingViewerModel viewer(*f.model, u"s/1"_s, RecordingsModel::LiveStats { 0, 120, 0 });
        // Before the load there is no session to name, so a general title and an empty subtitle
        // stand in.
        QCOMPARE(viewer.title(), u"Recording"_s);
        QVERIFY(viewer.subtitle().isEmpty());
        QCoro::waitFor(viewer.loadAll());
        QCOMPARE(viewer.title(), u"Demo"_s);
        // Sorted by index, stable: the two 12s keep the reply's order.
        QCOMPARE(viewerIndexes(viewer.frames()), (QList<qint64> { 0, 12, 12, 20 }));
        QCOMPARE(viewer.position(), 0); // a finished recording opens on its first frame
        QCOMPARE(viewer.annotations().size(), 2);
        // Markers are positions in the sorted list, not frame indexes: the note on frame 20 marks
        // position 3.
        QCOMPARE(viewer.noteMarkers(), QList<qint64> { 3 }); // the note of a missing frame gives nothing
        // The markup stays in the text as it came; it is neither stripped nor rendered here.
        QCOMPARE(viewer.summary(), std::optional(Outside(u"<b>Typed</b>"_s)));
        QCOMPARE(viewer.suggestions().first().title.wire(), u"Login"_s);
        QVERIFY(viewer.eventsExhausted());
        // The 120 comes from the live stats handed in, not from the 100 in the metadata, and 4 is
        // the number of listed frames, not the metadata's 3. The front part of the subtitle is
        // left unchecked.
        QVERIFY(viewer.subtitle().text().endsWith(u" · 1m 0s · 120 events · 4 frames"_s));
        QCOMPARE(viewer.frameLabel(), u"Frame 1 of 4"_s);
        viewer.seek(1);
        // The first 12 in the reply has the timestamp and, the sort being stable, lands at
        // position 1. A time follows its label, while frame 0, having none, ends after the count.
        QVERIFY(viewer.frameLabel().startsWith(u"Frame 2 of 4 · "_s));
    }

    void aFailedSessionLoadStartsNothingElse()
    {
        ViewerFixture f;
        f.sessionStatus = 404;
        f.session = R"({"error":"No such recording"})";
        f.makeReady();
        RecordingViewerModel viewer(*f.model, u"s/1"_s, std::nullopt);
        QCoro::waitFor(viewer.loadAll());
        // The reason is the runner's own text, so it is expected as wrapped outside text; a reason
        // of ours is compared through ShownText::ours, as in the next test.
        QCOMPARE(viewer.loadState(), LoadState::failed(Outside(u"No such recording"_s).wrapped()));
        QVERIFY(!viewer.session());
        // The one request is the session's: frames, events, notes and AI results wait for it to
        // succeed.
        QCOMPARE(f.runner.requestCount(), 1);
    }

    void aSessionWithoutItsRecordFailsTheLoad_data()
    {
        QTest::addColumn<QByteArray>("session");
        // All these replies come with status 200, so it is their content that has to fail the
        // load. A record of another id is refused too: showing it would put one recording's data
        // under another's name.
        QTest::newRow("no session") << QByteArray(R"({"id":"s/1"})");
        QTest::newRow("session without its id") << QByteArray(R"({"session":{"name":"Demo"}})");
        QTest::newRow("another session") << QByteArray(R"({"session":{"id":"s/2","name":"Demo"}})");
        QTest::newRow("id of true") << QByteArray(R"({"session":{"id":true,"name":"Demo"}})");
        QTest::newRow("session a list") << QByteArray(R"({"session":[]})");
    }

    void aSessionWithoutItsRecordFailsTheLoad()
    {
        QFETCH(QByteArray, session);
        ViewerFixture f;
        f.session = session;
        f.makeReady();
        RecordingViewerModel viewer(*f.model, u"s/1"_s, std::nullopt);
        QCoro::waitFor(viewer.loadAll());
        QCOMPARE(viewer.loadState(),
            LoadState::failed(ShownText::ours(u"The runner's reply couldn't be read."_s)));
        QVERIFY(!viewer.session());
        // No frames are asked for, just as after an error status.
        QCOMPARE(f.gets("/frames/list"), 0);
    }

    // The AI results are one part: a summary that isn't an object, or suggestions without their
    // list, name it and keep what was shown; a good read of both clears it.
    void aiResultsThatCantBeReadAreNamed()
    {
        ViewerFixture f;
        f.makeReady();
        const QString base = u"/api/recordings/s%2F1"_s;
        RecordingViewerModel viewer(*f.model, u"s/1"_s, std::nullopt);
        QCoro::waitFor(viewer.loadAll());
        QVERIFY(viewer.partsError().isEmpty());
        QCOMPARE(viewer.suggestions().size(), 1);
        // Sets the route again with a text where the list should be. The summary still reads well,
        // so the suggestions alone cause the error.
        f.runner.route(
            "GET", base + u"/suggestions"_s, Test::FakeResponse::json(R"({"suggestions":"none"})"));
        QCoro::waitFor(viewer.loadAI());
        QCOMPARE(viewer.partsError(), u"Couldn't load: AI results.\nThe runner's reply couldn't be read."_s);
        // A failed read leaves the earlier card in place; replacing it with nothing would look
        // like a reply without suggestions.
        QCOMPARE(viewer.suggestions().size(), 1); // kept
        f.runner.route("GET", base + u"/suggestions"_s, Test::FakeResponse::json(R"({"suggestions":[]})"));
        // Returns nothing to wait for, so the result is polled.
        viewer.retryParts();
        QTRY_VERIFY(viewer.partsError().isEmpty());
        // An empty list is a good answer and does replace the kept card, which tells it apart from
        // the failed read above.
        QVERIFY(viewer.suggestions().isEmpty());
        // One request each from loadAll(), loadAI() and the retry.
        QCOMPARE(f.gets("/suggestions"), 3);
    }

    // A summary or frames, events, notes or suggestions of the wrong shape are named, never read as
    // none: a summary of another type is not "No summary yet".
    void partsOfTheWrongShapeAreNamed_data()
    {
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("part");
        QTest::newRow("summary a list") << u"/summary"_s << QByteArray("[]") << u"AI results"_s;
        // None of these items is an object, and that makes the part unreadable. A single object
        // that lacks its index is another matter: it is skipped, as theRunnersFormsRead shows.
        QTest::newRow("suggestions of the wrong items")
            << u"/suggestions"_s << QByteArray(R"({"suggestions":[1,"two",null]})") << u"AI results"_s;
        QTest::newRow("suggestion id of true")
            << u"/suggestions"_s << QByteArray(R"({"suggestions":[{"id":true}]})") << u"AI results"_s;
        QTest::newRow("frames of the wrong items")
            << u"/frames/list"_s << QByteArray(R"({"frames":[1,"two",null]})") << u"frames"_s;
        QTest::newRow("notes as an object")
            << u"/annotations"_s << QByteArray(R"({"annotations":{}})") << u"notes"_s;
        QTest::newRow("events of the wrong items")
            << u"/events"_s << QByteArray(R"({"events":[1]})") << u"events"_s;
    }
    void partsOfTheWrongShapeAreNamed()
    {
        QFETCH(QString, tail);
        QFETCH(QByteArray, body);
        QFETCH(QString, part);
        ViewerFixture f;
        // Replaces the fixture's route for one part and leaves the others good, so the named part
        // can be traced to this reply.
        f.runner.route("GET", u"/api/recordings/s%2F1"_s + tail, Test::FakeResponse::json(body));
        f.makeReady();
        RecordingViewerModel viewer(*f.model, u"s/1"_s, std::nullopt);
        QCoro::waitFor(viewer.loadAll());
        QVERIFY2(viewer.partsError().text().contains(part), qPrintable(viewer.partsError().text()));
        QVERIFY(viewer.partsError().text().contains(u"The runner's reply couldn't be read."_s));
        QCOMPARE(viewer.loadState(), LoadState::loaded()); // the rest shows
        // Summary and suggestions share the name "AI results", but summaryError belongs to the
        // summary alone: bad suggestions leave it empty.
        if (tail == u"/summary") {
            QVERIFY(!viewer.summary());
            QCOMPARE(viewer.summaryError(), std::optional(u"The runner's reply couldn't be read."_s));
        } else {
            QVERIFY(!viewer.summaryError());
        }
    }

    // The runner's forms read: a status of 5 is its text, a summary of 5 or true its text and one of
    // another kind none; a frame whose index reads as no integer is left out, "12" and 12.9 are 12;
    // a note without its frame is on frame 0.
    void theRunnersFormsRead()
    {
        ViewerFixture f;
        f.session = R"({"session":{"id":"s/1","status":5}})";
        // Of the five, the empty object and "x" give no index and are left out; 0, "12" and 12.9
        // remain as 0, 12 and 12.
        f.frameList = R"({"frames":[{"index":0},{},{"index":"12"},{"index":12.9},{"index":"x"}]})";
        f.notes = R"({"annotations":[{"id":"n"}]})";
        f.makeReady();
        const QString summary = u"/api/recordings/s%2F1/summary"_s;
        f.runner.route("GET", summary, Test::FakeResponse::json(R"({"summary":5})"));
        RecordingViewerModel viewer(*f.model, u"s/1"_s, std::nullopt);
        QCoro::waitFor(viewer.loadAll());
        QCOMPARE(viewer.loadState(), LoadState::loaded());
        // Frames left out in this way are not an error, so no part is named.
        QVERIFY2(viewer.partsError().isEmpty(), qPrintable(viewer.partsError().text()));
        QCOMPARE(viewer.session()->status, u"5"_s);
        QCOMPARE(viewerIndexes(viewer.frames()), (QList<qint64> { 0, 12, 12 }));
        QCOMPARE(viewer.annotations().size(), 1);
        QCOMPARE(viewer.annotations().first().frameIndex, 0);
        QCOMPARE(viewer.summary(), std::optional(Outside(u"5"_s)));
        // Pairs a reply with the text it should give. In the second, the empty optional stands for
        // a summary that reads as none.
        for (const auto &[body, text] : { std::pair { R"({"summary":true})", std::optional(u"true"_s) },
                 std::pair { R"({"summary":{}})", std::optional<QString>() } }) {
            f.runner.route("GET", summary, Test::FakeResponse::json(body));
            QCoro::waitFor(viewer.loadAI());
            // "None" must not look like a failure: an object under "summary" clears the text
            // without setting an error, whereas a reply that is no object at all does set it.
            QVERIFY(!viewer.summaryError());
            QCOMPARE(viewer.summary().has_value(), text.has_value());
            if (text)
                QCOMPARE(viewer.summary()->wire(), *text);
        }
    }

    void eventsComeInPagesOfAThousand()
    {
        ViewerFixture f;
        // A full page of 1000 leaves open whether more follow, so the viewer isn't exhausted after
        // it. The second page has 3, fewer than a full one, and ends the list.
        f.eventPages[u"0"_s] = viewerEvents(0, 1000);
        f.eventPages[u"1000"_s] = viewerEvents(1000, 3);
        f.makeReady();
        RecordingViewerModel viewer(*f.model, u"s/1"_s, std::nullopt);
        QCoro::waitFor(viewer.loadAll());
        QCOMPARE(viewer.events().size(), 1000);
        QVERIFY(!viewer.eventsExhausted());
        // With false the next page is fetched, from offset 1000, and added to the events already
        // there.
        QCoro::waitFor(viewer.loadEvents(false));
        QCOMPARE(viewer.events().size(), 1003);
        // Ids count on across pages: the 1003rd event has id 1002, though the replies carry no
        // ids.
        QCOMPARE(viewer.events().last().id, 1002);
        QVERIFY(viewer.eventsExhausted());
        // Keyboard events on frames 0, 1, 2: frames 0 and 2 are not listed (index 1), 0 is at position 0.
        QList<qint64> markers = viewer.markers();
        // Sorted so the check doesn't hang on the order of the markers. Of the 1003 events 335 lie
        // on frame 0, yet its position appears once.
        std::sort(markers.begin(), markers.end());
        QCOMPARE(markers, QList<qint64> { 0 });
    }

    void liveFramesAreAppendedOnceAndFollowed()
    {
        ViewerFixture f;
        // These replacements match the exact text of the fixture's session, so a change of spacing
        // there would leave it stopped. The comma goes with the stop time, to keep the JSON valid.
        f.session.replace("\"stopped\"", "\"recording\"");
        f.session.replace(R"("stoppedAt":"2026-01-01T00:01:00Z",)", "");
        f.frameList = R"({"frames":[{"index":0},{"index":1}]})";
        f.makeReady();
        RecordingViewerModel viewer(*f.model, u"s/1"_s, std::nullopt);
        viewer.start();
        QTRY_COMPARE(viewer.frames().size(), 2);
        // A live recording opens at its end, where a finished one opens at 0.
        QCOMPARE(viewer.position(), 1); // live: on the last frame
        // The second 5 is a repeat and adds nothing. The 3 comes late and is put at the end, not
        // sorted in, so the list reads 0, 1, 5, 3.
        for (const char *index : { "5", "5", "3" })
            f.pushEvent(R"({"type":"recording_frame_captured","payload":{"sessionId":"s/1","frameIndex":)"
                + QByteArray(index) + "}}");
        // An event of another session must leave this viewer's frames alone.
        f.pushEvent(R"({"type":"recording_frame_captured","payload":{"sessionId":"other","frameIndex":9}})");
        QTRY_COMPARE(viewerIndexes(viewer.frames()), (QList<qint64> { 0, 1, 5, 3 }));
        // The position moved along with the new frames, from 1 to 3, without a seek.
        QCOMPARE(viewer.position(), 3);
        // The event brings no time of its own, so the frame is stamped from the model's clock.
        QCOMPARE(viewer.frames().last().timestamp, f.clock.now());

        // The stop: totals, a frame-list reload, then the AI results again 3 s later.
        f.session.replace("\"recording\"", "\"stopped\"");
        // From here on the counts cover just what the stop sets off.
        f.runner.clearRequests();
        f.pushEvent(R"({"type":"recording_stopped","payload":{"sessionId":"s/1","totalFrames":40}})");
        QTRY_COMPARE(viewer.session()->status, u"stopped"_s);
        // The 40 comes from the event's payload; the session fixture says 3.
        QCOMPARE(viewer.session()->totalFrames, 40);
        QTRY_COMPARE(viewer.frames().size(), 2); // the reloaded list replaces the live frames
        QCOMPARE(f.gets("/frames/list"), 1);
        // The list shrinks from four frames to two, so position 3 no longer exists and is pulled
        // back to the last one.
        QCOMPARE(viewer.position(), 1); // only kept in range now
        // The session fixture has no settings, which leaves autoAnalyze at its default, false.
        QCOMPARE(f.gets("/summary"), 0); // autoAnalyze is off
    }

    void notesAreAddedToTheFrameOnStageAndDeletedLocally()
    {
        ViewerFixture f;
        f.makeReady();
        RecordingViewerModel viewer(*f.model, u"s/1"_s, std::nullopt);
        QCoro::waitFor(viewer.loadAll());
        f.runner.clearRequests();
        QCoro::waitFor(viewer.addAnnotation(u" \n "_s)); // blank: nothing sent
        QCOMPARE(f.runner.requestCount(), 0);
        QCoro::waitFor(viewer.addAnnotation(u"  first\nline  "_s)); // frame 0, no timestamp
        // The ends are trimmed but the line break inside stays. Frame 0 has no timestamp, so the
        // member is left out instead of being sent empty.
        QCOMPARE(f.runner.requests().first().body, R"({"frameIndex":0,"text":"first\nline"})");
        QCOMPARE(f.count("POST", "/api/recordings/s%2F1/annotations"), 1);
        QCOMPARE(f.gets("/annotations"), 1); // then the notes are reloaded
        viewer.seek(1); // frame 12, with a timestamp
        QCoro::waitFor(viewer.addAnnotation(u"x"_s));
        QCOMPARE(f.runner.lastRequest().method, QByteArray("GET"));
        // The requests since the clear are POST, GET, POST, GET, as each added note is followed by
        // a reload; index 2 is the second POST.
        QVERIFY(f.runner.requests()[2].body.contains(R"("timestamp":"2026-01-01T00:00:05Z")"));

        // Notes list: by frame; the note of a missing frame does not move the stage.
        QCOMPARE(viewer.sortedNotes().first().id.key(), u"n1"_s);
        // The sort puts frame 20 before frame 99, so the last note is the one whose frame isn't
        // listed, and the stage stays at 1.
        viewer.openNote(viewer.sortedNotes().last()); // frame 99: not listed
        QCOMPARE(viewer.position(), 1);
        viewer.openNote(viewer.sortedNotes().first());
        // Frame 20 is at position 3.
        QCOMPARE(viewer.position(), 3);

        // Scripted replies are keyed by method and path. This one refuses the deletion, and the
        // note has to stay in the list.
        f.actions[u"DELETE /api/recordings/s%2F1/annotations/n1"_s]
            = Test::FakeResponse::json(R"({"error":"Locked"})", 423);
        QCoro::waitFor(viewer.deleteAnnotation(viewer.annotations().first()));
        QCOMPARE(viewer.actionError().value()->title, u"Couldn't delete the note"_s);
        QCOMPARE(viewer.annotations().size(), 2);
        f.actions.remove(u"DELETE /api/recordings/s%2F1/annotations/n1"_s);
        QCoro::waitFor(viewer.deleteAnnotation(viewer.annotations().first()));
        // The fixture still holds both notes, so one left proves that the viewer removed the note
        // itself and didn't reload the list.
        QCOMPARE(viewer.annotations().size(), 1);
        // The refused attempt and the accepted one both reached the runner.
        QCOMPARE(f.count("DELETE", "/api/recordings/s%2F1/annotations/n1"), 2);
    }

    void aiSummaryAnalysisAndSuggestions()
    {
        ViewerFixture f;
        const QString base = u"POST /api/recordings/s%2F1/"_s;
        f.makeReady();
        RecordingViewerModel viewer(*f.model, u"s/1"_s, std::nullopt);
        QCoro::waitFor(viewer.loadAll());
        QCOMPARE(viewer.summary(), std::optional(Outside(u"<b>Typed</b>"_s)));

        // A failed summary keeps the old text; a successful reply without a text, further down,
        // clears it.
        f.actions[base + u"summarize"_s] = Test::FakeResponse::json(R"({"error":"No model"})", 503);
        QCoro::waitFor(viewer.summarize());
        QCOMPARE(viewer.actionError().value()->title, u"Couldn't summarize the recording"_s);
        QCOMPARE(viewer.summary(), std::optional(Outside(u"<b>Typed</b>"_s))); // kept
        f.actions[base + u"summarize"_s] = Test::FakeResponse::json(R"({"ok":true})");
        QCoro::waitFor(viewer.summarize());
        QVERIFY(!viewer.summary()); // no text: cleared
        QVERIFY(!viewer.summarizing());

        // Analysis without a summary asks for it once; a failed analysis keeps the cards.
        f.actions[base + u"analyze"_s] = Test::FakeResponse::json(
            R"({"suggestions":[{"id":"x","title":"One"},{"id":"x","title":"Twin"},{"id":"y","status":"rejected"}]})");
        f.runner.clearRequests();
        QCoro::waitFor(viewer.analyze());
        // The summary was cleared above, so the analysis fetches it, and the fixture's route still
        // has the old text to give.
        QCOMPARE(f.gets("/summary"), 1);
        QCOMPARE(viewer.summary(), std::optional(Outside(u"<b>Typed</b>"_s)));
        // Three suggestions came and the rejected one is hidden; suggestions() still holds all
        // three.
        QCOMPARE(viewer.visibleSuggestions().size(), 2);
        f.runner.clearRequests();
        QCoro::waitFor(viewer.analyze());
        QCOMPARE(f.gets("/summary"), 0); // a summary exists now
        f.actions[base + u"analyze"_s] = Test::FakeResponse::json(R"({"error":"Busy"})", 500);
        QCoro::waitFor(viewer.analyze());
        QCOMPARE(viewer.actionError().value()->title, u"Analysis failed"_s);
        QCOMPARE(viewer.suggestions().size(), 3);

        // Marking: only the first of two with one id; a failure keeps the status.
        QCoro::waitFor(viewer.markSuggestion(viewer.suggestions().first(), u"rejected"_s));
        QCOMPARE(f.runner.lastRequest().body, R"({"status":"rejected"})");
        // Both "One" and "Twin" have the id "x". Had the status gone to each match, nothing would
        // be left to show.
        QCOMPARE(viewer.visibleSuggestions().size(), 1);
        QCOMPARE(viewer.visibleSuggestions().first().title.wire(), u"Twin"_s);
        f.actions[u"PATCH /api/recordings/s%2F1/suggestions/x"_s]
            = Test::FakeResponse::json(R"({"error":"No"})", 500);
        // Index 1 is the twin. The runner refuses, so its status stays and it remains visible.
        QCoro::waitFor(viewer.markSuggestion(viewer.suggestions()[1], u"rejected"_s));
        QCOMPARE(viewer.actionError().value()->title, u"Couldn't update the suggestion"_s);
        QCOMPARE(viewer.visibleSuggestions().size(), 1);
    }

    void exportWritesTheRunnersBytesWhereTheUserChose()
    {
        ViewerFixture f;
        // A captured title and typed text that a spreadsheet would run; numbers stay as they are.
        const QByteArray events = "at,kind,text\r\n-12,window,=HYPERLINK(\"http://x\")\r\n"
                                  "3.5,key,\"+cmd|' /C calc'!A0\"\r\n4,key,@SUM(A1)\n";
        // The file is requested from the runner under its plain name; the proposed name on disk is
        // built separately.
        f.actions[u"GET /api/recordings/s%2F1/export/events.csv"_s]
            = Test::FakeResponse::text(events, 200, "text/csv");
        f.actions[u"GET /api/recordings/s%2F1/export/report.md"_s]
            = Test::FakeResponse::text("=not a cell\n", 200, "text/markdown");
        f.makeReady();
        RecordingViewerModel viewer(*f.model, u"s/1"_s, std::nullopt);
        QTemporaryDir folder;
        QStringList proposed;
        const QString target = folder.filePath(u"out.csv"_s);
        // Takes the place of the save dialog: notes the proposed name and answers with a path. An
        // empty optional would mean the user cancelled.
        const auto chooseTarget = [&](const QString &name, const QString &) -> std::optional<QString> {
            proposed.append(name);
            return target;
        };
        QCoro::waitFor(viewer.exportFile(u"events.csv"_s, u"CSV files (*.csv)"_s, chooseTarget));
        QCOMPARE(proposed, QStringList { u"recording-s_1-events.csv"_s }); // the "/" cannot pick a folder
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Cells that start with =, + or @ get an apostrophe in front, inside the quotes where the
        // cell is quoted. -12 starts with a sign too, but is a number and stays. Line ends are
        // kept as they came, both CRLF and the last bare LF.
        QCOMPARE(written.readAll(),
            QByteArray("at,kind,text\r\n-12,window,'=HYPERLINK(\"http://x\")\r\n"
                       "3.5,key,\"'+cmd|' /C calc'!A0\"\r\n4,key,'@SUM(A1)\n"));
        QVERIFY(!viewer.actionError().value());
        // Other files are written as the runner sent them.
        QCoro::waitFor(viewer.exportFile(u"report.md"_s, {}, chooseTarget));
        // The second export went to the same path, so the file is opened afresh to read from its
        // start what is there now.
        written.close();
        QVERIFY(written.open(QIODevice::ReadOnly));
        // No apostrophe here although the line starts with =: the change is made for the CSV
        // alone. Nothing of the earlier export is left in the file.
        QCOMPARE(written.readAll(), QByteArray("=not a cell\n"));
        proposed.clear();

        // Cancelled: nothing written, nothing shown.
        QCoro::waitFor(viewer.exportFile(
            u"events.csv"_s, {}, [](const QString &, const QString &) { return std::optional<QString>(); }));
        // Cancelling is a choice, not a failure, so no error is set.
        QVERIFY(!viewer.actionError().value());

        // The runner failing: "Export failed" before any dialog.
        f.actions[u"GET /api/recordings/s%2F1/export/report.md"_s]
            = Test::FakeResponse::json(R"({"error":"No report"})", 500);
        proposed.clear();
        QCoro::waitFor(viewer.exportFile(u"report.md"_s, {}, chooseTarget));
        QVERIFY(viewer.actionError().value());
        QCOMPARE(viewer.actionError().value()->message, u"No report"_s);
        // The file is fetched before a place is asked for, so a refused download never gets as far
        // as the chooser. The list was cleared just before, to make this check count.
        QVERIFY(proposed.isEmpty());
        // A place that cannot be written (no such folder): "Export failed", no file.
        viewer.actionError().clear();
        // The parent folder doesn't exist, so the file can't be created. The earlier error was
        // cleared above, so the one found below belongs to this export.
        const QString nowhere = folder.filePath(u"missing/out.csv"_s);
        QCoro::waitFor(viewer.exportFile(u"events.csv"_s, {},
            [&](const QString &, const QString &) { return std::optional<QString>(nowhere); }));
        QVERIFY(viewer.actionError().value());
        QCOMPARE(viewer.actionError().value()->title, u"Export failed"_s);
        QVERIFY(!QFile::exists(nowhere));
    }

    void stopReplacesTheSessionAndRereads_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("alert");
        // When the reply carries the session, its status is shown. The plain route says
        // "analyzing" by then, so "stopped" can't have come from there.
        QTest::newRow("session in the reply") << QByteArray(R"({"session":{"id":"s/1","status":"stopped"}})")
                                              << 200 << u"stopped"_s << QString();
        // A reply without a session makes the viewer fetch it, and it finds "analyzing".
        QTest::newRow("no session: read again")
            << QByteArray(R"({"ok":true})") << 200 << u"analyzing"_s << QString();
        // After a refusal the session stays as it was, still recording, and the alert is set.
        QTest::newRow("refused") << QByteArray(R"({"error":"Busy"})") << 500 << u"recording"_s
                                 << u"Couldn't stop the recording"_s;
    }
    void stopReplacesTheSessionAndRereads()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, shown);
        QFETCH(QString, alert);
        ViewerFixture f;
        // The stop time stays in the fixture, and the session still counts as live below: the
        // status decides.
        f.session.replace("\"stopped\"", "\"recording\"");
        f.actions[u"POST /api/recordings/s%2F1/stop"_s] = Test::FakeResponse::json(reply, status);
        f.makeReady();
        RecordingViewerModel viewer(*f.model, u"s/1"_s, std::nullopt);
        QCoro::waitFor(viewer.loadAll());
        QVERIFY(viewer.isLive());
        // Changed after the load, so "analyzing" can appear just by reading the session a second
        // time.
        f.session.replace("\"recording\"", "\"analyzing\"");
        f.runner.clearRequests();
        QCoro::waitFor(viewer.stopRecording(*viewer.session()));
        QCOMPARE(viewer.session()->status, shown);
        QCOMPARE(viewer.actionError().value() ? viewer.actionError().value()->title : QString(), alert);
        // Frames are read again after a stop that worked, not after a refused one.
        QCOMPARE(f.gets("/frames/list"), alert.isEmpty() ? 1 : 0);
    }

    // A stop while a page of events loads reads the list again once that page is in.
    void stopDuringAnEventsPageRereadsAfterIt()
    {
        ViewerFixture f;
        f.session.replace("\"stopped\"", "\"recording\"");
        f.eventPages[u"0"_s] = viewerEvents(0, 1000);
        f.actions[u"POST /api/recordings/s%2F1/stop"_s]
            = Test::FakeResponse::json(R"({"session":{"id":"s/1","status":"stopped"}})");
        f.makeReady();
        // Replaces the fixture's events route: the page at offset 1000 is held open until the test
        // releases it, and other offsets get the current first page.
        f.runner.route("GET", u"/api/recordings/s%2F1/events"_s, [&](const Test::FakeRequest &request) {
            if (request.queryValue(u"offset"_s) == u"1000")
                return Test::FakeResponse::held();
            return Test::FakeResponse::json(f.eventPages.value(u"0"_s));
        });
        RecordingViewerModel viewer(*f.model, u"s/1"_s, std::nullopt);
        QCoro::waitFor(viewer.loadAll());
        QCOMPARE(viewer.events().size(), 1000);
        bool paged = false;
        // The coroutine reads its captures through the lambda, which must outlive it.
        auto pageLater = [&]() -> QCoro::Task<> {
            co_await viewer.loadEvents(false);
            paged = true;
        };
        // A QCoro task runs at once up to its first suspension, so the request is already on its
        // way; the task is kept to let it finish later.
        auto page = pageLater();
        // Makes sure the page is in flight before the stop. Without this wait the stop could come
        // first and there would be no overlap to test.
        QTRY_COMPARE(f.runner.heldCount(), 1);
        f.eventPages[u"0"_s] = viewerEvents(0, 7); // what the stopped recording kept
        // Has to finish while the page is still held; if stopping waited for that page, the test
        // would hang here.
        QCoro::waitFor(viewer.stopRecording(*viewer.session()));
        QVERIFY(f.runner.release(0, Test::FakeResponse::json(viewerEvents(1000, 3))));
        QTRY_VERIFY(paged);
        // Neither the old thousand nor the late page's three survive: 1003 here would mean the
        // list was never read again from the start.
        QTRY_COMPARE(viewer.events().size(), 7);
        QVERIFY(!viewer.loadingEvents());
    }

    void playIntervals_data()
    {
        QTest::addColumn<std::optional<double>>("rate");
        QTest::addColumn<double>("speed");
        QTest::addColumn<qint64>("ms");
        // The interval is 1000 ms divided by rate times speed: 1000 / (2 × 4) = 125. Without a
        // rate 1 frame per second is taken, and rates below 0.5 count as 0.5, so 0.2 gives 2000.
        QTest::newRow("2 fps at 4x") << std::optional<double>(2.0) << 4.0 << qint64(125);
        QTest::newRow("no frame rate") << std::optional<double>() << 1.0 << qint64(1000);
        QTest::newRow("0.2 counts as 0.5") << std::optional<double>(0.2) << 1.0 << qint64(2000);
        QTest::newRow("none at half speed") << std::optional<double>() << 0.5 << qint64(2000);
    }
    void playIntervals()
    {
        QFETCH(std::optional<double>, rate);
        QFETCH(double, speed);
        QFETCH(qint64, ms);
        QCOMPARE(RecordingViewerModel::playInterval(rate, speed), Ms(ms));
    }

    void playbackStepsOnTheClockAndStopsAtTheEnd()
    {
        ViewerFixture f;
        f.makeReady();
        RecordingViewerModel viewer(*f.model, u"s/1"_s, std::nullopt);
        QCoro::waitFor(viewer.loadAll());
        viewer.last();
        viewer.togglePlay(); // at the last frame: from the first
        QCOMPARE(viewer.position(), 0);
        QVERIFY(viewer.playing());
        // Playing and following a live recording would both move the position, so starting to play
        // ends the following.
        QVERIFY(!viewer.followLive());
        // The fixture's session has no frame rate, so a step is due after 1000 ms: nothing at 999,
        // one step with the next millisecond.
        f.clock.advance(999);
        QCOMPARE(viewer.position(), 0);
        f.clock.advance(1);
        QCOMPARE(viewer.position(), 1);
        // Advancing by two intervals at once makes two steps, from 1 to 3; none is lost.
        f.clock.advance(2000);
        QCOMPARE(viewer.position(), 3);
        f.clock.advance(1000);
        // The step due on the last frame ends the playback and leaves the position there; it
        // doesn't wrap around.
        QVERIFY(!viewer.playing());
        QCOMPARE(viewer.position(), 3);

        // Targets out of range are pulled to the nearest end: -5 to 0 and 99 to 3.
        viewer.seek(-5);
        QCOMPARE(viewer.position(), 0);
        viewer.seek(99);
        QCOMPARE(viewer.position(), 3);
        viewer.step(-1);
        QCOMPARE(viewer.position(), 2);
    }

    void theStageShowsTheCurrentFrameAfterTheDebounce()
    {
        ViewerFixture f;
        f.makeReady();
        RecordingViewerModel viewer(*f.model, u"s/1"_s, std::nullopt);
        QCoro::waitFor(viewer.loadAll());
        // Nothing is fetched until the clock moves, so runUntil advances it until an image is
        // there.
        QVERIFY(f.clock.runUntil([&] { return !viewer.image().isNull(); }));
        QCOMPARE(viewer.image().pixelColor(2, 2).red(), 0); // frame 0
        // Scrubbing past frames: only the one that stays 40 ms is fetched (plus neighbours).
        f.runner.clearRequests();
        viewer.seek(3);
        // Red 200 is the image of frame 20, the one at position 3.
        QVERIFY(f.clock.runUntil([&] { return viewer.image().pixelColor(2, 2).red() == 200; }, 2000, 10));
        // The image is asked for by frame index, 20, not by position, and once.
        QCOMPARE(f.gets("/frames/20"), 1);
        QVERIFY(!viewer.frameError());

        // A frame the runner cannot send: its index in the error.
        f.frameList = R"({"frames":[{"index":0},{"index":7}]})";
        // The new list has index 7, for which the fixture has no image.
        QCoro::waitFor(viewer.loadFrames(false));
        viewer.seek(1);
        QVERIFY(f.clock.runUntil([&] { return viewer.frameError().has_value(); }, 2000, 10));
        // The error holds the frame index, 7, not the position, 1.
        QCOMPARE(*viewer.frameError(), 7);
    }
};

PELORIN_TEST(tst_RecordingViewerModel)
#include "tst_RecordingViewerModel.moc"
