#pragma once
// What the step-timing benchmarks share: the runner line they flood with, the application object
// that times every main-thread step, the timing of a stretch of work, and their main.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <functional>

namespace Pelorin::Bench {

// One runner log line for step `step`, then `tail`; no line feed.
inline QString runnerLine(qint64 step, QStringView tail = {})
{
    QString line = QStringLiteral("2026-12-15T18:04:05.123Z info runner: step %1 finished in 12ms").arg(step);
    line.append(tail);
    return line;
}

// Times every event the main thread handles, from the outside of whatever handles it. `Base` is
// QCoreApplication or QApplication.
template<typename Base> class StepTimingApp : public Base
{
public:
    using Base::Base;

    static StepTimingApp &instance() { return *static_cast<StepTimingApp *>(QCoreApplication::instance()); }

    bool notify(QObject *receiver, QEvent *event) override
    {
        // Every thread's events pass through here; only the main thread's steps freeze the window.
        // An event sent while another is handled is part of that step and never longer than it:
        // only the outermost is timed, so the timing's own cost stays off the many events a
        // step of widgets sends (BENCH_SLOW still names each).
        if (!recording || QThread::currentThread() != this->thread() || (m_depth > 0 && !traceSlowSteps))
            return Base::notify(receiver, event);
        ++m_depth;
        QElapsedTimer timer;
        timer.start();
        const qint64 cpuStart = threadCpuNs();
        // The event and its receiver may be gone afterwards.
        const int type = event->type();
        const char *className = traceSlowSteps ? receiver->metaObject()->className() : nullptr;
        const bool result = Base::notify(receiver, event);
        --m_depth;
        const double ms = timer.nsecsElapsed() / 1e6;
        maxStepMs = std::max(maxStepMs, ms);
        maxStepCpuMs = std::max(maxStepCpuMs, double(threadCpuNs() - cpuStart) / 1e6);
        // BENCH_SLOW=1 names the receiver and event type of every step over 16 ms.
        if (ms > 16 && traceSlowSteps)
            fprintf(stderr, "slow step %.1f ms: %s, event %d\n", ms, className, type);
        return result;
    }

    // On a loaded machine a step's wall time is mostly waiting for a core; its CPU time is the work.
    static qint64 threadCpuNs()
    {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    }

    bool recording = false;
    double maxStepMs = 0;
    double maxStepCpuMs = 0;
    const bool traceSlowSteps = qEnvironmentVariableIsSet("BENCH_SLOW");

private:
    int m_depth = 0; // of the timed steps under way
};

// One step until everything it set off is laid out and painted: its time and the longest
// main-thread step meanwhile.
struct PaintedStep
{
    double ms = 0;
    double maxStepMs = 0;
    double maxStepCpuMs = 0;
};

// `body`, timed: its wall time and the longest main-thread step meanwhile. `App` is the
// StepTimingApp the benchmark runs under.
template<typename App, typename Body> PaintedStep timed(Body body)
{
    App &app = App::instance();
    app.maxStepMs = 0;
    app.maxStepCpuMs = 0;
    app.recording = true;
    QElapsedTimer timer;
    timer.start();
    body();
    const PaintedStep out { timer.nsecsElapsed() / 1e6, app.maxStepMs, app.maxStepCpuMs };
    app.recording = false;
    return out;
}

// A few rounds of whatever the last turns queued: item views lay out and paint on zero timers.
inline void settle(int rounds = 20)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

// Runs `step`, then the events it set off (item views lay out on a zero timer after a reset, so a
// few rounds). With `callIsStep` the call counts as a step as well: a reply applied in one call
// lands in one event in the application. `App` is the StepTimingApp the benchmark runs under.
template<typename App>
PaintedStep timeUntilPainted(const std::function<void()> &step, bool callIsStep = false)
{
    App &app = App::instance();
    app.maxStepMs = 0;
    app.maxStepCpuMs = 0;
    app.recording = true;
    QElapsedTimer timer;
    timer.start();
    const qint64 cpuStart = App::threadCpuNs();
    step();
    if (callIsStep) {
        app.maxStepMs = std::max(app.maxStepMs, timer.nsecsElapsed() / 1e6);
        app.maxStepCpuMs = std::max(app.maxStepCpuMs, double(App::threadCpuNs() - cpuStart) / 1e6);
    }
    for (int round = 0; round < 4; ++round)
        QCoreApplication::processEvents();
    const PaintedStep out { timer.nsecsElapsed() / 1e6, app.maxStepMs, app.maxStepCpuMs };
    app.recording = false;
    return out;
}

// The main of a benchmark over views: offscreen unless a platform is set, the settings store and the
// runner home in a temporary folder (never the user's own), the offscreen platform's warning about
// every shown window silenced, then the benchmarks under an `App`.
template<typename App> int runViewBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("PELORIN_HOME", home.filePath(QStringLiteral("pelorin")).toUtf8());
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtWarningMsg || !message.contains(QStringLiteral("propagateSizeHints")))
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace Pelorin::Bench
