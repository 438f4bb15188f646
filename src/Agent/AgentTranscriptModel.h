#pragma once
// The side panel's transcript as a list: the intro while the chat is empty, one row per message in
// the store's order, the thinking row while a request waits for its first chunk, and the error
// last. Store changes arrive as the smallest insert, remove and change of rows, so a view keeps the
// rows it built. Main thread.
#include "Shared/ShownText.h"

#include <QAbstractListModel>

#include <optional>

namespace Pelorin {

class AgentChatStore;

class AgentTranscriptModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum class Kind { Intro, Message, Thinking, Error };
    enum Role { KindRole = Qt::UserRole + 1 };

    explicit AgentTranscriptModel(AgentChatStore &store, QObject *parent = nullptr);

    Kind kind(int row) const;
    // The store's index of a Message row.
    qsizetype messageIndex(int row) const { return row - (m_intro ? 1 : 0); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    struct Error
    {
        ShownText text;
        bool canRetry = false;
        bool operator==(const Error &) const = default;
    };
    int firstMessageRow() const { return m_intro ? 1 : 0; }
    int thinkingRow() const { return firstMessageRow() + int(m_count); }
    int errorRow() const { return thinkingRow() + (m_thinking ? 1 : 0); }
    void reset();
    void insertMessage(qsizetype index);
    void syncExtras();
    bool wantsIntro() const;
    bool wantsThinking() const;
    std::optional<Error> wantedError() const;

    AgentChatStore &m_store;
    qsizetype m_count = 0;
    bool m_intro = false;
    bool m_thinking = false;
    std::optional<Error> m_error;
};

} // namespace Pelorin
