#include "LoadTesting/LoadTestingRunner.h"

#include "AppModel/AppModel.h"

namespace Pelorin::LoadTesting {

UrlPath path(const QStringList &segments)
{
    return UrlPath::segments(QStringList { QStringLiteral("load-testing") } + segments);
}

HttpRequest request(QByteArray method, UrlPath path, std::optional<JSONValue> body,
    QList<HttpQueryItem> query, std::chrono::milliseconds timeout, CancellationToken cancel)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.query = std::move(query);
    request.body = std::move(body);
    request.timeout = timeout;
    request.cancel = std::move(cancel);
    return request;
}

WFRunnerLink link(AppModel &app)
{
    return { app.supervisor(), app.auth() };
}

QCoro::Task<std::expected<void, RunnerError>> act(AppModel &app, HttpRequest request)
{
    return WFRunner::act(link(app), std::move(request));
}

bool isCancellation(const RunnerError &error)
{
    return WFRunner::isCancellation(error);
}

} // namespace Pelorin::LoadTesting
