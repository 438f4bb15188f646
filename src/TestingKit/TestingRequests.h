#pragma once
// The runner requests of the testing pages: <method> /<family prefix…>/<segments…> on the runner in
// use, authenticated, each family with its own prefix and time-out. Each id goes into the path as one
// segment, so an id holding "/", ".." or "?" cannot reach another endpoint; an empty one (an id the
// page does not have) makes a request that get() and act() refuse without sending, where it would
// name the collection above it. Requests are built outside coroutines: see Gcc12Coroutines.h.
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerError.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/Cancellation.h"
#include "Shared/HttpCall.h"
#include "Shared/JSONValue.h"
#include "Workflows/WFRunner.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <chrono>
#include <expected>
#include <optional>

namespace Pelorin::TestingRequests {

inline constexpr std::chrono::seconds timeout { 30 };

HttpRequest make(const QStringList &prefix, QByteArray method, const QStringList &segments,
    std::optional<JSONValue> body, std::chrono::milliseconds wait, CancellationToken cancel);

namespace Internal {
// A failure to the account and the error reports, as get() hands it on.
void reportFailure(const QPointer<RunnerAuth> &auth, const RunnerError &error);
// A refused request's failure, on a later turn.
QCoro::Task<> laterTurn();
RunnerError refusal();

template<class Reply> QCoro::Task<std::expected<Reply, RunnerError>> refusedAs()
{
    co_await laterTurn();
    co_return std::unexpected(refusal());
}

// The client lives in the frame while its request runs.
template<class Reply>
QCoro::Task<std::expected<Reply, RunnerError>> reportedGet(
    QPointer<RunnerAuth> auth, RunnerClient client, HttpRequest request)
{
    auto getting = client.get<Reply>(std::move(request)); // named: see Gcc12Coroutines.h
    auto reply = co_await std::move(getting);
    if (!reply)
        reportFailure(auth, reply.error());
    co_return reply;
}

template<NamedReply Reply>
QCoro::Task<std::expected<Reply, RunnerError>> reportedNamedGet(
    QPointer<RunnerAuth> auth, RunnerClient client, HttpRequest request, QString id)
{
    auto getting = client.get<Reply>(std::move(request), std::move(id)); // named: see Gcc12Coroutines.h
    auto reply = co_await std::move(getting);
    if (!reply)
        reportFailure(auth, reply.error());
    co_return reply;
}

template<class Reply>
QCoro::Task<std::expected<Reply, RunnerError>> quietGet(RunnerClient client, HttpRequest request)
{
    auto getting = client.get<Reply>(std::move(request)); // named: see Gcc12Coroutines.h
    auto reply = co_await std::move(getting);
    co_return reply;
}
} // namespace Internal

// One request on the runner in use, its reply decoded as `Reply` (RunnerClient::get()). A failure has
// gone to the account (a 401 signs it out) and to the error reports before it is returned; a refused
// request fails with RunnerError::notSent, which says the item has no ID, on a later turn.
template<class Reply>
QCoro::Task<std::expected<Reply, RunnerError>> get(WFRunnerLink runner, HttpRequest request)
{
    if (request.path.isEmpty())
        return Internal::refusedAs<Reply>();
    return Internal::reportedGet<Reply>(QPointer<RunnerAuth>(&runner.auth),
        runner.auth.client(runner.supervisor.endpoint()), std::move(request));
}
// The same of a record read for `id`: unreadable unless the record names that id.
template<NamedReply Reply>
QCoro::Task<std::expected<Reply, RunnerError>> get(WFRunnerLink runner, HttpRequest request, QString id)
{
    if (request.path.isEmpty())
        return Internal::refusedAs<Reply>();
    return Internal::reportedNamedGet<Reply>(QPointer<RunnerAuth>(&runner.auth),
        runner.auth.client(runner.supervisor.endpoint()), std::move(request), std::move(id));
}
// get()'s request answered with its 2xx body's bytes, for a reply read off the main thread or
// after the pair it belongs to; failures and refusals as get()'s.
QCoro::Task<std::expected<QByteArray, RunnerError>> sendRaw(WFRunnerLink runner, HttpRequest request);
// get()'s request for its outcome alone: done, or the failure as get() gives it.
QCoro::Task<std::expected<void, RunnerError>> act(WFRunnerLink runner, HttpRequest request);

// The same on the runner an application model uses when the request goes out: the pages know the
// model (its supervisor() and auth()), this kit does not.
template<class App>
concept RunnerApp = requires(App &app)
{
    app.supervisor();
    app.auth();
};
template<class Reply, RunnerApp App>
QCoro::Task<std::expected<Reply, RunnerError>> get(App &app, HttpRequest request)
{
    return get<Reply>(WFRunnerLink { app.supervisor(), app.auth() }, std::move(request));
}
template<NamedReply Reply, RunnerApp App>
QCoro::Task<std::expected<Reply, RunnerError>> get(App &app, HttpRequest request, QString id)
{
    return get<Reply>(WFRunnerLink { app.supervisor(), app.auth() }, std::move(request), std::move(id));
}
template<RunnerApp App> QCoro::Task<std::expected<void, RunnerError>> act(App &app, HttpRequest request)
{
    return act(WFRunnerLink { app.supervisor(), app.auth() }, std::move(request));
}
// A get() of an action answered but not with the record asked for (an empty answer, another
// shape): the action was done, and its answer says nothing to read.
inline bool doneUnread(const RunnerError &error)
{
    return error == RunnerError::unreadable();
}
// The same request on `client`, its reply decoded as `Reply` and its failure handed to no one: for
// optional calls whose failure only leaves part of a page blank. Refused as get() refuses.
template<class Reply>
QCoro::Task<std::expected<Reply, RunnerError>> getQuietly(RunnerClient client, HttpRequest request)
{
    if (request.path.isEmpty())
        return Internal::refusedAs<Reply>();
    return Internal::quietGet<Reply>(std::move(client), std::move(request));
}

} // namespace Pelorin::TestingRequests
