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

// A pane's load through `state`: GET `path`, its reply handed to `apply` unless `owner` is gone.
QCoro::Task<> aiLoad(PaneState &state, QObject *owner, UrlPath path,
    std::function<void(const JSONValue &)> apply, CancellationToken cancel);

} // namespace Pelorin
