#pragma once
// One authenticated runner request of the workflows page: a failure goes to the runner account (a
// 401 signs out) and to error reporting before it is returned. Main thread.
#include "Runner/RunnerError.h"
#include "Shared/Gcc12Coroutines.h"
#include "Shared/HttpCall.h"
#include "Workflows/WFRunner.h"

#include <QCoroTask>
#include <expected>

namespace Pelorin {

QCoro::Task<std::expected<JSONValue, RunnerError>> workflowsRunnerCall(
    WFRunnerLink runner, HttpRequest request);

} // namespace Pelorin
