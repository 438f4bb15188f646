#pragma once
// Unsaved work of the workflow editors of one runner account, kept in memory (never on disk) in the
// account's owner (RunnerAuth::account(), a written store): the document of every editor left with
// unsaved edits and the unapplied JSON-tab text, by editor key (the document's "id" as text, else
// the seed's id), and the quit hook of the editor that registered last. They come back when the
// same account signs in again and never reach another one. An editor takes its account's drafts
// when it is made and writes back there, whoever signs in meanwhile. The quit prompt reads the
// current account's unsavedTitles() and hook. Main thread only.
#include "Shared/JSONValue.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace Pelorin {

class RunnerAuth;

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

    // The drafts of the runner account signed in now (or signed in last, while nobody is).
    static std::shared_ptr<WFEditorDrafts> of(RunnerAuth &auth);

    QHash<QString, JSONValue> &docs() { return m_docs; }
    QHash<QString, QString> &jsonText() { return m_jsonText; }
    const std::optional<QString> &openId() const { return m_openId; }
    // The hook, or null when no editor registered (or it left).
    Open *open() { return m_open ? &*m_open : nullptr; }
    void setOpen(QString key, Open hook);
    void clearOpen();

    // The open editor's title first when it is dirty now, then the name (else the key) of every
    // stored document, then the keys of JSON texts without a document; the open editor's own
    // entries never count.
    QStringList unsavedTitles();
    // Forgets everything.
    void reset();

private:
    QHash<QString, JSONValue> m_docs;
    QHash<QString, QString> m_jsonText;
    std::optional<QString> m_openId;
    std::optional<Open> m_open;
};

} // namespace Pelorin
