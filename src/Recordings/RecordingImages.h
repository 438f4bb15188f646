#pragma once
// The pictures of recordings: decoding fetched bytes off the main thread, and the process-wide
// cache of session thumbnails.
//
// RecordingThumbnails asks the runner once per session for its thumbnail, decodes it on a pool
// thread scaled down to list size, and keeps it in one cache of 200 per runner account (a read
// store of the account's owner, RunnerAuth::account()), shared by every instance made for that
// account and gone when another signs in. Failures are silent and never cached, so a later ask
// tries again. An instance's fetches end with it. Main thread.
#include "Shared/Cancellation.h"

#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QSet>

#include <memory>

namespace Pelorin {

class RecordingThumbnailCache;
class RunnerAuth;
class RunnerSupervisor;

namespace RecordingImages {

// Decoded images over this many megabytes are refused (a null image), whatever the bytes claim.
inline constexpr int allocationLimitMB = 256;

// Decodes PNG, JPEG, WebP, TIFF… on a pool thread; null for bytes that are not an image. With a
// `maxSize`, a larger image is scaled down within it while decoding.
QCoro::Task<QImage> decode(QByteArray bytes, QSize maxSize = {});
// `image` scaled to exactly `size` on a pool thread.
QCoro::Task<QImage> scale(QImage image, QSize size, Qt::TransformationMode mode);

} // namespace RecordingImages

class RecordingThumbnails : public QObject
{
    Q_OBJECT
public:
    static constexpr int cacheCount = 200;
    static constexpr QSize decodedSize { 192, 120 }; // four times the list's 48 × 30 box

    RecordingThumbnails(RunnerSupervisor &supervisor, RunnerAuth &auth, QObject *parent = nullptr);
    ~RecordingThumbnails() override;

    // The cached picture, or null. Without frames nothing is asked for; otherwise a miss starts one
    // fetch, and ready() follows when it brings a picture.
    QImage image(const QString &sessionId, bool hasFrames);
    bool isLoading(const QString &sessionId) const { return m_pending.contains(sessionId); }

Q_SIGNALS:
    void ready(const QString &sessionId);

private:
    QCoro::Task<> fetch(QString sessionId, CancellationToken cancel);

    RunnerSupervisor &m_supervisor;
    RunnerAuth &m_auth;
    std::shared_ptr<RecordingThumbnailCache> m_cache; // of the account the instance was made for
    QSet<QString> m_pending;
    CancellationSource m_lifetime;
};

} // namespace Pelorin
