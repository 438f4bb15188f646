#pragma once
// The runner requests of the testing pages: <method> /<family prefix…>/<segments…> on the runner in
// use, authenticated, each family with its own prefix and time-out. Each id goes into the path as one
// segment, so an id holding "/", ".." or "?" cannot reach another endpoint; an empty one (an id the
// page does not have) makes a request that send() refuses without sending, where it would name the
// collection above it. Requests are built outside coroutines: see Gcc12Coroutines.h.
#include "Runner/RunnerClient.h"
#include "Runner/RunnerError.h"
#include "Shared/Cancellation.h"
#include "Shared/HttpCall.h"
#include "Shared/JSONValue.h"
#include "Workflows/WFRunner.h"

#include <QCoroTask>
#include <QStringList>
#include <chrono>
#include <expected>
#include <optional>

namespace Pelorin::TestingRequests {

inline constexpr std::chrono::seconds timeout { 30 };

HttpRequest make(const QStringList &prefix, QByteArray method, const QStringList &segments,
    std::optional<JSONValue> body, std::chrono::milliseconds wait, CancellationToken cancel);

// One request on the runner in use. A failure has gone to the account (a 401 signs it out) and to
// the error reports before it is returned; a refused request fails with RunnerError::notSent, which
// says the item has no ID, on a later turn.
QCoro::Task<std::expected<JSONValue, RunnerError>> send(WFRunnerLink runner, HttpRequest request);
// The same request on `client`, its failure handed to no one: for optional calls whose failure
// only leaves part of a page blank. Refused as send() refuses.
QCoro::Task<std::expected<JSONValue, RunnerError>> sendQuietly(RunnerClient client, HttpRequest request);

} // namespace Pelorin::TestingRequests
