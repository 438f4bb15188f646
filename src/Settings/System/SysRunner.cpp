/*
 * Builds runner requests as plain values and supports work that runs outside a pane's own state,
 * with a repeating step, a client made on demand and failure handling. sysGets() goes through
 * sysRequest(), so its requests have no body and the default timeout.
 */
#include "Settings/System/SysRunner.h"

#include "AppModel/AppModel.h"
#include "Runner/RunnerAuth.h"
#include "Shared/AllOf.h"
#include "Shared/Clock.h"

#include <QPointer>

namespace Pelorin {

HttpRequest sysRequest(QByteArray method, UrlPath path, std::optional<JSONValue> body,
    CancellationToken cancel, std::chrono::seconds timeout)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.body = std::move(body);
    request.timeout = timeout;
    request.cancel = std::move(cancel);
    return request;
}

std::vector<HttpRequest> sysGets(const QStringList &paths)
{
    std::vector<HttpRequest> requests;
    for (const QString &path : paths)
        requests.push_back(sysRequest("GET", UrlPath(path)));
    return requests;
}

QCoro::Task<> sysRepeat(Clock &clock, std::chrono::milliseconds interval, CancellationToken cancel,
    std::function<QCoro::Task<>()> step)
{
    while (!cancel.isCancelled()) {
        const bool waited = co_await clock.sleep(interval, cancel);
        // A sleep that did not complete ends the loop without another step. The token is checked
        // again because it may be cancelled just as the wait ends.
        if (!waited || cancel.isCancelled())
            co_return;
        co_await step();
    }
}

RunnerError sysScrubbed(const RunnerError &error, const QStringList &secrets)
{
    if (!error.isServer())
        return error;
    QString message = error.message();
    bool changed = false;
    for (const QString &secret : secrets) {
        // Trimmed so that " abc " also masks a bare "abc". An empty text must be skipped: it is
        // contained in every message, and replacing it would scatter the mask between all
        // characters.
        const QString trimmed = secret.trimmed();
        if (trimmed.isEmpty() || !message.contains(trimmed))
            continue;
        message.replace(trimmed, QStringLiteral("•••"));
        changed = true;
    }
    // The answer's body may hold it too: it goes with the echo.
    return changed ? RunnerError::server(error.status(), message) : error;
}

RunnerClient sysClient(AppModel &app)
{
    return app.auth().client(app.supervisor().endpoint());
}

void sysReport(AppModel &app, const RunnerError &error)
{
    if (isCancellation(error))
        return;
    handleRunnerFailure(app.auth(), error);
}

} // namespace Pelorin
