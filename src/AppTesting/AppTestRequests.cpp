#include "AppTesting/AppTestRequests.h"

#include "Charts/StaleFigures.h"
#include "Runner/RunnerClient.h"
#include "Shared/RunStatus.h"
#include "TestingKit/TestingRules.h"

namespace Pelorin::AppTestRequests {

QCoro::Task<std::expected<JSONValue, RunnerError>> get(
    WFRunnerLink runner, UrlPath path, CancellationToken cancel)
{
    HttpRequest request { .path = std::move(path) };
    request.cancel = std::move(cancel);
    co_return co_await WFRunner::send(runner, std::move(request));
}

LoadState failedLoad(const RunnerError &error)
{
    return WFRunner::isCancellation(error) ? LoadState::idle()
                                           : LoadState::failed(TestingText::failure(error));
}

std::expected<AppTestRun, LoadState> runOf(
    const std::expected<JSONValue, RunnerError> &reply, const QString &id)
{
    auto read = RunnerClient::decode<AppTestRunReply>(reply, id);
    if (!read)
        return std::unexpected(failedLoad(read.error()));
    return std::move(read->record);
}

std::optional<LoadState> missingResults(const AppTestRun &run, qsizetype results)
{
    if (results == 0 && !RunStatus::isActive(run.status.wire())
        && (run.scenariosPassed > 0 || run.scenariosFailed > 0))
        return LoadState::failed(QStringLiteral("The runner didn't return the run's results."));
    return std::nullopt;
}

LoadState runAndResultsLoad(
    const std::expected<AppTestRun, LoadState> &run, const LoadState &resultsFailure, bool shown)
{
    QStringList unread;
    LoadState failure;
    if (!run && run.error().isFailed()) {
        unread.append(QStringLiteral("the run"));
        failure = run.error();
    }
    if (resultsFailure.isFailed()) {
        unread.append(QStringLiteral("its results"));
        if (!failure.isFailed())
            failure = resultsFailure;
    }
    if (unread.isEmpty())
        return LoadState::loaded();
    if (shown)
        return LoadState::failed(StaleFigures::unread(unread) + u'\n' + failure.message);
    return failure;
}

} // namespace Pelorin::AppTestRequests
