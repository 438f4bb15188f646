/*
 * Turns the chat store's state into list rows laid out as intro, messages, thinking, error, where
 * the extra rows exist only while wanted. The message text stays in the store; the model caches
 * just the count and the extras that its views have been told of. Store signals lead to
 * insertMessage, syncExtras or reset, which compare that cache with the store and announce the
 * difference. Each cached value changes between its begin and end call, because row positions and
 * rowCount are computed from the cache.
 */
#include "Agent/AgentTranscriptModel.h"

#include "PelorinKit/AgentChatStore.h"

namespace Pelorin {

AgentTranscriptModel::AgentTranscriptModel(AgentChatStore &store, QObject *parent)
    : QAbstractListModel(parent)
    , m_store(store)
{
    m_count = m_store.messages().size();
    m_intro = wantsIntro();
    m_thinking = wantsThinking();
    m_error = wantedError();
    connect(&m_store, &AgentChatStore::messageInserted, this, &AgentTranscriptModel::insertMessage);
    connect(&m_store, &AgentChatStore::messageChanged, this, [this](qsizetype index) {
        // With differing counts the index can't be mapped to a row yet, so the change is dropped;
        // the next insert or sync that finds a mismatch resets the model.
        if (index >= 0 && index < m_count && m_count == m_store.messages().size()) {
            const QModelIndex changed = this->index(firstMessageRow() + int(index));
            Q_EMIT dataChanged(changed, changed);
        }
    });
    connect(&m_store, &AgentChatStore::messagesReset, this, &AgentTranscriptModel::reset);
    connect(&m_store, &AgentChatStore::cleared, this, &AgentTranscriptModel::reset);
    connect(&m_store, &AgentChatStore::statusChanged, this, &AgentTranscriptModel::syncExtras);
    connect(&m_store, &AgentChatStore::errorChanged, this, &AgentTranscriptModel::syncExtras);
}

bool AgentTranscriptModel::wantsIntro() const
{
    return m_store.messages().isEmpty();
}

bool AgentTranscriptModel::wantsThinking() const
{
    return m_store.status() == AgentChatStore::Status::Submitted;
}

std::optional<AgentTranscriptModel::Error> AgentTranscriptModel::wantedError() const
{
    if (const std::optional<ShownText> &error = m_store.error())
        return Error { *error, m_store.canRetry() };
    return std::nullopt;
}

void AgentTranscriptModel::reset()
{
    beginResetModel();
    m_count = m_store.messages().size();
    m_intro = wantsIntro();
    m_thinking = wantsThinking();
    m_error = wantedError();
    endResetModel();
}

void AgentTranscriptModel::insertMessage(qsizetype index)
{
    // Only a single insertion on top of the known messages can be told as one row; anything else
    // falls back to a full reset.
    if (index < 0 || index > m_count || m_count + 1 != m_store.messages().size()) {
        reset();
        return;
    }
    // The intro is still counted here. In an empty chat, message 0 enters at row 1, then
    // syncExtras removes the intro at row 0 and the message moves up to row 0.
    const int row = firstMessageRow() + int(index);
    beginInsertRows({}, row, row);
    ++m_count;
    endInsertRows();
    syncExtras();
}

void AgentTranscriptModel::syncExtras()
{
    // A status or error heard while the messages were replaced and their reset is still to come.
    if (m_count != m_store.messages().size()) {
        reset();
        return;
    }
    // The extras are settled from top to bottom, since thinkingRow depends on the intro and
    // errorRow on both.
    if (m_intro != wantsIntro()) {
        if (m_intro) {
            beginRemoveRows({}, 0, 0);
            m_intro = false;
            endRemoveRows();
        } else {
            beginInsertRows({}, 0, 0);
            m_intro = true;
            endInsertRows();
        }
    }
    if (m_thinking != wantsThinking()) {
        const int row = thinkingRow();
        if (m_thinking) {
            beginRemoveRows({}, row, row);
            m_thinking = false;
            endRemoveRows();
        } else {
            beginInsertRows({}, row, row);
            m_thinking = true;
            endInsertRows();
        }
    }
    std::optional<Error> error = wantedError();
    if (m_error == error)
        return;
    const int row = errorRow();
    // An error replaced by another keeps its row, also when only canRetry differs.
    if (m_error && error) {
        m_error = std::move(error);
        Q_EMIT dataChanged(index(row), index(row));
    } else if (m_error) {
        beginRemoveRows({}, row, row);
        m_error.reset();
        endRemoveRows();
    } else {
        beginInsertRows({}, row, row);
        m_error = std::move(error);
        endInsertRows();
    }
}

AgentTranscriptModel::Kind AgentTranscriptModel::kind(int row) const
{
    if (m_intro && row == 0)
        return Kind::Intro;
    if (row < thinkingRow())
        return Kind::Message;
    if (m_thinking && row == thinkingRow())
        return Kind::Thinking;
    return Kind::Error;
}

int AgentTranscriptModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : errorRow() + (m_error ? 1 : 0);
}

QVariant AgentTranscriptModel::data(const QModelIndex &index, int role) const
{
    // Past this check the row is below rowCount, so kind's final case can only be the error row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Kind rowKind = kind(index.row());
    switch (role) {
    case KindRole:
        return int(rowKind);
    case Qt::DisplayRole:
        if (rowKind == Kind::Message)
            return m_store.messages().at(messageIndex(index.row())).id;
        if (rowKind == Kind::Error)
            return m_error ? m_error->text : ShownText();
        return {};
    default:
        return {};
    }
}

} // namespace Pelorin

#include "moc_AgentTranscriptModel.cpp"
