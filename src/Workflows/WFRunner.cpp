/*
 * Sends runner requests with a client built from the supervisor's current endpoint and the
 * account, and routes failures on their way back to the caller. act() and sendRaw() pass a failure
 * to the account and then to the error reports, while text() involves the account only for an
 * unauthorized error and rewords server errors. The account may go away while a request is in
 * flight, so it is held by a QPointer and tested before use.
 */
#include "WFRunner.h"

#include "Runner/ErrorReporting.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/HttpStatus.h"

#include <QPointer>

namespace Pelorin::WFRunner {

bool isCancellation(const RunnerError &error)
{
    if (Pelorin::isCancellation(error))
        return true;
    // Matching the stem covers both "canceled" and "cancelled".
    return error.isUnreachable() && error.unreachableDetail().contains(u"cancel", Qt::CaseInsensitive);
}

ShownText message(const RunnerError &error)
{
    return error.errorDescription();
}

QCoro::Task<std::expected<QString, RunnerError>> text(
    WFRunnerLink runner, UrlPath path, QMap<QString, QString> query, CancellationToken cancel)
{
    using namespace std::chrono_literals;
    // Taken before the first suspension, because the references in `runner` may no longer be valid
    // after co_await.
    QPointer<RunnerAuth> auth(&runner.auth);
    const RunnerClient client = runner.auth.client(runner.supervisor.endpoint());
    HttpRequest request { .path = std::move(path), .timeout = 60s, .cancel = std::move(cancel) };
    for (auto it = query.cbegin(); it != query.cend(); ++it)
        request.query.append({ it.key(), it.value() });
    const auto reply = co_await client.sendRaw(std::move(request));
    if (reply)
        co_return QString::fromUtf8(reply->body);
    const RunnerError &error = reply.error();
    // Must come before the return below, which would otherwise hand an unauthorized error back
    // without the account hearing of it.
    if (error.isUnauthorized() && auth)
        auth->handle(error);
    if (!error.isServer())
        co_return std::unexpected(error);
    // Only the reply's "error" names a failure here; any other body gives the reason phrase.
    const JSONValue body = error.detail() ? error.detail()->body : JSONValue();
    const int status = error.status();
    // A 404 whose body is {"error": "no such run"} fails with "no such run"; without a string
    // there, it fails with the reason phrase for 404.
    co_return std::unexpected(
        RunnerError::server(status, body["error"].string().value_or(httpReasonPhrase(status))));
}

namespace Internal {

RunnerClient client(WFRunnerLink runner)
{
    return runner.auth.client(runner.supervisor.endpoint());
}

std::function<void(const RunnerError &)> failureHandler(WFRunnerLink runner)
{
    // Captures the guard, not the link, so the handler can outlive the account; the failure is
    // still reported then.
    return [auth = QPointer<RunnerAuth>(&runner.auth)](const RunnerError &error) {
        if (auth)
            auth->handle(error);
        ErrorReporting::reportRunner(error);
    };
}

} // namespace Internal

QCoro::Task<std::expected<void, RunnerError>> act(WFRunnerLink runner, HttpRequest request)
{
    // Not a coroutine itself: the handler and the client are made during this call, so the
    // returned task keeps no reference to `runner`.
    return Internal::handled<void>(
        Internal::failureHandler(runner), Internal::client(runner).act(std::move(request)));
}

QCoro::Task<std::expected<QByteArray, RunnerError>> sendRaw(WFRunnerLink runner, HttpRequest request)
{
    QPointer<RunnerAuth> auth(&runner.auth);
    const RunnerClient client = runner.auth.client(runner.supervisor.endpoint());
    auto reply = co_await client.sendRaw(std::move(request));
    if (!reply) {
        if (auth)
            auth->handle(reply.error());
        ErrorReporting::reportRunner(reply.error());
        co_return std::unexpected(reply.error());
    }
    // Moved out, as `reply` is not used again and a large body need not be copied.
    co_return std::move(reply->body);
}

} // namespace Pelorin::WFRunner
