/*
 * Turns typed endpoint calls into single HTTP requests and sorts what comes back. An endpoint
 * builds a Call and gives it to send(), which awaits perform() for the transfer and then decodes
 * the resulting Exchange. perform() checks the base address before anything leaves, and maps
 * transport failures and refused statuses to CloudError. A successful status is logged only after
 * decoding, through logDecoded(), undecodable() or otherRecord(), which is why the Exchange
 * carries the start time and ids along.
 */
#include "CloudClient.h"

#include "Shared/AppInfo.h"
#include "Shared/HttpStatus.h"
#include "Shared/Log.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"

#include <QHostAddress>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

// A steady clock never jumps when the system time is changed, so the differences taken from it are
// true durations. The value means nothing on its own.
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

// The standard reason phrase, for error answers whose body carries no message of its own.
struct ErrorBody
{
    Outside error;

    static ErrorBody decode(CloudDecoder &decoder) { return { decoder.required<Outside>(u"error"_s) }; }
};

// The service's "error" text when the body is such an object, else the status's phrase.
QString errorMessage(int status, const QByteArray &body)
{
    // A body that is not JSON, or has no usable "error" field, is not a failure of its own here: a
    // 502 with an HTML page simply gets the phrase for 502.
    const auto decoded = CloudDecoder::decode<ErrorBody>(QByteArrayView(body));
    // The service's own words reach every banner and alert: only their bounded start is kept.
    return decoded ? decoded->error.shown() : httpReasonPhrase(status);
}

} // namespace

// The token may travel only over https, or in the clear to this machine itself.
bool CloudClient::isAllowedBase(const QUrl &base)
{
    if (!base.isValid() || base.host().isEmpty())
        return false;
    const QString scheme = base.scheme().toLower();
    return scheme == u"https" || (scheme == u"http" && isLoopbackHost(base.host()));
}

CloudError CloudClient::errorForStatus(int status, const QByteArray &body)
{
    // The body is not read for a 401; its error carries no text from the service.
    if (status == 401)
        return CloudError::unauthorized();
    if (status == 402)
        return CloudError::paymentRequired(errorMessage(status, body));
    return CloudError::server(status, errorMessage(status, body));
}

// Failures are rendered with the key path so a developer can find the field from the user's text.
QString CloudClient::decodingDetail(const DecodingError &error)
{
    // A missing key is not yet part of the path, so it is appended: path [tiers, 0] with missing
    // key price ends the text with "at tiers.0.price". A failure at the top level has an empty
    // path and gets the description alone.
    QStringList path = error.path.value_or(QStringList());
    if (error.kind == DecodingError::Kind::KeyNotFound && !error.key.isEmpty())
        path.append(error.key);
    if (path.isEmpty())
        return error.debugDescription;
    return error.debugDescription % u" at "_s % path.join(u'.');
}

namespace {

QString serverRequestId(const HttpReply &reply)
{
    // The first header present wins, and the dash keeps the log line's server field filled when
    // neither was sent.
    if (reply.hasHeader("x-request-id"))
        return QString::fromUtf8(reply.header("x-request-id"));
    if (reply.hasHeader("x-vercel-id"))
        return QString::fromUtf8(reply.header("x-vercel-id"));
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

CloudError CloudClient::notAllowedBase()
{
    return CloudError::notSent(u"The cloud address must use https; nothing was sent."_s);
}

// Static, with everything taken by value, so the coroutine frame owns its data and never reaches
// back into a CloudClient that may be destroyed during the transfer.
CloudTask<CloudClient::Exchange> CloudClient::perform(QUrl base, TokenProvider token,
    QNetworkAccessManager *session, std::chrono::milliseconds timeout, Call call, CancellationToken cancel,
    Profile profile)
{
    // This check must come before the HttpCall is built, since that object is given the token
    // provider.
    if (!isAllowedBase(base))
        co_return std::unexpected(notAllowedBase());

    const QString requestId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    call.timeout = timeout;
    call.cancel = std::move(cancel);
    // The caller's own headers (an Accept of its own) come after, and win.
    HttpHeaders headers
        = { { "X-Request-Id", requestId.toLatin1() }, { "User-Agent", AppInfo::userAgent().toUtf8() } };
    headers += call.headers;
    call.headers = std::move(headers);
    // The method and path are copied now because call is moved into the transfer below, while the
    // log lines and the Exchange need them afterwards.
    const QByteArray methodBytes = call.method;
    const QString method = QString::fromLatin1(call.method);
    const QString path = call.path.encoded(); // never the query: its values stay out of the log
    const HttpCall http(base, std::move(token), session);
    const qint64 startMs = monotonicMs();
    const HttpCall::Result result = co_await http.send(std::move(call));
    // From here on only locals: the client may be gone.

    if (!result) {
        const HttpFailure &failure = result.error();
        switch (failure.kind) {
        // These three mean the request never left, so they become notSent errors, which
        // shouldReport() in ClientErrorReporter does not report.
        case HttpFailure::Kind::InvalidAddress:
        case HttpFailure::Kind::UnwritableBody: // a number JSON cannot carry; nothing is sent or logged
        case HttpFailure::Kind::MissingSegment:
            co_return std::unexpected(CloudError::notSent(HttpFailure::refusalText(failure.kind)));
        case HttpFailure::Kind::Transport:
            break;
        }
        // Cancellation is tested before the error log below, so an aborted request leaves at most
        // a debug line. The true argument marks the error as a cancellation for callers.
        if (failure.cancelled) {
            if (profile.logIds)
                Log::cloud().debug(u"%1 %2 %3 req=%4"_s.arg(method, path,
                    failure.sessionEnded ? u"dropped (its session ended)"_s : u"cancelled"_s, requestId));
            co_return std::unexpected(CloudError::transport(failure.text, true).setSession(failure.session));
        }
        if (profile.logIds)
            Log::cloud().error(u"%1 %2 transport failure %3 after %4ms req=%5"_s.arg(method, path,
                Log::describe(failure.error), QString::number(elapsedSince(startMs)), requestId));
        else
            Log::cloud().error(
                u"%1 %2 transport failure %3"_s.arg(method, path, Log::describe(failure.error)));
        // A time-out gets a fixed text of its own; other transport failures keep the text supplied
        // with the failure.
        const bool timedOut = failure.error == QNetworkReply::TimeoutError;
        co_return std::unexpected(CloudError::transport(timedOut ? u"The request timed out."_s : failure.text)
                                      .setSession(failure.session));
    }

    const int status = result->status;
    const QString serverId = profile.logIds ? serverRequestId(*result) : QString();
    // The upper bound depends on the profile: a 302 is a success under relayProfile (up to 399),
    // but under cloudProfile (up to 299) it falls through and becomes a server error.
    if (status >= 200 && status <= profile.lastSuccess)
        co_return Exchange { methodBytes, path, status, result->body, result->headers, requestId, serverId,
            startMs, profile.logIds };

    // The service's message reaches the caller only, never the log.
    const auto level = status >= 500 ? Log::Level::Error : Log::Level::Notice;
    // Taken before the branch because both log forms show it; it covers the time from just before
    // sending until the reply was sorted.
    const QString ms = QString::number(elapsedSince(startMs));
    if (profile.logIds)
        Log::cloud().write(level,
            u"%1 %2 → %3 in %4ms req=%5 server=%6"_s.arg(
                method, path, QString::number(status), ms, requestId, serverId));
    else
        Log::cloud().write(level, u"%1 %2 → %3 in %4ms"_s.arg(method, path, QString::number(status), ms));
    // Only the session the request went out under may be ended by its 401.
    co_return std::unexpected(errorForStatus(status, result->body).setSession(result->session));
}

// The time logged includes decoding, since it is measured here from the Exchange's start. An
// EmptyOK reply with zero bytes returns before this call and leaves no such line.
void CloudClient::logDecoded(const Exchange &exchange)
{
    const QString line = u"%1 %2 → %3 in %4ms"_s.arg(QString::fromLatin1(exchange.method), exchange.path,
        QString::number(exchange.status), QString::number(elapsedSince(exchange.startMs)));
    Log::cloud().debug(exchange.logIds ? line + u" req="_s + exchange.requestId : line);
}

// Logs the failure with both ids and the name of the expected reply type, then gives the caller
// only the description and key path.
CloudError CloudClient::undecodable(
    const Exchange &exchange, const QString &replyName, const DecodingError &error)
{
    Log::cloud().fault(
        u"%1 %2 undecodable %3: %4 req=%5 server=%6"_s.arg(QString::fromLatin1(exchange.method),
            exchange.path, replyName, Log::describe(error), exchange.requestId, exchange.serverId));
    return CloudError::decoding(decodingDetail(error));
}

// Used when a reply decoded properly but its identity differs from the id asked for. It is
// reported as a decoding error, so callers handle it like an unreadable reply.
CloudError CloudClient::otherRecord(const Exchange &exchange)
{
    Log::cloud().fault(u"%1 %2 names another record than asked for req=%3 server=%4"_s.arg(
        QString::fromLatin1(exchange.method), exchange.path, exchange.requestId, exchange.serverId));
    return CloudError::decoding(QStringLiteral("The reply names another record than the one asked for."));
}

// ---- Sign-in pair and account ----------------------------------------------------------------

CloudTask<NativeTokenResponse> CloudClient::exchangeNativeCode(
    QString code, QString verifier, CancellationToken cancel) const
{
    const JSONValue body = JSONValue::object({ { u"code"_s, code }, { u"verifier"_s, verifier } });
    // The final false leaves the request unauthenticated: the code and verifier in the body stand
    // in for a token at this point of sign-in.
    return send<NativeTokenResponse>({ "POST", "/api/native/token", {}, body, false }, std::move(cancel));
}

CloudTask<void> CloudClient::revokeToken(CancellationToken cancel) const
{
    // Named: see Gcc12Coroutines.h.
    Call call { "POST", "/api/native/revoke" };
    // EmptyOK accepts an empty body or any JSON value. The reply is awaited here instead of
    // returned directly because the caller expects a void result, not an EmptyOK.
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
