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
// One authenticated request on the runner in use, its reply decoded as `Reply` (RunnerClient::get()).
// A failure has gone to the account (a 401 signs it out) and to the error reports before it is
// returned.
template<class Reply> QCoro::Task<std::expected<Reply, RunnerError>> get(AppModel &app, HttpRequest request)
{
    return TestingRequests::get<Reply>(link(app), std::move(request));
}
// The same of a record read for `id`: unreadable unless the record names that id.
template<NamedReply Reply>
QCoro::Task<std::expected<Reply, RunnerError>> get(AppModel &app, HttpRequest request, QString id)
{
    return TestingRequests::get<Reply>(link(app), std::move(request), std::move(id));
}
// The same request for its outcome alone: done, or the failure as get() gives it.
QCoro::Task<std::expected<void, RunnerError>> act(AppModel &app, HttpRequest request);

} // namespace BrowserRequests
} // namespace Pelorin
