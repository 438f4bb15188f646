#include "Clock.h"

#include "NextTurn.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <coroutine>

namespace Pelorin {

namespace {

class SystemTimer final : public Clock::Timer
{
public:
    SystemTimer(std::chrono::milliseconds delay, std::function<void()> fire)
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, std::move(fire));
        m_timer.start(delay);
    }

private:
    QTimer m_timer;
};

class SystemClock final : public Clock
{
public:
    SystemClock() { m_elapsed.start(); }
    qint64 monotonicMs() const override { return m_elapsed.elapsed(); }
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    std::unique_ptr<Timer> startTimer(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        return std::make_unique<SystemTimer>(delay, std::move(fire));
    }

private:
    QElapsedTimer m_elapsed;
};

class SystemRandom final : public RandomSource
{
public:
    double uniform(double low, double high) override
    {
        if (!(high > low))
            return low;
        // bounded(1.0) is [0, 1); the closed upper end only matters at measure zero.
        return low + QRandomGenerator::global()->bounded(1.0) * (high - low);
    }
};

// Shared between the awaiter, its timer and its cancellation handler; whichever comes first
// resumes the coroutine, exactly once.
struct SleepState
{
    std::coroutine_handle<> handle;
    std::unique_ptr<Clock::Timer> timer;
    CancellationToken::Registration registration;
    bool finished = false;
    bool elapsed = false;

    void finish(bool fullDelay)
    {
        if (finished)
            return;
        finished = true;
        elapsed = fullDelay;
        auto h = handle;
        // Drop the timer and the registration before resuming: the coroutine may free us.
        timer.reset();
        registration = {};
        h.resume();
    }
};

struct SleepAwaiter
{
    Clock &clock;
    std::chrono::milliseconds delay;
    CancellationToken token;
    std::shared_ptr<SleepState> state = std::make_shared<SleepState>();

    bool await_ready() const noexcept { return token.isCancelled(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        state->handle = handle;
        std::weak_ptr<SleepState> weak = state;
        state->timer = clock.startTimer(delay, [weak] {
            if (auto s = weak.lock())
                s->finish(true);
        });
        // Resume on the next turn of the event loop, never inside cancel() itself. The timer goes
        // at once: an owner that cancels in its destructor may take the clock with it.
        state->registration = token.onCancel([weak] {
            if (auto s = weak.lock())
                s->timer.reset();
            runOnNextTurn([weak] {
                if (auto s = weak.lock())
                    s->finish(false);
            });
        });
    }
    bool await_resume() const noexcept { return state->elapsed; }
};

} // namespace

QCoro::Task<bool> Clock::sleep(std::chrono::milliseconds delay, CancellationToken token)
{
    if (token.isCancelled())
        co_return false;
    SleepAwaiter awaiter { *this, std::max(delay, std::chrono::milliseconds(0)), token };
    auto state = awaiter.state; // keeps the state alive across the resume
    co_return co_await awaiter;
}

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}

RandomSource &RandomSource::system()
{
    static SystemRandom random;
    return random;
}

} // namespace Pelorin
