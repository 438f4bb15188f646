#include "RunnerClient.h"

#include "Shared/HttpStatus.h"
#include "Shared/Network.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <cmath>
#include <memory>

namespace Pelorin {

namespace {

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
    QString message
        = body["error"].string().value_or(body["message"].string().value_or(httpReasonPhrase(status)));
    std::optional<double> retryAfter;
    if (status == 429) {
        retryAfter = retryAfterSeconds(reply, body);
        if (retryAfter)
            message += u" Try again in " % waitText(*retryAfter) % u'.';
    }
    return RunnerError::server(
        status, message, RunnerErrorDetail { body["code"].string(), retryAfter, body });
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

QCoro::Task<std::expected<JSONValue, RunnerError>> perform(RunnerEndpoint endpoint,
    RunnerClient::TokenProvider token, QString method, UrlPath path, QMap<QString, QString> query,
    std::optional<JSONValue> body, bool authenticated, double timeoutSeconds, CancellationToken cancel)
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

    std::unique_ptr<QNetworkReply> reply(body
            ? sharedNetwork().sendCustomRequest(request, method.toLatin1(), payload)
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
    const auto reply
        = co_await client.send(QStringLiteral("GET"), "/health", {}, std::nullopt, false, 2, cancel);
    if (reply)
        co_return RunnerHealth::fromJSON(*reply);
    if (reply.error().isServer() && reply.error().status() == 503) {
        co_return RunnerHealth::fromJSON(JSONValue::object({ { QStringLiteral("status"), "degraded" },
            { QStringLiteral("database"), JSONValue::object({ { QStringLiteral("status"), "error" } }) } }));
    }
    co_return std::nullopt;
}

} // namespace

RunnerClient::RunnerClient(RunnerEndpoint endpoint, TokenProvider token)
    : m_endpoint(endpoint)
    , m_token(std::move(token))
{ }

// Not coroutines themselves: the task must not depend on this client outliving the call.
QCoro::Task<std::expected<JSONValue, RunnerError>> RunnerClient::send(QString method, UrlPath path,
    QMap<QString, QString> query, std::optional<JSONValue> body, bool authenticated, double timeoutSeconds,
    CancellationToken cancel) const
{
    return perform(m_endpoint, m_token, std::move(method), std::move(path), std::move(query), std::move(body),
        authenticated, timeoutSeconds, std::move(cancel));
}

QCoro::Task<std::optional<RunnerHealth>> RunnerClient::health(CancellationToken cancel) const
{
    return probe(*this, std::move(cancel));
}

} // namespace Pelorin
