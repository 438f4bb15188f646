#pragma once
// A repeating tick on an injected clock: `tick` runs every `interval` while the ticker lives,
// re-armed after each run, so a ManualClock drives it in tests. Pages use it for their one
// second timer (elapsed times, running clocks). Main thread.
#include "Shared/Clock.h"

#include <QObject>
#include <functional>
#include <memory>

namespace Pelorin {

class ClockTicker : public QObject
{
public:
    ClockTicker(Clock &clock, std::chrono::milliseconds interval, std::function<void()> tick)
        : m_clock(clock)
        , m_interval(interval)
        , m_tick(std::move(tick))
    {
        arm();
    }

private:
    void arm()
    {
        m_timer = m_clock.startTimer(m_interval, [this] {
            m_tick();
            arm();
        });
    }

    Clock &m_clock;
    std::chrono::milliseconds m_interval;
    std::function<void()> m_tick;
    std::unique_ptr<Clock::Timer> m_timer;
};

} // namespace Pelorin
