#pragma once
// Runner-call helpers the workflow library and the runner pages share.
#include "Runner/RunnerClient.h"
#include "Runner/RunnerError.h"
#include "Shared/Cancellation.h"
#include "Shared/HttpCall.h"
#include "Shared/JSONValue.h"
#include "Shared/ShownText.h"
#include "Shared/UrlPath.h"

#include <QCoroTask>
#include <QMap>
#include <QString>
#include <expected>
#include <functional>

namespace Pelorin {

class RunnerAuth;
class RunnerSupervisor;

// The runner as the application model holds it: the supervisor, for the endpoint in use, and the
// local account, for its session token and its handling of a refused token. Callers pass
// `{ app.supervisor(), app.auth() }`: page models do not see the application model itself.
struct WFRunnerLink
{
    RunnerSupervisor &supervisor;
    RunnerAuth &auth;
};

namespace WFRunner {

// True when a runner call failed only because it was cancelled: the error's cancellation flag, or
// an unreachable runner whose transport text mentions "cancel". Server and unauthorized errors
// never count. Pages drop such failures silently.
bool isCancellation(const RunnerError &error);
// One line for the user: the error's description, the runner's own words bounded.
ShownText message(const RunnerError &error);

// One authenticated request to the runner in use, its answer decoded as `Reply` (RunnerClient::get).
// A failure, or an answer of another shape, is handed to the account (a 401 signs it out) and to the
// error reports before it is returned. Main thread; `runner` is read only before the request goes out.
template<class Reply>
QCoro::Task<std::expected<Reply, RunnerError>> get(WFRunnerLink runner, HttpRequest request);
// The same of a record read for `id` (RunnerClient::get with an id).
template<NamedReply Reply>
QCoro::Task<std::expected<Reply, RunnerError>> get(WFRunnerLink runner, HttpRequest request, QString id);
// An action whose answer is not read: done, or the failure, handled as get()'s.
QCoro::Task<std::expected<void, RunnerError>> act(WFRunnerLink runner, HttpRequest request);
// The same request answered with the 2xx body's bytes, for a large reply decoded off the main
// thread; failures handled as get()'s.
QCoro::Task<std::expected<QByteArray, RunnerError>> sendRaw(WFRunnerLink runner, HttpRequest request);

// An authenticated GET of a runner path (below /api) whose reply is wanted as text, such as an
// export: query items sorted by name, 60 s. A 401 signs the local account out before failing;
// any other non-2xx fails with the reply's "error" text, else the status's reason phrase. Nothing
// is retried, logged or reported. Main thread; `runner` is read only before the request goes out.
QCoro::Task<std::expected<QString, RunnerError>> text(
    WFRunnerLink runner, UrlPath path, QMap<QString, QString> query = {}, CancellationToken cancel = {});

namespace Internal {
RunnerClient client(WFRunnerLink runner);
// Hands a failure to the account and to the error reports; holds the account by a guard only.
std::function<void(const RunnerError &)> failureHandler(WFRunnerLink runner);
template<class T>
QCoro::Task<std::expected<T, RunnerError>> handled(
    std::function<void(const RunnerError &)> failed, QCoro::Task<std::expected<T, RunnerError>> sent)
{
    auto reply = co_await std::move(sent);
    if (!reply)
        failed(reply.error());
    co_return reply;
}
} // namespace Internal

template<class Reply>
QCoro::Task<std::expected<Reply, RunnerError>> get(WFRunnerLink runner, HttpRequest request)
{
    return Internal::handled<Reply>(
        Internal::failureHandler(runner), Internal::client(runner).get<Reply>(std::move(request)));
}

template<NamedReply Reply>
QCoro::Task<std::expected<Reply, RunnerError>> get(WFRunnerLink runner, HttpRequest request, QString id)
{
    return Internal::handled<Reply>(Internal::failureHandler(runner),
        Internal::client(runner).get<Reply>(std::move(request), std::move(id)));
}

} // namespace WFRunner

} // namespace Pelorin
