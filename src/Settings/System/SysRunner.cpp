#include "Settings/System/SysRunner.h"

#include "AppModel/AppModel.h"
#include "Runner/RunnerAuth.h"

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

QCoro::Task<SysReply> sysSend(RunnerClient client, HttpRequest request)
{
    auto reply = co_await client.send(std::move(request));
    co_return reply;
}

QCoro::Task<std::expected<std::optional<JSONValue>, RunnerError>> sysSendOptional(
    RunnerClient client, HttpRequest request, int missing)
{
    auto reply = co_await client.send(std::move(request));
    if (reply)
        co_return std::optional<JSONValue>(std::move(*reply));
    if (sysIsStatus(reply.error(), missing))
        co_return std::optional<JSONValue>();
    co_return std::unexpected(reply.error());
}

RunnerError sysScrubbed(const RunnerError &error, const QStringList &secrets)
{
    if (!error.isServer())
        return error;
    QString message = error.message();
    bool changed = false;
    for (const QString &secret : secrets) {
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
