#include "Widgets/ConsoleTextView.h"

#include "Shared/LocalTools.h"
#include "Widgets/Theme.h"

#include <QFontDatabase>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>

namespace Pelorin {

namespace {

const QString trimmedMarker = QStringLiteral("\u2026 (earlier output trimmed)\n");
constexpr QChar esc(0x1b);

// The last `limit` user-perceived characters of `text`.
QString lastGraphemes(const QString &text, int limit)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    for (int i = 0; i < limit && finder.position() > 0; ++i)
        finder.toPreviousBoundary();
    return text.mid(finder.position());
}

// Whether the escape at `at` could still become a sequence the stripper removes, once more output
// follows: the text after it is the beginning of one, not a whole one nor something else.
bool isOpenSequence(QStringView text, qsizetype at)
{
    qsizetype i = at + 1;
    if (i == text.size())
        return true;
    if (text[i] == u'[') {
        ++i;
        while (i < text.size() && (text[i].isDigit() || text[i] == u';' || text[i] == u'?'))
            ++i;
        while (i < text.size() && text[i] >= u' ' && text[i] <= u'/')
            ++i;
        return i == text.size();
    }
    if (text[i] == u']') {
        while (i < text.size() && text[i] != QChar(0x07) && text[i] != esc)
            ++i;
        return i == text.size() || (text[i] == esc && i + 1 == text.size());
    }
    return false;
}

// Where stripping must start again when `text` grows, searching no further back than `from`: the
// open sequence at its end, or its end when nothing is open. The start of an open window title
// wins over the escape that may turn out to end it.
qsizetype resumePoint(QStringView text, qsizetype from)
{
    const qsizetype found = text.sliced(from).lastIndexOf(esc);
    if (found < 0 || !isOpenSequence(text, from + found))
        return text.size();
    const qsizetype last = from + found;
    if (last + 1 == text.size() && last > from) {
        const qsizetype before = text.sliced(from, last - from).lastIndexOf(esc);
        if (before >= 0 && isOpenSequence(text.first(last), from + before))
            return from + before;
    }
    return last;
}

// Positions `text[from, to)` takes in the document, which keeps "\r\n" as one line break.
qsizetype documentLength(const QString &text, qsizetype from, qsizetype to)
{
    qsizetype length = to - from;
    for (qsizetype i = std::max<qsizetype>(from, 1); i < to; ++i) {
        if (text[i] == u'\n' && text[i - 1] == u'\r')
            --length;
    }
    return length;
}

// The boundary `count` characters after the boundary `from`, looking no further than the
// boundary `to`. Reads a window that grows as needed, not the whole text.
qsizetype advance(const QString &text, qsizetype from, qsizetype count, qsizetype to)
{
    for (qsizetype window = count + 64;; window *= 2) {
        const qsizetype end = std::min(to, from + window);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData() + from, end - from);
        for (qsizetype n = 0; n < count;) {
            const qsizetype p = finder.toNextBoundary();
            // The window's end is a boundary only when it is the text's.
            if (p < 0 || (from + p == end && end < to))
                break;
            if (++n == count)
                return from + p;
        }
        if (end == to)
            return to;
    }
}

} // namespace

QString ConsoleTextView::strip(const QString &raw, LineState &state)
{
    const QString stripped = LocalTools::stripANSI(raw);
    QString out;
    out.reserve(std::min(stripped.size(), lineLimit + 1));
    for (qsizetype i = 0; i < stripped.size();) {
        const QChar c = stripped[i];
        // The breaks the document starts a block at; "\r\n" is one.
        if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator) {
            out += c;
            state = {};
            ++i;
            continue;
        }
        const qsizetype units
            = c.isHighSurrogate() && i + 1 < stripped.size() && stripped[i + 1].isLowSurrogate() ? 2 : 1;
        if (state.cut) {
            // The rest of a cut line: up to its break, found at once rather than a unit at a time.
            qsizetype next = i;
            while (next < stripped.size() && stripped[next] != u'\n' && stripped[next] != u'\r'
                && stripped[next] != QChar::ParagraphSeparator)
                ++next;
            i = next;
            continue;
        }
        if (state.length + units > lineLimit) {
            out += u'…';
            state.cut = true;
            continue;
        }
        // U+FDD0 and U+FDD1 begin and end a frame in a document: a line of output would split there.
        if (c == QChar(0xFDD0) || c == QChar(0xFDD1))
            out += QChar::ReplacementCharacter;
        else
            out += QStringView(stripped).sliced(i, units);
        state.length += units;
        i += units;
    }
    return out;
}

ConsoleTextView::ConsoleTextView(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(font().pointSizeF() * 0.85);
    setFont(mono);
    setViewportMargins(6, 8, 6, 8);
    showAll(QString());
    // The text colour is set on the palette, which a scheme change would otherwise leave behind.
    connect(&Theme::instance(), &Theme::schemeChanged, this, [this] { setTextColor(m_showsEmpty); });
}

void ConsoleTextView::setEmptyText(const QString &text)
{
    m_emptyText = text;
    showAll(m_raw);
}

void ConsoleTextView::setLimit(int limit)
{
    m_limit = std::max(0, limit);
    showAll(m_raw);
}

QString ConsoleTextView::shownText(const QString &text, const QString &emptyText, int limit)
{
    LineState state;
    QString shown = text.isEmpty() ? emptyText : strip(text, state);
    // Counting graphemes is only needed when the code units could exceed the limit.
    if (shown.size() > limit) {
        const QString tail = lastGraphemes(shown, limit);
        if (tail.size() < shown.size())
            shown = trimmedMarker + tail;
    }
    return shown;
}

void ConsoleTextView::setText(const QString &text, qsizetype droppedFront)
{
    if (droppedFront > 0 && !dropFront(text, droppedFront)) {
        showAll(text);
        return;
    }
    const bool grows
        = m_incremental && !text.isEmpty() && text.size() >= m_raw.size() && text.startsWith(m_raw);
    if (grows && text.size() == m_raw.size())
        return;
    if (!grows || !showGrowth(text))
        showAll(text);
}

void ConsoleTextView::setTextColor(bool empty)
{
    const QColor color = empty ? Theme::secondaryLabel() : Theme::primaryLabel();
    if (palette().color(QPalette::Text) == color)
        return;
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

// The whole text again: the first output, a restart, a new limit, the empty text.
void ConsoleTextView::showAll(const QString &text)
{
    QScrollBar *bar = verticalScrollBar();
    const bool atEnd = bar->value() >= bar->maximum() - 24 / std::max(1, fontMetrics().lineSpacing());
    m_raw = text;
    m_incremental = false;
    QString shown;
    if (text.isEmpty()) {
        shown = shownText(text, m_emptyText, m_limit);
        if (m_showsEmpty && shown == m_shownEmpty && !document()->isEmpty())
            return;
        m_showsEmpty = true;
        m_shownEmpty = shown;
    } else {
        m_showsEmpty = false;
        m_shownEmpty.clear();
        m_resume = resumePoint(text, 0);
        m_resumeState = {};
        m_stripped = strip(text.left(m_resume), m_resumeState);
        m_strippedResume = m_stripped.size();
        LineState state = m_resumeState;
        m_stripped += strip(text.mid(m_resume), state);
        // Back from the end over at most `limit` characters; the anchor is the first boundary met
        // that new output cannot move.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_stripped);
        finder.toEnd();
        qsizetype count = 0;
        std::optional<std::pair<qsizetype, qsizetype>> anchor; // position, characters after it
        while (count < m_limit && finder.position() > 0) {
            finder.toPreviousBoundary();
            ++count;
            if (!anchor && finder.position() < m_strippedResume)
                anchor = { finder.position(), count };
        }
        m_tail = finder.position();
        if (!anchor || anchor->first < m_tail)
            anchor = { m_tail, count };
        m_anchor = anchor->first;
        m_tailToAnchor = count - anchor->second;
        m_incremental = m_anchor < m_strippedResume || m_anchor == 0;
        shown = m_tail > 0 ? trimmedMarker + m_stripped.mid(m_tail) : m_stripped;
    }
    setTextColor(text.isEmpty());
    setPlainText(shown);
    if (atEnd)
        bar->setValue(bar->maximum());
}

// The owner cut `count` units from the front: drop their stripped form when it all lies before the
// shown tail, so that what is shown, and where counting resumes, stay as they were.
bool ConsoleTextView::dropFront(const QString &text, qsizetype count)
{
    if (!m_incremental || count > m_resume || !QStringView(text).startsWith(QStringView(m_raw).mid(count)))
        return false;
    LineState state;
    const qsizetype stripped = strip(m_raw.left(count), state).size();
    if (stripped >= m_tail || stripped > m_anchor)
        return false;
    m_raw.remove(0, count);
    m_stripped.remove(0, stripped);
    m_resume -= count;
    m_strippedResume -= stripped;
    m_tail -= stripped;
    m_anchor -= stripped;
    return true;
}

// The output grew: strip what is new, append it and drop from the front what no longer fits.
// False when that cannot be done in place; the caller then shows everything again.
bool ConsoleTextView::showGrowth(const QString &text)
{
    const qsizetype stable = m_strippedResume;
    LineState freshState = m_resumeState;
    const QString fresh = strip(text.mid(m_resume), freshState);
    const qsizetype resume = resumePoint(text, m_resume);
    LineState resumeState = m_resumeState;
    const qsizetype strippedResume
        = stable + strip(text.mid(m_resume, resume - m_resume), resumeState).size();

    // In place: a failure below shows everything again, which sets all of it anew.
    const qsizetype unstableLength = documentLength(m_stripped, stable, m_stripped.size());
    QString &stripped = m_stripped;
    stripped.truncate(stable);
    stripped += fresh;

    // Count the characters from the anchor on, remembering each boundary.
    QList<qsizetype> boundaries { m_anchor };
    {
        QTextBoundaryFinder finder(
            QTextBoundaryFinder::Grapheme, stripped.constData() + m_anchor, stripped.size() - m_anchor);
        for (qsizetype p = finder.toNextBoundary(); p >= 0; p = finder.toNextBoundary())
            boundaries.append(m_anchor + p);
    }
    const qsizetype total = m_tailToAnchor + boundaries.size() - 1;
    if (m_tail > 0 && total < m_limit)
        return false; // the kept text would reach further back
    const qsizetype drop = std::max<qsizetype>(0, total - m_limit);
    qsizetype tail = m_tail;
    if (drop > 0) {
        tail = drop <= m_tailToAnchor ? advance(stripped, m_tail, drop, m_anchor)
                                      : boundaries.at(drop - m_tailToAnchor);
    }
    if (tail >= stable)
        return false; // nothing shown survives

    QScrollBar *bar = verticalScrollBar();
    const bool atEnd = bar->value() >= bar->maximum() - 24 / std::max(1, fontMetrics().lineSpacing());
    // Two edits, one at each end: a single edit block would report one change spanning the whole
    // document, and the layout then drops the line layout of every block in between.
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    if (unstableLength > 0) {
        // Positions, not cursor moves: a move steps over a whole user-perceived character.
        const int end = document()->characterCount() - 1;
        cursor.setPosition(end - int(unstableLength));
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.movePosition(QTextCursor::End);
    // A line break split across updates: the document joined "\r" and "\n" into one.
    const bool joined = stable > m_tail && stripped[stable - 1] == u'\r' && fresh.startsWith(u'\n');
    cursor.insertText(QStringView(fresh).mid(joined ? 1 : 0).toString());
    cursor.endEditBlock();
    if (tail > m_tail) {
        cursor.beginEditBlock();
        if (m_tail == 0) {
            cursor.setPosition(0);
            cursor.insertText(trimmedMarker);
        }
        cursor.setPosition(int(trimmedMarker.size()));
        cursor.setPosition(
            int(trimmedMarker.size() + documentLength(stripped, m_tail, tail)), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.endEditBlock();
    }

    // The new anchor: the last boundary counted that later output cannot move.
    qsizetype j = boundaries.size() - 1;
    while (j > 0 && boundaries.at(j) >= strippedResume)
        --j;
    const qsizetype anchorCount = m_tailToAnchor + j - drop; // characters from the new tail
    m_anchor = anchorCount >= 0 ? boundaries.at(j) : tail;
    m_tailToAnchor = std::max<qsizetype>(0, anchorCount);
    m_tail = tail;
    m_resume = resume;
    m_strippedResume = strippedResume;
    m_resumeState = resumeState;
    m_raw = text;
    m_incremental = m_anchor < m_strippedResume || m_anchor == 0;
    if (atEnd)
        bar->setValue(bar->maximum());
    return true;
}

} // namespace Pelorin

#include "moc_ConsoleTextView.cpp"
