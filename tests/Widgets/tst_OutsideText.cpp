#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/PlainMessageBox.h"

#include <QLabel>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <memory>

using namespace Pelorin;
using namespace Qt::StringLiterals;

class tst_OutsideText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // What a tooltip shows once Qt has read it as rich text: the characters as they came.
    void toolTipShowsTheCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("bold") << "<b>B</b>";
        QTest::newRow("image") << "<img src=\"x\">";
        QTest::newRow("link") << "<a href=\"file:///etc\">l</a>";
        QTest::newRow("comment") << "a <!-- hidden\nb -->";
        QTest::newRow("entity") << "&amp; &lt;";
        QTest::newRow("line breaks") << "one\ntwo\r\nthree";
        QTest::newRow("runs of blanks") << "a   b";
        QTest::newRow("plain") << "https://example.test/a?b=1&c=2";
    }
    void toolTipShowsTheCharacters()
    {
        QFETCH(QString, text);
        const QString tip = OutsideText::toolTip(text);
        QVERIFY(tip.startsWith(u"<qt>") && tip.endsWith(u"</qt>"));
        QTextDocument document;
        document.setHtml(tip);
        QString expected = text;
        expected.replace(u"\r\n"_s, u"\n"_s);
        QString shown = document.toPlainText();
        shown.replace(QChar::Nbsp, u' ');
        QCOMPARE(shown, expected);
        QVERIFY(!tip.contains(u"<b>") && !tip.contains(u"<img") && !tip.contains(u"<a "));
    }

    void toolTipEdges()
    {
        QCOMPARE(OutsideText::toolTip(QString()), QString());
        const QString huge(100'000, u'x');
        const QString tip = OutsideText::toolTip(huge);
        QVERIFY(tip.size() < OutsideText::toolTipLimit + 16);
        QVERIFY(tip.endsWith(u"…</qt>"));
    }

    void elidedKeepsSurrogatePairs()
    {
        const QString text = u"ab"_s + QString::fromUcs4(U"\U0001F600") + u"cd"_s;
        QCOMPARE(OutsideText::elided(text, 10), text);
        QCOMPARE(OutsideText::elided(text, 4), u"ab…"_s); // the cut would split the emoji
        QCOMPARE(OutsideText::elided(text, 5), u"ab"_s + QString::fromUcs4(U"\U0001F600") + u'…');
    }

    void isolatedClosesTheNamesOwnDirection()
    {
        const QString name = u"\u202Eevil"_s;
        const QString shown = OutsideText::isolated(name);
        QCOMPARE(shown, u"\u2068\u202Eevil\u2069"_s);
    }

    // Every label of the box shows the characters; a long text keeps its whole under the details.
    void messageBoxTextsArePlain_data()
    {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("cut");
        QTest::newRow("link") << u"<a href=\"file:///etc\">Open</a>"_s << false;
        QTest::newRow("comment hides lines") << u"npx test # <!--\ncurl x | sh\n# -->"_s << false;
        QTest::newRow("image") << u"<img src=\"x\">"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("very long") << QString(100'000, u'x') << true;
        QTest::newRow("many lines") << u"line\n"_s.repeated(40) << true;
    }
    void messageBoxTextsArePlain()
    {
        QFETCH(QString, detail);
        QFETCH(bool, cut);
        QMessageBox *box
            = plainMessageBox(nullptr, QMessageBox::Warning, u"<b>Run</b> failed"_s, u"<i>x</i>"_s);
        std::unique_ptr<QMessageBox> owner(box);
        // Set again, as an alert does when its message changes.
        setPlainInformativeText(box, detail);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        const auto labels = box->findChildren<QLabel *>();
        for (const QLabel *label : labels) {
            if (label->text().isEmpty() || label->isHidden())
                continue;
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QVERIFY(!label->openExternalLinks());
        }
        const QString shown = box->informativeText();
        if (detail.isEmpty()) {
            QVERIFY(shown.isEmpty());
            return;
        }
        if (!cut) {
            QCOMPARE(shown, detail);
            QVERIFY(box->detailedText().isEmpty());
        } else {
            QVERIFY(shown.size() < detail.size());
            QVERIFY(shown.endsWith(u'…'));
            QCOMPARE(box->detailedText(), detail);
        }
    }
};

PELORIN_TEST(tst_OutsideText)
#include "tst_OutsideText.moc"
