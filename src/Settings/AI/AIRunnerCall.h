#pragma once
// One runner request of an AI pane's operation, its reply decoded as the pane reads it, with its failure
// as the pane state reports it.
#include "Panes/PaneState.h"
#include "Runner/RunnerWholeAnswer.h"
#include "Shared/NamedReply.h"

#include <QPointer>
#include <chrono>
#include <functional>
#include <type_traits>

namespace Pelorin {

template<class Reply> using AIRead = std::expected<Reply, PaneError>;

// Built outside the coroutines: see Gcc12Coroutines.h.
HttpRequest aiRequest(QByteArray method, UrlPath path, std::optional<JSONValue> body,
    std::chrono::milliseconds timeout, CancellationToken cancel);
// A reply that came after its request was cancelled: a newer request answers instead.
PaneError aiCancelled();

// The reply of `method` `path` with `body`, decoded as `Reply` (RunnerClient::get); a request cancelled
// by `cancel` fails as cancelled.
template<class Reply>
QCoro::Task<AIRead<Reply>> aiRunnerFetch(RunnerClient client, CancellationToken cancel, QByteArray method,
    UrlPath path, std::optional<JSONValue> body = std::nullopt,
    std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    auto sent
        = client.get<Reply>(aiRequest(std::move(method), std::move(path), std::move(body), timeout, cancel));
    auto reply = co_await std::move(sent); // named: see Gcc12Coroutines.h
    if (!reply)
        co_return std::unexpected(PaneError(reply.error()));
    if (cancel.isCancelled())
        co_return std::unexpected(aiCancelled());
    co_return std::move(*reply);
}

// A call whose reply is not read (RunnerClient::act).
QCoro::Task<PaneResult> aiRunnerCall(RunnerClient client, CancellationToken cancel, QByteArray method,
    UrlPath path, std::optional<JSONValue> body = std::nullopt);

// An action whose answer may say more: done with what its answer tells as `Reply`, or with nothing
// when the answer holds none (empty, of another shape, an object that is no whole `Reply` or, for
// `id`, names another): the action went through all the same.
template<class Reply>
QCoro::Task<AIRead<std::optional<Reply>>> aiRunnerTells(RunnerClient client, CancellationToken cancel,
    QByteArray method, UrlPath path, std::optional<JSONValue> body = std::nullopt,
    std::optional<QString> id = std::nullopt)
{
    HttpRequest request
        = aiRequest(std::move(method), std::move(path), std::move(body), std::chrono::seconds(30), cancel);
    std::expected<Reply, RunnerError> reply = std::unexpected(RunnerError::unreadable());
    if constexpr (NamedReply<Reply>) {
        if (id) {
            auto sent = client.get<Reply>(std::move(request), *id);
            reply = co_await std::move(sent); // named: see Gcc12Coroutines.h
        } else {
            auto sent = client.get<Reply>(std::move(request));
            reply = co_await std::move(sent);
        }
    } else {
        auto sent = client.get<Reply>(std::move(request));
        reply = co_await std::move(sent);
    }
    if (!reply && !reply.error().isUnreadableAnswer())
        co_return std::unexpected(PaneError(reply.error()));
    if (cancel.isCancelled())
        co_return std::unexpected(aiCancelled());
    AIRead<std::optional<Reply>> told(reply ? std::optional<Reply>(std::move(*reply)) : std::nullopt);
    co_return told;
}

// A pane's load through `state`: GET `path`, its reply decoded as `Reply` and handed to `apply` unless
// `owner` is gone; `apply` takes it whole or fails the load.
template<class Reply>
QCoro::Task<PaneResult> aiFetchInto(RunnerClient client, CancellationToken cancel, QPointer<QObject> owner,
    UrlPath path, std::function<PaneResult(const Reply &)> apply)
{
    auto call = aiRunnerFetch<Reply>(std::move(client), std::move(cancel), "GET", std::move(path));
    const AIRead<Reply> reply = co_await std::move(call); // named: see Gcc12Coroutines.h
    if (!reply)
        co_return std::unexpected(reply.error());
    if (owner)
        co_return apply(*reply);
    co_return PaneResult();
}
template<class Reply>
QCoro::Task<> aiLoad(PaneState &state, QObject *owner, UrlPath path,
    std::type_identity_t<std::function<PaneResult(const Reply &)>> apply, CancellationToken cancel)
{
    return state.load(
        [owner = QPointer<QObject>(owner), path = std::move(path), apply = std::move(apply)](
            RunnerClient client, CancellationToken token) {
            return aiFetchInto<Reply>(std::move(client), std::move(token), owner, path, apply);
        },
        std::move(cancel));
}

// An answer that came another way decoded as `Reply` (RunnerClient::decode), its failure as the pane's.
template<class Reply> AIRead<Reply> aiDecode(const JSONValue &reply)
{
    auto read = RunnerClient::decode<Reply>(reply);
    if (!read)
        return std::unexpected(PaneError(read.error()));
    return std::move(*read);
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
