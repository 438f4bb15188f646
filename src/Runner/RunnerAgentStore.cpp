/*
 * Keeps the agent's conversations, their transcripts and the state of running turns for the
 * signed-in account, and tells its views by signal what changed. Data comes in two ways: replies
 * to requests, which all go through call(), and events, which listen() hands to receive(). Both
 * may bring the same message in either order, so transcripts are merged by message id. Each
 * coroutine checks after a co_await that the store still exists, and the loads also compare a
 * generation number, so that an overtaken answer changes nothing. Drafts and the last selection
 * belong to the account, not to the store.
 */
#include "Runner/RunnerAgentStore.h"

#include "Runner/EventStream.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerEvent.h"
#include "Runner/RunnerEventPayloads.h"
#include "Runner/RunnerSupervisor.h"
#include "Runner/RunnerTransport.h"
#include "Shared/Graphemes.h"
#include "Shared/HttpCall.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"
#include "Shared/TaskRunner.h"
#include "Shared/UrlPath.h"

#include <QLocale>
#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// Files the error of a message for which no conversation could be created, as there is no id to
// file it under.
const QString runnerAgentUnsentKey = u"_"_s;

void runnerAgentSort(QList<RunnerAgentMessage> &messages)
{
    // Messages with equal dates count as in order and keep their places, which is why the sort
    // below is the stable one.
    const auto earlier
        = [](const RunnerAgentMessage &a, const RunnerAgentMessage &b) { return a.createdAt < b.createdAt; };
    // The runner lists them in order: sorting would copy thousands of messages for nothing.
    if (!std::is_sorted(messages.cbegin(), messages.cend(), earlier))
        std::stable_sort(messages.begin(), messages.end(), earlier);
}

using RunnerAgentConversations = ListUnder<"conversations", RunnerConversation>;
using RunnerAgentConversationReply = RecordUnder<"conversation", RunnerConversation>;
using RunnerAgentMessages = ListUnder<"messages", RunnerAgentMessage>;

// A message the runner sent without a date is dated when it arrived.
void runnerAgentDate(QList<RunnerAgentMessage> &messages, const QDateTime &now)
{
    for (RunnerAgentMessage &message : messages) {
        if (!message.createdAt.isValid())
            message.createdAt = now;
    }
}

UrlPath runnerAgentPath(const QStringList &tail)
{
    return UrlPath::segments(QStringList { u"agent"_s, u"conversations"_s } + tail);
}

// The path of conversation `id`: with no id for one whose id is ours, so its request is refused unsent.
UrlPath runnerAgentPath(
    const QList<RunnerConversation> &conversations, const QString &id, QStringList tail = {})
{
    // Callers pass the key() form of an id, which the store's maps use as well; the request takes
    // the wire form of the listed conversation. An id that isn't in the list goes out as given.
    const auto held = std::find_if(conversations.cbegin(), conversations.cend(),
        [&](const RunnerConversation &conversation) { return conversation.id.key() == id; });
    tail.prepend(held == conversations.cend() ? id : held->id.wire());
    return runnerAgentPath(tail);
}

} // namespace

// What the user wrote under one account. It is handed out as a shared pointer, so send() can hold
// on to it across a change of account.
struct RunnerAgentWriting
{
    QHash<QString, QString> drafts; // by conversation id
    std::optional<QString> selection; // the conversation chosen last
};

RunnerAgentStore::RunnerAgentStore(
    RunnerAuth &auth, RunnerSupervisor &supervisor, EventStream &events, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_auth(auth)
    , m_supervisor(supervisor)
    , m_events(events)
    , m_clock(clock)
    , m_keptFor(auth.keptFor())
{
    connect(&auth, &RunnerAuth::stateChanged, this, [this] {
        // Only a different keptFor() drops the data; other state changes of the same account leave
        // lists and transcripts in place.
        if (m_auth.keptFor() != m_keptFor)
            forgetAccount();
    });
}

RunnerAgentStore::~RunnerAgentStore() = default;

void RunnerAgentStore::forgetAccount()
{
    m_keptFor = m_auth.keptFor();
    // Answers to the other account's loads apply nothing.
    ++m_listGeneration;
    // Counted up, not cleared: with an empty map the next load would start at 1 again, and a load
    // of the other account still waiting with generation 1 would pass for it.
    for (quint64 &generation : m_messageGenerations)
        ++generation;
    // Collected before the maps are emptied. The signals go out at the end, when a view that reads
    // back finds the new account's state.
    QSet<QString> ids;
    for (const RunnerConversation &conversation : std::as_const(m_conversations))
        ids.insert(conversation.id.key());
    for (const QString &id : m_messages.keys())
        ids.insert(id);
    m_messages.clear();
    m_loadingMessages.clear();
    m_streaming.clear();
    m_progress.clear();
    m_errors.clear();
    m_loadFailed.clear();
    setConversations({});
    setListState(LoadState::idle());
    // The account's own conversation comes back with its draft; nobody's, or another's, is none.
    const std::optional<QString> chosen = writing()->selection;
    setSelection(chosen);
    // Set explicitly because setSelection() doesn't always do it: it returns early when both
    // accounts had the same id selected, though the transcript is gone, and it leaves an old
    // pending load in place when nothing is chosen.
    setPendingLoad(chosen);
    for (const QString &id : std::as_const(ids))
        Q_EMIT conversationChanged(id);
    // A page that listed the other account's conversations lists this one's now, not at its next visit.
    if (m_listening && m_auth.state().isSignedIn())
        detach(loadConversations());
}

std::shared_ptr<RunnerAgentWriting> RunnerAgentStore::writing() const
{
    // Looked up at each call, so the result follows the account; whoever needs the same one after
    // a co_await must keep the pointer.
    return m_auth.account().written<RunnerAgentWriting>();
}

QString RunnerAgentStore::draft(const QString &id) const
{
    return writing()->drafts.value(id);
}

void RunnerAgentStore::setSelection(const std::optional<QString> &id)
{
    // Comes before the early return, so choosing the current id again is still remembered.
    // Clearing the selection isn't remembered: the account gets its last real choice back in
    // forgetAccount().
    if (id && m_auth.state().isSignedIn())
        writing()->selection = id;
    if (m_selection == id)
        return;
    m_selection = id;
    Q_EMIT selectionChanged();
    if (id)
        setPendingLoad(id);
}

void RunnerAgentStore::setPendingLoad(const std::optional<QString> &id)
{
    if (m_pendingLoad == id)
        return;
    m_pendingLoad = id;
    Q_EMIT pendingLoadChanged();
}

std::optional<Outside> RunnerAgentStore::streaming(const QString &id) const
{
    const auto it = m_streaming.constFind(id);
    if (it == m_streaming.cend())
        return std::nullopt;
    // Content that gives no string shows as empty text, which is still different from nullopt,
    // where no answer is streaming.
    return Outside(it->string().value_or(QString()));
}

std::optional<RunnerAgentStore::Progress> RunnerAgentStore::progress(const QString &id) const
{
    const auto it = m_progress.constFind(id);
    return it == m_progress.cend() ? std::nullopt : std::optional<Progress>(*it);
}

std::optional<ShownText> RunnerAgentStore::error(const QString &id) const
{
    const auto it = m_errors.constFind(id);
    return it == m_errors.cend() ? std::nullopt : std::optional(*it);
}

void RunnerAgentStore::setDraft(const QString &id, const QString &text)
{
    QHash<QString, QString> &drafts = writing()->drafts;
    // value() alone can't tell a missing draft from an empty one, hence contains(): the first
    // empty text for an id is stored and signalled, a second one is not.
    if (drafts.contains(id) && drafts.value(id) == text)
        return;
    drafts.insert(id, text);
    Q_EMIT conversationChanged(id);
}

void RunnerAgentStore::setConversations(QList<RunnerConversation> conversations)
{
    // A reload that brings the same list emits nothing, so views aren't rebuilt for it.
    if (m_conversations == conversations)
        return;
    m_conversations = std::move(conversations);
    Q_EMIT conversationsChanged();
}

void RunnerAgentStore::setListState(LoadState state)
{
    if (m_listState.kind == state.kind && m_listState.message == state.message)
        return;
    m_listState = std::move(state);
    Q_EMIT listStateChanged();
}

void RunnerAgentStore::setMessages(const QString &id, QList<RunnerAgentMessage> messages)
{
    m_messages.insert(id, std::move(messages));
    Q_EMIT conversationChanged(id);
}

void RunnerAgentStore::setError(const QString &id, std::optional<ShownText> text)
{
    if (text)
        m_errors.insert(id, *text);
    else
        m_errors.remove(id);
    Q_EMIT conversationChanged(id);
}

QCoro::Task<std::expected<JSONValue, RunnerError>> RunnerAgentStore::call(HttpRequest request)
{
    // The store can be destroyed while the reply is awaited. The reply is returned even then, and
    // each caller checks a pointer of its own before it touches a member.
    QPointer self(this);
    request.cancel = m_alive.token();
    // Built for each request, so a new sign-in or endpoint counts from the next call on.
    const RunnerClient client = m_auth.client(m_supervisor.endpoint());
    auto reply = co_await RunnerTransport::send(client, std::move(request));
    if (!self)
        co_return reply;
    // A cancelled request says nothing about the runner or the account, so it isn't reported.
    if (!reply && !isCancellation(reply.error()))
        handleRunnerFailure(m_auth, reply.error());
    co_return reply;
}

void RunnerAgentStore::startListening()
{
    // A second listen() loop would apply each event twice.
    if (m_listening)
        return;
    m_listening = true;
    detach(listen());
    // Messages of a turn that went on while the stream was down came with no event; a transcript
    // whose read failed meanwhile is read again.
    connect(&m_events, &EventStream::resumed, this, [this] {
        detach(loadConversations());
        // A selected conversation that was neither read nor failed is left alone here: it has no
        // transcript that could have fallen behind.
        if (m_selection && (m_messages.contains(*m_selection) || m_loadFailed.contains(*m_selection)))
            detach(loadMessages(*m_selection));
    });
}

QCoro::Task<> RunnerAgentStore::listen()
{
    QPointer self(this);
    // A local copy, because the loop's condition must not read a member after a co_await.
    const CancellationToken alive = m_alive.token();
    auto events = m_events.events();
    while (auto event = co_await events.next(alive)) {
        if (!self)
            co_return;
        receive(*event);
    }
}

void RunnerAgentStore::receive(const RunnerEvent &event)
{
    const Outside &type = event.type();
    // Other events leave before their payload is parsed.
    if (type != u"agent_message" && type != u"agent_stream_delta" && type != u"agent_turn_progress")
        return;
    std::optional<AgentEventPayload> payload = readPayload<AgentEventPayload>(event.payload());
    if (!payload)
        return;
    const QString &id = payload->conversationId;
    if (type == u"agent_stream_delta") {
        // A delta replaces the text held so far and isn't appended to it: "Hel" followed by
        // "Hello" shows "Hello". Empty content ends the stream, so streaming() gives nullopt
        // again.
        if (payload->content.utf8()->empty())
            m_streaming.remove(id);
        else
            m_streaming.insert(id, std::move(payload->content));
        Q_EMIT streamChanged(id);
        return;
    }
    if (type == u"agent_turn_progress") {
        if (!payload->iteration)
            return;
        m_progress.insert(id, Progress { *payload->iteration, payload->maxIterations });
        Q_EMIT conversationChanged(id);
        return;
    }
    // Read as the transcript's reply reads its messages.
    auto decoded = JSONDecoder::decode<RunnerAgentMessage>(payload->message, JSONDecoder::Mode::Runner);
    // Done before the decoding result is looked at: the streamed text gives way even when the
    // message can't be read.
    m_streaming.remove(id);
    if (!decoded) {
        // Not a message: the transcript is read again rather than shown with one of defaults.
        if (m_messages.contains(id))
            detach(loadMessages(id));
        Q_EMIT conversationChanged(id);
        return;
    }
    RunnerAgentMessage message = std::move(*decoded);
    if (!message.createdAt.isValid())
        message.createdAt = m_clock.now();
    auto transcript = m_messages.find(id);
    // No transcript is started from an event, since a single message would pass for the whole
    // conversation. The signal is still needed, as the streamed text is gone.
    if (transcript == m_messages.end()) {
        Q_EMIT conversationChanged(id);
        return;
    }
    QList<RunnerAgentMessage> &list = *transcript;
    // The reply to send() or a load may have brought this message already; the one held stays.
    const bool known = std::any_of(
        list.cbegin(), list.cend(), [&](const RunnerAgentMessage &held) { return held.id == message.id; });
    if (!known) {
        // The runner's version of a message just posted has another id than the "temp-" copy, so
        // the copy is found by its text. Without this the message would show twice until send()
        // gets its reply. Only the first match goes.
        if (message.role == RunnerAgentMessage::Role::User) {
            const auto copy = std::find_if(list.begin(), list.end(), [&](const RunnerAgentMessage &held) {
                return held.isPending && held.content == message.content;
            });
            if (copy != list.end())
                list.erase(copy);
        }
        list.append(message);
        runnerAgentSort(list);
    }
    Q_EMIT conversationChanged(id);
}

QCoro::Task<> RunnerAgentStore::loadConversations()
{
    QPointer self(this);
    // With conversations already on show a reload stays silent; the loading state is for an empty
    // list.
    if (m_conversations.isEmpty())
        setListState(LoadState::loading());
    // The newest load wins: when generations 4 and 5 are both under way, the answer to 4 is
    // dropped even if it comes last.
    const quint64 generation = ++m_listGeneration;
    HttpRequest request { "GET", runnerAgentPath({}), { { u"limit"_s, u"200"_s } } };
    auto reply = co_await call(std::move(request));
    if (!self || generation != m_listGeneration)
        co_return;
    // Read as none, a list of the wrong shape would say there are no conversations.
    const auto conversations = RunnerClient::decode<RunnerAgentConversations>(reply);
    if (!conversations) {
        // After a cancellation the list state stays as it was.
        if (!isCancellation(conversations.error()))
            setListState(LoadState::failed(conversations.error().errorDescription()));
        co_return;
    }
    setConversations(conversations->items);
    setListState(LoadState::loaded());
    // A selection that is still listed survives the reload; otherwise the first conversation is
    // taken, or none from an empty list.
    const bool kept = m_selection
        && std::any_of(m_conversations.cbegin(), m_conversations.cend(),
            [&](const RunnerConversation &c) { return c.id.key() == *m_selection; });
    if (!kept)
        setSelection(
            m_conversations.isEmpty() ? std::nullopt : std::optional(m_conversations.first().id.key()));
}

// Fetches one transcript and merges it with what is held, because events and a running send() can
// add messages while the request is under way.
QCoro::Task<> RunnerAgentStore::loadMessages(QString id)
{
    QPointer self(this);
    m_loadingMessages.insert(id);
    Q_EMIT conversationChanged(id);
    // Counted per conversation, so loading one transcript doesn't make the load of another stale.
    const quint64 generation = ++m_messageGenerations[id];
    HttpRequest request { "GET", runnerAgentPath(m_conversations, id), { { u"limit"_s, u"500"_s } } };
    auto reply = co_await call(std::move(request));
    if (!self)
        co_return;
    if (generation != m_messageGenerations.value(id))
        co_return; // a newer load of this transcript runs and clears the flag
    m_loadingMessages.remove(id);
    if (!reply) {
        if (isCancellation(reply.error())) {
            Q_EMIT conversationChanged(id);
        } else if (reply.error().kind() == RunnerError::Kind::Server && reply.error().status() == 404) {
            // A 404 means the conversation no longer exists. It leaves the list without an error,
            // and the selection, if it was this one, moves to the first that remains.
            QList<RunnerConversation> left = m_conversations;
            left.removeIf([&](const RunnerConversation &c) { return c.id.key() == id; });
            setConversations(std::move(left));
            if (m_selection == id)
                setSelection(m_conversations.isEmpty() ? std::nullopt
                                                       : std::optional(m_conversations.first().id.key()));
            Q_EMIT conversationChanged(id);
        } else {
            // Remembered for the `resumed` handler, which reads such a transcript again although
            // none is held.
            m_loadFailed.insert(id);
            setError(id, reply.error().errorDescription());
        }
        co_return;
    }
    // Read as none, a transcript of the wrong shape would greet the user in a conversation that has
    // messages.
    auto list = RunnerClient::decode<RunnerAgentMessages>(reply);
    if (!list) {
        m_loadFailed.insert(id);
        setError(id, list.error().errorDescription());
        co_return;
    }
    QList<RunnerAgentMessage> fetched = std::move(list->items);
    runnerAgentDate(fetched, m_clock.now());
    const QList<RunnerAgentMessage> before = m_messages.value(id);
    QSet<Outside> fetchedIds;
    // The ids are needed only to compare with held messages, so a first load skips the set.
    if (!before.isEmpty()) {
        for (const RunnerAgentMessage &message : std::as_const(fetched))
            fetchedIds.insert(message.id);
    }
    for (const RunnerAgentMessage &held : before) {
        if (fetchedIds.contains(held.id))
            continue;
        // A held message that the reply lacks may have come by event after the runner answered, so
        // it stays. A pending copy stays only while its send() runs. Holding A, B and temp-1 and
        // fetching A and C gives A, C, B, plus temp-1 if sending; the sort below then puts them in
        // order.
        if (!held.isPending || m_sending.contains(id))
            fetched.append(held);
    }
    runnerAgentSort(fetched);
    m_loadFailed.remove(id);
    // Removed directly, not through setError(): setMessages() emits the one signal for both
    // changes.
    m_errors.remove(id);
    setMessages(id, std::move(fetched));
}

QCoro::Task<std::expected<QString, RunnerError>> RunnerAgentStore::create()
{
    QPointer self(this);
    HttpRequest request { "POST", runnerAgentPath({}), {},
        JSONValue::object({ { u"title"_s, JSONValue(u""_s) } }) };
    auto reply = co_await call(std::move(request));
    if (!self)
        co_return std::unexpected(RunnerError::unreachable(u"The page is gone"_s));
    // A conversation without its id would be one no request can name.
    auto record = RunnerClient::decode<RunnerAgentConversationReply>(reply);
    if (record && record->record.id.isMade())
        record = std::unexpected(RunnerError::unreadable());
    if (!record)
        co_return std::unexpected(record.error());
    const RunnerConversation created = record->record;
    QList<RunnerConversation> list = m_conversations;
    list.prepend(created);
    setConversations(std::move(list));
    // The empty transcript counts as held, so receive() appends the first events instead of
    // passing them over. It is set before the selection, whose listeners may look for it.
    setMessages(created.id.key(), {});
    setSelection(created.id.key());
    co_return created.id.key();
}

QCoro::Task<std::expected<void, RunnerError>> RunnerAgentStore::rename(QString id, QString title)
{
    QPointer self(this);
    HttpRequest request { "PATCH", runnerAgentPath(m_conversations, id), {},
        JSONValue::object({ { u"title"_s, JSONValue(title) } }) };
    auto reply = co_await call(std::move(request));
    if (!self)
        co_return {};
    const auto record = RunnerClient::decode<RunnerAgentConversationReply>(reply, id);
    if (!record)
        co_return std::unexpected(record.error());
    const RunnerConversation renamed = record->record;
    // Changed in a copy, so setConversations() can compare it with the old list and signal only a
    // difference. The renamed conversation keeps its place until the next load.
    QList<RunnerConversation> list = m_conversations;
    for (RunnerConversation &conversation : list) {
        if (conversation.id.key() == id) {
            conversation = renamed;
            break;
        }
    }
    setConversations(std::move(list));
    co_return {};
}

QCoro::Task<std::expected<void, RunnerError>> RunnerAgentStore::remove(QString id)
{
    QPointer self(this);
    HttpRequest request { "DELETE", runnerAgentPath(m_conversations, id) };
    auto reply = co_await call(std::move(request));
    if (!self)
        co_return {};
    // A 404 counts as success: the conversation is gone, which is what was asked.
    if (!reply && !(reply.error().kind() == RunnerError::Kind::Server && reply.error().status() == 404))
        co_return std::unexpected(reply.error());
    // Looked up after the reply, as the list may have changed meanwhile, and before the removal,
    // to select a neighbour afterwards. From a, b, c, removing b (position 1) selects c; removing
    // c (position 2) leaves two, and min(2, 1) selects b.
    qsizetype position = 0;
    for (qsizetype index = 0; index < m_conversations.size(); ++index) {
        if (m_conversations[index].id.key() == id) {
            position = index;
            break;
        }
    }
    QList<RunnerConversation> left = m_conversations;
    left.removeIf([&](const RunnerConversation &c) { return c.id.key() == id; });
    setConversations(std::move(left));
    m_messages.remove(id);
    writing()->drafts.remove(id);
    if (m_selection == id) {
        if (m_conversations.isEmpty())
            setSelection(std::nullopt);
        else
            setSelection(m_conversations[std::min(position, m_conversations.size() - 1)].id.key());
    }
    Q_EMIT conversationChanged(id);
    co_return {};
}

// Posts `text`, or the selected conversation's draft when none is given. The message shows at once
// as a pending copy, which the runner's own messages replace on success; on failure the copy goes
// and its text returns to an empty draft.
QCoro::Task<> RunnerAgentStore::send(std::optional<QString> text)
{
    QPointer self(this);
    // An unsent message goes back to the drafts of the account it was written for, whoever is
    // signed in when the answer comes.
    const std::shared_ptr<RunnerAgentWriting> written = writing();
    std::optional<QString> conversation = m_selection;
    const bool fromDraft = !text;
    // Without a text and without a selection this is empty, and nothing is sent.
    const QString raw = text.value_or(conversation ? written->drafts.value(*conversation) : QString());
    const QString trimmed = raw.trimmed();
    if (trimmed.isEmpty())
        co_return;
    // Counted after trimming and in graphemes, so an emoji built from several code points is one
    // character. A text of exactly messageLimit passes.
    if (graphemeCount(trimmed) > messageLimit) {
        if (conversation)
            setError(*conversation,
                ShownText::ours(
                    u"Messages are limited to "_s + QLocale().toString(messageLimit) + u" characters."_s));
        co_return;
    }
    // Reached only with a given text, since a draft needs a conversation. create() also selects
    // the new one and gives it an empty transcript.
    if (!conversation) {
        auto created = co_await create();
        if (!self)
            co_return;
        if (!created) {
            setError(runnerAgentUnsentKey, created.error().errorDescription());
            co_return;
        }
        conversation = *created;
    }
    const QString id = *conversation;
    // One message at a time per conversation. No co_await stands between this check and the insert
    // below, so two calls can't both get through.
    if (m_sending.contains(id))
        co_return;
    // Only a draft that was what went out is emptied: a suggestion or a retry leaves it.
    if (fromDraft)
        written->drafts.insert(id, QString());
    m_errors.remove(id);
    m_loadFailed.remove(id);
    const RunnerAgentMessage copy = RunnerAgentMessage::pending(trimmed, m_clock.now());
    // Starts a transcript if none is held, so the copy shows even before the conversation was
    // loaded.
    m_messages[id].append(copy);
    m_sending.insert(id);
    Q_EMIT conversationChanged(id);

    HttpRequest request { "POST", runnerAgentPath(m_conversations, id, { u"messages"_s }), {},
        JSONValue::object({ { u"content"_s, JSONValue(trimmed) } }) };
    // Fifteen minutes: the reply brings the messages of the turn, and the agent may work on them
    // for long.
    request.timeout = std::chrono::seconds(900);
    auto reply = co_await call(std::move(request));
    if (!self)
        co_return;
    // Read again after the wait, since events and loads may have changed it. If receive() has
    // already replaced the copy, the removal finds nothing.
    QList<RunnerAgentMessage> transcript = m_messages.value(id);
    transcript.removeIf([&](const RunnerAgentMessage &m) { return m.id == copy.id; });
    if (reply) {
        // Keeps out messages that came by event during the turn; adding each new id also covers
        // one listed twice in the reply.
        QSet<Outside> held;
        for (const RunnerAgentMessage &m : transcript)
            held.insert(m.id);
        auto answered = RunnerClient::decode<RunnerAgentMessages>(reply);
        if (answered) {
            runnerAgentDate(answered->items, m_clock.now());
            for (const RunnerAgentMessage &m : std::as_const(answered->items)) {
                if (!held.contains(m.id)) {
                    transcript.append(m);
                    held.insert(m.id);
                }
            }
        } else {
            // Sent, but its answer couldn't be read: the transcript is read again.
            detach(loadMessages(id));
        }
        runnerAgentSort(transcript);
        // An empty transcript isn't stored where none is held: it would look like a conversation
        // that was read and has no messages.
        if (m_messages.contains(id) || !transcript.isEmpty())
            m_messages.insert(id, transcript);
        detach(loadConversations());
    } else {
        // The transcript may have been dropped meanwhile by remove() or a change of account; a
        // failed send doesn't bring it back.
        if (m_messages.contains(id))
            m_messages.insert(id, transcript);
        // Something typed while the message was under way is kept; only an empty draft gets the
        // text back.
        if (written->drafts.value(id).isEmpty())
            written->drafts.insert(id, trimmed);
        // A cancelled request gets its text back as well, but shows no error.
        if (!isCancellation(reply.error()))
            m_errors.insert(id, reply.error().errorDescription());
    }
    // Whatever the outcome, the turn's stream and progress end with it, and the next send() for
    // this conversation is let in.
    m_sending.remove(id);
    m_streaming.remove(id);
    m_progress.remove(id);
    Q_EMIT conversationChanged(id);
}

// Asks the runner to stop the turn. It doesn't end the sending itself: m_sending is cleared when
// send() gets its own reply.
QCoro::Task<> RunnerAgentStore::cancel(QString id)
{
    QPointer self(this);
    // Nothing to stop without a running send(), and a repeated request is ignored while the first
    // is under way.
    if (!m_sending.contains(id) || m_cancelling.contains(id))
        co_return;
    m_cancelling.insert(id);
    Q_EMIT conversationChanged(id);
    HttpRequest request { "POST", runnerAgentPath(m_conversations, id, { u"cancel"_s }), {},
        JSONValue::object({}) };
    co_await call(std::move(request));
    if (!self)
        co_return;
    // Cleared on failure too, so the user can ask again if the turn is still running.
    m_cancelling.remove(id);
    Q_EMIT conversationChanged(id);
}

// Sends again the user message that led to the given one. It passes the text explicitly, so send()
// doesn't empty the draft.
QCoro::Task<> RunnerAgentStore::retry(Outside messageId, QString conversationId)
{
    const QList<RunnerAgentMessage> transcript = m_messages.value(conversationId);
    qsizetype index = -1;
    for (qsizetype i = 0; i < transcript.size(); ++i) {
        if (transcript[i].id == messageId) {
            index = i;
            break;
        }
    }
    // Skipped for index -1 (no such message) and 0 (nothing before it). In user, assistant, tool
    // result, assistant, a retry of index 3 walks over 2 and 1 and sends the text of 0.
    for (qsizetype i = index - 1; index > 0 && i >= 0; --i) {
        if (transcript[i].role == RunnerAgentMessage::Role::User) {
            co_await send(transcript[i].content.wire());
            co_return;
        }
    }
}

} // namespace Pelorin

#include "moc_RunnerAgentStore.cpp"
