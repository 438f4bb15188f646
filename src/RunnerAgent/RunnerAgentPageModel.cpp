/*
 * Connects the conversations page with the store: it loads what the page needs when it is shown,
 * and holds the conversation being renamed or deleted until the user confirms. Store actions are
 * detached, so they run on if the page goes away, and a failed create, rename or delete is shown
 * in the page's alert. Conversations are looked up in the store by key each time, while an open
 * rename or delete keeps its own copy.
 */
#include "RunnerAgent/RunnerAgentPageModel.h"

#include "Runner/RunnerAgentStore.h"
#include "Shared/OutsideText.h"
#include "Shared/TaskRunner.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// Runs one store action to its end; its failure reaches the page's alert only while the page lives.
template<typename T>
QCoro::Task<> runnerAgentPageAction(
    QPointer<RunnerAgentPageModel> page, QCoro::Task<std::expected<T, RunnerError>> action, ShownText title)
{
    const std::expected<T, RunnerError> result = co_await std::move(action);
    // The page is checked only after the wait, since it may have been destroyed in the meantime.
    if (page && !result)
        page->actionError().show(title, result.error().errorDescription());
}

} // namespace

RunnerAgentPageModel::RunnerAgentPageModel(RunnerAgentStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    connect(&m_store, &RunnerAgentStore::pendingLoadChanged, this, &RunnerAgentPageModel::loadPending);
}

void RunnerAgentPageModel::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    // Set before the loads below, because loadPending() does nothing while the page counts as
    // hidden.
    m_shown = shown;
    if (!shown)
        return;
    m_store.startListening();
    detach(m_store.loadConversations());
    // Picks up a request that came in while the page was hidden, when the store's signal was
    // passed over.
    loadPending();
    // A transcript whose read failed (say while the runner restarted) is read again on a visit.
    const std::optional<QString> &selection = m_store.selection();
    // The loading check keeps a transcript that is already being read from being asked for twice.
    if (selection && m_store.loadFailed(*selection) && !m_store.isLoadingMessages(*selection))
        detach(m_store.loadMessages(*selection));
}

void RunnerAgentPageModel::loadPending()
{
    if (!m_shown)
        return;
    const std::optional<QString> id = m_store.pendingLoad();
    if (!id)
        return;
    // Cleared before the load starts, so one request leads to one load: should clearing it signal
    // again, the nested call finds no id and returns.
    m_store.setPendingLoad(std::nullopt);
    detach(m_store.loadMessages(*id));
}

// Gives a copy, and nothing either when no conversation is selected or when the selected key is
// not in the store's list.
std::optional<RunnerConversation> RunnerAgentPageModel::selectedConversation() const
{
    const std::optional<QString> &selection = m_store.selection();
    if (!selection)
        return std::nullopt;
    for (const RunnerConversation &conversation : m_store.conversations()) {
        if (conversation.id.key() == *selection)
            return conversation;
    }
    return std::nullopt;
}

ShownText RunnerAgentPageModel::subtitle() const
{
    const std::optional<RunnerConversation> selected = selectedConversation();
    // The header's subtitle wraps: a long word in the title gets places to wrap at.
    return selected ? selected->displayTitle().wrapped() : ShownText();
}

void RunnerAgentPageModel::newConversation()
{
    detach(runnerAgentPageAction(
        QPointer(this), m_store.create(), ShownText::ours(u"Couldn't start a conversation"_s)));
}

void RunnerAgentPageModel::reload()
{
    detach(m_store.loadConversations());
}

void RunnerAgentPageModel::beginRename(const RunnerConversation &conversation)
{
    // Filled in before renamingChanged goes out, so a listener that opens the field finds the text
    // ready.
    m_renameText = conversation.title.wire(); // the field edits the title as it came
    setRenaming(conversation);
}

void RunnerAgentPageModel::confirmRename()
{
    if (!m_renaming)
        return;
    // The id is copied first, since closing the rename empties m_renaming. A second confirm then
    // finds nothing and sends nothing.
    const QString id = m_renaming->id.key();
    setRenaming(std::nullopt);
    detach(runnerAgentPageAction(QPointer(this), m_store.rename(id, m_renameText.trimmed()),
        ShownText::ours(u"Couldn't rename the conversation"_s)));
}

void RunnerAgentPageModel::cancelRename()
{
    setRenaming(std::nullopt);
}

void RunnerAgentPageModel::beginDelete(const RunnerConversation &conversation)
{
    setDeleting(conversation);
}

void RunnerAgentPageModel::deleteSelected()
{
    if (!m_store.selection())
        return;
    // A selection that is not in the list opens no question, as there would be no title to show.
    if (const std::optional<RunnerConversation> selected = selectedConversation())
        setDeleting(selected);
}

void RunnerAgentPageModel::confirmDelete()
{
    if (!m_deleting)
        return;
    // As with renaming, the id has to be taken before m_deleting is emptied.
    const QString id = m_deleting->id.key();
    setDeleting(std::nullopt);
    detach(runnerAgentPageAction(
        QPointer(this), m_store.remove(id), ShownText::ours(u"Couldn't delete the conversation"_s)));
}

void RunnerAgentPageModel::cancelDelete()
{
    setDeleting(std::nullopt);
}

ShownText RunnerAgentPageModel::deleteTitle(const RunnerConversation &conversation)
{
    return OutsideText::sentence(u"Delete “%1”?"_s, conversation.displayTitle());
}

void RunnerAgentPageModel::copyId(const QString &id)
{
    QGuiApplication::clipboard()->clear();
    QGuiApplication::clipboard()->setText(id);
}

void RunnerAgentPageModel::setRenaming(std::optional<RunnerConversation> conversation)
{
    // Cancelling with nothing open, or opening the same conversation again, emits no signal.
    if (m_renaming == conversation)
        return;
    m_renaming = std::move(conversation);
    Q_EMIT renamingChanged();
}

void RunnerAgentPageModel::setDeleting(std::optional<RunnerConversation> conversation)
{
    if (m_deleting == conversation)
        return;
    m_deleting = std::move(conversation);
    Q_EMIT deletingChanged();
}

} // namespace Pelorin

#include "moc_RunnerAgentPageModel.cpp"
