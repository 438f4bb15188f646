#include "Agent/AgentLinks.h"
#include "Agent/AgentMessageViews.h"
#include "AgentRowShape.h"
#include "RunOrder.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/AgentComposer.h"
#include "Widgets/Labels.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using namespace Pelorin;
using namespace Pelorin::Test;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(Pelorin::AgentToolPart)
Q_DECLARE_METATYPE(Pelorin::AgentMessage)

namespace {

AgentToolPart viewTool(const char *name, AgentToolPart::State state, const char *input = nullptr)
{
    AgentToolPart tool;
    tool.toolCallId = Outside(u"c"_s);
    tool.toolName = Outside(QString::fromUtf8(name));
    tool.state = state;
    if (input)
        tool.input = AgentJSON::parse(QByteArray(input));
    return tool;
}

AgentPart viewText(const QString &text, AgentPart::Kind kind = AgentPart::Kind::Text)
{
    AgentTextPart part;
    part.text = text;
    return kind == AgentPart::Kind::Reasoning ? AgentPart::reasoning(part) : AgentPart::text(part);
}

AgentPart viewApproval(AgentToolPart::State state, std::optional<bool> approved = std::nullopt)
{
    AgentToolPart tool = viewTool("shareReport", state, R"({"id":"r_1"})");
    tool.approval = AgentToolPart::Approval { Outside(u"ap"_s), approved, std::nullopt, false, {} };
    return AgentPart::tool(tool);
}

AgentMessage viewReply(QList<AgentPart> parts, std::optional<AgentMessage::Interruption> interruption = {})
{
    AgentMessage message(u"m"_s, AgentMessage::Role::Assistant, std::move(parts));
    message.interruption = interruption;
    return message;
}

} // namespace

class tst_AgentViews : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void links_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<int>("target");
        using T = AgentLinks::Target;
        QTest::newRow("in-app path") << "/errors/42" << int(T::InApp);
        QTest::newRow("https") << "https://example.com/x" << int(T::Browser);
        QTest::newRow("HTTP upper case") << "HTTP://example.com" << int(T::Browser);
        QTest::newRow("mailto") << "mailto:a@b.c" << int(T::Nothing);
        QTest::newRow("relative without slash") << "errors/42" << int(T::Nothing);
        QTest::newRow("other host by double slash") << "//evil.example/x" << int(T::Nothing);
        QTest::newRow("file") << "file:///etc/passwd" << int(T::Nothing);
        QTest::newRow("javascript") << "javascript:alert(1)" << int(T::Nothing);
    }

    void links()
    {
        QFETCH(QString, href);
        QFETCH(int, target);
        QCOMPARE(int(AgentLinks::targetOf(href)), target);
    }

    void chipsAndQuestions_data()
    {
        using S = AgentToolPart::State;
        QTest::addColumn<AgentToolPart>("tool");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("question");
        QTest::newRow("finished query")
            << viewTool("queryMetric", S::OutputAvailable, R"({"metric":"signups","range":"7d"})")
            << u"\u2068Queried metric\u2069 \u00B7 \u2068signups \u00B7 7d\u2069"_s
            << u"Allow **\u2068Queried metric\u2069** \u00B7 \u2068signups \u00B7 7d\u2069?"_s;
        QTest::newRow("denied") << viewTool("getError", S::OutputDenied)
                                << u"\u2068Opened error\u2069 — denied"_s
                                << u"Allow **\u2068Opened error\u2069**?"_s;
        AgentToolPart failed = viewTool("x_y", S::OutputError);
        failed.errorText = Outside(u"timeout"_s);
        QTest::newRow("failed, unknown name")
            << failed << u"\u2068x_y\u2069 — \u2068timeout\u2069"_s << u"Allow **\u2068x\\_y\u2069**?"_s;
        AgentToolPart superseded = viewTool("shareReport", S::ApprovalRequested, R"({"id":"r_1"})");
        superseded.superseded = true;
        QTest::newRow("skipped share")
            << superseded << u"\u2068Create share link\u2069 \u00B7 \u2068#r_1\u2069 — skipped"_s
            << u"Allow **\u2068Create share link\u2069** \u00B7 \u2068\\#r\\_1\u2069?"_s;
        QTest::newRow("error status") << viewTool("updateErrorStatus", S::ApprovalRequested, R"({"id":42})")
                                      << u"\u2068Update error status\u2069 \u00B7 \u2068#42\u2069"_s
                                      << u"Mark error [#42](/errors/42) as **\u2068updated\u2069**?"_s;
        // What is approved reads as it is: an override shows as its code, not reversing the rest.
        QTest::newRow("hidden characters in the argument")
            << viewTool(
                   "queryMetric", S::ApprovalRequested, R"({"metric":"sign\u202Eups\u200B","range":"7d"})")
            << u"\u2068Queried metric\u2069 \u00B7 \u2068signups\u200B \u00B7 7d\u2069"_s
            << u"Allow **\u2068Queried metric\u2069** \u00B7 \u2068sign⟨U+202E⟩ups⟨U+200B⟩ \u00B7 7d\u2069?"_s;
        // A right-to-left argument stays inside its isolate: "denied" still reads last.
        QTest::newRow("right-to-left argument, denied")
            << viewTool("queryMetric", S::OutputDenied, R"({"metric":"\u05d0\u05d1"})")
            << u"\u2068Queried metric\u2069 \u00B7 \u2068\u05D0\u05D1\u2069 — denied"_s
            << u"Allow **\u2068Queried metric\u2069** \u00B7 \u2068\u05D0\u05D1\u2069?"_s;
        QTest::newRow("fractional id")
            << viewTool("updateErrorStatus", S::ApprovalRequested, R"({"id":42.5})")
            << u"\u2068Update error status\u2069 \u00B7 \u2068#42.5\u2069"_s
            << u"Allow **\u2068Update error status\u2069** \u00B7 \u2068\\#42.5\u2069?"_s;
    }

    void chipsAndQuestions()
    {
        QFETCH(AgentToolPart, tool);
        QFETCH(QString, summary);
        QFETCH(QString, question);
        QCOMPARE(AgentViews::chipSummary(tool), summary);
        // What it asks about is held in run order.
        QCOMPARE(TestSupport::withoutOwnRunOrder(AgentViews::approvalQuestion(tool)), question);
    }

    void composerKeys()
    {
        AgentComposer composer(8);
        composer.show();
        QSignalSpy submitted(&composer, &AgentComposer::submitted);
        QTest::keyClicks(&composer, u"hello"_s);
        QTest::keyClick(&composer, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(&composer, Qt::Key_Return, Qt::AltModifier);
        QCOMPARE(composer.toPlainText(), u"hello\n\n"_s);
        QCOMPARE(submitted.size(), 0);
        QTest::keyClick(&composer, Qt::Key_Return);
        QCOMPARE(submitted.size(), 1);
        QCOMPARE(composer.toPlainText(), u"hello\n\n"_s);
        const int oneLine = AgentComposer(8).sizeHint().height();
        composer.setPlainText(u"a\n"_s.repeated(20));
        QVERIFY(composer.sizeHint().height() > oneLine * 4);
        QVERIFY(composer.sizeHint().height() <= oneLine * 9);
    }

    void growingTextDrawsAsWrittenAtOnce()
    {
        const QString text
            = u"## Head\nintro **bold** and `code`\n- a\n- b [link](/errors/1)\n\n1. one\r\nsame\ntail"_s;
        // Marks that restyle what a line showed so far, anywhere on it (closed late, nested, run
        // together, never closed): the line is written again, the blocks before it kept.
        const QString restyled
            = u"a **b c** d `e` f *g **h** i* j [k **l**](/m) n ~~o~~ p **q*r** s* `t\r\nu`"
              u" **v `w` x** y\nx **a\r\nb** c\nend"_s;
        AgentMarkdownText grown;
        for (const QString &written : { restyled, text }) {
            for (qsizetype cut = 0; cut <= written.size(); ++cut) {
                grown.setMarkdown(written.first(cut));
                AgentMarkdownText fresh;
                fresh.setMarkdown(written.first(cut));
                QCOMPARE(grown.document()->toHtml(), fresh.document()->toHtml());
            }
        }
        // And it draws the same.
        {
            AgentMarkdownText fresh;
            fresh.setMarkdown(text);
            for (AgentMarkdownText *view : { &grown, &fresh })
                view->resize(260, view->heightForWidth(260));
            QCOMPARE(grown.grab().toImage(), fresh.grab().toImage());
        }
        // Copies of one growing text, as the store publishes them, are known to go on from the shown
        // one without being read again; an older copy shown after a newer one is written anew.
        {
            AgentText live;
            AgentText early;
            AgentMarkdownText shared;
            for (qsizetype cut = 1; cut <= text.size(); ++cut) {
                live.append(QStringView(text).sliced(cut - 1, 1));
                if (cut == 40)
                    early = live;
                shared.setMarkdown(live);
                AgentMarkdownText fresh;
                fresh.setMarkdown(text.first(cut));
                QCOMPARE(shared.document()->toHtml(), fresh.document()->toHtml());
            }
            shared.setMarkdown(early);
            AgentMarkdownText fresh;
            fresh.setMarkdown(text.first(40));
            QCOMPARE(shared.document()->toHtml(), fresh.document()->toHtml());
        }
        // A text that does not grow from the shown one is written anew.
        AgentMarkdownText fresh;
        fresh.setMarkdown(u"Other\n- x"_s);
        grown.setMarkdown(u"Other\n- x"_s);
        QCOMPARE(grown.document()->toHtml(), fresh.document()->toHtml());
        // Cut back to fewer blocks, then grown on: the last line is written on from what it shows.
        for (const QString &next :
            { u"x\nx y"_s, u"x"_s, u"x y z"_s, u"Other\n- x\nz **b"_s, u"Other\n- x"_s, u"Other\n- x y"_s,
                u"Other\n- x y **b"_s, u"Other\n- x y **b**"_s, u"Other\n- x y **b** [l](/a)\n- w"_s }) {
            grown.setMarkdown(next);
            AgentMarkdownText again;
            again.setMarkdown(next);
            QCOMPARE(grown.document()->toHtml(), again.document()->toHtml());
        }
        // A block written again (a paragraph that turns into a list) changes the text from its own
        // start: the blocks before it are neither laid out nor painted again.
        grown.setMarkdown(u"First paragraph\n-"_s);
        QSignalSpy changes(grown.document(), &QTextDocument::contentsChange);
        grown.setMarkdown(u"First paragraph\n- item"_s);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().first().toInt(), grown.document()->findBlockByNumber(1).position());
    }

    // A growing reply repaints its end after every write: the end's blocks keep their shaped glyphs
    // so a paint need not shape them again, but only the end (the glyphs cost memory per character),
    // and the text never scrolls inside itself while its row catches up with its height.
    // A text as tall as it is never scrolls, however it grows or is written anew.
    void growingTextNeverScrolls()
    {
        AgentMarkdownText text;
        text.resize(300, 60);
        text.show();
        QVERIFY(QTest::qWaitForWindowExposed(&text));
        QString reply;
        for (int paragraph = 0; paragraph < 150; ++paragraph) {
            reply += u"Paragraph %1 with **bold** words.\n\n"_s.arg(paragraph);
            text.setMarkdown(reply);
        }
        QCOMPARE(text.document()->blockCount(), 150);
        QCOMPARE(text.verticalScrollBar()->maximum(), 0);
        text.setMarkdown(QString(u"word "_s.repeated(10000) + u"\n\nend"_s));
        QCOMPARE(text.verticalScrollBar()->value(), 0);
    }

    void approvalCardAnswers()
    {
        AgentToolPart tool = viewTool(
            "shareReport", AgentToolPart::State::ApprovalRequested, R"({"id":"r\u202Ex\udb40\udc41"})");
        tool.approval = AgentToolPart::Approval { Outside(u"ap"_s), std::nullopt, std::nullopt, false, {} };
        AgentMessage message(u"m"_s, AgentMessage::Role::Assistant, { AgentPart::tool(tool) });
        QStringList answers;
        AgentRowActions actions;
        actions.respond = [&](const Outside &id, bool approved) {
            answers.append(id.wire() + (approved ? u"+"_s : u"-"_s));
        };
        AgentMessageRow row(message, true, actions);
        // The call's input shows every character it holds.
        const auto inputs = row.findChildren<QPlainTextEdit *>();
        QCOMPARE(inputs.size(), 1);
        QVERIFY2(inputs[0]->toPlainText().contains(u"\"r⟨U+202E⟩x⟨U+E0041⟩\""_s),
            qPrintable(inputs[0]->toPlainText()));
        const auto buttons = row.findChildren<QPushButton *>();
        QCOMPARE(buttons.size(), 2);
        buttons[0]->click();
        buttons[1]->click();
        QCOMPARE(answers, (QStringList { u"ap+"_s, u"ap-"_s }));
        // Once answered the card gives way to a chip; a stopped running call shows a cross, not a spinner.
        tool.state = AgentToolPart::State::ApprovalResponded;
        row.setMessage(AgentMessage(u"m"_s, AgentMessage::Role::Assistant, { AgentPart::tool(tool) }), false);
        QVERIFY(row.findChildren<QPushButton *>().isEmpty());
    }

    // A chip too long for its row ends in an ellipsis at the row's width, rather than being cut off
    // or widening the conversation.
    void aLongChipEndsInAnEllipsis()
    {
        const QString metric = u"checkout"_s.repeated(40);
        AgentToolPart tool = viewTool("queryMetric", AgentToolPart::State::OutputAvailable,
            QByteArray(R"({"metric":")" + metric.toUtf8() + R"("})").constData());
        AgentMessageRow row(
            AgentMessage(u"m"_s, AgentMessage::Role::Assistant, { AgentPart::tool(tool) }), false, {});
        row.resize(320, 200);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QVERIFY2(
            row.minimumSizeHint().width() <= 320, qPrintable(QString::number(row.minimumSizeHint().width())));
        auto *chip = row.findChild<QFrame *>(u"agentChip"_s);
        QVERIFY(chip);
        ElidedLabel *text = nullptr;
        for (QLabel *label : chip->findChildren<QLabel *>())
            if (!label->text().isEmpty())
                text = dynamic_cast<ElidedLabel *>(label);
        QVERIFY2(text, "the chip's text elides");
        // Cut at the row's width, not squeezed to its least.
        QTRY_VERIFY2(text->shownText().contains(u'…') && text->width() > 200,
            qPrintable(u"%1 at %2"_s.arg(text->shownText()).arg(text->width())));
        QVERIFY(text->toolTip().contains(metric));
    }

    // A call's input of a megabyte, and reasoning of a megabyte, are bounded once, as they are set:
    // the card's box holds the input's start and says so, and Copy All copies it whole; the
    // reasoning shows its start. Whole, the card held the window for minutes.
    void aMegabyteInputOrReasoningIsBounded()
    {
        const QString command = u"rm -rf ~/old; "_s.repeated(80'000);
        AgentToolPart tool = viewTool("runCommand", AgentToolPart::State::ApprovalRequested,
            QByteArray(R"({"command":")" + command.toUtf8() + R"("})").constData());
        tool.approval = AgentToolPart::Approval { Outside(u"ap"_s), std::nullopt, std::nullopt, false, {} };
        const QString reasoning = u"I should look at the files first. "_s.repeated(30'000);
        AgentMessage message(u"m"_s, AgentMessage::Role::Assistant,
            { viewText(reasoning, AgentPart::Kind::Reasoning), AgentPart::tool(tool) });
        AgentMessageRow row(message, true, {});
        const auto inputs = row.findChildren<QPlainTextEdit *>();
        QCOMPARE(inputs.size(), 1);
        const QString shown = inputs[0]->toPlainText();
        // Its line's run order ends before the "…".
        QVERIFY2(shown.size() <= 10'002 && shown.contains(u"rm -rf ~/old"_s),
            qPrintable(QString::number(shown.size())));
        QPushButton *copyAll = nullptr;
        for (QPushButton *button : row.findChildren<QPushButton *>())
            if (button->text() == u"Copy All"_s)
                copyAll = button;
        QVERIFY(copyAll);
        QGuiApplication::clipboard()->clear();
        copyAll->click();
        QVERIFY(QGuiApplication::clipboard()->text().contains(command));
        // Reasoning that grows to a megabyte in a row brought up to date is bounded as well.
        AgentMessageRow growing(viewReply({ viewText(u"I should"_s, AgentPart::Kind::Reasoning) }), true, {});
        growing.setMessage(viewReply({ viewText(reasoning, AgentPart::Kind::Reasoning) }), true);
        for (const AgentMessageRow *shown : { &row, &growing })
            for (const QLabel *label : shown->findChildren<QLabel *>())
                QVERIFY2(label->text().size()
                        <= OutsideText::shownLimit + OutsideText::shownLimit / OutsideText::unbrokenRun,
                    qPrintable(QString::number(label->text().size())));
    }

    // What a user sent shows in its bubble to a long text's limits, built or brought up to date:
    // a megabyte laid out in the bubble held the window.
    void aUserBubbleShowsALongMessagesStart()
    {
        const QString huge = u"hi "_s + QString(1 << 20, u'w');
        const auto user = [](const QString &text) {
            return AgentMessage(u"u"_s, AgentMessage::Role::User, { viewText(text) });
        };
        AgentMessageRow built(user(huge), false, {});
        AgentMessageRow updated(user(u"hi"_s), false, {});
        updated.setMessage(user(huge), false);
        for (const AgentMessageRow *row : { &built, &updated }) {
            const auto *bubble = row->findChild<QLabel *>(u"chatBubble"_s);
            QVERIFY(bubble);
            QVERIFY(bubble->text().startsWith(u"hi www"_s));
            QVERIFY2(bubble->text().size() <= OutsideText::detailLimit + 1,
                qPrintable(QString::number(bubble->text().size())));
        }
        // A short one shows as it was sent.
        AgentMessageRow small(user(u"ship it"_s), false, {});
        QCOMPARE(small.findChild<QLabel *>(u"chatBubble"_s)->text(), u"ship it"_s);
    }

    // A row brought up to date, or taken over from another message, shows what a row built for the
    // message shows.
    void updatedRowMatchesFreshRow_data()
    {
        using S = AgentToolPart::State;
        using I = AgentMessage::Interruption;
        QTest::addColumn<AgentMessage>("before");
        QTest::addColumn<bool>("liveBefore");
        QTest::addColumn<AgentMessage>("after");
        QTest::addColumn<bool>("liveAfter");

        const AgentPart intro = viewText(u"Let me share the report."_s);
        const AgentPart running
            = AgentPart::tool(viewTool("queryMetric", S::InputAvailable, R"({"metric":"a"})"));
        const AgentPart done
            = AgentPart::tool(viewTool("queryMetric", S::OutputAvailable, R"({"metric":"a"})"));
        AgentToolPart skipped = *viewApproval(S::ApprovalRequested).toolPart();
        skipped.superseded = true;
        QString lines = u"First line."_s;
        for (int line = 2; line <= 12; ++line)
            lines += u"\n\nLine %1 of a longer answer that goes on."_s.arg(line);

        QTest::newRow("approval arrives") << viewReply({ intro, viewApproval(S::InputAvailable) }) << true
                                          << viewReply({ intro, viewApproval(S::ApprovalRequested) }) << true;
        QTest::newRow("approval answered")
            << viewReply({ intro, viewApproval(S::ApprovalRequested) }) << false
            << viewReply({ intro, viewApproval(S::ApprovalResponded, true) }) << false;
        QTest::newRow("approval skipped by a new message")
            << viewReply({ intro, viewApproval(S::ApprovalRequested) }) << false
            << viewReply({ intro, AgentPart::tool(skipped) }) << false;
        QTest::newRow("approval answered while streaming")
            << viewReply({ intro, viewApproval(S::ApprovalRequested) }) << true
            << viewReply({ intro, viewApproval(S::ApprovalResponded, false) }) << true;
        QTest::newRow("stopped while a tool ran")
            << viewReply({ intro, running }) << true << viewReply({ intro, running }, I::Stopped) << false;
        QTest::newRow("cut while a tool ran") << viewReply({ intro, running }) << true
                                              << viewReply({ intro, running }, I::ConnectionLost) << false;
        QTest::newRow("stream ends with a tool running")
            << viewReply({ intro, running }) << true << viewReply({ intro, running }) << false;
        QTest::newRow("tool finishes mid-stream")
            << viewReply({ intro, running }) << true << viewReply({ intro, done }) << true;
        QTest::newRow("reply grows to many lines")
            << viewReply({ viewText(u"First"_s) }) << true << viewReply({ viewText(lines) }) << true;
        QTest::newRow("reply grows to many lines and ends")
            << viewReply({ viewText(u"First"_s) }) << true << viewReply({ viewText(lines) }) << false;
        QTest::newRow("reasoning grows")
            << viewReply({ viewText(u"Looking"_s, AgentPart::Kind::Reasoning), intro }) << true
            << viewReply({ viewText(u"Looking at it"_s, AgentPart::Kind::Reasoning), intro }) << true;
        QTest::newRow("text after a tool") << viewReply({ intro, running, viewText(QString()) }) << true
                                           << viewReply({ intro, done, viewText(lines) }) << true;
    }

    void updatedRowMatchesFreshRow()
    {
        QFETCH(AgentMessage, before);
        QFETCH(bool, liveBefore);
        QFETCH(AgentMessage, after);
        QFETCH(bool, liveAfter);
        constexpr int width = 380;
        AgentMessageRow fresh(after, liveAfter, {});
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        settleRow(fresh, width);
        const QStringList expected = describeRow(fresh);
        const QImage drawn = fresh.grab().toImage();

        AgentMessageRow updated(before, liveBefore, {});
        AgentMessageRow recycled(viewReply({ viewText(u"Another reply"_s) }), false, {});
        for (AgentMessageRow *row : { &updated, &recycled }) {
            row->show();
            QVERIFY(QTest::qWaitForWindowExposed(row));
            settleRow(*row, width);
        }
        updated.setMessage(after, liveAfter);
        // A recycled row either shows the message as well or says it cannot.
        const bool inPlace = recycled.showInPlace(after, liveAfter);
        for (AgentMessageRow *row : { &updated, &recycled }) {
            if (row == &recycled && !inPlace)
                continue;
            settleRow(*row, width);
            QCOMPARE(describeRow(*row), expected);
            QCOMPARE(row->grab().toImage(), drawn);
        }
    }
};

PELORIN_TEST(tst_AgentViews)
#include "tst_AgentViews.moc"
