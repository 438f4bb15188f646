#pragma once
// What the connection sheets' models share about their tasks: a save started by the user runs to
// its end, the opener's reload included, even when the sheet that started it is gone; and the
// typed reads of the connection panes that a bare get<>() does not state (an empty answer, a pane's failure,
// a load of several reads).
#include "Panes/PaneState.h"
#include "Runner/RunnerClient.h"
#include "Shared/AllOf.h"

#include <QCoroTask>
#include <functional>
#include <memory>

namespace Pelorin {

// The opener's reload of its data, handed to a sheet.
using ConnReload = std::function<QCoro::Task<>()>;

// Runs `task` to its end with `owner` kept alive meanwhile.
void connKeepAlive(std::shared_ptr<const void> owner, QCoro::Task<> task);

// Awaits `reload` when there is one.
QCoro::Task<> connReload(ConnReload reload);

// An action's answer read as `Record`; an empty one (none) is a record of nothing.
template<class Record>
QCoro::Task<std::expected<Record, RunnerError>> connActionGet(RunnerClient client, HttpRequest request)
{
    auto call = client.get<std::optional<Record>>(std::move(request));
    const auto reply = co_await std::move(call);
    if (!reply)
        co_return std::unexpected(reply.error());
    co_return reply->value_or(Record {});
}

// A pane operation's read, its failure as the pane state reports it; one whose `cancel` was
// cancelled meanwhile fails as cancelled, as a newer request answers instead.
template<class Reply>
QCoro::Task<std::expected<Reply, PaneError>> connPaneRead(
    QCoro::Task<std::expected<Reply, RunnerError>> call, CancellationToken cancel)
{
    auto reply = co_await std::move(call);
    if (!reply)
        co_return std::unexpected(PaneError(reply.error()));
    if (cancel.isCancelled())
        co_return std::unexpected(PaneError::other(ShownText::ours(QStringLiteral("Cancelled"))));
    Reply record = std::move(*reply);
    co_return record;
}
// The same of an action whose answer is not read.
QCoro::Task<PaneResult> connPaneDone(
    QCoro::Task<std::expected<void, RunnerError>> call, CancellationToken cancel);

// One typed read of a load of several (allOf()): its reply as `member` of the load's `Parts`.
template<class Parts, class Reply>
QCoro::Task<std::expected<Parts, RunnerError>> connPart(
    QCoro::Task<std::expected<Reply, RunnerError>> call, std::optional<Reply> Parts::*member)
{
    auto reply = co_await std::move(call);
    if (!reply)
        co_return std::unexpected(reply.error());
    Parts parts;
    parts.*member = std::move(*reply);
    co_return parts;
}

// The call of allOf() that GETs `path` (relative to /api) as `member` of the load's `Parts`.
template<class Parts, class Reply>
CallMaker<Parts, RunnerError> connPartGet(
    RunnerClient client, UrlPath path, std::optional<Reply> Parts::*member, QList<HttpQueryItem> query = {})
{
    return [client, path, member, query](CancellationToken token) {
        HttpRequest request;
        request.path = path;
        request.query = query;
        request.cancel = std::move(token);
        return connPart(client.get<Reply>(std::move(request)), member);
    };
}

} // namespace Pelorin
