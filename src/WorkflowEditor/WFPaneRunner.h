#pragma once
// One runner call of the editor's panes: authenticated, 30 s, the failure handed to the account
// (a 401 signs out) and the error reporter before it is returned. Main thread.
#include "Runner/RunnerError.h"
#include "Shared/Cancellation.h"
#include "Shared/JSONValue.h"
#include "Shared/UrlPath.h"
#include "Workflows/WFRunner.h"

#include <QCoroTask>
#include <QMap>
#include <expected>

namespace Pelorin::WFPaneRunner {

QCoro::Task<std::expected<JSONValue, RunnerError>> send(WFRunnerLink runner, QByteArray method, UrlPath path,
    std::optional<JSONValue> body = {}, QList<std::pair<QString, QString>> query = {},
    CancellationToken cancel = {});

} // namespace Pelorin::WFPaneRunner
