/*
 * Drives a RunnerAgentStore against a fake HTTP and WebSocket server and checks the conversations,
 * transcripts, drafts, errors and selection it ends up with. A test sets the server's replies by
 * route, calls the store and then waits, with QCoro::waitFor or a QTRY macro, because replies
 * arrive asynchronously. Runner events reach the store in two ways: pushed over the socket once
 * startListening() was called, or handed straight to receive(), which needs no wait. A held reply
 * keeps its request open, so a test can look at the state in between or choose the order of the
 * answers.
 */
#include "FakeRunnerFixture.h"
#include "ManualClock.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerAgentStore.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerEvent.h"
#include "TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

using Role = RunnerAgentMessage::Role;

// The arguments go into the JSON unescaped, so a quote or backslash in them would break it, and
// they are read as Latin-1. The arg() call with four arguments fills the places in one pass, so a
// %1 inside the content would stay as text.
QByteArray agentMessageJSON(const char *id, const char *role, const char *content, const char *at)
{
    return u"{\"id\":\"%1\",\"role\":\"%2\",\"content\":\"%3\",\"createdAt\":\"%4\"}"_s
        .arg(QLatin1String(id), QLatin1String(role), QLatin1String(content), QLatin1String(at))
        .toUtf8();
}

// Makes an event for receive() without going through the socket. The text must be valid JSON,
// since the parse result is dereferenced directly.
RunnerEvent agentEvent(const QByteArray &json)
{
    return RunnerEvent::fromPayload(*JSONValue::parse(json), QDateTime::currentDateTimeUtc());
}

// A signed-in runner link over the fake runner, with its event stream connected.
struct DesktopAgentFixture
{
    // Members are destroyed in reverse order, so the store goes first, while the runner, the clock
    // and the stream it was given still exist.
    Test::FakeRunnerFixture runner;
    Test::ManualClock clock { QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC) };
    EventStream events;
    std::unique_ptr<RunnerAgentStore> store;

    // Has to succeed before a test uses the store, which is null until then. The socket route is
    // accepted before the stream connects to it, and the wait at the end makes sure that push()
    // has a client to send to. The socket counts as one request in requestCount().
    bool start()
    {
        runner.server.acceptWebSockets(u"/events"_s);
        if (!runner.start())
            return false;
        store = std::make_unique<RunnerAgentStore>(runner.auth, *runner.supervisor, events, clock);
        events.connect(runner.supervisor->endpoint());
        return QTest::qWaitFor([&] { return runner.server.connectedClients() == 1; });
    }
    Test::FakeServer &server() { return runner.server; }
    // Sets the reply for the conversation list. Setting a route again replaces its earlier reply,
    // so a test can change the answer between two loads.
    void routeList(const QByteArray &json)
    {
        server().route("GET", u"/api/agent/conversations"_s, Test::FakeResponse::json(json));
    }
    // One runner event over the socket, in the runner's envelope.
    void push(const QString &event) { server().sendText(u"{\"type\":\"event\",\"event\":"_s + event + u'}'); }
    // A pending message gets a * at its end, so one list comparison checks order, text and state:
    // "hi*" still waits for the runner's copy, "hi" is that copy.
    QStringList contents(const QString &id) const
    {
        QStringList out;
        for (const RunnerAgentMessage &m : store->messages(id))
            out.append(m.content.wire() + (m.isPending ? u"*"_s : QString()));
        return out;
    }
};

} // namespace

// Each test function builds its own fixture, so routes, request counts and the store's state start
// fresh.
class tst_RunnerAgentStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Follows one turn while its POST is held open. The message shows as pending, events bring
    // progress, live text and the runner's messages, and the late reply is merged in without
    // doubling what the events already brought.
    void turnStreamsThroughEventsAndMerges()
    {
        DesktopAgentFixture f;
        QVERIFY(f.start());
        // The slash in the id has to be escaped in the request path, as c%2F1; left as it is, it
        // would split the id into two path segments and miss the routes below. The blank title of
        // c2 makes displayTitle() fall back to a default name.
        f.routeList(R"({"conversations":[{"id":"c/1","title":"First"},{"id":"c2","title":" "}]})");
        f.server().route(
            "GET", u"/api/agent/conversations/c%2F1"_s, Test::FakeResponse::json("{\"messages\":[]}"));
        f.store->startListening();
        QSignalSpy pending(f.store.get(), &RunnerAgentStore::pendingLoadChanged);
        f.store->loadConversations();
        QTRY_COMPARE(f.store->conversations().size(), 2);
        // With nothing selected before, the load picks the first conversation and also names it in
        // pendingLoad as the transcript to read.
        QCOMPARE(f.store->selection(), u"c/1"_s);
        QCOMPARE(f.store->pendingLoad(), u"c/1"_s);
        QCOMPARE(f.store->conversations()[1].displayTitle().wire(), u"New conversation"_s);
        // The load named in pendingLoad is cleared and then started here by the test itself.
        f.store->setPendingLoad(std::nullopt);
        f.store->loadMessages(u"c/1"_s);
        QTRY_VERIFY(f.store->hasMessages(u"c/1"_s));

        // The POST stays unanswered until release(0) further down, which leaves room to check the
        // turn in progress.
        f.server().route("POST", u"/api/agent/conversations/c%2F1/messages"_s, Test::FakeResponse::held());
        f.store->setDraft(u"c/1"_s, u"  Check runs  "_s);
        f.store->send();
        QTRY_COMPARE(f.server().heldCount(), 1);
        // The draft "  Check runs  " goes out trimmed. It is emptied while the runner has yet to
        // answer, and the text shows in the transcript as pending.
        QCOMPARE(f.server().heldRequest(0).body, QByteArray(R"({"content":"Check runs"})"));
        QVERIFY(f.store->isSending(u"c/1"_s));
        QCOMPARE(f.store->draft(u"c/1"_s), QString());
        QCOMPARE(f.contents(u"c/1"_s), QStringList { u"Check runs*"_s });

        // Pushed events cross a socket, so the first check after a push has to wait for its
        // effect.
        f.push(R"({"type":"agent_turn_progress","conversationId":"c/1","iteration":2,"maxIterations":25})");
        QTRY_VERIFY(f.store->progress(u"c/1"_s).has_value());
        QCOMPARE(f.store->progress(u"c/1"_s)->max, 25);
        // A delta carries the whole text so far, not an addition: Look and then Looking gives
        // Looking, not LookLooking.
        f.push(QStringLiteral(R"({"type":"agent_stream_delta","conversationId":"c/1","content":"Look"})"));
        f.push(QStringLiteral(R"({"type":"agent_stream_delta","conversationId":"c/1","content":"Looking"})"));
        QTRY_COMPARE(f.store->streaming(u"c/1"_s).value_or(Outside()).wire(), u"Looking"_s);
        // The runner's copy of the user message, u1, takes the place of the pending one instead of
        // joining it. The assistant's a1 is added and ends the live text, since it is the finished
        // form of it.
        f.push(u"{\"type\":\"agent_message\",\"conversationId\":\"c/1\",\"message\":%1}"_s.arg(
            QString::fromUtf8(agentMessageJSON("u1", "user", "Check runs", "2026-03-01T09:00:01Z"))));
        f.push(u"{\"type\":\"agent_message\",\"conversationId\":\"c/1\",\"message\":%1}"_s.arg(
            QString::fromUtf8(agentMessageJSON("a1", "assistant", "All green", "2026-03-01T09:00:05Z"))));
        QTRY_COMPARE(f.contents(u"c/1"_s), (QStringList { u"Check runs"_s, u"All green"_s }));
        QVERIFY(!f.store->streaming(u"c/1"_s));

        // The reply repeats a1, which the socket already brought, and adds a2. Known ids aren't
        // added twice, so the transcript grows from two messages to three, not four. With the
        // reply in, both the sending state and the progress end.
        QVERIFY(f.server().release(0,
            Test::FakeResponse::json("{\"messages\":["
                + agentMessageJSON("a1", "assistant", "All green", "2026-03-01T09:00:05Z") + ","
                + agentMessageJSON("a2", "assistant", "Done", "2026-03-01T09:00:06Z") + "]}")));
        QTRY_VERIFY(!f.store->isSending(u"c/1"_s));
        QCOMPARE(f.contents(u"c/1"_s), (QStringList { u"Check runs"_s, u"All green"_s, u"Done"_s }));
        QVERIFY(!f.store->progress(u"c/1"_s));
    }

    // Rows start from the state that eventRules() builds: m0 with the text "old", then "hi" still
    // pending. The expected column is the transcript after the events, in the form contents()
    // gives, and streaming is the live text, empty for none.
    void eventRules_data()
    {
        QTest::addColumn<QList<QByteArray>>("events");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("streaming");

        const QByteArray user = agentMessageJSON("u9", "user", "hi", "2026-03-01T09:00:00Z");
        // The id u9 is new to the store, yet the message adds no line: it is matched with the
        // pending one, and "hi*" becomes "hi".
        QTest::newRow("user copy replaces the pending one") << QList<QByteArray> {
            "{\"type\":\"agent_message\",\"conversationId\":\"c\",\"message\":" + user + "}"
        } << QStringList { u"old"_s, u"hi"_s } << QString();
        // The transcript already has m0, so the text "changed" isn't taken over and "old" stays.
        // The live text "x" goes all the same.
        QTest::newRow("known id only clears the live text")
            << QList<QByteArray> { R"({"type":"agent_stream_delta","conversationId":"c","content":"x"})",
                   "{\"type\":\"agent_message\",\"conversationId\":\"c\",\"message\":"
                       + agentMessageJSON("m0", "assistant", "changed", "2026-03-01T08:00:00Z") + "}" }
            << QStringList { u"old"_s, u"hi*"_s } << QString();
        QTest::newRow("delta replaces, empty delta removes")
            << QList<QByteArray> { R"({"type":"agent_stream_delta","conversationId":"c","content":"ab"})",
                   R"({"type":"agent_stream_delta","conversationId":"c","content":"abc"})",
                   R"({"type":"agent_stream_delta","conversationId":"c","content":""})" }
            << QStringList { u"old"_s, u"hi*"_s } << QString();
        // A null, a list and a missing id name no conversation, so those events leave no trace in
        // c. The number 12 names the conversation "12", whose live text eventRules() checks
        // separately for this row.
        QTest::newRow("unusable ids ignored, numeric id is text")
            << QList<QByteArray> { R"({"type":"agent_stream_delta","conversationId":null,"content":"x"})",
                   R"({"type":"agent_stream_delta","conversationId":["c"],"content":"x"})",
                   R"({"type":"agent_stream_delta","content":"x"})",
                   R"({"type":"agent_stream_delta","conversationId":12,"content":"n"})",
                   R"({"type":"agent_stream_delta","conversationId":"c","content":"kept"})" }
            << QStringList { u"old"_s, u"hi*"_s } << u"kept"_s;
        QTest::newRow("no content removes the live text")
            << QList<QByteArray> { R"({"type":"agent_stream_delta","conversationId":"c","content":"x"})",
                   R"({"type":"agent_stream_delta","conversationId":"c","content":null})" }
            << QStringList { u"old"_s, u"hi*"_s } << QString();
        // The number isn't taken for missing content, which would remove the live text as in the
        // row above.
        QTest::newRow("a number for content is its text")
            << QList<QByteArray> { R"({"type":"agent_stream_delta","conversationId":"c","content":42})" }
            << QStringList { u"old"_s, u"hi*"_s } << u"42"_s;
        // Read as the transcript's reply reads its messages: a number id and content as their text, a
        // date in epoch seconds.
        QTest::newRow("a message in the runner's forms joins the transcript")
            << QList<QByteArray> { R"({"type":"agent_message","conversationId":"c","message":)"
                                   R"({"id":7,"role":"assistant","content":42,"createdAt":1772355605}})" }
            << QStringList { u"old"_s, u"hi*"_s, u"42"_s } << QString();
        // The first event has a limit but no iteration and is ignored. The second gives iteration
        // 1 and, for want of a limit, max 0; eventRules() checks both numbers for this row.
        QTest::newRow("progress without iteration ignored, without limit is 0")
            << QList<QByteArray> { R"({"type":"agent_turn_progress","conversationId":"c","maxIterations":3})",
                   R"({"type":"agent_turn_progress","conversationId":"c","iteration":1})" }
            << QStringList { u"old"_s, u"hi*"_s } << QString();
    }

    // Loads a transcript with one message, sends a second that stays pending, then hands the row's
    // events to receive() one after the other. They take effect within the call, so the checks
    // after the loop don't wait.
    void eventRules()
    {
        QFETCH(QList<QByteArray>, events);
        QFETCH(QStringList, expected);
        QFETCH(QString, streaming);
        DesktopAgentFixture f;
        QVERIFY(f.start());
        f.server().route("GET", u"/api/agent/conversations/c"_s,
            Test::FakeResponse::json("{\"messages\":["
                + agentMessageJSON("m0", "assistant", "old", "2026-03-01T08:00:00Z") + "]}"));
        f.store->loadMessages(u"c"_s);
        QTRY_VERIFY(f.store->hasMessages(u"c"_s));
        // This POST is never released, so "hi" stays pending unless an event brings the runner's
        // copy.
        f.server().route("POST", u"/api/agent/conversations/c/messages"_s, Test::FakeResponse::held());
        // send() takes no conversation id and writes to the selected one, so the selection comes
        // first.
        f.store->setSelection(u"c"_s);
        f.store->send(u"hi"_s);
        QTRY_VERIFY(f.store->isSending(u"c"_s));
        for (const QByteArray &event : events)
            f.store->receive(agentEvent(event));
        QCOMPARE(f.contents(u"c"_s), expected);
        // Having no live text reads as an empty string here. That matches the null QString() in
        // the rows, because Qt compares null and empty strings as equal.
        QCOMPARE(f.store->streaming(u"c"_s).value_or(Outside()).wire(), streaming);
        // This check and the next are tied to their rows by exact name. If a row is renamed
        // without changing it here too, its check is skipped and nothing fails.
        if (QTest::currentDataTag() == QByteArrayLiteral("unusable ids ignored, numeric id is text"))
            QCOMPARE(f.store->streaming(u"12"_s).value_or(Outside()).wire(), u"n"_s);
        if (QTest::currentDataTag()
            == QByteArrayLiteral("progress without iteration ignored, without limit is 0")) {
            QCOMPARE(f.store->progress(u"c"_s)->iteration, 1);
            QCOMPARE(f.store->progress(u"c"_s)->max, 0);
        }
        // A message for a transcript never loaded is dropped.
        f.store->receive(
            agentEvent("{\"type\":\"agent_message\",\"conversationId\":\"never\",\"message\":{}}"));
        QVERIFY(!f.store->hasMessages(u"never"_s));
    }

    void sendLimitsAndFailures()
    {
        DesktopAgentFixture f;
        QVERIFY(f.start());
        f.server().route(
            "GET", u"/api/agent/conversations/c"_s, Test::FakeResponse::json("{\"messages\":[]}"));
        f.store->loadMessages(u"c"_s);
        QTRY_VERIFY(f.store->hasMessages(u"c"_s));
        f.store->setSelection(u"c"_s);

        // One character over the limit, so the text is refused with an error and no request. The
        // blank text after it isn't sent either, which the unchanged request count shows.
        f.store->send(QString(10'001, u'a'));
        QCOMPARE(f.store->error(u"c"_s), u"Messages are limited to 10,000 characters."_s);
        f.store->send(u" \n "_s);
        QCOMPARE(f.server().requestCount(), 2); // the socket and the transcript

        // A failed post restores an empty draft; a draft typed meanwhile wins.
        f.server().route("POST", u"/api/agent/conversations/c/messages"_s,
            Test::FakeResponse::json(R"({"error":"busy"})", 409));
        f.store->setDraft(u"c"_s, u"first"_s);
        f.store->send();
        // The draft is already empty when send() returns. The 409 later puts "first" back, its
        // error text becomes the conversation's error, and the pending message leaves the
        // transcript again.
        QCOMPARE(f.store->draft(u"c"_s), QString());
        QTRY_VERIFY(!f.store->isSending(u"c"_s));
        QCOMPARE(f.store->draft(u"c"_s), u"first"_s);
        QCOMPARE(f.store->error(u"c"_s), u"busy"_s);
        QVERIFY(f.contents(u"c"_s).isEmpty());

        // Exactly 10,000 user-perceived characters go out; a suggestion leaves the draft alone.
        const QString accented = QString(u"e\u0301"_s).repeated(10'000);
        // An e with a combining accent is two UTF-16 units but one character to a reader, so this
        // text has 20,000 units and 10,000 characters; counting units would refuse it. The route
        // still answers 409, yet the failed text doesn't replace the draft, as it didn't come from
        // there.
        f.store->send(accented);
        QTRY_VERIFY(!f.store->isSending(u"c"_s));
        QCOMPARE(f.store->draft(u"c"_s), u"first"_s);
        // The socket, the transcript and two posts.
        QCOMPARE(f.server().requestCount(), 4);
    }

    // A message refused with a 401 goes back to its draft, as any failed post: it stays through the
    // sign-in that follows for the same account, in the conversation written in, and never shows to
    // another account, which comes in with nothing; the first account finds it again after that.
    void anUnsentMessageWaitsForItsOwnAccount()
    {
        DesktopAgentFixture f;
        QVERIFY(f.start());
        RunnerAuth &auth = f.runner.auth;
        f.routeList(R"({"conversations":[{"id":"c1","title":"Plan"},{"id":"c2","title":"Other"}]})");
        f.server().route(
            "GET", u"/api/agent/conversations/c2"_s, Test::FakeResponse::json(R"({"messages":[]})"));
        f.server().route("POST", u"/api/agent/conversations/c2/messages"_s,
            Test::FakeResponse::json(R"({"error":"Unauthorized"})", 401));
        QCoro::waitFor(f.store->loadConversations());
        // The load selects c1, the first in the list, so c2 is chosen by hand. Finding c2 selected
        // later then shows that the account's own selection came back, not the default.
        f.store->setSelection(u"c2"_s);
        f.store->setDraft(u"c2"_s, u"Plan the release"_s);
        QCoro::waitFor(f.store->send());
        // The 401 does more than fail the post: it also moves the sign-in state to needsLogin.
        QCOMPARE(auth.state(), RunnerAuth::State::needsLogin());

        // Signs in under the given name and reloads the list. Waiting for that load lets the
        // account's selection settle before it is checked.
        const auto signIn = [&](const QString &name) {
            auth.tokenBox()->setValue(name + u"-token"_s);
            auth.setState(RunnerAuth::State::signedIn(name));
            QCoro::waitFor(f.store->loadConversations());
        };
        signIn(u"ada"_s);
        QCOMPARE(f.store->selection(), std::optional(u"c2"_s));
        QCOMPARE(f.store->draft(u"c2"_s), u"Plan the release"_s);

        // The second account gets the same list, so c2 exists for it too; what must be missing is
        // the first account's selection and text.
        signIn(u"bob"_s);
        QCOMPARE(f.store->selection(), std::optional(u"c1"_s)); // the list's first, as for anyone new
        QCOMPARE(f.store->draft(u"c2"_s), QString());
        // A draft of the second account's own, for the check in the other direction: at the end
        // the first account must find c1 empty.
        f.store->setDraft(u"c1"_s, u"Bob's"_s);

        signIn(u"ada"_s);
        QCOMPARE(f.store->selection(), std::optional(u"c2"_s));
        QCOMPARE(f.store->draft(u"c2"_s), u"Plan the release"_s);
        QCOMPARE(f.store->draft(u"c1"_s), QString());
    }

    // The selection moves to the conversation after the deleted one, so b gives c. When the last
    // one goes it moves to the one before, so c gives b, and when the only one goes nothing is
    // selected.
    void deleteMovesTheSelection_data()
    {
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("selected"); // empty: none
        QTest::addColumn<int>("count");
        QTest::newRow("middle of three") << "b"
                                         << "c" << 3;
        QTest::newRow("last of three") << "c"
                                       << "b" << 3;
        QTest::newRow("only one") << "a"
                                  << "" << 1;
    }

    void deleteMovesTheSelection()
    {
        QFETCH(QString, deleted);
        QFETCH(QString, selected);
        QFETCH(int, count);
        DesktopAgentFixture f;
        QVERIFY(f.start());
        f.routeList(count == 3 ? R"({"conversations":[{"id":"a"},{"id":"b"},{"id":"c"}]})"
                               : R"({"conversations":[{"id":"a"}]})");
        f.store->loadConversations();
        QTRY_COMPARE(f.store->conversations().size(), count);
        // The deleted conversation has to be the selected one, or the selection would have no
        // reason to move.
        f.store->setSelection(deleted);
        // The runner answers 404, and the removal still counts as done: the conversation is gone
        // there already, so its row goes here too. The prefix lets one route serve whichever id
        // the row deletes.
        f.server().routePrefix(
            "DELETE", u"/api/agent/conversations/"_s, Test::FakeResponse::json("{\"error\":\"gone\"}", 404));
        bool done = false;
        // done turns true only if the result holds a value, so a removal that ended in an error
        // would fail the wait below.
        QCoro::connect(
            f.store->remove(deleted), f.store.get(), [&](auto result) { done = result.has_value(); });
        QTRY_VERIFY(done);
        QCOMPARE(f.store->selection().value_or(QString()), selected);
        QCOMPARE(f.store->conversations().size(), count - 1);
    }

    void missingTranscriptRemovesTheConversation()
    {
        DesktopAgentFixture f;
        QVERIFY(f.start());
        f.routeList(R"({"conversations":[{"id":"a"},{"id":"b"}]})");
        f.store->loadConversations();
        QTRY_COMPARE(f.store->selection(), u"a"_s);
        // This 404 takes the conversation off the list and moves the selection to b, with no error
        // left behind. A 503, as in resumedStreamReadsAFailedTranscriptAgain(), marks the
        // transcript as failed instead and keeps the conversation.
        f.server().route(
            "GET", u"/api/agent/conversations/a"_s, Test::FakeResponse::json("{\"error\":\"no\"}", 404));
        f.store->loadMessages(u"a"_s);
        QTRY_COMPARE(f.store->selection(), u"b"_s);
        QCOMPARE(f.store->conversations().size(), 1);
        QVERIFY(!f.store->error(u"a"_s));
    }

    // A transcript that can't be read is no empty conversation: it fails, keeps nothing as read,
    // and a good read clears it.
    void transcriptOfAnotherShapeFails_data()
    {
        // The replies are valid JSON with the wrong shape: messages as an object, messages
        // missing, a bare list where an object belongs, items that aren't objects, and an id that
        // is neither text nor a number.
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("messages an object") << QByteArray(R"({"messages":{"0":{"id":"m"}}})");
        QTest::newRow("no messages") << QByteArray(R"({"conversation":{"id":"a"}})");
        QTest::newRow("a bare list") << QByteArray("[]");
        QTest::newRow("wrong items") << QByteArray(R"({"messages":[1,"two",null]})");
        QTest::newRow("id of true") << QByteArray(R"({"messages":[{"id":true,"content":"x"}]})");
    }

    void transcriptOfAnotherShapeFails()
    {
        QFETCH(QByteArray, reply);
        DesktopAgentFixture f;
        QVERIFY(f.start());
        f.routeList(R"({"conversations":[{"id":"a"}]})");
        f.server().route("GET", u"/api/agent/conversations/a"_s, Test::FakeResponse::json(reply));
        f.store->loadConversations();
        QTRY_COMPARE(f.store->selection(), u"a"_s);
        // loadFailed() is checked beside the error text, and hasMessages() has to stay false, as
        // it would be true for a transcript read and found empty.
        QCoro::waitFor(f.store->loadMessages(u"a"_s));
        QCOMPARE(f.store->error(u"a"_s), std::optional(u"The runner's reply couldn't be read."_s));
        QVERIFY(f.store->loadFailed(u"a"_s));
        QVERIFY(!f.store->hasMessages(u"a"_s));
        // The same route set again replaces the bad reply, so the second load gets a readable
        // transcript, and both the error and the failed mark go.
        f.server().route("GET", u"/api/agent/conversations/a"_s,
            Test::FakeResponse::json(
                "{\"messages\":[" + agentMessageJSON("m1", "user", "hi", "2026-03-01T08:00:00Z") + "]}"));
        QCoro::waitFor(f.store->loadMessages(u"a"_s));
        QVERIFY(!f.store->error(u"a"_s));
        QVERIFY(!f.store->loadFailed(u"a"_s));
        QCOMPARE(f.contents(u"a"_s), QStringList { u"hi"_s });
    }

    // The stream coming back reads a transcript whose read failed again, as it does one it read.
    void resumedStreamReadsAFailedTranscriptAgain()
    {
        DesktopAgentFixture f;
        QVERIFY(f.start());
        f.routeList(R"({"conversations":[{"id":"a"}]})");
        f.server().route(
            "GET", u"/api/agent/conversations/a"_s, Test::FakeResponse::json(R"({"error":"down"})", 503));
        // Comes before the signal emitted below, which the store has to hear.
        f.store->startListening();
        QCoro::waitFor(f.store->loadConversations());
        QCOMPARE(f.store->selection(), u"a"_s);
        QCoro::waitFor(f.store->loadMessages(u"a"_s));
        QVERIFY(f.store->loadFailed(u"a"_s));
        f.server().route("GET", u"/api/agent/conversations/a"_s,
            Test::FakeResponse::json(
                "{\"messages\":[" + agentMessageJSON("m1", "user", "hi", "2026-03-01T08:00:00Z") + "]}"));
        // Emitted by hand, so the socket needn't drop and reconnect. The reload it starts gives
        // the test nothing to wait on, hence the QTRY.
        Q_EMIT f.events.resumed();
        QTRY_VERIFY(!f.store->loadFailed(u"a"_s));
        QVERIFY(!f.store->error(u"a"_s));
        QCOMPARE(f.contents(u"a"_s), QStringList { u"hi"_s });
    }

    // A created or renamed conversation without its id is never listed as one.
    void conversationRepliesWithoutTheirRecordFail()
    {
        DesktopAgentFixture f;
        QVERIFY(f.start());
        f.routeList(R"({"conversations":[{"id":"a","title":"Old"}]})");
        f.store->loadConversations();
        QTRY_COMPARE(f.store->conversations().size(), 1);
        f.server().route(
            "POST", u"/api/agent/conversations"_s, Test::FakeResponse::json(R"({"conversation":{}})"));
        // The reply has a conversation but no id in it. create() gives back an error and adds no
        // row, as the count of 1 further down shows.
        const auto created = QCoro::waitFor(f.store->create());
        QVERIFY(!created);
        QVERIFY(created.error().errorDescription() == u"The runner's reply couldn't be read."_s);
        // A success status isn't enough: with no conversation in the reply the rename fails and
        // the row keeps its old title.
        f.server().route(
            "PATCH", u"/api/agent/conversations/a"_s, Test::FakeResponse::json(R"({"ok":true})"));
        const auto renamed = QCoro::waitFor(f.store->rename(u"a"_s, u"New"_s));
        QVERIFY(!renamed);
        QCOMPARE(f.store->conversations().size(), 1);
        QCOMPARE(f.store->conversations().first().title.wire(), u"Old"_s);
        // Renamed, the reply must be the conversation asked for.
        f.server().route("PATCH", u"/api/agent/conversations/a"_s,
            Test::FakeResponse::json(R"({"conversation":{"id":"b","title":"New"}})"));
        // The reply has the wanted title but the id b, so it isn't applied to a.
        QVERIFY(!QCoro::waitFor(f.store->rename(u"a"_s, u"New"_s)));
        QCOMPARE(f.store->conversations().first().title.wire(), u"Old"_s);
    }

    // A list of conversations of the wrong shape fails the load, never shows as rows.
    void conversationListsOfTheWrongShapeFail()
    {
        DesktopAgentFixture f;
        QVERIFY(f.start());
        // An empty id fails the whole list, unlike a missing one, which
        // aConversationWithoutAnIdSendsNothing() expects to show as a row. The last reply is an
        // object with no list in it.
        for (const char *bad : { R"({"conversations":[1,"two",null]})", R"({"conversations":{}})",
                 R"({"conversations":[{"id":true}]})", R"({"conversations":[{"id":""}]})", "{}" }) {
            f.routeList(bad);
            QCoro::waitFor(f.store->loadConversations());
            QCOMPARE(f.store->listState(),
                LoadState::failed(ShownText::ours(u"The runner's reply couldn't be read."_s)));
            QVERIFY(f.store->conversations().isEmpty());
        }
    }

    // Texts take their text form: a number id, title or content reads as its decimal text.
    void numbersReadAsTheirText()
    {
        DesktopAgentFixture f;
        QVERIFY(f.start());
        f.routeList(R"({"conversations":[{"id":42,"title":5}]})");
        // The number id is used as its text in the path as well. The message's id 7 and content 5
        // are read the same way.
        f.server().route("GET", u"/api/agent/conversations/42"_s,
            Test::FakeResponse::json(R"({"messages":[{"id":7,"content":5}]})"));
        QCoro::waitFor(f.store->loadConversations());
        QCOMPARE(f.store->listState(), LoadState::loaded());
        QCOMPARE(f.store->conversations().size(), 1);
        const RunnerConversation conversation = f.store->conversations().first();
        QCOMPARE(conversation.id.key(), u"42"_s);
        // An id read from a number is still the runner's own, so requests may be sent with it.
        QVERIFY(!conversation.id.isMade());
        QCOMPARE(conversation.title.wire(), u"5"_s);
        QCoro::waitFor(f.store->loadMessages(u"42"_s));
        QVERIFY(!f.store->error(u"42"_s));
        QCOMPARE(f.contents(u"42"_s), QStringList { u"5"_s });
    }

    // A conversation the runner listed without an id shows, but nothing is ever sent for it.
    void aConversationWithoutAnIdSendsNothing()
    {
        DesktopAgentFixture f;
        QVERIFY(f.start());
        f.routeList(R"({"conversations":[{"title":"Unnamed"},{"id":"b","title":"Named"}]})");
        QCoro::waitFor(f.store->loadConversations());
        QCOMPARE(f.store->conversations().size(), 2);
        // This row's id was made on this side. Its key finds the row in the store's calls but
        // stands for nothing the runner knows.
        const RunnerConversation made = f.store->conversations().first();
        QCOMPARE(made.title.wire(), u"Unnamed"_s);
        QVERIFY(made.id.isMade());
        QCOMPARE(f.store->conversations().at(1).id.key(), u"b"_s);
        // Counted once the list has loaded. The rename, the removal, the transcript load and the
        // send below must leave the number as it is, which shows that none of them reached the
        // server.
        const qsizetype before = f.server().requestCount();
        const QString refused = u"This item has no ID, so the request wasn't sent."_s;
        const auto renamed = QCoro::waitFor(f.store->rename(made.id.key(), u"New"_s));
        QVERIFY(!renamed);
        QCOMPARE(renamed.error().errorDescription(), refused);
        QVERIFY(!QCoro::waitFor(f.store->remove(made.id.key())));
        // For a transcript load the refusal shows as the conversation's error.
        QCoro::waitFor(f.store->loadMessages(made.id.key()));
        QCOMPARE(f.store->error(made.id.key()), std::optional(refused));
        // The made conversation has to be selected, since send() writes to the selection.
        f.store->setSelection(made.id.key());
        QCoro::waitFor(f.store->send(u"hello"_s));
        QCOMPARE(f.server().requestCount(), before);
        QCOMPARE(f.store->conversations().first().title.wire(), u"Unnamed"_s);
    }

    void olderListReplyNeverWins()
    {
        DesktopAgentFixture f;
        QVERIFY(f.start());
        f.server().route("GET", u"/api/agent/conversations"_s, Test::FakeResponse::held());
        f.store->loadConversations();
        f.store->loadConversations();
        QTRY_COMPARE(f.server().heldCount(), 2);
        // Index 1 is the second load's request. Answering it first, and the first load's request
        // after it, makes the older reply arrive last. The two replies differ in ids and length,
        // so a stale one taken in would show.
        QVERIFY(f.server().release(1, Test::FakeResponse::json(R"({"conversations":[{"id":"new"}]})")));
        QTRY_COMPARE(f.store->conversations().size(), 1);
        QVERIFY(f.server().release(
            0, Test::FakeResponse::json(R"({"conversations":[{"id":"old"},{"id":"older"}]})")));
        QTest::qWait(50); // the stale reply changes nothing meanwhile
        QCOMPARE(f.store->conversations().first().id.key(), u"new"_s);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a .cpp file.
PELORIN_TEST(tst_RunnerAgentStore)
#include "tst_RunnerAgentStore.moc"
