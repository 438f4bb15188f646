/*
 * Builds the requests the App Testing models send and turns a failed read into the load state and
 * wording a page shows. A cancelled read ends as idle, so it never appears as a failure. For a
 * page that reads a run and its results side by side, each outcome is judged apart and
 * runAndResultsLoad() folds the two into one state.
 */
#include "AppTesting/AppTestRequests.h"

#include "Charts/StaleFigures.h"
#include "Runner/RunnerClient.h"
#include "Shared/OutsideText.h"
#include "Shared/RunStatus.h"
#include "TestingKit/TestingRules.h"

namespace Pelorin::AppTestRequests {

HttpRequest request(UrlPath path, CancellationToken cancel, QByteArray method, std::optional<JSONValue> body)
{
    HttpRequest request { .method = std::move(method), .path = std::move(path), .body = std::move(body) };
    request.cancel = std::move(cancel);
    return request;
}

ShownText failureText(const RunnerError &error)
{
    if (error.isUnreachable())
        return TestingText::failure(error);
    return error.errorDescription();
}

ShownText noRunIdText()
{
    return TestingText::noRunId();
}

LoadState failedLoad(const RunnerError &error)
{
    return WFRunner::isCancellation(error) ? LoadState::idle()
                                           : LoadState::failed(AppTestRequests::failureText(error));
}

std::expected<AppTestRun, LoadState> runOf(const std::expected<AppTestRunReply, RunnerError> &reply)
{
    if (!reply)
        return std::unexpected(failedLoad(reply.error()));
    return reply->record;
}

std::optional<LoadState> missingResults(const AppTestRun &run, qsizetype results)
{
    // An active run may still be waiting for results, and a finished one that counts no scenarios
    // has none to miss, so neither fails. A finished run with 3 passed and an empty list does.
    if (results == 0 && !RunStatus::isActive(run.status.wire())
        && (run.scenariosPassed > 0 || run.scenariosFailed > 0))
        return LoadState::failed(
            ShownText::ours(QStringLiteral("The runner didn't return the run's results.")));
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
        // With both unread, the run's failure supplies the message and the results' is dropped.
        if (!failure.isFailed())
            failure = resultsFailure;
    }
    if (unread.isEmpty())
        return LoadState::loaded();
    if (shown)
        return LoadState::failed(
            OutsideText::lines({ ShownText::ours(StaleFigures::unread(unread)), failure.message }));
    return failure;
}

} // namespace Pelorin::AppTestRequests
