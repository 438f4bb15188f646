#pragma once
// The client of the cloud's relay (the paths under /api/runner/ and the push-device paths under
// /api/push/): runs, findings, prompts, commands and artifacts of the user's computers, read and acted
// on through Pelorin Cloud, never through a local runner. Not the runner link's RunnerClient.
//
//   Relay::RunnerClient relay = session.runnerClient();   // reads the session's token box per request
//   auto detail = co_await relay.runnerFinding(id, cancel);
//
// A cheap value: a call copies what it needs before it first suspends, so the client may go away
// while a call runs. Every request goes through the cloud client's request operation with the relay
// profile: 200-399 succeed (no redirect is ever followed, so a 3xx is the caller's to read and the
// token never leaves with one), 60 s without data fails, no request or server id is logged. The
// token goes only to an https base, or http on loopback. Main thread.
#include "PelorinKit/CloudClient.h"
#include "PelorinKit/Relay/RunnerAPI.h"
#include "Shared/HttpCall.h"
#include "Shared/UrlPath.h"

#include <QUrl>

#include <chrono>
#include <functional>

class QNetworkAccessManager;

namespace Pelorin::Relay {

// A reply whose content nobody reads: an empty body, or any JSON document.
struct Nothing
{
};

// The transport of the relay client: the one generic request operation every endpoint uses.
struct RunnerHTTP
{
    using TokenProvider = HttpCall::TokenProvider;
    template<class T> using Decode = std::function<std::expected<T, DecodingError>(const JSONValue &)>;

    QUrl baseURL;
    TokenProvider token;
    QNetworkAccessManager *session = nullptr; // sharedNetwork() when none
    std::chrono::milliseconds timeout { 60'000 };
    std::chrono::milliseconds streamTimeout { 300'000 };
    // Relay hops an artifact fetch follows on the relay's own host before it gives up.
    int maxArtifactHops = 5;

    // Sends one request and decodes the reply with `decode` (a Nothing reply takes an empty body).
    // `replyName` names the reply type in the log line of an undecodable reply.
    template<class Reply>
    CloudTask<Reply> send(
        CloudClient::Call call, Decode<Reply> decode, QString replyName, CancellationToken cancel) const;

    // Fetches one artifact address (a path below the base, or an absolute URL); see RunnerArtifact.cpp.
    CloudTask<ArtifactFetch> artifact(QString address, CancellationToken cancel) const;
    // A small JSON body (under 1024 bytes) whose "ready" is true: the bytes are not in this answer.
    static bool isReadyNotice(const QByteArray &body, const std::optional<QByteArray> &contentType);
    // Opens the live stream; see RunnerLiveStream.cpp.
    LiveStream liveStream() const;

    // Percent-encodes one path segment: "/", "?", "#", "%" and anything outside the URL path set are
    // escaped (UTF-8 bytes, upper-case hex), and "." or ".." cannot climb out of an endpoint.
    static QString segment(const QString &text);
};

class RunnerClient final : public RunnerAPI
{
public:
    using TokenProvider = RunnerHTTP::TokenProvider;

    // No check and no request.
    RunnerClient(QUrl baseURL, TokenProvider token, QNetworkAccessManager *session = nullptr);

    QUrl baseURL() const { return m_runner.baseURL; }
    const RunnerHTTP &runner() const { return m_runner; }
    // Tests shorten the waits instead of waiting a minute.
    void setTimeout(std::chrono::milliseconds timeout) { m_runner.timeout = timeout; }
    void setStreamTimeout(std::chrono::milliseconds timeout) { m_runner.streamTimeout = timeout; }

    using RunnerAPI::runnerRuns;

    CloudTask<QList<RunnerAgent>> runnerAgents(CancellationToken cancel = {}) override;
    CloudTask<LiveSnapshot> runnerLive(CancellationToken cancel = {}) override;
    LiveStream runnerLiveStream() override;
    CloudTask<RunnerPage<RunSummary>> runnerRuns(std::optional<RunKind> kind, std::optional<QString> status,
        std::optional<QString> cursor, qint64 limit, CancellationToken cancel = {}) override;
    CloudTask<RunDetail> runnerRun(RunKind kind, QString id, CancellationToken cancel = {}) override;
    CloudTask<QList<RunnerProject>> runnerProjects(RunKind kind, CancellationToken cancel = {}) override;
    CloudTask<QList<RunnerWorkflow>> runnerWorkflows(CancellationToken cancel = {}) override;
    CloudTask<RunnerPage<RunnerFinding>> runnerFindings(FindingQuery query, std::optional<QString> cursor,
        qint64 limit, CancellationToken cancel = {}) override;
    CloudTask<RunnerFindingDetail> runnerFinding(QString id, CancellationToken cancel = {}) override;
    CloudTask<RunnerFinding> updateFinding(
        QString id, FindingTriagePatch patch, CancellationToken cancel = {}) override;
    CloudTask<QList<FindingComment>> findingComments(QString id, CancellationToken cancel = {}) override;
    CloudTask<FindingComment> addFindingComment(
        QString id, QString body, CancellationToken cancel = {}) override;
    CloudTask<RunPrompt> runnerPrompt(QString id, CancellationToken cancel = {}) override;
    CloudTask<RunnerJobTicket> answerPrompt(
        QString id, PromptAnswer answer, CancellationToken cancel = {}) override;
    CloudTask<RunnerJobTicket> sendRunnerCommand(
        RunnerCall call, std::optional<QString> agentId, CancellationToken cancel = {}) override;
    CloudTask<RunnerJobStatus> runnerCommandStatus(QString jobId, CancellationToken cancel = {}) override;
    CloudTask<ArtifactFetch> runnerArtifact(
        RunArtifact artifact, ArtifactVariant variant, CancellationToken cancel = {}) override;
    CloudTask<QString> registerPushDevice(
        PushDeviceRegistration registration, CancellationToken cancel = {}) override;
    CloudTask<void> removePushDevice(QString id, CancellationToken cancel = {}) override;

private:
    RunnerHTTP m_runner;
};

// A reply that may be the record itself or an envelope holding it under "finding", "comment",
// "prompt", "item" or "data" (the first that reads wins; one that fails is passed over).
template<class T> std::expected<T, DecodingError> decodeWrapped(const JSONValue &value)
{
    if (value.isObject()) {
        for (const char16_t *key : { u"finding", u"comment", u"prompt", u"item", u"data" }) {
            const QStringView name(key);
            if (!value.contains(name))
                continue;
            if (auto wrapped = T::decode(value[name]))
                return wrapped;
        }
    }
    return T::decode(value);
}

namespace Internal {
std::expected<JSONValue, CloudError> relayReplyValue(
    const CloudClient::Exchange &exchange, bool nothing, const QString &replyName);
CloudError relayUndecodable(
    const CloudClient::Exchange &exchange, const QString &replyName, const DecodingError &error);
} // namespace Internal

template<class Reply>
CloudTask<Reply> RunnerHTTP::send(
    CloudClient::Call call, Decode<Reply> decode, QString replyName, CancellationToken cancel) const
{
    // Copies: the transport may be gone once the request runs.
    auto exchange = co_await CloudClient::perform(
        baseURL, token, session, timeout, std::move(call), std::move(cancel), CloudClient::relayProfile);
    if (!exchange)
        co_return std::unexpected(exchange.error());
    constexpr bool nothing = std::is_same_v<Reply, Nothing>;
    auto value = Internal::relayReplyValue(*exchange, nothing, replyName);
    if (!value)
        co_return std::unexpected(value.error());
    if constexpr (nothing) {
        co_return Nothing {};
    } else {
        auto reply = decode(*value);
        if (!reply)
            co_return std::unexpected(Internal::relayUndecodable(*exchange, replyName, reply.error()));
        CloudClient::logDecoded(*exchange);
        co_return std::move(*reply);
    }
}

} // namespace Pelorin::Relay
