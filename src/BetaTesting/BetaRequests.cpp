#include "BetaTesting/BetaRequests.h"

#include "AppModel/AppModel.h"
#include "Shared/UrlPath.h"
#include "Workflows/WFRunner.h"

namespace Pelorin::BetaRequests {

HttpRequest make(
    QByteArray method, const QStringList &segments, std::optional<JSONValue> body, CancellationToken cancel)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = UrlPath::segments(QStringList { QStringLiteral("beta-testing") } + segments);
    request.body = std::move(body);
    request.timeout = timeout;
    request.cancel = std::move(cancel);
    return request;
}

QCoro::Task<std::expected<JSONValue, RunnerError>> send(AppModel &app, HttpRequest request)
{
    return WFRunner::send({ app.supervisor(), app.auth() }, std::move(request));
}

QString failureText(const RunnerError &error)
{
    if (error.kind() == RunnerError::Kind::Unreachable)
        return QStringLiteral("The runner isn't responding. It may be restarting; try again in a moment.");
    return error.errorDescription();
}

bool isCancellation(const RunnerError &error)
{
    return WFRunner::isCancellation(error);
}

} // namespace Pelorin::BetaRequests
