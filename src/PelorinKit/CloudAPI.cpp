/*
 * Builds the interface's convenience calls on its virtual endpoints, so an implementation supplies
 * only the full forms, and connects an error reporter to the API. Calls that reshape a reply are
 * coroutines; the others just return the task of the call they forward to.
 */
#include "CloudAPI.h"

#include "PelorinKit/ClientErrorReporter.h"

namespace Pelorin {

CloudTask<CreditBalance> CloudAPI::creditBalance(CancellationToken cancel)
{
    auto summary = co_await billing(std::move(cancel));
    if (!summary)
        co_return std::unexpected(summary.error());
    co_return CreditBalance { summary->enabled, summary->balance, summary->creditTypeName };
}

CloudTask<MetricsOverview> CloudAPI::overview(MetricRange range, CancellationToken cancel)
{
    return overview(range, std::nullopt, std::move(cancel));
}

CloudTask<QList<EndUser>> CloudAPI::endUsers(std::optional<QString> appId, std::optional<QString> query,
    EndUserSort sort, qint64 limit, CancellationToken cancel)
{
    // Offset 0 selects the first page; the rest of the envelope is discarded.
    auto reply = co_await endUsers(std::move(appId), std::move(query), sort, limit, 0, std::move(cancel));
    if (!reply)
        co_return std::unexpected(reply.error());
    co_return std::move(reply->users);
}

CloudTask<ErrorGroupsResponse> CloudAPI::errorGroups(InsightRange range, std::optional<ErrorStatus> status,
    bool productionOnly, ErrorSort sort, CancellationToken cancel)
{
    return errorGroups(range, status, std::nullopt, productionOnly, sort, std::move(cancel));
}

QCoro::Task<> configureReporter(ClientErrorReporter &reporter, std::shared_ptr<CloudAPI> api)
{
    // The lambda owns the shared pointer, so the API lives as long as the reporter keeps this
    // sender or a copy of it.
    return reporter.configure([api = std::move(api)](ClientErrorReport report) {
        return api->reportClientError(std::move(report));
    });
}

} // namespace Pelorin
