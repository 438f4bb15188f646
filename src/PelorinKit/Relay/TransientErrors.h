#pragma once
// Whether repeating a failed relay call may succeed: timeouts, rate limits, server faults and
// transport failures are transient; refusals, undecodable replies and cancellations are not.
#include "PelorinKit/CloudError.h"

namespace Pelorin::Relay {

bool isTransientRunnerError(const CloudError &error);

} // namespace Pelorin::Relay
