#pragma once
// The runner requests of the Browser Testing pages: the testing kit's requests under
// /browser-testing.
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

namespace BrowserRequests {

inline constexpr std::chrono::seconds timeout = TestingRequests::timeout;
inline constexpr std::chrono::seconds aiTimeout { 600 }; // the runner's AI writes or rewrites a suite

// <method> /browser-testing/<segments…>.
HttpRequest make(QByteArray method, const QStringList &segments, std::optional<JSONValue> body = std::nullopt,
    std::chrono::milliseconds wait = timeout, CancellationToken cancel = {});
inline HttpRequest get(const QStringList &segments, CancellationToken cancel = {})
{
    return make("GET", segments, std::nullopt, timeout, std::move(cancel));
}

// The runner in use, as TestingRequests reads it.
WFRunnerLink link(AppModel &app);
// One request on the runner in use, its reply decoded (TestingRequests::get()), or for its outcome
// alone (act()); a failure has gone to the account and to the error reports when it is returned.
using TestingRequests::act;
using TestingRequests::get;

} // namespace BrowserRequests
} // namespace Pelorin
