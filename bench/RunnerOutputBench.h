#pragma once
// What the runner output benchmarks share: the line they flood with and the application object
// that times every main-thread step.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <algorithm>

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
        if (!recording)
            return Base::notify(receiver, event);
        QElapsedTimer timer;
        timer.start();
        const bool result = Base::notify(receiver, event);
        maxStepMs = std::max(maxStepMs, timer.nsecsElapsed() / 1e6);
        return result;
    }

    bool recording = false;
    double maxStepMs = 0;
};

} // namespace Pelorin::Bench
