// Loaded with LD_PRELOAD into the application and into the bare executable alike, so both are
// timed the same way: when the top-level widget named "main" has finished its first paint, it
// prints the nanoseconds since $PELORIN_PROBE_START_NS (CLOCK_MONOTONIC, taken by the bench before
// it started the process) and ends the process at once, unless $PELORIN_PROBE_STAY is set.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_seen || event->type() != QEvent::Paint)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || !widget->isWindow() || widget->objectName() != QLatin1String("main"))
            return false;
        m_seen = true;
        // The window's paint pass (its children included) ends before the next event.
        QTimer::singleShot(0, [] {
            const qint64 start = qEnvironmentVariable("PELORIN_PROBE_START_NS").toLongLong();
            std::printf("first-paint-ns %lld\n", static_cast<long long>(monotonicNs() - start));
            std::fflush(stdout);
            if (!qEnvironmentVariableIsSet("PELORIN_PROBE_STAY"))
                ::_exit(0);
        });
        return false;
    }

private:
    bool m_seen = false;
};

void install()
{
    if (qEnvironmentVariableIsSet("PELORIN_PROBE_START_NS"))
        QCoreApplication::instance()->installEventFilter(new FirstPaint);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
