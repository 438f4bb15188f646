/*
 * Turns one conversation of the store into list rows: its messages, and a greeting, live or error
 * row as the state asks. rows() reads the store into a fresh snapshot; sync() compares it with the
 * current one and tells the views of at most one removal, one insertion and the rows whose content
 * changed. A Message row points into the message list of its own snapshot, so m_rows and
 * m_messages have to be replaced together.
 */
#include "RunnerAgent/RunnerTranscriptModel.h"

using namespace Qt::StringLiterals;

namespace Pelorin {

RunnerTranscriptModel::RunnerTranscriptModel(RunnerAgentStore &store, QString conversationId, QObject *parent)
    : QAbstractListModel(parent)
    , m_store(store)
    , m_id(std::move(conversationId))
{
    // No view can be attached yet, so the first rows go in without model signals.
    Rows listed = rows();
    m_messages = std::move(listed.messages);
    m_rows = std::move(listed.rows);
    connect(&m_store, &RunnerAgentStore::conversationChanged, this, [this](const QString &id) {
        if (id == m_id)
            sync();
    });
}

// Identity, not content: an edited message keeps its key. The other kinds occur at most once in a
// list, so the kind alone is their key, and their null message pointer is not followed.
bool RunnerTranscriptModel::Row::sameKey(const Row &other) const
{
    return kind == other.kind && (kind != Kind::Message || message->id == other.message->id);
}

// Only meaningful for rows with the same key, as the other row's message is followed on the
// strength of this one's kind. Streamed text is not part of a Row; data() reads it from the store
// at each call.
bool RunnerTranscriptModel::Row::sameContent(const Row &other) const
{
    const bool sameMessage = kind != Kind::Message || *message == *other.message;
    return sameMessage && text == other.text && progress == other.progress;
}

RunnerTranscriptModel::Rows RunnerTranscriptModel::rows() const
{
    Rows list { m_store.messages(m_id), {} };
    // Read through a const reference so the loop below cannot detach the list, which would move
    // the messages the rows point to.
    const QList<RunnerAgentMessage> &messages = list.messages;
    const bool sending = m_store.isSending(m_id);
    const std::optional<QString> error = m_store.error(m_id);
    // Two more than the messages is the most there can be: Live and Error, or Suggestions and
    // Error when there are no messages, since Suggestions and Live exclude each other.
    list.rows.reserve(messages.size() + 2);
    // The greeting is for a conversation read and found empty, never one whose messages weren't read.
    if (messages.isEmpty() && m_store.hasMessages(m_id) && !m_store.isLoadingMessages(m_id) && !sending)
        list.rows.append(Row { Kind::Suggestions, nullptr, {}, {} });
    for (const RunnerAgentMessage &message : messages)
        list.rows.append(Row { Kind::Message, &message, {}, {} });
    if (sending)
        list.rows.append(Row { Kind::Live, nullptr, {}, m_store.progress(m_id) });
    if (error)
        list.rows.append(Row { Kind::Error, nullptr, *error, {} });
    return list;
}

void RunnerTranscriptModel::sync()
{
    // The rows of before point into m_messages until the end: both lists stay alive meanwhile.
    Rows listed = rows();
    const QList<Row> &next = listed.rows;
    // The rows that stay are a common head and tail; whatever lies between is replaced.
    qsizetype head = 0;
    while (head < m_rows.size() && head < next.size() && m_rows[head].sameKey(next[head]))
        ++head;
    qsizetype tail = 0;
    // Only rows the head has not claimed are compared, so none is counted twice: two equal lists
    // of 3 give head 3 and tail 0, not a removal of -3.
    while (tail < m_rows.size() - head && tail < next.size() - head
        && m_rows[m_rows.size() - 1 - tail].sameKey(next[next.size() - 1 - tail]))
        ++tail;
    QList<int> changed;
    for (qsizetype i = 0; i < head; ++i) {
        if (!m_rows[i].sameContent(next[i]))
            changed.append(int(i));
    }
    // When a reply arrives, the rows A, Live become A, B: head is 1 and tail 0, so one row is
    // removed and one inserted at 1. When B comes in before a Live row that stays, head and tail
    // are both 1 and B is only inserted.
    const qsizetype removed = m_rows.size() - head - tail;
    const qsizetype inserted = next.size() - head - tail;
    for (qsizetype i = 0; i < tail; ++i) {
        // Numbered as in the new list, because dataChanged goes out after the removal and the
        // insertion.
        if (!m_rows[m_rows.size() - 1 - i].sameContent(next[next.size() - 1 - i]))
            changed.append(int(next.size() - 1 - i));
    }
    if (removed > 0) {
        beginRemoveRows({}, int(head), int(head + removed - 1));
        m_rows.remove(head, removed);
        endRemoveRows();
    }
    if (inserted > 0) {
        beginInsertRows({}, int(head), int(head + inserted - 1));
        for (qsizetype i = 0; i < inserted; ++i)
            m_rows.insert(head + i, next[head + i]);
        endInsertRows();
    }
    // Every row now points into the new list, the changed ones with their new content.
    m_rows = std::move(listed.rows);
    // The old rows are gone by now, so nothing points into the old messages when they are let go.
    // Moving a QList hands over its buffer, so the new rows' pointers stay good.
    m_messages = std::move(listed.messages);
    for (const int row : std::as_const(changed))
        Q_EMIT dataChanged(index(row), index(row));
}

// Counts rows of each kind on the way, so the result is a model row and not a message index; -1
// when no message row has the id.
int RunnerTranscriptModel::rowOf(const QString &messageId) const
{
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].kind == Kind::Message && m_rows[row].message->id == messageId)
            return int(row);
    }
    return -1;
}

int RunnerTranscriptModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RunnerTranscriptModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case KindRole:
        return int(row.kind);
    case IdRole:
        switch (row.kind) {
        case Kind::Suggestions:
            return u"suggestions"_s;
        case Kind::Live:
            return u"live"_s;
        case Kind::Error:
            return u"error"_s;
        case Kind::Message:
            break;
        }
        // The prefix keeps message ids apart from the fixed keys above: a message with the id live
        // gets m:live.
        return QString(u"m:"_s + row.message->id.wire()); // not shown: a row key
    case Qt::DisplayRole:
        // A row's text, as the list reads it out: the start of a message, never the whole.
        if (row.kind == Kind::Live)
            return m_store.streaming(m_id).value_or(Outside()).row();
        return row.kind == Kind::Message ? row.message->content.row() : row.text;
    default:
        return {};
    }
}

} // namespace Pelorin

#include "moc_RunnerTranscriptModel.cpp"
