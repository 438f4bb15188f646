#pragma once
// Unsaved work of the workflow editors, kept in memory for the life of the process (never on
// disk): the document of every editor left with unsaved edits and the unapplied JSON-tab text, by
// editor key (the document's "id" as text, else the seed's id), and the quit hook of the editor
// that registered last. The quit prompt reads unsavedTitles() and the hook. Main thread only.
#include "Shared/JSONValue.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace Pelorin {

class WFEditorDrafts
{
public:
    // The open editor's hook: the closures read its state when called, not when registered, and
    // answer false once the editor is gone.
    struct Open
    {
        QString title; // the editor's title when it registered
        std::function<bool()> isDirty;
        std::function<QCoro::Task<bool>()> save; // true only when the document was written
    };

    static QHash<QString, JSONValue> &docs();
    static QHash<QString, QString> &jsonText();
    static std::optional<QString> &openId();
    // The hook, or null when no editor registered (or it left).
    static Open *open();
    static void setOpen(QString key, Open hook);
    static void clearOpen();

    // The open editor's title first when it is dirty now, then the name (else the key) of every
    // stored document, then the keys of JSON texts without a document; the open editor's own
    // entries never count.
    static QStringList unsavedTitles();
    // Forgets everything (tests).
    static void reset();
};

} // namespace Pelorin
