/*
 * Sends one runner request and reports a failure twice, to the account and to error reporting,
 * before passing the reply back unchanged.
 */
#include "WorkflowsRunnerCall.h"

#include "Runner/ErrorReporting.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerSupervisor.h"

#include <QPointer>

namespace Pelorin {

QCoro::Task<std::expected<JSONValue, RunnerError>> workflowsRunnerCall(
    WFRunnerLink runner, HttpRequest request)
{
    // Watched because the account may be destroyed while the request is awaited.
    QPointer<RunnerAuth> auth(&runner.auth);
    const RunnerClient client = runner.auth.client(runner.supervisor.endpoint());
    auto reply = co_await client.send(std::move(request));
    if (!reply) {
        if (auth)
            auth->handle(reply.error());
        ErrorReporting::reportRunner(reply.error());
    }
    co_return reply;
}

} // namespace Pelorin
