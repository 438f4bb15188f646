/*
 * Packs an AI pane's request and sends it for an answer that is not read, turning a failure into
 * the pane's error.
 */
#include "Settings/AI/AIRunnerCall.h"

namespace Pelorin {

HttpRequest aiRequest(QByteArray method, UrlPath path, std::optional<JSONValue> body,
    std::chrono::milliseconds timeout, CancellationToken cancel)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.body = std::move(body);
    request.timeout = timeout;
    request.cancel = std::move(cancel);
    return request;
}

PaneError aiCancelled()
{
    return PaneError::other(ShownText::ours(QStringLiteral("Cancelled")));
}

QCoro::Task<PaneResult> aiRunnerCall(RunnerClient client, CancellationToken cancel, QByteArray method,
    UrlPath path, std::optional<JSONValue> body)
{
    auto sent = client.act(
        aiRequest(std::move(method), std::move(path), std::move(body), std::chrono::seconds(30), cancel));
    const auto done = co_await std::move(sent); // named: see Gcc12Coroutines.h
    if (!done)
        co_return std::unexpected(PaneError(done.error()));
    // The request was given a copy of the token, so it can still be asked here. A request that
    // failed has already returned its own error above, cancelled or not.
    if (cancel.isCancelled()) // a newer request answers instead
        co_return std::unexpected(aiCancelled());
    co_return PaneResult();
}

} // namespace Pelorin
