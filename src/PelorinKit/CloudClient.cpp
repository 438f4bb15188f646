#include "CloudClient.h"

#include "Shared/AppInfo.h"
#include "Shared/HttpStatus.h"
#include "Shared/Log.h"
#include "Shared/Network.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>

#include <memory>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

qint64 monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

qint64 elapsedSince(qint64 startMs)
{
    return monotonicMs() - startMs;
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The token may travel only over https, or in the clear to this machine itself.
bool isAllowedBase(const QUrl &base)
{
    if (!base.isValid() || base.host().isEmpty())
        return false;
    const QString scheme = base.scheme().toLower();
    return scheme == u"https" || (scheme == u"http" && isLoopbackHost(base.host()));
}

std::optional<QUrl> requestUrl(const QUrl &base, const CloudClient::Call &call)
{
    const QString baseText
        = base.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
    auto url = call.path.appendedTo(baseText);
    if (!url)
        return std::nullopt;
    if (!call.query.isEmpty()) {
        QByteArray query;
        for (const auto &item : call.query) {
            if (!query.isEmpty())
                query += '&';
            query += QUrl::toPercentEncoding(item.name) + '=' + QUrl::toPercentEncoding(item.value);
        }
        url->setQuery(QString::fromLatin1(query), QUrl::StrictMode);
        if (!url->isValid())
            return std::nullopt;
    }
    return url;
}

// The standard reason phrase, for error answers whose body carries no message of its own.
struct ErrorBody
{
    QString error;

    static ErrorBody decode(CloudDecoder &decoder) { return { decoder.required<QString>(u"error"_s) }; }
};

// The service's "error" text when the body is such an object, else the status's phrase.
QString errorMessage(int status, const QByteArray &body)
{
    const auto decoded = CloudDecoder::decode<ErrorBody>(QByteArrayView(body));
    return decoded ? decoded->error : httpReasonPhrase(status);
}

CloudError errorForStatus(int status, QString message)
{
    if (status == 401)
        return CloudError::unauthorized();
    if (status == 402)
        return CloudError::paymentRequired(std::move(message));
    return CloudError::server(status, std::move(message));
}

// Failures are rendered with the key path so a developer can find the field from the user's text.
QString decodingDetail(const DecodingError &error)
{
    QStringList path = error.path.value_or(QStringList());
    if (error.kind == DecodingError::Kind::KeyNotFound && !error.key.isEmpty())
        path.append(error.key);
    if (path.isEmpty())
        return error.debugDescription;
    return error.debugDescription % u" at "_s % path.join(u'.');
}

QString serverRequestId(const QNetworkReply &reply)
{
    if (reply.hasRawHeader("x-request-id"))
        return QString::fromUtf8(reply.rawHeader("x-request-id"));
    if (reply.hasRawHeader("x-vercel-id"))
        return QString::fromUtf8(reply.rawHeader("x-vercel-id"));
    return u"-"_s;
}

} // namespace

CloudClient::CloudClient(QUrl baseURL, TokenProvider token, QNetworkAccessManager *session)
    : m_baseURL(std::move(baseURL))
    , m_token(std::move(token))
    , m_session(session)
{ }

QUrl CloudClient::productionBaseURL()
{
    static const QUrl url(u"https://cloud.pelorin.ai"_s);
    return url;
}

CloudTask<CloudClient::Exchange> CloudClient::perform(Call call, CancellationToken cancel) const
{
    if (!isAllowedBase(m_baseURL))
        co_return std::unexpected(
            CloudError::transport(u"The cloud address must use https; nothing was sent."_s));
    const auto url = requestUrl(m_baseURL, call);
    if (!url)
        co_return std::unexpected(CloudError::transport(u"The request address is not valid."_s));

    QNetworkRequest request(*url);
    request.setTransferTimeout(int(m_timeout.count()));
    // Never follow a redirect: the token must not reach another address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Accept", "application/json");
    if (call.authenticated && m_token) {
        if (const auto token = m_token())
            request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    }
    QByteArray body;
    if (call.body) {
        const auto encoded = call.body->serialize();
        if (!encoded) // a number JSON cannot carry; nothing is sent or logged
            co_return std::unexpected(CloudError::transport(u"The request could not be encoded."_s));
        body = *encoded;
        request.setRawHeader("Content-Type", "application/json");
    }
    const QString requestId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    request.setRawHeader("X-Request-Id", requestId.toLatin1());
    request.setRawHeader("User-Agent", AppInfo::userAgent().toUtf8());

    const QString method = QString::fromLatin1(call.method);
    const QString path = call.path.encoded(); // never the query: its values stay out of the log
    QNetworkAccessManager &session = m_session ? *m_session : sharedNetwork();
    const qint64 startMs = monotonicMs();
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(call.body
            ? session.sendCustomRequest(request, call.method, body)
            : session.sendCustomRequest(request, call.method, static_cast<QIODevice *>(nullptr)),
        [](QNetworkReply *r) { r->deleteLater(); });
    co_await awaitReply(reply.get(), cancel);
    // From here on only locals: the client may be gone.

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (wasCancelled(reply.get(), cancel)) {
        Log::cloud().debug(u"%1 %2 cancelled req=%3"_s.arg(method, path, requestId));
        co_return std::unexpected(CloudError::transport(reply->errorString(), true));
    }
    if (!statusAttribute.isValid()) {
        if (reply->error() == QNetworkReply::NoError)
            co_return std::unexpected(CloudError::transport(u"No HTTP response"_s));
        // Qt aborts a timed-out transfer with the code of a cancel; ours was not cancelled.
        const bool timedOut = reply->error() == QNetworkReply::OperationCanceledError;
        const auto code = timedOut ? QNetworkReply::TimeoutError : reply->error();
        Log::cloud().error(u"%1 %2 transport failure %3 after %4ms req=%5"_s.arg(
            method, path, Log::describe(code), QString::number(elapsedSince(startMs)), requestId));
        co_return std::unexpected(
            CloudError::transport(timedOut ? u"The request timed out."_s : reply->errorString()));
    }

    const int status = statusAttribute.toInt();
    const QString serverId = serverRequestId(*reply);
    const QByteArray replyBody = reply->readAll();
    if (status >= 200 && status <= 299)
        co_return Exchange { call.method, path, status, replyBody, requestId, serverId, startMs };

    // The service's message reaches the caller only, never the log.
    const auto level = status >= 500 ? Log::Level::Error : Log::Level::Notice;
    Log::cloud().write(level,
        u"%1 %2 → %3 in %4ms req=%5 server=%6"_s.arg(method, path, QString::number(status),
            QString::number(elapsedSince(startMs)), requestId, serverId));
    co_return std::unexpected(errorForStatus(status, errorMessage(status, replyBody)));
}

void CloudClient::logDecoded(const Exchange &exchange)
{
    Log::cloud().debug(u"%1 %2 → %3 in %4ms req=%5"_s.arg(QString::fromLatin1(exchange.method), exchange.path,
        QString::number(exchange.status), QString::number(elapsedSince(exchange.startMs)),
        exchange.requestId));
}

CloudError CloudClient::undecodable(
    const Exchange &exchange, const QString &replyName, const DecodingError &error)
{
    Log::cloud().fault(
        u"%1 %2 undecodable %3: %4 req=%5 server=%6"_s.arg(QString::fromLatin1(exchange.method),
            exchange.path, replyName, Log::describe(error), exchange.requestId, exchange.serverId));
    return CloudError::decoding(decodingDetail(error));
}

// ---- Sign-in pair and account ----------------------------------------------------------------

CloudTask<NativeTokenResponse> CloudClient::exchangeNativeCode(
    QString code, QString verifier, CancellationToken cancel) const
{
    const JSONValue body = JSONValue::object({ { u"code"_s, code }, { u"verifier"_s, verifier } });
    return send<NativeTokenResponse>({ "POST", "/api/native/token", {}, body, false }, std::move(cancel));
}

CloudTask<void> CloudClient::revokeToken(CancellationToken cancel) const
{
    // Named, not a temporary inside co_await: GCC 12 destroys such temporaries twice.
    Call call { "POST", "/api/native/revoke" };
    auto reply = co_await send<EmptyOK>(std::move(call), std::move(cancel));
    if (!reply)
        co_return std::unexpected(reply.error());
    co_return std::expected<void, CloudError>();
}

CloudTask<MeResponse> CloudClient::me(CancellationToken cancel)
{
    return send<MeResponse>({ "GET", "/api/me", {}, {}, true }, std::move(cancel));
}

} // namespace Pelorin
