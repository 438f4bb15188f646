#pragma once
// The cloud endpoints that pages and stores use. Stores take a CloudAPI& with each load or action,
// so tests hand them a fake; CloudClient is the implementation that talks to the service.
//
// Every call is a coroutine yielding the record (or the one field of a reply envelope that
// callers need) or a CloudError; a cancelled call fails with a transport error whose
// isCancellation() is true. The cancellation token is always the last parameter.
//
// Inside a coroutine, pass request records as named values (see Gcc12Coroutines.h):
// `CreateProjectRequest request { name, {} }; co_await api.createProject(request);`.
#include "PelorinKit/AgentStreaming.h"
#include "PelorinKit/ApiToken.h"
#include "PelorinKit/Billing.h"
#include "PelorinKit/CloudError.h"
#include "PelorinKit/CloudProject.h"
#include "PelorinKit/CloudUser.h"
#include "PelorinKit/CodeStats.h"
#include "PelorinKit/EndUser.h"
#include "PelorinKit/ErrorGroup.h"
#include "PelorinKit/Insights.h"
#include "PelorinKit/MetricExplorer.h"
#include "PelorinKit/MonitoredApp.h"
#include "PelorinKit/PageStats.h"
#include "PelorinKit/TrafficOverview.h"
#include "Shared/Cancellation.h"
#include "Shared/ClientErrorReport.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <expected>
#include <memory>
#include <optional>

namespace Pelorin {

class ClientErrorReporter;

template<class T> using CloudTask = QCoro::Task<std::expected<T, CloudError>>;

class CloudAPI : public AgentStreaming
{
public:
    virtual ~CloudAPI() = default;

    // Account and monitored apps.
    virtual CloudTask<MeResponse> me(CancellationToken cancel = {}) = 0;
    virtual CloudTask<QList<MonitoredApp>> apps(CancellationToken cancel = {}) = 0;
    virtual CloudTask<MonitoredApp> app(QString id, CancellationToken cancel = {}) = 0;
    virtual CloudTask<CreateAppResponse> createApp(CreateAppRequest request, CancellationToken cancel = {})
        = 0;
    virtual CloudTask<MonitoredApp> updateApp(
        QString id, UpdateAppRequest request, CancellationToken cancel = {})
        = 0;
    virtual CloudTask<void> deleteApp(QString id, CancellationToken cancel = {}) = 0;
    // The app's new ingest key.
    virtual CloudTask<Outside> rotateIngestKey(QString id, CancellationToken cancel = {}) = 0;
    // How many samples the service reports as inserted.
    virtual CloudTask<qint64> generateSampleData(QString id, CancellationToken cancel = {}) = 0;

    // Metrics. An app id, even an empty one, is sent as given; nothing means all apps.
    virtual CloudTask<MetricsOverview> overview(
        MetricRange range, std::optional<QString> appId, CancellationToken cancel = {})
        = 0;
    virtual CloudTask<MetricQueryResult> query(QString metric, MetricAggregation agg, QString groupBy,
        MetricRange range, std::optional<QString> appId, CancellationToken cancel = {})
        = 0;
    virtual CloudTask<QList<MetricName>> metricNames(CancellationToken cancel = {}) = 0;
    // Empty when the service sends no tag keys for the metric.
    virtual CloudTask<QList<Outside>> metricTagKeys(QString metric, CancellationToken cancel = {}) = 0;

    // Insights, end users and errors. An empty app id or search text counts as none for end users.
    virtual CloudTask<Insights> insights(InsightRange range, CancellationToken cancel = {}) = 0;
    virtual CloudTask<EndUsersResponse> endUsers(std::optional<QString> appId, std::optional<QString> query,
        EndUserSort sort, qint64 limit, qint64 offset, CancellationToken cancel = {})
        = 0;
    virtual CloudTask<ErrorGroupsResponse> errorGroups(InsightRange range, std::optional<ErrorStatus> status,
        std::optional<QString> appId, bool productionOnly, ErrorSort sort, CancellationToken cancel = {})
        = 0;
    virtual CloudTask<ErrorGroupDetail> errorGroup(qint64 id, CancellationToken cancel = {}) = 0;
    virtual CloudTask<void> setErrorStatus(qint64 id, ErrorStatus status, CancellationToken cancel = {}) = 0;

    // Code activity and page analytics. An empty app id counts as none (all apps).
    virtual CloudTask<CodeStats> codeActivity(InsightRange range, CancellationToken cancel = {}) = 0;
    virtual CloudTask<PageStats> pageStats(
        InsightRange range, std::optional<QString> appId, CancellationToken cancel = {})
        = 0;

    // Billing. The two addresses are for the browser.
    virtual CloudTask<BillingSummary> billing(CancellationToken cancel = {}) = 0;
    // By default taken from billing(); CloudClient asks the balance endpoint.
    virtual CloudTask<CreditBalance> creditBalance(CancellationToken cancel = {});
    virtual CloudTask<QUrl> billingPortalURL(CancellationToken cancel = {}) = 0;
    virtual CloudTask<QUrl> checkoutURL(QString tierId, CancellationToken cancel = {}) = 0;
    virtual CloudTask<void> cancelSubscription(CancellationToken cancel = {}) = 0;

    // Projects, App Testing suites, developer tokens, client error reports.
    virtual CloudTask<QList<CloudProject>> projects(CancellationToken cancel = {}) = 0;
    virtual CloudTask<CloudProject> createProject(CreateProjectRequest request, CancellationToken cancel = {})
        = 0;
    virtual CloudTask<void> deleteProject(QString id, CancellationToken cancel = {}) = 0;
    virtual CloudTask<QList<AppTestSuite>> appTestSuites(CancellationToken cancel = {}) = 0;
    virtual CloudTask<QList<ApiToken>> tokens(CancellationToken cancel = {}) = 0;
    // The new token's secret is in the reply only.
    virtual CloudTask<CreateTokenResponse> createToken(QString name, CancellationToken cancel = {}) = 0;
    virtual CloudTask<void> revokeToken(QString id, CancellationToken cancel = {}) = 0;
    virtual CloudTask<void> reportClientError(ClientErrorReport report, CancellationToken cancel = {}) = 0;

    // Shorthands with fixed arguments.
    // All apps.
    CloudTask<MetricsOverview> overview(MetricRange range, CancellationToken cancel = {});
    // The first page's users.
    CloudTask<QList<EndUser>> endUsers(std::optional<QString> appId, std::optional<QString> query,
        EndUserSort sort, qint64 limit, CancellationToken cancel = {});
    // All apps.
    CloudTask<ErrorGroupsResponse> errorGroups(InsightRange range, std::optional<ErrorStatus> status,
        bool productionOnly, ErrorSort sort, CancellationToken cancel = {});
};

// Installs as the reporter's sender a function that posts each report through
// api->reportClientError(), then sends the reports that waited for a sender. The sender keeps
// `api` alive.
QCoro::Task<> configureReporter(ClientErrorReporter &reporter, std::shared_ptr<CloudAPI> api);

} // namespace Pelorin
