#pragma once
// The plain GET the App Testing models read the runner with: authenticated, the runner's default
// time-out; a failure has gone to the account (a 401 signs it out) and to the error reports.
#include "Runner/RunnerError.h"
#include "Shared/Cancellation.h"
#include "Shared/JSONValue.h"
#include "Shared/UrlPath.h"
#include "Workflows/WFRunner.h"

#include <QCoroTask>
#include <expected>

namespace Pelorin::AppTestRequests {

QCoro::Task<std::expected<JSONValue, RunnerError>> get(
    WFRunnerLink runner, UrlPath path, CancellationToken cancel);

} // namespace Pelorin::AppTestRequests
