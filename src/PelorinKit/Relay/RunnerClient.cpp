/*
 * Turns each relay operation into one HTTP call and a typed reply. A method builds a Call from
 * path, query and JSON body, then hands it to m_runner.send with a decoder and the reply's name
 * for the log. Small coroutines reshape some replies afterwards: a page to its items, a
 * registration to its id, an empty answer to void. Errors pass through these steps unchanged.
 */
#include "PelorinKit/Relay/RunnerClient.h"

#include "Shared/Log.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Pelorin::Relay {

namespace Internal {

// `nothing` marks a reply whose content does not matter: an empty body then counts as a JSON null
// instead of failing to parse. A body that is not empty must still be JSON, even then.
std::expected<JSONValue, CloudError> relayReplyValue(
    const CloudClient::Exchange &exchange, bool nothing, const QString &replyName)
{
    if (nothing && exchange.body.isEmpty()) {
        CloudClient::logDecoded(exchange);
        return JSONValue();
    }
    const std::optional<JSONValue> value = JSONValue::parse(exchange.body);
    if (!value)
        return std::unexpected(relayUndecodable(exchange, replyName, JSONDecoder::notJSON()));
    // Other replies are not logged as decoded here, because the value has yet to pass its record's
    // decoder.
    if (nothing)
        CloudClient::logDecoded(exchange);
    return *value;
}

CloudError relayUndecodable(
    const CloudClient::Exchange &exchange, const QString &replyName, const DecodingError &error)
{
    // All the texts go into one arg() call, which substitutes in a single pass. Chained calls
    // would take a "%20" inside the path for a place marker.
    Log::cloud().fault(u"%1 %2 undecodable %3: %4 status=%5"_s.arg(QString::fromLatin1(exchange.method),
        exchange.path, replyName, Log::describe(error), QString::number(exchange.status)));
    return CloudError::decoding(CloudClient::decodingDetail(error));
}

} // namespace Internal

namespace {

using Call = CloudClient::Call;

// "/api/runner/<segments...>", each piece one encoded segment.
UrlPath relayPath(const QStringList &segments)
{
    // Ids are passed in as plain text; one that was already percent-encoded would be encoded a
    // second time.
    return UrlPath::segments(QStringList { u"api"_s, u"runner"_s } + segments);
}

qint64 relayPageLimit(qint64 limit)
{
    // 0 and negative limits become 1, and 500 becomes 100.
    return std::clamp<qint64>(limit, 1, 100);
}

template<class T> RunnerHTTP::Decode<T> relayRecord()
{
    // T must have a static decode() that takes the whole reply as its record; relayPage and
    // relayWrapped are for replies where the records sit further in.
    return [](const JSONValue &value) { return T::decode(value); };
}

template<class T> RunnerHTTP::Decode<RunnerPage<T>> relayPage()
{
    return [](const JSONValue &value) { return decodeRunnerPage<T>(value); };
}

template<class T> RunnerHTTP::Decode<T> relayWrapped()
{
    return [](const JSONValue &value) { return decodeWrapped<T>(value); };
}

// The task is taken by value so that this coroutine's frame owns it while awaiting. Just the items
// of this one page are handed on; no further page is asked for.
template<class T> CloudTask<QList<T>> relayItems(CloudTask<RunnerPage<T>> page)
{
    auto reply = co_await std::move(page);
    if (!reply)
        co_return std::unexpected(reply.error());
    co_return std::move(reply->items);
}

// The registration answer {"id": text}.
struct RelayRegistration
{
    QString id;

    // Supplies, with the field table, the decode() that relayRecord calls.
    PELORIN_RELAY_RECORD(RelayRegistration)
    static constexpr FieldTable fields { field("id", &RelayRegistration::id) };
};

} // namespace

QString RunnerHTTP::segment(const QString &text)
{
    // The encoded path starts with "/", which is dropped to leave the bare segment.
    return UrlPath::segments({ text }).encoded().mid(1);
}

// The remaining settings of m_runner keep their defaults. A null session makes the plain artifact
// fetch use sharedNetwork().
RunnerClient::RunnerClient(QUrl baseURL, TokenProvider token, QNetworkAccessManager *session)
{
    m_runner.baseURL = std::move(baseURL);
    m_runner.token = std::move(token);
    m_runner.session = session;
}

CloudTask<QList<RunnerAgent>> RunnerClient::runnerAgents(CancellationToken cancel)
{
    Call call { "GET", relayPath({ u"agents"_s }) };
    return relayItems(m_runner.send(
        std::move(call), relayPage<RunnerAgent>(), u"RunnerPage<RunnerAgent>"_s, std::move(cancel)));
}

CloudTask<LiveSnapshot> RunnerClient::runnerLive(CancellationToken cancel)
{
    Call call { "GET", relayPath({ u"live"_s }) };
    return m_runner.send(std::move(call), relayRecord<LiveSnapshot>(), u"LiveSnapshot"_s, std::move(cancel));
}

CloudTask<RunnerPage<RunSummary>> RunnerClient::runnerRuns(std::optional<RunKind> kind,
    std::optional<QString> status, std::optional<QString> cursor, qint64 limit, CancellationToken cancel)
{
    Call call { "GET", relayPath({ u"runs"_s }) };
    // The limit is always sent, the filters only when set: a limit of 500 with status "failed" and
    // no kind gives limit=100 and status=failed. A filter that is set but empty is still sent.
    call.query.append({ u"limit"_s, QString::number(relayPageLimit(limit)) });
    if (kind)
        call.query.append({ u"kind"_s, rawValue(*kind) });
    if (status)
        call.query.append({ u"status"_s, *status });
    if (cursor)
        call.query.append({ u"cursor"_s, *cursor });
    return m_runner.send(
        std::move(call), relayPage<RunSummary>(), u"RunnerPage<RunSummary>"_s, std::move(cancel));
}

CloudTask<RunDetail> RunnerClient::runnerRun(RunKind kind, QString id, CancellationToken cancel)
{
    Call call { "GET", relayPath({ u"runs"_s, rawValue(kind), id }) };
    return m_runner.send(std::move(call), relayRecord<RunDetail>(), u"RunDetail"_s, std::move(cancel));
}

CloudTask<QList<RunnerProject>> RunnerClient::runnerProjects(RunKind kind, CancellationToken cancel)
{
    Call call { "GET", relayPath({ u"projects"_s }) };
    call.query.append({ u"kind"_s, rawValue(kind) });
    // Entries without a usable kind take the kind asked for.
    RunnerHTTP::Decode<RunnerPage<RunnerProject>> decode = [kind](const JSONValue &value) {
        // Both lambdas hold `kind` by value, since the reply is decoded after this method has
        // returned.
        return decodeRunnerPage<RunnerProject>(
            value, [kind](const JSONValue &item) { return RunnerProject::decode(item, kind); });
    };
    return relayItems(
        m_runner.send(std::move(call), std::move(decode), u"RunnerPage<RunnerProject>"_s, std::move(cancel)));
}

CloudTask<QList<RunnerWorkflow>> RunnerClient::runnerWorkflows(CancellationToken cancel)
{
    // Workflows come from the same endpoint as projects; the fixed kind selects them and a
    // different record type reads them.
    Call call { "GET", relayPath({ u"projects"_s }) };
    call.query.append({ u"kind"_s, u"workflow"_s });
    return relayItems(m_runner.send(
        std::move(call), relayPage<RunnerWorkflow>(), u"RunnerPage<RunnerWorkflow>"_s, std::move(cancel)));
}

CloudTask<RunnerPage<RunnerFinding>> RunnerClient::runnerFindings(
    FindingQuery query, std::optional<QString> cursor, qint64 limit, CancellationToken cancel)
{
    Call call { "GET", relayPath({ u"findings"_s }) };
    call.query.append({ u"limit"_s, QString::number(relayPageLimit(limit)) });
    if (query.projectId)
        call.query.append({ u"projectId"_s, *query.projectId });
    if (query.severity)
        call.query.append({ u"severity"_s, wireText(*query.severity) });
    if (query.status)
        call.query.append({ u"status"_s, wireText(*query.status) });
    // Blanks at both ends go; line breaks stay.
    QString text = query.text;
    // Trimmed by hand because QString::trimmed() would take line breaks too. " sql \t" becomes
    // "sql", while a line break at either end stops the trimming there. Text of blanks alone ends
    // up empty and sends no "q".
    while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t'))
        text.remove(0, 1);
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
    if (!text.isEmpty())
        call.query.append({ u"q"_s, text });
    if (cursor)
        call.query.append({ u"cursor"_s, *cursor });
    return m_runner.send(
        std::move(call), relayPage<RunnerFinding>(), u"RunnerPage<RunnerFinding>"_s, std::move(cancel));
}

CloudTask<RunnerFindingDetail> RunnerClient::runnerFinding(QString id, CancellationToken cancel)
{
    Call call { "GET", relayPath({ u"findings"_s, id }) };
    return m_runner.send(
        std::move(call), relayRecord<RunnerFindingDetail>(), u"RunnerFindingDetail"_s, std::move(cancel));
}

CloudTask<RunnerFinding> RunnerClient::updateFinding(
    QString id, FindingTriagePatch patch, CancellationToken cancel)
{
    // The empty braces fill the member between path and body, as the initialisers go by position;
    // without them the body would land in the wrong member.
    Call call { "PATCH", relayPath({ u"findings"_s, id }), {}, patch.encode() };
    return m_runner.send(
        std::move(call), relayWrapped<RunnerFinding>(), u"Wrapped<RunnerFinding>"_s, std::move(cancel));
}

CloudTask<QList<FindingComment>> RunnerClient::findingComments(QString id, CancellationToken cancel)
{
    Call call { "GET", relayPath({ u"findings"_s, id, u"comments"_s }) };
    return relayItems(m_runner.send(
        std::move(call), relayPage<FindingComment>(), u"RunnerPage<FindingComment>"_s, std::move(cancel)));
}

CloudTask<FindingComment> RunnerClient::addFindingComment(QString id, QString body, CancellationToken cancel)
{
    // The comment text is sent as given, neither trimmed nor checked for being empty.
    Call call { "POST", relayPath({ u"findings"_s, id, u"comments"_s }), {},
        JSONValue::object({ { u"body"_s, JSONValue(body) } }) };
    return m_runner.send(
        std::move(call), relayWrapped<FindingComment>(), u"Wrapped<FindingComment>"_s, std::move(cancel));
}

CloudTask<RunPrompt> RunnerClient::runnerPrompt(QString id, CancellationToken cancel)
{
    Call call { "GET", relayPath({ u"prompts"_s, id }) };
    return m_runner.send(
        std::move(call), relayWrapped<RunPrompt>(), u"Wrapped<RunPrompt>"_s, std::move(cancel));
}

CloudTask<RunnerJobTicket> RunnerClient::answerPrompt(
    QString id, PromptAnswer answer, CancellationToken cancel)
{
    // The body is either a code or a decision, as encode() chooses. The reply is a job ticket, not
    // the result of the answer.
    Call call { "POST", relayPath({ u"prompts"_s, id, u"answer"_s }), {}, answer.encode() };
    return m_runner.send(
        std::move(call), relayRecord<RunnerJobTicket>(), u"RunnerJobTicket"_s, std::move(cancel));
}

CloudTask<RunnerJobTicket> RunnerClient::sendRunnerCommand(
    RunnerCall call, std::optional<QString> agentId, CancellationToken cancel)
{
    // Without an agentId the member is left out altogether rather than sent as null. The ticket
    // that comes back does not hold the outcome; that is polled through runnerCommandStatus, as
    // awaitCommand does.
    QList<JSONValue::Member> members { { u"action"_s, JSONValue(call.action()) },
        { u"args"_s, AgentJSON(call.args()).toJSONValue() } };
    if (agentId)
        members.append({ u"agentId"_s, JSONValue(*agentId) });
    Call request { "POST", relayPath({ u"commands"_s }), {}, JSONValue::object(std::move(members)) };
    return m_runner.send(
        std::move(request), relayRecord<RunnerJobTicket>(), u"RunnerJobTicket"_s, std::move(cancel));
}

CloudTask<RunnerJobStatus> RunnerClient::runnerCommandStatus(QString jobId, CancellationToken cancel)
{
    // Reads the status once; a job that is still pending is a successful reply, not an error.
    Call call { "GET", relayPath({ u"commands"_s, jobId }) };
    return m_runner.send(
        std::move(call), relayRecord<RunnerJobStatus>(), u"RunnerJobStatus"_s, std::move(cancel));
}

namespace {

CloudTask<QString> relayRegistrationId(CloudTask<RelayRegistration> reply)
{
    auto registration = co_await std::move(reply);
    if (!registration)
        co_return std::unexpected(registration.error());
    co_return registration->id;
}

CloudTask<void> relayDropReply(CloudTask<Nothing> reply)
{
    auto result = co_await std::move(reply);
    if (!result)
        co_return std::unexpected(result.error());
    // An explicit success value is needed because a coroutine that returns errors with a value
    // cannot also end in a plain co_return.
    co_return std::expected<void, CloudError>();
}

} // namespace

CloudTask<QString> RunnerClient::registerPushDevice(
    PushDeviceRegistration registration, CancellationToken cancel)
{
    // Push devices live under /api/push, outside the /api/runner prefix that relayPath adds, so
    // the path is spelled out.
    Call call { "POST", UrlPath::segments({ u"api"_s, u"push"_s, u"devices"_s }), {}, registration.encode() };
    return relayRegistrationId(m_runner.send(
        std::move(call), relayRecord<RelayRegistration>(), u"Registration"_s, std::move(cancel)));
}

CloudTask<void> RunnerClient::removePushDevice(QString id, CancellationToken cancel)
{
    Call call { "DELETE", UrlPath::segments({ u"api"_s, u"push"_s, u"devices"_s, id }) };
    // Ignores whatever JSON arrives: a default-constructed std::expected holds a value, so
    // decoding cannot fail here. Transport and server errors still reach the caller through
    // relayDropReply.
    RunnerHTTP::Decode<Nothing> decode
        = [](const JSONValue &) { return std::expected<Nothing, DecodingError>(); };
    return relayDropReply(m_runner.send(std::move(call), std::move(decode), u"Nothing"_s, std::move(cancel)));
}

} // namespace Pelorin::Relay
