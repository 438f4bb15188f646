#pragma once
// Time and randomness that decide behaviour (health intervals, backoff, deadlines, jitter) come
// through these two small interfaces, so tests inject a ManualClock (tests/support) and a fixed
// random source and run a two-minute deadline in milliseconds.
//
//   bool elapsed = co_await m_clock->sleep(2s, m_loop.token());
//   if (!self) co_return;              // owner gone while sleeping
//   if (!elapsed) co_return;           // cancelled: the sleep ended at once
#include "Cancellation.h"

#include <QCoroTask>
#include <QDateTime>
#include <chrono>
#include <functional>

namespace Pelorin {

class Clock
{
public:
    virtual ~Clock() = default;

    // Monotonic milliseconds from an arbitrary origin.
    virtual qint64 monotonicMs() const = 0;
    // Wall time, UTC.
    virtual QDateTime now() const = 0;

    // Sleeps on the monotonic clock. True when the whole delay elapsed, false when `token` was
    // cancelled first (then it returns at once, on the next turn of the event loop).
    QCoro::Task<bool> sleep(std::chrono::milliseconds delay, CancellationToken token = {});

    // One-shot timer primitive behind sleep(). Destroying the handle stops the timer.
    class Timer
    {
    public:
        virtual ~Timer() = default;
    };
    virtual std::unique_ptr<Timer> startTimer(std::chrono::milliseconds delay, std::function<void()> fire)
        = 0;

    // The real clock (QElapsedTimer, QDateTime, QTimer). Process-wide, main thread.
    static Clock &system();
};

class RandomSource
{
public:
    virtual ~RandomSource() = default;
    // Uniform in the closed interval [low, high].
    virtual double uniform(double low, double high) = 0;

    // QRandomGenerator::global().
    static RandomSource &system();
};

} // namespace Pelorin
