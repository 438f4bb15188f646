#pragma once
// Randomised waits that grow with each consecutive failure, for anything that retries (the event
// stream's reconnects, the runner's restarts).
//
// After n earlier failures the wait is drawn from [jitterFrom, upper], where upper is
// first * 2^n kept within [floor, cap], and is then raised to at least floor. A caller that wants
// "full jitter" draws from 0 and lets the floor lift short waits; one that wants no wait below the
// floor draws from the floor itself. The two shapes give different waits for the same random
// value, which is why the helper takes both.
//
// A value type with no clock of its own: the owner counts failures through next() and reset(),
// and sleeps on its own clock. Main thread, like its owners.
#include "Shared/Clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Pelorin {

class Backoff
{
public:
    struct Policy
    {
        double firstSeconds; // upper bound of the wait after the first failure
        double capSeconds; // the upper bound never grows past this
        double floorSeconds; // no wait is shorter
        double jitterFromSeconds; // low end of the random draw
    };

    explicit constexpr Backoff(Policy policy)
        : m_policy(policy)
    { }

    // The wait after one more failure; counts it.
    std::chrono::milliseconds next(RandomSource &random)
    {
        const double upper = std::clamp(std::ldexp(m_policy.firstSeconds, int(std::min(m_failures, 64))),
            m_policy.floorSeconds, m_policy.capSeconds);
        const double seconds
            = std::clamp(random.uniform(m_policy.jitterFromSeconds, upper), m_policy.floorSeconds, upper);
        ++m_failures;
        return std::chrono::milliseconds(std::llround(seconds * 1000.0));
    }

    // A success: the next wait is the shortest again.
    void reset() { m_failures = 0; }

    // Consecutive failures counted so far.
    int failures() const { return m_failures; }

private:
    Policy m_policy;
    int m_failures = 0;
};

} // namespace Pelorin
