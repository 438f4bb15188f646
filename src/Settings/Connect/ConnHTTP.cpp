/*
 * Wraps two runner calls as coroutines: one cuts a raw reply down to its body, the other decides
 * how the failure of a password request is told. passwordChecked() awaits passwordFailure() once
 * its operation has failed and returns the error it hands back.
 */
#include "Settings/Connect/ConnHTTP.h"

#include "AppModel/AppModel.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerFetch.h"

namespace Pelorin::ConnHTTP {

namespace {

QCoro::Task<std::expected<QByteArray, RunnerError>> connRawBytes(
    QCoro::Task<std::expected<RunnerFetch::Reply, RunnerError>> fetch)
{
    auto reply = co_await std::move(fetch);
    if (!reply)
        co_return std::unexpected(reply.error());
    co_return std::move(reply->body);
}

// Built as a server error even for status 401, so callers that branch on the kind of error can
// tell a wrong password from a lost session.
RunnerError connPasswordError(int status, const QString &message)
{
    return RunnerError::server(status, message, RunnerErrorDetail {});
}

} // namespace

QCoro::Task<std::expected<QByteArray, RunnerError>> raw(AppModel &model, UrlPath path,
    QMap<QString, QString> query, std::chrono::milliseconds timeout, CancellationToken cancel)
{
    QList<HttpQueryItem> items;
    for (auto it = query.cbegin(); it != query.cend(); ++it) // a QMap walks its names in order
        items.append(HttpQueryItem { it.key(), it.value() });
    return connRawBytes(RunnerFetch::data(
        model.supervisor(), model.auth(), std::move(path), timeout, std::move(cancel), std::move(items)));
}

QCoro::Task<RunnerError> passwordFailure(RunnerClient client, QString message, RunnerError error)
{
    if (error.isUnreachable() || error.isNotSent())
        co_return error;
    if (error.isServer()) {
        if (error.status() == 403)
            co_return connPasswordError(403, message);
        co_return error;
    }
    // What is left here is neither a transport failure nor a server error, so the session is
    // checked before the password is blamed.
    auto acceptedCall = RunnerAuth::sessionAccepted(std::move(client));
    const bool sessionValid = co_await std::move(acceptedCall);
    if (sessionValid)
        co_return connPasswordError(401, message);
    co_return error; // the 401 of the session it went out under
}

} // namespace Pelorin::ConnHTTP
