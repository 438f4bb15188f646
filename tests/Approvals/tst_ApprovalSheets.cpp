/*
 * Checks that the approval sheets for desktop actions and AI workflow steps show what is approved
 * exactly and in bounded space, and that they answer the runner only on a deliberate act. A sheet
 * test builds a request or a plan, hands it with a confirmation center to a real dialog, and reads
 * the dialog's labels and text boxes back. The answering tests route fake runner replies, drive
 * the dialog by click, key or prompt call, and compare the requests that arrived. Time moves by
 * hand through the fixture's clock, so arming delays and countdowns are exact. Fixture and center
 * are declared before the sheet, so the sheet is destroyed first.
 */
#include "Approvals/ApprovalViewKit.h"
#include "Approvals/ConfirmationsModifiers.h"
#include "Approvals/DesktopConfirmationCenter.h"
#include "Approvals/DesktopConfirmationPrompt.h"
#include "Approvals/DesktopConfirmationView.h"
#include "Approvals/WFConfirmationPrompt.h"
#include "Approvals/WFConfirmationSheet.h"
#include "Approvals/WorkflowConfirmationCenter.h"
#include "ApprovalsFixture.h"
#include "RunOrder.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/CommandConfirmation.h"
#include "Widgets/SheetPresenter.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace Pelorin;
using Test::FakeResponse;
using Test::hostileCommand;
using Test::hostileShown;

namespace {
// Declared here and defined after the class, so that the long sample data stays out of the way of
// the tests that use it.
QByteArray desktopList();
WFPendingConfirmation workflowItem(bool replanned);
} // namespace

namespace {

// A megabyte of short words.
QByteArray aMegabyte()
{
    // Five bytes repeated 200,000 times make 1,000,000 bytes. The spaces give word wrapping a
    // place to break at each word, and no character needs escaping in JSON, so the text can be
    // pasted into a request and found again unchanged.
    return QByteArray("line ").repeated(200'000);
}

// The runner's request with each %1 a megabyte.
std::optional<DesktopConfirmation> withAMegabyte(QByteArray request, const QDateTime &now)
{
    // The request is taken by value because replace() edits it in place. It fills in each %1, so a
    // row with two placeholders carries two megabytes. The result is empty if the request cannot
    // be read, so callers verify it before use.
    return DesktopConfirmation::read(Test::json(request.replace("%1", aMegabyte())), now);
}

} // namespace

// Qt Test runs the private slots as tests. A slot named with the suffix _data fills a table, and
// the slot of the same name without the suffix runs once for each row. The static helpers sit
// outside the slots section, so they are not run as tests.
class tst_ApprovalSheets : public QObject
{
    Q_OBJECT

    // Presses Return on every widget that can take focus; none of them may answer.
    static void returnEverywhere(QDialog &sheet, QWidget *skip = nullptr)
    {
        // The search goes through all descendants, not just direct children. Hidden, disabled and
        // unfocusable widgets are passed over because a user could not press Return on them, so
        // call this after the sheet is shown and, to cover the approving button too, after it is
        // armed.
        for (QWidget *widget : sheet.findChildren<QWidget *>()) {
            if (widget == skip || widget->focusPolicy() == Qt::NoFocus || !widget->isVisible()
                || !widget->isEnabled())
                continue;
            // Focus comes first because it changes what Return does: an auto-default button
            // becomes the dialog's default when focused, and a Return the widget does not accept
            // travels up to the dialog, which clicks that default button.
            widget->setFocus();
            QTest::keyClick(widget, Qt::Key_Return);
            // Key_Enter is the keypad's key. It is a different key code from Return, and a dialog
            // reacts to both, so each has to be tried.
            QTest::keyClick(widget, Qt::Key_Enter);
        }
    }

    // The texts of `root` holding a character that could draw nothing or reorder what is read;
    // only the isolates around a name and the left-to-right mark that starts a command's line,
    // ours, may be there.
    static QStringList hiddenCharactersIn(QWidget &root)
    {
        // Labels and plain text boxes are gathered into one list first, so the same character
        // rules apply to both. Hidden ones count too: there is no visibility check here.
        QStringList texts;
        for (const QLabel *label : root.findChildren<QLabel *>())
            texts.append(TestSupport::withoutOwnRunOrder(label->text()));
        for (const QPlainTextEdit *box : root.findChildren<QPlainTextEdit *>())
            texts.append(TestSupport::withoutOwnRunOrder(box->toPlainText()));
        QStringList found;
        for (const QString &text : std::as_const(texts)) {
            // UCS-4 gives one entry for each code point. Tag characters such as U+E0072 lie
            // outside the basic plane and take two UTF-16 units, so a walk over QChars would see
            // only surrogate halves and never the character itself.
            const QList<uint> characters = text.toUcs4();
            for (qsizetype i = 0; i < characters.size(); ++i) {
                const char32_t c = characters[i];
                // True for the first character and for one right after a line feed. A
                // left-to-right mark passes there and is reported elsewhere: in "a", LRM, "b" it
                // stands at index 1 after "a" and is tested like any other character.
                const bool lineStart = i == 0 || characters[i - 1] == u'\n';
                // 0x2068 and 0x2069 are the first strong isolate and the pop directional isolate,
                // 0x200E is the left-to-right mark. Line feed and tab are let through as ordinary
                // layout. What remains is judged by the production rule, so the test follows it if
                // it changes.
                if (c != u'\n' && c != u'\t' && c != 0x2068 && c != 0x2069 && !(c == 0x200E && lineStart)
                    && OutsideText::drawsAmbiguously(c)) {
                    // Percent encoding makes the offending character readable in the failure
                    // message, where the raw text would hide it again: U+202E comes out as
                    // %E2%80%AE.
                    found.append(QString::fromLatin1(text.toUtf8().toPercentEncoding()));
                    // One hit is enough to report a text, so each text appears in the result at
                    // most once.
                    break;
                }
            }
        }
        return found;
    }

    // The texts of `root` that show `part`, each with the document it is laid out in (a label's
    // only while it is selectable); a label or box showing it without one is named in `missing`.
    static QList<std::pair<QString, const QTextDocument *>> laidOut(
        QWidget &root, const QString &part, QStringList &missing)
    {
        // The document is needed because the string alone does not tell in which order it is
        // drawn. The pointers belong to the widgets, so the result must not be used after `root`
        // is gone or its texts are replaced.
        QList<std::pair<QString, const QTextDocument *>> out;
        for (const QPlainTextEdit *box : root.findChildren<QPlainTextEdit *>()) {
            if (box->isVisible() && box->toPlainText().contains(part))
                out.append({ box->toPlainText(), box->document() });
        }
        for (const QLabel *label : root.findChildren<QLabel *>()) {
            if (!label->isVisible() || !label->text().contains(part))
                continue;
            // A label keeps its document as a child object. One without it cannot be measured, so
            // it goes to `missing` and makes the caller fail rather than being skipped in silence.
            if (const auto *document = label->findChild<const QTextDocument *>())
                out.append({ label->text(), document });
            else
                missing.append(label->text());
        }
        return out;
    }

    // Whether `document` lays out the line holding "rm" left to right: "אב" at its left, "ג" at
    // its right, as the command is read (a right-to-left paragraph puts "ג" first and "אב" last).
    static bool readsLeftToRight(const QTextDocument *document, QString &why)
    {
        // The first block that holds the command and both Hebrew letters decides the result;
        // blocks lacking one of the three are passed over. If no block has them all, the answer is
        // false, so a text that was shortened too far cannot pass by accident.
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            const QString text = block.text();
            const qsizetype rm = text.indexOf(u"rm -rf"_qs);
            const qsizetype alef = text.indexOf(u'\u05D0');
            const qsizetype gimel = text.indexOf(u'\u05D2');
            if (rm < 0 || alef < 0 || gimel < 0)
                continue;
            document->documentLayout()->blockBoundingRect(block); // laid out now, if it was not
            const QTextLayout *layout = block.layout();
            if (!layout || layout->lineCount() == 0) {
                why = u"not laid out: "_qs + text;
                return false;
            }
            const QTextLine line = layout->lineForTextPosition(int(rm));
            // Horizontal positions can be compared only within one visual line. If wrapping put
            // one of the letters on another line, its x would say nothing about reading order, so
            // this counts as a failure with its own message.
            if (!line.isValid() || layout->lineForTextPosition(int(alef)).lineNumber() != line.lineNumber()
                || layout->lineForTextPosition(int(gimel)).lineNumber() != line.lineNumber()) {
                why = u"on more than one line: "_qs + text;
                return false;
            }
            // cursorToX() turns a position in the string into a place on the screen. In the string
            // the order is always alef, "rm", gimel; only these x values show whether the
            // paragraph's direction kept that order or mirrored it.
            const qreal xRm = line.cursorToX(int(rm));
            const qreal xAlef = line.cursorToX(int(alef));
            const qreal xGimel = line.cursorToX(int(gimel));
            // Set before the comparison, so that a failing caller prints the three positions in
            // the order they should increase.
            why = text + u" at "_qs + QString::number(xAlef) + u", "_qs + QString::number(xRm) + u", "_qs
                + QString::number(xGimel);
            return xAlef < xRm && xRm < xGimel;
        }
        why = u"no line holds the command"_qs;
        return false;
    }

private Q_SLOTS:
    // A command that starts with a right-to-left letter reads left to right in every line and box
    // of both approvals, where `אב ; rm -rf ~/work ; echo ג` read `ג rm -rf ~/work ; echo ; אב`.
    void approvalsReadLeftToRightWhateverTheFirstLetter()
    {
        // The first strong character is Hebrew, which is what the automatic paragraph direction
        // goes by. The last letter is Hebrew as well, so both ends of the line would swap places
        // if the paragraph ran right to left.
        const QString command = u"\u05D0\u05D1 ; rm -rf ~/work ; echo \u05D2"_qs;
        Test::ApprovalsFixture f;
        f.ready = false;
        DesktopConfirmationCenter desktopCenter;
        const auto desktop = DesktopConfirmation::read(
            JSONValue::object(
                { { u"token"_qs, JSONValue(u"t"_qs) }, { u"action"_qs, JSONValue(u"terminal"_qs) },
                    { u"params"_qs, JSONValue::object({ { u"command"_qs, JSONValue(command) } }) } }),
            f.time.now());
        QVERIFY(desktop);
        DesktopConfirmationView desktopView(desktopCenter, *desktop, f.time, nullptr);
        WorkflowConfirmationCenter workflowCenter;
        workflowCenter.start(f);
        WFPendingConfirmation item = workflowItem(false);
        item.description = command;
        item.risks = { command };
        // The same command goes into the description, the risk and the plan's parameters, because
        // different widgets show each of them and each has to set its own direction.
        item.setPlan(
            JSONValue::object({ { u"next_action"_qs,
                JSONValue::object({ { u"type"_qs, JSONValue(u"shell"_qs) },
                    { u"params"_qs, JSONValue::object({ { u"command"_qs, JSONValue(command) } }) } }) } }),
            item.runnerPlanHash);
        workflowCenter.add(item);
        WFConfirmationSheet workflowSheet(workflowCenter, f, item, 1, nullptr);
        // The casts give both elements one type, without which the braced list could not be
        // deduced. The two sheets then go through the same checks.
        for (QDialog *sheet :
            { static_cast<QDialog *>(&desktopView), static_cast<QDialog *>(&workflowSheet) }) {
            sheet->show();
            // Visibility and layout are real only once the window is on screen. Before that
            // laidOut() would find no visible widget and return an empty list.
            QVERIFY(QTest::qWaitForWindowExposed(sheet));
            QStringList missing;
            const auto shown = laidOut(*sheet, u"rm -rf ~/work"_qs, missing);
            QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'|')));
            // The line and the box with the parameters of each; the risk of the AI step.
            QVERIFY2(shown.size() >= 2, qPrintable(QString::number(shown.size())));
            for (const auto &[text, document] : shown) {
                QString why;
                QVERIFY2(readsLeftToRight(document, why), qPrintable(why));
            }
        }
    }

    // A command of one line with sixty tabs shows its end: the box is as tall as its wrapped lines,
    // and the line above it, cut, keeps its end in sight after an ellipsis; the AI step's boxes too.
    void approvalsShowTheEndOfAWrappedCommand()
    {
        // Sixty tabs make the line far wider than the sheet though it holds few characters and no
        // line feed. The dangerous part comes last, where a box sized by counting line feeds would
        // leave it below the visible area.
        const QString command = u"echo"_qs + QString(60, u'\t') + u"; rm -rf ~"_qs;
        Test::ApprovalsFixture f;
        f.ready = false;
        DesktopConfirmationCenter center;
        const auto c = DesktopConfirmation::read(
            JSONValue::object(
                { { u"token"_qs, JSONValue(u"t"_qs) }, { u"action"_qs, JSONValue(u"terminal"_qs) },
                    { u"params"_qs, JSONValue::object({ { u"command"_qs, JSONValue(command) } }) } }),
            f.time.now());
        QVERIFY(c);
        DesktopConfirmationView view(center, *c, f.time, nullptr);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The sheet has no accessor for this box, so it is found by its content. Tabs are shown as
        // "⇥", so the command's own box starts with "echo⇥", while the box with the parameters
        // starts differently.
        const QPlainTextEdit *payload = nullptr;
        for (const QPlainTextEdit *box : view.findChildren<QPlainTextEdit *>())
            if (TestSupport::withoutRunOrder(box->toPlainText()).startsWith(u"echo⇥"_qs))
                payload = box;
        QVERIFY(payload);
        QVERIFY(TestSupport::withoutRunOrder(payload->toPlainText()).endsWith(u"; rm -rf ~"_qs));
        // A maximum of 0 means there is nothing to scroll to, so the last wrapped line is inside
        // the box. The check retries because the height may settle some event loop rounds after
        // the window appears.
        QTRY_COMPARE(payload->verticalScrollBar()->maximum(), 0);
        const QLabel *line = nullptr;
        for (const QLabel *label : view.findChildren<QLabel *>())
            if (TestSupport::withoutRunOrder(label->text()).startsWith(u"$ "_qs))
                line = label;
        QVERIFY(line);
        const QString text = TestSupport::withoutRunOrder(line->text());
        // The cut has to fall in the middle: an ellipsis must be there, and the end of the command
        // must still follow it. Cutting at the end would hide just the part that deletes files.
        QVERIFY2(text.contains(u'…') && text.endsWith(u"; rm -rf ~"_qs), qPrintable(text));
        // Fewer than four line feeds means the shortened command takes at most four lines.
        QVERIFY2(text.count(u'\n') < 4, qPrintable(text));
        // What it shows is in sight, not clipped.
        QVERIFY(line->height() >= line->sizeHint().height());

        f.ready = false;
        WorkflowConfirmationCenter workflowCenter;
        workflowCenter.start(f);
        WFPendingConfirmation item = workflowItem(false);
        item.description = u"echo"_qs + QString(8, u'\t') + u"hi ; rm -rf ~"_qs;
        workflowCenter.add(item);
        WFConfirmationSheet sheet(workflowCenter, f, item, 1, nullptr);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        const QPlainTextEdit *asks = nullptr;
        // Equality with the entire description also shows that nothing was cut from it, so the
        // scroll check below covers the end of the text.
        for (const QPlainTextEdit *box : sheet.findChildren<QPlainTextEdit *>())
            if (box->isVisible() && TestSupport::withoutOwnRunOrder(box->toPlainText()) == item.description)
                asks = box;
        QVERIFY(asks);
        QTRY_COMPARE(asks->verticalScrollBar()->maximum(), 0);
    }

    // The command of a desktop action, in its line, its box and its parameters, holds every
    // character visibly and in order: where tag characters showed as nothing and an override
    // read "evil" as "live".
    void desktopSheetShowsTheCommandExactly()
    {
        Test::ApprovalsFixture f;
        DesktopConfirmationCenter center;
        const auto c = DesktopConfirmation::read(
            JSONValue::object({ { u"token"_qs, JSONValue(u"t"_qs) },
                { u"action"_qs, JSONValue(u"terminal"_qs) },
                { u"params"_qs, JSONValue::object({ { u"command"_qs, JSONValue(hostileCommand()) } }) } }),
            f.time.now());
        QVERIFY(c);
        DesktopConfirmationView view(center, *c, f.time, nullptr);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Comes before the exact comparisons, so that a raw character which draws nothing is
        // reported in its percent-encoded form and not as two texts that look the same.
        QVERIFY2(hiddenCharactersIn(view).isEmpty(), qPrintable(hiddenCharactersIn(view).join(u'|')));
        QStringList boxes;
        for (const QPlainTextEdit *box : view.findChildren<QPlainTextEdit *>())
            boxes.append(TestSupport::withoutOwnRunOrder(box->toPlainText()));
        QVERIFY2(boxes.contains(hostileShown), qPrintable(boxes.join(u'|')));
        // The parameters box holds the command inside JSON, so it cannot equal the shown command.
        // The first 20 characters after the key are enough to recognise it, and exactly one box
        // may have them.
        QVERIFY2(boxes.filter(u"\"command\": \""_qs + hostileShown.sliced(0, 20)).size() == 1,
            qPrintable(boxes.join(u'|')));
        // The line, its lines joined, each without the mark that starts it left to right.
        QStringList labels;
        for (const QLabel *label : view.findChildren<QLabel *>())
            labels.append(TestSupport::withoutOwnRunOrder(label->text()).remove(u'\n'));
        QVERIFY2(labels.contains(u"$ "_qs + hostileShown), qPrintable(labels.join(u'|')));
    }

    // The AI step's action, what it asks, its parameters, its expected result and its risks read
    // as the plan holds them: where "Deletes \u202Efiles" read "Deletes selif".
    void workflowSheetShowsThePlanExactly()
    {
        Test::ApprovalsFixture f;
        f.ready = false;
        WorkflowConfirmationCenter center;
        center.start(f);
        WFPendingConfirmation item = workflowItem(false);
        // With no target the action is summed up by the description, which is why the shown
        // command is expected twice below.
        item.target = JSONValue();
        item.description = hostileCommand();
        item.risks = { u"Deletes \u202Efiles"_qs };
        item.setPlan(
            JSONValue::object(
                { { u"next_action"_qs,
                      JSONValue::object({ { u"type"_qs, JSONValue(u"shell"_qs) },
                          { u"params"_qs,
                              JSONValue::object({ { u"command"_qs, JSONValue(hostileCommand()) } }) } }) },
                    { u"expected_after"_qs, JSONValue(u"\u202Edone"_qs) } }),
            item.runnerPlanHash);
        center.add(item);
        WFConfirmationSheet sheet(center, f, item, 1, nullptr);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QVERIFY2(hiddenCharactersIn(sheet).isEmpty(), qPrintable(hiddenCharactersIn(sheet).join(u'|')));
        QStringList texts;
        for (const QLabel *label : sheet.findChildren<QLabel *>())
            texts.append(TestSupport::withoutOwnRunOrder(label->text()));
        for (const QPlainTextEdit *box : sheet.findChildren<QPlainTextEdit *>())
            texts.append(TestSupport::withoutOwnRunOrder(box->toPlainText()));
        QVERIFY2(texts.filter(u"Deletes ⟨U+202E⟩files"_qs).size() == 1, qPrintable(texts.join(u'|')));
        QVERIFY2(texts.count(hostileShown) == 2, qPrintable(texts.join(u'|'))); // the action and the ask
        QVERIFY(texts.contains(u"⟨U+202E⟩done"_qs));
        // The parameters, and the full plan, as JSON text.
        QVERIFY(texts.filter(u"\"command\":\"ls -la ⟨U+E0072⟩⟨U+E006D⟩⟨U+E0020⟩"_qs).size() == 1);
        // The tail of the command has to survive in four texts: the action, the ask, the
        // parameters and the full plan. Any of them dropping or reordering the override would
        // lower the count.
        QVERIFY(texts.filter(u"⟨U+200B⟩⟨U+202E⟩evil⟨U+202C⟩ done"_qs).size() == 4);
    }

    void desktopSheetAnswersOnlyByDeliberateClicks()
    {
        Test::ApprovalsFixture f;
        f.runner.route("GET", u"/api/desktop/pending-confirmations"_qs, FakeResponse::json(desktopList()));
        // The delayed reply keeps the first denial unanswered while the second Escape below
        // arrives, which is when a repeated POST could slip out.
        f.runner.route("POST", u"/api/desktop/deny/t1"_qs, FakeResponse::json("{}").withDelay(50));
        DesktopConfirmationCenter center;
        center.start(f);
        QTRY_COMPARE(center.pending().size(), 2);
        DesktopConfirmationView view(center, center.pending().first(), f.time, nullptr);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QVERIFY(view.focusWidget() != view.allowButton());
        QVERIFY(view.prompt().showParams()); // a type action is risky
        QVERIFY(!view.allowButton()->isEnabled());
        // Both ways of allowing are tried before the sheet is armed: the click on the disabled
        // button and the direct call to the prompt. The empty list of posts below shows that the
        // prompt itself refuses, not just the button.
        view.allowButton()->click();
        view.prompt().allow();
        // Pins the arming delay to the millisecond: at 749 ms the button is still disabled, and
        // one more makes 750 and enables it.
        f.time.advance(749);
        QVERIFY(!view.allowButton()->isEnabled());
        f.time.advance(1);
        QVERIFY(view.allowButton()->isEnabled());

        // Runs once the Allow button is enabled, so the button is among the widgets that get
        // Return. Before arming it would be skipped and the test would prove less.
        returnEverywhere(view);
        f.settle();
        QCOMPARE(f.posts(), QStringList());

        // Esc denies, once.
        QTest::keyClick(&view, Qt::Key_Escape);
        QTest::keyClick(&view, Qt::Key_Escape);
        QTRY_COMPARE(f.posts(), QStringList { u"POST /api/desktop/deny/t1"_qs });
        QTRY_COMPARE(center.pending().size(), 1);
        // Gives a second denial the chance to show up before the posts are counted again. Without
        // it the count could be read too early.
        f.settle();
        QCOMPARE(f.posts().size(), 1);
    }

    void desktopTimeRunningOutSendsNothing()
    {
        Test::ApprovalsFixture f;
        f.runner.route("GET", u"/api/desktop/pending-confirmations"_qs, FakeResponse::json(desktopList()));
        DesktopConfirmationCenter center;
        center.start(f);
        QTRY_COMPARE(center.pending().size(), 2);
        DesktopConfirmationView view(center, center.pending().first(), f.time, nullptr);
        view.show();
        f.time.advance(20000);
        // The request was created at the clock's start, so 20 s have passed here and 100 s remain,
        // shown as 1:40. The full time is therefore 120 s.
        QCOMPARE(view.prompt().countdownText(), u"Denied automatically in 1:40"_qs);
        // Another 130 s bring the total to 150 s, past the 120 s limit. The text has to stop at
        // 0:00 and not go negative.
        for (int i = 0; i < 130; ++i)
            f.time.advance(1000);
        QCOMPARE(view.prompt().countdownText(), u"Denied automatically in 0:00"_qs);
        QVERIFY(center.pending().isEmpty());
        view.allowButton()->click(); // the request is gone: nothing to send
        f.settle();
        QCOMPARE(f.posts(), QStringList());
        // The one request is the GET that fetched the list. Running out of time sends neither a
        // denial nor anything else.
        QCOMPARE(f.runner.requestCount(), 1);
    }

    void measure_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("measure");
        QTest::newRow("empty") << QString() << u"0 characters"_qs;
        QTest::newRow("one") << u"a"_qs << u"1 character"_qs;
        QTest::newRow("two lines") << u"a\nb"_qs << u"3 characters · 2 lines"_qs;
        QTest::newRow("trailing line feed") << u"ab\n"_qs << u"3 characters · 2 lines"_qs;
        // Counted as a, b, the line break and c, which makes 4, where counting UTF-16 units would
        // give 5. The break also adds one line, hence 2 lines.
        QTest::newRow("CRLF is one character") << u"ab\r\nc"_qs << u"4 characters · 2 lines"_qs;
    }
    void measure()
    {
        QFETCH(QString, text);
        // QTEST compares the result with the "measure" column of the current row, so that column
        // needs no QFETCH.
        QTEST(DesktopConfirmationPrompt::measure(text), "measure");
    }

    void workflowSheetApprovesOnlyWhenArmedAndClicked()
    {
        Test::ApprovalsFixture f;
        f.ready = false;
        // The path is made of the sample item's run id and step index. The delay keeps the
        // approval unanswered while the steps after the click try to answer a second time.
        f.runner.route("POST", u"/api/runs/r1/confirm/2"_qs, FakeResponse::json("{}").withDelay(100));
        WorkflowConfirmationCenter center;
        center.start(f);
        const WFPendingConfirmation item = workflowItem(true);
        center.add(item);
        WFConfirmationSheet sheet(center, f, item, 1, nullptr);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QVERIFY(sheet.focusWidget() != sheet.approveButton());
        QVERIFY(!sheet.approveButton()->isEnabled());
        // Calls the prompt directly before arming, bypassing the disabled button. It must leave no
        // trace, which the empty list of posts further down confirms.
        sheet.prompt().approve();
        // Same check as for the desktop sheet with a longer delay: disabled at 1499 ms, enabled at
        // 1500 ms.
        f.time.advance(1499);
        QVERIFY(!sheet.approveButton()->isEnabled());
        f.time.advance(1);
        QVERIFY(sheet.approveButton()->isEnabled());
        returnEverywhere(sheet);
        // Past the deadline the countdown only informs.
        f.time.advance(600000);
        sheet.refreshCountdown();
        QCOMPARE(sheet.prompt().countdownText(), u"Expired"_qs);
        f.settle();
        QCOMPARE(f.posts(), QStringList());

        // Approve, then Decide Later and a focus bringing the same item back: one POST, shown busy.
        sheet.approveButton()->click();
        QVERIFY(sheet.prompt().busy());
        center.decideLater(item.id());
        center.focus(u"r1"_qs);
        // A second sheet for the same item is busy from the start. The two sheets share just the
        // center, the fixture and the item, so the busy state cannot live in the sheet that was
        // clicked.
        WFConfirmationSheet again(center, f, item, 1, nullptr);
        QVERIFY(again.prompt().busy());
        QVERIFY(!again.approveButton()->isEnabled() && !again.denyButton()->isEnabled());
        // An opposite answer from the new sheet and a repeated one from the old sheet are both
        // dropped while the first is under way. Otherwise the runner could get two answers to one
        // step.
        again.prompt().deny();
        sheet.prompt().approve();
        QTRY_VERIFY(center.pending().isEmpty());
        f.settle();
        QCOMPARE(f.posts(), QStringList { u"POST /api/runs/r1/confirm/2"_qs });
        // The hash sent back is the one the item came with, which ties the approval to the plan
        // that was on the sheet. Both sides are parsed, so spacing in the body does not matter.
        QCOMPARE(Test::json(f.runner.lastRequest().body), Test::json(R"({"approved":true,"planHash":"h"})"));
    }

    void workflowSheetShowsLongTextsInBoundedBoxes()
    {
        Test::ApprovalsFixture f;
        f.ready = false;
        WorkflowConfirmationCenter center;
        center.start(f);
        // About a megabyte each, in words, so that wrapping has work to do.
        QString big;
        // Numbered words make each stretch of the text different, so showing some other part than
        // the beginning would not match the expected text.
        for (int i = 0; big.size() < 1024 * 1024; ++i)
            big += QStringLiteral("word%1 ").arg(i);
        WFPendingConfirmation item = workflowItem(false);
        item.target = JSONValue(); // the action is summed up by the description
        item.description = u"asks: "_qs + big;
        item.setPlan(
            JSONValue::object(
                { { u"next_action"_qs,
                      JSONValue::object({ { u"type"_qs, JSONValue(u"type"_qs) },
                          { u"params"_qs, JSONValue::object({ { u"text"_qs, JSONValue(big) } }) } }) },
                    { u"expected_after"_qs, JSONValue(u"after: "_qs + big) } }),
            item.runnerPlanHash);
        center.add(item);
        WFConfirmationSheet sheet(center, f, item, 1, nullptr);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        f.time.advance(1000); // a tick of the countdown
        // Lets layout and repaint work queued by the countdown's tick run before the height is
        // measured.
        QCoreApplication::processEvents();
        QVERIFY2(sheet.height() < 900, qPrintable(QString::number(sheet.height())));

        // Each long text sits in a read-only box of a few lines, its beginning shown and the line
        // under it saying so; no label holds one.
        QStringList shown;
        for (const QPlainTextEdit *box : sheet.findChildren<QPlainTextEdit *>()) {
            // The limit of 1000 characters tells the long values from the ordinary short boxes.
            // Hidden boxes are left out, and the comparison below requires exactly three to
            // remain: the ask, the parameters and the expected result.
            if (!box->isVisible() || box->toPlainText().size() < 1000)
                continue;
            QVERIFY(box->isReadOnly());
            QVERIFY2(box->height() <= 120, qPrintable(QString::number(box->height())));
            shown.append(box->toPlainText());
            const auto *value = static_cast<const ApprovalViewKit::TextBox *>(box->parentWidget());
            QVERIFY(value->shortened() && value->shortened()->isVisible());
        }
        // Both lists are sorted, so the comparison does not depend on the order in which the sheet
        // creates its boxes.
        shown.sort();
        QStringList expected;
        // Built with the production functions in the order a box needs: the value is first turned
        // into its shown form, then cut. Cutting first would count the characters before their
        // codes are written out.
        for (const QString &whole :
            QStringList { u"after: "_qs + big, u"asks: "_qs + big, u"{\"text\":\""_qs + big + u"\"}"_qs })
            expected.append(ApprovedTextBox::shownPart(CommandConfirmation::shownText(whole)));
        expected.sort();
        QVERIFY(shown == expected);
        for (const QLabel *label : sheet.findChildren<QLabel *>())
            QVERIFY(label->text().size() < 1000);
    }

    // An approved value shows whole, or its first characters with a line saying so and Copy All,
    // which copies it as sent; a cut leaves no half of a pair or of a character's code.
    void textBoxBoundsLongValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        // The line's run order opens it and counts to the limit; it ends before the "…".
        const qsizetype n = ApprovalViewKit::shownValueLimit - OutsideText::runOrderStart.size();
        const auto line = [](const QString &kept, bool cut) -> QString {
            return OutsideText::runOrderStart + kept + OutsideText::runOrderEnd + (cut ? u"…"_qs : QString());
        };
        const QString mb(1024 * 1024, u'x');
        QTest::newRow("short, whole")
            << u"rm -rf ~/x \u202Eevil"_qs << line(u"rm -rf ~/x ⟨U+202E⟩evil"_qs, false);
        QTest::newRow("1 MB on one line") << mb << line(QString(n, u'x'), true);
        // One unit is left after n - 1 letters, but the emoji takes two in UTF-16. It is dropped
        // whole, so the box ends one short of the limit.
        QTest::newRow("cut in a surrogate pair") << QString(n - 1, u'y') + QString::fromUcs4(U"\U0001F600", 1)
                + mb << line(QString(n - 1, u'y'), true);
        // The override is shown as ⟨U+202E⟩, 8 characters long, and only 4 fit. The code is left
        // out altogether, since a part such as ⟨U+2 would not say which character was there.
        QTest::newRow("cut in an override's code")
            << QString(n - 4, u'y') + u'\u202E' + mb << line(QString(n - 4, u'y'), true);
        // With n - 8 letters the 8-character code fits exactly, so it stays and the cut comes
        // right behind it. Together with the row before, this checks both sides of that edge.
        QTest::newRow("cut right after an override")
            << QString(n - 8, u'y') + u'\u202E' + mb << line(QString(n - 8, u'y') + u"⟨U+202E⟩"_qs, true);
    }
    void textBoxBoundsLongValues()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        // The box gets the text to show and the raw value separately. It displays and cuts the
        // first and copies the second, so Copy All yields the real characters and not their
        // written-out codes.
        ApprovalViewKit::TextBox box(CommandConfirmation::shownText(value), value, 140, true, nullptr);
        box.show();
        QCOMPARE(box.edit()->toPlainText(), shown);
        // The ellipsis decides which half of the test applies. Without it the value is whole, and
        // a note or a Copy All button would be wrong.
        if (!shown.endsWith(u'…')) {
            QVERIFY(!box.shortened() && !box.copyAll());
            return;
        }
        QVERIFY(box.shortened() && box.shortened()->isVisible());
        const QLocale numbers(QLocale::English);
        // The ellipsis is taken off the count, while the run order characters are part of it. The
        // number is written with English digit grouping whatever the system's locale is.
        QCOMPARE(box.shortened()->text(),
            u"Shortened: the first "_qs + numbers.toString(shown.size() - 1) + u" characters are shown."_qs);
        // Cleared first, so that text left by an earlier row cannot make the check pass when the
        // button does nothing.
        QGuiApplication::clipboard()->clear();
        box.copyAll()->click();
        QVERIFY(QGuiApplication::clipboard()->text() == value);
    }

    // The runner's names and texts around what is approved (its rule, reason, an agent's tool and
    // summary, a macro's name) show their beginning, not a megabyte laid out in a label each time
    // the sheet is.
    void desktopSheetBoundsTheRunnersTexts_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("rule and reason") << QByteArray(R"({"token":"t","action":"terminal","ruleName":"%1",)"
                                                       R"("reason":"%1","params":{"command":"ls"}})");
        QTest::newRow("agent's tool") << QByteArray(R"({"token":"t","source":"agent","action":"delete",)"
                                                    R"("label":"%1","summary":"%1"})");
        QTest::newRow("macro") << QByteArray(R"({"token":"t","action":"run-macro","params":{"name":"%1"}})");
    }
    void desktopSheetBoundsTheRunnersTexts()
    {
        QFETCH(QByteArray, request);
        Test::ApprovalsFixture f;
        DesktopConfirmationCenter center;
        const auto c = withAMegabyte(request, f.time.now());
        QVERIFY(c);
        DesktopConfirmationView view(center, *c, f.time, nullptr);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Goes through all labels, not just those known to show these texts, so a new label that
        // takes a runner's text uncut fails here too.
        for (const QLabel *label : view.findChildren<QLabel *>())
            QVERIFY2(label->text().size() < 2 * OutsideText::shownLimit, qPrintable(label->text().left(80)));
    }

    // A megabyte approved (a command, a macro step's text, many steps) is formatted only as far as its
    // box shows it: each box shows the value's start and says so, and Copy All copies it whole.
    void desktopSheetShowsTheStartOfAMegabyteValue_data()
    {
        QTest::addColumn<QByteArray>("request");
        // How many boxes must be shortened in that row. Boxes that show their value whole are not
        // counted.
        QTest::addColumn<int>("boxes");
        QTest::newRow("command and its parameters")
            << QByteArray(R"({"token":"t","action":"terminal","params":{"command":"%1"}})") << 2;
        QTest::newRow("a macro step's text")
            << QByteArray(R"({"token":"t","action":"run-macro",)"
                          R"("params":{"steps":[{"action":"type","text":"%1"}]}})")
            << 2;
    }
    void desktopSheetShowsTheStartOfAMegabyteValue()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, boxes);
        Test::ApprovalsFixture f;
        DesktopConfirmationCenter center;
        const auto c = withAMegabyte(request, f.time.now());
        QVERIFY(c);
        DesktopConfirmationView view(center, *c, f.time, nullptr);
        int cut = 0;
        for (const QPlainTextEdit *edit : view.findChildren<QPlainTextEdit *>()) {
            // The cast can fail, and then the test does: each plain text box in this view has to
            // belong to a TextBox, since that is what limits its length.
            const auto *box = dynamic_cast<const ApprovalViewKit::TextBox *>(edit->parentWidget());
            QVERIFY(box);
            const QString shown = box->edit()->toPlainText();
            // A cut closes what it cut inside before the "…": the line's run order, and a quoted
            // step's isolate.
            QVERIFY2(shown.size() <= ApprovalViewKit::shownValueLimit + 3,
                qPrintable(QString::number(shown.size())));
            // No Copy All button means the value was short enough to show whole, so the checks for
            // a cut do not apply.
            if (!box->copyAll())
                continue;
            ++cut;
            QVERIFY(shown.contains(u"line line line"_qs) && shown.endsWith(u'…'));
            QCOMPARE(box->shortened()->text(),
                u"Shortened: the first "_qs + QLocale(QLocale::English).toString(shown.size() - 1)
                    + u" characters are shown."_qs);
            QGuiApplication::clipboard()->clear();
            box->copyAll()->click();
            // Looks for the megabyte inside the copied text because one box copies it as part of
            // its JSON parameters, where the key and the quotes surround it.
            QVERIFY(QGuiApplication::clipboard()->text().contains(QString::fromLatin1(aMegabyte())));
        }
        // Without this count the loop would also pass if no box had been shortened at all.
        QCOMPARE(cut, boxes);
    }

    // The steps of a macro are written only until they pass the limit, however many or long they are.
    void macroStepsStopPastTheLimit()
    {
        QList<JSONValue> many(100'000, JSONValue::object({ { u"action"_qs, JSONValue(u"click"_qs) } }));
        // Put in front of the 100,000 clicks, this one step passes the limit alone, so the list
        // must end after a single line.
        many.prepend(JSONValue::object({ { u"action"_qs, JSONValue(u"type"_qs) },
            { u"text"_qs, JSONValue(QString(1024 * 1024, u'x')) } }));
        DesktopConfirmation c;
        c.token = u"t"_qs;
        c.action = Outside(u"run-macro"_qs);
        c.params = JSONValue::object({ { u"steps"_qs, JSONValue::array(many) } });
        const QStringList lines = c.macroSteps(ApprovalViewKit::shownValueLimit);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(TestSupport::withoutRunOrder(lines.first()).startsWith(u"type “"_qs)
                && lines.first().contains(QString(100, u'x')),
            qPrintable(lines.first().left(20)));
        // The line itself is cut as well, not just the list after it. The 20 extra characters
        // leave room for the step's wording and the closing marks.
        QVERIFY(lines.first().size() < ApprovalViewKit::shownValueLimit + 20);
        // With the long step gone, the limit has to be reached by many short lines, which checks
        // that the lengths are added up over the steps.
        many.removeFirst();
        c.params = JSONValue::object({ { u"steps"_qs, JSONValue::array(many) } });
        QVERIFY(c.macroSteps(ApprovalViewKit::shownValueLimit).size() < 2'000);
        // Called without a limit, the function still returns all the steps, so it is the argument
        // that shortens the list.
        QCOMPARE(c.macroSteps().size(), 100'000);
    }

    // A risk, a plan's label and a workflow's name with no space in them, or of a megabyte, neither
    // widen the sheet's details nor sit whole in a label.
    void workflowSheetKeepsItsWidthAndBoundsItsLabels()
    {
        Test::ApprovalsFixture f;
        f.ready = false;
        WorkflowConfirmationCenter center;
        center.start(f);
        // A word of 300 letters offers no place for ordinary word wrapping. A label that wraps
        // only at spaces would ask for its full width and stretch the sheet.
        const QString unbroken(300, u'm');
        WFPendingConfirmation item = workflowItem(false);
        item.risks = { u"Deletes "_qs + unbroken, QString(1024 * 1024, u'r') };
        item.workflowName = Outside(QString(1024 * 1024, u'w'));
        item.setPlan(JSONValue::object({ { u"next_action"_qs,
                                             JSONValue::object({ { u"type"_qs, JSONValue(u"click"_qs) },
                                                 { u"target_id"_qs, JSONValue(u"c1"_qs) } }) },
                         { u"candidates"_qs,
                             JSONValue::array({ JSONValue::object({ { u"id"_qs, JSONValue(u"c1"_qs) },
                                 { u"label"_qs, JSONValue(unbroken) } }) }) } }),
            item.runnerPlanHash);
        // Has to follow setPlan(), because the target is looked up in the stored plan. Here
        // target_id "c1" matches the candidate with that id, which brings its unbroken label into
        // the sheet.
        item.target = WFPendingConfirmation::targetIn(item.plan);
        center.add(item);
        WFConfirmationSheet sheet(center, f, item, 1, nullptr);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QCoreApplication::processEvents();
        // A maximum of 0 means that the content is no wider than the area. The width check below
        // is needed as well, since a sheet that had simply grown would also have nothing to
        // scroll.
        for (const QScrollArea *area : sheet.findChildren<QScrollArea *>())
            QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
        QVERIFY2(sheet.width() <= 520, qPrintable(QString::number(sheet.width())));
        for (const QLabel *label : sheet.findChildren<QLabel *>())
            QVERIFY2(label->text().size() < 2 * OutsideText::shownLimit, qPrintable(label->text().left(80)));
    }

    void workflowDenyCarriesTheTrimmedReason_data()
    {
        QTest::addColumn<QString>("key");
        // The three ways to deny must send the same body, so the rows differ only in how the sheet
        // is closed.
        QTest::newRow("Esc") << u"esc"_qs;
        QTest::newRow("Return in the reason field") << u"return"_qs;
        QTest::newRow("Deny button") << u"deny"_qs;
    }
    void workflowDenyCarriesTheTrimmedReason()
    {
        QFETCH(QString, key);
        Test::ApprovalsFixture f;
        f.ready = false;
        f.runner.route("POST", u"/api/runs/r1/confirm/2"_qs, FakeResponse::json("{}"));
        WorkflowConfirmationCenter center;
        center.start(f);
        const WFPendingConfirmation item = workflowItem(false);
        center.add(item);
        WFConfirmationSheet sheet(center, f, item, 3, nullptr);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QVERIFY(!sheet.reasonField()->isVisible());
        // The field starts hidden, and asking for it must show it and give it the focus, so that
        // typing goes there at once.
        sheet.prompt().addReason();
        QTRY_VERIFY(sheet.reasonField()->isVisible());
        QCOMPARE(QApplication::focusWidget(), sheet.reasonField());
        // The spaces on both sides have to be gone from the body sent, while the one between the
        // words stays.
        QTest::keyClicks(sheet.reasonField(), u"  too risky  "_qs);
        if (key == u"esc")
            QTest::keyClick(&sheet, Qt::Key_Escape);
        else if (key == u"return")
            QTest::keyClick(sheet.reasonField(), Qt::Key_Return);
        else
            sheet.denyButton()->click();
        QTRY_VERIFY(center.pending().isEmpty());
        QCOMPARE(f.posts().size(), 1);
        QCOMPARE(Test::json(f.runner.lastRequest().body),
            Test::json(R"({"approved":false,"reason":"too risky","planHash":"h"})"));
    }

    void sheetsStackOverTheWindowAndComeBack()
    {
        Test::ApprovalsFixture f;
        f.ready = false;
        QWidget window;
        window.resize(900, 700);
        window.show();
        SheetPresenter presenter(&window);
        DesktopConfirmationCenter desktop;
        WorkflowConfirmationCenter workflow;
        workflow.start(f);
        DesktopConfirmationsModifier desktopSheets(presenter, desktop, f.time, &window);
        WorkflowConfirmationsModifier workflowSheets(presenter, workflow, f, &window);
        // A plain dialog takes the lowest place, so there is something to come back to once the
        // approvals are gone.
        presenter.present({ QStringLiteral("wizard"), [](QWidget *w) { return new QDialog(w); }, {},
            SheetPresenter::Wizard });
        QVERIFY(!qobject_cast<WFConfirmationSheet *>(presenter.current()));

        // Adding the item is enough to bring its sheet up over the wizard; the modifier passes it
        // from the center to the presenter.
        workflow.add(workflowItem(false));
        QVERIFY(qobject_cast<WFConfirmationSheet *>(presenter.current()));
        desktop.receive(
            Test::event(R"({"type":"desktop_confirmation_required","token":"t","action":"click"})"));
        QVERIFY(qobject_cast<DesktopConfirmationView *>(presenter.current()));
        QCOMPARE(f.alerts.size(), 0); // no host for the desktop center here
        // The token matches the one received above, so that request is closed and its sheet
        // leaves. The workflow sheet underneath must return by itself, as its item is still
        // waiting.
        desktop.receive(Test::event(R"({"type":"desktop_confirmation_resolved","token":"t"})"));
        QTRY_VERIFY(qobject_cast<WFConfirmationSheet *>(presenter.current()));
        workflow.decideLater(workflow.pending().first().id());
        // Needs both halves: a missing current sheet would also not be a workflow sheet, and the
        // wizard is expected to be back.
        QTRY_VERIFY(presenter.current() && !qobject_cast<WFConfirmationSheet *>(presenter.current()));

        // A notice shows as an alert; any way out clears it.
        workflow.setNotice(WorkflowConfirmationCenter::noLongerWaiting());
        // The alert is looked up as a child of the window because it does not go through the
        // presenter, whose current sheet would not show it.
        QTRY_VERIFY(window.findChild<QMessageBox *>());
        auto *box = window.findChild<QMessageBox *>();
        QCOMPARE(box->windowTitle(), u"Confirmation expired"_qs);
        box->button(QMessageBox::Ok)->click();
        QVERIFY(!workflow.notice());
    }
};

namespace {

// Two waiting requests: a risky one that types a long script, and a bare click that stays pending
// when the first is answered.
QByteArray desktopList()
{
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("echo line %1 of a long script\\t| tee -a out.log\\n").arg(i);
    // A new manual clock starts at the same time as the fixture's, so the request is brand new
    // when a test begins and the countdown starts from its full length.
    const QString created = Test::ManualClock().now().toString(Qt::ISODate);
    return QStringLiteral(
        R"({"confirmations":[{"token":"t1","action":"type","ruleName":"Typing needs a look",)"
        R"("reason":"Typing into a terminal can run commands.","createdAt":"%1",)"
        R"("params":{"text":"%2","pressEnter":true,"app":"Terminal"}},)"
        R"({"token":"t2","action":"click","createdAt":"%1"}]})")
        .arg(created, text)
        .toUtf8();
}

// A complete item that tests change where they need to. Its run id, step index and hash come back
// in the expected path and body of the POST, so changing them here breaks those comparisons.
WFPendingConfirmation workflowItem(bool replanned)
{
    WFPendingConfirmation it;
    it.runId = u"r1"_qs;
    it.stepIndex = 2;
    it.runnerPlanHash = u"h"_qs;
    it.setPlan(Test::json(R"({"next_action":{"type":"click","target_id":7,"params":{"button":"left"}},
        "candidates":[{"id":7,"label":"Save","confidence":0.55}],"expected_after":"The invoice is saved",
        "risks":["Overwrites the draft"]})"),
        it.runnerPlanHash);
    // Target and risks are read from the stored plan, so setPlan() must come first. The target_id
    // 7 leads to the candidate labelled "Save". A test that sets another plan keeps this target
    // and these risks unless it replaces them.
    it.target = WFPendingConfirmation::targetIn(it.plan);
    it.risks = it.plan["risks"].stringArray();
    it.description = u"Save the invoice"_qs;
    it.workflowName = Outside(u"Invoice sync"_qs);
    it.since = Test::ManualClock().now();
    it.timeout = 60;
    it.replanned = replanned;
    return it;
}

} // namespace

// The moc include after this is required because the Q_OBJECT class is defined in a .cpp file: its
// meta-object, through which Qt Test finds the slots, has to be built in the same unit.
PELORIN_TEST(tst_ApprovalSheets)
#include "tst_ApprovalSheets.moc"
