/*
 * Resolves a path to an address through the supervisor's endpoint, fetches it and keeps the
 * outcome as a phase, an image and a failure text. A new path and a change of the supervisor both
 * lead to update(), which starts a fetch only when the resolved address differs. The fetch runs as
 * a coroutine in m_fetch and ends in finish(), or touches nothing when it was cancelled or the
 * model is gone.
 */
#include "Widgets/ArtifactImageModel.h"

#include "Runner/RunnerSupervisor.h"
#include "Shared/HttpStatus.h"
#include "Shared/JSONValue.h"
#include "Shared/Network.h"
#include "Shared/Outside.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace Pelorin {

namespace {

constexpr int fetchTimeoutMs = 60000;

// Deleted later: the task's frame may end inside one of the reply's own signals.
struct ReplyOwner
{
    QPointer<QNetworkReply> reply;
    ~ReplyOwner()
    {
        if (reply)
            reply->deleteLater();
    }
};

} // namespace

ArtifactImageModel::ArtifactImageModel(RunnerSupervisor &supervisor, QObject *parent)
    : QObject(parent)
    , m_supervisor(supervisor)
{
    connect(&supervisor, &RunnerSupervisor::changed, this, &ArtifactImageModel::update);
}

void ArtifactImageModel::setPath(const std::optional<QString> &path)
{
    if (path == m_path)
        return;
    m_path = path;
    update();
}

void ArtifactImageModel::update()
{
    const std::optional<QUrl> url = m_supervisor.endpoint().artifactURL(m_path);
    // A change of the supervisor that leaves the address alone neither fetches again nor revives a
    // failed fetch; that takes retry().
    if (url == m_url)
        return;
    m_url = url;
    // Dropped before changed() goes out, so the old image never stands for the new address.
    m_image = QImage();
    m_failure = {};
    if (!url) {
        m_fetch.cancel();
        m_phase = Phase::None;
    } else {
        m_phase = Phase::Loading;
        m_fetch.start([this, target = *url](CancellationToken cancel) { return load(target, cancel); });
    }
    Q_EMIT changed();
}

void ArtifactImageModel::retry()
{
    // Only a failed fetch can be repeated, so a second click while loading does nothing.
    if (!m_url || m_phase != Phase::Failed)
        return;
    m_phase = Phase::Loading;
    m_image = QImage();
    m_failure = {};
    m_fetch.start([this, target = *m_url](CancellationToken cancel) { return load(target, cancel); });
    Q_EMIT changed();
}

QCoro::Task<> ArtifactImageModel::load(QUrl url, CancellationToken cancel)
{
    // The model can be destroyed while the coroutine waits, so this is checked after co_await
    // before any member is used.
    QPointer self(this);
    // A plain GET: artifacts need no session token, and an absolute address may be anyone's.
    QNetworkRequest request(url);
    request.setTransferTimeout(fetchTimeoutMs);
    ReplyOwner owner { sharedNetwork().get(request) };
    co_await awaitReply(owner.reply, cancel);
    if (!self || cancel.isCancelled())
        co_return;
    QImage image;
    QNetworkReply *reply = owner.reply;
    const int status = reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
    const QByteArray body = reply ? reply->readAll() : QByteArray();
    const bool answered = reply && reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299;
    if (answered)
        image = QImage::fromData(body);
    if (!image.isNull()) {
        finish(Phase::Loaded, std::move(image));
        co_return;
    }
    // Said under the placeholder: the answer's own message, or what kept the image from coming.
    ShownText failure = ShownText::ours(tr("The screenshot couldn't be read."));
    // Status 0 means no HTTP answer came. A 2xx answer whose body is no image enters neither
    // branch and keeps the text above.
    if (reply && status == 0) {
        failure = OutsideText::sentence(
            tr("The screenshot is not reachable (%1)."), Outside(replyError(reply).text));
    } else if (!answered) {
        // A body that isn't JSON counts as an empty value, so a 404 with an HTML page falls
        // through "error" and "message" to httpReasonPhrase(404).
        const JSONValue answer = JSONValue::parse(body).value_or(JSONValue());
        failure = Outside(
            answer["error"].string().value_or(answer["message"].string().value_or(httpReasonPhrase(status))))
                      .shown();
    }
    // The runner may not serve a file the run wrote locally: show it from disk when we can.
    if (isLocalPath())
        image = QImage(*m_path);
    // The phase stays Failed even when the disk gave an image, so listeners must look at image()
    // as well.
    finish(Phase::Failed, std::move(image), std::move(failure));
}

void ArtifactImageModel::finish(Phase phase, QImage image, ShownText failure)
{
    m_phase = phase;
    m_image = std::move(image);
    m_failure = std::move(failure);
    Q_EMIT changed();
}

} // namespace Pelorin

#include "moc_ArtifactImageModel.cpp"
