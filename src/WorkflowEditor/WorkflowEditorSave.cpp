/*
 * Saves, reloads and closes the editor's document. save() takes in a pending JSON draft,
 * validates, hands the normalised document to the library and, after the wait, fits the outcome to
 * whatever was edited meanwhile. A conflict is kept in m_conflict, which conflictTitle() and
 * conflictMessage() put into words, and save(true) or reloadFromDisk() can settle it. The
 * document, its saved copy, m_origin and the drafts kept by key have to move together on these
 * paths.
 */
#include "WorkflowEditorModel.h"

#include "Shared/OutsideText.h"
#include "WFEditorDrafts.h"
#include "WFJSONEditorModel.h"
#include "Workflows/WorkflowJSON.h"

namespace Pelorin {

using namespace std::chrono_literals;

namespace {

// The pointer is taken by value, so it lives in the coroutine's frame. A hook called after the
// editor is gone gives false instead of reaching a dead object.
QCoro::Task<bool> saveHookThrough(QPointer<WorkflowEditorModel> editor)
{
    if (!editor)
        co_return false;
    co_return co_await editor->save(false);
}

} // namespace

QCoro::Task<bool> WorkflowEditorModel::save(bool force)
{
    // One save at a time: m_saving is set before the wait and cleared after it, so a second call
    // in between returns false without a message.
    if (m_saving || !m_library)
        co_return false;
    if (m_jsonDraft) {
        const auto parsed = WFJSONEditorModel::parse(*m_jsonDraft);
        if (!parsed) {
            setTab(WFEditorTab::JSON);
            // The parser's description is ours: Qt's words and a place in the text.
            setMessage(Message { ShownText::ours(QStringLiteral("Not saved — the JSON tab has a problem: ")
                                     + parsed.error() + QStringLiteral(" Fix it, or Revert it.")),
                true });
            co_return false;
        }
        // The draft goes into the document before validation, so the checks below and the library
        // see what the JSON tab holds. A draft that doesn't parse has already returned and stays
        // in place.
        store(m_doc, *parsed, QStringLiteral("Edit JSON"), std::nullopt);
        setJsonDraft(std::nullopt);
    }
    for (const WFIssue &issue : WFValidator::validate(m_doc)) {
        // Only an error that names a field and no step stops the save. Warnings and errors inside
        // a step let it go on.
        if (issue.severity == WFIssue::Severity::Error && !issue.path && issue.field) {
            setMessage(Message { issue.message.shown(), true });
            co_return false;
        }
    }

    QPointer self(this);
    m_saving = true;
    Q_EMIT stateChanged();
    // The document can be edited during the wait, and its id with it, so the document and draft
    // key to compare with and clean up are copied now.
    const JSONValue before = m_doc;
    const QString keyBefore = draftKey();
    const JSONValue normalized = WorkflowLibrary::normalized(m_doc);
    auto result = co_await m_library->save(normalized, std::nullopt, m_origin, force, m_runner);
    // With the model destroyed, no member may be touched: only the local result can still be
    // reported.
    if (!self)
        co_return result.has_value();
    m_saving = false;
    if (!result) {
        if (result.error().isConflict()) {
            m_conflict = result.error();
            Q_EMIT conflictChanged();
        } else {
            setMessage(Message {
                OutsideText::sentence(QStringLiteral("Couldn't save: %1"), result.error().errorDescription()),
                true });
        }
        Q_EMIT stateChanged();
        co_return false;
    }

    // Edits made while the save ran stay; only an id the normalisation gave is carried into them.
    JSONValue next = m_doc;
    // Untouched during the wait, the document becomes the normalised one. If a step was added
    // meanwhile and the save gave an id, the step stays and only the id is set.
    if (m_doc == before)
        next = normalized;
    else if (before["id"] != normalized["id"])
        next = wfSetting(
            m_doc.isObject() ? m_doc : JSONValue::object({}), QStringLiteral("id"), normalized["id"]);
    if (next != m_doc) {
        m_doc = next;
        ++m_docSerial;
        scheduleCheck();
        Q_EMIT documentChanged();
        Q_EMIT issuesChanged();
    }
    // The saved copy is what was written, not m_doc, so edits made during the wait still differ
    // from it.
    setSaved(normalized);
    m_origin = { normalized["id"].string(), result->stamp };
    m_isNew = false;
    m_restoredDraft = false;
    // The drafts were stored under the key in use when the save began, which a newly given id no
    // longer matches.
    m_drafts->docs().remove(keyBefore);
    m_drafts->jsonText().remove(keyBefore);
    // The next load reads the saved workflow, under its own key.
    m_draftKey = normalized["id"].string().value_or(m_seed.id);
    m_drafts->docs().remove(*m_draftKey);
    registerForQuit();
    if (result->runnerNote) {
        setMessage(Message { *result->runnerNote, true });
    } else {
        const QString version
            = result->version ? QStringLiteral(" · version %1").arg(*result->version) : QString();
        setMessage(Message { ShownText::ours(QStringLiteral("Saved%1.").arg(version)), false });
        // Read after setMessage(), so the delayed clearing is tied to the message just set.
        const quint64 serial = m_messageSerial;
        m_messageClear.start(
            [this, serial](CancellationToken cancel) { return clearMessageLater(serial, cancel); });
    }
    // Later loads read what was saved, not the document the editor was opened with.
    const WFEditorSeed reported { normalized["id"].string().value_or(m_seed.id), std::nullopt, false,
        std::nullopt };
    if (reported != m_seed) {
        m_seed = reported;
        Q_EMIT seedReported(m_seed);
    }
    Q_EMIT stateChanged();
    co_return true;
}

QCoro::Task<> WorkflowEditorModel::clearMessageLater(quint64 serial, CancellationToken cancel)
{
    QPointer self(this);
    const bool elapsed = co_await m_clock.sleep(std::chrono::milliseconds(MessageClearMs), cancel);
    if (!self || !elapsed)
        co_return;
    // Only this save's message goes; anything set since stays.
    if (serial == m_messageSerial && m_message && !m_message->isError)
        setMessage(std::nullopt);
}

ShownText WorkflowEditorModel::conflictTitle() const
{
    if (!m_conflict)
        return {};
    if (m_conflict->kind == WorkflowLibrary::SaveError::Kind::IdInUse)
        return ShownText::ours(QStringLiteral("Another workflow uses this id"));
    return OutsideText::sentence(QStringLiteral("“%1” changed on disk"), title());
}

ShownText WorkflowEditorModel::conflictMessage() const
{
    if (!m_conflict)
        return {};
    if (m_conflict->kind == WorkflowLibrary::SaveError::Kind::IdInUse)
        return OutsideText::sentence(
            QStringLiteral("Saving would overwrite “%1”, which already uses the id %2. "
                           "Change the id in Settings or JSON to keep both."),
            m_conflict->name, m_conflict->id);
    // A version that could be read from disk came with the conflict, so reloading is possible.
    // Without one, overwriting is what remains.
    if (m_conflict->current)
        return ShownText::ours(
            QStringLiteral("Someone (the agent, the CLI or another window) saved this workflow since you "
                           "opened it. Reload to see their version and lose your edits, or overwrite it "
                           "with yours."));
    return ShownText::ours(
        QStringLiteral("The library file was deleted or can't be read since you opened it. Overwrite "
                       "recreates it from the editor."));
}

void WorkflowEditorModel::reloadFromDisk(const JSONValue &document)
{
    const JSONValue normalized = WorkflowLibrary::normalized(document);
    store(m_doc, normalized, QStringLiteral("Reload from Disk"), std::nullopt);
    setSaved(normalized);
    m_jsonDraft.reset();
    const std::optional<QString> id = normalized["id"].string();
    // The key falls back from the reloaded id to the current document's and then to the seed's, so
    // a file without an id still has something to look its stamp up by.
    const QString key = id.value_or(m_doc["id"].string().value_or(m_seed.id));
    m_origin = { id, m_library ? m_library->stampOf(key) : WorkflowLibrary::stamp(key) };
    m_drafts->docs().remove(draftKey());
    m_drafts->jsonText().remove(draftKey());
    setMessage(Message { ShownText::ours(QStringLiteral("Reloaded the version on disk.")), false });
    Q_EMIT stateChanged();
    detach(reloadLibrary());
}

// Both hooks hold a guarded pointer: once the editor is gone it counts as not dirty, and saving
// through it gives false.
void WorkflowEditorModel::registerForQuit()
{
    QPointer<WorkflowEditorModel> guard(this);
    m_registeredTitle = title();
    m_drafts->setOpen(draftKey(),
        WFEditorDrafts::Open { title().wire(), [guard] { return guard && guard->dirty(); },
            [guard] { return saveHookThrough(guard); } });
}

// Closes at once when nothing is unsaved. Otherwise it only asks, and the answer comes back
// through saveAndClose() or closeWithoutSaving().
void WorkflowEditorModel::back()
{
    if (!dirty()) {
        if (m_callbacks.onClose)
            m_callbacks.onClose();
        return;
    }
    Q_EMIT closeConfirmationRequested();
}

ShownText WorkflowEditorModel::closeMessage() const
{
    return ShownText::ours(m_jsonDraft
            ? QStringLiteral("Your edits, including unapplied JSON, aren't saved to the library yet.")
            : QStringLiteral("Your edits aren't saved to the library yet."));
}

void WorkflowEditorModel::closeWithoutSaving()
{
    const QString key = draftKey();
    m_drafts->docs().remove(key);
    m_drafts->jsonText().remove(key);
    m_jsonDraft.reset();
    // Taking the current document as the saved one leaves no difference between them by the time
    // onClose runs.
    setSaved(m_doc);
    Q_EMIT stateChanged();
    if (m_callbacks.onClose)
        m_callbacks.onClose();
}

// A failed save leaves the editor open, so its message or conflict can still be dealt with.
QCoro::Task<> WorkflowEditorModel::saveAndClose()
{
    QPointer self(this);
    const bool written = co_await save(false);
    if (self && written && m_callbacks.onClose)
        m_callbacks.onClose();
}

void WorkflowEditorModel::discardRestoredDraft()
{
    // Without a difference no document signals are sent, but the JSON draft and the stored drafts
    // are dropped either way.
    if (m_doc != m_saved) {
        m_doc = m_saved;
        ++m_docSerial;
        scheduleCheck();
        Q_EMIT documentChanged();
        Q_EMIT issuesChanged();
    }
    m_jsonDraft.reset();
    m_restoredDraft = false;
    followTitle();
    m_drafts->docs().remove(draftKey());
    m_drafts->jsonText().remove(draftKey());
    Q_EMIT stateChanged();
}

} // namespace Pelorin
