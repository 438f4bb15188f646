#pragma once
// How the App Testing models read the runner: a plain GET, authenticated, the runner's default
// time-out, a failure already handed to the account (a 401 signs it out) and to the error reports;
// and the load state a failed read leaves.
#include "Runner/RunnerError.h"
#include "Shared/Cancellation.h"
#include "Shared/JSONValue.h"
#include "Shared/LoadState.h"
#include "Shared/UrlPath.h"
#include "TestingKit/AppTestRecords.h"
#include "TestingKit/TestingRequests.h"
#include "Workflows/WFRunner.h"

#include <QCoroTask>
#include <expected>

namespace Pelorin::AppTestRequests {

// <method> <path> with `body`, authenticated, the runner's default time-out.
HttpRequest request(UrlPath path, CancellationToken cancel = {}, QByteArray method = "GET",
    std::optional<JSONValue> body = std::nullopt);
// A GET of `path`, its reply decoded as `Reply` (RunnerClient::get()).
template<class Reply>
QCoro::Task<std::expected<Reply, RunnerError>> get(
    WFRunnerLink runner, UrlPath path, CancellationToken cancel)
{
    return TestingRequests::get<Reply>(runner, request(std::move(path), std::move(cancel)));
}
// The same of a record read for `id`: unreadable unless the record names that id.
template<NamedReply Reply>
QCoro::Task<std::expected<Reply, RunnerError>> get(
    WFRunnerLink runner, UrlPath path, CancellationToken cancel, QString id)
{
    return TestingRequests::get<Reply>(runner, request(std::move(path), std::move(cancel)), std::move(id));
}

// The testing pages' one failure line (TestingText::failure), typed for the screen: the runner's
// words stay the error's own shown form.
ShownText failureText(const RunnerError &error);
// What a page says, staying as it is, of a start reply that names no run (TestingText::noRunId).
ShownText noRunIdText();

// Idle when the read was only cancelled, else failed with the testing pages' one failure line.
LoadState failedLoad(const RunnerError &error);

// The run of a run's reply read for its id (a reply without it, with another run, or with members of
// the wrong type fails as unreadable), or the load state its failure leaves.
std::expected<AppTestRun, LoadState> runOf(const std::expected<AppTestRunReply, RunnerError> &reply);
// The failure of results read beside `run`: a finished run that counts passed or failed scenarios but
// came without results (read as they stand, "No results" would show under the run's counts).
std::optional<LoadState> missingResults(const AppTestRun &run, qsizetype results);

// A run's page after its run and its results were each read or not: loaded when both were; with nothing
// to show (`shown` false), the first failure; over what was read, the parts that weren't are named.
LoadState runAndResultsLoad(
    const std::expected<AppTestRun, LoadState> &run, const LoadState &resultsFailure, bool shown);

} // namespace Pelorin::AppTestRequests
