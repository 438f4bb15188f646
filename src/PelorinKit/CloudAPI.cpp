#include "CloudAPI.h"

namespace Pelorin {

CloudTask<MetricsOverview> CloudAPI::overview(MetricRange range, CancellationToken cancel)
{
    return overview(range, std::nullopt, std::move(cancel));
}

} // namespace Pelorin
