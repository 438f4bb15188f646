#pragma once
// The run detail's runner calls: a client for the supervisor's endpoint at the moment of the
// request, no retries. send() and sendRaw() hand a failure to the account (a refused session
// signs out) and to the error reports before returning it; sendQuietly() returns it untouched.
// Main thread; the link's objects must outlive the call (the application's do).
#include "Shared/HttpCall.h"
#include "Workflows/WFRunner.h"

#include <QCoroTask>
#include <expected>

namespace Pelorin::RunDetailRequests {

QCoro::Task<std::expected<JSONValue, RunnerError>> send(WFRunnerLink runner, HttpRequest request);
// The 2xx body as it came, for a reply decoded off the main thread.
QCoro::Task<std::expected<QByteArray, RunnerError>> sendRaw(WFRunnerLink runner, HttpRequest request);
QCoro::Task<std::expected<JSONValue, RunnerError>> sendQuietly(WFRunnerLink runner, HttpRequest request);

// The user's text of a failure: WFRunner::message.
QString text(const RunnerError &error);

} // namespace Pelorin::RunDetailRequests
