#pragma once
// The runner requests of the Auto Testing pages: /auto-testing/<segments…>, each id one segment,
// authenticated, 30 s. Built outside coroutines (GCC 12 miscompiles braced temporaries inside them).
// A failure has gone to the account (a 401 signs it out) and to the error reports when send()
// returns it.
#include "Runner/RunnerError.h"
#include "Shared/Cancellation.h"
#include "Shared/HttpCall.h"
#include "Shared/JSONValue.h"

#include <QCoroTask>
#include <QStringList>
#include <expected>
#include <optional>

namespace Pelorin {

class AppModel;

namespace AutoTestingRequests {

HttpRequest make(QByteArray method, const QStringList &segments, std::optional<JSONValue> body = std::nullopt,
    CancellationToken cancel = {});
HttpRequest sessionGet(const QString &id, CancellationToken cancel); // empty id: the list
HttpRequest sessionStop(const QString &id);
QCoro::Task<std::expected<JSONValue, RunnerError>> send(AppModel &app, HttpRequest request);

} // namespace AutoTestingRequests
} // namespace Pelorin
