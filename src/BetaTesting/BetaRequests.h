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

// What a page shows of a failed call: its own sentence for a runner that does not answer.
QString failureText(const RunnerError &error);
bool isCancellation(const RunnerError &error);
// What an AI tab shows of a failed AI request: no provider (a 503, or a message saying none is
// configured or all failed), the runner not answering, else the error's own description.
QString aiError(const RunnerError &error);

} // namespace BetaRequests
} // namespace Pelorin
