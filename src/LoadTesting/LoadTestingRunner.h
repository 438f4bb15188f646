#pragma once
// What the Load Testing models share: their runner call.
#include "Runner/RunnerError.h"
#include "Shared/Cancellation.h"
#include "Shared/HttpCall.h"
#include "Shared/JSONValue.h"
#include "Shared/UrlPath.h"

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

// One authenticated request to the runner in use, read from `app` when it goes out. A failure has
// been handed to the account (a 401 signs it out) and to the error reports when it is returned.
QCoro::Task<std::expected<JSONValue, RunnerError>> send(AppModel &app, QByteArray method, UrlPath path,
    std::optional<JSONValue> body = std::nullopt, QList<HttpQueryItem> query = {},
    std::chrono::milliseconds timeout = requestTimeout, CancellationToken cancel = {});

// A failure the user should see: not one the caller's own cancellation caused.
bool isCancellation(const RunnerError &error);

} // namespace LoadTesting

} // namespace Pelorin
