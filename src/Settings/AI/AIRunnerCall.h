#pragma once
// One runner request of an AI pane's operation, with its failure as the pane state reports it.
#include "Panes/PaneState.h"

#include <QPointer>
#include <chrono>
#include <functional>

namespace Pelorin {

using AIReply = std::expected<JSONValue, PaneError>;

// The reply of `method` `path` with `body`; a request cancelled by `cancel` fails as cancelled.
QCoro::Task<AIReply> aiRunnerFetch(RunnerClient client, CancellationToken cancel, QByteArray method,
    UrlPath path, std::optional<JSONValue> body = std::nullopt,
    std::chrono::milliseconds timeout = std::chrono::seconds(30));
// The same, for a call whose reply is not read.
QCoro::Task<PaneResult> aiRunnerCall(RunnerClient client, CancellationToken cancel, QByteArray method,
    UrlPath path, std::optional<JSONValue> body = std::nullopt);

// A pane's load through `state`: GET `path`, its reply handed to `apply` unless `owner` is gone;
// `apply` reads it whole or fails the load (a reply of the wrong shape is unreadable).
QCoro::Task<> aiLoad(PaneState &state, QObject *owner, UrlPath path,
    std::function<PaneResult(const JSONValue &)> apply, CancellationToken cancel);
// A reply decoded strictly as `Reply` (RunnerClient::decode), its failure as the pane's.
template<class Reply> std::expected<Reply, PaneError> aiDecode(const AIReply &reply)
{
    if (!reply)
        return std::unexpected(reply.error());
    auto read = RunnerClient::decode<Reply>(*reply);
    if (!read)
        return std::unexpected(PaneError(read.error()));
    return std::move(*read);
}
template<class Reply> std::expected<Reply, PaneError> aiDecode(const JSONValue &reply)
{
    return aiDecode<Reply>(AIReply(reply));
}
// An operation refused before anything was sent.
inline QCoro::Task<PaneResult> aiRefused(PaneError error)
{
    co_return std::unexpected(std::move(error));
}
// `error` as a pane's failure.
inline PaneResult aiFailure(const RunnerError &error)
{
    return std::unexpected(PaneError(error));
}

} // namespace Pelorin
