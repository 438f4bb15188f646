#include "Runner/RunnerFetch.h"

#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerSupervisor.h"

#include <QPointer>

namespace Pelorin::RunnerFetch {

namespace {

Reply replyOf(const HttpReply &reply)
{
    Reply result;
    result.body = reply.body;
    if (const QByteArray type = reply.header("Content-Type"); !type.isNull())
        result.contentType = Outside(QString::fromLatin1(type));
    return result;
}

QCoro::Task<std::expected<Reply, RunnerError>> fetch(
    RunnerClient client, QPointer<RunnerAuth> auth, HttpRequest request)
{
    const auto reply = co_await client.sendRaw(std::move(request));
    if (!reply) {
        if (reply.error().isUnauthorized() && auth)
            auth->handle(reply.error());
        co_return std::unexpected(reply.error());
    }
    co_return replyOf(*reply);
}

} // namespace

// Not a coroutine itself: the endpoint and the token source are taken at the call.
QCoro::Task<std::expected<Reply, RunnerError>> data(RunnerSupervisor &supervisor, RunnerAuth &auth,
    UrlPath path, std::chrono::milliseconds timeout, CancellationToken cancel, QList<HttpQueryItem> query)
{
    HttpRequest request {
        .path = std::move(path), .query = std::move(query), .timeout = timeout, .cancel = std::move(cancel)
    };
    // The bytes are not JSON: ask for whatever the resource is.
    request.headers.append(std::pair<QByteArray, QByteArray>("Accept", "*/*"));
    return fetch(auth.client(supervisor.endpoint()), QPointer(&auth), std::move(request));
}

} // namespace Pelorin::RunnerFetch
