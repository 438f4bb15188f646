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
//   auto reply = co_await client.get<RunReply>(std::move(request), id); // named: see Gcc12Coroutines.h
//   if (!self) co_return;
//   if (!reply) { if (!isCancellation(reply.error())) showError(reply.error().errorDescription()); ... }
//
// A page reads an answer only decoded, as its record (get(), decode(), decodeBody()), or sends an
// action for its outcome (act()). The answer as bare JSON is the runner layer's own
// (Runner/RunnerTransport.h, which scripts/check-layers keeps inside src/Runner): a page that read its
// members by hand would read them its own way, strict where the runner's reading is lenient or the
// other way round.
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

// An answer's body parsed (off the main thread, for a large one) and not yet decoded: the JSON or
// the failure, read only as a record (RunnerClient::decode()).
class ParsedAnswer
{
public:
    ParsedAnswer() = default; // an answer that said nothing
    ParsedAnswer(RunnerError error)
        : m_reply(std::unexpected(std::move(error)))
    { }
    bool hasError() const { return !m_reply; }
    const RunnerError &error() const { return m_reply.error(); }
    // How many elements its member `key` lists (0 when it is no list): what decoding it will cost,
    // for a page that decodes a large answer off the main thread.
    qsizetype countUnder(const char *key) const
    {
        if (!m_reply)
            return 0;
        const JSONValue list = (*m_reply)[key];
        return list.isArray() ? list.count() : 0;
    }

private:
    friend class RunnerClient;
    explicit ParsedAnswer(std::expected<JSONValue, RunnerError> reply)
        : m_reply(std::move(reply))
    { }
    std::expected<JSONValue, RunnerError> m_reply;
};

class RunnerClient
{
public:
    using TokenProvider = HttpCall::TokenProvider;

    explicit RunnerClient(RunnerEndpoint endpoint, TokenProvider token = {});

    RunnerEndpoint endpoint() const { return m_endpoint; }

    // Every request: `request.path` is relative to /api ("/runs"); ids go in as UrlPath::segments().
    // Query items are sent sorted by name; the bearer token only when `authenticated` and the
    // callable yields one. The time-out defaults to 30 s. Cancelling `request.cancel` aborts the
    // request at once; it then fails as unreachable, recognised by isCancellation(). A body JSON
    // cannot carry is refused (unreachable), never sent. A 2xx GET whose body isn't JSON fails as
    // unreadable; an action's body may say nothing of use.

    // The request, answered with the whole 2xx answer as it came (its body as bytes, its headers),
    // for replies that are not JSON or are decoded off the main thread (decodeBody()).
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
        static_assert(!std::same_as<Reply, JSONValue>,
            "a page reads the runner's answer as a record; a free-form part is a JSONValue member of one");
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
    // A 2xx answer's body (sendRaw()) parsed, for a decode() later or on another thread; `status` is
    // the answer's, for the unreadable error of a body that is not JSON. Pure; any thread.
    static ParsedAnswer parse(QByteArrayView body, int status = 200)
    {
        return ParsedAnswer(read(body, status));
    }
    template<class Reply> static std::expected<Reply, RunnerError> decode(const ParsedAnswer &answer)
    {
        return decode<Reply>(answer.m_reply);
    }
    template<NamedReply Reply>
    static std::expected<Reply, RunnerError> decode(const ParsedAnswer &answer, const QString &id)
    {
        return decode<Reply>(answer.m_reply, id);
    }
    // A 2xx answer's body (sendRaw()) decoded as get() decodes it; `status` is the answer's, for the
    // unreadable error of a body that is not JSON. Pure; any thread.
    template<class Reply>
    static std::expected<Reply, RunnerError> decodeBody(QByteArrayView body, int status = 200)
    {
        return decode<Reply>(read(body, status));
    }
    template<NamedReply Reply>
    static std::expected<Reply, RunnerError> decodeBody(QByteArrayView body, const QString &id)
    {
        return decode<Reply>(read(body), id);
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
    friend struct RunnerTransport;
    // The answer as bare JSON (null when an action's says nothing), or the failure.
    QCoro::Task<std::expected<JSONValue, RunnerError>> send(HttpRequest request) const;
    // A 2xx answer's body as send() reads it: null when empty (or only white space), else its JSON,
    // else RunnerError::unreadable(status). Pure; any thread.
    static std::expected<JSONValue, RunnerError> read(QByteArrayView body, int status = 200);
    // Unreadable, logged with where decoding failed (never the value).
    static RunnerError undecodable(const DecodingError &error);
    static RunnerError otherRecord();
    static void observeShape(const JSONValue &reply, const ReplyShape &shape);
    static inline std::atomic<bool> s_shapeObserved = false;

    RunnerEndpoint m_endpoint;
    HttpCall m_http;
};

} // namespace Pelorin
