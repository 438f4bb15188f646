/*
 * Binds the testing kit's requests to these pages by supplying the path prefix and the app's
 * supervisor and auth.
 */
#include "BrowserTesting/BrowserRequests.h"

#include "AppModel/AppModel.h"

namespace Pelorin::BrowserRequests {

HttpRequest make(QByteArray method, const QStringList &segments, std::optional<JSONValue> body,
    std::chrono::milliseconds wait, CancellationToken cancel)
{
    // With segments "runs", "r1", "stop" the path is /browser-testing/runs/r1/stop, so callers
    // leave the prefix out.
    return TestingRequests::make({ QStringLiteral("browser-testing") }, std::move(method), segments,
        std::move(body), wait, std::move(cancel));
}

WFRunnerLink link(AppModel &app)
{
    return { app.supervisor(), app.auth() };
}

} // namespace Pelorin::BrowserRequests
