/*
 * Fetches, decodes and keeps frame images, sharing one load among callers who want the same frame.
 * image() answers from memory, joins a running load or starts one; run() downloads and decodes,
 * stores the result and then wakes the waiters. Entries carry a use counter by which evict() picks
 * what to drop.
 */
#include "Recordings/RecordingFrameCache.h"

#include "Recordings/RecordingImages.h"
#include "Runner/RunnerFetch.h"
#include "Shared/TaskRunner.h"
#include "Shared/UrlPath.h"

#include <QCoroSignal>
#include <QPointer>
#include <algorithm>

namespace Pelorin {

RecordingFrameCache::RecordingFrameCache(RunnerSupervisor &supervisor, RunnerAuth &auth, QObject *parent)
    : QObject(parent)
    , m_supervisor(supervisor)
    , m_auth(auth)
{ }

RecordingFrameCache::~RecordingFrameCache()
{
    m_loads.cancel();
}

// Widened before multiplying, as a large image could overflow an int. A 1920 × 1080 frame costs
// 8,294,400 bytes, so about 32 of them reach the default byte limit before the count limit of 48
// applies.
qint64 RecordingFrameCache::pixelBytes(const QImage &image)
{
    return qint64(image.width()) * qint64(image.height()) * 4;
}

void RecordingFrameCache::setLimits(qsizetype count, qint64 bytes)
{
    m_countLimit = count;
    m_byteLimit = bytes;
    evict();
}

QCoro::Task<std::optional<QImage>> RecordingFrameCache::image(QString session, qint64 index)
{
    if (auto it = m_entries.find(index); it != m_entries.end()) {
        it->used = ++m_useCounter;
        // A named copy for co_return: see Gcc12Coroutines.h.
        std::optional<QImage> hit = it->image;
        co_return hit;
    }
    std::shared_ptr<Load> load = m_inFlight.value(index);
    if (!load) {
        load = std::make_shared<Load>();
        // Entered before run() starts, because run() removes the entry when it ends and might end
        // before detach() returns.
        m_inFlight.insert(index, load);
        detach(run(load, std::move(session), index, m_loads.token()));
    }
    // A load that has already finished won't emit again, so waiting on it would never end.
    if (!load->done)
        co_await qCoro(load.get(), &Load::finished);
    // A named copy for co_return (see Gcc12Coroutines.h): every waiter must get the image.
    std::optional<QImage> result = load->result;
    co_return result;
}

QCoro::Task<> RecordingFrameCache::run(
    std::shared_ptr<Load> load, QString session, qint64 index, CancellationToken cancel)
{
    QPointer self(this);
    UrlPath path = UrlPath::segments(QStringList {
        QStringLiteral("recordings"), session, QStringLiteral("frames"), QString::number(index) });
    const auto reply
        = co_await RunnerFetch::data(m_supervisor, m_auth, std::move(path), fetchTimeout, cancel);
    std::optional<QImage> result;
    if (self && reply && !cancel.isCancelled()) {
        QImage decoded = co_await RecordingImages::decode(reply->body);
        if (!decoded.isNull() && !cancel.isCancelled())
            result = std::move(decoded);
    }
    // The cache may have gone or been emptied during the awaits above, so its members are touched
    // only after this test.
    if (self && !cancel.isCancelled()) {
        if (m_inFlight.value(index) == load)
            m_inFlight.remove(index);
        if (result)
            store(index, *result);
    }
    // Waiters resume from the signal and read the result, so both fields are set first. A failed
    // or cancelled load emits too, or its waiters would hang.
    load->done = true;
    load->result = std::move(result);
    Q_EMIT load->finished();
}

void RecordingFrameCache::store(qint64 index, const QImage &image)
{
    const qint64 cost = pixelBytes(image);
    // Kept out here, because evict() drops the newest entry last and would empty the whole cache
    // first.
    if (cost > m_byteLimit)
        return;
    // A replaced entry's cost is taken off, or its bytes would count twice.
    if (auto it = m_entries.find(index); it != m_entries.end())
        m_bytes -= it->cost;
    m_entries.insert(index, { image, cost, ++m_useCounter });
    m_bytes += cost;
    evict();
}

void RecordingFrameCache::evict()
{
    while (!m_entries.isEmpty() && (m_entries.size() > m_countLimit || m_bytes > m_byteLimit)) {
        auto oldest = std::min_element(m_entries.begin(), m_entries.end(),
            [](const Entry &a, const Entry &b) { return a.used < b.used; });
        m_bytes -= oldest->cost;
        m_entries.erase(oldest);
    }
}

void RecordingFrameCache::prefetch(
    const QString &session, qint64 around, const QList<RecordingFrame> &frames, int radius)
{
    const auto found = std::find_if(
        frames.begin(), frames.end(), [&](const RecordingFrame &frame) { return frame.index == around; });
    if (found == frames.end())
        return;
    const qsizetype position = found - frames.begin();
    // Neighbours are counted by position in the list, not by frame index, and clamped to its ends:
    // position 1 of 10 with radius 3 covers 0 to 4.
    const qsizetype first = std::max<qsizetype>(0, position - radius);
    const qsizetype last = std::min<qsizetype>(frames.size() - 1, position + radius);
    for (qsizetype i = first; i <= last; ++i) {
        const qint64 index = frames[i].index;
        if (i == position || contains(index) || isLoading(index))
            continue;
        detach(image(session, index));
    }
}

void RecordingFrameCache::removeAll()
{
    m_entries.clear();
    m_bytes = 0;
    m_loads.cancel();
    // A cancelled source stays cancelled, so later loads need a new one. Clearing the in-flight
    // map keeps new callers from joining a cancelled load.
    m_loads = CancellationSource();
    m_inFlight.clear();
}

} // namespace Pelorin

#include "moc_RecordingFrameCache.cpp"
