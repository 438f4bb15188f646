#pragma once
// The editor's panes' runner requests: authenticated, 30 s. Sent through WFRunner::get() or act(),
// which hand a failure to the account (a 401 signs out) and the error reporter before returning it.
#include "Shared/Cancellation.h"
#include "Shared/HttpCall.h"
#include "Shared/JSONValue.h"
#include "Shared/UrlPath.h"
#include "Workflows/WFRunner.h"

#include <QList>
#include <optional>
#include <utility>

namespace Pelorin::WFPaneRunner {

HttpRequest request(QByteArray method, UrlPath path, std::optional<JSONValue> body = {},
    QList<std::pair<QString, QString>> query = {}, CancellationToken cancel = {});

} // namespace Pelorin::WFPaneRunner
