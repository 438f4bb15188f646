#include "LoadTesting/LoadTestingRunner.h"

#include "AppModel/AppModel.h"
#include "Workflows/WFRunner.h"

namespace Pelorin::LoadTesting {

UrlPath path(const QStringList &segments)
{
    return UrlPath::segments(QStringList { QStringLiteral("load-testing") } + segments);
}

QCoro::Task<std::expected<JSONValue, RunnerError>> send(AppModel &app, QByteArray method, UrlPath path,
    std::optional<JSONValue> body, QList<HttpQueryItem> query, std::chrono::milliseconds timeout,
    CancellationToken cancel)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.query = std::move(query);
    request.body = std::move(body);
    request.timeout = timeout;
    request.cancel = std::move(cancel);
    co_return co_await WFRunner::send({ app.supervisor(), app.auth() }, std::move(request));
}

bool isCancellation(const RunnerError &error)
{
    return WFRunner::isCancellation(error);
}

} // namespace Pelorin::LoadTesting
