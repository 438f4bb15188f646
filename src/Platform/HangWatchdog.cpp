/*
 * Detects a stalled event loop by its missing timer beats. The timer calls beat() on the object's
 * thread while a second thread polls the same detector under the mutex; poll() reports a hang
 * once, and the next beat() reports its full length.
 */
#include "Platform/HangWatchdog.h"

namespace Pelorin {

std::optional<qint64> HangDetector::beat(qint64 nowMs)
{
    std::optional<qint64> ended;
    if (m_hanging && m_lastBeat)
        ended = nowMs - *m_lastBeat;
    m_hanging = false;
    m_lastBeat = nowMs;
    return ended;
}

// With a threshold of 2000 and the last beat at 10000, a poll at 12000 finds nothing and one at
// 12001 returns 2001. Later polls stay silent until a beat at, say, 15000 returns 5000.
std::optional<qint64> HangDetector::poll(qint64 nowMs)
{
    if (m_hanging || !m_lastBeat || nowMs - *m_lastBeat <= m_threshold)
        return std::nullopt;
    m_hanging = true;
    return nowMs - *m_lastBeat;
}

HangWatchdog::HangWatchdog(QObject *parent)
    : QObject(parent)
    , m_detector(threshold.count())
{
    m_beat.setInterval(beatInterval);
    connect(&m_beat, &QTimer::timeout, this, &HangWatchdog::beat);
}

HangWatchdog::~HangWatchdog()
{
    stop();
}

qint64 HangWatchdog::nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void HangWatchdog::start()
{
    if (m_thread.joinable())
        return;
    m_stopping = false;
    beat();
    m_beat.start();
    m_thread = std::thread([this] { watch(); });
}

void HangWatchdog::stop()
{
    m_beat.stop();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void HangWatchdog::beat()
{
    std::optional<qint64> ended;
    {
        std::lock_guard lock(m_mutex);
        ended = m_detector.beat(nowMs());
    }
    if (ended)
        Q_EMIT hangEnded(*ended);
}

void HangWatchdog::watch()
{
    std::unique_lock lock(m_mutex);
    while (!m_wake.wait_for(lock, pollInterval, [this] { return m_stopping; })) {
        if (const auto silent = m_detector.poll(nowMs())) {
            // Copied under the lock, then called without it, so a slow report cannot block beat()
            // or stop().
            auto report = onHang;
            lock.unlock();
            if (report)
                report(*silent);
            lock.lock();
        }
    }
}

} // namespace Pelorin

#include "moc_HangWatchdog.cpp"
