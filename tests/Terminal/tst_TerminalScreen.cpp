/*
 * Feeds bytes, keys and pastes to a TerminalScreen and checks the cells, the scrollback and the
 * signals that come out, with no window or shell. Cells and signals are turned into text, so two
 * screens, or a screen and its expected look, compare as strings. The first table runs on two
 * screens, one written whole and one byte by byte, because a shell's output can be cut anywhere.
 * Line numbers count from the oldest line kept, with the visible rows after the scrollback. Later
 * tests push the limits: bounded scrollback, large writes, characters cut in two, and a receiver
 * that deletes the screen in mid-write.
 */
#include "Terminal/TerminalScreen.h"
#include "TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// Everything a screen shows and reports, as text, so two screens compare in one QCOMPARE.
struct ScreenRecorder
{
    // The lambdas capture this and have no receiver object that would end the connection. A
    // recorder must therefore stay where it was built, and the screen must not emit after the
    // recorder is gone.
    explicit ScreenRecorder(TerminalScreen &screen)
    {
        QObject::connect(
            &screen, &TerminalScreen::titleChanged, [this](const QString &t) { events << u"title:" + t; });
        QObject::connect(&screen, &TerminalScreen::directoryReported,
            [this](const QString &t) { events << u"directory:" + t; });
        QObject::connect(&screen, &TerminalScreen::copyRequested,
            [this](const QByteArray &b) { events << u"copy:" + QString::fromUtf8(b); });
        QObject::connect(&screen, &TerminalScreen::bell, [this] { events << QStringLiteral("bell"); });
        QObject::connect(&screen, &TerminalScreen::typed,
            [this](const QByteArray &b) { events << u"typed:" + QString::fromLatin1(b.toHex()); });
    }
    // One list serves the five signals, so their order relative to each other is compared too.
    QStringList events;
};

// The short form used in the tables: a dash for the default, the palette number (held in r) for an
// indexed colour, and two hex digits per channel for a true one, so 10, 20, 30 reads #0a141e.
QString colorText(const TerminalColor &c)
{
    switch (c.kind) {
    case TerminalColor::Kind::Default:
        return QStringLiteral("-");
    case TerminalColor::Kind::Indexed:
        return QString::number(c.r);
    case TerminalColor::Kind::Rgb:
        return QStringLiteral("#%1%2%3")
            .arg(c.r, 2, 16, QChar(u'0'))
            .arg(c.g, 2, 16, QChar(u'0'))
            .arg(c.b, 2, 16, QChar(u'0'));
    }
    return {};
}

// The right half of a wide character is a cell of its own with width 0 and no text. It shows as "[
// w0 a0 -/-]" and is not left out, so a lost or extra half changes the result.
QString cellsText(const TerminalLine &line)
{
    QString text;
    for (size_t col = 0; col < line.cells.size(); ++col) {
        const TerminalCell &cell = line.cells[col];
        text += QStringLiteral("[%1 w%2 a%3 %4/%5]")
                    .arg(line.text(int(col)))
                    .arg(cell.width)
                    .arg(cell.attributes)
                    .arg(colorText(cell.fg), colorText(cell.bg));
    }
    return text;
}

QString dump(const TerminalScreen &screen)
{
    QStringList out;
    out << QStringLiteral("size %1x%2 scrollback %3 cursor %4,%5 visible %6 alt %7")
               .arg(screen.rows())
               .arg(screen.cols())
               .arg(screen.scrollbackCount())
               .arg(screen.cursorRow())
               .arg(screen.cursorColumn())
               .arg(screen.cursorVisible())
               .arg(screen.altScreen());
    for (int i = 0; i < screen.lineCount(); ++i)
        out << cellsText(screen.line(i));
    return out.join(u'\n');
}

// The line end after the last line leaves the cursor on an empty line, which makes 101 lines. The
// carriage return is needed because a bare newline would keep the column.
QByteArray hundredLines()
{
    QByteArray bytes;
    for (int i = 0; i < 100; ++i)
        bytes += "line " + QByteArray::number(i) + "\r\n";
    return bytes;
}

} // namespace

class tst_TerminalScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row is checked twice: written at once, and one byte per write; both must agree.
    void bytesBecomeCells_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>(
            "checks"); // "line:<n>:<text>", "cell:<line>:<col>:<fg>:<bg>:<attrs>:<width>"
        QTest::addColumn<QStringList>("events");

        QTest::newRow("SGR 31 colours only what follows")
            << QByteArray("\033[31mR\033[0mN")
            << QStringList { "line:0:RN", "cell:0:0:1:-:0:1", "cell:0:1:-:-:0:1" } << QStringList {};
        QTest::newRow("256 colours") << QByteArray("\033[38;5;202;48;5;17mX")
                                     << QStringList { "cell:0:0:202:17:0:1" } << QStringList {};
        QTest::newRow("true colour") << QByteArray("\033[38;2;10;20;30mX")
                                     << QStringList { "cell:0:0:#0a141e:-:0:1" } << QStringList {};
        QTest::newRow("bold italic underline reverse")
            << QByteArray("\033[1;3;4;7mX")
            << QStringList { QStringLiteral("cell:0:0:-:-:%1:1")
                                 .arg(TerminalCell::Bold | TerminalCell::Italic | TerminalCell::Underline
                                     | TerminalCell::Reverse) }
            << QStringList {};
        // Positions in the sequence count from 1, in the checks from 0. 5;10 puts X at row 4,
        // column 9; 2;3 puts Y at row 1, column 2, and leaves the cursor at column 3. One step up,
        // Z lands at row 0, column 3, and the cursor ends at 0, 4.
        QTest::newRow("cursor moves")
            << QByteArray("\033[5;10HX\033[2;3HY\033[AZ")
            << QStringList { "line:4:         X", "line:1:  Y", "line:0:   Z", "cursor:0:4" }
            << QStringList {};
        // 85 letters fill the 80 columns and leave 5 for the next row, with the cursor behind
        // them.
        QTest::newRow("long lines wrap")
            << QByteArray(85, 'a')
            << QStringList { "line:0:" + QString(80, u'a'), "line:1:aaaaa", "cursor:1:5" } << QStringList {};
        // The three bytes are one character. It takes cell 0 with width 2, cell 1 is its empty
        // right half, and the bar lands in cell 2.
        QTest::newRow("wide characters take two cells")
            << QByteArray("\xe4\xb8\xad|")
            << QStringList { "line:0:\u4e2d|", "cell:0:0:-:-:0:2", "cell:0:1:-:-:0:0" } << QStringList {};
        // Three code points but two cells: the accent joins the e, so the cursor ends at column 2.
        QTest::newRow("combining marks stay with their letter")
            << QByteArray("e\xcc\x81x") << QStringList { "line:0:e\u0301x", "cursor:0:2" } << QStringList {};
        // The literal is split after the ff because a hex escape runs on: joined, the b would be
        // read as a third digit.
        QTest::newRow("invalid UTF-8 shows the replacement character") << QByteArray(
            "a\xff"
            "b") << QStringList { "line:0:a\ufffdb" } << QStringList {};
        QTest::newRow("OSC 0 and 2 set the title")
            << QByteArray("\033]0;zero\007\033]2;two\033\\") << QStringList {}
            << QStringList { "title:zero", "title:two" };
        QTest::newRow("title control characters are dropped")
            << QByteArray("\033]2;a\tb\007") << QStringList {} << QStringList { "title:ab" };
        QTest::newRow("OSC 7 reports the folder")
            << QByteArray("\033]7;file://host/home/ada/src\007") << QStringList {}
            << QStringList { "directory:file://host/home/ada/src" };
        QTest::newRow("OSC 7 with another scheme is passed on as it is") << QByteArray(
            "\033]7;http://x/y\007") << QStringList {} << QStringList { "directory:http://x/y" };
        QTest::newRow("OSC 52 copies decoded text")
            << QByteArray("\033]52;c;" + QByteArray("h\xc3\xa9llo").toBase64() + "\007") << QStringList {}
            << QStringList { QStringLiteral("copy:h\u00e9llo") };
        // The question mark asks for the clipboard's text. Neither a typed answer nor a copy may
        // follow, so a program can't read the clipboard this way.
        QTest::newRow("OSC 52 read request gets no answer")
            << QByteArray("\033]52;c;?\007") << QStringList {} << QStringList {};
        // The ok printed afterwards shows that the parser is back to plain text once the bad
        // sequence ends.
        QTest::newRow("OSC 52 with broken base64 copies nothing")
            << QByteArray("\033]52;c;@@not base64@@\007ok") << QStringList { "line:0:ok" } << QStringList {};
        // 3000 bytes become 4000 characters of base64, and they must still come out as one copy
        // event.
        QTest::newRow("long OSC 52 arrives whole")
            << QByteArray("\033]52;c;" + QByteArray(3000, 'z').toBase64() + "\007") << QStringList {}
            << QStringList { "copy:" + QString(3000, u'z') };
        QTest::newRow("bell") << QByteArray("a\007b") << QStringList { "line:0:ab" }
                              << QStringList { "bell" };
        // The expected hex is ESC [ ? 1 ; 2 c, sent back the same way as typed keys.
        QTest::newRow("device attributes are answered through typed")
            << QByteArray("\033[c") << QStringList {} << QStringList { "typed:1b5b3f313b3263" };
    }

    void bytesBecomeCells()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, checks);
        QFETCH(QStringList, events);

        TerminalScreen whole;
        ScreenRecorder wholeEvents(whole);
        whole.write(bytes);
        TerminalScreen split;
        ScreenRecorder splitEvents(split);
        // Sequences and multi-byte characters are now spread over several writes, so the screen
        // must keep its parsing state between them.
        for (char byte : bytes)
            split.write(QByteArrayView(&byte, 1));

        QCOMPARE(dump(split), dump(whole));
        QCOMPARE(splitEvents.events, wholeEvents.events);
        QCOMPARE(wholeEvents.events, events);
        for (const QString &check : checks) {
            const QStringList part = check.split(u':');
            if (part[0] == u"line") {
                // Splitting at colons would break a line that holds one, so the pieces after the
                // number are joined again.
                QCOMPARE(whole.lineText(part[1].toInt()), part.mid(2).join(u':'));
            } else if (part[0] == u"cursor") {
                QCOMPARE(whole.cursorRow(), part[1].toInt());
                QCOMPARE(whole.cursorColumn(), part[2].toInt());
            } else {
                const TerminalLine line = whole.line(part[1].toInt());
                const TerminalCell cell = line.cells.at(size_t(part[2].toInt()));
                QCOMPARE(colorText(cell.fg), part[3]);
                QCOMPARE(colorText(cell.bg), part[4]);
                QCOMPARE(int(cell.attributes), part[5].toInt());
                QCOMPARE(int(cell.width), part[6].toInt());
            }
        }
    }

    void scrollbackKeepsLinesThatLeaveTheScreen()
    {
        TerminalScreen screen;
        QSignalSpy scrolled(&screen, &TerminalScreen::scrollbackChanged);
        screen.write(hundredLines());
        // 100 lines and the empty line under them: 77 above 24 rows.
        QCOMPARE(screen.scrollbackCount(), 77);
        QCOMPARE(screen.lineText(0), QStringLiteral("line 0"));
        QCOMPARE(screen.lineText(76), QStringLiteral("line 76"));
        QCOMPARE(screen.lineText(77), QStringLiteral("line 77"));
        QCOMPARE(scrolled.count(), 1); // one write, one notice

        // Rows that grow take lines back from the scrollback; rows that shrink give them.
        screen.resize(30, 80);
        // Of the 101 lines, 30 rows leave 71 above the screen, and the 10 rows set below leave 91.
        QCOMPARE(screen.scrollbackCount(), 71);
        QCOMPARE(screen.lineText(71), QStringLiteral("line 71"));
        screen.resize(10, 80);
        QCOMPARE(screen.scrollbackCount(), 91);
        QCOMPARE(screen.text({ 0, 0 }, { 2, 0 }), QStringLiteral("line 0\nline 1"));
    }

    // A line reads the same on the screen, in the scrollback, and back on the screen when the
    // rows grow again.
    void scrollbackKeepsEachCellsLook_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("cells");

        // 39 and 49 reset one colour each and 22 ends bold, so f is red again on the default
        // background after the cells between had other looks.
        QTest::newRow("runs that change one thing at a time and come back")
            << QByteArray("a\033[31mb\033[48;5;17mc\033[39md\033[1me\033[22;31;49mf\033[0mg")
            << QStringLiteral("[a w1 a0 -/-][b w1 a0 1/-][c w1 a0 1/17][d w1 a0 -/17][e w1 a1 -/17]"
                              "[f w1 a0 1/-][g w1 a0 -/-]");
        // 21 turns on double underline here, so z carries both underline flags; 24 takes both away
        // again before italic and strike are set.
        QTest::newRow("true colour under changing attributes")
            << QByteArray("\033[38;2;1;2;3mx\033[7my\033[27;21mz\033[24;3;9mw\033[0m")
            << QStringLiteral(
                   "[x w1 a0 #010203/-][y w1 a8 #010203/-][z w1 a%1 #010203/-][w w1 a%2 #010203/-]")
                   .arg(TerminalCell::Underline | TerminalCell::DoubleUnderline)
                   .arg(TerminalCell::Italic | TerminalCell::Strike);
        // The two blue blanks must be kept as cells although they show no character, while the
        // unwritten columns after them are not in the line.
        QTest::newRow("wide characters, combining marks, coloured blanks at the end")
            << QByteArray("\033[32m\xe4\xb8\xad\033[0me\xcc\x81xo\xcc\x88\xcc\xa3\033[44m  \033[0m")
            << QStringLiteral("[\u4e2d w2 a0 2/-][ w0 a0 -/-][e\u0301 w1 a0 -/-][x w1 a0 -/-]"
                              "[o\u0308\u0323 w1 a0 -/-][  w1 a0 -/4][  w1 a0 -/4]");
        // 78 dots leave columns 78 and 79, just enough for a character two cells wide.
        QTest::newRow("a wide character in the last column")
            << QByteArray(QByteArray(78, '.') + "\xe4\xb8\xad")
            << QString(QStringLiteral("[. w1 a0 -/-]").repeated(78) + u"[\u4e2d w2 a0 -/-][ w0 a0 -/-]");
    }

    void scrollbackKeepsEachCellsLook()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, cells);

        TerminalScreen screen;
        screen.write(bytes);
        QCOMPARE(cellsText(screen.line(0)), cells);

        // From the first row, 23 of the 25 newlines bring the cursor to the last row and the other
        // 2 scroll, so the line being checked moves into the scrollback.
        screen.write(QByteArray(25, '\n').prepend('\r'));
        QCOMPARE(screen.scrollbackCount(), 2);
        QCOMPARE(cellsText(screen.line(0)), cells);

        // The 26 lines now fit into 40 rows, so the scrollback empties and the line returns to the
        // screen, where its look must still be complete.
        screen.resize(40, 80);
        QCOMPARE(screen.scrollbackCount(), 0);
        QCOMPARE(cellsText(screen.line(0)), cells);
    }

    void scrollbackIsBounded()
    {
        TerminalScreen screen(24, 80, 50);
        screen.write(hundredLines());
        QCOMPARE(screen.scrollbackCount(), 50);
        QCOMPARE(screen.lineText(0), QStringLiteral("line 27"));
    }

    void alternateScreenLeavesNoScrollback()
    {
        TerminalScreen screen;
        screen.write("before");
        // Mode 1049 switches to the alternate screen and back, as full-screen programs do. The
        // hundred lines scroll there without being kept, and the main screen returns with its
        // text.
        screen.write("\033[?1049h");
        QVERIFY(screen.altScreen());
        screen.write(hundredLines());
        QCOMPARE(screen.scrollbackCount(), 0);
        screen.write("\033[?1049l");
        QVERIFY(!screen.altScreen());
        QCOMPARE(screen.lineText(0), QStringLiteral("before"));
    }

    void damageCoversOnlyChangedRows()
    {
        TerminalScreen screen;
        screen.write("\033[10;1H");
        // The spy is made after the cursor move, so it counts the text alone. Row 10 of the
        // sequence is index 9, which is both the first and the last damaged row.
        QSignalSpy damaged(&screen, &TerminalScreen::damaged);
        screen.write("abc");
        QCOMPARE(damaged.count(), 1);
        QCOMPARE(damaged.first().at(0).toInt(), 9);
        QCOMPARE(damaged.first().at(1).toInt(), 9);
    }

    void resizeToNothingIsIgnored()
    {
        TerminalScreen screen;
        QSignalSpy resized(&screen, &TerminalScreen::resized);
        // The screen starts at 24 by 80, so the third call changes nothing; like the two with a
        // zero, it must raise no signal.
        screen.resize(0, 80);
        screen.resize(24, 0);
        screen.resize(24, 80);
        QCOMPARE(resized.count(), 0);
        screen.resize(40, 120);
        QCOMPARE(resized.count(), 1);
        QCOMPARE(screen.rows(), 40);
        QCOMPARE(screen.cols(), 120);
    }

    // The answers of keys depend on the program's modes, as a terminal's do.
    void keysFollowTheCursorKeyMode()
    {
        TerminalScreen screen;
        QSignalSpy typed(&screen, &TerminalScreen::typed);
        screen.key(TerminalScreen::Key::Up);
        // Turns application cursor keys on, which changes the second Up from ESC [ A to ESC O A.
        screen.write("\033[?1h");
        screen.key(TerminalScreen::Key::Up);
        screen.character(U'x', TerminalScreen::Alt);
        screen.character(U'c', TerminalScreen::Control);
        screen.key(TerminalScreen::Key::Enter);
        screen.key(TerminalScreen::Key::Backspace);
        QStringList bytes;
        for (const auto &call : typed)
            bytes << QString::fromLatin1(call.at(0).toByteArray().toHex());
        QCOMPARE(bytes, (QStringList { "1b5b41", "1b4f41", "1b78", "03", "0d", "7f" }));
    }

    void pasteIsBracketedWhenTheProgramAsks()
    {
        TerminalScreen screen;
        QSignalSpy typed(&screen, &TerminalScreen::typed);
        screen.paste(QStringLiteral("a\nb"));
        // Mode 2004 is the program's request for brackets: ESC [ 200 ~ before the text and ESC [
        // 201 ~ after it. With or without them, a line end goes out as one carriage return, even
        // when it was pasted as two characters.
        screen.write("\033[?2004h");
        screen.paste(QStringLiteral("c\r\nd"));
        QCOMPARE(typed.count(), 2);
        QCOMPARE(typed.at(0).at(0).toByteArray(), QByteArray("a\rb"));
        QCOMPARE(typed.at(1).at(0).toByteArray(), QByteArray("\033[200~c\rd\033[201~"));
    }

    void pasteKeepsOnlyTextTabsAndLineEnds_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QByteArray>("sent");
        // With its ESC removed the pasted end mark is plain text. The program then sees one end,
        // the real one, and takes what follows the false mark as pasted, not typed.
        QTest::newRow("an early end of the paste")
            << u"harmless\u001b[201~touch x\r"_s << QByteArray("\033[200~harmless[201~touch x\r\033[201~");
        // The _s literal knows its length, so the NUL doesn't end the string and the text after it
        // is checked too.
        QTest::newRow("C0 keys: Ctrl+C, Ctrl+D, NUL, backspace")
            << u"a\u0003b\u0004c\u0000d\u0008e"_s << QByteArray("\033[200~abcde\033[201~");
        // U+009B is the one-character form of ESC [, so dropping ESC alone would still let an end
        // mark through.
        QTest::newRow("C1 controls and DEL")
            << u"a\u009b201~b\u0090c\u007f"_s << QByteArray("\033[200~a201~bc\033[201~");
        QTest::newRow("tabs, line ends and other text stay")
            << u"a\tb\r\nc\nd \u00e9\u2028"_s
            << QByteArray("\033[200~a\tb\rc\rd \xc3\xa9\xe2\x80\xa8\033[201~");
    }
    void pasteKeepsOnlyTextTabsAndLineEnds()
    {
        QFETCH(QString, pasted);
        QFETCH(QByteArray, sent);
        TerminalScreen screen;
        screen.write("\033[?2004h");
        QSignalSpy typed(&screen, &TerminalScreen::typed);
        screen.paste(pasted);
        // The pieces are joined because the test fixes the bytes, not how many signals carry them.
        QByteArray bytes;
        for (const auto &call : typed)
            bytes += call.at(0).toByteArray();
        QCOMPARE(bytes, sent);
    }

    // libvterm 0.1.4 puts a write's text on the stack: a large write must not overflow it, and the
    // pieces it is cut into must not cut a title in two.
    void largeWritesArriveWhole()
    {
        TerminalScreen screen;
        QSignalSpy titles(&screen, &TerminalScreen::titleChanged);
        QByteArray bytes(3000000, 'x');
        bytes += "\033]2;after\007";
        // The run of y ends 3 bytes before the piece boundary, so ESC ] 2 falls in the first piece
        // and the rest of the title in the next. The two halves must still give one title.
        bytes.prepend(QByteArray(int(TerminalScreen::writeChunkBytes) - 3, 'y') + "\033]2;across\007");
        screen.write(bytes);
        QCOMPARE(titles.count(), 2);
        QCOMPARE(titles.at(0).at(0).toString(), QStringLiteral("across"));
        QCOMPARE(titles.at(1).at(0).toString(), QStringLiteral("after"));
        QCOMPARE(screen.scrollbackCount(), TerminalScreen::defaultScrollbackLimit);
    }

    // A character cut in two, by the pieces a large write is fed in or by the sender between two
    // writes, shows whole: libvterm would show two replacement characters.
    void cutCharactersShowWhole()
    {
        // Characters of two, three and four bytes; the offsets below cut each of them at every
        // inner byte boundary.
        for (const QByteArray &character :
            { QByteArray("\xc3\xa9"), QByteArray("\xe4\xb8\xad"), QByteArray("\xf0\x9f\x98\x80") }) {
            for (qsizetype offset = 1; offset < character.size(); ++offset) {
                // The piece of the whole write, or the first write, ends `offset` bytes into the character.
                QByteArray bytes(qsizetype(TerminalScreen::writeChunkBytes) - offset, 'a');
                // The run of a ends just short of the boundary. For the three-byte character and
                // offset 2, two bytes of the first of the forty end the first piece and one byte
                // begins the second.
                bytes += character.repeated(40) + "\r\n";
                const qsizetype cut = qsizetype(TerminalScreen::writeChunkBytes);
                for (const bool split : { false, true }) {
                    TerminalScreen screen;
                    if (split) {
                        screen.write(bytes.first(cut));
                        screen.write(bytes.sliced(cut));
                    } else {
                        screen.write(bytes);
                    }
                    // The lines are joined because the forty characters can wrap from one row to
                    // the next.
                    QString shown;
                    for (int line = 0; line < screen.lineCount(); ++line)
                        shown += screen.lineText(line);
                    QVERIFY2(shown.contains(QString::fromUtf8(character.repeated(40)))
                            && !shown.contains(QChar::ReplacementCharacter),
                        qPrintable(
                            QStringLiteral("%1 bytes of %2, %3")
                                .arg(offset)
                                .arg(QString::fromLatin1(character.toHex()), split ? u"split" : u"whole")));
                }
            }
        }
        // A byte that cannot start a character is not held back.
        TerminalScreen screen;
        screen.write("a\xff");
        QCOMPARE(screen.lineText(0), QStringLiteral("a\ufffd"));
    }

    void aReceiverMayDeleteTheScreen()
    {
        auto *screen = new TerminalScreen;
        // The slot deletes the sender while write() is still running on it.
        QObject::connect(screen, &TerminalScreen::titleChanged, screen, [screen] { delete screen; });
        QPointer guard(screen);
        // After the first title the bytes still hold a second title and a bell, so write() must
        // notice the deletion and stop before it touches the object again. The QPointer turns null
        // when the screen is destroyed, which shows that the slot did run.
        screen->write("\033]2;bye\007\033]2;again\007\007");
        QVERIFY(!guard);
    }
};

PELORIN_TEST(tst_TerminalScreen)
#include "tst_TerminalScreen.moc"
