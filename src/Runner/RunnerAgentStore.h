#pragma once
// The desktop agent's conversations for the whole process, owned by the application model: the
// runner's list, the transcripts loaded so far, and each conversation's running turn (the post in
// flight, the live reply text, the turn's progress), draft and last error. Fed by the runner's
// /agent/conversations endpoints and three events. Main thread.
//
// Views write only selection, drafts and pendingLoad; everything else changes through the
// operations below and the events. A change of selection to another id sets pendingLoad, which the
// page clears and loads. Every failed call goes to the account first, then to the error report;
// create, rename and remove hand theirs back, the others keep theirs as text (listState, errors).
// An older load's reply never replaces a newer one's. Everything read or running for one runner
// account goes when another signs in (or nobody is): the next account starts empty. What the user
// typed (the drafts, an unsent message put back in its draft, the conversation written in) is the
// account's own (RunnerAgentWriting, a written store of RunnerAuth::account()): it comes back when
// the same account signs in again, also after its session ended, and never shows to another.
//
// Signals: one per list property; streamChanged(id) for the running turn's streamed text alone (it
// arrives many times a second), conversationChanged(id) for any other per-conversation state.
#include "Runner/RunnerAgentRecords.h"
#include "Runner/RunnerError.h"
#include "Shared/Cancellation.h"
#include "Shared/Clock.h"
#include "Shared/KeptFor.h"
#include "Shared/LoadState.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <QCoroTask>
#include <expected>
#include <memory>
#include <optional>

namespace Pelorin {

class EventStream;
class RunnerAuth;
class RunnerEvent;
class RunnerSupervisor;
struct HttpRequest;
struct RunnerAgentWriting;

class RunnerAgentStore : public QObject
{
    Q_OBJECT
public:
    struct Progress
    {
        qint64 iteration = 0;
        qint64 max = 0; // 0: the runner gave none
        friend bool operator==(const Progress &, const Progress &) = default;
    };

    // The runner link the store talks through; all three outlive the store.
    RunnerAgentStore(RunnerAuth &auth, RunnerSupervisor &supervisor, EventStream &events,
        Clock &clock = Clock::system(), QObject *parent = nullptr);
    ~RunnerAgentStore() override;

    static constexpr qsizetype messageLimit = 10'000;

    const QList<RunnerConversation> &conversations() const { return m_conversations; }
    const LoadState &listState() const { return m_listState; }
    const std::optional<QString> &selection() const { return m_selection; }
    void setSelection(const std::optional<QString> &id);
    const std::optional<QString> &pendingLoad() const { return m_pendingLoad; }
    void setPendingLoad(const std::optional<QString> &id);

    bool hasMessages(const QString &id) const { return m_messages.contains(id); }
    QList<RunnerAgentMessage> messages(const QString &id) const { return m_messages.value(id); }
    bool isLoadingMessages(const QString &id) const { return m_loadingMessages.contains(id); }
    bool isSending(const QString &id) const { return m_sending.contains(id); }
    bool isCancelling(const QString &id) const { return m_cancelling.contains(id); }
    // The whole reply so far; a view reads streamedContent instead.
    std::optional<Outside> streaming(const QString &id) const;
    // The same as the last event holds it, a JSON string read without a copy (null when none): the
    // whole reply so far, which a view reads only past what it read before.
    JSONValue streamedContent(const QString &id) const { return m_streaming.value(id); }
    std::optional<Progress> progress(const QString &id) const;
    QString draft(const QString &id) const;
    void setDraft(const QString &id, const QString &text);
    std::optional<ShownText> error(const QString &id) const;
    // Whether error(id) is a failed read of the transcript (a good read clears it) rather than a
    // failed turn.
    bool loadFailed(const QString &id) const { return m_loadFailed.contains(id); }

    // Starts following the agent's events, and reloading the list and the selected transcript each
    // time the stream is connected again; later calls do nothing.
    void startListening();
    QCoro::Task<> loadConversations();
    QCoro::Task<> loadMessages(QString id);
    // The new conversation's id; it is put first and selected.
    QCoro::Task<std::expected<QString, RunnerError>> create();
    QCoro::Task<std::expected<void, RunnerError>> rename(QString id, QString title);
    // A conversation already gone counts as removed.
    QCoro::Task<std::expected<void, RunnerError>> remove(QString id);
    // Sends `text`, or the selected conversation's draft (which is then emptied); creates a
    // conversation first when none is selected.
    QCoro::Task<> send(std::optional<QString> text = std::nullopt);
    QCoro::Task<> cancel(QString id);
    // Sends again the nearest user message before `messageId`.
    QCoro::Task<> retry(Outside messageId, QString conversationId);

    // Applies one runner event (the listener's step; public for tests of the event rules).
    void receive(const RunnerEvent &event);

Q_SIGNALS:
    void conversationsChanged();
    void listStateChanged();
    void selectionChanged();
    void pendingLoadChanged();
    void conversationChanged(const QString &id);
    void streamChanged(const QString &id);

private:
    QCoro::Task<std::expected<JSONValue, RunnerError>> call(HttpRequest request);
    QCoro::Task<> listen();
    void setConversations(QList<RunnerConversation> conversations);
    void setListState(LoadState state);
    void setMessages(const QString &id, QList<RunnerAgentMessage> messages);
    void setError(const QString &id, std::optional<ShownText> text);
    void forgetAccount();
    // What the user wrote for the runner account current now.
    std::shared_ptr<RunnerAgentWriting> writing() const;

    RunnerAuth &m_auth;
    RunnerSupervisor &m_supervisor;
    EventStream &m_events;
    Clock &m_clock;
    CancellationSource m_alive;
    KeptFor m_keptFor; // whose conversations the store holds

    QList<RunnerConversation> m_conversations;
    LoadState m_listState;
    std::optional<QString> m_selection;
    std::optional<QString> m_pendingLoad;
    QHash<QString, QList<RunnerAgentMessage>> m_messages;
    QSet<QString> m_loadingMessages;
    QSet<QString> m_sending;
    QSet<QString> m_cancelling;
    // Each event carries the whole reply so far: it is kept as the event holds it, not read.
    QHash<QString, JSONValue> m_streaming;
    QHash<QString, Progress> m_progress;
    QHash<QString, ShownText> m_errors;
    QSet<QString> m_loadFailed;
    bool m_listening = false;
    quint64 m_listGeneration = 0;
    QHash<QString, quint64> m_messageGenerations;
};

} // namespace Pelorin
