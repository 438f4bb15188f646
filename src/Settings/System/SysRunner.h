#pragma once
// The runner requests of the system data and automation panes: one request as the panes send it,
// and the client and failure path of the refreshes that run outside PaneState (a tail, a tunnel
// list, a warning check): the client of the moment, failures told to the account and the error
// reports, nothing shown.
#include "Panes/PaneSettings.h"
#include "Panes/PaneState.h"
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"

#include <QPointer>
#include <chrono>
#include <functional>
#include <vector>

namespace Pelorin {

class AppModel;
class Clock;

using SysReply = std::expected<JSONValue, RunnerError>;

// `method` `path` (relative to /api) with `body`, authenticated, cancelled by `cancel`.
HttpRequest sysRequest(QByteArray method, UrlPath path, std::optional<JSONValue> body = std::nullopt,
    CancellationToken cancel = {}, std::chrono::seconds timeout = std::chrono::seconds(30));
// The reply of one request through `client`.
QCoro::Task<SysReply> sysSend(RunnerClient client, HttpRequest request);

// The same, with an answer of status `missing` read as nothing ("no such thing yet") rather than a
// failure.
QCoro::Task<std::expected<std::optional<JSONValue>, RunnerError>> sysSendOptional(
    RunnerClient client, HttpRequest request, int missing);

// GET of each of `paths`, started together and answered in order; when one of the first
// `required` fails, the others still running are cancelled.
QCoro::Task<std::vector<SysReply>> sysGetAll(
    RunnerClient client, QStringList paths, CancellationToken cancel, std::size_t required);

// Until `cancel`: wait `interval` on `clock`, then await `step` (so one step at most runs at a time).
QCoro::Task<> sysRepeat(Clock &clock, std::chrono::milliseconds interval, CancellationToken cancel,
    std::function<QCoro::Task<>()> step);

// A refresh outside PaneState: the reply, or none once a failure went to the account and the error
// reports.
QCoro::Task<std::optional<JSONValue>> sysRefresh(AppModel &app, HttpRequest request);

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

// The settings object of `reply` decoded strictly as `Record`, and then the read of `settings`; a
// reply that doesn't decode or holds none of the pane's members is unreadable, and `settings`
// stays as it was.
template<class Record>
std::expected<Record, RunnerError> sysReadSettings(PaneSettings &settings, const SysReply &reply)
{
    auto record = RunnerClient::decode<Record>(reply);
    if (!record)
        return std::unexpected(record.error());
    if (auto read = settings.read(*reply); !read)
        return std::unexpected(read.error());
    return record;
}

// An action's reply decoded as `Record` when it says something: an empty one (null) is a record
// of nothing, one of the wrong shape unreadable.
template<class Record> std::expected<Record, RunnerError> sysActionReply(const SysReply &reply)
{
    if (reply && reply->isNull())
        return Record {};
    return RunnerClient::decode<Record>(reply);
}

// A runner answer with this HTTP status.
inline bool sysIsStatus(const RunnerError &error, int status)
{
    return error.isServer() && error.status() == status;
}

// Sends `request`; a reply goes to `model->apply(reply, generation)` while the model lives (the
// model drops a generation that is no longer its newest, and fails a reply it can't read). The
// pane's load gets the outcome.
template<class Model>
QCoro::Task<PaneResult> sysFetchInto(
    RunnerClient client, HttpRequest request, QPointer<Model> model, quint64 generation)
{
    auto call = client.send(std::move(request));
    const auto reply = co_await std::move(call);
    if (!reply)
        co_return std::unexpected(PaneError(reply.error()));
    if (model)
        co_return model->apply(*reply, generation);
    co_return PaneResult();
}

} // namespace Pelorin
