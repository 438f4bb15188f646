#include "AutoTesting/AutoTestingRequests.h"

#include "AppModel/AppModel.h"

namespace Pelorin::AutoTestingRequests {

HttpRequest make(
    QByteArray method, const QStringList &segments, std::optional<JSONValue> body, CancellationToken cancel)
{
    return TestingRequests::make({ QStringLiteral("auto-testing"), QStringLiteral("sessions") },
        std::move(method), segments, std::move(body), TestingRequests::timeout, std::move(cancel));
}

HttpRequest sessionList(CancellationToken cancel)
{
    return make("GET", {}, std::nullopt, std::move(cancel));
}

HttpRequest sessionGet(const QString &id, CancellationToken cancel)
{
    return make("GET", { id }, std::nullopt, std::move(cancel));
}

HttpRequest sessionStop(const QString &id)
{
    return make("POST", { id, QStringLiteral("stop") }, JSONValue::emptyObject());
}

WFRunnerLink link(AppModel &app)
{
    return { app.supervisor(), app.auth() };
}

} // namespace Pelorin::AutoTestingRequests
