#include "Recordings/RecordingImages.h"

#include "Runner/RunnerFetch.h"
#include "Shared/UrlPath.h"

#include <QBuffer>
#include <QCache>
#include <QCoroFuture>
#include <QImageReader>
#include <QPointer>
#include <QtConcurrentRun>
#include <memory>

namespace Pelorin {

QCoro::Task<QImage> RecordingImages::decode(QByteArray bytes, QSize maxSize)
{
    auto decoded = std::make_shared<QImage>();
    // Named, not awaited as a temporary: see Gcc12Coroutines.h.
    QFuture<void> decoding = QtConcurrent::run([decoded, bytes = std::move(bytes), maxSize] {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAllocationLimit(allocationLimitMB);
        const QSize size = reader.size();
        if (maxSize.isValid() && size.isValid()
            && (size.width() > maxSize.width() || size.height() > maxSize.height()))
            reader.setScaledSize(size.scaled(maxSize, Qt::KeepAspectRatio));
        *decoded = reader.read();
    });
    co_await decoding;
    co_return std::move(*decoded);
}

namespace {

QCache<QString, QImage> &thumbnailCache()
{
    static QCache<QString, QImage> cache(RecordingThumbnails::cacheCount);
    return cache;
}

} // namespace

RecordingThumbnails::RecordingThumbnails(RunnerSupervisor &supervisor, RunnerAuth &auth, QObject *parent)
    : QObject(parent)
    , m_supervisor(supervisor)
    , m_auth(auth)
{ }

RecordingThumbnails::~RecordingThumbnails()
{
    m_lifetime.cancel();
}

void RecordingThumbnails::clearCache()
{
    thumbnailCache().clear();
}

QImage RecordingThumbnails::image(const QString &sessionId, bool hasFrames)
{
    if (!hasFrames)
        return {};
    if (const QImage *cached = thumbnailCache().object(sessionId))
        return *cached;
    if (!m_pending.contains(sessionId)) {
        m_pending.insert(sessionId);
        detach(fetch(sessionId, m_lifetime.token()));
    }
    return {};
}

QCoro::Task<> RecordingThumbnails::fetch(QString sessionId, CancellationToken cancel)
{
    QPointer self(this);
    UrlPath path = UrlPath::segments(
        QStringList { QStringLiteral("recordings"), sessionId, QStringLiteral("thumbnail") });
    const auto reply
        = co_await RunnerFetch::data(m_supervisor, m_auth, std::move(path), std::chrono::seconds(30), cancel);
    if (!self || cancel.isCancelled())
        co_return;
    QImage picture;
    if (reply) {
        picture = co_await RecordingImages::decode(reply->body, decodedSize);
        if (!self || cancel.isCancelled())
            co_return;
    }
    m_pending.remove(sessionId);
    if (picture.isNull())
        co_return;
    thumbnailCache().insert(sessionId, new QImage(std::move(picture)));
    Q_EMIT ready(sessionId);
}

} // namespace Pelorin

#include "moc_RecordingImages.cpp"
