#pragma once
// What the Load Testing models share: their runner calls.
#include "Runner/RunnerError.h"
#include "Shared/Cancellation.h"
#include "Shared/HttpCall.h"
#include "Shared/JSONValue.h"
#include "Shared/NamedReply.h"
#include "Shared/UrlPath.h"
#include "Workflows/WFRunner.h"

#include <QCoroTask>
#include <chrono>
#include <expected>

namespace Pelorin {

class AppModel;

namespace LoadTesting {

inline constexpr std::chrono::seconds requestTimeout { 30 };
// The runner's AI writing a configuration or a pytest file.
inline constexpr std::chrono::seconds writeTimeout { 300 };

// "/load-testing/<segment>/…", each segment (an id among them) encoded as exactly one.
UrlPath path(const QStringList &segments);

// One request; built outside coroutines (Gcc12Coroutines.h).
HttpRequest request(QByteArray method, UrlPath path, std::optional<JSONValue> body = std::nullopt,
    QList<HttpQueryItem> query = {}, std::chrono::milliseconds timeout = requestTimeout,
    CancellationToken cancel = {});

// The runner in use, read from `app` when a request goes out.
WFRunnerLink link(AppModel &app);

// One authenticated request to the runner in use, its reply decoded as `Reply`. A failure has been
// handed to the account (a 401 signs it out) and to the error reports when it is returned.
template<class Reply> QCoro::Task<std::expected<Reply, RunnerError>> get(AppModel &app, HttpRequest request)
{
    return WFRunner::get<Reply>(link(app), std::move(request));
}
// The same of a record read for `id`: unreadable unless the record names that id.
template<NamedReply Reply>
QCoro::Task<std::expected<Reply, RunnerError>> get(AppModel &app, HttpRequest request, QString id)
{
    return WFRunner::get<Reply>(link(app), std::move(request), std::move(id));
}
// The same request for its outcome alone: done, or the failure as get() gives it.
QCoro::Task<std::expected<void, RunnerError>> act(AppModel &app, HttpRequest request);

// A failure the user should see: not one the caller's own cancellation caused.
bool isCancellation(const RunnerError &error);

} // namespace LoadTesting

} // namespace Pelorin
