#include "Widgets/ArtifactImageModel.h"

#include "Runner/RunnerSupervisor.h"
#include "Shared/Network.h"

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
    if (url == m_url)
        return;
    m_url = url;
    m_image = QImage();
    if (!url) {
        m_fetch.cancel();
        m_phase = Phase::None;
    } else {
        m_phase = Phase::Loading;
        m_fetch.start([this, target = *url](CancellationToken cancel) { return load(target, cancel); });
    }
    Q_EMIT changed();
}

QCoro::Task<> ArtifactImageModel::load(QUrl url, CancellationToken cancel)
{
    QPointer self(this);
    // A plain GET: artifacts need no session token, and an absolute address may be anyone's.
    QNetworkRequest request(url);
    request.setTransferTimeout(fetchTimeoutMs);
    ReplyOwner owner { sharedNetwork().get(request) };
    co_await awaitReply(owner.reply, cancel);
    if (!self || cancel.isCancelled())
        co_return;
    QImage image;
    const QNetworkReply *reply = owner.reply;
    const int status = reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
    if (reply && reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299)
        image = QImage::fromData(owner.reply->readAll());
    if (!image.isNull()) {
        finish(Phase::Loaded, std::move(image));
        co_return;
    }
    // The runner may not serve a file the run wrote locally: show it from disk when we can.
    if (isLocalPath())
        image = QImage(*m_path);
    finish(Phase::Failed, std::move(image));
}

void ArtifactImageModel::finish(Phase phase, QImage image)
{
    m_phase = phase;
    m_image = std::move(image);
    Q_EMIT changed();
}

} // namespace Pelorin

#include "moc_ArtifactImageModel.cpp"
