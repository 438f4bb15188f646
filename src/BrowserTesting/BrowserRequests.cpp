#include "BrowserTesting/BrowserRequests.h"

#include "AppModel/AppModel.h"
#include "Shared/UrlPath.h"
#include "Workflows/WFRunner.h"

namespace Pelorin::BrowserRequests {

HttpRequest make(QByteArray method, const QStringList &segments, std::optional<JSONValue> body,
    std::chrono::milliseconds wait, CancellationToken cancel)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = UrlPath::segments(QStringList { QStringLiteral("browser-testing") } + segments);
    request.body = std::move(body);
    request.timeout = wait;
    request.cancel = std::move(cancel);
    return request;
}

QCoro::Task<std::expected<JSONValue, RunnerError>> send(AppModel &app, HttpRequest request)
{
    return WFRunner::send({ app.supervisor(), app.auth() }, std::move(request));
}

} // namespace Pelorin::BrowserRequests
