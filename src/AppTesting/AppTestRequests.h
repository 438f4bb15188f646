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
#include "Workflows/WFRunner.h"

#include <QCoroTask>
#include <expected>

namespace Pelorin::AppTestRequests {

QCoro::Task<std::expected<JSONValue, RunnerError>> get(
    WFRunnerLink runner, UrlPath path, CancellationToken cancel);

// Idle when the read was only cancelled, else failed with the testing pages' one failure line.
LoadState failedLoad(const RunnerError &error);

// The run of a run's reply, as its pages show it beside `results` results: a reply without the run
// (an object with its id and status) fails as unreadable, and a finished run that counts passed or failed
// scenarios but came without results fails too (read as they stand, "No results" would show under the run's
// counts).
std::expected<AppTestRun, LoadState> runBeside(const JSONValue &reply, qsizetype results);
std::expected<AppTestRun, LoadState> runBeside(
    const std::expected<JSONValue, RunnerError> &reply, qsizetype results);
// The run of a run's reply read without its results (they couldn't be read).
std::expected<AppTestRun, LoadState> runIn(const std::expected<JSONValue, RunnerError> &reply);

// A run's page after its run and its results were each read or not: loaded when both were; with nothing
// to show (`shown` false), the first failure; over what was read, the parts that weren't are named.
LoadState runAndResultsLoad(
    const std::expected<AppTestRun, LoadState> &run, const LoadState &resultsFailure, bool shown);

} // namespace Pelorin::AppTestRequests
