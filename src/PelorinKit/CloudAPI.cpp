#include "CloudAPI.h"

#include "PelorinKit/ClientErrorReporter.h"

namespace Pelorin {

CloudTask<MetricsOverview> CloudAPI::overview(MetricRange range, CancellationToken cancel)
{
    return overview(range, std::nullopt, std::move(cancel));
}

QCoro::Task<> configureReporter(ClientErrorReporter &reporter, std::shared_ptr<CloudAPI> api)
{
    return reporter.configure([api = std::move(api)](ClientErrorReport report) {
        return api->reportClientError(std::move(report));
    });
}

} // namespace Pelorin
