#include "AutoTesting/AutoTestingRequests.h"

#include "AppModel/AppModel.h"
#include "Shared/UrlPath.h"
#include "Workflows/WFRunner.h"

namespace Pelorin::AutoTestingRequests {

HttpRequest make(
    QByteArray method, const QStringList &segments, std::optional<JSONValue> body, CancellationToken cancel)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = UrlPath::segments(
        QStringList { QStringLiteral("auto-testing"), QStringLiteral("sessions") } + segments);
    request.body = std::move(body);
    request.cancel = std::move(cancel);
    return request;
}

HttpRequest sessionGet(const QString &id, CancellationToken cancel)
{
    return make("GET", id.isEmpty() ? QStringList() : QStringList { id }, std::nullopt, std::move(cancel));
}

HttpRequest sessionStop(const QString &id)
{
    return make("POST", { id, QStringLiteral("stop") }, JSONValue::emptyObject());
}

QCoro::Task<std::expected<JSONValue, RunnerError>> send(AppModel &app, HttpRequest request)
{
    return WFRunner::send({ app.supervisor(), app.auth() }, std::move(request));
}

} // namespace Pelorin::AutoTestingRequests
