#pragma once
// The two runner requests that RunnerClient::send does not cover, for the connection and security
// panes: a GET of raw bytes (a log export), and a request carrying the account password whose 401
// means "wrong password" while the session itself is still valid. Main thread.
#include "Runner/RunnerClient.h"
#include "Runner/RunnerError.h"
#include "Shared/Cancellation.h"
#include "Shared/JSONValue.h"
#include "Shared/UrlPath.h"

#include <QByteArray>
#include <QCoroTask>
#include <QMap>
#include <QString>
#include <chrono>
#include <expected>
#include <functional>

namespace Pelorin {

class AppModel;

namespace ConnHTTP {

using namespace std::chrono_literals;

// GET <api><path> on the runner's current endpoint with the session token when one is held; the
// query goes out sorted by name (no "?" when empty). The body of a 2xx answer, unchanged. A 401
// is unauthorized (and forgets the session, as every raw fetch does); another status a server
// error with the reply's "error" text or the status phrase.
QCoro::Task<std::expected<QByteArray, RunnerError>> raw(AppModel &model, UrlPath path,
    QMap<QString, QString> query = {}, std::chrono::milliseconds timeout = 30s,
    CancellationToken cancel = {});

template<class T>
using OperationOf = std::function<QCoro::Task<std::expected<T, RunnerError>>(RunnerClient client)>;
using Operation = OperationOf<JSONValue>;

// The failure a password request's `error` is told as (see passwordChecked()).
QCoro::Task<RunnerError> passwordFailure(RunnerClient client, QString message, RunnerError error);

// Runs `operation` (the request that carries the password) with `client`. A 403 becomes a 403
// with `message`; a 401 is checked with GET /auth/validate: a valid session means the password
// was wrong (a 401 server error with `message`, which signs nobody out), anything else stays
// unauthorized. Every other outcome passes through unchanged.
template<class T>
QCoro::Task<std::expected<T, RunnerError>> passwordChecked(
    RunnerClient client, QString message, OperationOf<T> operation)
{
    auto sentCall = operation(client);
    auto sent = co_await std::move(sentCall);
    if (sent)
        co_return sent;
    auto failureCall = passwordFailure(std::move(client), std::move(message), sent.error());
    const RunnerError failure = co_await std::move(failureCall);
    co_return std::unexpected(failure);
}

} // namespace ConnHTTP
} // namespace Pelorin
