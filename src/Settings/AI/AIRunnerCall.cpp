#include "Settings/AI/AIRunnerCall.h"

namespace Pelorin {

QCoro::Task<AIReply> aiRunnerFetch(RunnerClient client, CancellationToken cancel, QByteArray method,
    UrlPath path, std::optional<JSONValue> body, std::chrono::milliseconds timeout)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.body = std::move(body);
    request.timeout = timeout;
    request.cancel = cancel;
    auto reply = co_await client.send(std::move(request));
    if (!reply)
        co_return std::unexpected(PaneError(reply.error()));
    if (cancel.isCancelled()) // a newer request answers instead
        co_return std::unexpected(PaneError::other(QStringLiteral("Cancelled")));
    co_return std::move(*reply);
}

QCoro::Task<PaneResult> aiRunnerCall(RunnerClient client, CancellationToken cancel, QByteArray method,
    UrlPath path, std::optional<JSONValue> body)
{
    const AIReply reply = co_await aiRunnerFetch(
        std::move(client), std::move(cancel), std::move(method), std::move(path), std::move(body));
    if (!reply)
        co_return std::unexpected(reply.error());
    co_return PaneResult();
}

} // namespace Pelorin
