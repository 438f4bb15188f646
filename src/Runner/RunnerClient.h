#pragma once
// The one path to the runner's REST interface: one request to http://127.0.0.1:<port>/api + path,
// answered with the parsed JSON of a 2xx answer (null when empty) or a RunnerError. A GET's 2xx body
// that isn't JSON fails as RunnerError::unreadable(), so it never reads as an empty answer; an
// action's (POST, PUT, PATCH, DELETE) is null then, as its reply may say nothing of use.
// Keeps nothing between calls, retries nothing, logs nothing; the caller decides what a failure
// means (as a rule: RunnerAuth::handle(), then ErrorReporting::reportRunner()).
//
// A cheap immutable value: copy it into tasks freely. Requests run on the process-wide shared
// session (main thread). The token callable may be called from any thread.
//
//   HttpRequest request { .path = UrlPath::segments({ "runs", id }), .cancel = token };
//   auto reply = co_await client.send(std::move(request));   // named: see Gcc12Coroutines.h
//   if (!self) co_return;
//   if (!reply) { if (!isCancellation(reply.error())) showError(reply.error().errorDescription()); ... }
#include "Runner/RunnerEndpoint.h"
#include "Runner/RunnerError.h"
#include "Runner/RunnerHealth.h"
#include "Shared/Cancellation.h"
#include "Shared/DecodingError.h"
#include "Shared/HttpCall.h"
#include "Shared/JSONDecoder.h"
#include "Shared/JSONValue.h"
#include "Shared/NamedReply.h"
#include "Shared/UrlPath.h"

#include <QCoroTask>
#include <atomic>
#include <concepts>
#include <expected>
#include <functional>
#include <optional>

namespace Pelorin {

class RunnerClient
{
public:
    using TokenProvider = HttpCall::TokenProvider;

    explicit RunnerClient(RunnerEndpoint endpoint, TokenProvider token = {});

    RunnerEndpoint endpoint() const { return m_endpoint; }

    // `request.path` is relative to /api ("/runs"); ids go in as UrlPath::segments(). Query items
    // are sent sorted by name; the bearer token only when `authenticated` and the callable yields
    // one. The time-out defaults to 30 s. Cancelling `request.cancel` aborts the request at once;
    // it then fails as unreachable, recognised by isCancellation(). A body JSON cannot carry is
    // refused (unreachable), never sent.
    QCoro::Task<std::expected<JSONValue, RunnerError>> send(HttpRequest request) const;
    // The same request, answered with the whole 2xx answer as it came (its body as bytes, its
    // headers), for replies that are not JSON; failures as send().
    QCoro::Task<std::expected<HttpReply, RunnerError>> sendRaw(HttpRequest request) const;

    // The one way a page reads the runner's data: the reply decoded strictly as `Reply` (its field
    // table, or its own decode(), JSONRecord.h), dates as the runner writes them (JSONDecoder::Mode::Runner).
    // A required member missing, null or of the wrong type, or a list holding anything but its records, fails
    // as RunnerError::unreadable(): nothing of a reply of the wrong shape shows as the runner's. `Reply` may
    // be a record, a list of records (QList<T>) or a record that holds the list under its key.
    template<class Reply> QCoro::Task<std::expected<Reply, RunnerError>> get(HttpRequest request) const
    {
        return decoded<Reply>(send(std::move(request)), std::nullopt);
    }
    // An action whose answer the page does not read: done, or the failure as send() gives it.
    QCoro::Task<std::expected<void, RunnerError>> act(HttpRequest request) const;
    // The same of a record read for `id`: unreadable unless the record names that id, so a record of
    // another run never shows as the one asked for.
    template<NamedReply Reply>
    QCoro::Task<std::expected<Reply, RunnerError>> get(HttpRequest request, QString id) const
    {
        return decoded<Reply>(send(std::move(request)), std::move(id));
    }

    // What get() does with an answer, for answers that came another way (a link that reports its
    // failures, bytes read off the main thread). Pure; any thread.
    template<class Reply>
    static std::expected<Reply, RunnerError> decode(const std::expected<JSONValue, RunnerError> &reply)
    {
        if (!reply)
            return std::unexpected(reply.error());
        if (s_shapeObserved.load(std::memory_order_relaxed)) [[unlikely]]
            observeShape(*reply, [](const JSONValue &body) -> std::optional<DecodingError> {
                auto decoded = JSONDecoder::decode<Reply>(body, JSONDecoder::Mode::Runner);
                return decoded ? std::nullopt : std::optional(decoded.error());
            });
        auto record = JSONDecoder::decode<Reply>(*reply, JSONDecoder::Mode::Runner);
        if (!record)
            return std::unexpected(undecodable(record.error()));
        return std::move(*record);
    }
    template<NamedReply Reply>
    static std::expected<Reply, RunnerError> decode(
        const std::expected<JSONValue, RunnerError> &reply, const QString &id)
    {
        auto record = decode<Reply>(reply);
        if (record && QString(record->identity()) != id)
            return std::unexpected(otherRecord());
        return record;
    }
    // A task's answer decoded as decode() does it; `id` names the record asked for, if any.
    template<class Reply>
    static QCoro::Task<std::expected<Reply, RunnerError>> decoded(
        QCoro::Task<std::expected<JSONValue, RunnerError>> sent, std::optional<QString> id)
    {
        const auto reply = co_await std::move(sent);
        if constexpr (NamedReply<Reply>) {
            if (id) {
                auto named = decode<Reply>(reply, *id);
                co_return named;
            }
        }
        auto record = decode<Reply>(reply);
        co_return record;
    }

    // GET /api/health, unauthenticated, 2 s time-out. A 503 answer is a degraded runner
    // (status "degraded", database "error"); any other failure gives nothing. Never fails.
    QCoro::Task<std::optional<RunnerHealth>> health(CancellationToken cancel = {}) const;

    // A 2xx answer's body as send() reads it: null when empty (or only white space), else its JSON,
    // else RunnerError::unreadable(status). Pure; any thread, for callers of sendRaw() that read
    // large bodies off the main thread.
    static std::expected<JSONValue, RunnerError> read(QByteArrayView body, int status = 200);
    // A reply's shape as a page reads it: whether a body decodes as the page's type, and where not.
    using ReplyShape = std::function<std::optional<DecodingError>(const JSONValue &)>;
    // For a fake runner that answers as the program reads (tests): told of every 2xx answer, of every
    // read's body parsed (by where its bytes are: the answer's body, shared), and of every value
    // decode() reads (the answer's, or a part of it) with the shape it was read as, each on the thread
    // that does it. Set before any request; none in the application.
    struct ShapeObserver
    {
        std::function<void(const HttpReply &answer)> answered;
        std::function<void(const char *bytes, const JSONValue &parsed)> parsed;
        std::function<void(const JSONValue &read, const ReplyShape &shape)> decoded;
    };
    static void setShapeObserver(ShapeObserver observer);

    // A wait as users read it: whole seconds rounded up, at least 1 ("1 second", "89 seconds"),
    // from 90 s on whole minutes rounded up ("2 minutes").
    static QString waitText(double seconds);

private:
    // Unreadable, logged with where decoding failed (never the value).
    static RunnerError undecodable(const DecodingError &error);
    static RunnerError otherRecord();
    static void observeShape(const JSONValue &reply, const ReplyShape &shape);
    static inline std::atomic<bool> s_shapeObserved = false;

    RunnerEndpoint m_endpoint;
    HttpCall m_http;
};

} // namespace Pelorin
