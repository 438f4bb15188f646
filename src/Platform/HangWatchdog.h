#pragma once
// Notices when the main thread's event loop stops turning. The main thread beats every
// beatInterval through a timer; a watchdog thread looks every pollInterval, and when no beat came
// for longer than the threshold (2 s) it calls onHang on the watchdog thread (so a hang that never
// ends is still recorded). The first beat after that emits hangEnded() on the main thread with
// how long the loop was silent.
//
// HangDetector is the decision alone, over times the caller gives, so it is tested without
// threads or waiting.
#include <QObject>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace Pelorin {

class HangDetector
{
public:
    explicit HangDetector(qint64 thresholdMs)
        : m_threshold(thresholdMs)
    { }

    // The loop turned at `nowMs`. Returns how long it was silent when a hang had been reported.
    std::optional<qint64> beat(qint64 nowMs);
    // Looked at `nowMs`. Returns the silence so far when a hang starts now (once per hang).
    std::optional<qint64> poll(qint64 nowMs);
    bool isHanging() const { return m_hanging; }

private:
    qint64 m_threshold;
    std::optional<qint64> m_lastBeat;
    bool m_hanging = false;
};

class HangWatchdog : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds threshold { 2000 };
    static constexpr std::chrono::milliseconds beatInterval { 250 };
    static constexpr std::chrono::milliseconds pollInterval { 250 };

    explicit HangWatchdog(QObject *parent = nullptr);
    ~HangWatchdog() override; // stops the thread

    // Called on the watchdog thread with the silence so far; must not touch Qt objects of the main
    // thread. Set before start().
    std::function<void(qint64 silentMs)> onHang;

    void start();
    void stop();

Q_SIGNALS:
    void hangEnded(qint64 silentMs);

private:
    void beat();
    void watch();
    static qint64 nowMs();

    QTimer m_beat;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    HangDetector m_detector;
    std::thread m_thread;
};

} // namespace Pelorin
