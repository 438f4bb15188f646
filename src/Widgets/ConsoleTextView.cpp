#include "Widgets/ConsoleTextView.h"

#include "Shared/LocalTools.h"
#include "Widgets/Theme.h"

#include <QFontDatabase>
#include <QScrollBar>
#include <QTextBoundaryFinder>

namespace Pelorin {

namespace {

const QString trimmedMarker = QStringLiteral("\u2026 (earlier output trimmed)\n");

// The last `limit` user-perceived characters of `text`.
QString lastGraphemes(const QString &text, int limit)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    for (int i = 0; i < limit && finder.position() > 0; ++i)
        finder.toPreviousBoundary();
    return text.mid(finder.position());
}

} // namespace

ConsoleTextView::ConsoleTextView(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(font().pointSizeF() * 0.85);
    setFont(mono);
    setViewportMargins(6, 8, 6, 8);
    setText(QString());
}

void ConsoleTextView::setEmptyText(const QString &text)
{
    m_emptyText = text;
    setText(m_raw);
}

void ConsoleTextView::setLimit(int limit)
{
    m_limit = std::max(0, limit);
    setText(m_raw);
}

QString ConsoleTextView::shownText(const QString &text, const QString &emptyText, int limit)
{
    QString shown = text.isEmpty() ? emptyText : LocalTools::stripANSI(text);
    // Counting graphemes is only needed when the code units could exceed the limit.
    if (shown.size() > limit) {
        const QString tail = lastGraphemes(shown, limit);
        if (tail.size() < shown.size())
            shown = trimmedMarker + tail;
    }
    return shown;
}

void ConsoleTextView::setText(const QString &text)
{
    m_raw = text;
    const QString shown = shownText(text, m_emptyText, m_limit);
    if (shown == m_shown && !document()->isEmpty())
        return;
    QScrollBar *bar = verticalScrollBar();
    const bool atEnd = bar->value() >= bar->maximum() - 24 / std::max(1, fontMetrics().lineSpacing());
    QPalette p = palette();
    p.setColor(QPalette::Text, text.isEmpty() ? Theme::secondaryLabel() : Theme::primaryLabel());
    setPalette(p);
    if (!m_shown.isEmpty() && !text.isEmpty() && shown.startsWith(m_shown)) {
        QTextCursor cursor(document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(shown.mid(m_shown.size()));
    } else {
        setPlainText(shown);
    }
    m_shown = shown;
    if (atEnd)
        bar->setValue(bar->maximum());
}

} // namespace Pelorin
