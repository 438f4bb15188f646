/*
 * Fetches a runner file as bytes or as text: data() sends the request through RunnerFetch and
 * keeps the reply's body or its error, while text() leaves the whole job to WFRunner.
 */
#include "TestingKit/TestingDownload.h"

#include "Runner/RunnerFetch.h"

namespace Pelorin::TestingDownload {

QCoro::Task<std::expected<QByteArray, RunnerError>> data(
    WFRunnerLink runner, UrlPath path, QMap<QString, QString> query, CancellationToken cancel)
{
    QList<HttpQueryItem> items;
    for (auto it = query.cbegin(); it != query.cend(); ++it)
        items.append({ it.key(), it.value() });
    auto reply = co_await RunnerFetch::data(
        runner.supervisor, runner.auth, std::move(path), timeout, std::move(cancel), std::move(items));
    if (!reply)
        co_return std::unexpected(reply.error());
    co_return std::move(reply->body);
}

QCoro::Task<std::expected<QString, RunnerError>> text(
    WFRunnerLink runner, UrlPath path, QMap<QString, QString> query, CancellationToken cancel)
{
    // Not a coroutine itself: it hands back the task that WFRunner::text makes.
    return WFRunner::text(runner, std::move(path), std::move(query), std::move(cancel));
}

} // namespace Pelorin::TestingDownload
