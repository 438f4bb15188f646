// A stored text from outside opens in an editor in a shape that lays out in time: wrapping anywhere
// past a long unbroken run, and only the start, read-only, past what an editor can lay out at each
// keystroke. The whole text stays with the caller.
#include "Shared/Outside.h"
#include "TestRegistry.h"
#include "Widgets/StoredTextEdit.h"
#include "Widgets/WrappedText.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

QString repeated(const QString &part, qsizetype times)
{
    QString text;
    text.reserve(part.size() * times);
    for (qsizetype i = 0; i < times; ++i)
        text += part;
    return text;
}

} // namespace

class tst_StoredTextEdit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void plainEditor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<bool>("anywhere");
        QTest::newRow("short lines") << u"Hello\nworld"_s << true << false;
        QTest::newRow("a long token") << u"Say "_s + QString(50'000, u't') << true << true;
        QTest::newRow("a long paragraph of words") << repeated(u"ab "_s, 30'000) << true << false;
        // Many paragraphs, each short, are laid out one at a time: the whole stays editable.
        QTest::newRow("a megabyte of short lines")
            << repeated(QString(49, u'l') + u'\n', 20'000) << true << false;
        QTest::newRow("paragraphs split by U+2029")
            << repeated(QString(60'000, u'p') + QChar::ParagraphSeparator, 3) << true << true;
        QTest::newRow("a megabyte on one line") << QString(1 << 20, u'c') << false << true;
        QTest::newRow("a paragraph of words too long to edit") << repeated(u"ab "_s, 40'000) << false << true;
        // A line separator does not end the editor's paragraph.
        QTest::newRow("lines split by U+2028")
            << repeated(QString(60'000, u'q') + QChar::LineSeparator, 3) << false << true;
        QTest::newRow("too long in all") << repeated(QString(99, u'n') + u'\n', 25'000) << false << true;
    }
    void plainEditor()
    {
        QFETCH(QString, text);
        QFETCH(bool, whole);
        QFETCH(bool, anywhere);
        QPlainTextEdit editor;
        QCOMPARE(setStoredText(&editor, Outside(text)), whole);
        QCOMPARE(editor.isReadOnly(), !whole);
        QCOMPARE(editor.wordWrapMode(),
            anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
        const QString shown = editor.toPlainText();
        if (whole) {
            QCOMPARE(shown, QString(text).replace(QChar::ParagraphSeparator, u'\n'));
            QVERIFY(editor.toolTip().isEmpty());
        } else {
            QVERIFY2(shown.size() <= OutsideText::detailLimit + 1, qPrintable(QString::number(shown.size())));
            QVERIFY2(shown.count(u'\n') < OutsideText::detailLines,
                qPrintable(QString::number(shown.count(u'\n'))));
            QVERIFY(shown.endsWith(u'\u2026'));
            QVERIFY(text.startsWith(shown.chopped(1)));
            QVERIFY(editor.toolTip().contains(u"Save keeps the whole text"_s));
        }

        // The same editor given a short text afterwards edits it again, with no note left over.
        QVERIFY(setStoredText(&editor, Outside(u"next"_s)));
        QVERIFY(!editor.isReadOnly());
        QCOMPARE(editor.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        QVERIFY(editor.toolTip().isEmpty());
        QCOMPARE(editor.toPlainText(), u"next"_s);
    }

    void lineField()
    {
        // Whole up to what the field holds: it would cut a longer text, and an edit then send the cut.
        QLineEdit field;
        const QString longest(field.maxLength(), u'v');
        QVERIFY(setStoredText(&field, Outside(longest)));
        QVERIFY(!field.isReadOnly());
        QCOMPARE(field.text(), longest);
        const QString tooLong = longest + u'w';
        QVERIFY(!setStoredText(&field, Outside(tooLong)));
        QVERIFY(field.isReadOnly());
        QVERIFY2(field.text().size() <= OutsideText::shownLimit + 1,
            qPrintable(QString::number(field.text().size())));
        QVERIFY(field.text().endsWith(u'\u2026'));
        QVERIFY(!field.toolTip().isEmpty());

        // A field that holds more still takes no more than it lays out in time.
        field.setMaxLength(std::numeric_limits<int>::max());
        QVERIFY(setStoredText(&field, Outside(tooLong)));
        QCOMPARE(field.text(), tooLong);
        QVERIFY(!setStoredText(&field, Outside(QString(StoredText::editableLineLimit + 1, u'x'))));
        QVERIFY(field.isReadOnly());

        // Its first line only, whatever breaks it.
        QVERIFY(!setStoredText(&field, Outside(QString(60'000, u'a') + u'\n' + QString(60'000, u'b'))));
        QVERIFY(!field.text().contains(u'b'));

        QVERIFY(setStoredText(&field, Outside(u"short"_s)));
        QVERIFY(!field.isReadOnly());
        QVERIFY(field.toolTip().isEmpty());
    }

    // Read back: the stored characters while the editor holds the text as set; once edited, each
    // character the user left, with only the paragraph breaks, which the editor keeps as one kind,
    // read as "\n".
    void readBack_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("edited");
        QTest::newRow("no-break space and line separator") << u"a\u00a0b\u2028c"_s << u"a\u00a0b\u2028c!"_s;
        QTest::newRow("CR LF, CR and U+2029") << u"a\r\nb\rc\u2029d"_s << u"a\nb\nc\nd!"_s;
        QTest::newRow("plain") << u"one\ntwo"_s << u"one\ntwo!"_s;
        QTest::newRow("empty") << QString() << u"!"_s;
        QTest::newRow("direction controls") << u"a\u202Eb\u2067c\u202C"_s << u"a\u202Eb\u2067c\u202C!"_s;
        QTest::newRow("a code written out")
            << u"x \u27E8U+202E\u27E9 \u27E8y"_s << u"x \u27E8U+202E\u27E9 \u27E8y!"_s;
    }
    void readBack()
    {
        QFETCH(QString, stored);
        QFETCH(QString, edited);
        QPlainTextEdit editor;
        QVERIFY(setStoredText(&editor, Outside(stored)));
        QCOMPARE(storedTextOf(&editor), stored);
        editor.moveCursor(QTextCursor::End);
        editor.insertPlainText(u"!"_s);
        QCOMPARE(storedTextOf(&editor), edited);
        // Edited back to what it was given: the stored characters again.
        editor.undo();
        QCOMPARE(storedTextOf(&editor), stored);
        // Another text set by hand is read as the editor holds it.
        editor.setPlainText(u"x\u00a0y"_s);
        QCOMPARE(storedTextOf(&editor), u"x\u00a0y"_s);
        // A reader of textChanged reads the text being set as given.
        QStringList read;
        connect(&editor, &QPlainTextEdit::textChanged, &editor, [&] { read.append(storedTextOf(&editor)); });
        QVERIFY(setStoredText(&editor, Outside(stored + u"\u00a0\r\n"_s)));
        QVERIFY(!read.isEmpty());
        QCOMPARE(read.last(), stored + u"\u00a0\r\n"_s);
        // Never given a stored text: read as it holds it.
        QPlainTextEdit typed;
        typed.setPlainText(stored);
        QCOMPARE(storedTextOf(&typed),
            QString(stored)
                .replace(u"\r\n"_s, u"\n"_s)
                .replace(u'\r', u'\n')
                .replace(QChar::ParagraphSeparator, u'\n'));
    }

    // What the user types after a stored override shows in the order typed, in an editor and a
    // field, and goes back after the override as typed.
    void typingAfterAnOverrideShowsInTheOrderTyped()
    {
        const QString stored = u"Summarise \u202Ethe diff"_s;
        QPlainTextEdit editor;
        editor.resize(600, 200);
        editor.show();
        QVERIFY(setStoredText(&editor, Outside(stored)));
        editor.moveCursor(QTextCursor::End);
        QTest::keyClicks(&editor, u" 123"_s);
        QCOMPARE(storedTextOf(&editor), stored + u" 123"_s);
        const QTextBlock block = editor.document()->lastBlock();
        QVERIFY(block.layout() && block.layout()->lineCount() > 0);
        const QTextLine line = block.layout()->lineAt(0);
        const int typed = block.length() - 1 - 3;
        for (int i = typed; i < typed + 3; ++i)
            QVERIFY2(line.cursorToX(i) < line.cursorToX(i + 1), qPrintable(QString::number(i)));

        QLineEdit field;
        field.show();
        QVERIFY(setStoredText(&field, Outside(stored)));
        QVERIFY(!field.text().contains(u'\u202E'));
        field.end(false);
        QTest::keyClicks(&field, u" 123"_s);
        QCOMPARE(storedTextOf(&field), stored + u" 123"_s);
        QVERIFY(field.text().endsWith(u"the diff 123"_s));
        keepStoredText(&field, Outside(stored + u" 123"_s));
        QVERIFY(field.text().endsWith(u"the diff 123"_s));
    }

    // A text too long to edit reads back whole, as stored, though the editor shows its start.
    void readBackOfAStart()
    {
        QPlainTextEdit editor;
        const QString stored = QString(1 << 20, u'h') + u"\r\n\u00a0"_s;
        QVERIFY(!setStoredText(&editor, Outside(stored)));
        QVERIFY(storedTextOf(&editor) == stored);
        QVERIFY(setStoredText(&editor, Outside(u"short"_s)));
        QCOMPARE(storedTextOf(&editor), u"short"_s);

        QLineEdit field;
        QVERIFY(!setStoredText(&field, Outside(stored)));
        QVERIFY(storedTextOf(&field) == stored);
        QVERIFY(setStoredText(&field, Outside(u"name"_s)));
        field.insert(u"d"_s);
        QCOMPARE(storedTextOf(&field), u"named"_s);
    }

    // A wrapped viewer given a megabyte on one line lays out its start, wrapped anywhere, and
    // keeps the whole to copy.
    void wrappedTextShowsAStart()
    {
        const QString mega = QString(1 << 20, u'w');
        WrappedText text;
        text.setText(Outside(mega));
        QVERIFY2(text.toPlainText().size() <= OutsideText::detailLimit + 1,
            qPrintable(QString::number(text.toPlainText().size())));
        QVERIFY(text.toPlainText().endsWith(u'\u2026'));
        QCOMPARE(text.wordWrapMode(), QTextOption::WrapAnywhere);
        QVERIFY(text.text() == mega);
        text.setText(Outside(u"a few words"_s));
        QCOMPARE(text.toPlainText(), u"a few words"_s);
        QCOMPARE(text.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    }

    // A form that puts its texts back at each change: an edit stays as typed (its cursor where it
    // was), a long text's start is not set again, and a new text is.
    void keptInStep()
    {
        QPlainTextEdit editor;
        QSignalSpy changes(&editor, &QPlainTextEdit::textChanged);
        const Outside huge(QString(1 << 20, u'h'));
        keepStoredText(&editor, huge);
        QVERIFY(editor.isReadOnly());
        QCOMPARE(changes.size(), 1);
        keepStoredText(&editor, huge);
        QCOMPARE(changes.size(), 1);

        keepStoredText(&editor, Outside(u"stored"_s));
        QVERIFY(!editor.isReadOnly());
        QCOMPARE(changes.size(), 2);
        QTextCursor cursor = editor.textCursor();
        cursor.setPosition(3);
        editor.setTextCursor(cursor);
        editor.insertPlainText(u"-"_s); // the user types; the form now holds what the editor does
        keepStoredText(&editor, Outside(editor.toPlainText()));
        QCOMPARE(editor.textCursor().position(), 4);
        QCOMPARE(changes.size(), 3);
        // The form going back to what it was first given puts that back.
        keepStoredText(&editor, Outside(u"stored"_s));
        QCOMPARE(editor.toPlainText(), u"stored"_s);
        keepStoredText(&editor, huge);
        QVERIFY(editor.isReadOnly());

        // A text the editor's plain text would change (a no-break space) is not set again either,
        // before or after an edit, so the cursor stays where the user put it.
        const Outside spaced(u"a\u00a0b\r\nc"_s);
        keepStoredText(&editor, spaced);
        const qsizetype set = changes.size();
        cursor = editor.textCursor();
        cursor.setPosition(1);
        editor.setTextCursor(cursor);
        keepStoredText(&editor, spaced);
        QCOMPARE(changes.size(), set);
        QCOMPARE(editor.textCursor().position(), 1);
        editor.insertPlainText(u"-"_s);
        keepStoredText(&editor, Outside(storedTextOf(&editor)));
        QCOMPARE(changes.size(), set + 1);
        QCOMPARE(editor.textCursor().position(), 2);

        QLineEdit field;
        keepStoredText(&field, huge);
        QVERIFY(field.isReadOnly());
        QSignalSpy fieldChanges(&field, &QLineEdit::textChanged);
        keepStoredText(&field, huge);
        QCOMPARE(fieldChanges.size(), 0);
        keepStoredText(&field, Outside(u"name"_s));
        QVERIFY(!field.isReadOnly());
        QCOMPARE(field.text(), u"name"_s);
    }
};

PELORIN_TEST(tst_StoredTextEdit)
#include "tst_StoredTextEdit.moc"
