#pragma once
// The one path to the runner's REST interface: one request to http://127.0.0.1:<port>/api + path,
// answered with the parsed JSON of a 2xx answer (null when empty or not JSON) or a RunnerError.
// Keeps nothing between calls, retries nothing, logs nothing; the caller decides what a failure
// means (as a rule: RunnerAuth::handle(), then ErrorReporting::reportRunner()).
//
// A cheap immutable value: copy it into tasks freely. Requests run on the process-wide shared
// session (main thread). The token callable may be called from any thread.
//
//   auto reply = co_await client.send("GET", UrlPath::segments({"runs", id}), {}, {}, true, 30, token);
//   if (!self) co_return;
//   if (!reply) { if (!isCancellation(reply.error())) showError(reply.error().errorDescription()); ... }
#include "Runner/RunnerEndpoint.h"
#include "Runner/RunnerError.h"
#include "Runner/RunnerHealth.h"
#include "Shared/Cancellation.h"
#include "Shared/JSONValue.h"
#include "Shared/UrlPath.h"

#include <QCoroTask>
#include <QMap>
#include <expected>
#include <functional>
#include <optional>

namespace Pelorin {

class RunnerClient
{
public:
    using TokenProvider = std::function<std::optional<QString>()>;

    explicit RunnerClient(RunnerEndpoint endpoint, TokenProvider token = {});

    RunnerEndpoint endpoint() const { return m_endpoint; }

    // `path` is relative to /api ("/runs"); ids go in as UrlPath::segments(). Query pairs are sent
    // sorted by key; the bearer token only when `authenticated` and the callable yields one.
    // `timeoutSeconds` is the longest pause in the transfer. Cancelling `cancel` aborts the
    // request at once; it then fails as unreachable, recognised by isCancellation().
    QCoro::Task<std::expected<JSONValue, RunnerError>> send(QString method, UrlPath path,
        QMap<QString, QString> query = {}, std::optional<JSONValue> body = std::nullopt,
        bool authenticated = true, double timeoutSeconds = 30, CancellationToken cancel = {}) const;

    // GET /api/health, unauthenticated, 2 s time-out. A 503 answer is a degraded runner
    // (status "degraded", database "error"); any other failure gives nothing. Never fails.
    QCoro::Task<std::optional<RunnerHealth>> health(CancellationToken cancel = {}) const;

private:
    RunnerEndpoint m_endpoint;
    TokenProvider m_token;
};

} // namespace Pelorin
