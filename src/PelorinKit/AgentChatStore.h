#pragma once
// The conversation with the cloud agent that the side panel shows: one store for the process, made
// by the application model, which sets its four hooks. What the conversation holds is the cloud
// user's (AgentConversation, in their account owner): follow() shows the current user's. Main thread.
//
// send() appends the user's message and posts the last AgentChat::maxMessages request forms; the
// answer's lines are decoded, parsed and folded into the streaming assistant message, which is
// copied into messages() at most every publishInterval while only deltas arrive (any other chunk,
// and the end, publish at once). A tool approval answered with respond() is re-posted once every
// call of the agent's last step is settled; the agent's navigate tool is followed once per call. A
// post refused by an ended session (401) is posted again once, when its user signs in again.
//
// Every request start and every stop raises the generation; a consumer whose generation is stale
// never touches the store again. Status: Ready -> Submitted -> Streaming -> Ready or Failed.
//
// Signals: messageInserted/messageChanged(index) for one row, messagesReset() for the whole list
// (retry, clear); the others fire only on a change.
#include "PelorinKit/AgentChat.h"
#include "PelorinKit/AgentStreamState.h"
#include "PelorinKit/AgentStreaming.h"
#include "Shared/Cancellation.h"
#include "Shared/Clock.h"
#include "Shared/ShownText.h"

#include <QObject>
#include <QSet>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Pelorin {

class CloudSession;

// One cloud user's conversation: the transcript with its pending approvals, the unsent message,
// and what a retry or an approval's re-post needs. Written by the user: it waits in their account
// owner through a sign-out and comes back with them, never reaching another user.
struct AgentConversation
{
    QList<AgentMessage> messages;
    std::optional<ShownText> error;
    bool canRetry = false;
    QString input;
    QString chatId = AgentChat::makeId();
    std::optional<QList<AgentMessage>> snapshot;
    QSet<QString> navigated;
    QSet<QString> resentApprovals;
    // A post an ended session refused (its 401): posted again once this user is signed in again,
    // so an approval answered meanwhile is never stranded.
    bool refusedBySession = false;
};

class AgentChatStore : public QObject
{
    Q_OBJECT
public:
    enum class Status { Ready, Submitted, Streaming, Failed };

    explicit AgentChatStore(Clock &clock = Clock::system(), QObject *parent = nullptr);
    ~AgentChatStore() override;

    // The transport, asked anew for every request; null when no cloud user is signed in.
    std::function<std::shared_ptr<AgentStreaming>()> api;
    // Turns a failed stream into the text to show (a 401 also signs out).
    std::function<ShownText(const CloudError &)> handle;
    // The web path of the page in view, sent with each message and used for the suggestions.
    std::function<QString()> pathname;
    // Opens an in-app path the agent asked to show.
    std::function<void(const QString &)> onNavigate;
    // Least time between two publishes of the streaming message while only deltas arrive.
    std::chrono::milliseconds publishInterval { 50 };

    // The conversation of the user `cloud` has current, now and whenever another user's is: a
    // running exchange stops in the conversation it wrote to. Without it, the store keeps one of
    // its own.
    void follow(CloudSession &cloud);
    void setConversation(std::shared_ptr<AgentConversation> conversation);

    const QList<AgentMessage> &messages() const { return m_chat->messages; }
    Status status() const { return m_status; }
    const std::optional<ShownText> &error() const { return m_chat->error; }
    bool canRetry() const { return m_chat->canRetry; }
    const QString &input() const { return m_chat->input; }
    void setInput(const QString &text);
    bool isBusy() const { return m_status == Status::Submitted || m_status == Status::Streaming; }
    bool canSend() const;
    QStringList suggestions() const;
    const QString &chatId() const { return m_chat->chatId; }
    // True for the message the running stream writes into.
    bool isStreaming(qsizetype index) const { return m_live && m_live->index == index; }

    // Sends `text`, or the composer's input; false when nothing was sent.
    bool send(std::optional<QString> text = std::nullopt);
    // Ends the running exchange; what arrived stays, marked stopped.
    void stop();
    // Posts the conversation as it was last posted, after a failure that allows it.
    void retry();
    // Stops and empties the chat; its id stays.
    void clear();
    // Answers a pending tool approval; re-posts once the agent's step is settled.
    void respond(const Outside &approvalId, bool approved);
    // The conversation's user is signed in again (follow() calls it): a post the ended session
    // refused goes once more, as it was.
    void signedInAgain();

Q_SIGNALS:
    void messageInserted(qsizetype index);
    void messageChanged(qsizetype index);
    void messagesReset();
    void statusChanged();
    void errorChanged();
    void inputChanged();
    void cleared();

private:
    struct Live
    {
        AgentStreamState state;
        std::optional<qsizetype> index;
    };
    struct Reading
    {
        SSEDecoder decoder;
        bool received = false;
        qint64 lastPublishMs = 0;
    };

    void startRequest();
    QCoro::Task<> consume(
        std::shared_ptr<AgentStreaming> transport, QCoro::AsyncGenerator<AgentLine> lines, qint64 generation);
    // Whether to read on.
    bool handlePayload(const QString &payload, Reading &reading);
    void finishStream(bool received);
    void failStream(const CloudError &error, bool received);
    // `ended`: the stream no longer writes into the message, which is published after it let go of
    // it (so its views stop showing it live) even when nothing else changed.
    std::optional<qsizetype> publish(
        const AgentMessage &message, std::optional<qsizetype> index, bool ended = false);
    void fail(const ShownText &text, bool retry);
    void resendForApprovalsIfDue();
    void followNavigation(const AgentToolPart &tool);
    void setStatus(Status status);
    void setError(std::optional<ShownText> error, bool canRetry);

    Clock &m_clock;
    std::shared_ptr<AgentConversation> m_chat = std::make_shared<AgentConversation>();
    Status m_status = Status::Ready;
    qint64 m_generation = 0;
    CancellationSource m_stream;
    std::optional<Live> m_live;
    QMetaObject::Connection m_following;
    QMetaObject::Connection m_followingSession;
};

} // namespace Pelorin
