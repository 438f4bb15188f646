#pragma once
// The client of Pelorin Cloud's HTTP interface. Every endpoint is one typed call that sends exactly
// one request through the one request operation (send) and yields the decoded record or a
// CloudError; nothing is retried, cached or queued.
//
//   CloudClient client(session.baseURL(), [box] { return box->value(); });
//   auto me = co_await client.me(m_load.token());
//   if (!me) { handle(me.error()); co_return; }
//
// A CloudClient is a cheap value: make one per use. A call copies what it needs from the client
// before its first suspension, so the client may go away while a call is in flight. Calls run on
// the main thread (the shared QNetworkAccessManager lives there); cancelling the token aborts the
// request, which then fails with a transport CloudError whose isCancellation() is true.
//
// The bearer token goes only to the base address, and only over https; plain http is allowed
// for a loopback base (the tests' fake cloud). Any other base refuses to send anything.
#include "PelorinKit/CloudAPI.h"
#include "PelorinKit/CloudError.h"
#include "PelorinKit/CloudUser.h"
#include "Shared/Cancellation.h"
#include "Shared/HttpCall.h"
#include "Shared/JSONValue.h"
#include "Shared/Log.h"
#include "Shared/NamedReply.h"
#include "Shared/UrlPath.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <expected>
#include <optional>

class QNetworkAccessManager;

namespace Pelorin {

// What the request operation counts as success and what its log lines carry. The cloud's endpoints
// accept 2xx and log the request and server ids; the relay (PelorinKit/Relay) accepts 200-399, since
// it never follows a redirect and a 3xx is its caller's to read, and logs no id.
struct CloudRequestProfile
{
    int lastSuccess = 299;
    bool logIds = true;
};

class CloudClient : public CloudAPI
{
public:
    // Yields the current bearer token, or nothing when signed out. Asked once per authenticated
    // request, when the request is built.
    using TokenProvider = HttpCall::TokenProvider;

    // The reply of calls whose content nobody reads (deletes, revokes, cancel, reports): a 2xx
    // with no bytes at all, or with any JSON value.
    struct EmptyOK
    {
    };

    // Inactivity limit of one transfer.
    static constexpr std::chrono::milliseconds defaultTimeout { 60'000 };

    // `session` defaults to the process-wide sharedNetwork(). No request is made.
    CloudClient(QUrl baseURL, TokenProvider token, QNetworkAccessManager *session = nullptr);

    // The production origin of the cloud service (also the web dashboard's origin).
    static QUrl productionBaseURL();
    // The site of the payment intermediary that runs the cloud's checkout.
    static inline const QString paymentSiteName = QStringLiteral("stripe.com");

    QUrl baseURL() const { return m_baseURL; }

    // Tests shorten the transfer time-out instead of waiting a minute.
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    std::chrono::milliseconds timeout() const { return m_timeout; }

    // The last step of the browser sign-in: never carries the Authorization header.
    CloudTask<NativeTokenResponse> exchangeNativeCode(
        QString code, QString verifier, CancellationToken cancel = {}) const;
    // Invalidates the session's own token at sign-out (not a developer token: revokeToken(id)).
    CloudTask<void> revokeToken(CancellationToken cancel = {}) const;

    // ---- CloudAPI --------------------------------------------------------------------------
    using CloudAPI::endUsers;
    using CloudAPI::errorGroups;
    using CloudAPI::overview;
    using CloudAPI::revokeToken;

    CloudTask<MeResponse> me(CancellationToken cancel = {}) override;
    CloudTask<QList<MonitoredApp>> apps(CancellationToken cancel = {}) override;
    CloudTask<MonitoredApp> app(QString id, CancellationToken cancel = {}) override;
    CloudTask<CreateAppResponse> createApp(CreateAppRequest request, CancellationToken cancel = {}) override;
    CloudTask<MonitoredApp> updateApp(
        QString id, UpdateAppRequest request, CancellationToken cancel = {}) override;
    CloudTask<void> deleteApp(QString id, CancellationToken cancel = {}) override;
    CloudTask<Outside> rotateIngestKey(QString id, CancellationToken cancel = {}) override;
    CloudTask<qint64> generateSampleData(QString id, CancellationToken cancel = {}) override;
    CloudTask<MetricsOverview> overview(
        MetricRange range, std::optional<QString> appId, CancellationToken cancel = {}) override;
    CloudTask<MetricQueryResult> query(QString metric, MetricAggregation agg, QString groupBy,
        MetricRange range, std::optional<QString> appId, CancellationToken cancel = {}) override;
    CloudTask<QList<MetricName>> metricNames(CancellationToken cancel = {}) override;
    CloudTask<QList<Outside>> metricTagKeys(QString metric, CancellationToken cancel = {}) override;
    CloudTask<Insights> insights(InsightRange range, CancellationToken cancel = {}) override;
    CloudTask<EndUsersResponse> endUsers(std::optional<QString> appId, std::optional<QString> query,
        EndUserSort sort, qint64 limit, qint64 offset, CancellationToken cancel = {}) override;
    CloudTask<ErrorGroupsResponse> errorGroups(InsightRange range, std::optional<ErrorStatus> status,
        std::optional<QString> appId, bool productionOnly, ErrorSort sort,
        CancellationToken cancel = {}) override;
    CloudTask<ErrorGroupDetail> errorGroup(qint64 id, CancellationToken cancel = {}) override;
    CloudTask<void> setErrorStatus(qint64 id, ErrorStatus status, CancellationToken cancel = {}) override;
    CloudTask<CodeStats> codeActivity(InsightRange range, CancellationToken cancel = {}) override;
    CloudTask<PageStats> pageStats(
        InsightRange range, std::optional<QString> appId, CancellationToken cancel = {}) override;
    CloudTask<BillingSummary> billing(CancellationToken cancel = {}) override;
    CloudTask<CreditBalance> creditBalance(CancellationToken cancel = {}) override;
    CloudTask<QUrl> billingPortalURL(CancellationToken cancel = {}) override;
    CloudTask<QUrl> checkoutURL(QString tierId, CancellationToken cancel = {}) override;
    CloudTask<void> cancelSubscription(CancellationToken cancel = {}) override;
    CloudTask<QList<CloudProject>> projects(CancellationToken cancel = {}) override;
    CloudTask<CloudProject> createProject(
        CreateProjectRequest request, CancellationToken cancel = {}) override;
    CloudTask<void> deleteProject(QString id, CancellationToken cancel = {}) override;
    CloudTask<QList<AppTestSuite>> appTestSuites(CancellationToken cancel = {}) override;
    CloudTask<QList<ApiToken>> tokens(CancellationToken cancel = {}) override;
    CloudTask<CreateTokenResponse> createToken(QString name, CancellationToken cancel = {}) override;
    CloudTask<void> revokeToken(QString id, CancellationToken cancel = {}) override;
    CloudTask<void> reportClientError(ClientErrorReport report, CancellationToken cancel = {}) override;
    // POST /api/agent, its body handed back line by line (AgentStreaming).
    QCoro::AsyncGenerator<AgentLine> agentStream(
        AgentRequest request, CancellationToken cancel = {}) override;

    // One query item of a request; the value is sent percent-encoded, in the order given.
    using QueryItem = HttpQueryItem;

    // What one call of the request operation sends: method, path, query, body, authenticated.
    // The client sets its time-out, the cancellation token and its own headers.
    using Call = HttpRequest;

    using Profile = CloudRequestProfile;
    static constexpr Profile cloudProfile { 299, true };
    static constexpr Profile relayProfile { 399, false };

    // A successful reply on its way to the decoder, with what its log lines need.
    struct Exchange
    {
        QByteArray method;
        QString path;
        int status;
        QByteArray body;
        HttpHeaders headers;
        QString requestId;
        QString serverId;
        qint64 startMs;
        bool logIds = true;
    };

    // The request operation: build, send, and sort the reply. A successful reply comes back as an
    // Exchange; every failure (status, transport, refused base) as a CloudError, already logged. The
    // token goes only to an https base, or http on loopback; nothing is ever sent elsewhere.
    static CloudTask<Exchange> perform(QUrl base, TokenProvider token, QNetworkAccessManager *session,
        std::chrono::milliseconds timeout, Call call, CancellationToken cancel, Profile profile);

    // The one mapping of a refused status: 401 unauthorized, 402 payment required, else server; the
    // message is the body's "error" text, else the status's reason phrase.
    static CloudError errorForStatus(int status, const QByteArray &body);
    // A decoding failure as the text of CloudError::decoding: its description and key path.
    static QString decodingDetail(const DecodingError &error);
    // Whether a base may receive the token: https, or http to this machine.
    static bool isAllowedBase(const QUrl &base);
    // What a request to a base that isn't allowed fails with: nothing was sent.
    static CloudError notAllowedBase();
    static void logDecoded(const Exchange &exchange);

private:
    CloudTask<Exchange> perform(Call call, CancellationToken cancel) const
    {
        return perform(
            m_baseURL, m_token, m_session, m_timeout, std::move(call), std::move(cancel), cloudProfile);
    }

    template<class Reply> CloudTask<Reply> send(Call call, CancellationToken cancel) const;
    // The one way to read a record for `id`: undecodable unless it names that id, so a record of
    // another never shows as the one asked for, nor is edited or deleted in its place.
    template<NamedReply Reply> CloudTask<Reply> send(Call call, QString id, CancellationToken cancel) const;

    template<class Reply> static std::expected<Reply, CloudError> decodeReply(const Exchange &exchange);
    static CloudError otherRecord(const Exchange &exchange);

    static CloudError undecodable(
        const Exchange &exchange, const QString &replyName, const DecodingError &error);

    QUrl m_baseURL;
    TokenProvider m_token;
    QNetworkAccessManager *m_session;
    std::chrono::milliseconds m_timeout = defaultTimeout;
};

template<class Reply> CloudTask<Reply> CloudClient::send(Call call, CancellationToken cancel) const
{
    static_assert(
        !NamedReply<Reply>, "a record that names its id is read for that id: send(call, id, cancel)");
    auto exchange = co_await perform(std::move(call), std::move(cancel));
    // Only the exchange is touched from here on: the client may be gone.
    if (!exchange)
        co_return std::unexpected(exchange.error());
    co_return decodeReply<Reply>(*exchange);
}

template<NamedReply Reply>
CloudTask<Reply> CloudClient::send(Call call, QString id, CancellationToken cancel) const
{
    auto exchange = co_await perform(std::move(call), std::move(cancel));
    if (!exchange)
        co_return std::unexpected(exchange.error());
    auto record = decodeReply<Reply>(*exchange);
    if (record && QString(record->identity()) != id)
        co_return std::unexpected(otherRecord(*exchange));
    co_return record;
}

template<class Reply> std::expected<Reply, CloudError> CloudClient::decodeReply(const Exchange &exchange)
{
    if constexpr (std::is_same_v<Reply, EmptyOK>) {
        // Zero bytes is success without decoding; anything else must at least be JSON.
        if (exchange.body.isEmpty())
            return EmptyOK {};
        if (!JSONValue::parse(exchange.body))
            return std::unexpected(undecodable(exchange, QStringLiteral("EmptyOK"), CloudDecoder::notJSON()));
        logDecoded(exchange);
        return EmptyOK {};
    } else {
        auto record = CloudDecoder::decode<Reply>(QByteArrayView(exchange.body));
        if (!record)
            return std::unexpected(undecodable(exchange,
                Internal::shortTypeName(Internal::qualifiedTypeName(typeid(Reply))), record.error()));
        logDecoded(exchange);
        return std::move(*record);
    }
}

} // namespace Pelorin
