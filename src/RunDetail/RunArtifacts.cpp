/*
 * Sorts a run's artifact paths into screenshots and other files, decides what opening or revealing
 * one leads to, and loads thumbnails. The path functions only return an Action; the caller carries
 * it out. Thumbnails are driven by lookups: image() answers from the cache or starts fetch(),
 * which downloads, decodes on a pool thread and then moves the path from pending to cached or
 * failed. Its ready() signal tells the caller to ask again.
 */
#include "RunDetail/RunArtifacts.h"

#include "Runner/ArtifactOpening.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/Network.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QtConcurrentRun>

namespace Pelorin {

namespace RunArtifacts {

bool isImage(const QString &path)
{
    static const QSet<QString> extensions { QStringLiteral("png"), QStringLiteral("jpg"),
        QStringLiteral("jpeg"), QStringLiteral("webp"), QStringLiteral("gif") };
    // The text after the name's last dot, read from the string alone: a name of any length.
    const QStringView name = QStringView(path).sliced(path.lastIndexOf(u'/') + 1);
    // Only the last component counts: "runs/a.png/log" has no dot there and is no image, while
    // "Shot.PNG" gives "png".
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 && extensions.contains(name.sliced(dot + 1).toString().toLower());
}

QList<Outside> images(const QList<Outside> &artifacts)
{
    QList<Outside> out;
    for (const Outside &path : artifacts)
        if (isImage(path.wire()))
            out.append(path);
    return out;
}

QList<Outside> files(const QList<Outside> &artifacts)
{
    QList<Outside> out;
    for (const Outside &path : artifacts)
        if (!isImage(path.wire()))
            out.append(path);
    return out;
}

Outside displayPath(const Outside &path, const QString &runId)
{
    return Outside(QString(path.wire()).remove(u"runs/" + runId + u'/'));
}

Outside fileName(const Outside &path)
{
    return Outside(path.wire().section(u'/', -1));
}

std::optional<QString> overflowNote(qsizetype images)
{
    if (images <= maxThumbnails)
        return std::nullopt;
    return u"Showing the first " + QString::number(maxThumbnails) + u" of " + QString::number(images) + u'.';
}

std::optional<QString> runFolder(const QString &home, const QString &runId)
{
    // The id becomes a folder name, so ".." must be refused: cleanPath would turn <home>/runs/..
    // into <home> itself.
    if (runId.isEmpty() || runId == u"." || runId == u".." || runId.contains(u'/')
        || runId.contains(QChar(0)))
        return std::nullopt;
    return QDir::cleanPath(home + u"/runs/" + runId);
}

Action open(const QString &home, const QString &runId, const QString &path, const RunnerEndpoint &endpoint)
{
    const std::optional<QString> folder = runFolder(home, runId);
    if (!folder)
        return {};
    if (const std::optional<ArtifactOpening::Action> local
        = ArtifactOpening::local(home + u'/' + path, *folder))
        return *local;
    return ArtifactOpening::remote(endpoint.artifactURL(path));
}

Action reveal(const QString &home, const QString &runId, const QString &path)
{
    const std::optional<QString> folder = runFolder(home, runId);
    if (!folder)
        return {};
    // Empty when the run folder doesn't exist, and then there is nothing to compare against.
    const QString base = QFileInfo(*folder).canonicalFilePath();
    if (base.isEmpty())
        return {};
    const QFileInfo local(home + u'/' + path);
    // A missing file has no canonical path, so its ".." parts are folded by text:
    // <home>/runs/r1/../r2/x becomes <home>/runs/r2/x and fails the check against r1.
    const QString resolved
        = local.exists() ? local.canonicalFilePath() : QDir::cleanPath(local.absoluteFilePath());
    if (!ArtifactOpening::inside(resolved, base)) {
        return {};
    }
    return { Action::Kind::Reveal, resolved, {} };
}

} // namespace RunArtifacts

RunThumbnails::RunThumbnails(RunnerSupervisor &supervisor, QObject *parent)
    : QObject(parent)
    , m_supervisor(supervisor)
    , m_cache(96 * 1024) // kilobytes
{ }

RunThumbnails::~RunThumbnails()
{
    m_cancel.cancel();
}

QImage RunThumbnails::image(const QString &path)
{
    if (const QImage *cached = m_cache.object(path))
        return *cached;
    // Callers may ask on every paint, so a path in flight isn't requested twice and a failed one
    // isn't tried again. A path the cache has evicted is in neither set and is fetched anew.
    if (m_pending.contains(path) || m_failed.contains(path))
        return {};
    const std::optional<QUrl> url = m_supervisor.endpoint().artifactURL(path);
    if (!url) {
        m_failed.insert(path);
        return {};
    }
    m_pending.insert(path);
    detach(fetch(path, *url, m_cancel.token()));
    return {};
}

QCoro::Task<> RunThumbnails::fetch(QString path, QUrl url, CancellationToken cancel)
{
    // The object can be destroyed during an await, so self is tested after each one before a
    // member is touched.
    QPointer self(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(60000);
    QPointer<QNetworkReply> reply = sharedNetwork().get(request);
    co_await awaitReply(reply, cancel);
    if (!self || cancel.isCancelled()) {
        if (reply)
            reply->deleteLater();
        co_return;
    }
    // Stays empty on a network error or a status outside 200 to 299; decoding then yields a null
    // image, so these failures end in the same branch as unreadable data.
    QByteArray bytes;
    if (reply && reply->error() == QNetworkReply::NoError) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 200 && status <= 299)
            bytes = reply->readAll();
    }
    if (reply)
        reply->deleteLater();
    auto decoded = std::make_shared<QImage>();
    // Named: see Gcc12Coroutines.h.
    QFuture<void> decoding = QtConcurrent::run([decoded, bytes = std::move(bytes)] {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAllocationLimit(allocationLimitMB);
        const QSize size = reader.size();
        // Width is held to 480 and height to 1920: 1920x1080 becomes 480x270, and a tall 1000x8000
        // becomes 240x1920. Narrower images keep their size.
        if (size.isValid() && size.width() > thumbnailWidth)
            reader.setScaledSize(size.scaled(thumbnailWidth, thumbnailWidth * 4, Qt::KeepAspectRatio));
        *decoded = reader.read();
    });
    co_await decoding;
    if (!self || cancel.isCancelled())
        co_return;
    m_pending.remove(path);
    if (decoded->isNull()) {
        m_failed.insert(path);
    } else {
        // Cost is in kilobytes, at least 1: 480x300 at 4 bytes a pixel costs 562, so about 174
        // such images fit.
        const int cost = std::max<qsizetype>(1, decoded->sizeInBytes() / 1024);
        m_cache.insert(path, new QImage(std::move(*decoded)), cost);
    }
    // Sent after a failure too, so that a waiting tile can stop showing that it loads.
    Q_EMIT ready(path);
}

} // namespace Pelorin

#include "moc_RunArtifacts.cpp"
