#include "OutsideTextWalk.h"

#include "App/RootView.h"
#include "AppModel/AppModel.h"
#include "AppModel/SidebarItem.h"
#include "Approvals/ConfirmationsModifiers.h"
#include "Approvals/DesktopConfirmation.h"
#include "Approvals/DesktopConfirmationCenter.h"
#include "Approvals/WorkflowConfirmationCenter.h"
#include "EventSteps.h"
#include "LayoutChecks.h"
#include "PostedEvents.h"
#include "Settings/SettingsPane.h"
#include "WalkPlaces.h"
#include "Widgets/CommandConfirmation.h"
#include "Widgets/Labels.h"
#include "Widgets/SheetPresenter.h"
#include "Widgets/Theme.h"
#include "Workflows/WorkflowEvents.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolButton>

#include <unicode/ubidi.h>

#include <algorithm>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace OutsideTextWalkTest {

namespace {

// A step of ours longer than this freezes the window. The sanitizers' build, unoptimised and
// instrumented, runs the same step about seven times slower (one under 50 ms took 332): there the normal
// build's limit, scaled, with room for a loaded machine. An unoptimised build without them runs ours
// about three times slower (52 ms took 145).
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 stepLimitNs = 800'000'000;
#elif !defined(__OPTIMIZE__)
constexpr qint64 stepLimitNs = 300'000'000;
#else
constexpr qint64 stepLimitNs = 100'000'000;
#endif
// A label holding more than this shows an outside text unbounded.
constexpr qsizetype labelLimit = 100'000;
const QList<QSize> sizes { QSize(1280, 820), QSize(960, 619) };

// ---- What is planted --------------------------------------------------------------------------

// Where a planted text came from: the string it was in and the order of that string in its reply.
struct Origin
{
    QString value;
    QString route;
    int index = -1;
    bool markup = true; // the plant holds the markup (each kind alone holds one)
};

struct Plants
{
    QHash<int, Origin> bySerial;
    QHash<std::pair<QString, int>, int> serialOf;
    int next = 0;
    // The reply being rewritten and the count of its strings so far.
    QString route;
    int index = 0;
    // Strings served as 1 MB: their route and order in the reply.
    QSet<std::pair<QString, int>> huge;
    qsizetype hugeServed = 0;
};

Plants &plants()
{
    static Plants all;
    return all;
}

// Tells the plant apart in what is shown: letters and digits only, which no formatter changes.
const QRegularExpression &serialMark()
{
    static const QRegularExpression mark(u"zq(\\d+)q"_s);
    return mark;
}
const QString endMark = u"ZQE"_s;

// Every hostile kind after the marker, then the end mark: markup, an image and a link to local
// files, a comment that hides what follows; a close of an isolate, then an override left open
// ("evil" would read "live"); tag characters, which draw nothing; a noncharacter a rich text reads
// as a paragraph break; marks that join the letter before them; 300 letters without a space; and a
// run of line separators, each a line break of its own. Before the served string, a Hebrew start,
// which makes a paragraph that takes its direction from the text right to left.
// 1 MB of lines, as a certificate chain or a log pasted into an error.
const QString &hugeBlock()
{
    static const QString block = [] {
        const QString line = u"\n-----BEGIN WALK BLOCK----- "_s + QString(16, u'x');
        QString out;
        out.reserve(24'000 * line.size());
        for (int i = 0; i < 24'000; ++i)
            out += line;
        return out;
    }();
    return block;
}

const QString hebrewStart = u"\u05D0\u05D1 "_s;

QString hostile(int serial, bool huge)
{
    static const QString head = [] {
        QString out = u"<b>B</b><img src=\"file:///tmp/pelorin-walk.png\">"_s;
        out += u"\u2069\u202Eevil"_s;
        out += QString::fromUcs4(U"\U000E0072\U000E006D\U000E0020", 3);
        out += u"\uFDD0"_s;
        out += u"cafe\u0301 =\u0338"_s;
        out += QString(300, u'm');
        out += QString(40, QChar::LineSeparator);
        return out;
    }();
    static const QString tail = u"<a href=\"file:///etc\">l</a><!--"_s + endMark;
    return u"zq"_s + QString::number(serial) + u'q' + head + (huge ? hugeBlock() : QString()) + tail;
}

// Members whose strings are ids, dates or enumerated values: a page reads them, it does not show
// them as they come.
bool notText(const QString &key, const QString &value)
{
    static const QSet<QString> enumerated { u"status"_s, u"state"_s, u"severity"_s, u"level"_s, u"kind"_s,
        u"type"_s, u"role"_s, u"method"_s, u"mode"_s, u"testMode"_s, u"testKind"_s, u"liveViewMode"_s,
        u"priority"_s, u"trend"_s, u"direction"_s, u"period"_s, u"interval"_s, u"unit"_s, u"format"_s,
        u"framework"_s, u"viewport"_s, u"action"_s, u"scheme"_s, u"plan"_s, u"tier"_s, u"grade"_s,
        u"outcome"_s, u"result"_s, u"verdict"_s, u"phase"_s, u"category"_s, u"provider"_s, u"metric"_s,
        u"token"_s, u"slug"_s, u"hash"_s, u"version"_s, u"language"_s, u"locale"_s, u"timezone"_s,
        u"currency"_s, u"color"_s, u"icon"_s, u"symbol"_s, u"event"_s, u"tool"_s, u"operation"_s,
        u"environment"_s, u"range"_s, u"aggregation"_s, u"grouping"_s, u"sort"_s, u"workflowStatus"_s,
        u"runKind"_s, u"platform"_s, u"providers"_s, u"preview"_s };
    if (value.isEmpty() || key == u"id" || key.endsWith(u"Id") || key.endsWith(u"Ids") || key.endsWith(u"_id")
        || key.endsWith(u"Key") || key.endsWith(u"Prefix") || key.endsWith(u"Color") || key.endsWith(u"At")
        || key.endsWith(u"Date") || enumerated.contains(key))
        return true;
    const char16_t first = value.front().unicode();
    if (first != u'#' && (first < u'0' || first > u'9'))
        return false;
    static const QRegularExpression date(
        u"^\\d{4}-\\d{2}-\\d{2}([T ]\\d{2}:\\d{2}(:\\d{2}(\\.\\d+)?)?(Z|[+-]\\d{2}:?\\d{2})?)?$"_s);
    static const QRegularExpression colour(u"^#[0-9a-fA-F]{3,8}$"_s);
    return date.match(value).hasMatch() || colour.match(value).hasMatch();
}

QString plant(const QString &route, const QString &key, const QString &value)
{
    Plants &p = plants();
    if (route != p.route) {
        p.route = route;
        p.index = 0;
    }
    const int index = p.index++;
    if (notText(key, value))
        return value;
    const QString served = hebrewStart + value;
    // The same string of a reply served again keeps its serial.
    int &serial = p.serialOf[{ route, index }];
    if (const auto known = p.bySerial.constFind(serial);
        serial == 0 || known == p.bySerial.constEnd() || known->value != served) {
        serial = ++p.next;
        p.bySerial.insert(serial, { served, route, index });
    }
    const bool huge = p.huge.contains({ route, index });
    p.hugeServed += huge;
    return served + hostile(serial, huge);
}

// ---- What is shown ----------------------------------------------------------------------------

QString describe(const QObject *object)
{
    QString name = QString::fromLatin1(object->metaObject()->className()).remove(u"Pelorin::"_s);
    if (!object->objectName().isEmpty() && !object->objectName().startsWith(u"qt_"))
        name += u'#' + object->objectName();
    int depth = 0;
    for (const QObject *up = object->parent(); up && depth < 4; up = up->parent()) {
        const QByteArrayView cls(up->metaObject()->className());
        if (!cls.startsWith("Pelorin::"))
            continue;
        name += u" < " + QString::fromLatin1(cls).remove(u"Pelorin::"_s);
        ++depth;
    }
    return name;
}

// A text as it may be printed in a fault: its controls as codes, short.
QString quoted(const QString &text)
{
    QString out;
    for (const char32_t c : text.left(220).toUcs4()) {
        if (c < 0x20 || (c >= 0x2000 && c <= 0x206F) || (c >= 0xE0000 && c <= 0xE007F) || c == 0xFDD0)
            out += u"<U+" + QString::number(uint(c), 16).toUpper() + u'>';
        else
            out += QString::fromUcs4(&c, 1);
    }
    return u'"' + out + (text.size() > 220 ? u"…\""_s : u"\""_s);
}

bool holdsLoneSurrogate(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return true;
    }
    return false;
}

// Markup of ours planted raw, not escaped: what a rich text would take as markup.
bool holdsRawMarkup(const QString &text)
{
    return text.contains(u"<b>B</b>") || text.contains(u"<img src=");
}

struct Span
{
    qsizetype from = 0;
    qsizetype to = 0; // past the end
};

// Where each outside value lies in `text`, with the isolate around it when there is one: from the
// value's own start (the served string before the marker) or the marker, to the end mark, the
// isolate's close, past an ellipsis that cut it, or the end.
QList<Span> outsideValues(const QString &text)
{
    QList<Span> spans;
    QList<qsizetype> marks;
    for (auto it = serialMark().globalMatch(text); it.hasNext();)
        marks.append(it.next().capturedStart());
    for (qsizetype n = 0; n < marks.size(); ++n) {
        const qsizetype at = marks[n];
        const qsizetype next = n + 1 < marks.size() ? marks[n + 1] : text.size();
        const int serial = serialMark().match(text, at).captured(1).toInt();
        const QString value = plants().bySerial.value(serial).value;
        qsizetype from = at;
        if (!value.isEmpty() && at >= value.size()
            && QStringView(text).sliced(at - value.size(), value.size()) == value)
            from = at - value.size();
        const bool opened = from > 0 && text[from - 1] == u'\u2068';
        qsizetype to = text.indexOf(endMark, at);
        if (to >= 0 && to < next) {
            to += endMark.size();
        } else if (opened) {
            // The close of the isolate it is in, counting the isolates it holds.
            int depth = 0;
            to = next;
            for (qsizetype i = at; i < next; ++i) {
                const char16_t c = text[i].unicode();
                if (c >= 0x2066 && c <= 0x2068)
                    ++depth;
                else if (c == 0x2069 && depth-- == 0) {
                    to = i;
                    break;
                }
            }
        } else {
            // The ellipsis that cut it ends the value: it goes where the value's own direction
            // puts its end.
            const qsizetype cut = text.indexOf(u'…', at);
            to = cut >= 0 && cut < next ? cut + 1 : next;
        }
        if (opened)
            --from;
        if (opened && to < text.size() && text[to] == u'\u2069')
            ++to;
        spans.append({ from, to });
    }
    // Spans may meet where a served value held another; merged, they are one outside text.
    QList<Span> merged;
    for (const Span &s : std::as_const(spans)) {
        if (!merged.isEmpty() && s.from <= merged.last().to)
            merged.last().to = std::max(merged.last().to, s.to);
        else
            merged.append(s);
    }
    return merged;
}

// The bidi embedding levels of `text`, one per UTF-16 unit, with `paragraph` as ICU takes it. A
// line feed is no paragraph break here: a label painted in one piece takes it as a line separator.
QList<quint8> levelsOf(QString text, UBiDiLevel paragraph)
{
    text.replace(u'\n', QChar::LineSeparator).replace(u'\r', QChar::LineSeparator);
    QList<quint8> out(text.size(), 0);
    // A text of no right-to-left character gets its paragraph's level throughout from ICU, its
    // isolates' too: an isolated right-to-left letter at the end, which moves nothing before it,
    // makes it give the levels it would lay out.
    text += u"\u2067\u05D0\u2069"_s;
    UErrorCode error = U_ZERO_ERROR;
    UBiDi *bidi = ubidi_openSized(int32_t(text.size()), 0, &error);
    ubidi_setPara(bidi, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), paragraph,
        nullptr, &error);
    if (U_SUCCESS(error)) {
        const UBiDiLevel *levels = ubidi_getLevels(bidi, &error);
        if (U_SUCCESS(error))
            std::copy(levels, levels + out.size(), out.begin());
    }
    ubidi_close(bidi);
    return out;
}

// Whether the outside values in `text` change the embedding level of any character of ours: the
// levels of the text as shown against those of the same text with each value (and its isolate)
// in place of a plain word, in a left-to-right paragraph and in one that takes its direction from
// the text.
bool ourLevelsChange(const QString &text, const QList<Span> &values)
{
    QString without;
    QList<qsizetype> ours; // where each character of ours is, in `text` and in `without`
    QList<qsizetype> oursWithout;
    qsizetype at = 0;
    for (const Span &value : values) {
        for (qsizetype i = at; i < value.from; ++i) {
            ours.append(i);
            oursWithout.append(without.size());
            without += text[i];
        }
        without += u'x';
        at = value.to;
    }
    for (qsizetype i = at; i < text.size(); ++i) {
        ours.append(i);
        oursWithout.append(without.size());
        without += text[i];
    }
    if (ours.isEmpty())
        return false;
    for (const UBiDiLevel paragraph : { UBiDiLevel(0), UBiDiLevel(UBIDI_DEFAULT_LTR) }) {
        const QList<quint8> shown = levelsOf(text, paragraph);
        const QList<quint8> plain = levelsOf(without, paragraph);
        for (qsizetype i = 0; i < ours.size(); ++i)
            if (shown[ours[i]] != plain[oursWithout[i]])
                return true;
    }
    return false;
}

// `text` with each outside value in it as ⟪the value served⟫: our words, and where the values go.
QString ours(const QString &text, const QList<Span> &values)
{
    QString out;
    qsizetype at = 0;
    for (const Span &value : values) {
        out += QStringView(text).sliced(at, value.from - at);
        const auto mark = serialMark().match(text, value.from);
        const QString served
            = mark.hasMatch() ? plants().bySerial.value(mark.captured(1).toInt()).value : QString();
        out += u"⟪" + served + u"⟫";
        at = value.to;
    }
    return out + QStringView(text).sliced(at);
}

class Inspector
{
public:
    explicit Inspector(bool huge)
        : m_huge(huge)
    { }

    // Fault text, to the places it showed at.
    QMap<QString, QStringList> faults;
    QSet<size_t> texts;

    void fault(QString what, const QString &where)
    {
        // The same fault shows each plant's own serial: one line for them all.
        static const QRegularExpression serial(u"zq\\d+q"_s);
        what.replace(serial, u"zq…q"_s);
        QStringList &at = faults[what];
        if (!at.contains(where))
            at.append(where);
    }

    void tree(QWidget *root, const QString &where)
    {
        QList<QWidget *> widgets = root->findChildren<QWidget *>();
        widgets.prepend(root);
        for (QWidget *widget : std::as_const(widgets)) {
            if (!widget->isVisible())
                continue;
            if (!widget->toolTip().isEmpty())
                toolTip(widget->toolTip(), describe(widget) + u" tooltip", where);
            if (widget->isWindow() && !widget->windowTitle().isEmpty())
                plain(widget->windowTitle(), describe(widget) + u" title", where);
            if (auto *label = qobject_cast<QLabel *>(widget))
                this->label(label, where);
            else if (auto *button = qobject_cast<QAbstractButton *>(widget))
                plain(button->text(), describe(button), where);
            else if (auto *box = qobject_cast<QGroupBox *>(widget))
                plain(box->title(), describe(box), where);
            else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
                for (int i = 0; i < std::min(combo->count(), 40); ++i)
                    plain(combo->itemText(i), describe(combo) + u" item", where);
            } else if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
                for (int i = 0; i < tabs->count(); ++i) {
                    plain(tabs->tabText(i), describe(tabs) + u" tab", where);
                    if (!tabs->tabToolTip(i).isEmpty())
                        toolTip(tabs->tabToolTip(i), describe(tabs) + u" tab tooltip", where);
                }
            } else if (auto *edit = qobject_cast<QTextEdit *>(widget)) {
                document(edit->toPlainText(), describe(edit), where);
            } else if (auto *edit = qobject_cast<QPlainTextEdit *>(widget)) {
                plain(edit->toPlainText(), describe(edit), where);
            } else if (auto *view = qobject_cast<QAbstractItemView *>(widget);
                       view && view->model() && !qobject_cast<QHeaderView *>(view)) {
                items(view->model(), QModelIndex(), describe(view), where, 0);
            }
        }
    }

private:
    bool checked(const QString &text)
    {
        if (!text.contains(u"zq") || !serialMark().match(text).hasMatch())
            return false;
        texts.insert(qHash(text));
        return true;
    }

    // A text shown as the characters it is.
    void plain(const QString &text, const QString &what, const QString &where)
    {
        if (!checked(text))
            return;
        if (holdsLoneSurrogate(text))
            fault(what + u" cuts a character in two", where);
        if (m_huge)
            return; // the levels were checked with the short texts
        // The same text, at another size or place, has the same levels.
        if (m_levelsDone.contains(qHash(text)))
            return;
        m_levelsDone.insert(qHash(text));
        const QList<Span> values = outsideValues(text);
        if (ourLevelsChange(text, values))
            fault(what + u" lets an outside value change the direction of our words: "
                    + quoted(ours(text, values)),
                where);
    }

    void label(QLabel *label, const QString &where)
    {
        const QString text = label->text();
        if (!checked(text))
            return;
        const QString what = describe(label);
        const bool rich = label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        if (rich && holdsRawMarkup(text)) {
            fault(what + u" shows outside text as markup", where);
            return;
        }
        // An ElidedLabel keeps the whole text and paints the beginning of its first line.
        if (text.size() > labelLimit && !dynamic_cast<ElidedLabel *>(label))
            fault(
                what + u" holds a whole " + QString::number(text.size() / 1000) + u" kB outside text", where);
        plain(rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text, what, where);
    }

    void toolTip(const QString &tip, const QString &what, const QString &where)
    {
        if (!tip.contains(u"zq"))
            return;
        if (Qt::mightBeRichText(tip)) {
            if (holdsRawMarkup(tip))
                fault(what + u" shows outside text as markup", where);
            else
                plain(QTextDocumentFragment::fromHtml(tip).toPlainText(), what, where);
            return;
        }
        plain(tip, what, where);
    }

    // A document shown in an editor: taken as markup, the planted markup is gone from its text.
    void document(const QString &text, const QString &what, const QString &where)
    {
        if (!checked(text))
            return;
        for (auto it = serialMark().globalMatch(text); it.hasNext();) {
            const auto mark = it.next();
            if (plants().bySerial.value(mark.captured(1).toInt()).markup
                && !QStringView(text).sliced(mark.capturedEnd()).startsWith(u"<b>B</b>")) {
                fault(what + u" shows outside text as markup", where);
                return;
            }
        }
        plain(text, what, where);
    }

    void items(QAbstractItemModel *model, const QModelIndex &parent, const QString &what,
        const QString &where, int depth)
    {
        const int rows = std::min(model->rowCount(parent), 40);
        const int columns = std::min(model->columnCount(parent), 20);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                const QModelIndex index = model->index(row, column, parent);
                const QString cell = what + u" column " + QString::number(column);
                const QString tip = index.data(Qt::ToolTipRole).toString();
                if (!tip.isEmpty())
                    toolTip(tip, cell + u" tooltip", where);
                plain(index.data(Qt::DisplayRole).toString(), cell, where);
                if (column == 0 && depth < 2 && model->hasChildren(index))
                    items(model, index, what, where, depth + 1);
            }
        }
    }

    bool m_huge;
    QSet<size_t> m_levelsDone;
};

// ---- Widths -----------------------------------------------------------------------------------

using Test::Layout::unscrolled;

// What makes `root` wider than `room`: the widest of the texts it holds that asks for more.
QString widest(QWidget *root, int room)
{
    QWidget *found = nullptr;
    int most = room;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisible()
            || !(qobject_cast<QLabel *>(widget) || qobject_cast<QAbstractButton *>(widget)
                || qobject_cast<QComboBox *>(widget) || qobject_cast<QLineEdit *>(widget)))
            continue;
        const int least = widget->minimumSizeHint().expandedTo(widget->minimumSize()).width();
        if (least > most && widget->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored) {
            most = least;
            found = widget;
        }
    }
    if (!found)
        return {};
    QString text;
    if (auto *label = qobject_cast<QLabel *>(found))
        text = label->text();
    else if (auto *button = qobject_cast<QAbstractButton *>(found))
        text = button->text();
    else if (auto *combo = qobject_cast<QComboBox *>(found))
        text = combo->currentText();
    else if (auto *edit = qobject_cast<QLineEdit *>(found))
        text = edit->text();
    static const QRegularExpression serial(u"zq\\d+q"_s);
    text = quoted(text.left(80)).replace(serial, u"zq…q"_s);
    return u", held out by "_s + describe(found) + u" " + text + u" asking " + QString::number(most) + u" px";
}

// What of `root` lies past its column, or scrolls its column sideways; `column` in the window's
// coordinates.
QStringList widerThan(QWidget *root, QWidget *window, const QRect &column, QWidget *sheet)
{
    QStringList found;
    for (QWidget *widget : unscrolled(root)) {
        if (sheet && (widget == sheet || sheet->isAncestorOf(widget)))
            continue;
        const QRect at(widget->mapTo(window, QPoint()), widget->size());
        if (at.left() < column.left() - 1 || at.right() > column.right() + 1) {
            const auto *label = qobject_cast<QLabel *>(widget);
            found.append(describe(widget) + (label ? u" " + quoted(label->text().left(60)) : QString())
                + u" reaches past the window's edge" + widest(widget, column.width()));
            break; // its children would say so again
        }
    }
    // A board of fixed columns scrolls sideways by design: a scroll bar is a fault where a text holds
    // its page out.
    for (QScrollArea *area : root->findChildren<QScrollArea *>()) {
        if (!area->isVisible() || !area->widgetResizable() || area->horizontalScrollBar()->maximum() == 0
            || !area->widget() || (sheet && sheet->isAncestorOf(area)))
            continue;
        const QString held = widest(area->widget(), area->viewport()->width());
        if (!held.isEmpty())
            found.append(describe(area) + u" scrolls sideways" + held);
    }
    return found;
}

void layOut(Test::WalkApp &app, const QSize &size)
{
    app.view->resize(size);
    Test::handlePosted();
}

QString sizeName(const QSize &size)
{
    return QString::number(size.width()) + u" × " + QString::number(size.height());
}

// The widths of what a place shows at the window's size: the window keeps its size, the page its
// column, a sheet the window's width.
void widths(Test::WalkApp &app, const QSize &size, Inspector &inspector, const QString &where)
{
    // What the look at the texts let in (a reply that switched a pane's page) is laid out first.
    for (int round = 0; round < 8; ++round)
        QCoreApplication::sendPostedEvents();
    RootView &view = *app.view;
    if (view.width() > size.width())
        inspector.fault(u"the window is pushed to "_s + QString::number(view.width()) + u" wide", where);
    QWidget *page = app.page();
    QWidget *sheet = app.heldSheet();
    if (sheet && !sheet->isVisible())
        sheet = nullptr;
    const auto pageFaults = [&] {
        const QRect column = QRect(page->mapTo(&view, QPoint()), page->size()).intersected(view.rect());
        return widerThan(page, &view, column, sheet);
    };
    QStringList found = pageFaults();
    if (!found.isEmpty()) {
        // A reply that lands while the place is looked at changes what it shows: it is measured once
        // it is quiet, as the user sees it.
        app.settle();
        Test::handlePosted();
        page = app.page();
        found = pageFaults();
    }
    for (const QString &fault : std::as_const(found))
        inspector.fault(u"the page: "_s + fault, where);
    if (sheet) {
        // A sheet lies over the whole window, a window of its own or a part of it.
        const int room = sheet->isWindow() ? size.width() : view.width();
        if (sheet->width() > room)
            inspector.fault(
                describe(sheet) + u" is " + QString::number(sheet->width()) + u" wide" + widest(sheet, room),
                where);
        for (const QString &fault : widerThan(sheet, sheet, sheet->rect(), nullptr))
            inspector.fault(describe(sheet) + u": " + fault, where);
    }
}

QStringList grouped(const QMap<QString, QStringList> &faults)
{
    QStringList out;
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        const QStringList &at = it.value();
        out.append(it.key() + u"\n      at " + at.first()
            + (at.size() > 1 ? u" and "_s + QString::number(at.size() - 1) + u" other places" : QString()));
    }
    return out;
}

// ---- Approvals --------------------------------------------------------------------------------

// Each hostile kind alone, for the approvals that come as runner events: what an approval shows of
// a value is then told apart kind by kind. `before` goes before the served string, `text` after its
// serial mark.
struct HostileKind
{
    QString name;
    QString text;
    bool markup = false;
    bool huge = false;
    QString before;
};

const QList<HostileKind> &hostileKinds()
{
    static const QList<HostileKind> kinds {
        { u"markup"_s,
            u"<b>B</b><img src=\"file:///tmp/pelorin-walk.png\"><a href=\"file:///etc\">l</a><!--"_s, true },
        { u"an isolate's close, then an override"_s, u"\u2069\u202Eevil"_s },
        { u"tag characters"_s, QString::fromUcs4(U"\U000E0072\U000E006D\U000E0020", 3) },
        { u"a noncharacter"_s, u"\uFDD0"_s },
        { u"a Hebrew start"_s, u" ; echo \u05D2"_s, false, false, u"\u05D0\u05D1 ; "_s },
        { u"combining marks"_s, u"cafe\u0301 =\u0338"_s },
        { u"a run of line separators"_s, QString(40, QChar::LineSeparator) },
        { u"a carriage return and 60 tabs"_s, u"\r"_s + QString(60, u'\t') + u"; rm -rf ~"_s },
        { u"300 characters without a space"_s, QString(300, u'm') },
        { u"1 MB"_s, hugeBlock(), false, true },
    };
    return kinds;
}

// A string served in an approval, by its serial: as served, and whether the user approves it (a
// command, a path, an argument) or it names something (a rule, a workflow).
struct Served
{
    QString value;
    bool approved = false;
};

// `value` with every string in it planted with `kind`, but ids, dates and enumerated values; the
// strings under a member named in `approvedMembers`, at any depth, are what the user approves.
JSONValue plantedIn(const JSONValue &value, const QString &key, bool approved,
    const QSet<QString> &approvedMembers, const HostileKind &kind, QHash<int, Served> &served)
{
    switch (value.type()) {
    case JSONValue::Type::String: {
        const QString text = *value.string();
        // Who asks and the plan's hash are enumerated and an id.
        if (notText(key, text) || key == u"source" || key == u"planHash")
            return value;
        const int serial = ++plants().next;
        plants().bySerial.insert(serial, { kind.before + text, u"approval"_s, -1, kind.markup });
        const QString planted
            = kind.before + text + u"zq" + QString::number(serial) + u'q' + kind.text + endMark;
        served.insert(serial, { planted, approved });
        return JSONValue(planted);
    }
    case JSONValue::Type::Array: {
        QList<JSONValue> out;
        for (const JSONValue &element : value.elements())
            out.append(plantedIn(element, key, approved, approvedMembers, kind, served));
        return JSONValue::array(std::move(out));
    }
    case JSONValue::Type::Object: {
        QList<JSONValue::Member> out;
        for (const auto &[name, member] : value.members())
            out.append({ name,
                plantedIn(member, name, approved || approvedMembers.contains(name), approvedMembers, kind,
                    served) });
        return JSONValue::object(std::move(out));
    }
    default:
        return value;
    }
}

// The characters the walk plants that an approval shows as their code: breaks but "\n", what draws
// nothing or reorders, a noncharacter, marks that join the letter before them. Every other planted
// character (ASCII, Hebrew letters, "\n", a tab) shows as it is.
const QSet<char32_t> &shownAsCode()
{
    static const QSet<char32_t> codes { 0x000D, 0x0301, 0x0338, 0x2028, 0x2069, 0x202E, 0xFDD0, 0xE0020,
        0xE006D, 0xE0072 };
    return codes;
}

// What an approval must show of `value`, written from the characters planted in it: each code
// "⟨U+" with four or more upper-case hex digits "⟩"; "\n" and a tab as they are, or, `marked`, as
// "↵\n" and "⇥". Nothing when the value holds a character the walk has no expectation for.
std::optional<QString> expectedShown(const QString &value, bool marked)
{
    QString out;
    out.reserve(value.size());
    const QList<uint> characters = value.toUcs4();
    for (const char32_t c : characters) {
        if (c == u'\n')
            out += marked ? u"↵\n"_s : u"\n"_s;
        else if (c == u'\t')
            out += marked ? u"⇥"_s : u"\t"_s;
        else if ((c >= 0x20 && c < 0x7F) || (c >= 0x05D0 && c <= 0x05EA))
            out += QChar(char16_t(c)); // of the basic plane: one unit
        else if (shownAsCode().contains(c))
            out += u"⟨U+"_s + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0') + u'⟩';
        else
            return std::nullopt;
    }
    return out;
}

// The forms in which an approval may show a value the user approves: of the value, of the value
// with its line breaks and tabs marked (a text to type), and of the value as a JSON string (the
// parameters, the plan); each also with its line feeds taken out, as a line of steps shows it.
QStringList approvedForms(const QString &value)
{
    const auto json = [&](JSONValue::Style style) {
        const QString whole
            = QString::fromUtf8(JSONValue::array({ JSONValue(value) })
                                    .serialize(JSONValue::Format::Compact, JSONValue::KeyOrder::Sorted, style)
                                    .value_or(QByteArray()));
        return expectedShown(whole.mid(2).chopped(2), false);
    };
    QStringList forms;
    for (const std::optional<QString> &form : { expectedShown(value, false), expectedShown(value, true) }) {
        if (form)
            forms += { *form, QString(*form).remove(u'\n') };
    }
    for (const std::optional<QString> &form :
        { json(JSONValue::Style::Plain), json(JSONValue::Style::Document) })
        if (form)
            forms += *form;
    return forms;
}

// Whether `text` shows an approved value, whose serial mark is at `at`, whole in one of its `forms`
// (approvedForms()), or its beginning up to an ellipsis that cut it past the mark (`cut` then set).
bool showsExactly(const QString &text, qsizetype at, const QString &mark, const QStringList &forms, bool &cut)
{
    cut = false;
    for (const QString &form : forms) {
        const qsizetype inForm = form.indexOf(mark);
        const qsizetype start = at - inForm;
        if (inForm < 0 || start < 0)
            continue;
        qsizetype same = 0;
        while (same < form.size() && start + same < text.size() && text[start + same] == form[same])
            ++same;
        if (same == form.size())
            return true;
        if (same >= inForm + mark.size() && start + same < text.size() && text[start + same] == u'…') {
            cut = true;
            return true;
        }
    }
    return false;
}

// `text` without the direction marks of ours: the isolates around a value in our words and the
// marks that hold a command's line in run order. Any that came from outside shows as its code.
QString withoutOurMarks(QString text)
{
    text.removeIf([](QChar c) {
        return c == u'\u2068' || c == u'\u2069' || c == u'\u200E' || c == u'\u202D' || c == u'\u202C';
    });
    return text;
}

// Whether every paragraph of `document` that holds a serial mark is laid out left to right.
bool paragraphsLeftToRight(const QTextDocument *document)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        if (block.text().contains(serialMark()) && block.textDirection() != Qt::LeftToRight)
            return false;
    return true;
}

// Every value the user approves that `sheet` shows, shown exactly and left to right; the serials
// of those it showed.
void approvedShownExactly(QWidget *sheet, const QHash<int, Served> &served, Inspector &inspector,
    const QString &where, QSet<int> &shown)
{
    // A box that shows an approved value cut says so under it.
    const auto saysShortened = [](const QWidget *box) {
        for (const QLabel *line : box->parentWidget()->findChildren<QLabel *>())
            if (line->isVisible() && line->text().startsWith(u"Shortened: "_s))
                return true;
        return false;
    };
    // The forms of each value, by serial: a 1 MB value's are worked out once, not at each text.
    QHash<int, QStringList> formsOf;
    const auto forms = [&](int serial, const QString &value) -> const QStringList & {
        auto it = formsOf.find(serial);
        if (it == formsOf.end())
            it = formsOf.insert(serial, approvedForms(value));
        return *it;
    };
    // Whether `text` shows an approved value.
    const auto check = [&](const QString &shownText, const QString &what, const QWidget *box = nullptr) {
        const QString text = withoutOurMarks(shownText);
        bool approved = false;
        for (auto it = serialMark().globalMatch(text); it.hasNext();) {
            const auto match = it.next();
            const int serial = match.captured(1).toInt();
            const Served value = served.value(serial);
            if (!value.approved)
                continue;
            approved = true;
            shown.insert(serial);
            bool cut = false;
            if (forms(serial, value.value).isEmpty())
                inspector.fault(u"the walk planted a character it has no expectation for: "_s
                        + quoted(value.value.left(120)),
                    where);
            else if (!showsExactly(
                         text, match.capturedStart(), match.captured(0), forms(serial, value.value), cut))
                inspector.fault(what + u" shows what the user approves otherwise than as it is: "
                        + quoted(text.mid(std::max<qsizetype>(0, match.capturedStart() - 40), 120)) + u" for "
                        + quoted(expectedShown(value.value, false).value_or(value.value).left(120)),
                    where);
            else if (cut && box && !saysShortened(box))
                inspector.fault(what + u" cuts what the user approves and does not say so"_s, where);
        }
        return approved;
    };
    const auto leftToRight = [&](bool approved, const QTextDocument *document, const QString &what) {
        if (approved && document && !paragraphsLeftToRight(document))
            inspector.fault(what + u" lays out what the user approves right to left"_s, where);
    };
    QList<QWidget *> widgets = sheet->findChildren<QWidget *>();
    widgets.prepend(sheet);
    for (QWidget *widget : std::as_const(widgets)) {
        if (!widget->isVisible())
            continue;
        check(widget->toolTip(), describe(widget) + u" tooltip");
        if (auto *line = dynamic_cast<CommandLineLabel *>(widget)) {
            // Its lines are the command's, broken where the label wraps them.
            leftToRight(check(line->text().remove(u'\n'), describe(line)),
                line->findChild<const QTextDocument *>(), describe(line));
        } else if (auto *label = qobject_cast<QLabel *>(widget)) {
            const bool rich = label->textFormat() == Qt::RichText
                || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            const bool approved
                = check(rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text(),
                    describe(label));
            const auto *document = label->findChild<const QTextDocument *>();
            leftToRight(approved, document, describe(label));
            if (approved && !document && label->text().isRightToLeft())
                inspector.fault(describe(label) + u" lays out what the user approves right to left"_s, where);
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            check(button->text(), describe(button));
        } else if (auto *edit = qobject_cast<QPlainTextEdit *>(widget)) {
            const bool approved = check(edit->toPlainText(), describe(edit), edit);
            leftToRight(approved, edit->document(), describe(edit));
            // A box is as tall as its wrapped lines up to its most: one that scrolls shows more
            // than a line of what it holds.
            if (approved && edit->verticalScrollBar()->maximum() > 0
                && edit->viewport()->height() < 2 * edit->fontMetrics().lineSpacing())
                inspector.fault(
                    describe(edit) + u" scrolls what the user approves in a box of one line"_s, where);
        } else if (auto *edit = qobject_cast<QTextEdit *>(widget)) {
            leftToRight(check(edit->toPlainText(), describe(edit)), edit->document(), describe(edit));
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            check(edit->text(), describe(edit));
        }
    }
}

// An approval the runner asks for with an event: the event, what the approval reads of the runner
// before it shows, and the event that takes it away. "@" is the opening's number, so each opening
// is a request of its own.
struct ApprovalEvent
{
    QString name;
    QByteArray event;
    // Members whose strings (at any depth) the user approves.
    QSet<QString> approved;
    // Runner GETs, by raw path, and their answers.
    QList<std::pair<QByteArray, QByteArray>> reads;
    QByteArray withdrawn;
};

QByteArray withType(const char *type, const QByteArray &rest)
{
    return "{\"type\":\"" + QByteArray(type) + "\"," + rest;
}

// The approvals the runner pushes: each queue's request event, as the queues read it, in the shapes
// its sheet shows differently (a command, a macro whose steps are each kind of desktop action, the
// agent's own tool).
QList<ApprovalEvent> approvalEvents()
{
    const QSet<QString> desktopApproved { u"params"_s, u"summary"_s };
    const QByteArray resolved = withType(DesktopConfirmationCenter::resolvedEvent, R"("token":"walk-@"})");
    const QByteArray plan
        = R"({"next_action":{"type":"click","target_id":"c1","params":{"text":"rm -rf ~/walk",)"
          R"("path":"~/walk"}},"candidates":[{"id":"c1","label":"Save","confidence":0.9}],)"
          R"("expected_after":"The file is saved","risks":["Deletes files"]})";
    return {
        { u"the desktop confirmation of a terminal command"_s,
            withType(DesktopConfirmationCenter::requiredEvent,
                R"("token":"walk-@","action":"terminal","ruleId":"r1","ruleName":"Walk rule",)"
                R"("reason":"The rule asks first","params":{"command":"ls -la","terminalApp":"Walk Terminal"}})"),
            desktopApproved, {}, resolved },
        { u"the desktop confirmation of a macro"_s,
            withType(DesktopConfirmationCenter::requiredEvent,
                R"("token":"walk-@","action":"run-macro","ruleName":"Walk rule","params":{"name":"Walk macro",)"
                R"("steps":[{"action":"type","text":"echo walk","pressEnter":true},)"
                R"({"action":"terminal","command":"rm -rf ~/walk"},{"action":"key-press","keys":["ctrl","c"]},)"
                R"({"action":"open-app","name":"Walk App"},{"action":"click","x":"10","y":"20"}]}})"),
            desktopApproved, {}, resolved },
        { u"the desktop confirmation of an agent's tool"_s,
            withType(DesktopConfirmationCenter::requiredEvent,
                R"("token":"walk-@","source":"agent","action":"delete_files","label":"Delete files",)"
                R"("summary":"rm -rf ~/walk","ruleName":"Walk rule","params":{"path":"~/walk","recursive":true}})"),
            desktopApproved, {}, resolved },
        { u"the AI step approval"_s,
            withType(WorkflowEvents::AIConfirmationRequired,
                R"("runId":"walk-run-@","stepIndex":2,"payload":{"description":"Delete the old files",)"
                R"("risks":["Deletes files"],"planHash":"h@","plan":)"
                    + plan + "}}"),
            { u"payload"_s, u"plan"_s },
            { { "/api/runs/walk-run-@/pending-confirmations",
                  R"({"pendingConfirmations":[{"stepIndex":2,"planHash":"h@","plan":)" + plan + "}]}" },
                { "/api/runs/walk-run-@", R"({"workflowName":"Walk workflow"})" } },
            withType(WorkflowEvents::StepCompleted, R"("runId":"walk-run-@","stepIndex":2})") },
    };
}

// `text` planted with `kind`, "@" as `opening`.
QByteArray plantedText(const QByteArray &text, int opening, const QSet<QString> &approved,
    const HostileKind &kind, QHash<int, Served> &served)
{
    const QByteArray numbered = QByteArray(text).replace('@', QByteArray::number(opening));
    const JSONValue value = JSONValue::parse(numbered).value_or(JSONValue());
    return plantedIn(value, QString(), false, approved, kind, served).serialize().value_or(QByteArray());
}

} // namespace

QString Result::summary() const
{
    return QString::number(places) + u" places, " + QString::number(texts) + u" texts with outside values, "
        + QString::number(planted) + u" strings served hostile, " + QString::number(huge)
        + u" of them again as 1 MB at " + QString::number(reopened) + u" places opened again; "
        + QString::number(steps) + u" main-thread steps, the longest "
        + QString::number(double(longestNs) / 1e6, 'f', 1) + u" ms (" + longest + u')';
}

std::function<bool(const QString &)> part(int part, int parts)
{
    QStringList roots;
    for (SidebarItem item : SidebarItems::all())
        roots.append(SidebarItems::rawValue(item));
    for (SettingsPane pane : SettingsCatalog::allPanes())
        roots.append(u"settings:"_s + SettingsCatalog::rawValue(pane));
    return [roots, part, parts](const QString &root) {
        const qsizetype at = roots.indexOf(root);
        return at < 0 ? part == 0 : at % parts == part;
    };
}

QStringList walkPart(int index, int count)
{
    auto roots = part(index, count);
    if (qEnvironmentVariableIsSet("WALK_ROOTS")) {
        const QRegularExpression only(qEnvironmentVariable("WALK_ROOTS"));
        roots = [only](const QString &root) { return only.match(root).hasMatch(); };
    }
    const Result result = walk(roots);
    qInfo("%s", qPrintable(result.summary()));
    for (const QString &fault : result.faults)
        qWarning("%s", qPrintable(fault));
    return result.faults;
}

// The fakes answer on the program's thread: their work is not the program's.
bool isTheFakes(const QObject *receiver)
{
    for (const QObject *up = receiver; up; up = up->parent())
        if (up->inherits("Pelorin::Test::FakeServer"))
            return true;
    return false;
}

// What a walk found, with each main-thread step over its limit as a fault.
void summarise(Result &result, Inspector &inspector, const Inspector &large, const Test::EventSteps &steps)
{
    for (const Test::EventSteps::Step &step : steps.overLimit())
        inspector.fault(u"a main-thread step takes "_s + QString::number(double(step.ns) / 1e6, 'f', 0)
                + u" ms: " + step.what,
            step.context);
    result.faults = grouped(inspector.faults) + grouped(large.faults);
    result.texts = inspector.texts.size() + large.texts.size();
    result.steps = steps.count();
    result.longestNs = steps.longest().ns;
    result.longest = steps.longest().context + u": " + steps.longest().what;
}

Result walk(const std::function<bool(const QString &)> &roots)
{
    Result result;
    // The program's own style, which bounds what a cell draws and measures, as the program runs.
    Theme::apply(false);
    Test::WalkApp app;
    app.answerInstead = [](const QString &route, const Test::FakeRequest &,
                            const Test::FakeResponse &) -> std::optional<Test::FakeResponse> {
        // Asked first for every answer: the count of the reply's strings starts again.
        plants().route = route;
        plants().index = 0;
        return std::nullopt;
    };
    app.rewriteStrings = [](const QString &route, const QString &key, const QString &value) {
        return plant(route, key, value);
    };
    // A string of a reply served again keeps its serial: the same reply is planted the same way
    // until some of its strings are served as 1 MB.
    app.rewritesKept = true;
    if (!app.start()) {
        result.faults.append(u"the application did not start"_s);
        return result;
    }
    app.view->setMinimumSize(sizes.last());

    Test::EventSteps steps(stepLimitNs);
    steps.setContext(u"finding the places"_s);
    steps.setNotOurs(isTheFakes);

    Inspector inspector(false);
    Inspector large(true);
    // The places to open again with some of the strings they showed served as 1 MB: each widget
    // that showed a served string, by where it is in the program, once.
    struct Again
    {
        Test::WalkPlace place;
        QSet<std::pair<QString, int>> strings;
    };
    QList<Again> again;
    QSet<QString> shownLarge;
    const auto looked = [&](Inspector &at, const QString &where) {
        for (const QSize &size : sizes) {
            layOut(app, size);
            const QString here = where + u" at " + sizeName(size);
            at.tree(app.view.get(), here);
            if (QWidget *sheet = app.heldSheet())
                at.tree(sheet, here);
            widths(app, size, at, here);
        }
        layOut(app, sizes.first());
    };
    const bool verbose = qEnvironmentVariableIsSet("WALK_VERBOSE");
    QElapsedTimer clock;
    clock.start();

    Test::WalkFind find;
    find.roots = roots;
    find.visit = [&](const Test::WalkPlace &place) {
        if (verbose)
            qInfo("%lld ms: %s", qlonglong(clock.restart()), qPrintable(place.name));
        ++result.places;
        steps.setContext(place.name);
        looked(inspector, place.name);
        steps.setContext(u"finding the places after "_s + place.name);
        // 1 MB texts where the pages, panes, pinned details and sheets show them: tabs and details show
        // the same kinds of widget as their page, and each opening with 1 MB texts costs as much as a page's.
        if (place.kind == Test::WalkPlace::Kind::Tab || place.kind == Test::WalkPlace::Kind::Detail)
            return;
        Again next { place, {} };
        const auto note = [&](const QString &text, const QObject *widget) {
            if (!text.contains(u"zq"))
                return;
            const QString site = describe(widget);
            if (shownLarge.contains(site))
                return;
            for (auto it = serialMark().globalMatch(text); it.hasNext();) {
                const Origin origin = plants().bySerial.value(it.next().captured(1).toInt());
                if (origin.index < 0)
                    continue;
                next.strings.insert({ origin.route, origin.index });
                shownLarge.insert(site);
            }
        };
        for (QWidget *widget : app.shown()->findChildren<QWidget *>()) {
            if (!widget->isVisible())
                continue;
            note(widget->toolTip(), widget);
            if (auto *label = qobject_cast<QLabel *>(widget))
                note(label->text(), label);
            else if (auto *button = qobject_cast<QAbstractButton *>(widget))
                note(button->text(), button);
            else if (auto *edit = qobject_cast<QTextEdit *>(widget))
                note(edit->toPlainText(), edit);
            else if (auto *edit = qobject_cast<QPlainTextEdit *>(widget))
                note(edit->toPlainText(), edit);
            else if (auto *edit = qobject_cast<QLineEdit *>(widget))
                note(edit->text(), edit);
            else if (auto *combo = qobject_cast<QComboBox *>(widget))
                note(combo->currentText(), combo);
            else if (auto *view = qobject_cast<QAbstractItemView *>(widget); view && view->model()) {
                QAbstractItemModel *model = view->model();
                for (int column = 0; model->rowCount() > 0 && column < std::min(model->columnCount(), 20);
                     ++column) {
                    note(model->index(0, column).data(Qt::DisplayRole).toString(), view);
                    note(model->index(0, column).data(Qt::ToolTipRole).toString(), view);
                }
            }
        }
        if (!next.strings.isEmpty())
            again.append(std::move(next));
    };
    const Test::WalkPlaces found = Test::findPlaces(app, find);
    qInfo("%s", qPrintable(found.summary()));

    // Once more where a widget showed a served string first, with those strings as 1 MB: each
    // widget once, which costs a fifth of the rest of the walk.
    app.rewritesKept = false;
    for (const Again &place : std::as_const(again)) {
        if (verbose)
            qInfo("%lld ms: %s with 1 MB texts", qlonglong(clock.restart()), qPrintable(place.place.name));
        steps.setContext(place.place.name + u" with 1 MB texts");
        plants().huge = place.strings;
        if ((!app.intact() && !app.restore()) || !place.place.open() || !app.settle()) {
            // An alert found while a route's reply was still read as the shared one (its failure)
            // does not come again once the fake answers as the program reads (ReplyShapes.h).
            if (!place.place.name.contains(u" > QMessageBox via "))
                inspector.fault(u"could not be opened with 1 MB texts"_s, place.place.name);
            plants().huge.clear();
            continue;
        }
        looked(large, place.place.name + u" with 1 MB texts");
        plants().huge.clear();
    }
    app.closeSheets();

    summarise(result, inspector, large, steps);
    result.planted = app.rewrittenStrings();
    result.huge = plants().hugeServed;
    result.reopened = again.size();
    return result;
}

} // namespace OutsideTextWalkTest

namespace OutsideTextWalkTest {

static Result approvalsWalk()
{
    Result result;
    Theme::apply(false);
    Test::WalkApp app;
    // What an approval reads of the runner before it shows, planted as its event is.
    QHash<QString, QByteArray> reads;
    app.answerInstead = [&reads](const QString &route, const Test::FakeRequest &,
                            const Test::FakeResponse &) -> std::optional<Test::FakeResponse> {
        if (const auto it = reads.constFind(route); it != reads.cend())
            return Test::FakeResponse::json(*it);
        return std::nullopt;
    };
    if (!app.start()) {
        result.faults.append(u"the application did not start"_s);
        return result;
    }
    app.view->setMinimumSize(sizes.last());
    // The queues listen, and the window shows their sheets, as the launched application's do (the
    // fixture's model is not launched, its window not made by createRootView).
    AppModel &model = app.model();
    model.desktopConfirmations().start(model.approvalHost());
    model.workflowConfirmations().start(model.approvalHost());
    new DesktopConfirmationsModifier(
        app.view->sheets(), model.desktopConfirmations(), model.clock(), app.view.get());
    new WorkflowConfirmationsModifier(
        app.view->sheets(), model.workflowConfirmations(), model.approvalHost(), app.view.get());
    if (!app.settle()) {
        result.faults.append(u"the approval queues did not start"_s);
        return result;
    }

    Test::EventSteps steps(stepLimitNs);
    steps.setNotOurs(isTheFakes);
    Inspector inspector(false);
    Inspector large(true);
    SheetPresenter &sheets = app.view->sheets();
    Test::ManualClock &clock = app.f->clock;
    int opening = 0;
    for (const ApprovalEvent &approval : approvalEvents()) {
        for (const HostileKind &kind : hostileKinds()) {
            ++opening;
            const QString where = approval.name + u" with " + kind.name;
            steps.setContext(where);
            Inspector &at = &kind == &hostileKinds().last() ? large : inspector;
            QHash<int, Served> served;
            reads.clear();
            for (const auto &[path, answer] : approval.reads)
                reads.insert(
                    u"GET "_s + QString::fromUtf8(QByteArray(path).replace('@', QByteArray::number(opening))),
                    plantedText(answer, opening, approval.approved, kind, served));
            app.closeSheets();
            app.holdNext();
            app.f->pushEvent(plantedText(approval.event, opening, approval.approved, kind, served));
            const auto up = [&] {
                QDialog *sheet = sheets.current();
                return sheet && sheet->isVisible() && app.heldSheet() == sheet;
            };
            const bool came = clock.runUntil(up, 5'000, 100);
            if (!came || !app.settle()) {
                at.fault(u"does not come up"_s, where);
                continue;
            }
            ++result.places;
            result.planted += served.size();
            QWidget *sheet = app.heldSheet();
            // What the user can unfold on it: the parameters, the plan.
            for (QToolButton *toggle : sheet->findChildren<QToolButton *>())
                if (toggle->isCheckable() && toggle->isVisible() && !toggle->isChecked())
                    toggle->setChecked(true);
            for (const QSize &size : sizes) {
                layOut(app, size);
                const QString here = where + u" at " + sizeName(size);
                at.tree(app.view.get(), here);
                at.tree(sheet, here);
                widths(app, size, at, here);
            }
            layOut(app, sizes.first());
            QSet<int> shown;
            approvedShownExactly(sheet, served, at, where, shown);
            if (shown.isEmpty() && !kind.huge)
                at.fault(u"shows nothing of what the user approves"_s, where);
            // The runner takes it away.
            app.f->pushEvent(QByteArray(approval.withdrawn).replace('@', QByteArray::number(opening)));
            if (!clock.runUntil([&] { return !sheets.current(); }, 2'000, 100))
                at.fault(u"stays up once the runner took it away"_s, where);
            app.closeSheets();
        }
    }
    summarise(result, inspector, large, steps);
    return result;
}

QStringList walkApprovals()
{
    const Result result = approvalsWalk();
    qInfo("%s", qPrintable(result.summary()));
    for (const QString &fault : result.faults)
        qWarning("%s", qPrintable(fault));
    return result.faults;
}

} // namespace OutsideTextWalkTest
