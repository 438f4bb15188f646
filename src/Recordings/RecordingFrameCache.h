#pragma once
// The decoded frames of one recording session, for its viewer: fetched on demand from the runner,
// decoded on a pool thread, and kept within two limits (48 images, 256 MiB of pixels at 4 bytes a
// pixel), the least recently used leaving first. Keyed by frame index alone: one cache per viewer.
//
// Rules:
// - One download per frame at a time: callers asking for a frame being fetched share its result.
// - A failed fetch or bytes that are not an image give nothing and are never cached, so the next
//   ask tries again. An image larger than the byte limit is handed out but not kept.
// - removeAll() empties the cache and cancels every download; their callers get nothing. A load
//   that ends removes only its own in-flight entry, so a new load of that frame started meanwhile
//   is never downloaded twice.
// - Loads run to their end even when the caller's task goes; they end with the cache.
//
// Main thread only; only decoding runs elsewhere.
#include "Recordings/RecordingRecords.h"
#include "Shared/Cancellation.h"

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <chrono>
#include <memory>
#include <optional>

namespace Pelorin {

class RunnerAuth;
class RunnerSupervisor;

namespace Internal {

// One download in flight; its waiters resume on finished().
class RecordingFrameLoad : public QObject
{
    Q_OBJECT
public:
    bool done = false;
    std::optional<QImage> result;
Q_SIGNALS:
    void finished();
};

} // namespace Internal

class RecordingFrameCache : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype defaultCountLimit = 48;
    static constexpr qint64 defaultByteLimit = 256LL * 1024 * 1024;
    static constexpr std::chrono::seconds fetchTimeout { 30 };

    RecordingFrameCache(RunnerSupervisor &supervisor, RunnerAuth &auth, QObject *parent = nullptr);
    ~RecordingFrameCache() override;

    // The frame's image from memory or from the runner; nothing when it cannot be had.
    QCoro::Task<std::optional<QImage>> image(QString session, qint64 index);
    // Starts loads of the frames within `radius` positions of the frame whose index is `around`
    // in `frames`, skipping that frame and those held or in flight. Returns at once.
    void prefetch(const QString &session, qint64 around, const QList<RecordingFrame> &frames, int radius);
    void removeAll();

    // Width × height × 4.
    static qint64 pixelBytes(const QImage &image);

    void setLimits(qsizetype count, qint64 bytes);
    bool contains(qint64 index) const { return m_entries.contains(index); }
    bool isLoading(qint64 index) const { return m_inFlight.contains(index); }
    qsizetype count() const { return m_entries.size(); }
    qint64 totalBytes() const { return m_bytes; }

private:
    struct Entry
    {
        QImage image;
        qint64 cost = 0;
        quint64 used = 0; // larger: more recent
    };
    using Load = Internal::RecordingFrameLoad;

    QCoro::Task<> run(std::shared_ptr<Load> load, QString session, qint64 index, CancellationToken cancel);
    void store(qint64 index, const QImage &image);
    void evict();

    RunnerSupervisor &m_supervisor;
    RunnerAuth &m_auth;
    QHash<qint64, Entry> m_entries;
    QHash<qint64, std::shared_ptr<Load>> m_inFlight;
    qsizetype m_countLimit = defaultCountLimit;
    qint64 m_byteLimit = defaultByteLimit;
    qint64 m_bytes = 0;
    quint64 m_useCounter = 0;
    CancellationSource m_loads; // replaced by removeAll()
};

} // namespace Pelorin
