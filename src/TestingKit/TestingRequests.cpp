#include "TestingKit/TestingRequests.h"

#include "Shared/UrlPath.h"

#include <QCoroTimer>

namespace Pelorin::TestingRequests {

namespace {

// Answered on a later turn, as a request that failed would be: never before send() returns.
QCoro::Task<std::expected<JSONValue, RunnerError>> refused()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    co_return std::unexpected(
        RunnerError::notSent(HttpFailure::refusalText(HttpFailure::Kind::MissingSegment)));
}

} // namespace

HttpRequest make(const QStringList &prefix, QByteArray method, const QStringList &segments,
    std::optional<JSONValue> body, std::chrono::milliseconds wait, CancellationToken cancel)
{
    HttpRequest request;
    request.method = std::move(method);
    // No path at all for a missing id, which send() refuses.
    if (!segments.contains(QString()))
        request.path = UrlPath::segments(prefix + segments);
    request.body = std::move(body);
    request.timeout = wait;
    request.cancel = std::move(cancel);
    return request;
}

QCoro::Task<std::expected<JSONValue, RunnerError>> send(WFRunnerLink runner, HttpRequest request)
{
    if (request.path.isEmpty())
        return refused();
    return WFRunner::send(runner, std::move(request));
}

QCoro::Task<std::expected<JSONValue, RunnerError>> sendQuietly(RunnerClient client, HttpRequest request)
{
    if (request.path.isEmpty())
        co_return co_await refused();
    co_return co_await client.send(std::move(request));
}

} // namespace Pelorin::TestingRequests
