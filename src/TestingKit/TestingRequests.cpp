/*
 * Builds the runner requests and sends those whose reply is not decoded into a record. make()
 * marks a refused request by leaving its path empty, and sendRaw() and act() test that before
 * anything is sent.
 */
#include "TestingKit/TestingRequests.h"

#include "Runner/ErrorReporting.h"
#include "Shared/UrlPath.h"

#include <QCoroTimer>

namespace Pelorin::TestingRequests {

namespace {

// Parameters are taken by value so that they live in the coroutine's frame across the await.
QCoro::Task<std::expected<void, RunnerError>> reportedAct(
    QPointer<RunnerAuth> auth, RunnerClient client, HttpRequest request)
{
    auto acting = client.act(std::move(request)); // named: see Gcc12Coroutines.h
    auto reply = co_await std::move(acting);
    if (!reply)
        Internal::reportFailure(auth, reply.error());
    co_return reply;
}

} // namespace

namespace Internal {

void reportFailure(const QPointer<RunnerAuth> &auth, const RunnerError &error)
{
    // The account may be gone by the time the reply arrives; the failure is still reported then.
    if (auth)
        auth->handle(error);
    ErrorReporting::reportRunner(error);
}

QCoro::Task<> laterTurn()
{
    // Even a zero timer resumes from the event loop, so the caller holds its task before the
    // refusal arrives.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

RunnerError refusal()
{
    return RunnerError::notSent(HttpFailure::refusalText(HttpFailure::Kind::MissingSegment));
}

} // namespace Internal

HttpRequest make(const QStringList &prefix, QByteArray method, const QStringList &segments,
    std::optional<JSONValue> body, std::chrono::milliseconds wait, CancellationToken cancel)
{
    HttpRequest request;
    request.method = std::move(method);
    // No path at all for a missing id, which get() and act() refuse.
    if (!segments.contains(QString()))
        request.path = UrlPath::segments(prefix + segments);
    request.body = std::move(body);
    request.timeout = wait;
    request.cancel = std::move(cancel);
    return request;
}

QCoro::Task<std::expected<QByteArray, RunnerError>> sendRaw(WFRunnerLink runner, HttpRequest request)
{
    if (request.path.isEmpty())
        return Internal::refusedAs<QByteArray>();
    return WFRunner::sendRaw(runner, std::move(request));
}

QCoro::Task<std::expected<void, RunnerError>> act(WFRunnerLink runner, HttpRequest request)
{
    if (request.path.isEmpty())
        return Internal::refusedAs<void>();
    // The endpoint is read when act() is called, not when the reply comes.
    return reportedAct(QPointer<RunnerAuth>(&runner.auth), runner.auth.client(runner.supervisor.endpoint()),
        std::move(request));
}

} // namespace Pelorin::TestingRequests
