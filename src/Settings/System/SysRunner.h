#pragma once
// The runner requests of the system data and automation panes: one request as the panes send it,
// and the client and failure path of the refreshes that run outside PaneState (a tail, a tunnel
// list, a warning check): the client of the moment, failures told to the account and the error
// reports, nothing shown.
#include "Panes/PaneSettings.h"
#include "Panes/PaneState.h"
#include "Runner/RunnerWholeAnswer.h"
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"

#include "Shared/AllOf.h"

#include <QPointer>
#include <chrono>
#include <functional>
#include <tuple>
#include <variant>
#include <vector>

namespace Pelorin {

class AppModel;
class Clock;

// A runner answer with this HTTP status.
inline bool sysIsStatus(const RunnerError &error, int status)
{
    return error.isServer() && error.status() == status;
}

// `method` `path` (relative to /api) with `body`, authenticated, cancelled by `cancel`.
HttpRequest sysRequest(QByteArray method, UrlPath path, std::optional<JSONValue> body = std::nullopt,
    CancellationToken cancel = {}, std::chrono::seconds timeout = std::chrono::seconds(30));
// Until `cancel`: wait `interval` on `clock`, then await `step` (so one step at most runs at a time).
QCoro::Task<> sysRepeat(Clock &clock, std::chrono::milliseconds interval, CancellationToken cancel,
    std::function<QCoro::Task<>()> step);

// The client a refresh outside PaneState uses: the supervisor's endpoint, the account's token.
RunnerClient sysClient(AppModel &app);
// A refresh's failure: the account first, then the error report; a cancellation is dropped.
void sysReport(AppModel &app, const RunnerError &error);

// `error` with every non-empty text of `secrets` in its message masked: a runner that echoes a
// typed secret back in its error must not carry it into the banner or an error report.
RunnerError sysScrubbed(const RunnerError &error, const QStringList &secrets);

// A member a runner may leave out that then keeps its record's default (one the pane shows before
// anything is read); present, it is read strictly by its type.
struct SysKeepDefault
{
    static constexpr bool keepsDefault = true;
    template<class T> bool decode(JSONDecoder &decoder, T &out) const { return decoder.readValue(out); }
    template<class T> JSONValue encode(const T &item) const { return JSONEncoder::value(item); }
};

// A text the runner may write as a number too ("2" or 2), kept as text; any other type fails.
struct SysScalarText : Wire::TextForm<SysScalarText>
{
    bool decode(JSONDecoder &decoder, QString &out) const
    {
        const JSONValue &value = decoder.value();
        if (value.isNumber()) {
            out = value.string().value_or(QString());
            return true;
        }
        return decoder.readValue(out);
    }
    JSONValue encode(const QString &item) const { return JSONValue(item); }
    using TextForm<SysScalarText>::decode;
    using TextForm<SysScalarText>::encode;
};

// The settings record of `reply`, and then the read of `settings`; a reply that doesn't decode or
// holds none of the pane's members is unreadable, and `settings` stays as it was.
template<class Record>
std::expected<Record, RunnerError> sysReadSettings(
    PaneSettings &settings, const std::expected<RecordAndWhole<Record>, RunnerError> &reply)
{
    if (!reply)
        return std::unexpected(reply.error());
    if (auto read = settings.read(reply->whole); !read)
        return std::unexpected(read.error());
    return reply->record;
}

// The reply of `request` read as `Reply`, with an answer of status `missing` read as nothing ("no
// such thing yet") rather than a failure.
template<class Reply>
QCoro::Task<std::expected<std::optional<Reply>, RunnerError>> sysGetOptional(
    RunnerClient client, HttpRequest request, int missing)
{
    auto call = client.get<Reply>(std::move(request));
    auto reply = co_await std::move(call);
    if (reply) {
        std::optional<Reply> read(std::move(*reply));
        co_return read;
    }
    if (sysIsStatus(reply.error(), missing))
        co_return std::optional<Reply>();
    co_return std::unexpected(reply.error());
}

// An action whose answer may tell something (a name, a message for the notice): done, with its
// answer read as `Record` when it is an object. An answer that is none (empty, a list, a bare text)
// tells nothing: the action still succeeded, so it is a record of nothing, never a failure.
template<class Record>
QCoro::Task<std::expected<Record, RunnerError>> sysAction(RunnerClient client, HttpRequest request)
{
    auto call = client.get<IfObject<Record>>(std::move(request));
    const auto answer = co_await std::move(call);
    if (!answer)
        co_return std::unexpected(answer.error());
    co_return answer->record.value_or(Record {});
}

namespace Internal {

template<class Any, std::size_t Index, class Reply>
QCoro::Task<std::expected<Any, RunnerError>> sysGetAs(RunnerClient client, HttpRequest request)
{
    if constexpr (IsOptional<Reply>::value) {
        auto call = sysGetOptional<typename Reply::value_type>(std::move(client), std::move(request), 404);
        auto reply = co_await std::move(call);
        if (!reply)
            co_return std::unexpected(reply.error());
        Any any(std::in_place_index<Index>, std::move(*reply));
        co_return any;
    } else {
        auto call = client.get<Reply>(std::move(request));
        auto reply = co_await std::move(call);
        if (!reply)
            co_return std::unexpected(reply.error());
        Any any(std::in_place_index<Index>, std::move(*reply));
        co_return any;
    }
}

template<class Any, class... Replies, std::size_t... Index>
std::vector<CallMaker<Any, RunnerError>> sysGetMakers(
    const RunnerClient &client, const std::vector<HttpRequest> &requests, std::index_sequence<Index...>)
{
    std::vector<CallMaker<Any, RunnerError>> calls;
    (calls.push_back([client, request = requests.at(Index)](CancellationToken token) {
        HttpRequest sent = request;
        sent.cancel = std::move(token);
        return sysGetAs<Any, Index, Replies>(client, std::move(sent));
    }),
        ...);
    return calls;
}

template<std::size_t Index, class Reply, class Any>
std::expected<Reply, RunnerError> sysOutcome(std::expected<Any, RunnerError> &outcome)
{
    if (!outcome)
        return std::unexpected(outcome.error());
    return std::get<Index>(std::move(*outcome));
}

template<class Any, class... Replies, std::size_t... Index>
std::tuple<std::expected<Replies, RunnerError>...> sysOutcomes(
    std::vector<std::expected<Any, RunnerError>> outcomes, std::index_sequence<Index...>)
{
    return std::tuple<std::expected<Replies, RunnerError>...>(
        sysOutcome<Index, Replies>(outcomes.at(Index))...);
}

} // namespace Internal

// `requests` (GETs, one for each of `Replies`, in order) started together, each reply read as its
// type and answered in order; a `std::optional<R>` reads a 404 as none. When one of the first
// `required` fails, the others still running are cancelled.
template<class... Replies>
QCoro::Task<std::tuple<std::expected<Replies, RunnerError>...>> sysGetEach(
    RunnerClient client, std::vector<HttpRequest> requests, CancellationToken cancel, std::size_t required)
{
    using Any = std::variant<Replies...>;
    using Indices = std::index_sequence_for<Replies...>;
    auto calls = Internal::sysGetMakers<Any, Replies...>(client, requests, Indices());
    auto all = allOf(std::move(calls), cancel, required);
    auto outcomes = co_await std::move(all);
    auto each = Internal::sysOutcomes<Any, Replies...>(std::move(outcomes), Indices());
    co_return each;
}

// GETs of `paths`, authenticated, for sysGetEach().
std::vector<HttpRequest> sysGets(const QStringList &paths);

} // namespace Pelorin
