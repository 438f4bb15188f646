#include "RunnerClient.h"

#include "Shared/Network.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <cmath>
#include <memory>

namespace Pelorin {

namespace {

QString reasonPhrase(int status)
{
    static const QHash<int, const char *> phrases = {
        {100, "continue"}, {101, "switching protocols"}, {200, "OK"}, {201, "created"}, {202, "accepted"},
        {203, "non-authoritative information"}, {204, "no content"}, {205, "reset content"},
        {206, "partial content"}, {300, "multiple choices"}, {301, "moved permanently"}, {302, "found"},
        {303, "see other"}, {304, "not modified"}, {305, "use proxy"}, {307, "temporary redirect"},
        {308, "permanent redirect"}, {400, "bad request"}, {401, "unauthorized"}, {402, "payment required"},
        {403, "forbidden"}, {404, "not found"}, {405, "method not allowed"}, {406, "not acceptable"},
        {407, "proxy authentication required"}, {408, "request timeout"}, {409, "conflict"}, {410, "gone"},
        {411, "length required"}, {412, "precondition failed"}, {413, "content too large"},
        {414, "URI too long"}, {415, "unsupported media type"}, {416, "range not satisfiable"},
        {417, "expectation failed"}, {421, "misdirected request"}, {422, "unprocessable content"},
        {423, "locked"}, {424, "failed dependency"}, {426, "upgrade required"}, {428, "precondition required"},
        {429, "too many requests"}, {431, "request header fields too large"},
        {451, "unavailable for legal reasons"}, {500, "internal server error"}, {501, "not implemented"},
        {502, "bad gateway"}, {503, "service unavailable"}, {504, "gateway timeout"},
        {505, "HTTP version not supported"}, {507, "insufficient storage"}, {511, "network authentication required"},
    };
    QString phrase;
    if (const char *known = phrases.value(status))
        phrase = QString::fromLatin1(known);
    else if (status >= 500 && status < 600)
        phrase = QStringLiteral("server error");
    else if (status >= 400 && status < 500)
        phrase = QStringLiteral("client error");
    else if (status >= 300 && status < 400)
        phrase = QStringLiteral("redirected");
    else if (status >= 200 && status < 300)
        phrase = QStringLiteral("success");
    else
        phrase = QStringLiteral("informational");
    // Each word capitalised: "Not Found", "Internal Server Error".
    for (qsizetype i = 0; i < phrase.size(); ++i) {
        if (i == 0 || phrase.at(i - 1) == u' ')
            phrase[i] = phrase.at(i).toUpper();
    }
    return phrase;
}

// The first source that yields a number decides; an unusable number does not fall back.
std::optional<double> retryAfterSeconds(const QNetworkReply &reply, const JSONValue &body)
{
    std::optional<double> seconds;
    if (const auto ms = body["retryAfterMs"].doubleValue())
        seconds = *ms / 1000;
    else if (const auto header = numericText(QString::fromLatin1(reply.rawHeader("Retry-After"))))
        seconds = *header;
    else
        seconds = body["retryAfter"].doubleValue();
    if (!seconds || !std::isfinite(*seconds) || *seconds <= 0)
        return std::nullopt;
    return seconds;
}

QString waitText(double seconds)
{
    const qint64 n = saturatingInt64(std::ceil(std::max(seconds, 1.0)));
    if (n > 89) {
        const qint64 minutes = n / 60 + (n % 60 != 0 ? 1 : 0); // (n + 59) / 60 without overflow
        return QString::number(minutes) + u" minutes";
    }
    return QString::number(n) + (n == 1 ? u" second" : u" seconds");
}

RunnerError serverError(int status, const QNetworkReply &reply, const JSONValue &body)
{
    QString message = body["error"].string().value_or(body["message"].string().value_or(reasonPhrase(status)));
    std::optional<double> retryAfter;
    if (status == 429) {
        retryAfter = retryAfterSeconds(reply, body);
        if (retryAfter)
            message += u" Try again in " % waitText(*retryAfter) % u'.';
    }
    return RunnerError::server(status, message, RunnerErrorDetail{body["code"].string(), retryAfter, body});
}

QByteArray encodeQuery(const QMap<QString, QString> &query)
{
    QByteArray text;
    for (auto it = query.cbegin(); it != query.cend(); ++it) {
        if (!text.isEmpty())
            text += '&';
        text += QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value());
    }
    return text;
}

bool isTransportError(QNetworkReply::NetworkError error)
{
    return error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

QCoro::Task<std::expected<JSONValue, RunnerError>>
perform(RunnerEndpoint endpoint, RunnerClient::TokenProvider token, QString method, UrlPath path,
        QMap<QString, QString> query, std::optional<JSONValue> body, bool authenticated, double timeoutSeconds,
        CancellationToken cancel)
{
    std::optional<QUrl> url = path.appendedTo(endpoint.api().toString(QUrl::FullyEncoded));
    if (!url) // a "." or ".." segment: sending it would reach another endpoint
        co_return std::unexpected(RunnerError::unreachable(QStringLiteral("invalid request path")));
    if (!query.isEmpty())
        url->setQuery(QString::fromLatin1(encodeQuery(query)), QUrl::StrictMode);

    QNetworkRequest request(*url);
    const double ms = std::clamp(timeoutSeconds * 1000, 1.0, double(std::numeric_limits<int>::max()));
    request.setTransferTimeout(int(ms));
    request.setRawHeader("Accept", "application/json");
    if (authenticated && token) {
        if (const std::optional<QString> bearer = token())
            request.setRawHeader("Authorization", "Bearer " + bearer->toUtf8());
    }
    QByteArray payload;
    if (body) {
        request.setRawHeader("Content-Type", "application/json");
        payload = body->serialize().value_or(QByteArray());
    }

    std::unique_ptr<QNetworkReply> reply(body ? sharedNetwork().sendCustomRequest(request, method.toLatin1(), payload)
                                              : sharedNetwork().sendCustomRequest(request, method.toLatin1()));
    co_await awaitReply(reply.get(), cancel);

    if (wasCancelled(reply.get(), cancel))
        co_return std::unexpected(RunnerError::cancelled(reply->errorString()));
    // Qt aborts a timed-out transfer as if it were cancelled; "Operation canceled" would mislead.
    if (reply->error() == QNetworkReply::OperationCanceledError)
        co_return std::unexpected(RunnerError::unreachable(QStringLiteral("request timed out")));
    if (isTransportError(reply->error()))
        co_return std::unexpected(RunnerError::unreachable(reply->errorString()));
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid())
        co_return std::unexpected(RunnerError::unreachable(QStringLiteral("no HTTP response")));

    const int status = statusAttribute.toInt();
    const JSONValue json = JSONValue::parse(reply->readAll()).value_or(JSONValue());
    if (status >= 200 && status <= 299)
        co_return json;
    if (status == 401 && authenticated)
        co_return std::unexpected(RunnerError::unauthorized());
    co_return std::unexpected(serverError(status, *reply, json));
}

QCoro::Task<std::optional<RunnerHealth>> probe(RunnerClient client, CancellationToken cancel)
{
    const auto reply = co_await client.send(QStringLiteral("GET"), "/health", {}, std::nullopt, false, 2, cancel);
    if (reply)
        co_return RunnerHealth::fromJSON(*reply);
    if (reply.error().isServer() && reply.error().status() == 503) {
        co_return RunnerHealth::fromJSON(JSONValue::object({{QStringLiteral("status"), "degraded"},
                                                            {QStringLiteral("database"),
                                                             JSONValue::object({{QStringLiteral("status"), "error"}})}}));
    }
    co_return std::nullopt;
}

} // namespace

RunnerClient::RunnerClient(RunnerEndpoint endpoint, TokenProvider token)
    : m_endpoint(endpoint)
    , m_token(std::move(token))
{
}

// Not coroutines themselves: the task must not depend on this client outliving the call.
QCoro::Task<std::expected<JSONValue, RunnerError>>
RunnerClient::send(QString method, UrlPath path, QMap<QString, QString> query, std::optional<JSONValue> body,
                   bool authenticated, double timeoutSeconds, CancellationToken cancel) const
{
    return perform(m_endpoint, m_token, std::move(method), std::move(path), std::move(query), std::move(body),
                   authenticated, timeoutSeconds, std::move(cancel));
}

QCoro::Task<std::optional<RunnerHealth>> RunnerClient::health(CancellationToken cancel) const
{
    return probe(*this, std::move(cancel));
}

} // namespace Pelorin
