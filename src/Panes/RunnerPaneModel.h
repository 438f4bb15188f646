#pragma once
// What the gate of a runner-backed settings pane shows, and the key that restarts its load: pure
// functions of the runner's phase, the account state, the pane's load phase and the port.
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/LoadState.h"

#include <QString>

namespace Pelorin::RunnerPaneModel {

enum class Presentation { RunnerDown, SignedOut, Spinner, Content, LoadFailed };

// The first rule that holds: the runner not running, the account not signed in, the pane idle or
// loading, loaded, failed.
Presentation presentation(
    const RunnerSupervisor::Phase &phase, const RunnerAuth::State &account, const LoadState &load);

// "true-true-3847": running, signed in, port. A change of it restarts the pane's load.
QString loadKey(const RunnerSupervisor::Phase &phase, const RunnerAuth::State &account, int port);

} // namespace Pelorin::RunnerPaneModel
