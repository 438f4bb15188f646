// The artifact fetch of the relay client: one variant of one artifact, reduced to its bytes,
// "requested" or "unavailable". The relay's own host gets the token and never has a redirect
// followed for it; any other host is fetched plainly, without the relay's headers.
#include "PelorinKit/Relay/RunnerClient.h"

#include "Shared/Network.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace Pelorin::Relay {

namespace {

bool artifactSameHost(const QUrl &a, const QUrl &b)
{
    return !a.host().isEmpty() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0;
}

// The decoded pieces of a URL's path, each to be encoded again as one segment.
QStringList artifactPathPieces(const QUrl &url)
{
    QStringList pieces;
    for (const QString &piece : url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts))
        pieces.append(QUrl::fromPercentEncoding(piece.toUtf8()));
    return pieces;
}

// A fetch from a host other than the relay's: no token and none of the relay's headers; the session
// follows redirects, but only to http(s).
CloudTask<ArtifactFetch> artifactPlain(
    QUrl url, QNetworkAccessManager *session, std::chrono::milliseconds timeout, CancellationToken cancel)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        co_return ArtifactFetch::unavailable();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(int(std::clamp<qint64>(timeout.count(), 1, std::numeric_limits<int>::max())));
    QNetworkAccessManager &network = session ? *session : sharedNetwork();
    QPointer<QNetworkReply> reply = network.get(request);
    co_await awaitReply(reply, cancel);
    if (!reply)
        co_return std::unexpected(relayCancellation());
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (wasCancelled(reply, cancel))
        co_return std::unexpected(CloudError::transport(reply->errorString(), true));
    if (!status.isValid()) {
        if (reply->error() != QNetworkReply::NoError)
            co_return std::unexpected(CloudError::transport(reply->errorString()));
        co_return ArtifactFetch::unavailable();
    }
    const int code = status.toInt();
    const QByteArray body = reply->readAll();
    if (code >= 200 && code <= 299 && !body.isEmpty() && reply->error() == QNetworkReply::NoError)
        co_return ArtifactFetch::bytes(body);
    co_return ArtifactFetch::unavailable();
}

CloudTask<ArtifactFetch> artifactFetch(RunnerHTTP runner, UrlPath path, CancellationToken cancel, int hop);

// An address from a record or a redirect: another host is fetched plainly; the relay's own must lie
// under /api/runner/, so what a computer reported cannot steer an authenticated request elsewhere.
CloudTask<ArtifactFetch> artifactAt(RunnerHTTP runner, QString address, CancellationToken cancel, int hop)
{
    const QUrl url(address);
    if (url.isValid() && !url.host().isEmpty() && !artifactSameHost(url, runner.baseURL))
        return artifactPlain(url, runner.session, runner.timeout, std::move(cancel));
    QStringList pieces = url.isValid() ? artifactPathPieces(url) : address.split(u'/', Qt::SkipEmptyParts);
    if (!url.isValid() || (!url.scheme().isEmpty() && url.host().isEmpty()))
        pieces.clear(); // a file: address, or no address at all
    if (pieces.contains(u"."_s) || pieces.contains(u".."_s))
        pieces.clear(); // a climb out of /api/runner/
    if (pieces.size() < 3 || pieces.at(0) != u"api" || pieces.at(1) != u"runner")
        return []() -> CloudTask<ArtifactFetch> { co_return ArtifactFetch::unavailable(); }();
    return artifactFetch(std::move(runner), UrlPath::segments(pieces), std::move(cancel), hop);
}

CloudTask<ArtifactFetch> artifactFetch(RunnerHTTP runner, UrlPath path, CancellationToken cancel, int hop)
{
    if (hop > runner.maxArtifactHops)
        co_return ArtifactFetch::unavailable();
    CloudClient::Call call { "GET", std::move(path) };
    call.headers.append(std::pair<QByteArray, QByteArray>("Accept", "image/*,*/*"));
    auto exchange = co_await CloudClient::perform(runner.baseURL, runner.token, runner.session,
        runner.timeout, std::move(call), cancel, CloudClient::relayProfile);
    if (!exchange) {
        if (exchange.error().kind() == CloudError::Kind::Server && exchange.error().status() == 404)
            co_return ArtifactFetch::unavailable();
        co_return std::unexpected(exchange.error());
    }
    CloudClient::logDecoded(*exchange);
    const int status = exchange->status;
    if (status == 202)
        co_return ArtifactFetch::requested();
    if (status >= 300) {
        HttpReply reply { status, exchange->headers, {} };
        const QByteArray location = reply.header("Location");
        const QUrl relative = QUrl::fromEncoded(location, QUrl::StrictMode);
        if (location.isEmpty() || !relative.isValid())
            co_return ArtifactFetch::unavailable();
        const QUrl target = runner.baseURL.resolved(relative);
        if (!artifactSameHost(target, runner.baseURL))
            co_return co_await artifactPlain(target, runner.session, runner.timeout, cancel);
        co_return co_await artifactAt(runner, target.toString(QUrl::FullyEncoded), cancel, hop + 1);
    }
    HttpReply reply { status, exchange->headers, {} };
    const QByteArray contentType = reply.header("Content-Type");
    if (RunnerHTTP::isReadyNotice(
            exchange->body, contentType.isNull() ? std::nullopt : std::optional(contentType)))
        co_return ArtifactFetch::requested();
    if (exchange->body.isEmpty())
        co_return ArtifactFetch::unavailable();
    co_return ArtifactFetch::bytes(exchange->body);
}

} // namespace

bool RunnerHTTP::isReadyNotice(const QByteArray &body, const std::optional<QByteArray> &contentType)
{
    if (!contentType || !contentType->toLower().startsWith("application/json"))
        return false;
    if (body.size() >= 1024)
        return false;
    const std::optional<JSONValue> value = JSONValue::parse(body);
    if (!value || !value->isObject())
        return false;
    const JSONValue ready = (*value)[u"ready"];
    const JSONValue state = (*value)[u"state"];
    if ((!ready.isNull() && !ready.isBool()) || (!state.isNull() && !state.isString()))
        return false;
    return ready.boolValue().value_or(false);
}

CloudTask<ArtifactFetch> RunnerHTTP::artifact(QString address, CancellationToken cancel) const
{
    return artifactAt(*this, std::move(address), std::move(cancel), 1);
}

CloudTask<ArtifactFetch> RunnerClient::runnerArtifact(
    RunArtifact artifact, ArtifactVariant variant, CancellationToken cancel)
{
    const std::optional<QString> address
        = variant == ArtifactVariant::Full ? artifact.fullUrl : artifact.thumbUrl;
    if (address)
        return m_runner.artifact(*address, std::move(cancel));
    // The id goes in as one segment, encoded once.
    UrlPath path = UrlPath::segments(
        { u"api"_s, u"runner"_s, u"artifacts"_s, artifact.artifactId, rawValue(variant) });
    return artifactFetch(m_runner, std::move(path), std::move(cancel), 1);
}

} // namespace Pelorin::Relay
