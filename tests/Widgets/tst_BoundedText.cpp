// What the kit shows of a text from outside is bounded, and a long name is shortened where it
// shows, while the whole stays to copy, in a tooltip or in a detail.
#include "Shared/ActionError.h"
#include "Shared/Graphemes.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Widgets/ActionErrorAlert.h"
#include "Widgets/Cards.h"
#include "Widgets/EmptyState.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/InfoRow.h"
#include "Widgets/Labels.h"
#include "Widgets/Layout.h"
#include "Widgets/NamePicker.h"
#include "Widgets/PageFrame.h"
#include "Widgets/Theme.h"
#include "Widgets/WrappedText.h"

#include <QClipboard>
#include <QComboBox>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTextLayout>
#include <QThreadPool>
#include <QToolTip>

using namespace Pelorin;
using namespace Qt::StringLiterals;

// The kit's setters of on-screen text refuse a plain QString: an outside text reaches them as one of
// its shown forms, one of our sentences or the whole Outside (which they bound), never as a wire form
// by way of a variable or a helper.
namespace KitRefuses {
template<typename W>
concept SetsText = requires(W &w, const QString &s)
{
    w.setText(s);
};
template<typename W>
concept SetsName = requires(W &w, const QString &s)
{
    w.setName(s);
};
template<typename W>
concept SetsOutside = requires(W &w, const QString &s)
{
    w.setOutsideText(s);
};
template<typename W>
concept SetsValue = requires(W &w, const QString &s)
{
    w.setValue(s);
};
template<typename W>
concept SetsTitles = requires(W &w, const QString &s)
{
    w.setTitle(s);
}
|| requires(W &w, const QString &s)
{
    w.setSubtitle(s);
};
static_assert(!std::is_convertible_v<QString, ShownText> && !std::is_constructible_v<ShownText, QString>);
static_assert(!std::is_constructible_v<ShownText, Outside>);
static_assert(!std::is_constructible_v<ElidedLabel, QString> && !SetsText<ElidedLabel>);
static_assert(!std::is_constructible_v<NameButton, QString> && !SetsName<NameButton>);
static_assert(!std::is_constructible_v<OutsideTextLabel, QString> && !SetsOutside<OutsideTextLabel>);
static_assert(!std::is_constructible_v<WrappingLabel, QString>);
static_assert(!std::is_constructible_v<WrappedText, QString> && !SetsText<WrappedText>);
static_assert(!std::is_constructible_v<InfoRow, QString, QString> && !SetsValue<InfoRow>);
static_assert(!SetsTitles<PageFrame>);
static_assert(!std::is_invocable_v<decltype(&plainLabel), QString, QWidget *>);
static_assert(!std::is_invocable_v<decltype(&textLabel), QString, double, QFont::Weight, QColor>);
static_assert(!std::is_constructible_v<SectionCard, QString, QWidget *> && !SetsTitles<SectionCard>);
static_assert(!std::is_constructible_v<Layouting::Item, QString>);
// What they do take.
static_assert(
    std::is_constructible_v<ElidedLabel, ShownText> && std::is_constructible_v<OutsideTextLabel, Outside>);
} // namespace KitRefuses

namespace BoundedTextTest {

// The error that froze the window: a certificate chain of 24,000 lines, 1 MB, in one message.
QString frozeTheWindow()
{
    QString text = u"TLS handshake failed:"_s;
    for (int i = 0; i < 24'000; ++i)
        text += u"\n-----BEGIN CERTIFICATE----- MIIDdzCCAl+gAwIBAgIE"_s;
    return text;
}

// An error whose one word has no place to break.
const QString unbroken = u"Upload failed: "_s + QString(300, u'm') + u" was refused"_s;

qsizetype lines(const QString &text)
{
    return text.count(u'\n') + 1;
}

// The tooltip `widget` shows on a hover; empty when it shows none.
QString toolTipShown(QWidget *widget)
{
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(widget, &help);
    const QString shown = help.isAccepted() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return shown;
}

// The label a widget of the kit shows its outside text in, and the whole text it keeps.
struct Shown
{
    std::unique_ptr<QWidget> owner;
    OutsideTextLabel *label = nullptr;
    QString whole;
};

enum class Kind { Banner, EmptyStateMessage, Label };

Shown show(Kind kind, const QString &text)
{
    Shown out;
    if (kind == Kind::Banner) {
        auto *banner = new ErrorBanner(u"Widgets/tst_BoundedText.cpp"_s);
        banner->setMessage(Outside(text));
        out.whole = banner->message();
        out.owner.reset(banner);
    } else if (kind == Kind::EmptyStateMessage) {
        auto *empty = new EmptyState(u"exclamationmark.triangle"_s, ShownText::ours(u"Couldn't load"_s));
        empty->setMessage(Outside(text));
        out.whole = empty->message();
        out.owner.reset(empty);
    } else {
        auto *label = new OutsideTextLabel(Outside(text));
        out.whole = label->outsideText();
        out.owner.reset(label);
    }
    out.label = dynamic_cast<OutsideTextLabel *>(out.owner.get());
    for (QLabel *label : out.owner->findChildren<QLabel *>())
        if (auto *outside = dynamic_cast<OutsideTextLabel *>(label); outside && label->text().size() > 20)
            out.label = outside;
    out.owner->resize(700, 400);
    out.owner->show();
    return out;
}

// The pointer comes over the label, as before a user selects in it.
void pointAt(QWidget *widget)
{
    const QPointF at(widget->rect().center());
    QEnterEvent enter(at, widget->mapTo(widget->window(), at), widget->mapToGlobal(at));
    QCoreApplication::sendEvent(widget, &enter);
}

bool opensEmbedding(QChar c)
{
    return c == u'\u202A' || c == u'\u202B' || c == u'\u202D' || c == u'\u202E';
}

bool opensIsolate(QChar c)
{
    return c == u'\u2066' || c == u'\u2067' || c == u'\u2068';
}

// Why the direction controls of `shown` are not each closed by its own closer within its line, or
// empty: an opener left open reaches past the text, and a closer without one ends a direction of ours.
QString unpairedIn(const QString &shown)
{
    QString open;
    for (const QChar c : shown) {
        if (opensEmbedding(c) || opensIsolate(c)) {
            open += c;
        } else if (c == u'\u202C' || c == u'\u2069') {
            if (open.isEmpty()
                || (c == u'\u202C' ? !opensEmbedding(open.back()) : !opensIsolate(open.back())))
                return u"a closer without its opener"_s;
            open.chop(1);
        } else if (QChar::direction(c.unicode()) == QChar::DirB && !open.isEmpty()) {
            return u"an opener open at a line's end"_s;
        }
    }
    return open.isEmpty() ? QString() : u"an opener open at the end"_s;
}

// Whether the "…" at the end of `shown` is drawn last, right of everything on its line, as a
// left-to-right label draws it.
bool ellipsisDrawnLast(const QString &shown)
{
    qsizetype from = shown.size() - 1;
    while (from > 0 && QChar::direction(shown[from - 1].unicode()) != QChar::DirB && shown[from - 1] != u'\v'
        && shown[from - 1] != u'\u2028')
        --from;
    const QString line = shown.sliced(from);
    QTextLayout layout(line);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine laid = layout.createLine();
    layout.endLayout();
    const qreal ellipsis = laid.cursorToX(int(line.size() - 1));
    for (int place = 0; place < line.size() - 1; ++place)
        if (layout.isValidCursorPosition(place) && laid.cursorToX(place) > ellipsis + 0.01)
            return false;
    return true;
}

} // namespace BoundedTextTest

class tst_BoundedText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Theme::apply(false); }
    // A long banner text is logged from the thread pool; a line still to come when the run ends
    // would reach Qt Test's log as it closes.
    void cleanupTestCase() { QThreadPool::globalInstance()->waitForDone(); }

    void shownPartIsTheBeginning_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("short") << u"Not found"_s << u"Not found"_s;
        QTest::newRow("three lines of two") << u"a\nb\nc"_s << u"a\nb…"_s;
        QTest::newRow("two lines of two") << u"a\nb"_s << u"a\nb"_s;
        QTest::newRow("too many characters") << QString(12, u'x') << QString(9, u'x') + u'…';
        QTest::newRow("an emoji at the cut")
            << QString(8, u'x') + QString::fromUcs4(U"\U0001F600xxx") << QString(8, u'x') + u'…';
        // Every kind of line break is a line: each laid out one.
        QTest::newRow("line separators") << u"a\u2028b\u2028c"_s << u"a\u2028b…"_s;
        QTest::newRow("paragraph separators") << u"a\u2029b\u2029c"_s << u"a\u2029b…"_s;
        QTest::newRow("carriage returns") << u"a\rb\rc"_s << u"a\rb…"_s;
        QTest::newRow("a next line, a vertical tab, a form feed") << u"a\u0085b\vc\fd"_s << u"a\u0085b…"_s;
        QTest::newRow("CR LF is one break") << u"a\r\nb"_s << u"a\r\nb"_s;
        QTest::newRow("a line limit on a CR LF leaves its CR") << u"a\r\nb\r\nc"_s << u"a\r\nb…"_s;
        QTest::newRow("a character limit inside a CR LF leaves its CR")
            << QString(8, u'x') + u"\r\nyy"_s << QString(8, u'x') + u'…';
        // A character as the user reads it goes whole or not at all.
        QTest::newRow("a letter and its mark at the cut")
            << QString(8, u'x') + u"e\u0301zz"_s << QString(8, u'x') + u'…';
        QTest::newRow("a Devanagari letter and its vowel sign at the cut")
            << QString(8, u'x') + u"\u0915\u093F\u0928"_s << QString(8, u'x') + u'…';
        QTest::newRow("an emoji and its skin tone at the cut")
            << QString(7, u'x') + u"\U0001F44D\U0001F3FDz"_s << QString(7, u'x') + u'…';
        QTest::newRow("a flag at the cut")
            << QString(7, u'x') + u"\U0001F1EB\U0001F1F7z"_s << QString(7, u'x') + u'…';
        // What the kept part opened is closed before the "…", which then draws at the end.
        QTest::newRow("a cut inside an embedding")
            << u"ab\u202B\u05D0\u05D1\u05D2\u05D3\u05D4\u05D5\u05D6\u202C end"_s
            << u"ab\u202B\u05D0\u05D1\u05D2\u05D3\u05D4\u05D5\u202C…"_s;
        QTest::newRow("a cut inside an embedding inside an isolate")
            << u"a\u2067b\u202Acdefghij\u202C\u2069"_s << u"a\u2067b\u202Acdefg\u202C\u2069…"_s;
        // The text's own unpaired controls are left out: they would reorder what follows.
        QTest::newRow("closers without openers") << u"a\u202Cb\u2069c"_s << u"abc"_s;
        QTest::newRow("an override never closed") << u"\u202Eexe.txt"_s << u"exe.txt"_s;
        QTest::newRow("an override a line ends") << u"\u202Ea\nb\u202C"_s << u"a\nb"_s;
        QTest::newRow("paired controls stay")
            << u"a\u202Bb\u202Cc\u2066d\u2069"_s << u"a\u202Bb\u202Cc\u2066d\u2069"_s;
        QTest::newRow("noncharacters show as replacements")
            << u"a\uFDD0b\uFFFE\U0001FFFF"_s << u"a\uFFFDb\uFFFD\uFFFD"_s;
    }
    void shownPartIsTheBeginning()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(OutsideText::shownPart(text, 10, 2), shown);
        // A name in our sentence keeps what the cut closed.
        QCOMPARE(OutsideText::sentence(u"Delete %1?"_s, OutsideText::shownPart(text, 10, 2)),
            u"Delete "_s + OutsideText::isolated(shown) + u'?');
    }

    // A noncharacter in a name breaks no sentence of ours, nor its tooltip, onto another line.
    void aNoncharacterShowsAsAReplacementEverywhere()
    {
        const Outside name(u"Shop\uFDD0front\uFDEF"_s + QString::fromUcs4(U"\U0010FFFE"));
        QCOMPARE(OutsideText::sentence(u"Delete %1?"_s, name),
            u"Delete \u2068Shop\uFFFDfront\uFFFD\uFFFD\u2069?"_s);
        QCOMPARE(name.shown(), u"Shop\uFFFDfront\uFFFD\uFFFD"_s);
        QCOMPARE(OutsideText::elided(name.wire(), 100), name.shown());
        QVERIFY(name.toolTip().text().contains(u"Shop\uFFFDfront\uFFFD\uFFFD"_s));
        QCOMPARE(OutsideText::isolated(u"a\uFDD1"_s), u"\u2068a\uFFFD\u2069"_s);
    }

    // Over random mixes of marks, breaks, direction controls and noncharacters, at random limits:
    // a shown form has no more lines than it may, pairs every direction control it keeps on its
    // line, holds no noncharacter and draws its "…" at its end.
    void everyShownFormKeepsItsBoundsOverRandomText()
    {
        using namespace BoundedTextTest;
        const QStringList pieces = { u"a"_s, u"e"_s, u"\u0301"_s, u"\r"_s, u"\n"_s, u"\r\n"_s, u"\u2028"_s,
            u"\u202A"_s, u"\u202B"_s, u"\u202E"_s, u"\u202C"_s, u"\u2066"_s, u"\u2067"_s, u"\u2068"_s,
            u"\u2069"_s, u"\u05D0"_s, u"\u0627"_s, u"1"_s, u" "_s, u"\U0001F600"_s, u"\uFDD0"_s, u"\u0915"_s,
            u"\u093F"_s };
        QRandomGenerator random(106);
        for (int round = 0; round < 4000; ++round) {
            QString text;
            for (int i = random.bounded(16); i > 0; --i)
                text += pieces[random.bounded(int(pieces.size()))];
            const qsizetype limit = 1 + random.bounded(14);
            const qsizetype lines = 1 + random.bounded(3);
            const QString shown = OutsideText::shownPart(text, limit, lines);
            const QString why
                = u"%1 at %2, %3 lines: %4"_s.arg(QString::fromLatin1(text.toUtf8().toPercentEncoding()))
                      .arg(limit)
                      .arg(lines)
                      .arg(QString::fromLatin1(shown.toUtf8().toPercentEncoding()));
            const QString kept = shown.endsWith(u'…') ? shown.chopped(1) : shown;
            QVERIFY2(unpairedIn(kept).isEmpty(), qPrintable(unpairedIn(kept) + u": "_s + why));
            QVERIFY2(!kept.contains(u'\uFDD0'), qPrintable(why));
            // A break that ends the text whole is the text's own last line.
            qsizetype breaks = 0;
            for (qsizetype i = 0; i < kept.size(); ++i)
                if ((i + 1 < kept.size() || shown.endsWith(u'…'))
                    && (kept[i] == u'\n' || kept[i] == u'\u2028'
                        || (kept[i] == u'\r' && (i + 1 == kept.size() || kept[i + 1] != u'\n'))))
                    ++breaks;
            QVERIFY2(breaks < lines, qPrintable(why));
            if (shown.endsWith(u'…') && !text.endsWith(u'…'))
                QVERIFY2(ellipsisDrawnLast(shown), qPrintable(why));
        }
    }

    // A run the line breaker may not break gets a zero-width space every unbrokenRun characters;
    // what has places to break, and the characters themselves, stay as they are.
    void shownWrappedBreaksOnlyUnbrokenRuns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("words") << u"The connection was reset before the reply ended."_s;
        QTest::newRow("a path") << u"/home/ada/projects/storefront/tests/checkout/payment.spec.ts"_s;
        QTest::newRow("a token") << u"token "_s + QString(100, u'a') + u" refused"_s;
        QTest::newRow("a letter of two units at the cut") << QString(OutsideText::unbrokenRun - 1, u'a')
                + QString::fromUcs4(U"\U0001D400") + QString(40, u'a');
        QTest::newRow("letters with their marks")
            << QString(3, u'x') + QString(30, u'e').replace(u"e"_s, u"e\u0301"_s);
        QTest::newRow("a letter with many marks at the cut") << QString(OutsideText::unbrokenRun - 1, u'a')
                + u"e"_s + QString(30, u'\u0301') + QString(40, u'a');
    }
    void shownWrappedBreaksOnlyUnbrokenRuns()
    {
        QFETCH(QString, text);
        const QString shown = OutsideText::shownWrapped(text);
        QCOMPARE(QString(shown).remove(u'\u200B'), text);
        // A break goes between two characters as the user reads them, never inside one: only
        // there does it let the line break.
        for (qsizetype i = 0; i < shown.size(); ++i) {
            if (shown[i] != u'\u200B')
                continue;
            QVERIFY(!(i > 0 && shown[i - 1].isHighSurrogate()));
            const QString before = QString(shown.first(i)).remove(u'\u200B');
            QCOMPARE(graphemeCount(before) + graphemeCount(QString(text).sliced(before.size())),
                graphemeCount(text));
        }
        for (const QString &piece : shown.split(QRegularExpression(u"[\\s\u200B/]"_s)))
            QVERIFY2(graphemeCount(piece) <= OutsideText::unbrokenRun, qPrintable(piece));
        if (!text.contains(QString(40, u'a')) && !text.contains(u'\u0301'))
            QCOMPARE(shown, text);
    }

    // The message that froze the window shows its first lines; the banner, the empty state and the
    // label keep it whole, show it whole (from its start) as their tooltip, and copy it whole.
    void theFreezingErrorShowsItsBeginningAndCopiesWhole_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("lines");
        QTest::newRow("banner") << int(BoundedTextTest::Kind::Banner) << 3;
        QTest::newRow("empty state") << int(BoundedTextTest::Kind::EmptyStateMessage)
                                     << int(OutsideText::shownLines);
        QTest::newRow("label") << int(BoundedTextTest::Kind::Label) << int(OutsideText::shownLines);
    }
    void theFreezingErrorShowsItsBeginningAndCopiesWhole()
    {
        using namespace BoundedTextTest;
        QFETCH(int, kind);
        QFETCH(int, lines);
        const QString text = frozeTheWindow();
        const Shown shown = show(Kind(kind), text);
        QVERIFY(shown.label);
        const QString label = shown.label->text();
        QVERIFY2(label.size() <= OutsideText::shownLimit, qPrintable(QString::number(label.size())));
        QVERIFY(BoundedTextTest::lines(label) <= lines);
        QVERIFY(label.endsWith(u'…'));
        QVERIFY(text.startsWith(label.chopped(1).remove(u'\u200B')));
        QCOMPARE(shown.whole, text);
        const QString tip = toolTipShown(shown.label);
        QVERIFY(tip.contains(u"TLS handshake failed:"));
        QVERIFY(tip.size() < 3 * OutsideText::toolTipLimit);
        QGuiApplication::clipboard()->clear();
        shown.label->setFocus();
        QTest::keySequence(shown.label, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
    }

    // An action's failure with that message: the alert shows the beginning, its details the whole.
    void anAlertShowsTheBeginningAndItsDetailsTheWhole()
    {
        const QString text = BoundedTextTest::frozeTheWindow();
        QWidget page;
        ActionErrorSlot slot;
        ActionErrorAlert alert(slot, &page);
        slot.show(ShownText::ours(u"Couldn't save the project"_s), Outside(text));
        QVERIFY(alert.box());
        QVERIFY(alert.box()->informativeText().size() <= OutsideText::shownLimit);
        // The details show their beginning, as far as their view lays out at once; Copy copies all.
        const QString detail = alert.box()->detailedText();
        QVERIFY2(detail.size() <= OutsideText::detailLimit, qPrintable(QString::number(detail.size())));
        QVERIFY(detail.endsWith(u'…'));
        QVERIFY(text.startsWith(detail.chopped(1)));
        QGuiApplication::clipboard()->clear();
        QTest::keySequence(alert.box(), QKeySequence::Copy);
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY(copied.startsWith(u"Couldn't save the project"_s));
        QVERIFY(copied.endsWith(text));
    }

    // A word with no place to break wraps inside the banner and the label rather than widening
    // them; the text copied is the text itself, without the breaks the label shows.
    void anUnbrokenWordWrapsInsteadOfWidening()
    {
        using namespace BoundedTextTest;
        for (const Kind kind : { Kind::Banner, Kind::EmptyStateMessage, Kind::Label }) {
            const Shown shown = show(kind, unbroken);
            QVERIFY2(
                shown.owner->minimumSizeHint().width() < 500 && shown.label->minimumSizeHint().width() < 500,
                qPrintable(QString::number(shown.label->minimumSizeHint().width())));
            QGuiApplication::clipboard()->clear();
            BoundedTextTest::pointAt(shown.label);
            shown.label->setSelection(0, 10);
            QTest::keySequence(shown.label, QKeySequence::Copy);
            QCOMPARE(QGuiApplication::clipboard()->text(), unbroken.left(10));
            shown.label->setSelection(0, int(shown.label->text().size()));
            QTest::keySequence(shown.label, QKeySequence::Copy);
            QCOMPARE(QGuiApplication::clipboard()->text(), unbroken);
        }
    }

    // An outside label's height for a width is QLabel's own whatever changed since it was last
    // asked: its text, font, margins, minimum width, wrapping, or its becoming selectable.
    void anOutsideLabelsHeightFollowsWhatChanged()
    {
        OutsideTextLabel label(
            Outside(u"Tuned on our support tickets, then on the replies our team wrote."_s));
        label.resize(300, 100);
        label.show();
        const auto same = [&label](const char *after) {
            for (const int width : { 40, 120, 300, 120, 800, 40 }) {
                const int height = label.heightForWidth(width);
                if (height != label.QLabel::heightForWidth(width))
                    return QStringLiteral("%1 at %2: %3, QLabel's %4")
                        .arg(QLatin1StringView(after))
                        .arg(width)
                        .arg(height)
                        .arg(label.QLabel::heightForWidth(width));
            }
            return QString();
        };
        QCOMPARE(same("made"), QString());
        label.setOutsideText(
            Outside(u"A much longer note that wraps onto more lines than the first one did at the same "
                    u"widths, since it goes on and on."_s));
        QCOMPARE(same("new text"), QString());
        QFont larger = label.font();
        larger.setPointSizeF(larger.pointSizeF() * 2);
        label.setFont(larger);
        QCOMPARE(same("larger font"), QString());
        label.setMargin(7);
        QCOMPARE(same("margin"), QString());
        label.setContentsMargins(3, 9, 3, 9);
        QCOMPARE(same("contents margins"), QString());
        label.setMinimumWidth(200);
        QCOMPARE(same("minimum width"), QString());
        label.setWordWrap(false);
        QCOMPARE(same("no wrapping"), QString());
        label.setWordWrap(true);
        BoundedTextTest::pointAt(&label);
        QVERIFY(label.textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(same("selectable"), QString());
    }

    // A label becomes selectable when pointed at or pressed, and copies what is selected; one
    // made not selectable stays so.
    void anOutsideLabelSelectsOncePointedAt()
    {
        const QString text = u"Tuned on our support tickets."_s;
        for (const bool press : { false, true }) {
            OutsideTextLabel label { Outside(text) };
            label.resize(300, 60);
            label.show();
            QVERIFY(QTest::qWaitForWindowExposed(&label));
            if (press)
                QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(2, label.height() / 2));
            else
                BoundedTextTest::pointAt(&label);
            QVERIFY(label.textInteractionFlags() & Qt::TextSelectableByMouse);
            label.setSelection(0, 5);
            QCOMPARE(label.selectedText(), u"Tuned"_s);
            QGuiApplication::clipboard()->clear();
            QTest::keySequence(&label, QKeySequence::Copy);
            QCOMPARE(QGuiApplication::clipboard()->text(), u"Tuned"_s);
        }
        OutsideTextLabel shown { Outside(text) };
        shown.setSelectable(false);
        shown.show();
        BoundedTextTest::pointAt(&shown);
        QTest::mousePress(&shown, Qt::LeftButton);
        QCOMPARE(shown.textInteractionFlags(), Qt::NoTextInteraction);
        QCOMPARE(shown.focusPolicy(), Qt::NoFocus);
    }

    // A long name ends in an ellipsis where it shows, with the whole name as the tooltip: a label
    // and a button of it shrink to their room, never widening their row; a short name shows whole
    // and has no tooltip of its own.
    void aLongNameShortensWithItsWholeNameInATooltip()
    {
        const QString name
            = u"Storefront checkout regression suite for the spring sale "_s + QString(200, u'x');
        QWidget row;
        auto *layout = new QHBoxLayout(&row);
        auto *label = new ElidedLabel(Outside(name).shown());
        auto *button = new NameButton(Outside(name + u" & more"_s).row());
        layout->addWidget(label, 1);
        layout->addWidget(button, 1);
        row.resize(600, 40);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QVERIFY(row.minimumSizeHint().width() < 300);
        QCOMPARE(row.width(), 600);
        QVERIFY(label->shownText().endsWith(u'…') && label->shownText().size() < name.size());
        QVERIFY(button->shownName().endsWith(u'…'));
        QCOMPARE(button->name(), name + u" & more"_s);
        QCOMPARE(button->text(), name + u" && more"_s); // no mnemonic
        for (QWidget *named : { static_cast<QWidget *>(label), static_cast<QWidget *>(button) }) {
            const QString tip = BoundedTextTest::toolTipShown(named);
            QVERIFY2(
                tip.contains(u"Storefront checkout") && tip.contains(QString(200, u'x')), qPrintable(tip));
        }
        ElidedLabel shortOne(ShownText::ours(u"Docs"_s));
        shortOne.resize(200, 20);
        shortOne.show();
        QCOMPARE(shortOne.shownText(), u"Docs"_s);
        QVERIFY(BoundedTextTest::toolTipShown(&shortOne).isEmpty());
    }

    // Given the width it asks, a name shows whole: a width measured rounded down was short of the
    // fraction of a pixel the text needs, and "production" showed as "producti…" in its row.
    void theWidthItAsksShowsTheNameWhole()
    {
        QStringList cut;
        ElidedLabel label;
        NameButton button;
        for (const QFont::Weight weight : { QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold }) {
            for (const double points : { 8.0, 9.0, 10.5, 13.0 }) {
                QFont font = label.font();
                font.setWeight(weight);
                font.setPointSizeF(points);
                label.setFont(font);
                button.setFont(font);
                for (const QString &name : { u"production"_s, u"staging"_s, u"Dev"_s, u"Seven"_s,
                         u"Quality assurance"_s, u"eu-west-1 mirror"_s, u"W"_s, u"ill"_s }) {
                    label.setText(Outside(name).row());
                    label.resize(label.sizeHint());
                    button.setName(Outside(name).row());
                    button.resize(button.sizeHint());
                    for (const QString &shown : { label.shownText(), button.shownName() })
                        if (shown != name)
                            cut.append(u"%1 at %2 pt, weight %3: %4"_s.arg(name)
                                           .arg(points)
                                           .arg(int(weight))
                                           .arg(shown));
                }
            }
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u"; "_s)));
    }

    // A name of a whole log is measured by its first line's beginning only, and shows it.
    void aNameOfAWholeLogShowsItsFirstLine()
    {
        const QString text = BoundedTextTest::frozeTheWindow();
        // Whole, as a careless page might give it: the label itself must not freeze.
        ElidedLabel label(ShownText::ours(text));
        label.resize(400, 20);
        QVERIFY(label.sizeHint().height() < 3 * label.fontMetrics().lineSpacing());
        QVERIFY(label.shownText().startsWith(u"TLS handshake failed:"));
        QVERIFY(label.shownText().endsWith(u'…'));
        QVERIFY(!label.shownText().contains(u'\n'));
    }

    // A picker asks for the same width whatever names it holds; a long chosen name is its tooltip.
    void aPickerKeepsItsWidthWhateverTheNames()
    {
        QComboBox shortNames;
        shortNames.addItems({ u"All webapps"_s, u"Shop"_s });
        fitNamePicker(&shortNames);
        QComboBox longNames;
        const QString name = u"Storefront "_s + QString(300, u'm');
        longNames.addItems({ u"All webapps"_s, name });
        fitNamePicker(&longNames);
        QCOMPARE(longNames.sizeHint().width(), shortNames.sizeHint().width());
        QVERIFY(longNames.toolTip().isEmpty());
        longNames.setCurrentIndex(1);
        QVERIFY(longNames.toolTip().contains(QString(300, u'm')));
        longNames.setCurrentIndex(0);
        QVERIFY(longNames.toolTip().isEmpty());
        // Refilled without a signal, as a page refills its pickers: the tooltip that shows is the
        // name chosen now.
        {
            const QSignalBlocker quiet(&longNames);
            longNames.setCurrentIndex(1);
        }
        QHelpEvent ask(QEvent::ToolTip, QPoint(1, 1), longNames.mapToGlobal(QPoint(1, 1)));
        QCoreApplication::sendEvent(&longNames, &ask);
        QVERIFY(longNames.toolTip().contains(QString(300, u'm')));
    }

    // A tile's title and detail and a page's title and subtitle show the beginning of the log, and
    // the tooltip more of it. Laid out whole, they held the window at each resize. A short text
    // shows whole.
    void aTileAndAPageTitleShowTheBeginningOfALog_data()
    {
        QTest::addColumn<int>("part");
        QTest::addColumn<qsizetype>("limit");
        QTest::newRow("tile title") << 1 << OutsideText::shownLimit;
        QTest::newRow("tile detail") << 2 << OutsideText::shownLimit;
        QTest::newRow("page title") << 3 << OutsideText::shownLimit;
        QTest::newRow("page subtitle") << 4 << OutsideText::shownLimit;
    }
    void aTileAndAPageTitleShowTheBeginningOfALog()
    {
        QFETCH(int, part);
        QFETCH(qsizetype, limit);
        struct Shown
        {
            std::unique_ptr<QWidget> owner;
            QLabel *label = nullptr;
            QString toolTip() const { return owner->toolTip() + label->toolTip(); }
        };
        const auto show = [part](const QString &text) {
            Shown out;
            if (part < 3) {
                StatTile::Content content { ShownText::ours(u"Plan"_s), ShownText::ours(u"12"_s),
                    ShownText::ours(u"this month"_s), {}, {}, {} };
                (part == 1 ? content.title : *content.detail) = ShownText::ours(text);
                auto *tile = new StatTile(content);
                out.owner.reset(tile);
                out.label = part == 2 ? tile->detailLabel() : tile->findChildren<QLabel *>().at(1);
            } else {
                auto *frame = new PageFrame(ShownText::ours(u"Runs"_s), {});
                part == 3 ? frame->setTitle(ShownText::ours(text))
                          : frame->setSubtitle(ShownText::ours(text));
                out.owner.reset(frame);
                out.label = part == 3 ? frame->titleLabel() : frame->subtitleLabel();
            }
            out.owner->resize(400, 300);
            out.owner->show();
            return out;
        };
        const QString text = BoundedTextTest::frozeTheWindow();
        const Shown shown = show(text);
        const QString label = shown.label->text();
        QVERIFY2(label.size() <= limit, qPrintable(QString::number(label.size())));
        QVERIFY2(label.endsWith(u'…') && text.startsWith(label.chopped(1)), qPrintable(label.left(100)));
        // The name's isolates aside, one for each of its lines.
        const QString toolTip = QString(shown.toolTip()).remove(u'\u2068').remove(u'\u2069');
        QVERIFY2(toolTip.contains(u"TLS handshake failed:\n-----BEGIN"_s)
                || toolTip.contains(u"TLS handshake failed:<br>"_s),
            qPrintable(shown.toolTip().left(200)));
        const Shown shortOne = show(u"Storefront"_s);
        QCOMPARE(shortOne.label->text(), u"Storefront"_s);
        QVERIFY(!shortOne.toolTip().contains(u"Storefront") || part < 3);
    }

    // A cell holding the whole log is about as tall as the first lines a label shows of it (some
    // wrap), not as its 24,000 lines.
    void aCellShowsTheBeginningOfItsText()
    {
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), BoundedTextTest::frozeTheWindow());
        QTableView table;
        table.setWordWrap(true);
        table.setModel(&model);
        table.setColumnWidth(0, 560);
        table.resize(600, 400);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        const int line = table.fontMetrics().lineSpacing();
        const QAbstractItemView *view = &table;
        QVERIFY2(view->sizeHintForRow(0) <= 2 * (OutsideText::shownLines + 2) * line,
            qPrintable(QString::number(view->sizeHintForRow(0))));
    }
};

PELORIN_TEST(tst_BoundedText)

#include "tst_BoundedText.moc"
