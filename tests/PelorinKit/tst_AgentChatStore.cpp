/*
 * Runs an AgentChatStore against a fake cloud and checks its messages, status, error text and
 * posted bodies after each step. A typical test sends a text, waits for the request's stream to
 * open, pushes server-sent events as raw bytes and then polls, because bytes cross a socket and
 * reach the store only while the event loop runs. Two times are in play: the manual clock decides
 * when gathered text is published and moves only when a test advances it, while QTest's waits use
 * real time. Streams are addressed by index in the order they opened, so a test can write to an
 * abandoned stream as well as to the newest.
 */
#include "FakeCloud.h"
#include "ManualClock.h"
#include "PelorinKit/AgentChatStore.h"
#include "PelorinKit/CloudClient.h"
#include "TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

using AgentStatus = AgentChatStore::Status;

// Frames one server-sent event. The blank line at the end is what completes it, so results can be
// joined with + and pushed as one chunk that holds several events.
QByteArray agentEvent(const char *json)
{
    return "data: " + QByteArray(json) + "\n\n";
}

// The delta is pasted into the JSON without escaping, so it must already be valid inside a JSON
// string: a quote or a lone backslash would spoil the event. The id is fixed to "t", so successive
// deltas extend the same text: "Hel" then "lo " reads "Hello ".
QByteArray agentDelta(const char *delta)
{
    return agentEvent(
        QByteArray(R"({"type":"text-delta","id":"t","delta":")" + QByteArray(delta) + "\"}").constData());
}

// The cloud's agent endpoint answers with streams the test writes; the store streams through a
// real client, timed by a manual clock.
struct AgentFixture
{
    // The order of these members matters: the store is built from the clock, so the clock must
    // come first. Members are destroyed in reverse, so the store goes while the clock and the
    // cloud still exist.
    Test::FakeCloud cloud;
    Test::ManualClock clock;
    AgentChatStore store { clock };
    // Read by the api callback at each call, so a test can sign out midway. When false the
    // callback yields a null client, which the store takes as signed out.
    bool signedIn = true;
    QStringList navigated;
    // Errors the store passed to its handler, in order. The size shows that a refusal was reported
    // once and not repeated.
    QList<CloudError> handled;
    // Whether the store still streamed into the message at each of its changes.
    QList<bool> liveAtChange;

    // The callbacks capture this, so the fixture must stay where it was built. Each test makes its
    // own as a local variable.
    AgentFixture()
    {
        // isStreaming is asked inside the signal, so the list holds what a view would read while
        // it handles that change. If the last entry were true, a view would go on showing a
        // finished reply as live.
        QObject::connect(&store, &AgentChatStore::messageChanged, &store,
            [this](qsizetype index) { liveAtChange.append(store.isStreaming(index)); });
        // QVERIFY would merely return from the constructor and let the test run on without a
        // server, so this aborts instead.
        if (!cloud.listen())
            qFatal("fake cloud did not listen");
        // The default answer is a stream left open for the test to fill and end. A test that needs
        // another reply sets its own for the same route before it sends.
        cloud.answer("POST", u"/api/agent"_s, Test::FakeResponse::streamed());
        store.api = [this]() -> std::shared_ptr<AgentStreaming> {
            if (!signedIn)
                return nullptr;
            // The fixed token is what the tests see again as "Bearer tok" in the authorization
            // header.
            return std::make_shared<CloudClient>(
                cloud.baseUrl(), [] { return std::optional<QString>(u"tok"_s); });
        };
        store.handle = [this](const CloudError &error) {
            handled.append(error);
            return error.userMessage();
        };
        store.pathname = [] { return u"/errors/3"_s; };
        store.onNavigate = [this](const QString &href) { navigated.append(href); };
    }

    Test::FakeServer &server() { return cloud.server(); }
    // server() is not const, hence the cast; counting changes nothing. A stream that has closed
    // stays counted: after one is dropped and its request retried, the count is 2, so streams() -
    // 1 is still the newest index.
    int streams() const { return const_cast<Test::FakeCloud &>(cloud).server().streamCount(); }

    // Sends and waits for the request's stream to open.
    bool sendAndOpen(const QString &text)
    {
        // The count is taken before the send, so that an earlier stream can't satisfy the wait.
        // False means that the store refused the text or that no stream opened in time.
        const int before = streams();
        if (!store.send(text))
            return false;
        return QTest::qWaitFor([&] { return streams() == before + 1; });
    }
    // Writes to the newest stream, so one must have opened first; with none the index would be -1.
    // Older streams are reached through server() with their own index.
    bool push(const QByteArray &bytes) { return server().pushChunk(streams() - 1, bytes); }

    // The parse result is dereferenced unchecked: a request with a JSON body must have arrived
    // before this is called.
    JSONValue lastBody() const { return *JSONValue::parse(cloud.lastRequest().body); }
    // This is the last message whoever wrote it. Until the first piece of a reply is published, it
    // is the user's own text.
    QString lastText() const
    {
        return store.messages().isEmpty() ? QString() : store.messages().last().text();
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot named with _data fills the table for the
// test of the same name. No state passes from one test to the next.
class tst_AgentChatStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void streamedReplyIsFoldedAndPublished()
    {
        AgentFixture f;
        f.store.setInput(u"draft"_s);
        // The spaces around the text are there to be trimmed: the posted message below is compared
        // without them.
        QVERIFY(f.sendAndOpen(u"  How are my apps?  "_s));
        QCOMPARE(f.store.input(), QString()); // a given text still empties the composer
        // The stream is open but has carried no chunk yet. Submitted lasts until the first one
        // arrives.
        QCOMPARE(f.store.status(), AgentStatus::Submitted);

        const Test::FakeRequest request = f.cloud.lastRequest();
        QCOMPARE(request.header("accept"), QByteArray("text/event-stream"));
        QCOMPARE(request.header("authorization"), QByteArray("Bearer tok"));
        const JSONValue body = f.lastBody();
        QCOMPARE(body["id"].string(), f.store.chatId());
        QCOMPARE(body["pathname"].string(), u"/errors/3"_s);
        QCOMPARE(body["trigger"].string(), u"submit-message"_s);
        QCOMPARE(body["messages"].at(0)["parts"].at(0)["text"].string(), u"How are my apps?"_s);

        // Neither event carries text. They move the status on to Streaming, yet no empty reply may
        // appear in the list.
        QVERIFY(f.push(agentEvent(R"({"type":"start","messageId":"m1"})")
            + agentEvent(R"({"type":"text-start","id":"t"})")));
        QTRY_COMPARE(f.store.status(), AgentStatus::Streaming);
        QCOMPARE(f.store.messages().size(), 1); // nothing visible yet
        // The publish interval is measured on this clock. After 50 ms a publish is due, so "Hel"
        // shows as soon as it arrives.
        f.clock.advance(50);
        QVERIFY(f.push(agentDelta("Hel")));
        QTRY_COMPARE(f.store.messages().size(), 2);
        QCOMPARE(f.lastText(), u"Hel"_s);
        QVERIFY(f.store.isStreaming(1));
        // The stream writes on into the text it shares with what it published: a published copy
        // keeps what it had.
        const AgentMessage published = f.store.messages().last();

        // Deltas within the interval wait for a later publish; none is lost.
        QVERIFY(f.push(agentDelta("lo ")));
        // Both deltas are taken in during the real wait that follows, but the manual clock stands
        // still, so the visible text stays "Hel".
        QVERIFY(f.push(agentDelta("there")));
        QTest::qWait(50); // nothing is published meanwhile
        QCOMPARE(f.lastText(), u"Hel"_s);
        // Now a publish is due again, and the next delta brings out everything gathered: "Hel" +
        // "lo " + "there" + "!" gives "Hello there!".
        f.clock.advance(50);
        QVERIFY(f.push(agentDelta("!")));
        QTRY_COMPARE(f.lastText(), u"Hello there!"_s);
        QCOMPARE(published.text(), u"Hel"_s);

        // The delta after [DONE] travels in the same push, so it does reach the client; the text
        // must stay as it was. No text-end was sent either, so the ending itself has to close the
        // text part, as checked below.
        QVERIFY(f.push(agentEvent(R"({"type":"finish"})") + "data: [DONE]\n\n" + agentDelta("ignored")));
        QTRY_COMPARE(f.store.status(), AgentStatus::Ready);
        QCOMPARE(f.lastText(), u"Hello there!"_s);
        QVERIFY(!f.store.messages().last().interruption);
        QVERIFY(!f.store.messages().last().parts[0].textPart()->isStreaming);
        QVERIFY(!f.store.isStreaming(1));
    }

    // Each row gives the bytes to push, how the stream then ends, and the status, error and
    // interruption expected. An error text that ends in a space is compared as a prefix.
    void endingsAndFailures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("how"); // end, drop
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("interruption"); // -1 none

        const QByteArray hello = agentEvent(R"({"type":"text-delta","id":"t","delta":"Hi"})");
        // A line that starts with a colon is a comment in an event stream. It keeps the connection
        // open but carries no event, so this counts as no answer.
        QTest::newRow("no chunk at all")
            << QByteArray(": keep-alive\n\n") << "end" << int(AgentStatus::Failed)
            << "The agent didn't answer. Try again." << -1;
        // Broken JSON is skipped without an error of its own, and [DONE] alone is no answer, so
        // the outcome equals that of an empty stream.
        QTest::newRow("only malformed and done")
            << QByteArray("data: {oops\n\ndata: [DONE]\n\n") << "end" << int(AgentStatus::Failed)
            << "The agent didn't answer. Try again." << -1;
        // The text received before the error stays in the conversation. The cloud's words become
        // the store's error, and the reply is marked as cut off.
        QTest::newRow("error chunk") << hello + agentEvent(R"({"type":"error","errorText":"Quota reached"})")
                                     << "end" << int(AgentStatus::Failed) << "Quota reached"
                                     << int(AgentMessage::Interruption::ConnectionLost);
        // text-end has already settled the text, so finish alters nothing visible. The row makes
        // sure that the views are still told that the reply has ended.
        QTest::newRow("finish after the text ended") << agentEvent(R"({"type":"text-start","id":"t"})")
                + hello + agentEvent(R"({"type":"text-end","id":"t"})") + agentEvent(R"({"type":"finish"})")
                                                     << "end" << int(AgentStatus::Ready) << QString() << -1;
        // The connection closes cleanly, so there is no error and the store is Ready. Without a
        // finish the reply may still be incomplete, and it is marked so.
        QTest::newRow("no finish") << hello << "end" << int(AgentStatus::Ready) << QString()
                                   << int(AgentMessage::Interruption::ConnectionLost);
        QTest::newRow("abort") << hello + agentEvent(R"({"type":"abort"})") << "end"
                               << int(AgentStatus::Ready) << QString()
                               << int(AgentMessage::Interruption::Stopped);
        // The \\r is a JSON escape, so the CR exists only after decoding and belongs to the text,
        // while the real CRLFs just end lines. The finish event has no blank line after it and
        // must be handled when the stream closes; otherwise the reply would be marked as
        // interrupted.
        QTest::newRow("last event without blank line, bare CR kept")
            << QByteArray("data: {\"type\":\"text-delta\",\"id\":\"t\",\"delta\":\"a\\rb\"}\r\n\r\n")
                + "data: {\"type\":\"finish\"}"
            << "end" << int(AgentStatus::Ready) << QString() << -1;
        // The byte 0xFF can't occur in UTF-8. It becomes U+FFFD and the reply goes on, where a
        // strict decoder would lose the event.
        QTest::newRow("bad UTF-8 is replaced")
            << QByteArray("data: {\"type\":\"text-delta\",\"id\":\"t\",\"delta\":\"x\xff\"}\n\n")
                + agentEvent(R"({"type":"finish"})")
            << "end" << int(AgentStatus::Ready) << QString() << -1;
        // U+2068 opens a bidirectional isolate around the inserted reason. What follows the prefix
        // is left open, so the row doesn't depend on the wording of the connection error.
        QTest::newRow("dropped after chunks") << hello << "drop" << int(AgentStatus::Failed)
                                              << "Connection lost. \u2068Can't reach Pelorin Cloud. "
                                              << int(AgentMessage::Interruption::ConnectionLost);
    }

    void endingsAndFailures()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, how);
        QFETCH(int, status);
        QFETCH(QString, error);
        QFETCH(int, interruption);

        AgentFixture f;
        QVERIFY(f.sendAndOpen(u"hi"_s));
        QVERIFY(f.push(body));
        // A cut connection loses what the client has not read yet: the text is in first.
        if (how == u"drop")
            QTRY_COMPARE(f.lastText(), u"Hi"_s);
        if (how == u"end")
            f.server().endStream(0); // a [DONE] may have closed it already
        else
            QVERIFY(f.server().dropStream(0));
        // Rows end in Ready or in Failed, so the wait is for the store to be idle; the exact
        // status is compared afterwards.
        QTRY_VERIFY(!f.store.isBusy());
        QCOMPARE(int(f.store.status()), status);
        // The trailing space from the table selects the prefix comparison. The second fallback
        // gives the failure message a "-" to print when there is no error at all.
        if (error.endsWith(u' '))
            QVERIFY2(f.store.error().value_or(ShownText()).text().startsWith(error),
                qPrintable(f.store.error().value_or(ShownText::ours(u"-"_s)).text()));
        else
            QCOMPARE(f.store.error().value_or(ShownText()), error);
        QCOMPARE(f.store.canRetry(), status == int(AgentStatus::Failed));
        // In the rows without a usable chunk no reply is added, so this is the user's message,
        // which has no interruption. That is also why the check on live changes below needs more
        // than one message.
        const AgentMessage &last = f.store.messages().last();
        QCOMPARE(last.interruption ? int(*last.interruption) : -1, interruption);
        // The views hear that the reply no longer streams, whatever its last chunk published.
        if (f.store.messages().size() > 1)
            QCOMPARE(f.liveAtChange.value(f.liveAtChange.size() - 1, true), false);
        // Rows with a check of their own are found by their tag. Rename a row and the name here
        // must change too, or the check is skipped without a word.
        if (QTest::currentDataTag() == QByteArrayLiteral("last event without blank line, bare CR kept"))
            QCOMPARE(last.text(), u"a\rb"_s);
        // The reply keeps the cloud's words for its note; the interruption is only the reason's kind.
        QCOMPARE(last.errorText ? last.errorText->wire() : QString(),
            QTest::currentDataTag() == QByteArrayLiteral("error chunk") ? u"Quota reached"_s : QString());
        if (QTest::currentDataTag() == QByteArrayLiteral("bad UTF-8 is replaced"))
            QCOMPARE(last.text(), u"x\uFFFD"_s);
    }

    // Answers that refuse the request outright, so no reply stream opens.
    void refusedStatuses_data()
    {
        QTest::addColumn<Test::FakeResponse>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");

        QTest::newRow("500 with an error body")
            << Test::FakeCloud::errorReply(500, u"boom"_s) << int(AgentStatus::Failed) << "boom";
        QTest::newRow("402") << Test::FakeCloud::errorReply(402, u"Out of credits"_s)
                             << int(AgentStatus::Failed) << "Out of credits";
        // The 70,000-byte body is more than the client accepts as an error text, so the HTTP
        // reason phrase is shown instead.
        QTest::newRow("500, 70 KB body falls back to the phrase")
            << Test::FakeResponse::json("{\"error\":\"" + QByteArray(70'000, 'x') + "\"}", 500)
            << int(AgentStatus::Failed) << "Internal Server Error";
        // An ended session isn't shown as a failed chat: the handler hears of it, while the store
        // goes back to Ready with no error.
        QTest::newRow("401 signs out quietly")
            << Test::FakeResponse::json("{\"error\":\"no\"}", 401) << int(AgentStatus::Ready) << QString();
    }

    void refusedStatuses()
    {
        QFETCH(Test::FakeResponse, answer);
        QFETCH(int, status);
        QFETCH(QString, error);
        AgentFixture f;
        // Replaces the fixture's open stream for this route. The test then calls send directly,
        // since sendAndOpen would wait for a stream that doesn't come.
        f.cloud.answer("POST", u"/api/agent"_s, answer);
        QVERIFY(f.store.send(u"hi"_s));
        QTRY_VERIFY(!f.store.isBusy());
        QCOMPARE(int(f.store.status()), status);
        QCOMPARE(f.store.error().value_or(ShownText()), error);
        // Holds for every row, the 401 included: the error is handled once, and the user's message
        // stays without an empty reply behind it.
        QCOMPARE(f.handled.size(), 1);
        QCOMPARE(f.store.messages().size(), 1);
    }

    // Qt would post the message again on a new connection; the agent would answer it twice.
    void aMessageMetByADroppedConnectionIsPostedOnce()
    {
        AgentFixture f;
        f.cloud.answer("POST", u"/api/agent"_s, Test::FakeResponse::closeWithoutAnswer());
        QVERIFY(f.store.send(u"hi"_s));
        QTRY_VERIFY(!f.store.isBusy());
        // Read after the store has gone idle, so a repeated post made before the failure was
        // reported would be counted.
        QCOMPARE(f.server().requestCount(), 1);
        QCOMPARE(int(f.store.status()), int(AgentStatus::Failed));
        QCOMPARE(f.store.error().value_or(ShownText()),
            u"Can't reach Pelorin Cloud. The connection closed before an answer came"_s);
    }

    void stopAndResendLeaveNoStaleWrites()
    {
        AgentFixture f;
        QVERIFY(f.sendAndOpen(u"first"_s));
        QVERIFY(f.push(agentDelta("partial")));
        // The partial reply must be visible before the next send, or there would be nothing to
        // keep and mark as stopped.
        QTRY_COMPARE(f.store.messages().size(), 2);

        // A send while streaming stops the reply (kept, marked stopped) and posts anew.
        QVERIFY(f.sendAndOpen(u"second"_s));
        // The three are "first", the stopped "partial" and "second". The stopped reply stays part
        // of the conversation and is posted along with the rest.
        QCOMPARE(f.store.messages().size(), 3);
        QCOMPARE(f.store.messages()[1].interruption, AgentMessage::Interruption::Stopped);
        QCOMPARE(f.liveAtChange.last(), false);
        QCOMPARE(f.lastBody()["messages"].count(), 3);
        // Stream 0 belongs to the abandoned request, while stream 1 is current. The results aren't
        // checked, because the client may already have hung up.
        f.server().pushChunk(0, agentDelta(" more") + agentEvent(R"({"type":"error","errorText":"late"})"));
        f.server().endStream(0);
        QTest::qWait(30); // the late chunks change nothing meanwhile
        QCOMPARE(f.store.messages()[1].text(), u"partial"_s);
        QCOMPARE(f.store.status(), AgentStatus::Submitted);
        QVERIFY(!f.store.error());

        // This stop comes before any chunk of the second answer, so there is no reply to mark. The
        // delta pushed afterwards must not create one, and the count stays at 3.
        f.store.stop();
        QCOMPARE(f.store.status(), AgentStatus::Ready);
        QVERIFY(f.push(agentEvent(R"({"type":"text-delta","id":"z","delta":"late"})")));
        QTest::qWait(30); // the late chunk changes nothing meanwhile
        QCOMPARE(f.store.messages().size(), 3);
    }

    // A retry goes back to the conversation as it was when the failed request was sent: the half
    // reply is removed, and "hi" alone is posted again.
    void retryRestoresTheSnapshot()
    {
        AgentFixture f;
        QVERIFY(f.sendAndOpen(u"hi"_s));
        QVERIFY(f.push(agentDelta("half")));
        QTRY_COMPARE(f.store.messages().size(), 2);
        QVERIFY(f.server().dropStream(0));
        QTRY_COMPARE(f.store.status(), AgentStatus::Failed);
        QVERIFY(f.store.canRetry());
        f.store.retry();
        // Waiting for the second stream makes sure that the body read below is the retry's and not
        // the first request's.
        QTRY_COMPARE(f.streams(), 2);
        QCOMPARE(f.store.messages().size(), 1);
        QCOMPARE(f.lastBody()["messages"].count(), 1);
    }

    void signedOutAndBlankSends()
    {
        AgentFixture f;
        // Only white space, so nothing is left after trimming. The refused send leaves the draft
        // alone, unlike an accepted one, which empties it.
        f.store.setInput(u" \n "_s);
        QVERIFY(!f.store.send());
        QCOMPARE(f.store.input(), u" \n "_s);
        QVERIFY(!f.store.canSend());
        // A signed-out send is refused before anything changes: the text isn't added to the
        // conversation and no request leaves. The status stays Ready and not Failed, so there is
        // nothing to retry.
        f.signedIn = false;
        QVERIFY(!f.store.send(u"hi"_s));
        QCOMPARE(f.store.error(), u"Sign in to Pelorin Cloud to use the agent."_s);
        QVERIFY(!f.store.canRetry());
        QCOMPARE(f.store.status(), AgentStatus::Ready);
        QVERIFY(f.store.messages().isEmpty());
        QCOMPARE(f.cloud.requestCount(), 0);
    }

    void windowOfSixtyMessages()
    {
        AgentFixture f;
        // [DONE] alone yields no reply, so each round adds just the user's message and the counts
        // below stay easy to follow.
        f.cloud.answer(
            "POST", u"/api/agent"_s, Test::FakeResponse::text("data: [DONE]\n\n", 200, "text/event-stream"));
        // The texts run from m0 to m60. Each round waits for the store to go idle, because a send
        // during a running request would stop that one first.
        for (int i = 0; i < 61; ++i) {
            QVERIFY(f.store.send(u"m%1"_s.arg(i)));
            QTRY_VERIFY(!f.store.isBusy());
        }
        // The limit applies to what is posted and not to what is kept: the store holds all 61,
        // while the last body carries m1 to m60 and leaves out the oldest.
        QCOMPARE(f.store.messages().size(), 61);
        const JSONValue messages = f.lastBody()["messages"];
        QCOMPARE(messages.count(), 60);
        QCOMPARE(messages.at(0)["parts"].at(0)["text"].string(), u"m1"_s);
    }

    void approvalRoundTrip()
    {
        AgentFixture f;
        QStringList requested;
        // The route plays the agent. Each post carries the conversation, so the answer can be
        // worked out from the messages alone: first a tool call that asks for approval, then, once
        // that is granted, its result.
        f.server().route("POST", u"/api/agent"_s, [&requested](const Test::FakeRequest &request) {
            AgentRequest parsed;
            const JSONValue body = *JSONValue::parse(request.body);
            for (const JSONValue &message : body["messages"].elements())
                parsed.messages.append(AgentJSON::fromJSONValue(message));
            const QStringList lines = AgentChat::previewStream(parsed);
            requested.append(QString::fromUtf8(request.body));
            return Test::FakeResponse::text(lines.join(u'\n').toUtf8() + '\n', 200, "text/event-stream");
        });
        QVERIFY(f.store.send(u"Resolve error 42"_s));
        // The stream is over and the store is idle although the tool call still waits for the
        // user.
        QTRY_COMPARE(f.store.status(), AgentStatus::Ready);
        const AgentToolPart *card = f.store.messages().last().parts.last().toolPart();
        QVERIFY(card && card->needsUserApproval());
        QCOMPARE(card->input, *AgentJSON::parse(R"({"id":42,"status":"resolved"})"));

        // The answer is posted by respond itself; no send follows.
        f.store.respond(card->approval->id, true);
        // The status was already Ready before the answer, so checking it first could pass too
        // early. The second request has to be seen before the status means anything.
        QTRY_COMPARE(requested.size(), 2);
        QTRY_COMPARE(f.store.status(), AgentStatus::Ready);
        QVERIFY(requested.last().contains(u"\"approved\":true"_s));
        const AgentMessage &reply = f.store.messages().last();
        QCOMPARE(f.store.messages().size(), 2); // the answer continues the same message
        QVERIFY(reply.text().contains(u"Done — the error is now **resolved**."_s));
        // Keeps the last tool part of the reply, which by now also holds the text written after
        // the approval.
        const AgentToolPart *settled = nullptr;
        for (const AgentPart &part : reply.parts)
            if (part.toolPart())
                settled = part.toolPart();
        QCOMPARE(settled->state, AgentToolPart::State::OutputAvailable);

        // The same answer is never posted twice, and a stale id changes nothing.
        f.store.respond(card->approval->id, true);
        QTest::qWait(30); // no second post comes meanwhile
        QCOMPARE(requested.size(), 2);
    }

    // An approval answered after the session expired: its re-post meets a 401, and once the same
    // user is signed in again the answer is posted once more, where it was left stranded.
    void anApprovalRefusedByAnEndedSessionIsPostedAgainOnSignIn()
    {
        AgentFixture f;
        QStringList requested;
        // The route reads this by reference at each request, so the test can end the session and
        // restore it between posts.
        bool expired = false;
        f.server().route("POST", u"/api/agent"_s, [&](const Test::FakeRequest &request) {
            requested.append(QString::fromUtf8(request.body));
            if (expired)
                return Test::FakeResponse::json("{\"error\":\"expired\"}", 401);
            AgentRequest parsed;
            const JSONValue body = *JSONValue::parse(request.body);
            for (const JSONValue &message : body["messages"].elements())
                parsed.messages.append(AgentJSON::fromJSONValue(message));
            const QStringList lines = AgentChat::previewStream(parsed);
            return Test::FakeResponse::text(lines.join(u'\n').toUtf8() + '\n', 200, "text/event-stream");
        });
        QVERIFY(f.store.send(u"Resolve error 42"_s));
        QTRY_COMPARE(f.store.status(), AgentStatus::Ready);
        const AgentToolPart *card = f.store.messages().last().parts.last().toolPart();
        QVERIFY(card && card->needsUserApproval());

        expired = true;
        f.store.respond(card->approval->id, true);
        // The refused post still counts as a request. The 401 takes the store back to Ready, and
        // the approval remains to be sent.
        QTRY_COMPARE(requested.size(), 2);
        QTRY_COMPARE(f.store.status(), AgentStatus::Ready);
        QCOMPARE(f.handled.size(), 1);
        QCOMPARE(f.handled.first().kind(), CloudError::Kind::Unauthorized);

        expired = false;
        // No new respond is needed: the store finds the unanswered approval and posts it by
        // itself, which makes the third request.
        f.store.signedInAgain();
        QTRY_COMPARE(requested.size(), 3);
        QVERIFY(requested.last().contains(u"\"approved\":true"_s));
        QTRY_COMPARE(f.store.status(), AgentStatus::Ready);
        const AgentToolPart *settled = nullptr;
        for (const AgentPart &part : f.store.messages().last().parts)
            if (part.toolPart())
                settled = part.toolPart();
        QCOMPARE(settled->state, AgentToolPart::State::OutputAvailable);

        // Posted again once: a later sign-in sends nothing more.
        f.store.signedInAgain();
        QCOMPARE(f.store.status(), AgentStatus::Ready);
        QCOMPARE(requested.size(), 3);
    }

    void navigateIsFollowedOnce()
    {
        AgentFixture f;
        QVERIFY(f.sendAndOpen(u"open errors"_s));
        const QByteArray call = agentEvent(
            R"({"type":"tool-input-available","toolCallId":"n1","toolName":"navigate","input":{"href":"/errors"}})");
        const QByteArray output
            = agentEvent(R"({"type":"tool-output-available","toolCallId":"n1","output":{"href":"/errors"}})");
        // The same tool result comes twice, under one toolCallId. The link must be followed once,
        // or the user would be moved again by a repeated event.
        QVERIFY(f.push(call + output + output + agentEvent(R"({"type":"finish"})")));
        QVERIFY(f.server().endStream(0));
        QTRY_COMPARE(f.store.status(), AgentStatus::Ready);
        QCOMPARE(f.navigated, QStringList { u"/errors"_s });
    }

    void clearKeepsTheChatId()
    {
        AgentFixture f;
        const QString id = f.store.chatId();
        QVERIFY(f.sendAndOpen(u"hi"_s));
        // The spy starts after the send, so it counts just the signal from clear. The request is
        // still open at that point, so clear also has to end it and return the store to Ready.
        QSignalSpy cleared(&f.store, &AgentChatStore::cleared);
        f.store.clear();
        QCOMPARE(cleared.size(), 1);
        QVERIFY(f.store.messages().isEmpty());
        QCOMPARE(f.store.status(), AgentStatus::Ready);
        // The emptied conversation can be used at once, and the new post carries the chat id that
        // was noted before the clear.
        QVERIFY(f.sendAndOpen(u"again"_s));
        QCOMPARE(f.lastBody()["id"].string(), id);
    }

    void overlongLineEndsTheStream()
    {
        AgentFixture f;
        QVERIFY(f.sendAndOpen(u"hi"_s));
        // One block is 1 MiB with no line break in it, so 17 of them after "data: " make a single
        // line of more than 17 MiB. The test doesn't end the stream: the client itself has to give
        // up, or its buffer would grow without bound.
        const QByteArray block(1024 * 1024, 'x');
        QByteArray head("data: ");
        QVERIFY(f.push(head));
        // The results are left unchecked, because the client may close the connection before the
        // last block is written.
        for (int i = 0; i < 17; ++i)
            f.push(block);
        QTRY_COMPARE(f.store.status(), AgentStatus::Failed);
        QCOMPARE(f.store.error(), u"Can't reach Pelorin Cloud. The agent sent a line too long to read."_s);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated moc code has to be included
// after it.
PELORIN_TEST(tst_AgentChatStore)
#include "tst_AgentChatStore.moc"
