#pragma once
// How the App Testing models read the runner: a plain GET, authenticated, the runner's default
// time-out, a failure already handed to the account (a 401 signs it out) and to the error reports;
// and the load state a failed read leaves.
#include "Runner/RunnerError.h"
#include "Shared/Cancellation.h"
#include "Shared/JSONValue.h"
#include "Shared/LoadState.h"
#include "Shared/UrlPath.h"
#include "Workflows/WFRunner.h"

#include <QCoroTask>
#include <expected>

namespace Pelorin::AppTestRequests {

QCoro::Task<std::expected<JSONValue, RunnerError>> get(
    WFRunnerLink runner, UrlPath path, CancellationToken cancel);

// Idle when the read was only cancelled, else failed with the testing pages' one failure line.
LoadState failedLoad(const RunnerError &error);

} // namespace Pelorin::AppTestRequests
