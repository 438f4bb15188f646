#include "Shared/ActionError.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/ActionErrorAlert.h"
#include "Widgets/ConfirmDialog.h"
#include "Widgets/Labels.h"
#include "Widgets/PlainMessageBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QRandomGenerator>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <memory>

#include <unicode/ubidi.h>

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
        QTest::newRow("blanks at the start of a line") << " one\n  two\n\t three";
        QTest::newRow("blanks at the end of a line") << "one \ntwo  ";
        QTest::newRow("tabs") << "a\tb\t\tc";
        QTest::newRow("ideographic spaces") << u"a\u3000\u3000b"_s;
        QTest::newRow("one long line") << QString(u"word "_s.repeated(300)).trimmed();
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
        QString shown = document.toRawText();
        shown.replace(QChar::LineSeparator, u'\n');
        shown.replace(QChar::ParagraphSeparator, u'\n');
        shown.replace(QChar::Nbsp, u' ');
        QCOMPARE(shown, expected);
        QVERIFY(!tip.contains(u"<b>") && !tip.contains(u"<img") && !tip.contains(u"<a "));
    }

    // Every kind of line break is one break; the characters a rich text reads as a frame's edges
    // are no break at all.
    void toolTipBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("CR LF, CR, LF") << u"a\r\nb\rc\nd"_s << u"a\nb\nc\nd"_s;
        QTest::newRow("NEL, VT, FF") << u"a\u0085b\vc\fd"_s << u"a\nb\nc\nd"_s;
        QTest::newRow("line and paragraph separators") << u"a\u2028b\u2029c"_s << u"a\nb\nc"_s;
        QTest::newRow("frame characters") << u"a\uFDD0b\uFDD1c"_s << u"a\uFFFDb\uFFFDc"_s;
    }
    void toolTipBreaks()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QTextDocument document;
        document.setHtml(OutsideText::toolTip(text));
        QCOMPARE(document.blockCount(), 1);
        QString raw = document.toRawText();
        raw.replace(QChar::LineSeparator, u'\n');
        QCOMPARE(raw, shown);
    }

    void toolTipEdges()
    {
        QCOMPARE(OutsideText::toolTip(QString()), QString());
        const QString huge(100'000, u'x');
        const QString tip = OutsideText::toolTip(huge);
        QVERIFY(tip.size() < OutsideText::toolTipLimit + 64);
        QTextDocument document;
        document.setHtml(tip);
        QCOMPARE(document.toPlainText().size(), OutsideText::toolTipLimit);
        QVERIFY(document.toPlainText().endsWith(u'…'));
    }

    void elidedKeepsSurrogatePairs()
    {
        const QString text = u"ab"_s + QString::fromUcs4(U"\U0001F600") + u"cd"_s;
        QCOMPARE(OutsideText::elided(text, 10), text);
        QCOMPARE(OutsideText::elided(text, 4), u"ab…"_s); // the cut would split the emoji
        QCOMPARE(OutsideText::elided(text, 5), u"ab"_s + QString::fromUcs4(U"\U0001F600") + u'…');
    }

    void isolatedKeepsTheNamesOwnControlsInside_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("inside");
        QTest::newRow("plain") << u"Ada"_s << u"Ada"_s;
        QTest::newRow("its own isolate close") << u"a\u2069\u202Eb"_s << u"ab"_s;
        QTest::newRow("an override left open") << u"\u202Eevil"_s << u"evil"_s;
        QTest::newRow("a pop without its push") << u"a\u202Cb"_s << u"ab"_s;
        QTest::newRow("paired isolate and override stay")
            << u"\u2067x\u2069 \u202Ey\u202C"_s << u"\u2067x\u2069 \u202Ey\u202C"_s;
        QTest::newRow("a pop cannot leave its isolate")
            << u"\u202B\u2066a\u202C\u2069"_s << u"\u2066a\u2069"_s;
        QTest::newRow("an embedding left open inside its isolate")
            << u"\u2067\u202Ba\u2069"_s << u"\u2067a\u2069"_s;
        QTest::newRow("a paragraph ends what it opened")
            << u"\u202Ea\nb\u202C\u2068c"_s << u"a\u2069\n\u2068bc"_s;
    }
    void isolatedKeepsTheNamesOwnControlsInside()
    {
        QFETCH(QString, name);
        QFETCH(QString, inside);
        QCOMPARE(OutsideText::isolated(name), u'\u2068' + inside + u'\u2069');
    }

    // Over random mixes of every direction control, what isolated() gives pairs up whole, as the
    // layout pairs them, and differs from the name only by controls left out.
    void isolatedIsBalancedForAnyName()
    {
        const QString alphabet = u"a\n\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069"_s;
        const auto controlsOut = [&](QString text) {
            text.removeIf([&](QChar c) { return c != u'a' && c != u'\n'; });
            return text;
        };
        QRandomGenerator random(76);
        for (int round = 0; round < 5000; ++round) {
            QString name;
            for (int i = random.bounded(12); i > 0; --i)
                name += alphabet[random.bounded(int(alphabet.size()))];
            const QString shown = OutsideText::isolated(name);
            QVERIFY(shown.startsWith(u'\u2068') && shown.endsWith(u'\u2069'));
            QCOMPARE(controlsOut(shown), controlsOut(name));
            QString stack;
            for (const QChar c : shown) {
                const char16_t u = c.unicode();
                if ((u >= 0x202A && u <= 0x202E && u != 0x202C) || (u >= 0x2066 && u <= 0x2068))
                    stack += c;
                else if (u == 0x202C)
                    QVERIFY2(!stack.isEmpty() && stack.back() < u'\u2066', qPrintable(name.toUtf8().toHex()));
                else if (u == 0x2069)
                    QVERIFY2(
                        !stack.isEmpty() && stack.back() >= u'\u2066', qPrintable(name.toUtf8().toHex()));
                else if (u == u'\n')
                    QVERIFY2(stack.isEmpty(), qPrintable(name.toUtf8().toHex()));
                if (u == 0x202C || u == 0x2069)
                    stack.chop(1);
            }
            QVERIFY2(stack.isEmpty(), qPrintable(name.toUtf8().toHex()));
        }
    }

    // A shown form cut to a width keeps its isolate whole: its own opener past the cut is left out,
    // and the closer is never what the cut takes.
    void aShownFormCutToAWidthStaysIsolated()
    {
        const QFontMetrics metrics(QApplication::font());
        const QString name = u"\u202E"_s + QString(u"\u05D0b"_s).repeated(60) + u"\u202C/end"_s;
        for (const Qt::TextElideMode mode : { Qt::ElideMiddle, Qt::ElideRight }) {
            const QString shown = elidedShown(metrics, name, mode, metrics.horizontalAdvance(name) / 2);
            QVERIFY(shown.contains(u'\u2026'));
            QVERIFY(shown.startsWith(u'\u2068') && shown.endsWith(u'\u2069'));
            // What the cut left of the name's own override is closed inside the isolate, or gone.
            QCOMPARE(shown.count(u'\u202E'), shown.count(u'\u202C'));
        }
    }

    // A sentence holds each value whole and isolated, in its place, in one pass.
    void sentenceIsolatesEveryValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("made");
        QTest::newRow("a name") << u"Delete %1?"_s << QStringList { u"Docs"_s }
                                << u"Delete \u2068Docs\u2069?"_s;
        QTest::newRow("a name that closes the isolate, then overrides")
            << u"Delete %1 and all of its metrics. This can't be undone."_s
            << QStringList { u"Io\u2069\u202E"_s }
            << u"Delete \u2068Io\u2069 and all of its metrics. This can't be undone."_s;
        QTest::newRow("values in their places")
            << u"%2 then %1"_s << QStringList { u"a"_s, u"b"_s } << u"\u2068b\u2069 then \u2068a\u2069"_s;
        QTest::newRow("a placeholder inside a value stays")
            << u"%1 of %2"_s << QStringList { u"%2"_s, u"b"_s } << u"\u2068%2\u2069 of \u2068b\u2069"_s;
        QTest::newRow("one value twice")
            << u"%1 or %1"_s << QStringList { u"a"_s } << u"\u2068a\u2069 or \u2068a\u2069"_s;
        QTest::newRow("markup is a value")
            << u"Run %1"_s << QStringList { u"<b>x</b>"_s } << u"Run \u2068<b>x</b>\u2069"_s;
        QTest::newRow("an empty value")
            << u"Tags for %1"_s << QStringList { QString() } << u"Tags for \u2068\u2069"_s;
        QTest::newRow("three values, a break between")
            << u"%1 · %2\n%3"_s << QStringList { u"\u202Ea"_s, u"\u2067b"_s, u"\u05E9"_s }
            << u"\u2068a\u2069 · \u2068b\u2069\n\u2068\u05E9\u2069"_s;
        // An isolate ends with its paragraph: the value's next line would set our words' direction.
        QTest::newRow("a value's line break ends its isolate and opens another")
            << u"Delete %1 now?"_s << QStringList { u"x\n\u05D0\u05D1"_s }
            << u"Delete \u2068x\u2069\n\u2068\u05D0\u05D1\u2069 now?"_s;
        QTest::newRow("every kind of paragraph break, CR LF as one")
            << u"Delete %1 now?"_s << QStringList { u"a\r\nb\u2029c\rd\u0085e"_s }
            << u"Delete \u2068a\u2069\r\n\u2068b\u2069\u2029\u2068c\u2069\r\u2068d\u2069\u0085\u2068e\u2069 now?"_s;
        // A name shows its start, as a label does: a megabyte in a question held the window.
        QTest::newRow("a megabyte name")
            << u"Delete %1? This can't be undone."_s << QStringList { QString(1024 * 1024, u'n') }
            << u"Delete \u2068"_s + QString(OutsideText::shownLimit - 1, u'n')
                + u"…\u2069? This can't be undone."_s;
    }
    void sentenceIsolatesEveryValue()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, values);
        const QString made = values.size() == 1 ? OutsideText::sentence(text, values[0])
            : values.size() == 2                ? OutsideText::sentence(text, values[0], values[1])
                                 : OutsideText::sentence(text, values[0], values[1], values[2]);
        QTEST(made, "made");
    }

    // Whatever the names hold (direction controls, right-to-left letters, breaks, tags, markup),
    // every character of our own sentence keeps the embedding level it has around a plain name.
    void aSentenceKeepsTheLevelsOfOurWords()
    {
        const QString text = u"Delete %1 and all of its metrics. %2 can't be undone."_s;
        const auto levels = [](const QString &shown) {
            UErrorCode status = U_ZERO_ERROR;
            const std::unique_ptr<UBiDi, void (*)(UBiDi *)> bidi(ubidi_open(), ubidi_close);
            // Each paragraph takes its direction from its first letter outside an isolate, as a
            // label's does; one that has none is ours, left to right.
            ubidi_setPara(bidi.get(), reinterpret_cast<const UChar *>(shown.utf16()), int32_t(shown.size()),
                UBIDI_DEFAULT_LTR, nullptr, &status);

            QList<int> out;
            for (qsizetype i = 0; U_SUCCESS(status) && i < shown.size(); ++i)
                out.append(ubidi_getLevelAt(bidi.get(), int32_t(i)));
            return out;
        };
        // Where each of our characters sits in a sentence made of `a` and `b`.
        const auto ours = [&](const QString &a, const QString &b) {
            const QString made = OutsideText::sentence(text, a, b);
            const QList<int> all = levels(made);
            const qsizetype first = made.indexOf(u"\u2068"_s);
            const qsizetype firstEnd = first + OutsideText::isolated(a).size();
            const qsizetype second = made.indexOf(u"\u2068"_s, firstEnd);
            const qsizetype secondEnd = second + OutsideText::isolated(b).size();
            QList<int> kept = all.mid(0, first);
            kept += all.mid(firstEnd, second - firstEnd);
            kept += all.mid(secondEnd);
            return kept;
        };
        const QList<int> plain = ours(u"Docs"_s, u"This"_s);
        QVERIFY(!plain.isEmpty());
        const QString alphabet
            = u"a\u05D0\u0627 1.\n\r\u2029<>\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069\u200F\u061C"_s;
        QRandomGenerator random(84);
        for (int round = 0; round < 3000; ++round) {
            QString a, b;
            for (int i = random.bounded(10); i > 0; --i)
                a += alphabet[random.bounded(int(alphabet.size()))];
            for (int i = random.bounded(10); i > 0; --i)
                b += alphabet[random.bounded(int(alphabet.size()))];
            QVERIFY2(ours(a, b) == plain, qPrintable((a + u'|' + b).toUtf8().toHex()));
        }
    }

    // Every label of the box shows the characters; a long text shows more under the details.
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
        QTest::newRow("many long lines") << QString(QString(100, u'x') + u'\n').repeated(40) << true;
        QTest::newRow("sixteen lines, nothing after") << u"line\n"_s.repeated(16) << false;
    }
    void messageBoxTextsArePlain()
    {
        QFETCH(QString, detail);
        QFETCH(bool, cut);
        QMessageBox *box = plainMessageBox(nullptr, QMessageBox::Warning,
            Outside(u"<b>Run</b> failed"_s).shown(), Outside(u"<i>x</i>"_s).shown());
        std::unique_ptr<QMessageBox> owner(box);
        // Set again, as an alert does when its message changes.
        setPlainInformativeText(box, Outside(detail));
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
            QVERIFY(shown.endsWith(u'…') && !shown.endsWith(u"……"));
            // The details hold the whole, or as much as their view lays out at once.
            const QString details = box->detailedText();
            QVERIFY(details == detail
                || (details.size() <= OutsideText::detailLimit && details.endsWith(u'…')
                    && detail.startsWith(details.chopped(1))));
        }
    }

    // A question or an alert is as wide as its detail needs: a sentence under a short title reads
    // on one line, where the box took the title's width and wrapped it onto three.
    void messageBoxesSuitTheirWidthToTheText_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("a destructive question") << 0;
        QTest::newRow("an action's error alert") << 1;
        QTest::newRow("a plain box") << 2;
    }
    void messageBoxesSuitTheirWidthToTheText()
    {
        QFETCH(int, kind);
        const QString title = u"Revoke CI?"_s;
        const QString detail = u"Apps and scripts using this token stop working at once."_s;
        QWidget page;
        page.resize(900, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        ActionErrorSlot slot;
        QPointer<QMessageBox> box;
        if (kind == 0) {
            box = askDestructive(&page, ShownText::ours(title), ShownText::ours(detail),
                ShownText::ours(u"Revoke"_s), [](bool) {});
        } else if (kind == 1) {
            auto *alert = new ActionErrorAlert(slot, &page);
            slot.show(ShownText::ours(title), ShownText::ours(detail));
            box = alert->box();
        } else {
            box = plainMessageBox(
                &page, QMessageBox::Warning, ShownText::ours(title), ShownText::ours(detail));
            box->open();
        }
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        QLabel *informative = box->findChild<QLabel *>(u"qt_msgbox_informativelabel"_s);
        QVERIFY(informative);
        QTRY_VERIFY(informative->height() > 0);
        // The lines its text takes at the width it has (the icon beside it may make it taller).
        const QMargins margins = informative->contentsMargins();
        const int lines
            = (informative->heightForWidth(informative->width()) - margins.top() - margins.bottom())
            / informative->fontMetrics().lineSpacing();
        QVERIFY2(lines == 1, qPrintable(u"lines: "_s + QString::number(lines)));
        box->close();
    }
};

PELORIN_TEST(tst_OutsideText)
#include "tst_OutsideText.moc"
