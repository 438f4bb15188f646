/*
 * Drives the agent page and its widgets as a user would, and compares what they show, send and
 * paint. In the page tests a fake runner answers from the fixture's `list` and `transcripts`; keys
 * and clicks go through the store to requests, and answers or pushed events come back through the
 * store to the transcript model and its rows. Answers arrive by the event loop, hence the QTRY
 * waits, while timed redraws wait for the fixture's manual clock to be advanced. Rows are built
 * lazily, so layoutNow() comes before widgetAt(). The other tests build single rows, lists or
 * markdown views without a page.
 */
#include "AppFixture.h"
#include "ManualClock.h"
#include "PageWidths.h"
#include "Runner/RunnerAgentStore.h"
#include "Runner/RunnerEvent.h"
#include "RunnerAgent/RunnerAgentPageModel.h"
#include "RunnerAgent/RunnerAgentView.h"
#include "RunnerAgent/RunnerChatText.h"
#include "RunnerAgent/RunnerChatView.h"
#include "RunnerAgent/RunnerMessageRow.h"
#include "RunnerAgent/RunnerTranscriptModel.h"
#include "ScreenPaints.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/AgentComposer.h"
#include "Widgets/ChatText.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/Labels.h"
#include "Widgets/LazyRowList.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/RefreshButton.h"
#include "Widgets/Theme.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QStringListModel>
#include <QTest>
#include <QToolButton>
#include <algorithm>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// The pieces are joined as raw JSON with no escaping, so `content` must already be valid inside a
// JSON string: a caller writes "\\n" in C++ for a line break, and a bare quote would end the
// string early.
QByteArray viewsMessage(const char *id, const char *role, const QByteArray &content, const char *at)
{
    return "{\"id\":\"" + QByteArray(id) + "\",\"role\":\"" + QByteArray(role) + "\",\"content\":\"" + content
        + "\",\"createdAt\":\"" + QByteArray(at) + "\"}";
}

// The application model over the fake runner, signed in, with a conversation list and transcripts.
struct AgentPageFixture : Test::AppFixture
{
    // Read again at each request, so a test that changes it midway changes the next answer. The
    // second title is two spaces, which the page shows as "New conversation".
    QByteArray list = R"({"conversations":[{"id":"c1","title":"Morning checks"},{"id":"c2","title":"  "}]})";
    // Keyed by conversation id. An id with no entry is answered with an empty message list, which
    // reads as a conversation that has no messages yet, not as a failure.
    QHash<QString, QByteArray> transcripts;
    QList<QUrl> opened; // addresses handed to the browser

    AgentPageFixture()
        : Test::AppFixture([this](AppModel::Dependencies &deps) {
            // The base class is built before `opened`, so this hook must do no more than store the
            // lambda. It captures `this` and touches the list when an address is opened, by which
            // time the list exists.
            deps.openExternal = [this](const QUrl &url) { opened.append(url); };
        })
    {
        // The routes are set before signInConnected() below, so that what the page's model asks
        // for on signing in already has an answer.
        runner.route("GET", u"/api/auth/status"_s, Test::FakeResponse::json("{\"hasUser\":true}"));
        for (const char *path : { "/api/active", "/api/app-testing/active", "/api/beta-testing/active" })
            runner.route("GET", QString::fromLatin1(path), Test::FakeResponse::json(R"({"activeRuns":[]})"));
        runner.route("GET", u"/api/notifications"_s, Test::FakeResponse::json(R"({"notifications":[]})"));
        runner.route("GET", u"/api/agent/conversations"_s,
            [this](const Test::FakeRequest &) { return Test::FakeResponse::json(list); });
        runner.routePrefix("GET", u"/api/agent/conversations/"_s, [this](const Test::FakeRequest &request) {
            // The path starts with a slash, so field 0 is empty: "/api/agent/conversations/c1"
            // splits into "", "api", "agent", "conversations" and "c1", which is field 4.
            const QString id = request.path.section(u'/', 4, 4);
            return Test::FakeResponse::json(transcripts.value(id, R"({"messages":[]})"));
        });
        signInConnected();
        // Drops the requests of the sign-in itself, so that sent() lists what the test caused.
        runner.clearRequests();
    }
    RunnerAgentStore &store() { return model->runnerAgent(); }
    // Gives each agent request of one method, in order, as its path, a space and its body. A
    // request without a body therefore ends in a space, which the comparisons below have to
    // include.
    QStringList sent(const QByteArray &method) const
    {
        QStringList out;
        for (const Test::FakeRequest &request : runner.requests())
            if (request.method == method && request.rawPath.startsWith("/api/agent/"))
                out.append(QString::fromUtf8(request.rawPath) + u' ' + QString::fromUtf8(request.body));
        return out;
    }
    // The event is spliced in unquoted, so it must be a complete JSON object itself; this adds the
    // outer envelope of type "event".
    void push(const QString &event) { runner.sendText(u"{\"type\":\"event\",\"event\":"_s + event + u'}'); }
};

// Looks at the first row of the kind and no further. Null can mean that there is no such row, that
// its widget isn't built yet, or that the widget is of another type, so callers that expect a
// widget run layoutNow() first.
template<typename T> T *viewsRowWidget(RunnerChatView &chat, RunnerTranscriptModel::Kind kind)
{
    for (int row = 0; row < chat.transcript().rowCount(); ++row) {
        if (chat.transcript().kind(row) == kind)
            return qobject_cast<T *>(chat.list()->widgetAt(row));
    }
    return nullptr;
}

// Decodes leniently, so a fixture may leave fields out. value() throws where the JSON doesn't fit
// the record at all, instead of handing an unusable message to the test.
RunnerAgentMessage viewsParse(const QByteArray &json)
{
    // Fixtures name only what a test looks at.
    RunnerAgentMessage message
        = JSONDecoder::decode<RunnerAgentMessage>(*JSONValue::parse(json), JSONDecoder::Mode::Lenient)
              .value();
    // A missing date decodes as an invalid one that the reader has to fill in. Nothing reads these
    // messages through the store, so it's done here.
    if (!message.createdAt.isValid())
        message.createdAt = QDateTime::currentDateTimeUtc();
    return message;
}

// Two thousand rows are far more than a 300-pixel view can hold, so a list that built them all
// would show it in its count.
QStringList lazyRowTexts()
{
    QStringList texts;
    for (int i = 0; i < 2000; ++i)
        texts.append(u"Row %1"_s.arg(i));
    return texts;
}

// Lists `model` in `list` as labels of the given heights, shown and laid out.
void showLabels(LazyRowList &list, QStringListModel &model, const std::function<int(int row)> &height)
{
    list.resize(400, 300);
    // The builder holds `model` by reference and `height` by value. The model must outlive the
    // list, which callers ensure by declaring it first, so that the list is destroyed before it.
    list.setModel(&model, [&model, height](int row, QWidget *parent) {
        auto *label = new QLabel(model.index(row).data().toString(), parent);
        label->setFixedHeight(height(row));
        return label;
    });
    list.show();
}

} // namespace

// Each slot builds what it needs, so the order of the tests doesn't matter to their pages. The
// clipboard, the theme and the default locale belong to the whole process: tests that change the
// theme or the locale set them back at their end, and tests that read the clipboard copy to it
// first.
class tst_RunnerAgentViews : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Follows one turn from the typed draft to the finished reply. The order matters: progress,
    // streamed text and the stop are checked while the POST is held, and releasing it is what ends
    // the turn.
    void turnRunsThroughTheChat()
    {
        AgentPageFixture f;
        f.transcripts[u"c1"_s]
            = "{\"messages\":[" + viewsMessage("u0", "user", "Hi", "2026-01-01T08:00:00Z") + "]}";
        // A held answer keeps the turn running until release() below. An immediate one could end
        // it before the live row was looked at.
        f.runner.route("POST", u"/api/agent/conversations/c1/messages"_s, Test::FakeResponse::held());
        f.runner.route("POST", u"/api/agent/conversations/c1/cancel"_s, Test::FakeResponse::json("{}"));
        RunnerAgentView page(*f.model);
        page.resize(1100, 700);
        page.show();
        QTRY_VERIFY(page.chat());
        RunnerChatView &chat = *page.chat();
        // Checks the model's signals against its contents each time rows come or go, for the rest
        // of the test. Declared after the page, it is destroyed before the model it watches.
        QAbstractItemModelTester tester(
            &chat.transcript(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTRY_COMPARE(chat.transcript().rowCount(), 1);
        QCOMPARE(page.subtitle()->text(), u"Morning checks"_s);

        // Return sends the draft; the field empties and the turn's live row appears.
        chat.composer()->setFocus();
        // Typed key by key, and the store holds the draft as it stands after the last key, before
        // anything is sent.
        QTest::keyClicks(chat.composer(), u"Check runs"_s);
        QCOMPARE(f.store().draft(u"c1"_s), u"Check runs"_s);
        QVERIFY(chat.sendButton()->isEnabled());
        QTest::keyClick(chat.composer(), Qt::Key_Return);
        // One held request means that the message has reached the runner and waits there, so the
        // page is now in the middle of a turn.
        QTRY_COMPARE(f.runner.heldCount(), 1);
        QCOMPARE(chat.composer()->toPlainText(), QString());
        QVERIFY(chat.stopButton()->isVisible());
        QVERIFY(!chat.sendButton()->isVisible());
        QCOMPARE(chat.hintLabel()->text(), u"⏎ send · Alt+⏎ new line · Ctrl+. stop"_s);
        // Looks the row's widget up at each call instead of keeping a pointer, so a list that
        // rebuilds its rows can't leave the test with a stale one.
        const auto rowSpinner = [&](int row) {
            return page.list()->itemWidget(page.list()->item(row))->findChild<BusyIndicator *>(u"sending"_s);
        };
        // isHidden() reads the spinner's own flag, where isVisible() would also be false if a
        // parent happened to be out of sight.
        QVERIFY(!rowSpinner(0)->isHidden()); // the running turn marks its row
        QVERIFY(rowSpinner(1)->isHidden());
        chat.list()->layoutNow();
        auto *live = viewsRowWidget<RunnerLiveRow>(chat, RunnerTranscriptModel::Kind::Live);
        QVERIFY(live);
        QCOMPARE(live->status(), u"Thinking…"_s);

        // The runner counts iterations from zero and the row shows them from one, so iteration 2
        // of 25 reads "step 3 of up to 25".
        f.push(QString::fromUtf8(
            R"({"type":"agent_turn_progress","conversationId":"c1","iteration":2,"maxIterations":25})"));
        // The event has to be in the store before the clock moves. Advanced earlier, the 50 ms
        // mark would pass with nothing new to draw.
        QTRY_VERIFY(f.store().progress(u"c1"_s));
        f.clock.advance(50);
        QTRY_COMPARE(live->status(), u"Working… step 3 of up to 25"_s);

        // Text arriving within 50 ms waits for the mark; only the latest is drawn.
        f.push(QString::fromUtf8(R"({"type":"agent_stream_delta","conversationId":"c1","content":"Look"})"));
        QTRY_COMPARE(f.store().streaming(u"c1"_s).value_or(Outside()).wire(), u"Look"_s);
        // Each delta carries the whole text so far, not an addition: this one replaces "Look"
        // instead of following it.
        f.push(QString::fromUtf8(
            R"({"type":"agent_stream_delta","conversationId":"c1","content":"Looking **now**"})"));
        QTRY_COMPARE(f.store().streaming(u"c1"_s).value_or(Outside()).wire(), u"Looking **now**"_s);
        // The store already has the text, but the manual clock hasn't moved since the last draw,
        // so the row still shows none of it.
        QCOMPARE(live->shownText(), QString());
        f.clock.advance(50);
        QTRY_COMPARE(live->shownText(), u"Looking now"_s);

        // Ctrl+. stops the turn (a shortcut: it needs the window active).
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QTest::keyClick(chat.composer(), Qt::Key_Period, Qt::ControlModifier);
        // The message itself was the first POST, and the cancel is the second.
        QTRY_COMPARE(f.sent("POST").size(), 2);
        QCOMPARE(f.sent("POST").last(), u"/api/agent/conversations/c1/cancel {}"_s);

        f.push(u"{\"type\":\"agent_message\",\"conversationId\":\"c1\",\"message\":%1}"_s.arg(
            QString::fromUtf8(viewsMessage("a1", "assistant", "All **green**", "2026-01-01T08:00:05Z"))));
        // The pushed reply lands after "Hi" in row 0 and the sent message in row 1, while the POST
        // is still held.
        QTRY_COMPARE(chat.transcript().rowOf(u"a1"_s), 2);
        // The answer repeats a1, which the event already delivered, and brings the sent message
        // under the id u1. Neither may appear twice, so the count below is three rows, not four or
        // five.
        QVERIFY(f.runner.release(0,
            Test::FakeResponse::json("{\"messages\":["
                + viewsMessage("u1", "user", "Check runs", "2026-01-01T08:00:01Z") + ","
                + viewsMessage("a1", "assistant", "All **green**", "2026-01-01T08:00:05Z") + "]}")));
        QTRY_VERIFY(!f.store().isSending(u"c1"_s));
        QCOMPARE(chat.transcript().rowCount(), 3); // Hi, Check runs, All green; no live row
        QVERIFY(chat.sendButton()->isVisible());
        QCOMPARE(chat.hintLabel()->text(), u"⏎ send · Alt+⏎ new line"_s);
        QVERIFY(rowSpinner(0)->isHidden());
        chat.list()->layoutNow();
        auto *reply = qobject_cast<RunnerMessageRow *>(chat.list()->widgetAt(2));
        QVERIFY(reply && reply->reply());
        QCOMPARE(reply->reply()->shownText(), u"All green"_s);
        Test::saveShot(page, u"runner-agent-chat"_s);
    }

    // Draws one record of each sort: a question, a tool call, its result and a formatted reply. It
    // then starts a second turn so that the screenshots hold a live row too.
    void transcriptDrawsRepliesCodeAndToolCards()
    {
        AgentPageFixture f;
        // The tool result's content is JSON text inside a JSON string, so its quotes are escaped
        // twice: `\\\"` in C++ becomes `\"` in the transcript and a plain quote once decoded.
        f.transcripts[u"c1"_s] = "{\"messages\":["
            + viewsMessage("u1", "user", "What failed overnight?", "2026-01-01T08:00:00Z") + ","
            + QByteArray(
                "{\"id\":\"c\",\"role\":\"assistant\",\"content\":\"\",\"toolCall\":{\"tool\":\"list_runs\","
                "\"args\":{\"status\":\"failed\"}},\"createdAt\":\"2026-01-01T08:00:01Z\"},")
            + QByteArray("{\"id\":\"t\",\"role\":\"tool_result\",\"content\":\"{\\\"navigate\\\":\\\"/"
                         "runs\\\",\\\"count\\\":2}\",\"toolResult\":{\"tool\":\"list_runs\",\"result\":{"
                         "\"navigate\":\"/runs\",\"count\":2}},\"createdAt\":\"2026-01-01T08:00:02Z\"},")
            + viewsMessage("a1", "assistant",
                "## Two runs failed\\n- **Checkout** timed out at step 4\\n- *Search* lost its "
                "session\\n\\n```\\nnpx pelorin run checkout --retry\\n```",
                "2026-01-01T08:00:03Z")
            + "]}";
        f.runner.route("POST", u"/api/agent/conversations/c1/messages"_s, Test::FakeResponse::held());
        RunnerAgentView page(*f.model);
        page.resize(1200, 780);
        page.show();
        QTRY_VERIFY(page.chat());
        RunnerChatView &chat = *page.chat();
        QTRY_COMPARE(chat.transcript().rowCount(), 4);
        chat.list()->layoutNow();
        // An assistant message with empty content and a tool call is drawn as a call line, and the
        // result after it as a card of its own.
        auto *call = qobject_cast<RunnerMessageRow *>(chat.list()->widgetAt(1));
        QVERIFY(call && call->toolCallLine());
        auto *tool = qobject_cast<RunnerMessageRow *>(chat.list()->widgetAt(2));
        QVERIFY(tool && tool->card() && tool->card()->openButton());
        // Opens the card, so that the screenshots below show the result as well as the header.
        tool->card()->header()->click();
        auto *reply = qobject_cast<RunnerMessageRow *>(chat.list()->widgetAt(3));
        QVERIFY(reply && reply->reply());
        // Markup is gone from the shown text: the heading and bold marks are dropped, list items
        // start with a bullet and two spaces, and neither the fence nor the blank lines leave a
        // line behind.
        QCOMPARE(reply->reply()->shownText(),
            u"Two runs failed\n•  Checkout timed out at step 4\n•  Search lost its session\nnpx pelorin run checkout --retry"_s);

        // The Open row switches the main window to the page.
        tool->card()->openButton()->click();
        QCOMPARE(f.model->selection(), SidebarItem::Runs);

        chat.composer()->setPlainText(u"And the one before?"_s);
        QTest::keyClick(chat.composer(), Qt::Key_Return);
        QTRY_COMPARE(f.runner.heldCount(), 1);
        f.push(QString::fromUtf8(
            R"({"type":"agent_turn_progress","conversationId":"c1","iteration":2,"maxIterations":25})"));
        QTRY_VERIFY(f.store().progress(u"c1"_s));
        // Goes past the 50 ms mark at which the live row redraws, so the progress just stored can
        // reach its status line.
        f.clock.advance(60);
        chat.list()->layoutNow();
        auto *live = viewsRowWidget<RunnerLiveRow>(chat, RunnerTranscriptModel::Kind::Live);
        QVERIFY(live);
        QTRY_COMPARE(live->status(), u"Working… step 3 of up to 25"_s);
        QTRY_VERIFY(chat.list()->isAtEnd());
        // Builds the rows at the final scroll position and lets the pending events run, so that
        // the picture isn't taken of a half-finished layout.
        chat.list()->layoutNow();
        QCoreApplication::processEvents();
        Test::saveShot(page, u"runner-agent-transcript"_s);
        Theme::apply(true);
        QCoreApplication::processEvents();
        Test::saveShot(page, u"runner-agent-transcript-dark"_s);
        // The theme is set for the whole application, so it goes back to light for the tests that
        // follow.
        Theme::apply(false);
    }

    // Covers two separate things on one page: which links of a reply reach the browser, and what a
    // refused message leaves behind in the chat.
    void failedSendShowsTheBannerAndLinksOpenOnlyOnTheWeb()
    {
        AgentPageFixture f;
        f.transcripts[u"c1"_s] = "{\"messages\":["
            + viewsMessage("a0", "assistant",
                "See [docs](https://example.com/docs) or [this](file:///etc/passwd)", "2026-01-01T08:00:00Z")
            + "]}";
        // Status 500 makes the send fail, and the "error" field of its body becomes the banner's
        // message.
        f.runner.route("POST", u"/api/agent/conversations/c1/messages"_s,
            Test::FakeResponse::json(R"({"error":"Agent offline"})", 500));
        RunnerAgentView page(*f.model);
        page.resize(1000, 700);
        page.show();
        QTRY_VERIFY(page.chat());
        RunnerChatView &chat = *page.chat();
        QTRY_COMPARE(chat.transcript().rowCount(), 1);
        chat.list()->layoutNow();
        auto *reply = qobject_cast<RunnerMessageRow *>(chat.list()->widgetAt(0));
        QVERIFY(reply && reply->reply());
        auto *text = reply->reply()->findChild<ChatText *>();
        QVERIFY(text);
        // The signals are emitted directly, with no need to find the links on screen. The file
        // address goes first, so a list that holds just the web address shows that the first was
        // dropped, not that it came later.
        Q_EMIT text->anchorClicked(QUrl(u"file:///etc/passwd"_s));
        Q_EMIT text->anchorClicked(QUrl(u"https://example.com/docs"_s));
        QCOMPARE(f.opened, QList<QUrl> { QUrl(u"https://example.com/docs"_s) });

        chat.composer()->setPlainText(u"Try again"_s);
        QTest::keyClick(chat.composer(), Qt::Key_Return);
        QTRY_VERIFY(f.store().error(u"c1"_s));
        // The first reply and the banner make two rows: the message that failed keeps no row of
        // its own, since its text goes back to the composer.
        QTRY_COMPARE(chat.transcript().rowCount(), 2);
        QCOMPARE(chat.transcript().kind(1), RunnerTranscriptModel::Kind::Error);
        chat.list()->layoutNow();
        auto *banner = qobject_cast<ErrorBanner *>(chat.list()->widgetAt(1));
        QVERIFY(banner);
        QCOMPARE(banner->message(), u"Agent offline"_s);
        QCOMPARE(chat.composer()->toPlainText(), u"Try again"_s); // the sent text comes back
    }

    // A transcript that couldn't be read shows its failure, never the greeting of an empty
    // conversation; the banner's Retry reads it again.
    void unreadTranscriptShowsItsFailureNotTheGreeting()
    {
        AgentPageFixture f;
        // An object where the array of messages belongs is valid JSON that doesn't decode, so the
        // request succeeds and the reading fails.
        f.transcripts[u"c1"_s] = R"({"messages":{"count":3}})";
        RunnerAgentView page(*f.model);
        page.resize(1000, 700);
        page.show();
        QTRY_VERIFY(page.chat());
        RunnerChatView &chat = *page.chat();
        QTRY_VERIFY(f.store().error(u"c1"_s));
        QTRY_COMPARE(chat.transcript().rowCount(), 1);
        QCOMPARE(chat.transcript().kind(0), RunnerTranscriptModel::Kind::Error);
        chat.list()->layoutNow();
        auto *banner = qobject_cast<ErrorBanner *>(chat.list()->widgetAt(0));
        QVERIFY(banner);
        QCOMPARE(banner->message(), u"The runner's reply couldn't be read."_s);
        QVERIFY(!banner->retryButton()->isHidden());

        // Changed before the click, because the route looks the transcript up when the request
        // arrives.
        f.transcripts[u"c1"_s]
            = "{\"messages\":[" + viewsMessage("a0", "assistant", "Hello", "2026-01-01T08:00:00Z") + "]}";
        banner->retryButton()->click();
        QTRY_COMPARE(chat.transcript().rowCount(), 1);
        // The error row already made the count one, so the line above can pass before the new
        // answer is in. The change of kind is what waits for it.
        QTRY_COMPARE(chat.transcript().kind(0), RunnerTranscriptModel::Kind::Message);
        QVERIFY(!f.store().error(u"c1"_s));
    }

    // Hiding and showing the page counts as a new visit, which reads a failed transcript again
    // without a press of Retry.
    void aVisitReadsAFailedTranscriptAgain()
    {
        AgentPageFixture f;
        f.transcripts[u"c1"_s] = R"({"messages":{"count":3}})";
        auto page = std::make_unique<RunnerAgentView>(*f.model);
        page->show();
        QTRY_VERIFY(f.store().loadFailed(u"c1"_s));
        // The readable transcript is put in place while the page is hidden, so the request made on
        // showing it finds the new answer.
        page->hide();
        f.transcripts[u"c1"_s]
            = "{\"messages\":[" + viewsMessage("a0", "assistant", "Hello", "2026-01-01T08:00:00Z") + "]}";
        page->show();
        QTRY_VERIFY(f.store().hasMessages(u"c1"_s));
        QVERIFY(!f.store().error(u"c1"_s));
        QCOMPARE(f.store().messages(u"c1"_s).size(), 1);
    }

    void composerShowsTheLimitAndKeepsDraftsPerConversation()
    {
        // The counter groups its digits by the default locale. Fixed to US English here, 10001
        // reads "10,001" whatever the machine is set to.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        AgentPageFixture f;
        RunnerAgentView page(*f.model);
        page.show();
        QTRY_VERIFY(page.chat());
        // One character over the limit of 10,000: the counter appears and sending is barred, but
        // the text stays in the field.
        page.chat()->composer()->setPlainText(QString(10001, u'a'));
        QCOMPARE(page.chat()->counterLabel()->text(), u"10,001 / 10,000"_s);
        QVERIFY(page.chat()->counterLabel()->isVisible());
        QVERIFY(!page.chat()->sendButton()->isEnabled());
        // Back under the limit, the counter goes. This text is also the draft that must still be
        // there after the visit to c2.
        page.chat()->composer()->setPlainText(u"draft one"_s);
        QVERIFY(!page.chat()->counterLabel()->isVisible());

        f.store().setSelection(u"c2"_s);
        // Selecting goes through the store and the page follows, so the test waits for the id. It
        // asks for page.chat() each time, as another conversation may bring another chat view.
        QTRY_COMPARE(page.chat()->conversationId(), u"c2"_s);
        QCOMPARE(page.chat()->composer()->toPlainText(), QString());
        QCOMPARE(page.subtitle()->text(), u"New conversation"_s);
        f.store().setSelection(u"c1"_s);
        QTRY_COMPARE(page.chat()->conversationId(), u"c1"_s);
        QCOMPARE(page.chat()->composer()->toPlainText(), u"draft one"_s);
        QLocale::setDefault(QLocale::c());
    }

    void suggestionSendsItsTextAndLeavesTheDraft()
    {
        AgentPageFixture f;
        // Held, so the turn keeps running while the test checks that the suggestions are gone.
        f.runner.route("POST", u"/api/agent/conversations/c1/messages"_s, Test::FakeResponse::held());
        RunnerAgentView page(*f.model);
        page.resize(1000, 700);
        page.show();
        QTRY_VERIFY(page.chat());
        RunnerChatView &chat = *page.chat();
        // hasMessages() is true for a transcript that was read and found empty, as here, where c1
        // has no entry in `transcripts`. The suggestions belong to that state.
        QTRY_VERIFY(f.store().hasMessages(u"c1"_s));
        chat.composer()->setPlainText(u"my draft"_s);
        chat.list()->layoutNow();
        QWidget *block = viewsRowWidget<QWidget>(chat, RunnerTranscriptModel::Kind::Suggestions);
        QVERIFY(block);
        const QList<QPushButton *> buttons = block->findChildren<QPushButton *>();
        QCOMPARE(buttons.size(), 6);
        // The suggestions depend on the hour, so the expected text is worked out from the
        // fixture's clock, which the page uses too, and not from the machine's.
        QCOMPARE(buttons.first()->text(),
            RunnerChat::suggestions(f.clock.now().toLocalTime().time().hour()).first());
        buttons[2]->click();
        QTRY_COMPARE(f.runner.heldCount(), 1);
        // The body holds the third suggestion and not "my draft": sending one bypasses the
        // composer, so the half-written message survives.
        QCOMPARE(f.runner.heldRequest(0).body, QByteArray(R"({"content":"List all my testing projects"})"));
        QCOMPARE(chat.composer()->toPlainText(), u"my draft"_s);
        // A running turn hides the suggestions.
        QTRY_VERIFY(!viewsRowWidget<QWidget>(chat, RunnerTranscriptModel::Kind::Suggestions));
    }

    // Renames, deletes and creates from the list, in that order. The creation comes last and is
    // answered with an error, so the runner's two conversations are all the earlier steps have to
    // work with.
    void listActionsGoThroughTheirDialogs()
    {
        AgentPageFixture f;
        f.runner.routePrefix("PATCH", u"/api/agent/conversations/"_s,
            Test::FakeResponse::json(R"({"conversation":{"id":"c2","title":"Renamed"}})"));
        f.runner.routePrefix("DELETE", u"/api/agent/conversations/"_s, Test::FakeResponse::json("{}"));
        f.runner.route(
            "POST", u"/api/agent/conversations"_s, Test::FakeResponse::json(R"({"error":"Disk full"})", 500));
        RunnerAgentView page(*f.model);
        page.show();
        QTRY_COMPARE(page.list()->count(), 2);

        // Rename: the field opens on the stored title; spaces only send an empty title.
        const RunnerConversation untitled = f.store().conversations()[1];
        // Built without being popped up, so its actions can be triggered directly. It is declared
        // after the page, its parent, and so is deleted first.
        std::unique_ptr<QMenu> menu(page.buildMenu(untitled, &page));
        QStringList items;
        for (QAction *action : menu->actions())
            items.append(action->isSeparator() ? u"-"_s : action->text());
        QCOMPARE(items, (QStringList { u"Rename…"_s, u"Copy Conversation ID"_s, u"-"_s, u"Delete…"_s }));
        menu->actions()[1]->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"c2"_s);
        menu->actions()[0]->trigger();
        QTRY_VERIFY(page.renameDialog());
        // The field holds the title as stored, two spaces, and not the "New conversation" that the
        // list shows for it. Otherwise accepting the dialog unchanged would store the placeholder
        // as a title.
        QCOMPARE(page.renameDialog()->textValue(), u"  "_s);
        page.renameDialog()->setTextValue(u"   "_s);
        page.renameDialog()->accept();
        QTRY_COMPARE(f.sent("PATCH"),
            QStringList { QString::fromUtf8(R"(/api/agent/conversations/c2 {"title":""})") });

        // Delete key on the list asks about the selected conversation.
        QTRY_COMPARE(f.store().selection(), u"c1"_s);
        page.list()->setFocus();
        QTest::keyClick(page.list(), Qt::Key_Delete);
        QTRY_VERIFY(page.deleteDialog());
        // The invisible characters U+2068 and U+2069 isolate the title's writing direction, so a
        // right-to-left title can't reorder the quotes and the question mark around it.
        QCOMPARE(page.deleteDialog()->text(), u"Delete “\u2068Morning checks\u2069”?"_s);
        for (QAbstractButton *button : page.deleteDialog()->buttons())
            if (button->text() == u"Delete"_s)
                button->click();
        // The space at the end is what sent() puts before an empty body.
        QTRY_COMPARE(f.sent("DELETE"), QStringList { u"/api/agent/conversations/c1 "_s });
        // Deleting the selected conversation moves the selection to the one that is left.
        QTRY_COMPARE(f.store().selection(), u"c2"_s);

        // A failed creation shows the alert.
        page.newButton()->click();
        // The error is read from the page's model. Its title names the action that failed, and its
        // message is the runner's own "error" text.
        QTRY_VERIFY(page.model().actionError().value());
        QCOMPARE(page.model().actionError().value()->title, u"Couldn't start a conversation"_s);
        QCOMPARE(page.model().actionError().value()->message, u"Disk full"_s);
    }

    // A title longer than the list is wide ends in an ellipsis, not cut through a letter.
    void longTitleEndsInAnEllipsis()
    {
        AgentPageFixture f;
        f.list = "{\"conversations\":[{\"id\":\"c1\",\"title\":\"Why did the nightly checkout "
                 "regression suite fail on staging after the payment provider upgrade\"}]}";
        RunnerAgentView page(*f.model);
        page.resize(960, 600);
        page.show();
        QTRY_COMPARE(page.list()->count(), 1);
        QWidget *row = page.list()->itemWidget(page.list()->item(0));
        auto *title = row->findChild<QLabel *>(u"title"_s);
        QVERIFY(title);
        // Before the first layout the label has no width, and the comparisons below would mean
        // nothing.
        QTRY_VERIFY(title->width() > 0);
        Test::saveShot(page, u"runner-agent-long-title"_s);
        // An eliding label keeps the full title in text() and gives what it draws in shownText().
        // For a plain label the two are the same, so the checks work with either.
        const auto *elided = dynamic_cast<ElidedLabel *>(title);
        const QString shown = elided ? elided->shownText() : title->text();
        QVERIFY2(title->fontMetrics().horizontalAdvance(shown) <= title->contentsRect().width(),
            qPrintable(shown));
        // Ending within the list: a row as wide as its whole title was cut by the list's edge.
        const QRect inList(title->mapTo(page.list()->viewport(), QPoint()), title->size());
        QVERIFY2(page.list()->viewport()->rect().contains(inList),
            qPrintable(u"the title at %1–%2 of %3"_s.arg(inList.left())
                           .arg(inList.right())
                           .arg(page.list()->viewport()->width())));
        QVERIFY2(
            shown.endsWith(QChar(0x2026)) && shown.startsWith(u"Why did the nightly"_s), qPrintable(shown));
        // Shortening happens in the drawing alone: text() still holds the title, bounded to one
        // line and the usual limit.
        QCOMPARE(title->text(),
            f.store().conversations().first().displayTitle().shown(OutsideText::shownLimit, 1));
    }

    // The page's Refresh is what Ctrl+R presses, as on every list page, and it reads the list again.
    void ctrlRPressesTheRefreshThatReloadsTheList()
    {
        AgentPageFixture f;
        RunnerAgentView page(*f.model);
        // Names the page as the area whose Refresh button the key presses. The test then checks
        // which button the key would reach and clicks that one.
        RefreshButton::setKeyArea(&page);
        page.resize(960, 600);
        page.show();
        QTRY_COMPARE(page.list()->count(), 2);
        QCOMPARE(RefreshButton::keyTarget(&page), page.refreshButton());
        // Cuts off the body and then the query, and compares the whole path. Reads of a single
        // transcript have a longer path and so aren't counted.
        const auto lists = [&f] {
            return std::ranges::count_if(f.sent("GET"), [](const QString &sent) {
                return sent.section(u' ', 0, 0).section(u'?', 0, 0) == u"/api/agent/conversations"_s;
            });
        };
        const auto before = lists();
        // The first load must be over before the click, so that the one extra request counted
        // below is the click's own.
        QTRY_VERIFY(!page.refreshButton()->isLoading());
        page.refreshButton()->click();
        QTRY_COMPARE(lists(), before + 1);
        QTRY_COMPARE(f.store().listState().kind, LoadState::Kind::Loaded);
    }

    // Signing in as someone else while the page is up forgets the list; the page lists the new
    // account's conversations at once, not after the next visit.
    void anotherAccountSignedInOnThePageListsItsConversations()
    {
        AgentPageFixture f;
        RunnerAgentView page(*f.model);
        page.resize(960, 600);
        page.show();
        QTRY_COMPARE(page.list()->count(), 2);
        // Put in place before the sign-in changes, because the page asks for the new list as soon
        // as it does.
        f.list = R"({"conversations":[{"id":"b1","title":"Release plans"}]})";
        f.auth().setState(RunnerAuth::State::signedIn(u"Bob"_s));
        QTRY_COMPARE(f.store().listState().kind, LoadState::Kind::Loaded);
        // The list was loaded before the change as well, so the row count going from two to one is
        // the real sign that the new account's list is in.
        QTRY_COMPARE(page.list()->count(), 1);
        // The selection must move too: c1 belonged to the first account, and the new list doesn't
        // have it.
        QCOMPARE(f.store().selection(), std::optional(u"b1"_s));
    }

    void emptyListShowsTheIntroduction()
    {
        AgentPageFixture f;
        f.list = R"({"conversations":[]})";
        RunnerAgentView page(*f.model);
        page.resize(1000, 600);
        page.show();
        QTRY_COMPARE(f.store().listState().kind, LoadState::Kind::Loaded);
        // A list that loaded and is empty has its own overlay state, apart from loading and
        // failing, and it comes with the introduction in place of a chat.
        QCOMPARE(page.overlay()->showing(), LoadingOverlay::Showing::Empty);
        QVERIFY(!page.chat());
        QVERIFY(page.introduction()->isVisible());
        QCOMPARE(page.subtitle()->text(), QString());
        // The Delete key with nothing selected asks nothing.
        QTest::keyClick(page.list(), Qt::Key_Delete);
        QVERIFY(!page.deleteDialog());
        Test::saveShot(page, u"runner-agent-empty"_s);
    }

    // Builds rows without a page or a runner, with the action hook set by the test. Four messages
    // cover a result that opens a page, a failed one, one with no tool details and one of a
    // megabyte.
    void toolCardExpandsAndOpensItsPage()
    {
        AgentPageFixture f;
        RunnerRowActions actions;
        std::optional<SidebarItem> opened;
        actions.open = [&](SidebarItem item) { opened = item; };
        // "/runs/4" names a single run, but the card offers "Open Runs", since the first segment
        // alone picks the section.
        const RunnerAgentMessage ok
            = viewsParse("{\"id\":\"t1\",\"role\":\"tool_result\",\"content\":\"{\\\"z\\\":1,"
                         "\\\"navigate\\\":\\\"/runs/4\\\"}\","
                         "\"toolResult\":{\"tool\":\"list_runs\",\"result\":{\"navigate\":\"/runs/4\"}}}");
        RunnerMessageRow row(ok, actions);
        row.resize(600, 200);
        row.show();
        RunnerToolCard *card = row.card();
        QVERIFY(card);
        QVERIFY(!card->isError());
        QCOMPARE(card->subtitle(), u"Completed"_s);
        QVERIFY(card->openButton() && card->openButton()->isVisible()); // while collapsed
        QCOMPARE(card->openButton()->text(), u"Open Runs"_s);
        // Before the card is first opened the button may be missing or just hidden; both are
        // accepted.
        QVERIFY(!card->copyButton() || !card->copyButton()->isVisible());
        card->header()->click();
        QVERIFY(card->isExpanded());
        QVERIFY(card->copyButton()->isVisible());
        // Puts other text in the clipboard first, so that content left by an earlier copy can't
        // pass for this one.
        QGuiApplication::clipboard()->setText(u"before"_s);
        card->copyButton()->click();
        // Copies the message's content exactly as received, with its own key order and spacing,
        // and not the decoded result object.
        QCOMPARE(QGuiApplication::clipboard()->text(), ok.content.wire());
        card->openButton()->click();
        QCOMPARE(opened, SidebarItem::Runs);

        // In a raw literal the `\n` stays as JSON's escape, so the decoded error has two lines.
        // The subtitle takes the first and adds an ellipsis.
        const RunnerAgentMessage failed = viewsParse(
            R"({"id":"t2","role":"tool_result","content":"x","toolResult":{"tool":"click","error":"No window\nat all"}})");
        RunnerMessageRow bad(failed, actions);
        QVERIFY(bad.card()->isError());
        QCOMPARE(bad.card()->subtitle(), u"No window\u2026"_s); // one line, and says it goes on
        QVERIFY(!bad.card()->openButton());

        // With no tool result in the message the card falls back to the name "tool". It counts as
        // neither failed nor able to open a page.
        const RunnerAgentMessage bare = viewsParse(R"({"id":"t3","role":"tool_result","content":"x"})");
        RunnerMessageRow plain(bare, actions);
        QCOMPARE(plain.card()->header()->accessibleName(), u"tool"_s);
        QVERIFY(!plain.card()->isError());
        QVERIFY(!plain.card()->openButton());

        // A megabyte result shows its start, its error one line of it; Copy Result takes it all.
        RunnerAgentMessage huge = bare;
        huge.content = Outside(QString(1024 * 1024, u'r'));
        // The three values are the tool, an empty result and the error, so the megabyte of "e" has
        // to be cut for the subtitle and the megabyte of "r" for the body.
        huge.toolResult
            = RunnerAgentMessage::ToolResult { Outside(u"read"_s), {}, Outside(QString(1024 * 1024, u'e')) };
        RunnerMessageRow large(huge, actions);
        large.resize(600, 200);
        large.show();
        QVERIFY(large.card());
        // The one extra character is the ellipsis that marks a cut text.
        QVERIFY(large.card()->subtitle().size() <= OutsideText::shownLimit + 1);
        large.card()->header()->click();
        const auto *result = large.card()->findChild<QPlainTextEdit *>();
        QVERIFY(result);
        // A loose bound: it allows for the exact limit to change, but not for the whole 1,048,576
        // characters to be laid out.
        QVERIFY2(result->toPlainText().size() < 200'000,
            qPrintable(QString::number(result->toPlainText().size())));
        QVERIFY(large.card()->copyButton());
        large.card()->copyButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text().size(), huge.content.wire().size());
    }

    // A 300-character tool name, called or answered, ends in an ellipsis where the transcript is
    // narrow instead of widening it; a megabyte one shows its start.
    void longToolNamesKeepTheirRowsInsideTheTranscript()
    {
        RunnerRowActions actions;
        // The first length tests the width, as 300 letters can't fit in 480 pixels. The second
        // tests that the text is cut before it reaches a label, where eliding a million characters
        // would be slow.
        for (const qsizetype length : { qsizetype(300), qsizetype(1'000'000) }) {
            const QByteArray tool(length, 't');
            const RunnerAgentMessage call = viewsParse(
                R"({"id":"c","role":"assistant","content":"","toolCall":{"tool":")" + tool + R"("}})");
            const RunnerAgentMessage result = viewsParse(
                R"({"id":"r","role":"tool_result","content":"x","toolResult":{"tool":")" + tool + R"("}})");
            RunnerMessageRow calling(call, actions);
            RunnerMessageRow answered(result, actions);
            for (RunnerMessageRow *row : { &calling, &answered }) {
                row->resize(480, 200);
                row->show();
                // tooWide() returns a description of what sticks out, or an empty string, so the
                // same call gives both the check and its message.
                QVERIFY2(Test::tooWide(row, 480).isEmpty(), qPrintable(Test::tooWide(row, 480)));
                for (const QLabel *label : row->findChildren<QLabel *>())
                    QVERIFY(label->text().size() <= OutsideText::shownLimit + 1);
            }
            QVERIFY(calling.toolCallLine());
        }
    }

    void replyRowsCopyRetryAndRedrawWhenConfirmed()
    {
        int retries = 0;
        RunnerRowActions actions;
        actions.retry = [&] { ++retries; };
        const RunnerAgentMessage reply
            = viewsParse(R"({"id":"a","role":"assistant","content":"**Bold** text"})");
        RunnerMessageRow row(reply, actions);
        QVERIFY(row.reply() && !row.bubble());
        row.copyButton()->click();
        // Copy gives the reply's source with its markdown, not the "Bold text" that the row draws.
        QCOMPARE(QGuiApplication::clipboard()->text(), u"**Bold** text"_s);
        row.retryButton()->click();
        QCOMPARE(retries, 1);

        // A message just sent is pending until the runner confirms it, and its bubble is drawn in
        // a paler accent until then.
        RunnerAgentMessage pending = RunnerAgentMessage::pending(u"hello"_s, QDateTime::currentDateTimeUtc());
        RunnerMessageRow user(pending, actions);
        // HexArgb keeps the alpha in the colour's name. Without it the pending and the confirmed
        // bubble would have the same name, and the two checks couldn't tell them apart.
        QVERIFY(user.bubble()->styleSheet().contains(
            Theme::withAlpha(Theme::accent(), 0.6).name(QColor::HexArgb)));
        pending.isPending = false;
        // The same row takes the confirmed message and restyles its bubble in place, with no new
        // widget.
        user.setMessage(pending);
        QVERIFY(user.bubble()->styleSheet().contains(Theme::accent().name(QColor::HexArgb)));

        // An assistant message with no text and no tool makes a row with none of the four parts,
        // so callers have to check each accessor for null.
        RunnerMessageRow nothing(viewsParse(R"({"id":"e","role":"assistant","content":""})"), actions);
        QVERIFY(!nothing.reply() && !nothing.bubble() && !nothing.toolCallLine() && !nothing.card());
    }

    // The user's bubble keeps a short message on one line and wraps a long one, and in a row
    // narrower than its widest (the chat beside the agent panel in the smallest window) wraps to
    // the row's room instead of running past its right edge.
    void userBubblesWrapToTheirRow()
    {
        const QString shortText = u"Open the settings"_s;
        const QString longText = u"Click the blue button in the top corner of the window and wait for it "_s
                                 u"to open the report, then read me its first line"_s;
        for (const QString &text : { shortText, longText }) {
            for (const int width : { 230, 700 }) {
                const QString at = QString::number(width) + u" wide, \"" + text.left(12) + u'"';
                // The holder is declared before the row, its child on the stack. The row is
                // destroyed first and leaves its parent; the other way round, the holder would
                // delete an object that it doesn't own.
                QWidget holder;
                holder.resize(width, 400);
                // Built through JSONValue, which does the escaping, so the texts can hold what
                // they like.
                RunnerMessageRow row(viewsParse(JSONValue::object(
                                         { { u"id"_s, JSONValue("u") }, { u"role"_s, JSONValue("user") },
                                             { u"content"_s, JSONValue(text) } })
                                                    .serialize()
                                                    .value_or(QByteArray())),
                    {}, false, &holder);
                // The holder has no layout, so the row is given its size by hand, with the height
                // that it asks for at this width.
                row.setGeometry(0, 0, width, row.heightForWidth(width));
                holder.show();
                QVERIFY(QTest::qWaitForWindowExposed(&holder));
                QLabel *bubble = row.bubble();
                QVERIFY2(bubble, qPrintable(at));
                const QRect box(bubble->mapTo(&row, QPoint()), bubble->size());
                QVERIFY2(box.right() < width,
                    qPrintable(at + u": the bubble ends at " + QString::number(box.right())));
                // At least the height that the wrapped text needs, so no line is cut off at the
                // bottom.
                QVERIFY2(bubble->height() >= bubble->heightForWidth(bubble->width()), qPrintable(at));
                const int line = bubble->fontMetrics().lineSpacing();
                // Adding half a line before dividing rounds to the nearest count. With a spacing
                // of 16, a height of 20 gives 28 / 16 = 1 line and one of 30 gives 46 / 16 = 2.
                const int lines = (bubble->contentsRect().height() + line / 2) / line;
                const bool oneLine
                    = bubble->fontMetrics().horizontalAdvance(text) <= bubble->contentsRect().width();
                if (text == shortText && width == 700)
                    QVERIFY2(oneLine && lines == 1, qPrintable(at));
                if (text == longText && width == 700)
                    QVERIFY2(!oneLine && box.width() < width - 60, qPrintable(at)); // wraps short of the row
            }
        }
    }

    // A megabyte message shows its start, bounded once as its row is built, and Copy takes it whole:
    // the user's bubble, a reply, and a reply while it streams in.
    void megabyteMessagesShowTheirStart()
    {
        // 50,000 lines of 22 characters make 1,100,000. The other text is a single word with no
        // place to break, so one tests many lines and the other an endless one.
        const QString lines = u"Lorem ipsum dolor sit\n"_s.repeated(50'000);
        const QString word(1024 * 1024, u'w');
        for (const QString &text : { lines, word }) {
            // The first five characters are enough to name the case; the whole text would put a
            // megabyte into the failure message.
            const QString at = text.first(5);
            RunnerAgentMessage message;
            message.id = Outside(u"m"_s);
            message.content = Outside(text);
            message.createdAt = QDateTime::currentDateTimeUtc();
            message.role = RunnerAgentMessage::Role::User;
            RunnerMessageRow user(message, {});
            QVERIFY2(user.bubble(), qPrintable(at));
            const QString bubble = user.bubble()->text();
            // Looser than the limit itself, since the zero-width spaces put in as places to break
            // add to the length.
            QVERIFY2(bubble.size() < 2 * RunnerAgentStore::messageLimit, qPrintable(at));
            // Those U+200B characters are taken out before comparing, from a copy, as remove()
            // changes the string that it is called on.
            QVERIFY2(QString(bubble).remove(QChar(0x200B)).startsWith(text.first(200)), qPrintable(at));
            QVERIFY2(bubble.endsWith(u'…'), qPrintable(at));

            message.role = RunnerAgentMessage::Role::Assistant;
            RunnerMessageRow reply(message, {});
            QVERIFY2(reply.reply() && reply.copyButton(), qPrintable(at));
            QVERIFY2(reply.reply()->text().size() <= OutsideText::detailLimit + 1, qPrintable(at));
            QVERIFY2(reply.reply()->text().startsWith(text.first(200)), qPrintable(at));
            // No longer a run without a blank than a label shows: the layout breaks one anywhere, slowly.
            QVERIFY2(!QRegularExpression(u"\\S{%1}"_s.arg(OutsideText::shownLimit + 2))
                          .match(reply.reply()->text())
                          .hasMatch(),
                qPrintable(at));
            reply.copyButton()->click();
            // Compared with == inside QVERIFY2 so that a failure prints the short name of the case
            // and not both texts.
            QVERIFY2(QGuiApplication::clipboard()->text() == text, qPrintable(at));

            Test::ManualClock clock;
            // The live row holds no text of its own to begin with: it asks this function for its
            // state when changed() is called.
            RunnerLiveRow live(clock, [&] {
                return RunnerLiveRow::State { JSONValue(text), u"Thinking…"_s };
            });
            // The first text is drawn at once, though the manual clock never moves here. The wait
            // for a mark applies to a change that follows a draw too closely.
            live.changed();
            QVERIFY2(!live.shownText().isEmpty(), qPrintable(at));
            QVERIFY2(live.shownText().size() <= OutsideText::detailLimit + 1, qPrintable(at));
        }
    }

    // A 300-character word in every text of a conversation keeps the page and each of its rows
    // inside the window at both sizes: the title, the user's message, a reply with it in a code
    // block, a tool call and its result.
    void longWordsKeepThePageInsideItsWindow()
    {
        AgentPageFixture f;
        const QString word(300, u'w');
        const auto json
            = [](std::initializer_list<JSONValue::Member> members) { return JSONValue::object(members); };
        f.list
            = json({ { u"conversations"_s,
                       JSONValue::array(
                           { json({ { u"id"_s, JSONValue("c1") }, { u"title"_s, JSONValue(word) } }) }) } })
                  .serialize()
                  .value_or(QByteArray());
        // One message for each kind of row: a bubble, a call with the word as tool and argument, a
        // result with it as tool, content and error, and a reply with it both as plain text and in
        // a code block.
        const JSONValue messages = JSONValue::array({
            json({ { u"id"_s, JSONValue("u") }, { u"role"_s, JSONValue("user") },
                { u"content"_s, JSONValue(word) } }),
            json({ { u"id"_s, JSONValue("c") }, { u"role"_s, JSONValue("assistant") },
                { u"content"_s, JSONValue("") },
                { u"toolCall"_s,
                    json({ { u"tool"_s, JSONValue(word) }, { u"args"_s, JSONValue(word) } }) } }),
            json({ { u"id"_s, JSONValue("t") }, { u"role"_s, JSONValue("tool_result") },
                { u"content"_s, JSONValue(word) },
                { u"toolResult"_s,
                    json({ { u"tool"_s, JSONValue(word) }, { u"error"_s, JSONValue(word) } }) } }),
            json({ { u"id"_s, JSONValue("a") }, { u"role"_s, JSONValue("assistant") },
                { u"content"_s, JSONValue(word + u"\n```\n"_s + word + u"\n```\n"_s) } }),
        });
        f.transcripts[u"c1"_s] = json({ { u"messages"_s, messages } }).serialize().value_or(QByteArray());
        RunnerAgentView page(*f.model);
        page.show();
        QTRY_VERIFY(page.chat());
        RunnerChatView &chat = *page.chat();
        QTRY_COMPARE(chat.transcript().rowCount(), 4);
        for (const QSize size : { QSize(1280, 820), QSize(960, 619) }) {
            page.resize(size);
            // A page that asks for more stays wider: what asks is named below.
            const bool taken = QTest::qWaitFor([&] { return page.size() == size; });
            // The new width changes the wrapping and so the heights, and may bring other rows into
            // view. Measuring before this layout would use the old sizes.
            chat.list()->layoutNow();
            const QString wide = Test::tooWide(&page, size.width());
            QVERIFY2(wide.isEmpty(), qPrintable(QString::number(size.width()) + u": " + wide));
            QVERIFY(taken);
            for (int row = 0; row < chat.transcript().rowCount(); ++row) {
                QWidget *shown = chat.list()->widgetAt(row);
                QVERIFY2(shown, qPrintable(QString::number(row)));
                // Measured against the row's own width too, as a child can stick out of its row
                // and still be inside the window.
                const QString rowWide = Test::tooWide(shown, shown->width());
                QVERIFY2(
                    rowWide.isEmpty(), qPrintable(u"%1, row %2: "_s.arg(size.width()).arg(row) + rowWide));
            }
            // The code's long word wraps inside its block, every character in sight.
            auto *code = page.findChild<RunnerCodeBlock *>();
            QVERIFY(code);
            // Three hundred "w" can't fit on one line at either size, so a block less than three
            // lines high would be hiding part of the word.
            QVERIFY2(code->height() >= 3 * code->fontMetrics().lineSpacing(),
                qPrintable(QString::number(code->height())));
        }
    }

    // A megabyte of code on one line lays out its start, wrapped anywhere, as it streams in and
    // after; code() keeps it whole.
    void aLongCodeBlockShowsItsStart()
    {
        RunnerCodeBlock block;
        block.setCode(u"let a = 1;"_s);
        QCOMPARE(block.toPlainText(), u"let a = 1;"_s);
        // Short code breaks between words where it can. The long code below switches to breaking
        // anywhere, which spares the search for word boundaries in an endless line.
        QCOMPARE(block.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        const QString mega = u"let a = 1;"_s + QString(1 << 20, u'c');
        // The second text differs by one character far beyond the part that is shown, as when code
        // streams in. The display stays the same, but code() must still pick up the change.
        for (const QString &code : { mega, QString(mega + u"d"_s) }) {
            block.setCode(code);
            QVERIFY2(block.toPlainText().size() <= OutsideText::detailLimit + 1,
                qPrintable(QString::number(block.toPlainText().size())));
            QVERIFY(block.toPlainText().startsWith(u"let a = 1;cc"));
            QCOMPARE(block.wordWrapMode(), QTextOption::WrapAnywhere);
            QVERIFY(block.code() == code);
        }
        // The height stays answerable after the long text, which the row above it needs for its
        // own layout.
        QVERIFY(block.heightForWidth(400) > 0);
    }

    void growingReplyRewritesOnlyItsTail()
    {
        const QString head = u"# Report\n\n```\nlet a = *b*\n```\n"_s;
        RunnerMarkdownView grown;
        grown.setText(Outside(head + u"First"_s));
        grown.setText(Outside(head + u"First line\n- item **one**"_s));
        // The list item goes into the same text view as the paragraph before it, so growing the
        // tail changes that view's document and creates no widget.
        QCOMPARE(grown.rebuiltByLastUpdate(), 0); // heading, code and tail text views kept
        RunnerMarkdownView fresh;
        fresh.setText(Outside(head + u"First line\n- item **one**"_s));
        QCOMPARE(grown.shownText(), fresh.shownText());
        // The stars inside the fence stay as typed, while those around "one" are read as bold and
        // dropped.
        QCOMPARE(grown.shownText(), u"Report\nlet a = *b*\nFirst line\n•  item one"_s);
        // A fence opening late turns the tail into code.
        grown.setText(Outside(head + u"First line\n```\ncode"_s));
        fresh.setText(Outside(head + u"First line\n```\ncode"_s));
        QCOMPARE(grown.shownText(), fresh.shownText());

        // A text that changes at its start leaves the views of the blocks it shows again alone (a
        // row taken over for another message).
        RunnerMarkdownView other;
        other.setText(Outside(u"# Run 1\n\n```\nnpx pelorin run 1\n```\nAll other steps were green."_s));
        QList<ChatText *> texts = other.findChildren<ChatText *>();
        // A code block is a ChatText as well, so findChildren() returns it with the others.
        // Without it the heading and the closing paragraph are left.
        texts.removeIf([](ChatText *text) { return qobject_cast<RunnerCodeBlock *>(text); });
        QCOMPARE(texts.size(), 2);
        // A document's revision goes up with each edit, so an equal number afterwards means that
        // the paragraph was left alone and not rewritten with the same words.
        const int revision = texts.last()->document()->revision();
        other.setText(Outside(u"# Run 2\n\n```\nnpx pelorin run 2\n```\nAll other steps were green."_s));
        QCOMPARE(texts.last()->document()->revision(), revision);
        QCOMPARE(other.shownText(), u"Run 2\nnpx pelorin run 2\nAll other steps were green."_s);

        // Grown a character at a time, it draws what a view given the whole text draws.
        const QString reply
            = u"## Plan\nStep *one*\n\n- a\n- b [x](https://x.y)\n```\nrun\n```\nDone.\n\nNext"_s;
        RunnerMarkdownView streamed;
        // The prefixes pass through each unfinished state, such as "Step *on" or a fence with two
        // of its three backticks, where the meaning of the tail can change with the next
        // character.
        for (qsizetype end = 1; end <= reply.size(); ++end) {
            streamed.setText(Outside(reply.first(end)));
            RunnerMarkdownView whole;
            whole.setText(Outside(reply.first(end)));
            QCOMPARE(streamed.shownText(), whole.shownText());
        }
    }

    // A reply streamed into the live row under a view held at the end: the screen shows what a full
    // repaint draws, and the rows and blocks above the one that changed are moved as pixels, not
    // painted again.
    void liveReplyLeavesTheRowsAboveAloneAndLooksAsRepainted()
    {
        AgentPageFixture f;
        // Rows enough to scroll from the start (the scroll bar is in before the reply streams).
        QByteArray messages;
        // Twelve short messages, questions at even numbers and replies at odd ones, dated a second
        // apart so that their order is fixed.
        for (int i = 0; i < 12; ++i) {
            const QByteArray at = QDateTime(QDate(2026, 1, 1), QTime(7, 0), Qt::UTC)
                                      .addSecs(i)
                                      .toString(Qt::ISODate)
                                      .toUtf8();
            const QByteArray n = QByteArray::number(i);
            const QByteArray id = (i % 2 ? "a" : "u") + n;
            messages += (i ? "," : "")
                + (i % 2 ? viewsMessage(
                       id.constData(), "assistant", "Run " + n + " **failed** at step 4.", at.constData())
                         : viewsMessage(id.constData(), "user", "How did run " + n + " go?", at.constData()));
        }
        f.transcripts[u"c1"_s] = "{\"messages\":[" + messages + "]}";
        f.runner.route("POST", u"/api/agent/conversations/c1/messages"_s, Test::FakeResponse::held());
        RunnerAgentView page(*f.model);
        page.resize(900, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY(page.chat());
        RunnerChatView &chat = *page.chat();
        QTRY_COMPARE(chat.transcript().rowCount(), 12);
        chat.composer()->setPlainText(u"Write the report"_s);
        QTest::keyClick(chat.composer(), Qt::Key_Return);
        QTRY_COMPARE(f.runner.heldCount(), 1);
        chat.list()->layoutNow();
        auto *live = viewsRowWidget<RunnerLiveRow>(chat, RunnerTranscriptModel::Kind::Live);
        QVERIFY(live);
        auto *reply = live->findChild<RunnerMarkdownView *>();
        QVERIFY(reply);
        QWidget *viewport = chat.list()->viewport();
        // Waits for the row's final width. A later change of width would lay out and repaint the
        // rows above, which the paint counts below would take for a fault of the streaming.
        QTRY_COMPARE(live->width(), viewport->width() - 32);

        QString text;
        // Sends the whole text so far, as the runner does, but straight to the store. It then
        // moves the clock past the mark and waits until the reply's view holds the text.
        const auto stream = [&](const QString &more) {
            text += more;
            f.store().receive(
                RunnerEvent::fromPayload(JSONValue::object({ { u"type"_s, "agent_stream_delta" },
                                             { u"conversationId"_s, "c1" }, { u"content"_s, text } }),
                    f.clock.now()));
            f.clock.advance(50);
            return QTest::qWaitFor([&] { return reply->text() == text; });
        };
        // The first text brings the reply's view in: a change of the row's own layout.
        QVERIFY(stream(u"## Night report\n\n"_s));
        Test::PaintRecorder paints;
        for (int step = 1; step <= 30; ++step) {
            // On screen before the step: the rows above, and the reply's blocks before its last one.
            // Rows that go out of the list's reach meanwhile are deleted.
            QList<QPointer<QWidget>> kept;
            // Rows built outside the visible part can have no paint to count, so just the visible
            // ones are kept, without the live row, which has to paint.
            for (int row = 0; row < chat.transcript().rowCount(); ++row) {
                QWidget *widget = chat.list()->widgetAt(row);
                if (widget && widget != live && widget->isVisible())
                    kept.append(widget);
            }
            QHash<QWidget *, QRect> placed;
            const QList<QWidget *> blocks
                = reply->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
            // Stops one short of the end, because the last block is the one that grows. The
            // earlier ones may be painted but must not move.
            for (qsizetype index = 0; index + 1 < blocks.size(); ++index) {
                kept.append(blocks[index]);
                placed.insert(blocks[index], blocks[index]->geometry());
            }
            for (QWidget *widget : std::as_const(kept))
                widget->installEventFilter(&paints);
            live->installEventFilter(&paints);
            // Cleared after the filters are in place and just before the new text, so the record
            // covers this step alone.
            paints.painted.clear();

            // Paragraphs, then a code block that grows line by line, then a list and more paragraphs.
            QString more;
            // The fence opened here is closed at step 14, so the sentences of steps 10 to 13 are
            // added to the code block. Step 14 then goes on with a list and its own sentence.
            if (step == 10)
                more += u"\n\n```\nnpx pelorin run checkout --retry\n"_s;
            if (step == 14)
                more += u"\n```\n\n- first item\n- second **item**\n\n"_s;
            more
                += u"Step %1 checked the **runner** and its `logs` once more, then went on with the next part of the night's work. "_s
                       .arg(step);
            // A blank line at each fourth step ends the paragraph, so the next sentence starts a
            // new one and not just a longer line.
            if (step % 4 == 0)
                more += u"\n\n"_s;
            QVERIFY(stream(more));
            // One pass paints the window: once the row has painted what it gained at its new size, all
            // has.
            QTRY_VERIFY(paints.paintedAtItsSize(live));
            QVERIFY(chat.list()->isAtEnd());
            for (QWidget *widget : std::as_const(kept)) {
                // Growth can push a row out of the list's reach, and the list deletes it. The
                // QPointer is null then, and there is nothing left to check.
                if (!widget)
                    continue;
                // The reply's earlier blocks stay where they are; the rows above are not painted.
                if (placed.contains(widget))
                    QCOMPARE(widget->geometry(), placed.value(widget));
                else
                    QVERIFY2(paints.painted.value(widget).isEmpty(),
                        qPrintable(u"step %1: %2 painted"_s.arg(step).arg(
                            QLatin1String(widget->metaObject()->className()))));
                widget->removeEventFilter(&paints);
            }
            live->removeEventFilter(&paints);
            // Grabbing paints every widget afresh: after the counts.
            const QRect shown = QRect(reply->mapTo(&page, QPoint()), reply->size())
                                    .intersected(QRect(viewport->mapTo(&page, QPoint()), viewport->size()));
            // Pixels moved on screen must equal a fresh drawing. A strip left unpainted, or one
            // moved to the wrong place, shows up here even when the paint counts are right.
            QCOMPARE(Test::onScreen(page, shown), Test::repainted(page, shown));
        }
        // The reply outgrew the view: the rows above it went out of sight on the way.
        QVERIFY(live->height() > viewport->height());
    }

    // A reply streamed as the runner sends it, each text whole, draws what a view given that text
    // at once draws: while it grows, when it shrinks and when it is replaced.
    void streamedReplyDrawsWhatTheWholeTextDraws_data()
    {
        QTest::addColumn<QStringList>("texts");
        const QString reply
            = u"## Plan\nStep *one* and `two`\n\n- a\n- b [x](https://x.y)\n\n```\nrun --now\n```\nDone.\n\n1. last"_s;
        QStringList grown;
        for (qsizetype end = 1; end <= reply.size(); ++end)
            grown.append(reply.first(end));
        QTest::newRow("grows a character at a time") << grown;
        // Each text is a start of the one before, so the reader has to take blocks away and leave
        // the last one cut in the middle.
        QTest::newRow("shrinks") << QStringList { reply, reply.first(40), reply.first(12), reply.first(3) };
        QTest::newRow("replaced") << QStringList { reply, u"Nothing to do.\n\n```\nls\n```"_s,
            u"# Other\n- x"_s };
        // "*one*" and "**1**" have the same length, so the change can't be noticed from the size
        // of the text; the contents must be compared.
        QTest::newRow("changed in the middle")
            << QStringList { reply, QString(reply).replace(u"Step *one*"_s, u"Step **1**"_s), reply };
        // The second text changes the last letter before a blank line, and the third adds to the
        // paragraph after it. Keeping too much at the first change would leave the old letter on
        // screen.
        QTest::newRow("changed just before the paragraph it reads on from")
            << QStringList { u"First part\n\nSecond"_s, u"First parT\n\nSecond"_s,
                   u"First parT\n\nSecond on"_s };
        QTest::newRow("a fence opens late, then goes") << QStringList { u"Text\nmore"_s, u"Text\n```\nmore"_s,
            u"Text\n```\nmore\n```\nend"_s, u"Text\nmore"_s };
        // The letters é and è differ in the second of their two UTF-8 bytes, so a common start
        // counted in bytes would end inside a letter.
        QTest::newRow("accents and emoji")
            << QStringList { u"café 😀"_s, u"café 😀 ok\n\n- è"_s, u"cafè 😁\n\n- è"_s };
    }
    void streamedReplyDrawsWhatTheWholeTextDraws()
    {
        QFETCH(QStringList, texts);
        // Lists the view's direct children as comparable text, in order. A child that isn't a
        // ChatText has to be a QLabel, since the static_cast doesn't check.
        const auto blocks = [](const RunnerMarkdownView &view) {
            QStringList out;
            for (const QWidget *widget :
                view.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                if (const auto *text = qobject_cast<const ChatText *>(widget))
                    out.append(text->document()->toHtml());
                else
                    out.append(u"code: "_s + static_cast<const QLabel *>(widget)->text());
            }
            return out;
        };
        // Shown, as in the chat: a hidden view's blocks do not tell it their sizes, and blocks
        // added to a shown one show at the next turn of the event loop.
        const auto drawn = [](RunnerMarkdownView &view) {
            QCoreApplication::processEvents();
            view.resize(400, view.heightForWidth(400));
            return view.grab().toImage();
        };
        RunnerMarkdownView streamed;
        streamed.show();
        // The reader remembers the text that it last read, so one reader serves one view, and the
        // texts must go to it in order. It answers how much of the old text stands and what comes
        // after it.
        RunnerChat::StreamReader reader;
        for (const QString &text : std::as_const(texts)) {
            const RunnerChat::StreamChange change = reader.read(JSONValue(text));
            streamed.replaceTail(change.kept, change.tail);
            RunnerMarkdownView whole;
            whole.setText(Outside(text));
            whole.show();
            // From coarse to fine: the source, the shown text, the blocks' formatting and finally
            // the pixels. The first that fails tells how deep the difference lies.
            QCOMPARE(streamed.text(), text);
            QCOMPARE(streamed.shownText(), whole.shownText());
            QCOMPARE(blocks(streamed), blocks(whole));
            QCOMPARE(drawn(streamed), drawn(whole));
        }
    }

    void longTranscriptBuildsOnlyWhatIsInView()
    {
        QStringListModel model(lazyRowTexts());
        LazyRowList list;
        showLabels(list, model, [](int) { return 30; });
        list.layoutNow();
        QVERIFY(list.builtCount() > 0);
        // Ten rows of 30 pixels fill the 300-pixel view. The bound of 40 leaves room for rows
        // built beyond its edges, but not for a list that builds everything.
        QVERIFY2(list.builtCount() < 40, qPrintable(QString::number(list.builtCount())));
        QVERIFY(list.widgetAt(1999)); // opens at the end
        QVERIFY(!list.widgetAt(0));
        // The view was at the end when the row came in, so it follows and the new row must be
        // visible.
        model.insertRows(2000, 1);
        model.setData(model.index(2000), u"New"_s);
        list.layoutNow();
        QVERIFY(list.widgetAt(2000) && list.widgetAt(2000)->isVisible());
        QVERIFY(list.isAtEnd());

        // Scrolled to the top, a new row at the end does not pull the view down.
        list.verticalScrollBar()->setValue(0);
        list.layoutNow();
        QVERIFY(!list.isAtEnd());
        // Row 2000 had a widget a moment ago. Widgets far from the view are given up again, so a
        // pointer from widgetAt() must not be kept across a scroll.
        QVERIFY(list.widgetAt(0) && !list.widgetAt(2000));
        model.insertRows(2001, 1);
        list.layoutNow();
        // The position stays at the very top: following new rows applies to a view that was at the
        // end.
        QCOMPARE(list.verticalScrollBar()->value(), 0);
        QVERIFY(list.widgetAt(0));
    }

    // Rows built as they are scrolled into view each show and act on their own message.
    void scrolledRowsShowAndActOnTheirOwnMessages()
    {
        AgentPageFixture f;
        QByteArray messages;
        for (int i = 0; i < 300; ++i) {
            const QByteArray n = QByteArray::number(i);
            const QByteArray at = QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC)
                                      .addSecs(i * 60)
                                      .toString(Qt::ISODate)
                                      .toUtf8();
            const QByteArray head
                = (i ? ",{" : "{") + QByteArray("\"id\":\"m") + n + "\",\"createdAt\":\"" + at + "\",";
            // The four kinds take turns and each text holds its own number, so a row showing a
            // neighbour's message would differ in both.
            switch (i % 4) {
            case 0:
                messages += head + "\"role\":\"user\",\"content\":\"Question " + n + "\"}";
                break;
            case 1:
                messages += head + "\"role\":\"assistant\",\"content\":\"\",\"toolCall\":{\"tool\":\"tool_"
                    + n + "\",\"args\":{\"n\":" + n + "}}}";
                break;
            case 2: {
                // Results that fail, open the runs or the workflows, or open nothing.
                const QByteArray navigate = i % 3 == 0 ? ""
                    : i % 3 == 1                       ? ",\"navigate\":\"/runs\""
                                                       : ",\"navigate\":\"/workflows\"";
                const QByteArray error
                    = i % 5 == 0 ? QByteArray(",\"error\":\"failed " + n + "\"") : QByteArray();
                messages += head
                    + "\"role\":\"tool_result\",\"content\":\"{}\",\"toolResult\":{\"tool\":\"result_" + n
                    + "\",\"result\":{\"n\":" + n + navigate + "}" + error + "}}";
                break;
            }
            default:
                messages += head + "\"role\":\"assistant\",\"content\":\"Answer **" + n + "**\"}";
            }
        }
        f.transcripts[u"c1"_s] = "{\"messages\":[" + messages + "]}";
        // Held, so the turn that Retry starts at the end of the test stays open and brings no
        // answer that could change the transcript.
        f.runner.route("POST", u"/api/agent/conversations/c1/messages"_s, Test::FakeResponse::held());
        RunnerAgentView page(*f.model);
        page.resize(1100, 700);
        page.show();
        QTRY_VERIFY(page.chat());
        RunnerChatView &chat = *page.chat();
        QTRY_COMPARE(chat.transcript().rowCount(), 300);
        chat.list()->layoutNow();
        QScrollBar *bar = chat.list()->verticalScrollBar();
        int checked = 0;
        do {
            // Goes up a page at a time from the end. setValue() stops at 0, and the condition is
            // tested after the rows are checked, so the top page is covered before the loop ends.
            bar->setValue(bar->value() - bar->pageStep());
            chat.list()->layoutNow();
            for (int row = 0; row < 300; ++row) {
                auto *shown = qobject_cast<RunnerMessageRow *>(chat.list()->widgetAt(row));
                // Rows out of reach have no widget at this position; they are met at another step.
                if (!shown)
                    continue;
                ++checked;
                const RunnerAgentMessage &message = chat.transcript().message(row);
                // The id comes first: if the widget belongs to another message, this says so
                // before the details of its kind are compared.
                QCOMPARE(shown->message().id, message.id);
                switch (row % 4) {
                case 0:
                    QCOMPARE(shown->bubble()->text(),
                        message.content.wrapped(OutsideText::detailLimit, OutsideText::detailLines));
                    break;
                case 1: {
                    QCOMPARE(shown->toolCallLine()->toolTip(),
                        OutsideText::toolTip(RunnerChat::argumentsTooltip(message.toolCall->args)));
                    const QList<QLabel *> labels = shown->toolCallLine()->findChildren<QLabel *>();
                    QVERIFY(std::any_of(labels.cbegin(), labels.cend(),
                        [&](const QLabel *label) { return label->text() == message.toolCall->tool.wire(); }));
                    break;
                }
                case 2: {
                    RunnerToolCard *card = shown->card();
                    QCOMPARE(card->header()->accessibleName(), message.toolResult->tool.wire());
                    QCOMPARE(card->isError(), message.toolResult->error.has_value());
                    QCOMPARE(card->subtitle(),
                        message.toolResult->error
                            ? message.toolResult->error->shown(OutsideText::shownLimit, 1)
                            : u"Completed"_s);
                    // The button must be there exactly when the message has a page to open, and
                    // must name that page. A failed result follows the same rule.
                    const std::optional<SidebarItem> page = RunnerChat::openTarget(message);
                    QCOMPARE(bool(card->openButton()), page.has_value());
                    if (page)
                        QCOMPARE(card->openButton()->text(), u"Open "_s + SidebarItems::title(*page));
                    break;
                }
                default:
                    QCOMPARE(shown->reply()->shownText(), u"Answer "_s + QString::number(row));
                }
            }
        } while (bar->value() > 0);
        // Without this the loop would also pass if the list built no rows at all, since each
        // missing widget is skipped.
        QVERIFY(checked >= 300);

        // Near the top: Open and Retry act on the messages shown.
        auto *card = qobject_cast<RunnerMessageRow *>(chat.list()->widgetAt(2));
        QVERIFY(card && card->card()->openButton());
        card->card()->openButton()->click();
        QCOMPARE(f.model->selection(), SidebarItem::Workflows);
        auto *reply = qobject_cast<RunnerMessageRow *>(chat.list()->widgetAt(3));
        QVERIFY(reply && reply->reply());
        // The transcript's dates are in UTC, while the row shows the local time in the default
        // locale's short form, so the expected text is converted the same way.
        const QString time
            = QLocale().toString(reply->message().createdAt.toLocalTime().time(), QLocale::ShortFormat);
        const QList<QLabel *> labels = reply->findChildren<QLabel *>();
        QVERIFY(std::any_of(
            labels.cbegin(), labels.cend(), [&](const QLabel *label) { return label->text() == time; }));
        f.runner.clearRequests();
        reply->retryButton()->click();
        QTRY_COMPARE(f.sent("POST").size(), 1);
        // Retry on the answer in row 3 sends the question that led to it. That is row 0, past the
        // tool call and the result in between.
        QVERIFY2(
            f.sent("POST").constFirst().contains(u"Question 0\""_s), qPrintable(f.sent("POST").constFirst()));
    }

    void scrollingMovesTheRowsInViewByWhatWasScrolled()
    {
        // Heights unlike the first rows measured: each row built moves the estimate of the rest.
        QStringListModel model(lazyRowTexts());
        LazyRowList list;
        // The 99 rows at the end are 20 pixels high and the others from 20 to 110, so an estimate
        // made from the end is too low for the rows above.
        showLabels(list, model, [](int row) { return row > 1900 ? 20 : 20 + (row % 7) * 15; });
        list.layoutNow();
        QScrollBar *bar = list.verticalScrollBar();
        for (int step = 0; step < 40; ++step) {
            int shown = -1;
            // Takes the first row in view whose top is above 150, half the view's height. Moved
            // down by 50 it is still inside, so its widget can be asked for again.
            for (int row = 0; row < 2000 && shown < 0; ++row) {
                const QWidget *widget = list.widgetAt(row);
                if (widget && widget->isVisible() && widget->geometry().bottom() >= 0 && widget->y() < 150)
                    shown = row;
            }
            QVERIFY(shown >= 0);
            const int y = list.widgetAt(shown)->y();
            bar->setValue(bar->value() - 50);
            list.layoutNow();
            QVERIFY(list.widgetAt(shown));
            // The row moves by exactly the 50 pixels scrolled. Rows built above it turn out taller
            // than estimated, and without a correction of the scroll position that difference
            // would make the view jump.
            QCOMPARE(list.widgetAt(shown)->y(), y + 50);
        }
    }
};

PELORIN_TEST(tst_RunnerAgentViews)
#include "tst_RunnerAgentViews.moc"
