#pragma once
// What every bench shares about how long it runs. PELORIN_BENCH_SMOKE=1 runs each benchmark once,
// briefly, as CI does to see that each builds, runs and ends: a figure from it means nothing. A wait
// for what a bench asked of the program gives up after a limit (PELORIN_BENCH_WAIT_S, 120 s by
// default) and ends the process with a line that says what never came, so a bench cannot spin.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace Pelorin::Bench {

inline bool smoke()
{
    static const bool on = qEnvironmentVariableIntValue("PELORIN_BENCH_SMOKE") > 0;
    return on;
}

// A registration's counts, at one in a smoke run.
inline int iterations(int count)
{
    return smoke() ? 1 : count;
}

inline double minTime(double seconds)
{
    return smoke() ? 0.001 : seconds;
}

inline int repetitions(int count)
{
    return smoke() ? 1 : count;
}

// A bench's own scale (rows, events, tokens), the smoke run's where it is smaller.
inline int scale(int full, int small)
{
    return smoke() ? small : full;
}

inline qint64 waitLimitMs()
{
    static const qint64 limit = [] {
        const int seconds = qEnvironmentVariableIntValue("PELORIN_BENCH_WAIT_S");
        return qint64(seconds > 0 ? seconds : 120) * 1000;
    }();
    return limit;
}

[[noreturn]] inline void giveUp(const char *what)
{
    std::fprintf(stderr, "%s: gave up after %lld s waiting for %s\n", program_invocation_short_name,
        waitLimitMs() / 1000, what);
    std::fflush(stdout);
    std::fflush(stderr);
    // Whatever the bench holds may be in any state: no destructor runs.
    std::_Exit(1);
}

// Runs `step` (by default a turn of the event loop) until `done` holds, or gives up at the limit.
template<typename Done, typename Step> void waitFor(const char *what, Done &&done, Step &&step)
{
    QElapsedTimer waited;
    waited.start();
    // Wakes a step that waits for more events, so the limit is seen when none come.
    QTimer wake;
    wake.start(100);
    while (!done()) {
        if (waited.elapsed() > waitLimitMs())
            giveUp(what);
        step();
    }
}

template<typename Done> void waitFor(const char *what, Done &&done)
{
    waitFor(
        what, std::forward<Done>(done), [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); });
}

} // namespace Pelorin::Bench
