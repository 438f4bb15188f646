#pragma once
// The run detail's runner calls: a client for the supervisor's endpoint at the moment of the
// request, no retries. get(), act() and sendRaw() hand a failure to the account (a refused session
// signs out) and to the error reports before returning it; getQuietly() returns it untouched.
// Main thread; the link's objects must outlive the call (the application's do).
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Shared/HttpCall.h"
#include "Workflows/WFRunner.h"

#include <QCoroTask>
#include <QPointer>
#include <expected>

namespace Pelorin::RunDetailRequests {

// The 2xx body as it came, for a reply decoded off the main thread.
QCoro::Task<std::expected<QByteArray, RunnerError>> sendRaw(WFRunnerLink runner, HttpRequest request);

namespace Internal {
// A failure to the account and the error reports.
void reportFailure(const QPointer<RunnerAuth> &auth, const RunnerError &error);
RunnerClient clientOf(WFRunnerLink runner);

// The client lives in the frame while its request runs; `auth` is null for a quiet call.
template<class Reply>
QCoro::Task<std::expected<Reply, RunnerError>> decodedGet(
    QPointer<RunnerAuth> auth, bool reports, RunnerClient client, HttpRequest request)
{
    auto getting = client.get<Reply>(std::move(request)); // named: see Gcc12Coroutines.h
    auto reply = co_await std::move(getting);
    if (!reply && reports)
        reportFailure(auth, reply.error());
    co_return reply;
}
} // namespace Internal

// One request, its reply decoded as `Reply` (RunnerClient::get()).
template<class Reply>
QCoro::Task<std::expected<Reply, RunnerError>> get(WFRunnerLink runner, HttpRequest request)
{
    return Internal::decodedGet<Reply>(
        QPointer<RunnerAuth>(&runner.auth), true, Internal::clientOf(runner), std::move(request));
}
// The same request, its failure handed to no one.
template<class Reply>
QCoro::Task<std::expected<Reply, RunnerError>> getQuietly(WFRunnerLink runner, HttpRequest request)
{
    return Internal::decodedGet<Reply>(nullptr, false, Internal::clientOf(runner), std::move(request));
}
// One request for its outcome alone: done, or its failure.
QCoro::Task<std::expected<void, RunnerError>> act(WFRunnerLink runner, HttpRequest request);

// The user's text of a failure: WFRunner::message.
ShownText text(const RunnerError &error);

} // namespace Pelorin::RunDetailRequests
