#include "AppModel/CloudSyncStatus.h"

#include "Runner/RunnerClient.h"

namespace Pelorin {

std::expected<CloudSyncStatus, RunnerError> CloudSyncStatus::read(
    const std::expected<JSONValue, RunnerError> &reply)
{
    auto status = RunnerClient::decode<CloudSyncStatus>(reply);
    if (status && !status->connected && !status->agentId)
        return std::unexpected(RunnerError::unreadable());
    return status;
}

} // namespace Pelorin
