#pragma once
// The undo history of one editor: a QUndoStack whose commands each hold one whole document and
// swap it with the editor's on undo and on redo, so undo and redo alternate through one flip under
// one name. Quick edits of one thing (the same coalescing key within 1.5 s of the last one, on the
// injected clock) join the entry they follow; a keyless edit, a flip, or another key closes it.
// The stack is never merged, grouped, limited or cleared. Main thread.
#include "Shared/Clock.h"
#include "Shared/JSONValue.h"

#include <QString>
#include <QUndoStack>
#include <functional>
#include <optional>

namespace Pelorin {

class WFEditorUndo
{
public:
    static constexpr qint64 CoalesceMs = 1500;

    explicit WFEditorUndo(Clock &clock, QObject *stackParent = nullptr);

    // Puts a document into the editor / reads it. Set by the editor once.
    std::function<void(const JSONValue &)> apply;
    std::function<JSONValue()> current;

    QUndoStack *stack() const { return m_stack; }
    // A change from `old` is about to be stored: joins the open entry or pushes a new one.
    void registerChange(const JSONValue &old, const QString &name, const std::optional<QString> &coalesceKey);
    // Puts `document` into the editor and returns the document it replaced.
    JSONValue flip(const JSONValue &document);

    std::optional<QString> lastKey() const { return m_lastKey; }

private:
    Clock &m_clock;
    QUndoStack *m_stack;
    std::optional<QString> m_lastKey;
    std::optional<qint64> m_lastAt; // monotonic; none: the distant past
};

} // namespace Pelorin
