#pragma once
// The colour of the runner's phase wherever its state is shown: green running; orange starting,
// unhealthy or restarting; red failed; secondary idle or stopped.
#include "Runner/RunnerSupervisor.h"
#include "Shared/NamedColor.h"

namespace Pelorin {

NamedColor statusColor(const RunnerSupervisor::Phase &phase);

} // namespace Pelorin
