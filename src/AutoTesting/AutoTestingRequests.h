#pragma once
// The runner requests of the Auto Testing pages: the testing kit's requests under
// /auto-testing/sessions. A failure has gone to the account (a 401 signs it out) and to the error
// reports when get() or act() returns it.
#include "Runner/RunnerError.h"
#include "Shared/Cancellation.h"
#include "Shared/HttpCall.h"
#include "Shared/JSONValue.h"
#include "TestingKit/TestingRequests.h"

#include <QCoroTask>
#include <QStringList>
#include <expected>
#include <optional>

namespace Pelorin {

class AppModel;

namespace AutoTestingRequests {

HttpRequest make(QByteArray method, const QStringList &segments, std::optional<JSONValue> body = std::nullopt,
    CancellationToken cancel = {});
HttpRequest sessionList(CancellationToken cancel);
// One session; an empty id is refused, never read as the list.
HttpRequest sessionGet(const QString &id, CancellationToken cancel);
HttpRequest sessionStop(const QString &id);

// The runner in use, as TestingRequests reads it.
WFRunnerLink link(AppModel &app);
// One request on the runner in use, its reply decoded (TestingRequests::get()), or for its outcome
// alone (act()); a failure has gone to the account and to the error reports when it is returned.
using TestingRequests::act;
using TestingRequests::get;

} // namespace AutoTestingRequests
} // namespace Pelorin
