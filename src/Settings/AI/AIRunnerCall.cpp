#include "Settings/AI/AIRunnerCall.h"

namespace Pelorin {

namespace {

QCoro::Task<PaneResult> aiFetchInto(RunnerClient client, CancellationToken cancel, QPointer<QObject> owner,
    UrlPath path, std::function<PaneResult(const JSONValue &)> apply)
{
    auto call = aiRunnerFetch(std::move(client), std::move(cancel), "GET", std::move(path));
    const AIReply reply = co_await std::move(call);
    if (!reply)
        co_return std::unexpected(reply.error());
    if (owner)
        co_return apply(*reply);
    co_return PaneResult();
}

} // namespace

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

QCoro::Task<> aiLoad(PaneState &state, QObject *owner, UrlPath path,
    std::function<PaneResult(const JSONValue &)> apply, CancellationToken cancel)
{
    return state.load(
        [owner = QPointer<QObject>(owner), path = std::move(path), apply = std::move(apply)](
            RunnerClient client, CancellationToken token) {
            return aiFetchInto(std::move(client), std::move(token), owner, path, apply);
        },
        std::move(cancel));
}

} // namespace Pelorin
