/*
 * Moves image work to pool threads and fills a thumbnail cache from the runner. A miss in image()
 * marks the session pending and detaches fetch(), which downloads, decodes and stores the picture
 * and then emits ready(), so the listener's next image() call can hit the cache. The pending set
 * keeps an instance from fetching one session twice at once. Destruction cancels the token that
 * fetch() checks after each wait.
 */
#include "Recordings/RecordingImages.h"

#include "Runner/RunnerAuth.h"
#include "Runner/RunnerFetch.h"
#include "Shared/TaskRunner.h"
#include "Shared/UrlPath.h"

#include <QBuffer>
#include <QCache>
#include <QCoroFuture>
#include <QImageReader>
#include <QPointer>
#include <functional>
#include <memory>
#include <qtconcurrenttask.h>

namespace Pelorin {

namespace {

// `work` on a pool thread, queued ahead of work of a lower `priority`; its image back on the
// caller's.
QCoro::Task<QImage> recordingImagesOnPool(std::function<QImage()> work, int priority)
{
    // Shared by the closure and this coroutine, so the worker still has a valid place to write if
    // the coroutine is destroyed before the work ends.
    auto result = std::make_shared<QImage>();
    // Named: see Gcc12Coroutines.h.
    QFuture<void> running = QtConcurrent::task([result, work = std::move(work)] { *result = work(); })
                                .withPriority(priority)
                                .spawn();
    co_await running;
    co_return std::move(*result);
}

} // namespace

QCoro::Task<QImage> RecordingImages::decode(QByteArray bytes, QSize maxSize)
{
    std::function<QImage()> work = [bytes = std::move(bytes), maxSize] {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAllocationLimit(allocationLimitMB);
        // The size is asked for before any pixels are decoded. With a 192 × 120 limit, a 1920 ×
        // 1080 picture is read at 192 × 108; one within the limit, or whose size cannot be told,
        // is read unscaled.
        const QSize size = reader.size();
        if (maxSize.isValid() && size.isValid()
            && (size.width() > maxSize.width() || size.height() > maxSize.height()))
            reader.setScaledSize(size.scaled(maxSize, Qt::KeepAspectRatio));
        return reader.read();
    };
    QCoro::Task<QImage> decoding = recordingImagesOnPool(std::move(work), 0);
    QImage decoded = co_await decoding;
    co_return decoded;
}

QCoro::Task<QImage> RecordingImages::scale(QImage image, QSize size, Qt::TransformationMode mode)
{
    std::function<QImage()> work
        = [image = std::move(image), size, mode] { return image.scaled(size, Qt::IgnoreAspectRatio, mode); };
    // The stage waits for it: ahead of prefetched frames still queued for decoding.
    QCoro::Task<QImage> scaling = recordingImagesOnPool(std::move(work), 1);
    QImage scaled = co_await scaling;
    co_return scaled;
}

// One runner account's thumbnails by session id.
class RecordingThumbnailCache
{
public:
    QCache<QString, QImage> images { RecordingThumbnails::cacheCount };
};

RecordingThumbnails::RecordingThumbnails(RunnerSupervisor &supervisor, RunnerAuth &auth, QObject *parent)
    : QObject(parent)
    , m_supervisor(supervisor)
    , m_auth(auth)
    , m_cache(auth.account().read<RecordingThumbnailCache>())
{ }

RecordingThumbnails::~RecordingThumbnails()
{
    m_lifetime.cancel();
}

QImage RecordingThumbnails::image(const QString &sessionId, bool hasFrames)
{
    if (!hasFrames)
        return {};
    if (const QImage *cached = m_cache->images.object(sessionId))
        return *cached;
    if (!m_pending.contains(sessionId)) {
        // Marked before the fetch starts, because a QCoro task runs at once up to its first
        // suspension; a fetch that ended there would otherwise leave its session pending for good.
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
    // This object may be gone after a wait, so no member is touched before this check, which is
    // repeated after decoding.
    if (!self || cancel.isCancelled())
        co_return;
    QImage picture;
    if (reply) {
        picture = co_await RecordingImages::decode(reply->body, decodedSize);
        if (!self || cancel.isCancelled())
            co_return;
    }
    // Cleared on failure too, or image() would never ask for this session again.
    m_pending.remove(sessionId);
    if (picture.isNull())
        co_return;
    // Stored before ready() so that a slot can read it at once. The cache owns the pointer, and
    // each entry has the default cost of 1, so the limit counts pictures.
    m_cache->images.insert(sessionId, new QImage(std::move(picture)));
    Q_EMIT ready(sessionId);
}

} // namespace Pelorin

#include "moc_RecordingImages.cpp"
