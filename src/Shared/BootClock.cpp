#include "BootClock.h"

#include <QSocketNotifier>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace Pelorin {

namespace {

class BootTimer final : public Clock::Timer
{
public:
    BootTimer(std::chrono::milliseconds delay, std::function<void()> fire)
        : m_fire(std::move(fire))
    {
        m_fd = timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_fd < 0) {
            // No timerfd: a wait the suspend does not count is better than none.
            m_fallback = Clock::system().startTimer(delay, std::move(m_fire));
            return;
        }
        // A zero it_value disarms a timerfd; the shortest real wait is 1 ns.
        const qint64 ns = std::max<qint64>(1, std::chrono::nanoseconds(delay).count());
        itimerspec spec {};
        spec.it_value.tv_sec = time_t(ns / 1000000000);
        spec.it_value.tv_nsec = long(ns % 1000000000);
        timerfd_settime(m_fd, 0, &spec, nullptr);
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
            quint64 expirations = 0;
            if (::read(m_fd, &expirations, sizeof expirations) != sizeof expirations)
                return;
            m_notifier->setEnabled(false);
            // The callback may destroy this timer: run it outside the notifier's signal. A timer
            // destroyed before then never fires.
            QMetaObject::invokeMethod(m_notifier.get(), m_fire, Qt::QueuedConnection);
        });
    }
    ~BootTimer() override
    {
        m_notifier.reset();
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    int m_fd = -1;
    std::function<void()> m_fire;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<Clock::Timer> m_fallback;
};

class BootClock final : public Clock
{
public:
    qint64 monotonicMs() const override
    {
        timespec now {};
        clock_gettime(CLOCK_BOOTTIME, &now);
        return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    std::unique_ptr<Timer> startTimer(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        return std::make_unique<BootTimer>(delay, std::move(fire));
    }
};

} // namespace

Clock &bootClock()
{
    static BootClock clock;
    return clock;
}

} // namespace Pelorin
