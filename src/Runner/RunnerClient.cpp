#include "RunnerClient.h"
#include "Runner/RunnerAddress.h"
#include "Shared/CountedWords.h"

#include "Shared/HttpStatus.h"
#include "Shared/Log.h"

#include <algorithm>
#include <cmath>

namespace Pelorin {

namespace {

using namespace std::chrono_literals;

// The first source that yields a number decides; an unusable number does not fall back.
std::optional<double> retryAfterSeconds(const HttpReply &reply, const JSONValue &body)
{
    std::optional<double> seconds;
    if (const auto ms = body["retryAfterMs"].doubleValue())
        seconds = *ms / 1000;
    else if (const auto header = numericText(QString::fromLatin1(reply.header("Retry-After"))))
        seconds = *header;
    else
        seconds = body["retryAfter"].doubleValue();
    if (!seconds || !std::isfinite(*seconds) || *seconds <= 0)
        return std::nullopt;
    return seconds;
}

} // namespace

QString RunnerClient::waitText(double seconds)
{
    const qint64 n = saturatingInt64(std::ceil(std::max(seconds, 1.0)));
    if (n > 89) {
        const qint64 minutes = n / 60 + (n % 60 != 0 ? 1 : 0); // (n + 59) / 60 without overflow
        return QString::number(minutes) + u" minutes";
    }
    return counted(n, u"second", u"seconds");
}

namespace {

RunnerClient::ShapeObserver &shapeObserver()
{
    static RunnerClient::ShapeObserver observer;
    return observer;
}

RunnerError serverError(const HttpReply &reply, const JSONValue &body)
{
    const int status = reply.status;
    QString message
        = body["error"].string().value_or(body["message"].string().value_or(httpReasonPhrase(status)));
    std::optional<double> retryAfter;
    if (status == 429) {
        retryAfter = retryAfterSeconds(reply, body);
        if (retryAfter)
            message += u" Try again in " % RunnerClient::waitText(*retryAfter) % u'.';
    }
    return RunnerError::server(
        status, message, RunnerErrorDetail { body["code"].string(), retryAfter, body });
}

RunnerError failureError(const HttpFailure &failure)
{
    switch (failure.kind) {
    case HttpFailure::Kind::InvalidAddress:
    case HttpFailure::Kind::UnwritableBody:
    case HttpFailure::Kind::MissingSegment:
        return RunnerError::notSent(HttpFailure::refusalText(failure.kind));
    case HttpFailure::Kind::Transport:
        break;
    }
    if (failure.cancelled)
        return RunnerError::cancelled(failure.text);
    if (failure.error == QNetworkReply::TimeoutError)
        return RunnerError::unreachable(QStringLiteral("request timed out"));
    if (failure.answeredStatus != 0)
        return RunnerError::brokenOff(failure.text);
    // Connection and proxy failures carry Qt's text; anything else never was an HTTP answer.
    if (failure.error < QNetworkReply::ContentAccessDenied)
        return RunnerError::unreachable(failure.text);
    return RunnerError::unreachable(QStringLiteral("no HTTP response"));
}

RunnerError refusalError(RunnerAddress::Refusal refusal)
{
    switch (refusal) {
    case RunnerAddress::Refusal::Cancelled:
        return RunnerError::cancelled(QStringLiteral("Operation canceled"));
    case RunnerAddress::Refusal::TimedOut:
        return RunnerError::unreachable(QStringLiteral("request timed out"));
    case RunnerAddress::Refusal::Down:
        break;
    }
    return RunnerError::unreachable(QStringLiteral("it is not running"));
}

// A 2xx answer as it came, or the error; with `anyStatus`, an answer of any status as it came.
QCoro::Task<std::expected<HttpReply, RunnerError>> perform(HttpCall http,
    std::shared_ptr<const RunnerAddress> address, int shownPort, HttpRequest request, bool anyStatus = false)
{
    // Neither the request nor its token goes where the runner has not answered (RunnerAddress.h).
    if (address) {
        auto confirming = RunnerAddress::usablePort(
            address, request.timeout, request.cancel); // named: see Gcc12Coroutines.h
        const auto port = co_await confirming;
        if (!port)
            co_return std::unexpected(refusalError(port.error()));
        if (*port != shownPort)
            http = http.withBase(RunnerEndpoint(*port).api());
    }
    // Sorted by name, so the same query always reads the same on the wire.
    std::stable_sort(request.query.begin(), request.query.end(),
        [](const HttpQueryItem &a, const HttpQueryItem &b) { return a.name < b.name; });
    const bool authenticated = request.authenticated;
    const HttpCall::Result result = co_await http.send(std::move(request));
    // Every failure names the session it went out under: only that session's 401 ends it.
    if (!result)
        co_return std::unexpected(failureError(result.error()).setSession(result.error().session));

    if (result->status >= 200 && result->status <= 299) {
        if (shapeObserver().answered) [[unlikely]]
            shapeObserver().answered(*result);
        co_return *result;
    }
    if (anyStatus)
        co_return *result;
    if (result->status == 401 && authenticated)
        co_return std::unexpected(RunnerError::unauthorized(result->session));
    co_return std::unexpected(serverError(*result, JSONValue::parse(result->body).value_or(JSONValue()))
                                  .setSession(result->session));
}

// A 2xx answer's body: null when it holds only JSON's white space (a body of form feeds or vertical
// tabs is not an empty answer), else its JSON, else unreadable.
std::expected<JSONValue, RunnerError> readBody(QByteArrayView body, int status)
{
    const bool blank = std::all_of(
        body.begin(), body.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
    if (blank)
        return JSONValue();
    std::optional<JSONValue> value = JSONValue::parse(body);
    if (!value)
        return std::unexpected(RunnerError::unreadable(status));
    if (shapeObserver().parsed) [[unlikely]]
        shapeObserver().parsed(body.data(), *value);
    return std::move(*value);
}

// A read's body that isn't JSON fails; an action's reply, which may say nothing of use, is null then.
QCoro::Task<std::expected<JSONValue, RunnerError>> parsed(
    QCoro::Task<std::expected<HttpReply, RunnerError>> raw, bool read)
{
    const auto reply = co_await std::move(raw);
    if (!reply)
        co_return std::unexpected(reply.error());
    if (!read)
        co_return JSONValue::parse(reply->body).value_or(JSONValue());
    co_return readBody(reply->body, reply->status);
}

QCoro::Task<std::expected<void, RunnerError>> done(QCoro::Task<std::expected<JSONValue, RunnerError>> sent)
{
    const auto reply = co_await std::move(sent);
    if (!reply)
        co_return std::unexpected(reply.error());
    co_return std::expected<void, RunnerError>();
}

QCoro::Task<std::optional<RunnerHealth>> probe(
    HttpCall http, std::shared_ptr<const RunnerAddress> address, int port, CancellationToken cancel)
{
    HttpRequest request {
        .path = "/health", .authenticated = false, .timeout = 2s, .cancel = std::move(cancel)
    };
    const auto reply = co_await perform(std::move(http), std::move(address), port, std::move(request), true);
    if (!reply)
        co_return std::nullopt;
    // Any 2xx answer is a live runner, whatever its body holds.
    if (reply->status >= 200 && reply->status <= 299)
        co_return RunnerHealth::fromJSON(JSONValue::parse(reply->body).value_or(JSONValue()));
    // A 503 is the runner's own only when its body is a health answer (an object): an empty or other
    // body is whatever else listens on the port, and attaching would hand it the session token.
    if (reply->status == 503 && JSONValue::parse(reply->body).value_or(JSONValue()).isObject()) {
        co_return RunnerHealth::fromJSON(JSONValue::object({ { QStringLiteral("status"), "degraded" },
            { QStringLiteral("database"), JSONValue::object({ { QStringLiteral("status"), "error" } }) } }));
    }
    co_return std::nullopt;
}

} // namespace

void RunnerClient::setShapeObserver(ShapeObserver observer)
{
    s_shapeObserved.store(bool(observer.decoded), std::memory_order_relaxed);
    shapeObserver() = std::move(observer);
}

void RunnerClient::observeShape(const JSONValue &reply, const ReplyShape &shape)
{
    if (shapeObserver().decoded)
        shapeObserver().decoded(reply, shape);
}

RunnerClient::RunnerClient(RunnerEndpoint endpoint, TokenProvider token)
    : m_endpoint(endpoint)
    , m_http(endpoint.api(), std::move(token))
{ }

// Not coroutines themselves: the task must not depend on this client outliving the call.
QCoro::Task<std::expected<JSONValue, RunnerError>> RunnerClient::send(HttpRequest request) const
{
    const bool read = request.method == "GET";
    return parsed(perform(m_http, m_endpoint.address(), m_endpoint.port(), std::move(request)), read);
}

QCoro::Task<std::expected<void, RunnerError>> RunnerClient::act(HttpRequest request) const
{
    return done(send(std::move(request)));
}

QCoro::Task<std::expected<HttpReply, RunnerError>> RunnerClient::sendRaw(HttpRequest request) const
{
    return perform(m_http, m_endpoint.address(), m_endpoint.port(), std::move(request));
}

std::expected<JSONValue, RunnerError> RunnerClient::read(QByteArrayView body, int status)
{
    return readBody(body, status);
}

RunnerError RunnerClient::undecodable(const DecodingError &error)
{
    Log::logger(Log::Category::Runner)
        .notice(QStringLiteral("Runner reply not decoded: ") + error.logDescription());
    return RunnerError::unreadable();
}

RunnerError RunnerClient::otherRecord()
{
    Log::logger(Log::Category::Runner)
        .notice(QStringLiteral("Runner reply names another record than asked for"));
    return RunnerError::unreadable();
}

QCoro::Task<std::optional<RunnerHealth>> RunnerClient::health(CancellationToken cancel) const
{
    return probe(m_http, m_endpoint.address(), m_endpoint.port(), std::move(cancel));
}

} // namespace Pelorin
