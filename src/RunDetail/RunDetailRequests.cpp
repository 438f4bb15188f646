/*
 * Sends requests through a client built from the link's account and the supervisor's endpoint as
 * it is when the call is made. A failed reply takes one shared path, first to the account and then
 * to the error reports, and is still returned to the caller, who has only to show it.
 */
#include "RunDetail/RunDetailRequests.h"

#include "Runner/ErrorReporting.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerSupervisor.h"

#include <QPointer>

namespace Pelorin::RunDetailRequests {

namespace {

void requestsFail(const QPointer<RunnerAuth> &auth, const RunnerError &error)
{
    // With the account gone, its step is skipped and the error report is still made.
    if (auth)
        auth->handle(error);
    ErrorReporting::reportRunner(error);
}

} // namespace

namespace Internal {

void reportFailure(const QPointer<RunnerAuth> &auth, const RunnerError &error)
{
    requestsFail(auth, error);
}

RunnerClient clientOf(WFRunnerLink runner)
{
    return runner.auth.client(runner.supervisor.endpoint());
}

} // namespace Internal

namespace {

QCoro::Task<std::expected<void, RunnerError>> reportedAct(
    QPointer<RunnerAuth> auth, RunnerClient client, HttpRequest request)
{
    auto acting = client.act(std::move(request)); // named: see Gcc12Coroutines.h
    auto reply = co_await std::move(acting);
    if (!reply)
        requestsFail(auth, reply.error());
    co_return reply;
}

} // namespace

QCoro::Task<std::expected<void, RunnerError>> act(WFRunnerLink runner, HttpRequest request)
{
    // This is no coroutine: the client is built before the call and moved into reportedAct()'s
    // frame, which holds it while the request is suspended.
    return reportedAct(QPointer<RunnerAuth>(&runner.auth), Internal::clientOf(runner), std::move(request));
}

QCoro::Task<std::expected<QByteArray, RunnerError>> sendRaw(WFRunnerLink runner, HttpRequest request)
{
    QPointer<RunnerAuth> auth(&runner.auth);
    const RunnerClient client = runner.auth.client(runner.supervisor.endpoint());
    auto reply = co_await client.sendRaw(std::move(request));
    if (!reply) {
        requestsFail(auth, reply.error());
        co_return std::unexpected(reply.error());
    }
    co_return std::move(reply->body);
}

ShownText text(const RunnerError &error)
{
    return WFRunner::message(error);
}

} // namespace Pelorin::RunDetailRequests
