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
    if (auth)
        auth->handle(error);
    ErrorReporting::reportRunner(error);
}

} // namespace

QCoro::Task<std::expected<JSONValue, RunnerError>> send(WFRunnerLink runner, HttpRequest request)
{
    QPointer<RunnerAuth> auth(&runner.auth);
    const RunnerClient client = runner.auth.client(runner.supervisor.endpoint());
    auto reply = co_await client.send(std::move(request));
    if (!reply)
        requestsFail(auth, reply.error());
    co_return reply;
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

QCoro::Task<std::expected<JSONValue, RunnerError>> sendQuietly(WFRunnerLink runner, HttpRequest request)
{
    const RunnerClient client = runner.auth.client(runner.supervisor.endpoint());
    auto reply = co_await client.send(std::move(request));
    co_return reply;
}

QString text(const RunnerError &error)
{
    return WFRunner::message(error);
}

} // namespace Pelorin::RunDetailRequests
