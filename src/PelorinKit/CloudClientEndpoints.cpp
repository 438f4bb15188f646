// The endpoints of CloudClient: each fixes method, path, query and body of one call of send().
#include "CloudClient.h"

#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// Read at each call: the user may change the computer's zone while the app runs.
CloudClient::QueryItem timeZoneItem()
{
    // Sends the zone's IANA id, such as Europe/Berlin, not an offset, so dates on both sides of a
    // clock change can be placed correctly.
    return { u"tz"_s, QString::fromUtf8(QTimeZone::systemTimeZoneId()) };
}

// Awaits one call and hands its decoded answer to pick; a failure is passed on unchanged and pick
// is not run. The result type follows from pick: a lambda returning std::move(reply.apps) yields a
// list by value, so nothing refers to the reply after it is gone. Task and pick are taken by value
// because they must live in the coroutine's frame across the wait.
template<class Reply, class Pick>
auto unwrap(CloudTask<Reply> task, Pick pick) -> CloudTask<std::invoke_result_t<Pick, Reply &&>>
{
    auto reply = co_await std::move(task);
    if (!reply)
        co_return std::unexpected(reply.error());
    co_return pick(std::move(*reply));
}

// For calls whose answer holds nothing the caller needs: success becomes an empty result, and an
// error still gets through.
template<class Reply> CloudTask<void> dropReply(CloudTask<Reply> task)
{
    auto reply = co_await std::move(task);
    if (!reply)
        co_return std::unexpected(reply.error());
    co_return std::expected<void, CloudError>();
}

// Only an absolute http(s) address may be handed to the browser.
std::expected<QUrl, CloudError> browserURL(const URLResponse &reply, const QString &detail)
{
    // Strict parsing keeps QUrl from repairing a malformed address. A relative one such as /portal
    // has no host and is refused, as is another scheme such as file or javascript. The failure is
    // a decoding error carrying detail, which tells the callers apart.
    const QUrl url(reply.url, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"https" && scheme != u"http"))
        return std::unexpected(CloudError::decoding(detail));
    return url;
}

// Builds a JSON object with a single text field: key name and value Laptop give {"name":"Laptop"}.
JSONValue textBody(const QString &key, const QString &value)
{
    return JSONValue::object({ { key, value } });
}

} // namespace

CloudTask<QList<MonitoredApp>> CloudClient::apps(CancellationToken cancel)
{
    return unwrap(send<AppsResponse>({ "GET", "/api/apps" }, std::move(cancel)),
        [](AppsResponse &&reply) { return std::move(reply.apps); });
}

CloudTask<MonitoredApp> CloudClient::app(QString id, CancellationToken cancel)
{
    // The id is copied both into the path and into send()'s own argument. Argument evaluation
    // order is unspecified in C++, so moving it into one could leave the other empty.
    return unwrap(
        send<AppResponse>({ "GET", UrlPath::segments({ u"api"_s, u"apps"_s, id }) }, id, std::move(cancel)),
        [](AppResponse &&reply) { return std::move(reply.app); });
}

CloudTask<CreateAppResponse> CloudClient::createApp(CreateAppRequest request, CancellationToken cancel)
{
    // The only copy of the app's ingest key: its caller keeps it for the asker whatever session is
    // current when it comes.
    Call call { "POST", "/api/apps", {}, request.encode() };
    // Set on a named Call, because the braces give just method, path, query and body, in that
    // order; the empty braces above hold the query's place.
    call.outlivesSession = true;
    return send<CreateAppResponse>(std::move(call), std::move(cancel));
}

// Returns the app out of the service's answer, not one built from the request, so the caller can
// replace its copy without a second call of app().
CloudTask<MonitoredApp> CloudClient::updateApp(QString id, UpdateAppRequest request, CancellationToken cancel)
{
    return unwrap(
        send<AppResponse>({ "PATCH", UrlPath::segments({ u"api"_s, u"apps"_s, id }), {}, request.encode() },
            id, std::move(cancel)),
        [](AppResponse &&reply) { return std::move(reply.app); });
}

CloudTask<void> CloudClient::deleteApp(QString id, CancellationToken cancel)
{
    return dropReply(
        send<EmptyOK>({ "DELETE", UrlPath::segments({ u"api"_s, u"apps"_s, id }) }, std::move(cancel)));
}

CloudTask<Outside> CloudClient::rotateIngestKey(QString id, CancellationToken cancel)
{
    // The only copy of the new key (the old one is retired): kept for the asker, as createApp's.
    Call call { "POST", UrlPath::segments({ u"api"_s, u"apps"_s, id, u"rotate-key"_s }) };
    call.outlivesSession = true;
    return unwrap(send<IngestKeyResponse>(std::move(call), std::move(cancel)),
        [](IngestKeyResponse &&reply) { return std::move(reply.ingestKey); });
}

CloudTask<qint64> CloudClient::generateSampleData(QString id, CancellationToken cancel)
{
    return unwrap(
        send<SampleDataResponse>(
            { "POST", UrlPath::segments({ u"api"_s, u"apps"_s, id, u"sample-data"_s }) }, std::move(cancel)),
        [](SampleDataResponse &&reply) { return reply.inserted; });
}

CloudTask<MetricsOverview> CloudClient::overview(
    MetricRange range, std::optional<QString> appId, CancellationToken cancel)
{
    // Range and zone go with each call; without an appId the parameter is left out altogether.
    QList<QueryItem> query { { u"range"_s, wireText(range) }, timeZoneItem() };
    if (appId)
        query.append({ u"appId"_s, *appId });
    return send<MetricsOverview>({ "GET", "/api/metrics/overview", query }, std::move(cancel));
}

CloudTask<MetricQueryResult> CloudClient::query(QString metric, MetricAggregation agg, QString groupBy,
    MetricRange range, std::optional<QString> appId, CancellationToken cancel)
{
    QList<QueryItem> query { { u"metric"_s, metric }, { u"agg"_s, wireText(agg) }, { u"groupBy"_s, groupBy },
        { u"range"_s, wireText(range) }, timeZoneItem() };
    if (appId)
        query.append({ u"appId"_s, *appId });
    return send<MetricQueryResult>({ "GET", "/api/metrics/query", query }, std::move(cancel));
}

CloudTask<QList<MetricName>> CloudClient::metricNames(CancellationToken cancel)
{
    return unwrap(send<MetricNamesResponse>({ "GET", "/api/metrics/names" }, std::move(cancel)),
        [](MetricNamesResponse &&reply) { return std::move(reply.metrics); });
}

// Shares path and reply type with metricNames(); the metric parameter is the difference, and
// tagKeys is read in place of metrics. An answer without tagKeys gives an empty list, not an
// error.
CloudTask<QList<Outside>> CloudClient::metricTagKeys(QString metric, CancellationToken cancel)
{
    return unwrap(send<MetricNamesResponse>(
                      { "GET", "/api/metrics/names", { { u"metric"_s, metric } } }, std::move(cancel)),
        [](MetricNamesResponse &&reply) { return reply.tagKeys.value_or(QList<Outside>()); });
}

CloudTask<Insights> CloudClient::insights(InsightRange range, CancellationToken cancel)
{
    return send<Insights>({ "GET", "/api/v1/insights", { { u"range"_s, wireText(range) }, timeZoneItem() } },
        std::move(cancel));
}

CloudTask<EndUsersResponse> CloudClient::endUsers(std::optional<QString> appId, std::optional<QString> query,
    EndUserSort sort, qint64 limit, qint64 offset, CancellationToken cancel)
{
    QList<QueryItem> items { { u"sort"_s, wireText(sort) }, { u"limit"_s, QString::number(limit) } };
    // An offset of 0 or less is left out: limit 50 with offset 0 sends sort and limit=50, and the
    // next page, offset 50, adds offset=50.
    if (offset > 0)
        items.append({ u"offset"_s, QString::number(offset) });
    // A missing and an empty filter are treated alike, so the text of a cleared input field can be
    // passed straight in.
    if (appId && !appId->isEmpty())
        items.append({ u"appId"_s, *appId });
    if (query && !query->isEmpty())
        items.append({ u"q"_s, *query });
    return send<EndUsersResponse>({ "GET", "/api/v1/users", items }, std::move(cancel));
}

CloudTask<ErrorGroupsResponse> CloudClient::errorGroups(InsightRange range, std::optional<ErrorStatus> status,
    std::optional<QString> appId, bool productionOnly, ErrorSort sort, CancellationToken cancel)
{
    QList<QueryItem> query { { u"range"_s, wireText(range) }, timeZoneItem() };
    if (status)
        query.append({ u"status"_s, wireText(*status) });
    if (appId)
        query.append({ u"appId"_s, *appId });
    // The parameter is sent for the wider case: productionOnly true sends no env, false sends
    // env=all. With no status, no appId and sort Events, false gives range, tz and env=all.
    if (!productionOnly)
        query.append({ u"env"_s, u"all"_s });
    if (sort != ErrorSort::Events) // the service's own default order
        query.append({ u"sort"_s, wireText(sort) });
    return send<ErrorGroupsResponse>({ "GET", "/api/v1/errors", query }, std::move(cancel));
}

// The numeric id becomes text twice, as the last path segment and as send()'s separate argument:
// 42 gives the segments api, v1, errors, 42.
CloudTask<ErrorGroupDetail> CloudClient::errorGroup(qint64 id, CancellationToken cancel)
{
    return send<ErrorGroupDetail>(
        { "GET", UrlPath::segments({ u"api"_s, u"v1"_s, u"errors"_s, QString::number(id) }) },
        QString::number(id), std::move(cancel));
}

// The body holds the status alone. The ErrorStatusUpdate that comes back is dropped, so a caller
// that shows the group has to update or refetch it.
CloudTask<void> CloudClient::setErrorStatus(qint64 id, ErrorStatus status, CancellationToken cancel)
{
    return dropReply(send<ErrorStatusUpdate>(
        { "PATCH", UrlPath::segments({ u"api"_s, u"v1"_s, u"errors"_s, QString::number(id) }), {},
            textBody(u"status"_s, wireText(status)) },
        QString::number(id), std::move(cancel)));
}

CloudTask<CodeStats> CloudClient::codeActivity(InsightRange range, CancellationToken cancel)
{
    return send<CodeStats>(
        { "GET", "/api/v1/code", { { u"range"_s, wireText(range) }, timeZoneItem() } }, std::move(cancel));
}

CloudTask<PageStats> CloudClient::pageStats(
    InsightRange range, std::optional<QString> appId, CancellationToken cancel)
{
    QList<QueryItem> query { { u"range"_s, wireText(range) }, timeZoneItem() };
    if (appId && !appId->isEmpty())
        query.append({ u"appId"_s, *appId });
    return send<PageStats>({ "GET", "/api/v1/pages", query }, std::move(cancel));
}

CloudTask<BillingSummary> CloudClient::billing(CancellationToken cancel)
{
    return send<BillingSummary>({ "GET", "/api/billing" }, std::move(cancel));
}

CloudTask<CreditBalance> CloudClient::creditBalance(CancellationToken cancel)
{
    return send<CreditBalance>({ "GET", "/api/billing/balance" }, std::move(cancel));
}

// Written out instead of using unwrap(), because the check after the wait can fail too: a pick
// returning std::expected would nest one result inside another.
CloudTask<QUrl> CloudClient::billingPortalURL(CancellationToken cancel)
{
    Call call { "POST", "/api/billing/portal" };
    auto reply = co_await send<URLResponse>(std::move(call), std::move(cancel));
    if (!reply)
        co_return std::unexpected(reply.error());
    co_return browserURL(*reply, u"portal url"_s);
}

// Opens nothing itself; the caller gets an address that browserURL() has checked. The detail text
// marks a bad address as coming from this call, not from billingPortalURL().
CloudTask<QUrl> CloudClient::checkoutURL(QString tierId, CancellationToken cancel)
{
    Call call { "POST", "/api/billing/checkout", {}, textBody(u"tierId"_s, tierId) };
    auto reply = co_await send<URLResponse>(std::move(call), std::move(cancel));
    if (!reply)
        co_return std::unexpected(reply.error());
    co_return browserURL(*reply, u"checkout url"_s);
}

// Reports just success or failure; the state after it has to be read again through billing().
CloudTask<void> CloudClient::cancelSubscription(CancellationToken cancel)
{
    return dropReply(send<EmptyOK>({ "POST", "/api/billing/cancel" }, std::move(cancel)));
}

CloudTask<QList<CloudProject>> CloudClient::projects(CancellationToken cancel)
{
    return unwrap(send<ProjectsResponse>({ "GET", "/api/projects" }, std::move(cancel)),
        [](ProjectsResponse &&reply) { return std::move(reply.projects); });
}

CloudTask<CloudProject> CloudClient::createProject(CreateProjectRequest request, CancellationToken cancel)
{
    return unwrap(send<ProjectResponse>({ "POST", "/api/projects", {}, request.encode() }, std::move(cancel)),
        [](ProjectResponse &&reply) { return std::move(reply.project); });
}

CloudTask<void> CloudClient::deleteProject(QString id, CancellationToken cancel)
{
    return dropReply(
        send<EmptyOK>({ "DELETE", UrlPath::segments({ u"api"_s, u"projects"_s, id }) }, std::move(cancel)));
}

// The answer's field is called projects, yet it holds test suites; projects() reads another path
// and type.
CloudTask<QList<AppTestSuite>> CloudClient::appTestSuites(CancellationToken cancel)
{
    return unwrap(send<AppTestSuitesResponse>({ "GET", "/api/app-testing/projects" }, std::move(cancel)),
        [](AppTestSuitesResponse &&reply) { return std::move(reply.projects); });
}

CloudTask<QList<ApiToken>> CloudClient::tokens(CancellationToken cancel)
{
    return unwrap(send<TokensResponse>({ "GET", "/api/tokens" }, std::move(cancel)),
        [](TokensResponse &&reply) { return std::move(reply.tokens); });
}

CloudTask<CreateTokenResponse> CloudClient::createToken(QString name, CancellationToken cancel)
{
    // The token's secret shows only in this answer: its caller decides whose it is.
    Call call { "POST", "/api/tokens", {}, textBody(u"name"_s, name) };
    // Has to be set before the Call is moved into send().
    call.outlivesSession = true;
    return send<CreateTokenResponse>(std::move(call), std::move(cancel));
}

CloudTask<void> CloudClient::revokeToken(QString id, CancellationToken cancel)
{
    return dropReply(
        send<EmptyOK>({ "DELETE", UrlPath::segments({ u"api"_s, u"tokens"_s, id }) }, std::move(cancel)));
}

// A failed report comes back as an ordinary CloudError, so a caller that reports its errors must
// leave this one out or it could loop.
CloudTask<void> CloudClient::reportClientError(ClientErrorReport report, CancellationToken cancel)
{
    return dropReply(send<EmptyOK>({ "POST", "/api/client-errors", {}, report.toJSON() }, std::move(cancel)));
}

} // namespace Pelorin
