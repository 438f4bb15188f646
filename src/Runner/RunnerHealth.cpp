#include "RunnerHealth.h"

namespace Pelorin {

RunnerHealth RunnerHealth::fromJSON(const JSONValue &json)
{
    RunnerHealth health;
    health.status = json["status"].string().value_or(health.status);
    health.activeRuns = json["activeRuns"].intValue().value_or(0);
    health.database = json["database"]["status"].string().value_or(health.database);
    health.timestamp = json["timestamp"].date();
    return health;
}

} // namespace Pelorin
