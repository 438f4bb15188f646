/*
 * Checks counting and cutting text by grapheme clusters, where QString's own sizes and positions
 * go by UTF-16 code units. The rows use texts in which the two differ: combining accents, joined
 * emoji, surrogate pairs, flags and CR LF.
 */
#include "Shared/Graphemes.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

class tst_Graphemes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Counted as read: what a user sees as one character counts once, however it is written.
    void countsCharactersAsRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("count");
        QTest::newRow("empty") << QString() << qsizetype(0);
        QTest::newRow("an accent as a second code point") << u"cafe\u0301"_s << qsizetype(4);
        QTest::newRow("an accented letter of one code point") << u"h\u00e9llo"_s << qsizetype(5);
        // Three emoji of two code units each and two joiners: eight code units, one character.
        QTest::newRow("a family emoji") << u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s << qsizetype(1);
        QTest::newRow("a surrogate pair") << u"\U0001F600x"_s << qsizetype(2);
        // The line break is one character although it has two code units: a, b, CR LF, c.
        QTest::newRow("CR LF") << u"ab\r\nc"_s << qsizetype(4);
    }
    void countsCharactersAsRead()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, count);
        QCOMPARE(graphemeCount(text), count);
        // A view into a longer text counts only its own characters.
        const QString longer = text + u"\u0301tail"_s;
        // The view ends just before the added accent and tail, so reading past its end would raise
        // the count.
        QCOMPARE(graphemeCount(QStringView(longer).first(text.size())), count);
    }

    void takesTheFirstCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<QString>("first");
        QTest::newRow("none") << u"abc"_s << qsizetype(0) << QString();
        QTest::newRow("fewer than asked") << u"ab"_s << qsizetype(5) << u"ab"_s;
        // Regional indicators pair up from the left: the first two make one flag, so four code
        // units are taken and the second flag stays whole.
        QTest::newRow("a flag is one")
            << u"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EAx"_s << qsizetype(1) << u"\U0001F1EB\U0001F1F7"_s;
        // Two characters are four code units here; cutting after two units would return only the
        // first letter with its accent.
        QTest::newRow("an accent stays with its letter")
            << u"e\u0301e\u0301e"_s << qsizetype(2) << u"e\u0301e\u0301"_s;
        QTest::newRow("as many as it has") << u"e\u0301x"_s << qsizetype(2) << u"e\u0301x"_s;
    }
    void takesTheFirstCharacters()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, count);
        QFETCH(QString, first);
        QCOMPARE(firstGraphemes(text, count), first);
    }
};

PELORIN_TEST(tst_Graphemes)
#include "tst_Graphemes.moc"
