/*
 * Sizes a plain text field by its line count and turns a plain Return into submitted(), leaving
 * the text in place for the signal's receiver.
 */
#include "Widgets/AgentComposer.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextBlock>

namespace Pelorin {

AgentComposer::AgentComposer(int maxLines, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_maxLines(maxLines)
{
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
        [this] { updateGeometry(); });
}

QSize AgentComposer::sizeHint() const
{
    // The plain-text layout gives its height in lines, not pixels: with m_maxLines 6, nine lines
    // count as 6 and an empty text as 1. std::clamp needs m_maxLines to be at least 1.
    const int lines = std::clamp(int(document()->documentLayout()->documentSize().height()), 1, m_maxLines);
    const int height = fontMetrics().lineSpacing() * lines + int(document()->documentMargin() * 2) + 2;
    return { 200, height };
}

void AgentComposer::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !m_composing) {
        if (event->modifiers() & (Qt::AltModifier | Qt::ShiftModifier)) {
            textCursor().insertText(QStringLiteral("\n"));
            return;
        }
        // Ctrl+Return is neither a break nor a submit here and goes on to the base class.
        if (!(event->modifiers() & Qt::ControlModifier)) {
            Q_EMIT submitted();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void AgentComposer::inputMethodEvent(QInputMethodEvent *event)
{
    // The event that commits a composition carries no preedit text, so it clears the flag.
    m_composing = !event->preeditString().isEmpty();
    QPlainTextEdit::inputMethodEvent(event);
}

} // namespace Pelorin

#include "moc_AgentComposer.cpp"
