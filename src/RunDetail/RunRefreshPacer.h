#pragma once
// Runs one job for a burst of requests: at the next turn, or, when it ran less than `spacing` ago,
// once that time is up. A run's live events arrive a few hundred per socket read; the page follows
// them a few times a second instead of once per read, so a burst of thousands costs a handful of
// redraws. Main thread.
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <functional>

namespace Pelorin {

class RunRefreshPacer
{
public:
    static constexpr std::chrono::milliseconds spacing { 100 };

    RunRefreshPacer(QObject *owner, std::function<void()> job)
        : m_job(std::move(job))
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer); // a coarse timer may end a little before the spacing
        QObject::connect(&m_timer, &QTimer::timeout, owner, [this] { runNow(); });
    }

    void request()
    {
        if (m_timer.isActive())
            return;
        const qint64 wait = m_last.isValid() ? std::max<qint64>(0, spacing.count() - m_last.elapsed()) : 0;
        m_timer.start(int(wait));
    }

    // At the next turn whatever the spacing: a change the user made (an action, a tab) shows at once.
    void requestSoon() { m_timer.start(0); }

    bool isPending() const { return m_timer.isActive(); }

    // Runs the job now, in place of a pending run.
    void runNow()
    {
        m_timer.stop();
        m_last.start();
        m_job();
    }

private:
    std::function<void()> m_job;
    QTimer m_timer;
    QElapsedTimer m_last;
};

} // namespace Pelorin
