#include "Agent/AgentLinks.h"
#include "Agent/AgentMessageViews.h"
#include "TestRegistry.h"
#include "Widgets/AgentComposer.h"

#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using namespace Pelorin;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(Pelorin::AgentToolPart)

namespace {

AgentToolPart viewTool(const char *name, AgentToolPart::State state, const char *input = nullptr)
{
    AgentToolPart tool;
    tool.toolCallId = u"c"_s;
    tool.toolName = QString::fromUtf8(name);
    tool.state = state;
    if (input)
        tool.input = AgentJSON::parse(QByteArray(input));
    return tool;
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
            << u"Queried metric \u00B7 signups \u00B7 7d"_s
            << u"Allow **Queried metric** \u00B7 signups \u00B7 7d?"_s;
        QTest::newRow("denied") << viewTool("getError", S::OutputDenied) << u"Opened error — denied"_s
                                << u"Allow **Opened error**?"_s;
        AgentToolPart failed = viewTool("x_y", S::OutputError);
        failed.errorText = u"timeout"_s;
        QTest::newRow("failed, unknown name") << failed << u"x_y — timeout"_s << u"Allow **x\\_y**?"_s;
        AgentToolPart superseded = viewTool("shareReport", S::ApprovalRequested, R"({"id":"r_1"})");
        superseded.superseded = true;
        QTest::newRow("skipped share") << superseded << u"Create share link \u00B7 #r_1 — skipped"_s
                                       << u"Allow **Create share link** \u00B7 \\#r\\_1?"_s;
        QTest::newRow("error status")
            << viewTool("updateErrorStatus", S::ApprovalRequested, R"({"id":42})")
            << u"Update error status \u00B7 #42"_s << u"Mark error [#42](/errors/42) as **updated**?"_s;
        QTest::newRow("fractional id")
            << viewTool("updateErrorStatus", S::ApprovalRequested, R"({"id":42.5})")
            << u"Update error status \u00B7 #42.5"_s << u"Allow **Update error status** \u00B7 \\#42.5?"_s;
    }

    void chipsAndQuestions()
    {
        QFETCH(AgentToolPart, tool);
        QFETCH(QString, summary);
        QFETCH(QString, question);
        QCOMPARE(AgentViews::chipSummary(tool), summary);
        QCOMPARE(AgentViews::approvalQuestion(tool), question);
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
    void growingTextKeepsGlyphsOfItsEndOnly()
    {
        const auto kept = [](const QTextDocument &document) {
            QList<int> blocks;
            for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
                if (block.layout()->cacheEnabled())
                    blocks.append(block.blockNumber());
            }
            return blocks;
        };
        AgentMarkdownText text;
        text.resize(300, 60);
        text.show();
        QVERIFY(QTest::qWaitForWindowExposed(&text));
        QString reply;
        for (int paragraph = 0; paragraph < 150; ++paragraph) {
            reply += u"Paragraph %1 with **bold** words.\n\n"_s.arg(paragraph);
            text.setMarkdown(reply);
        }
        const QTextDocument &document = *text.document();
        QCOMPARE(document.blockCount(), 150);
        QList<int> tail;
        for (int block = 150 - 64; block < 150; ++block)
            tail.append(block);
        QCOMPARE(kept(document), tail);
        QCOMPARE(text.verticalScrollBar()->maximum(), 0);
        // Written anew as one long paragraph: only its last block, within the character bound.
        text.setMarkdown(QString(u"word "_s.repeated(10000) + u"\n\nend"_s));
        QCOMPARE(kept(document), QList<int> { 1 });
        QCOMPARE(text.verticalScrollBar()->value(), 0);
    }

    void approvalCardAnswers()
    {
        AgentToolPart tool
            = viewTool("shareReport", AgentToolPart::State::ApprovalRequested, R"({"id":"r"})");
        tool.approval = AgentToolPart::Approval { u"ap"_s, std::nullopt, std::nullopt, false, {} };
        AgentMessage message(u"m"_s, AgentMessage::Role::Assistant, { AgentPart::tool(tool) });
        QStringList answers;
        AgentRowActions actions;
        actions.respond
            = [&](const QString &id, bool approved) { answers.append(id + (approved ? u"+"_s : u"-"_s)); };
        AgentMessageRow row(message, true, actions);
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
};

PELORIN_TEST(tst_AgentViews)
#include "tst_AgentViews.moc"
