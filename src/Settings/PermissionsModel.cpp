/*
 * Runs one polling coroutine that reads both permissions in turn, stores them and signals a
 * difference, then sleeps until the next round.
 */
#include "Settings/PermissionsModel.h"

#include <QPointer>

namespace Pelorin {

PermissionsModel::PermissionsModel(PlatformPermissions &platform, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_platform(platform)
    , m_clock(clock)
{ }

void PermissionsModel::start()
{
    m_loop.start([this](CancellationToken cancel) { return poll(cancel); });
}

QCoro::Task<> PermissionsModel::poll(CancellationToken cancel)
{
    // The model can be deleted while the coroutine is suspended, so `self` is checked after each
    // co_await before a member is touched.
    QPointer self(this);
    while (!cancel.isCancelled()) {
        const bool accessibility = co_await m_platform.isGranted(Permission::Accessibility, cancel);
        if (!self || cancel.isCancelled())
            co_return;
        const bool screenRecording = co_await m_platform.isGranted(Permission::ScreenRecording, cancel);
        if (!self || cancel.isCancelled())
            co_return;
        // The first completed read signals even when both flags are still false, because m_read is
        // not yet set.
        const bool differs
            = accessibility != m_accessibility || screenRecording != m_screenRecording || !m_read;
        m_accessibility = accessibility;
        m_screenRecording = screenRecording;
        m_read = true;
        if (differs)
            Q_EMIT changed();
        co_await m_clock.sleep(refreshInterval, cancel);
        if (!self)
            co_return;
    }
}

} // namespace Pelorin

#include "moc_PermissionsModel.cpp"
