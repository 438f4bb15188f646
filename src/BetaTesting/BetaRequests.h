#pragma once
// The runner requests of the Beta Testing pages: the testing kit's requests under /beta-testing.
#include "Runner/RunnerError.h"
#include "Shared/Cancellation.h"
#include "Shared/HttpCall.h"
#include "Shared/JSONValue.h"
#include "TestingKit/TestingRequests.h"

#include <QCoroTask>
#include <QStringList>
#include <chrono>
#include <expected>
#include <optional>

namespace Pelorin {

class AppModel;

namespace BetaRequests {

inline constexpr std::chrono::seconds timeout = TestingRequests::timeout;

// <method> /beta-testing/<segments…>.
HttpRequest make(QByteArray method, const QStringList &segments, std::optional<JSONValue> body = std::nullopt,
    CancellationToken cancel = {});

// The runner in use, as TestingRequests reads it.
WFRunnerLink link(AppModel &app);
// One request on the runner in use, its reply decoded (TestingRequests::get()), or for its outcome
// alone (act()); a failure has gone to the account and to the error reports when it is returned.
using TestingRequests::act;
using TestingRequests::get;

// What a page shows of a failed call: its own sentence for a runner that does not answer.
ShownText failureText(const RunnerError &error);
bool isCancellation(const RunnerError &error);
// What an AI tab shows of a failed AI request: no provider (a 503, or a message saying none is
// configured or all failed), the runner not answering, else the error's own description.
ShownText aiError(const RunnerError &error);

} // namespace BetaRequests
} // namespace Pelorin
