#pragma once
// The Desktop Agent page's own state over the application model's RunnerAgentStore: its dialogs (the
// conversation being renamed with the field's text, the one being deleted) and the failed action's
// alert, and the page's work: while shown, the listener and a list reload on each showing, and the
// hand-off of every pendingLoad to a transcript load. Everything else lives in the store.
//
// The button actions (new, rename, delete, try again) run to their end when the page goes away;
// only their alert is then dropped. Main thread.
#include "Runner/RunnerAgentRecords.h"
#include "Shared/ActionError.h"

#include <QObject>
#include <optional>

namespace Pelorin {

class RunnerAgentStore;

class RunnerAgentPageModel : public QObject
{
    Q_OBJECT
public:
    explicit RunnerAgentPageModel(RunnerAgentStore &store, QObject *parent = nullptr);

    RunnerAgentStore &store() const { return m_store; }

    // Each showing starts the listener (once per process) and reloads the list; while shown, every
    // pendingLoad is cleared and its transcript loaded.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }

    // The selected conversation's display title, for the header's wrapping subtitle; empty
    // without one.
    ShownText subtitle() const;
    std::optional<RunnerConversation> selectedConversation() const;

    void newConversation();
    void reload();

    const std::optional<RunnerConversation> &renaming() const { return m_renaming; }
    const QString &renameText() const { return m_renameText; }
    void setRenameText(const QString &text) { m_renameText = text; }
    // Opens the rename dialog on the stored title (empty for an untitled conversation).
    void beginRename(const RunnerConversation &conversation);
    // Sends the trimmed text, even an empty one, and closes the dialog.
    void confirmRename();
    void cancelRename();

    const std::optional<RunnerConversation> &deleting() const { return m_deleting; }
    void beginDelete(const RunnerConversation &conversation);
    // The Delete key: asks about the selected conversation; nothing without one.
    void deleteSelected();
    void confirmDelete();
    void cancelDelete();
    // "Delete “<title>”?"
    static ShownText deleteTitle(const RunnerConversation &conversation);

    ActionErrorSlot &actionError() { return m_actionError; }

    static void copyId(const QString &id);

Q_SIGNALS:
    void renamingChanged();
    void deletingChanged();

private:
    void loadPending();
    void setRenaming(std::optional<RunnerConversation> conversation);
    void setDeleting(std::optional<RunnerConversation> conversation);

    RunnerAgentStore &m_store;
    bool m_shown = false;
    std::optional<RunnerConversation> m_renaming;
    QString m_renameText;
    std::optional<RunnerConversation> m_deleting;
    ActionErrorSlot m_actionError;
};

} // namespace Pelorin
