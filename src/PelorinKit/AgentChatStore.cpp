#include "PelorinKit/AgentChatStore.h"

#include "PelorinKit/CloudSession.h"
#include "Shared/Log.h"
#include "Shared/OutsideText.h"
#include "Shared/TaskRunner.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

const ShownText agentSignInText = ShownText::ours(u"Sign in to Pelorin Cloud to use the agent."_s);

bool agentIsDelta(AgentChunk::Kind kind)
{
    return kind == AgentChunk::Kind::TextDelta || kind == AgentChunk::Kind::ReasoningDelta
        || kind == AgentChunk::Kind::ToolInputDelta;
}

} // namespace

AgentChatStore::AgentChatStore(Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
    handle = [](const CloudError &error) { return error.userMessage(); };
    pathname = [] { return u"/apps"_s; };
    onNavigate = [](const QString &) {};
}

AgentChatStore::~AgentChatStore() = default;

void AgentChatStore::follow(CloudSession &cloud)
{
    disconnect(m_following);
    disconnect(m_followingSession);
    setConversation(cloud.account().written<AgentConversation>());
    m_following = connect(&cloud, &CloudSession::accountChanged, this,
        [this, &cloud] { setConversation(cloud.account().written<AgentConversation>()); });
    // Told before accountChanged: only the conversation of the user signed in now posts again.
    m_followingSession = connect(&cloud, &CloudSession::stateChanged, this, [this, &cloud] {
        if (cloud.user() && cloud.account().written<AgentConversation>() == m_chat)
            signedInAgain();
    });
}

void AgentChatStore::signedInAgain()
{
    if (!m_chat->refusedBySession || isBusy())
        return;
    m_chat->refusedBySession = false;
    startRequest();
}

void AgentChatStore::setConversation(std::shared_ptr<AgentConversation> conversation)
{
    if (!conversation)
        conversation = std::make_shared<AgentConversation>();
    if (conversation == m_chat)
        return;
    stop(); // what arrived stays with the conversation it came for
    m_chat = std::move(conversation);
    setStatus(m_chat->canRetry && m_chat->error ? Status::Failed : Status::Ready);
    Q_EMIT messagesReset();
    Q_EMIT errorChanged();
    Q_EMIT inputChanged();
}

void AgentChatStore::setInput(const QString &text)
{
    if (m_chat->input == text)
        return;
    m_chat->input = text;
    Q_EMIT inputChanged();
}

bool AgentChatStore::canSend() const
{
    return !isBusy() && !m_chat->input.trimmed().isEmpty();
}

QStringList AgentChatStore::suggestions() const
{
    return AgentChat::suggestions(pathname ? pathname() : u"/apps"_s);
}

void AgentChatStore::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void AgentChatStore::setError(std::optional<ShownText> error, bool canRetry)
{
    if (m_chat->error == error && m_chat->canRetry == canRetry)
        return;
    m_chat->error = std::move(error);
    m_chat->canRetry = canRetry;
    Q_EMIT errorChanged();
}

void AgentChatStore::fail(const ShownText &text, bool retry)
{
    setError(text, retry);
    if (retry)
        setStatus(Status::Failed);
    else if (!isBusy())
        setStatus(Status::Ready);
}

bool AgentChatStore::send(std::optional<QString> text)
{
    const QString trimmed = text.value_or(m_chat->input).trimmed();
    if (trimmed.isEmpty())
        return false;
    if (!api || !api()) {
        fail(agentSignInText, false);
        return false;
    }
    if (isBusy())
        stop();
    for (qsizetype index = 0; index < m_chat->messages.size(); ++index) {
        bool changed = false;
        for (AgentPart &part : m_chat->messages[index].parts) {
            AgentToolPart *tool = part.toolPart();
            if (tool && tool->needsUserApproval()) {
                tool->superseded = true;
                changed = true;
            }
        }
        if (changed)
            Q_EMIT messageChanged(index);
    }
    AgentTextPart part;
    part.text = trimmed;
    m_chat->messages.append(
        AgentMessage(AgentChat::makeId(), AgentMessage::Role::User, { AgentPart::text(part) }));
    Q_EMIT messageInserted(m_chat->messages.size() - 1);
    setInput(QString());
    startRequest();
    return true;
}

void AgentChatStore::startRequest()
{
    std::shared_ptr<AgentStreaming> transport = api ? api() : nullptr;
    if (!transport) {
        fail(agentSignInText, false);
        return;
    }
    QList<AgentJSON> wire;
    for (qsizetype index = std::max<qsizetype>(0, m_chat->messages.size() - AgentChat::maxMessages);
         index < m_chat->messages.size(); ++index) {
        if (std::optional<AgentJSON> form = m_chat->messages[index].wireJSON())
            wire.append(std::move(*form));
    }
    if (wire.isEmpty()) {
        fail(ShownText::ours(u"Nothing to send."_s), false);
        return;
    }
    m_chat->snapshot = m_chat->messages;
    m_chat->refusedBySession = false;
    setError(std::nullopt, false);
    setStatus(Status::Submitted);
    const qint64 generation = ++m_generation;
    const bool continuing
        = !m_chat->messages.isEmpty() && m_chat->messages.last().role == AgentMessage::Role::Assistant;
    if (continuing)
        m_live.emplace(Live {
            AgentStreamState(m_chat->messages.last(), AgentChat::makeId()), m_chat->messages.size() - 1 });
    else
        m_live.emplace(Live { AgentStreamState(std::nullopt, AgentChat::makeId()), std::nullopt });

    AgentRequest request;
    request.id = m_chat->chatId;
    request.messages = std::move(wire);
    request.pathname = pathname ? pathname() : u"/apps"_s;
    m_stream = CancellationSource(); // the stale stream, if any, is aborted
    QCoro::AsyncGenerator<AgentLine> lines = transport->agentStream(std::move(request), m_stream.token());
    detach(consume(std::move(transport), std::move(lines), generation));
}

QCoro::Task<> AgentChatStore::consume(
    std::shared_ptr<AgentStreaming> transport, QCoro::AsyncGenerator<AgentLine> lines, qint64 generation)
{
    QPointer self(this);
    Reading reading;
    reading.lastPublishMs = m_clock.monotonicMs() - 1000; // the first publish is never held back
    std::optional<CloudError> failure;
    auto it = co_await lines.begin();
    while (true) {
        if (!self || m_generation != generation)
            co_return;
        if (it == lines.end())
            break;
        if (!*it) {
            failure = (*it).error();
            break;
        }
        if (const std::optional<QString> payload = reading.decoder.feed(**it)) {
            if (!handlePayload(*payload, reading))
                break;
        }
        co_await ++it;
    }
    Q_UNUSED(transport);
    if (failure) {
        if (!failure->isCancellation())
            failStream(*failure, reading.received);
        co_return;
    }
    if (const std::optional<QString> rest = reading.decoder.flush()) {
        handlePayload(*rest, reading);
        if (m_generation != generation)
            co_return;
    }
    finishStream(reading.received);
}

bool AgentChatStore::handlePayload(const QString &payload, Reading &reading)
{
    const std::optional<AgentChunk> chunk = AgentChunk::parse(payload);
    if (!chunk) {
        Log::cloud().debug(u"Agent: skipped malformed chunk"_s);
        return true;
    }
    if (chunk->kind == AgentChunk::Kind::Done)
        return false;
    if (chunk->kind == AgentChunk::Kind::Unknown)
        Log::cloud().debug(u"Agent: skipped chunk type "_s + chunk->text.value_or(QString()));
    if (!m_live)
        return false;
    reading.received = true;
    if (m_status == Status::Submitted)
        setStatus(Status::Streaming);
    if (const std::optional<AgentToolPart> finished = m_live->state.apply(*chunk))
        followNavigation(*finished);
    if (!m_live)
        return false; // navigation may have stopped the chat
    const qint64 now = m_clock.monotonicMs();
    if (agentIsDelta(chunk->kind) && now - reading.lastPublishMs < publishInterval.count())
        return true;
    m_live->index = publish(m_live->state.message, m_live->index);
    reading.lastPublishMs = now;
    return true;
}

void AgentChatStore::finishStream(bool received)
{
    if (!m_live)
        return;
    AgentStreamState state = std::move(m_live->state);
    const std::optional<qsizetype> index = m_live->index;
    m_live.reset();
    state.closeOpenParts();
    if (state.aborted)
        state.message.interruption = AgentMessage::Interruption::Stopped;
    else if (received && !state.finished)
        state.message.interruption = AgentMessage::Interruption::ConnectionLost;
    state.message.errorText = state.errorText;
    publish(state.message, index, true);
    if (state.errorText)
        fail(state.errorText->shown(), true); // its start: a log in the error card held the window
    else if (received) {
        setStatus(Status::Ready);
        resendForApprovalsIfDue();
    } else
        fail(ShownText::ours(u"The agent didn't answer. Try again."_s), true);
}

void AgentChatStore::failStream(const CloudError &error, bool received)
{
    std::optional<Outside> errorText;
    if (std::optional<Live> live = std::exchange(m_live, std::nullopt); live && received) {
        live->state.closeOpenParts();
        live->state.message.interruption = AgentMessage::Interruption::ConnectionLost;
        errorText = live->state.message.errorText = live->state.errorText;
        publish(live->state.message, live->index, true);
    }
    const QString text = handle ? handle(error) : error.userMessage();
    if (error.kind() == CloudError::Kind::Unauthorized) {
        // Nothing of it was answered: the same user's next sign-in posts it again.
        m_chat->refusedBySession = !received;
        setStatus(Status::Ready);
        return;
    }
    Log::cloud().error(u"Agent stream failed: "_s + Log::describe(error));
    // The cloud's own error came first: a connection that then dropped says nothing new.
    if (errorText)
        fail(errorText->shown(), true);
    else
        // The message may hold the cloud's own words: shown bounded, as a label of it was.
        fail(received ? OutsideText::sentence(u"Connection lost. %1"_s, text) : Outside(text).shown(), true);
}

std::optional<qsizetype> AgentChatStore::publish(
    const AgentMessage &message, std::optional<qsizetype> index, bool ended)
{
    if (index && *index >= 0 && *index < m_chat->messages.size()) {
        if (ended || !(m_chat->messages[*index] == message)) {
            m_chat->messages[*index] = message;
            Q_EMIT messageChanged(*index);
        }
        return index;
    }
    if (!message.hasVisibleContent())
        return std::nullopt;
    m_chat->messages.append(message);
    Q_EMIT messageInserted(m_chat->messages.size() - 1);
    return m_chat->messages.size() - 1;
}

void AgentChatStore::stop()
{
    if (!isBusy())
        return;
    ++m_generation;
    m_stream.cancel();
    if (std::optional<Live> live = std::exchange(m_live, std::nullopt)) {
        live->state.closeOpenParts();
        live->state.message.interruption = AgentMessage::Interruption::Stopped;
        publish(live->state.message, live->index, true);
    }
    setStatus(Status::Ready);
}

void AgentChatStore::retry()
{
    if (isBusy() || !m_chat->canRetry || !m_chat->snapshot)
        return;
    m_chat->messages = *m_chat->snapshot;
    Q_EMIT messagesReset();
    startRequest();
}

void AgentChatStore::clear()
{
    stop();
    const bool hadMessages = !m_chat->messages.isEmpty();
    m_chat->messages.clear();
    setError(std::nullopt, false);
    m_chat->snapshot.reset();
    m_chat->navigated.clear();
    m_chat->resentApprovals.clear();
    m_chat->refusedBySession = false;
    setStatus(Status::Ready);
    if (hadMessages)
        Q_EMIT messagesReset();
    Q_EMIT cleared();
}

void AgentChatStore::respond(const Outside &approvalId, bool approved)
{
    qsizetype found = -1;
    for (qsizetype index = m_chat->messages.size() - 1; index >= 0 && found < 0; --index) {
        for (const AgentPart &part : m_chat->messages[index].parts) {
            const AgentToolPart *tool = part.toolPart();
            if (tool && tool->approval && tool->approval->id == approvalId && tool->needsUserApproval()) {
                found = index;
                break;
            }
        }
    }
    if (found < 0)
        return;
    if (!api || !api()) {
        fail(ShownText::ours(u"Sign in to Pelorin Cloud again to answer this request."_s), false);
        return;
    }
    m_chat->messages[found].answerApproval(approvalId, approved, std::nullopt);
    Q_EMIT messageChanged(found);
    if (m_live)
        m_live->state.message.answerApproval(approvalId, approved, std::nullopt);
    // A retry after a failed re-post sends the answer again rather than asking anew.
    if (m_chat->snapshot) {
        for (AgentMessage &message : *m_chat->snapshot) {
            if (message.id == m_chat->messages[found].id)
                message.answerApproval(approvalId, approved, std::nullopt);
        }
    }
    Log::ui().info(u"Agent approval "_s + (approved ? u"granted"_s : u"denied"_s));
    if (isBusy())
        return;
    resendForApprovalsIfDue();
}

void AgentChatStore::resendForApprovalsIfDue()
{
    if (!AgentChat::shouldResendForApprovals(m_chat->messages))
        return;
    const QSet<QString> ids = AgentChat::answeredApprovalIds(m_chat->messages);
    if (ids.isEmpty() || m_chat->resentApprovals.contains(ids)) {
        Log::ui().error(u"Agent approval resend suppressed: follow-up didn't resolve the approved call"_s);
        return;
    }
    m_chat->resentApprovals.unite(ids);
    startRequest();
}

void AgentChatStore::followNavigation(const AgentToolPart &tool)
{
    if (tool.toolName != u"navigate" || !tool.output)
        return;
    const std::optional<AgentJSON> href = (*tool.output)[u"href"];
    const std::optional<QString> text = href ? href->string() : std::nullopt;
    if (!text || m_chat->navigated.contains(tool.toolCallId.wire()))
        return;
    m_chat->navigated.insert(tool.toolCallId.wire());
    Log::ui().info(u"Agent navigate "_s + *text);
    if (onNavigate)
        onNavigate(*text);
}

} // namespace Pelorin

#include "moc_AgentChatStore.cpp"
