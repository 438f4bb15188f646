/*
 * Feeds small inputs to the text, JSON, environment variable, console, info row and folder chooser
 * helpers and compares the answers with exact results. The console tests carry the main rule:
 * output handed over in growing pieces must end up the same as the whole text shown at once, and
 * kept text must be edited in place so that cursors and the scroll position survive.
 * ConsoleTextView::shownText, or a second console given everything in one call, serves as the
 * reference. The theme is state shared by the whole application, and the test that switches it
 * ends on Theme::apply(false).
 */
#include "Shared/EnvVarRows.h"
#include "Shared/LocalTools.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/ChooseFolder.h"
#include "Widgets/ConsoleTextView.h"
#include "Widgets/EnvVarsEditor.h"
#include "Widgets/InfoRow.h"
#include "Widgets/Theme.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>

#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;

namespace {

// ESC, which begins a terminal escape sequence. Several console cases end an update right after
// it, so that the sequence is completed only by the next one.
const QChar esc(0x1b);

// Sets just the key and value; the other members, id among them, stay as EnvVarRow's own
// construction leaves them.
EnvVarRow row(const QString &key, const QString &value)
{
    EnvVarRow r;
    r.key = key;
    r.value = value;
    return r;
}

} // namespace

class tst_RunnerPageHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A colour sequence is dropped up to its final letter. A title or hyperlink sequence runs to
    // its terminator, a bell or ESC and a backslash (0x5c), and the text inside it goes too:
    // "title" must not show up in the output.
    void stripANSI_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::newRow("colours") << esc + QStringLiteral("[1;32mPASS") + esc + QStringLiteral("[0m ok")
                                 << QStringLiteral("PASS ok");
        QTest::newRow("window title ended by a bell") << esc + QStringLiteral("]0;title") + QChar(0x07)
                + QStringLiteral("after") << QStringLiteral("after");
        QTest::newRow("hyperlink ended by ESC backslash")
            << QStringLiteral("a") + esc + QStringLiteral("]8;;x") + esc + QChar(0x5c) + QStringLiteral("b")
            << QStringLiteral("ab");
        QTest::newRow("no escape") << QStringLiteral("plain text") << QStringLiteral("plain text");
    }
    void stripANSI()
    {
        QFETCH(QString, input);
        QFETCH(QString, output);
        QCOMPARE(LocalTools::stripANSI(input), output);
    }

    void prettyJSON()
    {
        // Spaces and newlines are removed so that this checks content and key order alone: "a"
        // comes before "b" although the input has them the other way round. The line breaks are
        // checked separately.
        QCOMPARE(LocalTools::prettyJSON(QStringLiteral("{\"b\":1,\"a\":[true]}")).remove(u' ').remove(u'\n'),
            QStringLiteral("{\"a\":[true],\"b\":1}"));
        QVERIFY(LocalTools::prettyJSON(QStringLiteral("{\"b\":1,\"a\":2}")).contains(u'\n'));
        // A bare number is valid JSON but comes back untouched, spaces included, and so does text
        // that does not parse.
        QCOMPARE(LocalTools::prettyJSON(QStringLiteral(" 42 ")), QStringLiteral(" 42 "));
        QCOMPARE(LocalTools::prettyJSON(QStringLiteral("{not json")), QStringLiteral("{not json"));
    }

    // A key takes letters, digits and underscores and may not start with a digit. A row with an
    // empty key counts as valid, so a blank row in the editor does not make the whole list
    // invalid.
    void envVarKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("valid");
        QTest::newRow("_X1") << "_X1" << true;
        QTest::newRow("PATH") << "PATH" << true;
        QTest::newRow("1X") << "1X" << false;
        QTest::newRow("MY-VAR") << "MY-VAR" << false;
        QTest::newRow("A B") << "A B" << false;
        QTest::newRow("empty key is ignored") << "" << true;
    }
    void envVarKeys()
    {
        QFETCH(QString, key);
        QFETCH(bool, valid);
        QCOMPARE(EnvVars::isValid({ row(key, QStringLiteral("v")) }), valid);
    }

    void envVarsToAndFromJSON()
    {
        // The row without a key is dropped, and of two rows with the same key the later wins: A=1,
        // then A=2, gives {"A":"2"}.
        const JSONValue object = EnvVars::json({ row(QStringLiteral("A"), QStringLiteral("1")),
            row(QString(), QStringLiteral("x")), row(QStringLiteral("A"), QStringLiteral("2")) });
        QCOMPARE(object, JSONValue::object({ { QStringLiteral("A"), JSONValue(QStringLiteral("2")) } }));
        const auto rows
            = EnvVars::rows(*JSONValue::parse("{\"b\":true,\"a\":3,\"c\":1.5,\"d\":null,\"PATH\":\"/bin\"}"));
        QStringList pairs;
        for (const auto &r : rows)
            pairs.append(r.key + u'=' + r.value);
        // Rows come out sorted by key with capitals first, so PATH precedes a. Numbers and
        // booleans turn into their text, and null into an empty value.
        QCOMPARE(pairs, QStringList({ "PATH=/bin", "a=3", "b=true", "c=1.5", "d=" }));
        // The ids must differ so that rows can be told apart even when their keys or values are
        // equal.
        QVERIFY(rows[0].id != rows[1].id);
        QVERIFY(EnvVars::rows(*JSONValue::parse("[1]")).isEmpty());
    }

    void editorAddsUpToFiftyRows()
    {
        EnvVarsEditor editor(true, QStringLiteral("KEY"));
        // One short of the limit: the click adds the fiftieth row, and the button then turns
        // itself off. The limit binds the button alone, as setRows below takes 60 rows and keeps
        // them all.
        editor.setRows(QList<EnvVarRow>(49));
        QVERIFY(editor.addButton()->isEnabled());
        editor.addButton()->click();
        QCOMPARE(editor.rows().size(), 50);
        QVERIFY(!editor.addButton()->isEnabled());
        editor.setRows(QList<EnvVarRow>(60)); // a stored list may hold more
        QCOMPARE(editor.rows().size(), 60);
    }

    // A stored row with a megabyte value shows its start, read-only, and keeps the value; its key
    // still edits.
    void editorKeepsALongStoredValueWhole()
    {
        EnvVarsEditor editor(true, QStringLiteral("KEY"));
        EnvVarRow row;
        row.key = QStringLiteral("K");
        // 1 << 20 is 1,048,576 characters, far more than the field may show.
        row.value = QString(1 << 20, u'v');
        editor.setRows({ row });
        const QList<QLineEdit *> fields = editor.findChildren<QLineEdit *>();
        QCOMPARE(fields.size(), 2);
        // Tells the two fields apart by their text, so the order in which findChildren returns
        // them does not matter.
        QLineEdit *key = fields.at(0)->text() == u"K" ? fields.at(0) : fields.at(1);
        QLineEdit *value = key == fields.at(0) ? fields.at(1) : fields.at(0);
        QVERIFY(value->isReadOnly());
        QVERIFY(value->text().size() <= OutsideText::shownLimit + 1);
        QVERIFY(!key->isReadOnly());
        // The typed letters land after the "K" already there, which gives "KEY".
        QTest::keyClicks(key, QStringLiteral("EY"));
        QCOMPARE(editor.rows().at(0).key, QStringLiteral("KEY"));
        // The value must come from the stored row and not from its field, which holds only the
        // start; reading the field back would cut the value for good.
        QCOMPARE(editor.rows().at(0).value, row.value);
    }

    void consoleTrimsAppendsAndSticksToTheEnd()
    {
        // 35 characters against a limit of 10: the last ten are kept, under a line saying that
        // earlier output was trimmed.
        QCOMPARE(ConsoleTextView::shownText(QString(25, u'x') + QStringLiteral("0123456789"), {}, 10),
            QStringLiteral("\u2026 (earlier output trimmed)\n0123456789"));
        // With a limit of 0 the placeholder does not survive either; the notice line alone is
        // left.
        QCOMPARE(ConsoleTextView::shownText({}, QStringLiteral("No output"), 0),
            QStringLiteral("\u2026 (earlier output trimmed)\n"));

        ConsoleTextView console;
        console.resize(300, 120);
        console.show();
        console.setText(QStringLiteral("abc"));
        QTextCursor marker(console.document());
        marker.setPosition(2);
        console.setText(QStringLiteral("abcdef"));
        QCOMPARE(console.toPlainText(), QStringLiteral("abcdef"));
        // Appended, not replaced: a cursor placed before stays valid at its old place.
        QCOMPARE(marker.position(), 2);

        QString lines;
        for (int i = 0; i < 200; ++i)
            lines += QString::number(i) + u'\n';
        // 200 lines are far taller than the 120 pixel view. A view at its end follows new text,
        // while one the user has scrolled up, here to 0, stays where it is.
        console.setText(lines);
        QScrollBar *bar = console.verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        bar->setValue(0);
        console.setText(lines + QStringLiteral("more\n"));
        QCOMPARE(bar->value(), 0);
    }

    // The console handed growing output shows what it would show for the whole text at once.
    void consoleGrowingOutputMatchesTheWholeText_data()
    {
        QTest::addColumn<QStringList>("updates");
        QTest::addColumn<int>("limit");
        const QChar bell(0x07);
        QStringList lines;
        for (int i = 0; i < 40; ++i)
            lines.append(QStringLiteral("line %1\n").arg(i));
        // Each of the first lines has 7 characters, so seven updates make 49 and fit in 50; the
        // eighth makes 56 and starts the trimming, which then goes on with every update.
        QTest::newRow("lines sliding past the limit") << lines << 50;
        QTest::newRow("colour split across updates")
            << QStringList { QStringLiteral("a") + esc + QStringLiteral("[3"), QStringLiteral("2mb"),
                   QStringLiteral("c") + esc, QStringLiteral("[0md\n") }
            << 100;
        QTest::newRow("window title split, ended by a bell") << QStringList {
            QStringLiteral("x") + esc + QStringLiteral("]0;ti"), QStringLiteral("tle") + bell + "y"
        } << 100;
        QTest::newRow("title ended by ESC backslash split between the two")
            << QStringList { QStringLiteral("x") + esc + QStringLiteral("]0;t") + esc, QStringLiteral("\\y") }
            << 100;
        QTest::newRow("escape that never completes")
            << QStringList { QStringLiteral("p") + esc, QStringLiteral("q r") } << 100;
        // The "\r" alone already shows as a line break, so the "\n" that opens the next update
        // must not add a second one: "one" and "two" stay on neighbouring lines.
        QTest::newRow("CRLF split across updates")
            << QStringList { QStringLiteral("one\r"), QStringLiteral("\ntwo\r\n"), QStringLiteral("three") }
            << 100;
        // The update takes 5 characters to 9 against a limit of 6, so it joins the accent to the
        // "e" already shown and trims the front in the same step.
        QTest::newRow("combining mark joins the last character")
            << QStringList { QStringLiteral("abcde"), QString(QChar(0x301)) + QStringLiteral("fgh") } << 6;
        // Each emoji is two UTF-16 units. After the second update there are 9 units, and the last
        // 3 would begin in the middle of the final emoji's pair.
        QTest::newRow("emoji past a small limit")
            << QStringList { QStringLiteral("\U0001F600\U0001F600x"), QStringLiteral("\U0001F680yz") } << 3;
        QTest::newRow("trimmed with escapes")
            << QStringList { lines.mid(0, 10).join(esc + QStringLiteral("[1m")),
                   lines.mid(10, 10).join(esc + QStringLiteral("[0m")) + esc, QStringLiteral("[2Kend\n") }
            << 30;
        QTest::newRow("restarted output") << QStringList { QStringLiteral("first run\n"),
            QStringLiteral("\x01RESET"), QStringLiteral("more") }
                                          << 100;
    }
    void consoleGrowingOutputMatchesTheWholeText()
    {
        QFETCH(QStringList, updates);
        QFETCH(int, limit);
        ConsoleTextView console;
        console.setLimit(limit);
        console.resize(300, 120);
        console.show();
        QString raw;
        for (const QString &update : updates) {
            // "\x01RESET" stands for output that starts over.
            raw = update.startsWith(QStringLiteral("\x01RESET")) ? QString() : raw + update;
            // Hands over the whole output so far, not just the new piece; the console has to work
            // out what was added.
            console.setText(raw);
            QString expected = ConsoleTextView::shownText(raw, {}, limit);
            // Line ends are brought to the "\n" that toPlainText() returns. The pair has to go
            // first: replacing the lone "\r" before it would turn each "\r\n" into two breaks.
            expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
            QCOMPARE(console.toPlainText(), expected);
        }
    }

    // A line past the bound shows its start and "…" in one block, and output that only lengthens
    // it changes nothing in the document: laying out a megabyte line held the window, and again at
    // each later chunk.
    void consoleCutsALongLineOnce()
    {
        ConsoleTextView console;
        console.resize(300, 120);
        console.show();
        QString raw = QStringLiteral("start\n") + QString(1'000'000, u'x');
        console.setText(raw);
        QCOMPARE(console.document()->blockCount(), 2);
        const QString cut = console.document()->lastBlock().text();
        QCOMPARE(cut, QString(ConsoleTextView::lineLimit, u'x') + u'…');

        QSignalSpy changes(console.document(), &QTextDocument::contentsChange);
        qsizetype added = 0;
        // Sums the characters inserted since the last call. Argument 2 of contentsChange is the
        // count added, after the position and the count removed. Clearing the spy and resetting
        // the sum keep one check's changes out of the next.
        const auto addedSince = [&] {
            for (const QList<QVariant> &change : std::as_const(changes))
                added += change.at(2).toInt();
            changes.clear();
            return std::exchange(added, 0);
        };
        // 200,000 more characters and an escape, all on the line that is already cut, so nothing
        // may be inserted.
        raw += QString(100'000, u'y') + esc + QStringLiteral("[31m") + QString(100'000, u'z');
        console.setText(raw);
        QCOMPARE(addedSince(), 0);
        raw += QStringLiteral("\nnext\n");
        console.setText(raw);
        // Only "\nnext\n" goes in, 1 + 4 + 1 = 6 characters; the hidden rest of the long line does
        // not reappear.
        QCOMPARE(addedSince(), 6);
        QCOMPARE(console.toPlainText(), QStringLiteral("start\n") + cut + QStringLiteral("\nnext\n"));

        // Shown in pieces or at once, alike: a line reaching the bound over several updates, an
        // escape split at the bound, a character of two units that would cross it.
        const qsizetype limit = ConsoleTextView::lineLimit;
        // The first set reaches limit - 10 + 20 = limit + 10 in its second update, then lengthens
        // another line that is already cut. The second has limit - 2 visible characters before a
        // colour split in two, then 5 more. In the third, the emoji would take the line from limit
        // - 1 to limit + 1.
        const QList<QStringList> pieces {
            { QString(limit - 10, u'a'), QString(20, u'b') + QStringLiteral("\nshort\n"),
                QString(limit + 5, u'c'), QStringLiteral("d\r\ne") },
            { QString(limit - 2, u'a') + esc + QStringLiteral("[3"), QStringLiteral("2mbcdef\n") },
            { QString(limit - 1, u'a'), QStringLiteral("\U0001F600\nb") },
        };
        for (const QStringList &updates : pieces) {
            ConsoleTextView growing;
            QString whole;
            for (const QString &update : updates) {
                whole += update;
                growing.setText(whole);
            }
            ConsoleTextView once;
            once.setText(whole);
            QCOMPARE(growing.toPlainText(), once.toPlainText());
            // The one character allowed over the limit is the "…" that marks a cut line.
            for (QTextBlock block = once.document()->begin(); block.isValid(); block = block.next())
                QVERIFY2(block.text().size() <= limit + 1, qPrintable(QString::number(block.text().size())));
        }
    }

    // U+FDD0 and U+FDD1 start and end a frame in a document: in output they are characters, shown as
    // U+FFFD, and the line stays one.
    void consoleKeepsALineWithFrameMarksWhole()
    {
        ConsoleTextView console;
        console.setText(QStringLiteral("a\uFDD0b"));
        // Extends the first text, so output must also be able to grow after a mark in it was
        // replaced.
        console.setText(QStringLiteral("a\uFDD0b\uFDD1c"));
        QCOMPARE(console.document()->blockCount(), 1);
        QCOMPARE(console.toPlainText(), QStringLiteral("a\uFFFDb\uFFFDc"));
    }

    void consoleSlidesItsWindowInPlace()
    {
        ConsoleTextView console;
        console.setLimit(25);
        QString raw = QStringLiteral("aaaa\nbbbb\ncccc\ndddd\n");
        console.setText(raw);
        QTextCursor last(console.document());
        // Four lines of 5 characters make 20, so position 18 lies inside "dddd", which fills 15 to
        // 18 with its break at 19.
        last.setPosition(int(console.toPlainText().size()) - 2);
        QCOMPARE(last.block().text(), QStringLiteral("dddd"));
        // Now 30 characters against a limit of 25, so the oldest line, "aaaa", is what has to go.
        raw += QStringLiteral("eeee\nffff\n");
        console.setText(raw);
        QVERIFY(console.toPlainText().startsWith(QStringLiteral("\u2026 (earlier output trimmed)\n")));
        // Edited, not rebuilt: a cursor in the kept text still points at its line.
        QCOMPARE(last.block().text(), QStringLiteral("dddd"));
    }

    void consoleFollowsABufferCutAtItsFront()
    {
        ConsoleTextView console;
        console.setLimit(40);
        QString raw;
        for (int i = 0; i < 30; ++i)
            raw += QStringLiteral("\x1b[32mline %1\x1b[0m\n").arg(i);
        console.setText(raw);
        // The owner cuts its buffer's front and appends: the shown text matches the whole, in place.
        for (int round = 0; round < 5; ++round) {
            // A third of the buffer seldom ends at a line. The first round has 500 characters and
            // cuts 166: that takes ten lines of 16 and 6 characters of the next, so the rest
            // begins with "ine 10", its colour sequence gone.
            const qsizetype cut = raw.size() / 3;
            raw = raw.mid(cut) + QStringLiteral("more %1\n").arg(round);
            // The second argument says how many characters left the front since the last call,
            // which lets the console match the rest to what it already shows.
            console.setText(raw, cut);
            QCOMPARE(console.toPlainText(), ConsoleTextView::shownText(raw, {}, 40));
        }
        // A cut that does not match what it was given shows the whole text again.
        console.setText(QStringLiteral("fresh"), 3);
        QCOMPARE(console.toPlainText(), QStringLiteral("fresh"));
    }

    void consoleTextFollowsTheScheme()
    {
        // Starts from a known scheme, so that the loops below, true then false, change it at every
        // step. An empty console uses the secondary colour for its placeholder, and real text the
        // primary one.
        Theme::apply(false);
        ConsoleTextView console;
        console.setEmptyText(QStringLiteral("No output"));
        QCOMPARE(console.palette().color(QPalette::Text), Theme::secondaryLabel());
        for (const bool dark : { true, false }) {
            Theme::apply(dark);
            QCOMPARE(console.palette().color(QPalette::Text), Theme::secondaryLabel());
        }
        console.setText(QStringLiteral("ok login"));
        for (const bool dark : { true, false }) {
            Theme::apply(dark);
            QCOMPARE(console.palette().color(QPalette::Text), Theme::primaryLabel());
        }
    }

    void infoRowKeepsAtMostThreeLines()
    {
        QFont font;
        // Wide enough for ten digits and too narrow for eleven, so every full line of the id holds
        // exactly "0123456789".
        const int width = QFontMetrics(font).horizontalAdvance(QStringLiteral("0123456789")) + 2;
        QCOMPARE(InfoRow::elided(QStringLiteral("short"), font, width, 3), QStringLiteral("short"));
        QCOMPARE(InfoRow::elided(QStringLiteral("a\nb"), font, width, 3), QStringLiteral("a\nb"));
        // An id without spaces still breaks, and the third line ends the text with an ellipsis.
        const QString id = QStringLiteral("0123456789").repeated(5);
        const QString shown = InfoRow::elided(id, font, width, 3);
        const QStringList lines = shown.split(u'\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), QStringLiteral("0123456789"));
        QVERIFY(lines.at(2).endsWith(QChar(0x2026)));

        // A cut inside the value's own override closes it before the "…": the ellipsis and what
        // follows the row's value are not drawn inside it.
        const QString embedded = QStringLiteral("\u202E") + QString(200, u'm') + QChar(0x202C);
        const QString cut = InfoRow::elided(embedded, font, width, 1);
        QVERIFY2(cut.endsWith(QStringLiteral("\u202C\u2026")), qPrintable(cut.right(4)));
        // The value's own closing mark lies beyond the cut, so the single one found is the one put
        // in before the "…".
        QCOMPARE(cut.count(u'\u202C'), 1);
        QVERIFY(cut.size() < embedded.size());

        InfoRow row(QStringLiteral("Run ID"), ShownText(), true);
        row.setValue(Outside(id));
        row.resize(400, 100);
        // value() gives the whole id, whatever the label has room to show.
        QCOMPARE(row.value(), id);
        auto labels = row.findChildren<QLabel *>();
        QCOMPARE(labels.size(), 2);
        QCOMPARE(labels.at(0)->text(), QStringLiteral("Run ID"));
        QVERIFY(labels.at(1)->textInteractionFlags() & Qt::TextSelectableByMouse);
    }

    void chooseFolderStartsAtTheExpandedFolderAndAnswers_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void chooseFolderStartsAtTheExpandedFolderAndAnswers()
    {
        QFETCH(bool, accept);
        QCOMPARE(LocalTools::expandedHome(QStringLiteral("~")), QDir::homePath());
        QCOMPARE(
            LocalTools::expandedHome(QStringLiteral("~/src")), QDir::homePath() + QStringLiteral("/src"));
        // Only "~" alone or before a slash stands for the home folder; "~other" is left as it is.
        QCOMPARE(LocalTools::expandedHome(QStringLiteral("~other/src")), QStringLiteral("~other/src"));

        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("inner")));
        QString startedIn;
        // Answers the dialog once it is up; polling, as it opens inside the blocking call.
        QTimer answer;
        answer.setInterval(10);
        connect(&answer, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            // Not open yet: the next tick, 10 ms later, looks again.
            if (!dialog)
                return;
            answer.stop();
            // Read before setDirectory below changes it, since the test is about where the dialog
            // opened.
            startedIn = dialog->directory().absolutePath();
            if (accept) {
                // Into the folder, as a user goes: a file selected in the list is reset when the
                // folder's listing lands after it, and Choose then answers the folder above.
                dialog->setDirectory(dir.filePath(QStringLiteral("inner")));
                // Called by name because QFileDialog::accept() is protected.
                QMetaObject::invokeMethod(dialog, "accept");
            } else {
                dialog->reject();
            }
        });
        answer.start();
        const auto chosen = LocalTools::chooseFolder(dir.path());
        QCOMPARE(startedIn, QDir(dir.path()).absolutePath());
        // A cancelled dialog must give no value at all, not an empty path.
        QCOMPARE(chosen, accept ? std::optional(dir.filePath(QStringLiteral("inner"))) : std::nullopt);
    }
};

PELORIN_TEST(tst_RunnerPageHelpers)
#include "tst_RunnerPageHelpers.moc"
