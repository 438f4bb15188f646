#include "WFEditorUndo.h"

#include <QUndoCommand>

namespace Pelorin {

namespace {

// Holds the document to go back to; each undo or redo swaps it with the editor's. The push's own
// redo() finds the change already made and does nothing.
class WFEditorUndoCommand final : public QUndoCommand
{
public:
    WFEditorUndoCommand(WFEditorUndo &undo, JSONValue document, const QString &name)
        : QUndoCommand(name)
        , m_undo(undo)
        , m_document(std::move(document))
    { }
    void undo() override { m_document = m_undo.flip(m_document); }
    void redo() override
    {
        if (m_first) {
            m_first = false;
            return;
        }
        m_document = m_undo.flip(m_document);
    }

private:
    WFEditorUndo &m_undo;
    JSONValue m_document;
    bool m_first = true;
};

} // namespace

WFEditorUndo::WFEditorUndo(Clock &clock, QObject *stackParent)
    : m_clock(clock)
    , m_stack(new QUndoStack(stackParent))
{ }

void WFEditorUndo::registerChange(
    const JSONValue &old, const QString &name, const std::optional<QString> &coalesceKey)
{
    const qint64 now = m_clock.monotonicMs();
    // A clock set back counts as within the window.
    if (coalesceKey && coalesceKey == m_lastKey && m_lastAt && now - *m_lastAt < CoalesceMs) {
        m_lastAt = now;
        return;
    }
    m_lastKey = coalesceKey;
    m_lastAt = now;
    m_stack->push(new WFEditorUndoCommand(*this, old, name));
}

JSONValue WFEditorUndo::flip(const JSONValue &document)
{
    const JSONValue back = current ? current() : JSONValue();
    m_lastKey.reset();
    m_lastAt = m_clock.monotonicMs();
    if (apply)
        apply(document);
    return back;
}

} // namespace Pelorin
