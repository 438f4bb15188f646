#pragma once
// One conversation's transcript as the chat view lists it, kept in step with the store: the
// starter suggestions (an idle, empty conversation that is not loading), one row per message in the
// store's order, the live turn while it runs, and the conversation's error last. Each store change
// is applied as the smallest insert, remove and change of rows, so a view keeps the rows it built.
// The live row's streamed text is read through from the store and changes with its streamChanged,
// not as a change of the row. Main thread.
#include "Runner/RunnerAgentRecords.h"
#include "Runner/RunnerAgentStore.h"

#include <QAbstractListModel>

namespace Pelorin {

class RunnerTranscriptModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum class Kind { Suggestions, Message, Live, Error };
    enum Role { KindRole = Qt::UserRole + 1, IdRole };

    RunnerTranscriptModel(RunnerAgentStore &store, QString conversationId, QObject *parent = nullptr);

    const QString &conversationId() const { return m_id; }
    Kind kind(int row) const { return m_rows.at(row).kind; }
    // The message of a Message row.
    const RunnerAgentMessage &message(int row) const { return *m_rows.at(row).message; }
    // The row of a message id; -1 when it is not listed.
    int rowOf(const QString &messageId) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    // A message row points into the store's list of messages, which the model holds a share of:
    // a transcript of thousands of messages is listed without copying one of them.
    struct Row
    {
        Kind kind = Kind::Message;
        const RunnerAgentMessage *message = nullptr;
        // What an Error row shows; a change of it is a change of the row.
        QString text;
        std::optional<RunnerAgentStore::Progress> progress;
        bool sameKey(const Row &other) const;
        bool sameContent(const Row &other) const;
    };
    struct Rows
    {
        QList<RunnerAgentMessage> messages;
        QList<Row> rows;
    };
    Rows rows() const;
    void sync();

    RunnerAgentStore &m_store;
    QString m_id;
    // What m_rows' messages point into; never detached while it is shared.
    QList<RunnerAgentMessage> m_messages;
    QList<Row> m_rows;
};

} // namespace Pelorin
