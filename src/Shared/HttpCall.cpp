#include "HttpCall.h"

#include "Shared/Network.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <algorithm>
#include <limits>

namespace Pelorin {

namespace {

std::optional<QUrl> requestUrl(const QUrl &base, const HttpRequest &request)
{
    const QString baseText
        = base.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
    std::optional<QUrl> url = request.path.appendedTo(baseText);
    if (!url || request.query.isEmpty())
        return url;
    QByteArray query;
    for (const HttpQueryItem &item : request.query) {
        if (!query.isEmpty())
            query += '&';
        query += QUrl::toPercentEncoding(item.name) + '=' + QUrl::toPercentEncoding(item.value);
    }
    url->setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    if (!url->isValid())
        return std::nullopt;
    return url;
}

// Errors of the connection itself (1-99) and of a proxy (101-199), and a broken answer (a bad chunk,
// undecodable compression): the answer, if any, did not arrive whole. Qt's other codes are only its
// reading of a complete answer's status (404 is ContentNotFoundError), which the caller judges.
// Whether fewer bytes came than the answer's length announced: a connection that closes mid-body
// can end a reply without an error. Only a plain body is counted (Qt unpacks a compressed one, so
// its length is another's), and answers that never carry one are left alone.
bool cutShort(const QNetworkReply *reply, qint64 received, const QByteArray &method, int status)
{
    if (method == "HEAD" || status == 204 || status == 304 || (status >= 100 && status < 200))
        return false;
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed();
    if (!encoding.isEmpty() && encoding.compare("identity", Qt::CaseInsensitive) != 0)
        return false;
    bool ok = false;
    const qint64 announced = reply->rawHeader("Content-Length").trimmed().toLongLong(&ok);
    return ok && received < announced;
}

bool brokeTheTransfer(QNetworkReply::NetworkError error)
{
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
        || error == QNetworkReply::ProtocolFailure;
}

HttpFailure transportFailure(QNetworkReply::NetworkError error, QString text, bool cancelled = false)
{
    return { HttpFailure::Kind::Transport, error, std::move(text), cancelled };
}

// Deleted later, not at once: a task's frame can be destroyed from anywhere, even from inside one of
// the reply's own signals.
struct ReplyOwner
{
    QPointer<QNetworkReply> reply;
    ~ReplyOwner()
    {
        if (reply)
            reply->deleteLater();
    }
};

// Takes the answer's body off the reply as it arrives, so no single turn of the main thread reads
// a large body whole: a streamed 2xx answer's body goes to the request's sink, any other is kept.
struct HttpBodyReader
{
    std::function<bool(QByteArrayView)> sink;
    QByteArray kept;
    qint64 received = 0;
    bool refused = false;

    // Past this, an announced length is not trusted for reserving memory up front.
    static constexpr qint64 maxReserve = 64 * 1024 * 1024;

    void drain(QNetworkReply *reply)
    {
        if (refused)
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!sink || status < 200 || status > 299) {
            keep(reply);
            return;
        }
        while (reply->bytesAvailable() > 0) {
            const QByteArray chunk = reply->read(HttpRequest::sinkChunk);
            received += chunk.size();
            if (!sink(chunk)) {
                refused = true;
                reply->abort();
                return;
            }
        }
    }

private:
    void keep(QNetworkReply *reply)
    {
        const qint64 available = reply->bytesAvailable();
        if (available <= 0)
            return;
        // Reading exactly what arrived hands over Qt's own buffer without a copy.
        QByteArray chunk = reply->read(available);
        received += chunk.size();
        if (kept.isEmpty()) {
            const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            if (announced <= chunk.size() || announced > maxReserve) {
                kept = std::move(chunk);
                return;
            }
            kept.reserve(announced);
        }
        kept += chunk;
    }
};

// What came of a request once its reply finished (or went): the whole answer, or why not.
HttpCall::Result outcomeOf(QNetworkReply *reply, HttpBodyReader &answer, const HttpRequest &call)
{
    if (!reply) // its session went away first
        return std::unexpected(transportFailure(QNetworkReply::OperationCanceledError,
            QStringLiteral("Operation canceled"), call.cancel.isCancelled()));
    if (wasCancelled(reply, call.cancel))
        return std::unexpected(
            transportFailure(QNetworkReply::OperationCanceledError, reply->errorString(), true));
    if (answer.refused)
        return std::unexpected(transportFailure(
            QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"), true));
    // Qt aborts a timed-out transfer as if it were cancelled; ours was not.
    if (reply->error() == QNetworkReply::OperationCanceledError)
        return std::unexpected(transportFailure(QNetworkReply::TimeoutError, reply->errorString()));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (reply->error() == QNetworkReply::NoError)
            return std::unexpected(
                transportFailure(QNetworkReply::ProtocolFailure, QStringLiteral("No HTTP response")));
        ReplyError error = replyError(reply);
        return std::unexpected(transportFailure(error.error, std::move(error.text)));
    }
    if (brokeTheTransfer(reply->error())) {
        HttpFailure broken = transportFailure(reply->error(), reply->errorString());
        broken.answeredStatus = status.toInt();
        return std::unexpected(std::move(broken));
    }

    answer.drain(reply);
    if (answer.refused)
        return std::unexpected(transportFailure(
            QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"), true));
    if (cutShort(reply, answer.received, call.method, status.toInt())) {
        HttpFailure broken = transportFailure(QNetworkReply::RemoteHostClosedError,
            QStringLiteral("The connection closed before the whole answer came"));
        broken.answeredStatus = status.toInt();
        return std::unexpected(std::move(broken));
    }
    QByteArray kept = std::move(answer.kept);
    return HttpReply { status.toInt(), reply->rawHeaderPairs(), std::move(kept) };
}

// The outcome with the session the request went out under; another session's answer is dropped
// here, so no caller can take it for the current session's.
HttpCall::Result ofSession(
    HttpCall::Result result, const HttpCall::TokenProvider &token, quint64 serial, bool outlives)
{
    if (serial != 0 && !outlives && token.ended(serial)) {
        HttpFailure dropped
            = transportFailure(QNetworkReply::OperationCanceledError, HttpAuth::sessionEndedText(), true);
        dropped.sessionEnded = true;
        dropped.session = serial;
        return std::unexpected(std::move(dropped));
    }
    if (result)
        result->session = serial;
    else
        result.error().session = serial;
    return result;
}

QCoro::Task<HttpCall::Result> perform(
    QUrl base, HttpCall::TokenProvider token, QNetworkAccessManager *session, HttpRequest call)
{
    if (call.path.lacksSegment())
        co_return std::unexpected(HttpFailure { HttpFailure::Kind::MissingSegment });
    const std::optional<QUrl> url = requestUrl(base, call);
    if (!url) // a "." or ".." segment would be sent as a request to another endpoint
        co_return std::unexpected(HttpFailure { HttpFailure::Kind::InvalidAddress });
    std::optional<QByteArray> body;
    if (call.body) {
        body = call.body->serialize();
        if (!body) // never sent empty: the service would act on a request nobody made
            co_return std::unexpected(HttpFailure { HttpFailure::Kind::UnwritableBody });
    }

    QNetworkRequest request(*url);
    const auto ms = std::clamp<qint64>(call.timeout.count(), 1, std::numeric_limits<int>::max());
    request.setTransferTimeout(int(ms));
    // Never follow a redirect: the bearer token must not travel to another address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Accept", "application/json");
    // Read once: the request belongs to the session whose token it carries.
    TokenBox::Session sentUnder;
    if (call.authenticated && token) {
        sentUnder = token.session();
        if (sentUnder.token)
            request.setRawHeader("Authorization", "Bearer " + sentUnder.token->toUtf8());
        else
            sentUnder.serial = 0;
    }
    const quint64 serial = sentUnder.serial;
    const bool outlives = call.outlivesSession;
    if (body)
        request.setRawHeader("Content-Type", "application/json");
    for (const auto &[name, value] : call.headers)
        request.setRawHeader(name, value);

    QNetworkAccessManager &network = session ? *session : sharedNetwork();
    ReplyOwner owner { sendRequest(network, request, call.method, body) };
    if (call.progress && owner.reply)
        QObject::connect(owner.reply, &QNetworkReply::downloadProgress, owner.reply, call.progress);
    const auto answer = std::make_shared<HttpBodyReader>(HttpBodyReader { std::move(call.sink) });
    if (owner.reply) {
        // Bounded for a sink, so the network thread waits for us rather than queueing the whole body.
        if (answer->sink)
            owner.reply->setReadBufferSize(HttpRequest::sinkChunk);
        QObject::connect(owner.reply, &QNetworkReply::readyRead, owner.reply,
            [answer, reply = owner.reply.data()] { answer->drain(reply); });
    }
    co_await awaitReply(owner.reply, call.cancel);

    // Named: see Gcc12Coroutines.h.
    HttpCall::Result outcome = outcomeOf(owner.reply, *answer, call);
    co_return ofSession(std::move(outcome), token, serial, outlives);
}

} // namespace

TokenBox::Session HttpAuth::session() const
{
    if (m_box)
        return m_box->session();
    if (m_provider)
        return { 0, m_provider() };
    return {};
}

QString HttpAuth::sessionEndedText()
{
    return QStringLiteral("The session this request was sent under has ended.");
}

QByteArray HttpReply::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value.isNull() ? QByteArray("") : value;
    }
    return {};
}

QString HttpFailure::refusalText(Kind kind)
{
    switch (kind) {
    case Kind::InvalidAddress:
        return QStringLiteral("The request's address isn't valid, so it wasn't sent.");
    case Kind::UnwritableBody:
        return QStringLiteral("The request holds a value that can't be written as JSON, so it wasn't sent.");
    case Kind::MissingSegment:
        return QStringLiteral("This item has no ID, so the request wasn't sent.");
    case Kind::Transport:
        break;
    }
    return {};
}

HttpCall::HttpCall(QUrl base, TokenProvider token, QNetworkAccessManager *session)
    : m_base(std::move(base))
    , m_token(std::move(token))
    , m_session(session)
{ }

// Not a coroutine itself: the task must not depend on this HttpCall outliving the call.
QCoro::Task<HttpCall::Result> HttpCall::send(HttpRequest request) const
{
    return perform(m_base, m_token, m_session, std::move(request));
}

} // namespace Pelorin
