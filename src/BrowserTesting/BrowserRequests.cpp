#include "BrowserTesting/BrowserRequests.h"

#include "AppModel/AppModel.h"

namespace Pelorin::BrowserRequests {

HttpRequest make(QByteArray method, const QStringList &segments, std::optional<JSONValue> body,
    std::chrono::milliseconds wait, CancellationToken cancel)
{
    return TestingRequests::make({ QStringLiteral("browser-testing") }, std::move(method), segments,
        std::move(body), wait, std::move(cancel));
}

WFRunnerLink link(AppModel &app)
{
    return { app.supervisor(), app.auth() };
}

QCoro::Task<std::expected<void, RunnerError>> act(AppModel &app, HttpRequest request)
{
    return TestingRequests::act(link(app), std::move(request));
}

} // namespace Pelorin::BrowserRequests
