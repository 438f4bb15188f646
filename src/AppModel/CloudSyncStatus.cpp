/*
 * Reads a runner reply as a CloudSyncStatus, with both entry points ending in one check.
 */
#include "AppModel/CloudSyncStatus.h"

#include "Runner/RunnerClient.h"

namespace Pelorin {

std::expected<CloudSyncStatus, RunnerError> CloudSyncStatus::read(
    const std::expected<JSONValue, RunnerError> &reply)
{
    return checked(RunnerClient::decode<CloudSyncStatus>(reply));
}

std::expected<CloudSyncStatus, RunnerError> CloudSyncStatus::checked(
    std::expected<CloudSyncStatus, RunnerError> status)
{
    // This tests whether "connected" is present, not its value, so a plain false passes.
    if (status && !status->connected && !status->agentId)
        return std::unexpected(RunnerError::unreadable());
    return status;
}

} // namespace Pelorin
