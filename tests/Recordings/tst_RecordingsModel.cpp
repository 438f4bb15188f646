/*
 * Runs RecordingsModel and RecordingThumbnails against a fake runner and checks both what they
 * show and what they send. A typical test sets the fixture's replies, makes it ready, awaits a
 * model call or pushes an event, then compares the model's state and the recorded requests.
 * RecordingsReady does the first load and forgets its requests, so tests built on it count only
 * what comes after. Effects that can't be awaited, such as those of pushed events, are polled with
 * QTRY macros. The fixture's clock is advanced by hand, so the search delay needs no real waiting.
 */
#include "Recordings/RecordingImages.h"
#include "Recordings/RecordingsModel.h"
#include "RecordingsFixture.h"
#include "Shared/Outside.h"
#include "TestRegistry.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using LiveStats = RecordingsModel::LiveStats;
using LiveMap = QHash<QString, LiveStats>;

namespace {

// Three sessions: "b" recording (listed first), "a" stopped with tags, "c" paused.
const QByteArray recordingsList = R"({"sessions":[
  {"id":"b","name":"Second","status":"recording","startedAt":"2026-01-01T00:00:00Z","tags":["work"],"metadata":{"totalEvents":5,"totalFrames":2}},
  {"id":"a","name":"First","status":"stopped","tags":["zeta","Alpha","work"]},
  {"id":"c","status":"paused"}
],"total":3})";

// Ids run on from the first number, so sessionsOf(190, 200) holds s190 to s389. The total is 450
// whatever the page holds, because it stands for the whole list and not for one page.
QByteArray sessionsOf(int from, int count)
{
    QByteArray list = R"({"sessions":[)";
    for (int i = from; i < from + count; ++i)
        list += (i > from ? "," : "") + QByteArray(R"({"id":"s)") + QByteArray::number(i) + R"("})";
    return list + R"(],"total":450})";
}

// Keeps the order of the rows, so comparing the result checks sorting and insertion as well as
// membership.
QStringList recordingIds(const QList<RecordingSession> &sessions)
{
    QStringList ids;
    for (const RecordingSession &s : sessions)
        ids.append(s.id.key());
    return ids;
}

// Joins the items unescaped and in their own order. A search for a space therefore shows as a bare
// space at the end, and a changed order fails the comparison.
QString queryText(const QList<HttpQueryItem> &items)
{
    QStringList parts;
    for (const HttpQueryItem &item : items)
        parts.append(item.name + u'=' + item.value);
    return parts.join(u'&');
}

// The page can be built from the fixture's model because a base is constructed before the members
// of the struct derived from it. The page is loaded here but not started; tests that push events
// call start() themselves.
struct RecordingsReady : Test::RecordingsFixture
{
    RecordingsModel page { *model };
    RecordingsReady(const QByteArray &initial = recordingsList)
    {
        // The reply has to be in place before the load asks for it. The requests are cleared last,
        // so that neither signing in nor this load is counted by a test.
        list = initial;
        makeReady();
        QCoro::waitFor(page.load());
        runner.clearRequests();
    }
};

} // namespace

class tst_RecordingsModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Tests compare formatted text such as "2.00 KiB", so the default locale is fixed before the
    // first of them runs and not left to the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    // Thumbnails are the runner account's: Ada's never serve Bob, who asks the runner for his own.
    void thumbnailsAreTheirAccountsOnly()
    {
        Test::RecordingsFixture f;
        f.thumbnails[u"s1"_s] = f.image(Qt::red);
        f.makeReady();
        RecordingThumbnails adas(f.model->supervisor(), f.model->auth());
        // The first call has no image yet and sets off the request; the retries below then poll
        // until it has landed. Polling must not ask again, which is why the count further down is
        // still 1.
        QVERIFY(adas.image(u"s1"_s, true).isNull());
        QTRY_VERIFY(!adas.image(u"s1"_s, true).isNull());
        RecordingThumbnails adasOtherList(f.model->supervisor(), f.model->auth());
        QVERIFY(!adasOtherList.image(u"s1"_s, true).isNull()); // one cache for the account
        QCOMPARE(f.count("GET", "/api/recordings/s1/thumbnail"), 1);

        // The token and the signed-in name both change to Bob's before his thumbnails are created.
        // The second request then proves that his list didn't get Ada's image from the shared
        // cache.
        f.auth().tokenBox()->setValue(u"bob-token"_s);
        f.auth().setState(RunnerAuth::State::signedIn(u"Bob"_s));
        RecordingThumbnails bobs(f.model->supervisor(), f.model->auth());
        QVERIFY(bobs.image(u"s1"_s, true).isNull());
        QTRY_COMPARE(f.count("GET", "/api/recordings/s1/thumbnail"), 2);
        QTRY_VERIFY(!bobs.image(u"s1"_s, true).isNull());
    }

    void loadReadsSessionsTotalAndKeepsListedSelection()
    {
        Test::RecordingsFixture f;
        f.list = recordingsList;
        f.makeReady();
        RecordingsModel page(*f.model);
        // The selection is set before anything is loaded. The load keeps "a", which the runner
        // lists, and drops "gone", so no later action can reach a recording that isn't there.
        page.setSelection({ u"a"_s, u"gone"_s });
        QCoro::waitFor(page.load());
        QCOMPARE(recordingIds(page.sessions()), (QStringList { u"b"_s, u"a"_s, u"c"_s }));
        QCOMPARE(page.total(), 3);
        QCOMPARE(page.selection(), QSet<QString> { u"a"_s });
        QCOMPARE(page.loadState(), LoadState::loaded());
        QCOMPARE(page.activeSession()->id.key(), u"b"_s); // first live one in list order
        // "work" is on both "b" and "a" but comes back once, and the tags are sorted, not in the
        // order of the rows.
        QCOMPARE(
            page.allTags(), (QList<Outside> { Outside(u"Alpha"_s), Outside(u"work"_s), Outside(u"zeta"_s) }));
        QCOMPARE(page.subtitle(), u"3 recordings"_s);

        // A status of 5 is its text, a total as text that total.
        f.list = R"({"sessions":[{"id":"x","status":5}],"total":"3"})";
        QCoro::waitFor(page.load());
        QCOMPARE(page.loadState(), LoadState::loaded());
        QCOMPARE(page.sessions().size(), 1);
        QCOMPARE(page.sessions()[0].status, u"5"_s);
        // The total is the runner's figure and not a count of rows: there is one row here and the
        // total is 3.
        QCOMPARE(page.total(), 3);

        f.list = R"({"sessions":[{"id":"x"},{}]})"; // no total: the count; no id: shown under one of ours
        QCoro::waitFor(page.load());
        QCOMPARE(page.total(), 2);
        QCOMPARE(page.remaining(), 0);
        // A session without a status reads as stopped. Neither row has one, so none is live and
        // there is no active session.
        QCOMPARE(page.sessions()[1].status, u"stopped"_s);
        QVERIFY(page.sessions()[1].id.isMade());
        QVERIFY(!page.activeSession());
        // Nothing names a row by an id of ours.
        f.runner.clearRequests();
        // The id is checked before anything is sent. Opening and updating both end in the same
        // alert, and the request count below stays 0.
        page.open(page.sessions()[1].id.key());
        QCOMPARE(page.actionError().value()->message, u"This item has no ID, so the request wasn't sent."_s);
        QCoro::waitFor(page.update(page.sessions()[1], JSONValue::object({ { u"isFavorite"_s, true } })));
        QCOMPARE(page.actionError().value()->message, u"This item has no ID, so the request wasn't sent."_s);
        QCOMPARE(f.count("PATCH", "/api/recordings/"), 0);
        QCOMPARE(f.runner.requestCount(), 0);
        // A list of the wrong shape fails the load and keeps the rows.
        for (const char *bad : { R"({"sessions":[{"id":"x"},5]})", R"({"sessions":[1,"two",null]})",
                 R"({"sessions":{}})", R"({"sessions":[{"id":true}]})" }) {
            // One bad entry spoils the list: in the first text "x" is fine, but the 5 beside it
            // fails the load. Half a list would otherwise replace the rows and make recordings
            // look deleted.
            f.list = bad;
            QCoro::waitFor(page.load());
            QCOMPARE(page.loadState(),
                LoadState::failed(ShownText::ours(u"The runner's reply couldn't be read."_s)));
            QCOMPARE(page.sessions().size(), 2);
        }
        // A list of the wrong shape is no list: it fails and keeps the rows, never reads as none.
        f.list = R"({"sessions":{"id":"x"},"total":1})";
        QCoro::waitFor(page.load());
        QCOMPARE(page.sessions().size(), 2);
        QCOMPARE(page.loadState(), LoadState::failed(RunnerError::unreadable().errorDescription()));
    }

    void failedLoadKeepsTheRows()
    {
        // Three rows are already loaded when the runner starts to fail. The runner's own error
        // text becomes the load state, while rows and total stay as they were.
        RecordingsReady f;
        f.listStatus = 500;
        QCoro::waitFor(f.page.load());
        QCOMPARE(f.page.loadState(), LoadState::failed(Outside(u"List broke"_s).wrapped()));
        QCOMPARE(f.page.sessions().size(), 3);
        QCOMPARE(f.page.total(), 3);
    }

    void queryCarriesOnlyTheFiltersSet_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("query");
        // The filter "all", in exactly this spelling, means no filter and is left out, as are an
        // empty search and an empty tag. The order of the items is fixed: page size, page, search,
        // filter, tag.
        QTest::newRow("nothing") << QString() << u"all"_s << QString() << u"pageSize=200&page=1"_s;
        QTest::newRow("a space is a search")
            << u" "_s << u"all"_s << QString() << u"pageSize=200&page=1&search= "_s;
        QTest::newRow("All is not all")
            << QString() << u"All"_s << QString() << u"pageSize=200&page=1&filter=All"_s;
        QTest::newRow("everything") << u"q"_s << u"favorites"_s << u"work"_s
                                    << u"pageSize=200&page=1&search=q&filter=favorites&tag=work"_s;
    }
    void queryCarriesOnlyTheFiltersSet()
    {
        QFETCH(QString, search);
        QFETCH(QString, filter);
        QFETCH(QString, tag);
        QFETCH(QString, query);
        // The fixture is never made ready, since query() only puts together what a load would ask
        // for.
        Test::RecordingsFixture f;
        RecordingsModel page(*f.model);
        page.setSearch(search);
        page.setFilter(filter);
        page.setTag(tag);
        QCOMPARE(queryText(page.query()), query);
    }

    void searchWaitsForTypingToStopOtherFiltersReloadAtOnce()
    {
        Test::RecordingsFixture f;
        f.list = recordingsList;
        f.makeReady();
        RecordingsModel page(*f.model);
        // Unlike load(), start() also sets the page to follow its filters, so the requests below
        // come from the setters alone.
        page.start();
        QTRY_COMPARE(f.listRequests().size(), 1);
        QTRY_COMPARE(page.loadState(), LoadState::loaded());
        // The second keystroke starts the wait anew. 400 ms have passed at the first check, but
        // only 200 since "se"; another 60 make it 260, and one request goes out with the last
        // text. A wait counted from "s" would already have fired.
        page.setSearch(u"s"_s);
        f.clock.advance(200);
        page.setSearch(u"se"_s);
        f.clock.advance(200);
        QCOMPARE(f.listRequests().size(), 1); // still typing
        f.clock.advance(60);
        QTRY_COMPARE(f.listRequests().size(), 2);
        QCOMPARE(f.listRequests().last().queryValue(u"search"_s), u"se"_s);
        // The search has to finish loading first, so that the next request can only come from
        // clearing the text.
        QTRY_COMPARE(page.loadState(), LoadState::loaded());
        page.setSearch(QString()); // clearing reloads at once
        QTRY_COMPARE(f.listRequests().size(), 3);
        // The clock isn't advanced here or for the cleared search, so a request that waited for
        // the delay would never come and the check would time out.
        page.setFilter(u"stopped"_s);
        QTRY_COMPARE(f.listRequests().size(), 4);
        QCOMPARE(f.listRequests().last().queryValue(u"filter"_s), u"stopped"_s);
    }

    void loadMoreAsksForTheNextPageAndDropsRepeats()
    {
        Test::RecordingsFixture f;
        // The next page follows from the rows held, as rows / 200 + 1 in whole numbers: 200 rows
        // ask for page 2, 390 for page 2 again, and 450 for page 3.
        f.list = sessionsOf(0, 200);
        f.pages[u"2"_s] = sessionsOf(190, 200); // ten repeats
        f.pages[u"3"_s] = R"({"sessions":[{"id":"s1"}]})";
        f.makeReady();
        RecordingsModel page(*f.model);
        QCoro::waitFor(page.load());
        QCOMPARE(page.remaining(), 250);
        QCoro::waitFor(page.loadMore());
        QCOMPARE(f.listRequests().last().queryValue(u"page"_s), u"2"_s);
        // Page 2 brings s190 to s389, and the ten ids up to s199 are already listed: 200 + 190 =
        // 390. A recording added on the runner between two requests shifts the pages in just this
        // way.
        QCOMPARE(page.sessions().size(), 390);
        QCOMPARE(page.sessions().last().id.key(), u"s389"_s);
        // With 390 rows the model is still inside page 2, so that page gets new content for the
        // second request. Counting calls instead of rows would go on to page 3 and miss these
        // sixty.
        f.pages[u"2"_s] = sessionsOf(390, 60); // 450 loaded after this
        QCoro::waitFor(page.loadMore());
        QCOMPARE(page.sessions().size(), 450);
        // Nothing remains by the total, yet the call still asks the runner.
        QCoro::waitFor(page.loadMore());
        QCOMPARE(f.listRequests().last().queryValue(u"page"_s), u"3"_s);
        QCOMPARE(page.sessions().size(), 450); // only a repeat
        QCOMPARE(page.total(), 450); // no total: kept
        // A page without its list is no last page: it says so and adds nothing.
        f.pages[u"3"_s] = R"({"sessions":{"id":"s1"}})";
        // This failure goes to listError and leaves the rows usable. U+2068 and U+2069 around the
        // runner's text are Unicode isolates, which keep its writing direction from disturbing the
        // sentence.
        QCoro::waitFor(page.loadMore());
        QCOMPARE(page.sessions().size(), 450);
        QCOMPARE(page.listError(),
            std::optional(
                u"Couldn't load more recordings. \u2068The runner's reply couldn't be read.\u2069"_s));
    }

    // A page asked for under one filter is dropped once the filter changed: its rows are not of the
    // list shown, and a select-all then delete would reach them.
    void loadMoreOfAnOldFilterIsDropped()
    {
        Test::RecordingsFixture f;
        f.list = sessionsOf(0, 200);
        f.makeReady();
        // Page 2 is held open while first pages are answered at once. That forces the order the
        // test needs: the list of the new filter arrives before the page asked for under the old
        // one.
        f.runner.route("GET", u"/api/recordings"_s, [&](const Test::FakeRequest &request) {
            if (request.queryValue(u"page"_s) == u"2")
                return Test::FakeResponse::held();
            return Test::FakeResponse::json(request.queryValue(u"filter"_s) == u"stopped"
                    ? QByteArray(R"({"sessions":[{"id":"t1","status":"stopped"}],"total":1})")
                    : f.list);
        });
        RecordingsModel page(*f.model);
        page.start();
        QTRY_COMPARE(page.loadState(), LoadState::loaded());
        QCOMPARE(page.sessions().size(), 200);
        bool done = false;
        // The coroutine reads its captures through the lambda, which must outlive it.
        auto moreLater = [&]() -> QCoro::Task<> {
            co_await page.loadMore();
            done = true;
        };
        // A QCoro task runs as soon as it is called, up to its first real wait. The request is
        // therefore under way while the test goes on to change the filter.
        auto more = moreLater();
        // The filter may change only once the page has been asked for; earlier, there would be no
        // old page to drop.
        QTRY_COMPARE(f.runner.heldCount(), 1);
        page.setFilter(u"stopped"_s);
        QTRY_COMPARE(recordingIds(page.sessions()), QStringList { u"t1"_s });
        QVERIFY(f.runner.release(0, Test::FakeResponse::json(sessionsOf(200, 200))));
        // The late page must have been handled before the rows are compared. Without this wait the
        // checks below could pass just because it hadn't arrived yet.
        QTRY_VERIFY(done);
        QCOMPARE(recordingIds(page.sessions()), QStringList { u"t1"_s });
        // The late page carries a total of 450, which must be dropped along with its rows.
        QCOMPARE(page.total(), 1);
    }

    // A Load More started after a filter change, before the new list answered, would count its page
    // from the old list: it is dropped, whichever answer comes first.
    void loadMoreBeforeTheNewListAnswersIsDropped()
    {
        Test::RecordingsFixture f;
        f.list = sessionsOf(0, 200);
        f.makeReady();
        RecordingsModel page(*f.model);
        page.start();
        QTRY_COMPARE(page.loadState(), LoadState::loaded());
        // The route reads this flag by reference at each request, so clearing it later lets the
        // same route answer at once.
        bool holdStopped = true;
        f.runner.route("GET", u"/api/recordings"_s, [&](const Test::FakeRequest &request) {
            if (request.queryValue(u"filter"_s) != u"stopped")
                return Test::FakeResponse::json(f.list);
            if (holdStopped)
                return Test::FakeResponse::held();
            return Test::FakeResponse::json(R"({"sessions":[{"id":"t201","status":"stopped"}],"total":202})");
        });
        // The filter has changed but its list is held, so the model still shows the 200 rows of
        // the old one. A page number worked out now would be 200 / 200 + 1 = 2, which means
        // nothing for the new list.
        page.setFilter(u"stopped"_s);
        QTRY_COMPARE(f.runner.heldCount(), 1); // the new list
        bool done = false;
        auto moreLater = [&]() -> QCoro::Task<> {
            co_await page.loadMore();
            done = true;
        };
        auto more = moreLater();
        // The new list answers first, then the page, if one was asked for.
        QVERIFY(f.runner.release(
            0, Test::FakeResponse::json(R"({"sessions":[{"id":"t1","status":"stopped"}],"total":202})")));
        QTRY_COMPARE(recordingIds(page.sessions()), QStringList { u"t1"_s });
        // Holds whether loadMore sends nothing or sends a page that is dropped later. If a second
        // request was made, it is answered with s200, which must not show up beside "t1".
        if (f.runner.heldCount() == 2) // released ones stay counted
            QVERIFY(f.runner.release(1, Test::FakeResponse::json(sessionsOf(200, 1))));
        QTRY_VERIFY(done);
        QCOMPARE(recordingIds(page.sessions()), QStringList { u"t1"_s });

        // The list of the new filter takes Load More again.
        holdStopped = false;
        // Dropping one Load More must not block the next. With the new list in place its row is
        // appended after "t1".
        QCoro::waitFor(page.loadMore());
        QCOMPARE(recordingIds(page.sessions()), (QStringList { u"t1"_s, u"t201"_s }));
    }

    void storageTextAndFailures()
    {
        Test::RecordingsFixture f;
        f.makeReady();
        RecordingsModel page(*f.model);
        // The first failure comes before any success, so there is no earlier figure to fall back
        // on and the label stays away.
        f.storageStatus = 500;
        QCoro::waitFor(page.loadStorage());
        QVERIFY(!page.storageText()); // never loaded: no label
        f.storageStatus = 200;
        QCoro::waitFor(page.loadStorage());
        // 2048 bytes are 2 KiB, in units of 1024.
        QCOMPARE(*page.storageText(), u"2.00 KiB on disk · 3 sessions"_s);
        // Figures as the runner writes them: a count as text is that count; left out, 0.
        f.storage = R"({"totalBytes":"2048","sessionCount":"7"})";
        QCoro::waitFor(page.loadStorage());
        QCOMPARE(*page.storageText(), u"2.00 KiB on disk · 7 sessions"_s);
        QVERIFY(!page.listError());
        f.storage = "{}";
        QCoro::waitFor(page.loadStorage());
        QCOMPARE(*page.storageText(), u"0 bytes on disk · 0 sessions"_s);
        QVERIFY(!page.listError());
        // 1e300 is a valid JSON number but far beyond a 64-bit integer. Only the end of the label
        // is compared: the text still has to be made, and the session count must survive the
        // oversized neighbour.
        f.storage = R"({"totalBytes":1e300,"sessionCount":7})";
        QCoro::waitFor(page.loadStorage());
        QVERIFY(page.storageText()->endsWith(u" on disk · 7 sessions"_s));
        // The label keeps the last known figures while listError tells of the failure, so the user
        // sees old numbers together with the reason they are old.
        f.storageStatus = 500;
        QCoro::waitFor(page.loadStorage());
        QVERIFY(page.storageText()->endsWith(u"7 sessions"_s)); // last known kept
        QVERIFY(page.listError());
        QVERIFY2(page.listError()->text().startsWith(u"Couldn't load: Disk use.\n"_s),
            qPrintable(page.listError()->text()));
        // The list loading after the failure, as it may at open, doesn't end it.
        QCoro::waitFor(page.load());
        QCOMPARE(page.loadState(), LoadState::loaded());
        QVERIFY(page.listError());
        // A reply that isn't the usage is a failure too.
        f.storageStatus = 200;
        // The status is 200, but an array is no usage object. An empty object did count as zero
        // above, so it is the shape that decides here and not the missing figures.
        f.storage = "[]";
        QCoro::waitFor(page.loadStorage());
        QVERIFY(page.storageText()->endsWith(u"7 sessions"_s));
        QCOMPARE(page.listError(),
            std::optional(u"Couldn't load: Disk use.\nThe runner's reply couldn't be read."_s));
        QCOMPARE(page.loadState(), LoadState::loaded());
        // Only a good reply about disk use ends the disk use error, and zeros are a good reply.
        f.storage = R"({"totalBytes":0,"sessionCount":0})";
        QCoro::waitFor(page.loadStorage());
        QVERIFY(!page.listError());
    }

    // Each row: the events pushed, then the live counters, the warning and the status of "a".
    void liveEvents_data()
    {
        QTest::addColumn<QList<QByteArray>>("events");
        QTest::addColumn<LiveMap>("live");
        QTest::addColumn<QString>("warning");
        using Events = QList<QByteArray>;
        using Live = LiveMap;
        // Each event fills its own counter and leaves the other two alone. Frame indexes start at
        // 0, so index 12 means 13 frames; numbers written as text, "12.5" and "12", are read as
        // numbers.
        QTest::newRow("tick, events, frame")
            << Events { R"({"type":"recording_tick","payload":{"sessionId":"b","elapsed":"12.5"}})",
                   R"({"type":"recording_event_captured","payload":{"sessionId":"b","totalEvents":40}})",
                   R"({"type":"recording_frame_captured","payload":{"sessionId":"b","frameIndex":"12"}})" }
            << Live { { u"b"_s, LiveStats { 12.5, 40, 13 } } } << QString();
        // A tick without a value still makes an entry for "b", with zeros. The frame event for "z"
        // has no index and must not make one.
        QTest::newRow("missing values read as zero; a frame without index changes nothing")
            << Events { R"({"type":"recording_tick","payload":{"sessionId":"b"}})",
                   R"({"type":"recording_event_captured","payload":{"sessionId":"b"}})",
                   R"({"type":"recording_frame_captured","payload":{"sessionId":"z"}})" }
            << Live { { u"b"_s, LiveStats {} } } << QString();
        // An id sent as a number is filed under its text, "42". Frame 0 counts as one frame, so a
        // zero index is not the same as a missing one.
        QTest::newRow("numeric id, frame 0")
            << Events { R"({"type":"recording_frame_captured","payload":{"sessionId":42,"frameIndex":0}})" }
            << Live { { u"42"_s, LiveStats { 0, 0, 1 } } } << QString();
        // None of these may leave a trace: no session id, a payload that isn't an object, a
        // warning without an id, and types the page doesn't know.
        QTest::newRow("ignored shapes") << Events { R"({"type":"recording_tick","payload":{}})",
            R"({"type":"recording_tick","payload":[1]})",
            R"({"type":"recording_permission_warning","payload":{"message":"no id"}})",
            R"({"type":"recording_unknown","payload":{"sessionId":"b"}})",
            R"({"type":"run_tick","payload":{"sessionId":"b","elapsed":3}})" }
                                        << Live {} << QString();
        // Without a message of the runner's the page supplies its own sentence. A warning makes no
        // live entry, even though it names a session.
        QTest::newRow("warning without message")
            << Events { R"({"type":"recording_permission_warning","payload":{"sessionId":"b"}})" } << Live {}
            << u"Screen Recording permission is missing, so frames can't be captured."_s;
        // The message is kept exactly as sent, with its markup as plain characters; wire() below
        // reads it back unchanged.
        QTest::newRow("warning with message") << Events {
            R"({"type":"recording_permission_warning","payload":{"sessionId":"b","message":"<b>Denied</b>"}})"
        } << Live {} << u"<b>Denied</b>"_s;
    }
    void liveEvents()
    {
        QFETCH(QList<QByteArray>, events);
        QFETCH(LiveMap, live);
        QFETCH(QString, warning);
        RecordingsReady f;
        f.page.start();
        QTRY_COMPARE(f.page.loadState(), LoadState::loaded());
        for (const QByteArray &event : events)
            f.pushEvent(event);
        // A marker event after the others: once it lands, every earlier event has been handled.
        f.pushEvent(R"({"type":"recording_tick","payload":{"sessionId":"marker"}})");
        QTRY_VERIFY(f.page.live().contains(u"marker"_s));
        QHash<QString, LiveStats> seen = f.page.live();
        // The marker has done its work and would otherwise count as a surplus entry in the
        // comparison.
        seen.remove(u"marker"_s);
        QCOMPARE(seen, live);
        // No warning at all compares as empty text, which is how the rows above write it.
        QCOMPARE(f.page.permissionWarning().value_or(Outside()).wire(), warning);
        QCOMPARE(f.page.find(u"a"_s)->status, u"stopped"_s);
    }

    void stoppedEventMarksTheRowAndRefreshesDiskUse()
    {
        RecordingsReady f;
        f.page.start();
        QTRY_COMPARE(f.page.loadState(), LoadState::loaded());
        // The live entry has to exist first; otherwise finding it gone after the stop would prove
        // nothing.
        f.pushEvent(R"({"type":"recording_tick","payload":{"sessionId":"b","elapsed":4}})");
        QTRY_VERIFY(f.page.live().contains(u"b"_s));
        f.runner.clearRequests();
        // The event carries a new event count, as text, but no frame count. The first is taken
        // over as 9, and the stored 2 frames must not fall to zero.
        f.pushEvent(R"({"type":"recording_stopped","payload":{"sessionId":"b","totalEvents":"9"}})");
        QTRY_COMPARE(f.page.find(u"b"_s)->status, u"stopped"_s);
        const RecordingSession &b = *f.page.find(u"b"_s);
        // The event brings no stop time, so the model's clock gives it. The fixture's clock stands
        // still, which makes an exact comparison possible.
        QCOMPARE(b.stoppedAt, f.clock.now());
        QCOMPARE(b.totalEvents, 9);
        QCOMPARE(b.totalFrames, 2); // kept
        QVERIFY(f.page.live().isEmpty());
        QTRY_COMPARE(f.count("GET", "/api/recordings/storage-usage"), 1);
        QCOMPARE(f.page.activeSession()->id.key(), u"c"_s); // the banner moves to the next live one

        // Started: a listed id sends nothing, an unknown one reloads.
        f.pushEvent(R"({"type":"recording_started","payload":{"sessionId":"a"}})");
        f.pushEvent(R"({"type":"recording_started","payload":{"sessionId":"new"}})");
        // Stopping asked only for disk use, and "a" is already listed, so the single list request
        // belongs to "new". A second one would mean that a known id reloads as well.
        QTRY_COMPARE(f.listRequests().size(), 1);
    }

    void startInsertsTheSessionFirst_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("reloads");
        // A usable session in the reply goes straight to the front without a reload: three
        // recordings become four.
        QTest::newRow("new") << QByteArray(R"({"session":{"id":"n","status":"recording"}})")
                             << QStringList { u"n"_s, u"b"_s, u"a"_s, u"c"_s } << qint64(4) << 0;
        // "a" moves from second place to the front and isn't shown twice.
        QTest::newRow("already listed") << QByteArray(R"({"session":{"id":"a","status":"recording"}})")
                                        << QStringList { u"a"_s, u"b"_s, u"c"_s } << qint64(4) << 0;
        // The start itself succeeded, so a reply without a usable session is no error. The list is
        // loaded again, and the runner's order and total of 3 apply.
        QTest::newRow("no session: reload")
            << QByteArray(R"({"ok":true})") << QStringList { u"b"_s, u"a"_s, u"c"_s } << qint64(3) << 1;
        QTest::newRow("session without id: reload")
            << QByteArray(R"({"session":{"status":"x"}})") << QStringList { u"b"_s, u"a"_s, u"c"_s }
            << qint64(3) << 1;
        // The session is read as the runner writes it: a flag as a word is still the new row.
        QTest::newRow("lenient values") << QByteArray(R"({"session":{"id":"n","isFavorite":"yes"}})")
                                        << QStringList { u"n"_s, u"b"_s, u"a"_s, u"c"_s } << qint64(4) << 0;
        QTest::newRow("not an object: reload")
            << QByteArray(R"([1])") << QStringList { u"b"_s, u"a"_s, u"c"_s } << qint64(3) << 1;
    }
    void startInsertsTheSessionFirst()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, ids);
        QFETCH(qint64, total);
        QFETCH(int, reloads);
        RecordingsReady f;
        f.actions[u"POST /api/recordings/start"_s] = Test::FakeResponse::json(reply);
        // An earlier permission warning is about an earlier recording, and a successful start has
        // to clear it.
        f.page.setPermissionWarning(Outside(u"old"_s));
        JSONValue settings = JSONValue::object({ { u"frameRate"_s, JSONValue::number(1.5) } });
        const std::optional<ShownText> error
            = QCoro::waitFor(f.page.startRecording(u"Demo"_s, u"manual"_s, settings));
        // No value means success; a failed start returns its text here.
        QVERIFY(!error);
        QCOMPARE(recordingIds(f.page.sessions()), ids);
        QCOMPARE(f.page.total(), total);
        QVERIFY(!f.page.permissionWarning());
        QCOMPARE(f.listRequests().size(), reloads);
        // The first request is the start, and a reload may follow it. The body is compared as
        // text, so the order of its keys and the form of 1.5 matter too.
        QCOMPARE(f.runner.requests().first().body,
            R"({"name":"Demo","mode":"manual","settings":{"frameRate":1.5}})");
    }

    void startFailureReturnsTheDescription()
    {
        // The caller gets the runner's own words as the result and can show them where the
        // recording was being set up. No row is added.
        RecordingsReady f;
        f.actions[u"POST /api/recordings/start"_s]
            = Test::FakeResponse::json(R"({"error":"No permission"})", 403);
        const auto error = QCoro::waitFor(f.page.startRecording(u"x"_s, u"manual"_s, JSONValue::object({})));
        QCOMPARE(error, u"No permission"_s);
        QCOMPARE(f.page.sessions().size(), 3);
    }

    void updatesReplaceTheRowTheyWereAskedFor()
    {
        RecordingsReady f;
        // A copy, because the row in the model is replaced by each reply. The copy goes on showing
        // "a" as it was first listed.
        const RecordingSession a = *f.page.find(u"a"_s);
        f.actions[u"PATCH /api/recordings/a"_s]
            = Test::FakeResponse::json(R"({"session":{"id":"a","name":"Renamed","isFavorite":true}})");
        // Tabs, spaces and the no-break space U+00A0 are trimmed from both ends before the name is
        // sent. The call isn't awaited, so the new name is polled for.
        f.page.rename(a, u"\t Renamed \u00a0"_s);
        QTRY_COMPARE(f.page.find(u"a"_s)->name, std::optional(Outside(u"Renamed"_s)));
        QCOMPARE(f.runner.lastRequest().body, R"({"name":"Renamed"})");
        // The new value comes from the session passed in. The row is already a favourite after the
        // last reply, but the copy is not, so true is sent again.
        f.page.toggleFavorite(a);
        QTRY_COMPARE(f.count("PATCH", "/api/recordings/a"), 2);
        QCOMPARE(f.runner.lastRequest().body, R"({"isFavorite":true})");
        f.page.setTags(a, u"b, a,,a , "_s);
        QTRY_COMPARE(f.count("PATCH", "/api/recordings/a"), 3);
        QCOMPARE(f.runner.lastRequest().body, R"({"tags":["a","b"]})");

        f.actions[u"PATCH /api/recordings/a"_s] = Test::FakeResponse::json(R"({"error":"Locked"})", 409);
        // A refused update raises an alert with the runner's reason and leaves the row alone: the
        // name is still the one from the last successful reply.
        QCoro::waitFor(f.page.update(a, JSONValue::object({ { u"name"_s, u""_s } })));
        QCOMPARE(f.page.actionError().value()->title, u"Couldn't update the recording"_s);
        QCOMPARE(f.page.actionError().value()->message, u"Locked"_s);
        QCOMPARE(f.page.find(u"a"_s)->name, std::optional(Outside(u"Renamed"_s)));
    }

    void tagListRules()
    {
        // The text is split at commas, each part is trimmed, empty parts and repeats are dropped,
        // and the rest is sorted.
        QCOMPARE(RecordingsModel::tagList(u"b, a,,a , "_s), (QStringList { u"a"_s, u"b"_s }));
        QCOMPARE(RecordingsModel::tagList(u"  "_s), QStringList {});
        // Case matters, both for repeats and for order: "B" and "b" are two tags, and capitals
        // sort before small letters. The wide space U+3000 is trimmed like any other.
        QCOMPARE(RecordingsModel::tagList(u"b,B,\u3000a\t"_s), (QStringList { u"B"_s, u"a"_s, u"b"_s }));
    }

    void deleteGoesOnAfterFailuresAndCountsThem_data()
    {
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QString>("title");
        QTest::newRow("two of three fail")
            << QStringList { u"a"_s, u"c"_s } << u"Couldn't delete 2 recordings"_s;
        QTest::newRow("one of three fails") << QStringList { u"c"_s } << u"Couldn't delete a recording"_s;
        QTest::newRow("none fails") << QStringList {} << QString();
    }
    void deleteGoesOnAfterFailuresAndCountsThem()
    {
        QFETCH(QStringList, failing);
        QFETCH(QString, title);
        RecordingsReady f;
        // The reason names the id, so the check at the end can tell which recording each line of
        // the alert is about.
        for (const QString &id : failing)
            f.actions[u"DELETE /api/recordings/"_s + id]
                = Test::FakeResponse::json("{\"error\":\"Busy " + id.toUtf8() + "\"}", 500);
        f.page.setSelection({ u"a"_s, u"b"_s, u"c"_s, u"kept"_s });
        // The slash in the last id has to be sent as %2F. Left as it is, it would split the id
        // into two path segments and the request would address something else.
        QCoro::waitFor(f.page.remove({ u"a"_s, u"c"_s, u"x/.."_s }));
        QCOMPARE(f.count("DELETE", "/api/recordings/a") + f.count("DELETE", "/api/recordings/c")
                + f.count("DELETE", "/api/recordings/x%2F.."),
            3);
        // "a" and "c" leave the selection even where deleting them failed and the reload still
        // lists them. "kept" goes because it isn't listed, which leaves "b".
        QCOMPARE(f.page.selection(), QSet<QString> { u"b"_s }); // after the reload, only listed ids
        // One reload and one disk use request follow the whole batch, not one for each recording.
        QCOMPARE(f.listRequests().size(), 1);
        QCOMPARE(f.count("GET", "/api/recordings/storage-usage"), 1);
        QCOMPARE(f.page.actionError().value() ? f.page.actionError().value()->title : QString(), title);
        // One line per recording that stayed, with its reason.
        if (!failing.isEmpty())
            QCOMPARE(f.page.actionError().value()->message.text().split(u'\n').size(), failing.size());
        for (const QString &id : failing)
            QVERIFY(f.page.actionError().value()->message.text().contains(u" stayed: \u2068Busy "_s + id));
    }

    void cleanupReportsWhenNothingWasDeleted_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("title");
        QTest::newRow("0") << QByteArray(R"({"deleted":0})") << u"Nothing to clean up"_s;
        // A reply without the figure counts as 0 deleted, so the user still hears that nothing
        // happened.
        QTest::newRow("absent") << QByteArray(R"({})") << u"Nothing to clean up"_s;
        QTest::newRow("4") << QByteArray(R"({"deleted":4})") << QString();
    }
    void cleanupReportsWhenNothingWasDeleted()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, title);
        RecordingsReady f;
        f.actions[u"POST /api/recordings/cleanup"_s] = Test::FakeResponse::json(reply);
        QCoro::waitFor(f.page.cleanup());
        QCOMPARE(f.runner.requests().first().body, R"({"maxAgeDays":30})");
        // List and disk use are loaded again after any successful cleanup, even when nothing was
        // deleted.
        QCOMPARE(f.listRequests().size(), 1);
        QCOMPARE(f.count("GET", "/api/recordings/storage-usage"), 1);
        QCOMPARE(f.page.actionError().value() ? f.page.actionError().value()->title : QString(), title);

        // The alert and the requests of the first half are cleared, so the checks below see only
        // the failing call.
        f.page.actionError().clear();
        f.runner.clearRequests();
        f.actions[u"POST /api/recordings/cleanup"_s] = Test::FakeResponse::json(R"({"error":"Disk"})", 500);
        QCoro::waitFor(f.page.cleanup());
        QCOMPARE(f.page.actionError().value()->title, u"Couldn't clean up recordings"_s);
        // A failed cleanup changed nothing the page knows of, so it raises the alert without a
        // reload.
        QCOMPARE(f.listRequests().size(), 0);
    }

    void controlOutcomes()
    {
        RecordingsReady f;
        f.page.start();
        QTRY_COMPARE(f.page.loadState(), LoadState::loaded());
        f.pushEvent(R"({"type":"recording_tick","payload":{"sessionId":"b","elapsed":4}})");
        QTRY_VERIFY(f.page.live().contains(u"b"_s));
        f.runner.clearRequests();
        // A copy again, since pausing, the reload and stopping all replace the row while the test
        // goes on using it.
        const RecordingSession b = *f.page.find(u"b"_s);

        // Pause: the row takes the reply, live counters stay.
        f.actions[u"POST /api/recordings/b/pause"_s]
            = Test::FakeResponse::json(R"({"session":{"id":"b","status":"paused"}})");
        QSignalSpy busy(&f.page, &RecordingsModel::busyChanged);
        QCoro::waitFor(f.page.control(b, u"pause"_s));
        // Once when the call begins and once when it ends.
        QCOMPARE(busy.count(), 2);
        QCOMPARE(f.page.find(u"b"_s)->status, u"paused"_s);
        // A paused recording can go on, so its counters stay; only stopping removes them, as
        // checked further down.
        QVERIFY(f.page.live().contains(u"b"_s));
        QCOMPARE(f.runner.lastRequest().body, "{}");

        // Resume fails: an alert, a reload, not busy.
        f.actions[u"POST /api/recordings/b/resume"_s] = Test::FakeResponse::json(R"({"error":"Gone"})", 500);
        QCoro::waitFor(f.page.control(b, u"resume"_s));
        QCOMPARE(f.page.actionError().value()->title, u"Couldn't resume the recording"_s);
        // After a failure the true state on the runner is unknown, so the list is loaded again. It
        // is the first list request since the clearing, which shows that the successful pause
        // needed none.
        QCOMPARE(f.listRequests().size(), 1);
        QVERIFY(!f.page.busy());

        // Stop: the row, the live counters gone, disk use reloaded, the banner moves on.
        f.actions[u"POST /api/recordings/b/stop"_s]
            = Test::FakeResponse::json(R"({"session":{"id":"b","status":"stopped"}})");
        QCoro::waitFor(f.page.control(b, u"stop"_s));
        QCOMPARE(f.page.find(u"b"_s)->status, u"stopped"_s);
        QVERIFY(!f.page.live().contains(u"b"_s));
        QCOMPARE(f.count("GET", "/api/recordings/storage-usage"), 1);
        QCOMPARE(f.page.activeSession()->id.key(), u"c"_s);

        // A reply without a session changes no row and reloads the list.
        f.runner.clearRequests();
        f.actions[u"POST /api/recordings/c/stop"_s] = Test::FakeResponse::json(R"({"ok":true})");
        // The request succeeded but doesn't say what became of the session. The model mustn't
        // assume it stopped, so it takes the status from the list, which still says paused.
        QCoro::waitFor(f.page.control(*f.page.find(u"c"_s), u"stop"_s));
        QCOMPARE(f.page.find(u"c"_s)->status, u"paused"_s); // as the reload lists it
        QCOMPARE(f.listRequests().size(), 1);
    }

    void deletableLeavesLiveSessionsOut()
    {
        RecordingsReady f;
        // "b" is recording and "c" is paused. Both count as live and are taken out of the set, so
        // a select-all followed by delete leaves them alone.
        QCOMPARE(f.page.deletable({ u"a"_s, u"b"_s }), QSet<QString> { u"a"_s });
        QVERIFY(f.page.deletable({ u"b"_s, u"c"_s }).isEmpty());
        f.page.live(); // shown counts: the larger of stored and live
        // No event was pushed, so "b" has no live counters and its stored count of 5 stands.
        QCOMPARE(f.page.shownEvents(*f.page.find(u"b"_s)), 5);
    }
};

PELORIN_TEST(tst_RecordingsModel)
#include "tst_RecordingsModel.moc"
