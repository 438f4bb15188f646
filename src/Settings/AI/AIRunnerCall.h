#pragma once
// One runner request of an AI pane's operation, with its failure as the pane state reports it.
#include "Panes/PaneState.h"

#include <chrono>

namespace Pelorin {

using AIReply = std::expected<JSONValue, PaneError>;

// The reply of `method` `path` with `body`; a request cancelled by `cancel` fails as cancelled.
QCoro::Task<AIReply> aiRunnerFetch(RunnerClient client, CancellationToken cancel, QByteArray method,
    UrlPath path, std::optional<JSONValue> body = std::nullopt,
    std::chrono::milliseconds timeout = std::chrono::seconds(30));
// The same, for a call whose reply is not read.
QCoro::Task<PaneResult> aiRunnerCall(RunnerClient client, CancellationToken cancel, QByteArray method,
    UrlPath path, std::optional<JSONValue> body = std::nullopt);

} // namespace Pelorin
