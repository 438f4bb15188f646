#pragma once
// A clock that moves only when the test says so. advance() fires every timer whose deadline has
// come, in deadline order, and lets the event loop run so resumed coroutines make progress.
#include "Shared/Clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTest>
#include <functional>
#include <map>

namespace Pelorin::Test {

class ManualClock final : public Clock
{
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC))
        : m_start(std::move(start))
    { }

    qint64 monotonicMs() const override { return m_now; }
    QDateTime now() const override { return m_start.addMSecs(m_now); }

    std::unique_ptr<Timer> startTimer(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        const auto key = std::make_pair(m_now + delay.count(), m_nextSeq++);
        m_timers.emplace(key, std::move(fire));
        return std::make_unique<Handle>(this, key);
    }

    // Moves time forward by `ms`, firing due timers one at a time.
    void advance(qint64 ms)
    {
        const qint64 target = m_now + ms;
        processEvents();
        while (!m_timers.empty() && m_timers.begin()->first.first <= target) {
            auto node = m_timers.extract(m_timers.begin());
            m_now = node.key().first;
            node.mapped()();
            processEvents();
        }
        m_now = target;
        processEvents();
    }

    // Moves time forward by `ms`, firing due timers, without turning the event loop: for a caller
    // that turns it itself and times each turn.
    void advanceWithoutEvents(qint64 ms)
    {
        const qint64 target = m_now + ms;
        while (!m_timers.empty() && m_timers.begin()->first.first <= target) {
            auto node = m_timers.extract(m_timers.begin());
            m_now = node.key().first;
            node.mapped()();
        }
        m_now = target;
    }

    // Waits for `done` in real time (a tenth of a second a step) while moving the clock `stepMs` a
    // step, at most `maxVirtualMs` in all: work that needs both replies and timers finishes.
    bool runUntil(const std::function<bool()> &done, qint64 maxVirtualMs = 10'000, qint64 stepMs = 100)
    {
        for (qint64 t = 0; t <= maxVirtualMs; t += stepMs) {
            if (QTest::qWaitFor(done, 100))
                return true;
            advance(stepMs);
        }
        return done();
    }

    // Milliseconds until the earliest pending timer, or -1 when none is pending.
    qint64 nextTimerIn() const { return m_timers.empty() ? -1 : m_timers.begin()->first.first - m_now; }
    int pendingTimers() const { return int(m_timers.size()); }

private:
    using Key = std::pair<qint64, quint64>;
    struct Handle final : Timer
    {
        Handle(ManualClock *clock, Key key)
            : clock(clock)
            , key(key)
        { }
        ~Handle() override { clock->m_timers.erase(key); }
        ManualClock *clock;
        Key key;
    };
    static void processEvents()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    QDateTime m_start;
    qint64 m_now = 0;
    quint64 m_nextSeq = 0;
    std::map<Key, std::function<void()>> m_timers;
};

class FixedRandom final : public RandomSource
{
public:
    // 0 gives the low end, 1 the high end of every interval.
    explicit FixedRandom(double fraction = 1.0)
        : fraction(fraction)
    { }
    double uniform(double low, double high) override { return low + fraction * (high - low); }
    double fraction;
};

} // namespace Pelorin::Test
