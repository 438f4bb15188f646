/*
 * Posts notifications through D-Bus calls whose replies arrive in watcher callbacks. notify()
 * either sends at once or queues and starts probe(), whose answer stores the capabilities and then
 * empties the queue. send() shapes each message by those capabilities and files the caller's info
 * under the id from the reply, where the click and close signals look it up. When the server
 * leaves the bus, the ids and the probe answer are forgotten.
 */
#include "Platform/DesktopNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

namespace Pelorin {

namespace {
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
} // namespace

DesktopNotifications::DesktopNotifications(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    // The signals are matched by name and argument types at run time, so a changed slot signature
    // breaks the connection without a compile error.
    m_bus.connect(serviceName(), path, interface, QStringLiteral("ActionInvoked"), this,
        SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(serviceName(), path, interface, QStringLiteral("NotificationClosed"), this,
        SLOT(onClosed(uint, uint)));
    auto *watcher
        = new QDBusServiceWatcher(serviceName(), m_bus, QDBusServiceWatcher::WatchForUnregistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, &DesktopNotifications::serverGone);
}

void DesktopNotifications::probe()
{
    // One probe at a time: callers that come while it runs share its probed() signal.
    if (m_probing)
        return;
    m_probing = true;
    const auto message
        = QDBusMessage::createMethodCall(serviceName(), path, interface, QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, m_timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        m_probing = false;
        const QDBusPendingReply<QStringList> reply = *call;
        m_available = !reply.isError();
        m_capabilities = reply.isError() ? QStringList() : reply.value();
        // Takes the queue out before sending, which leaves it empty whatever the answer was. The
        // capabilities are already stored, because send() reads them.
        const auto waiting = std::exchange(m_waiting, {});
        if (*m_available) {
            for (const auto &notification : waiting)
                send(notification);
        }
        Q_EMIT probed(*m_available);
    });
}

void DesktopNotifications::notify(const QString &title, const QString &body, const UserInfo &userInfo)
{
    Pending notification { title, body, userInfo };
    // Before the first answer the capabilities are unknown, and during a new probe they may be
    // about to change, so the notification waits.
    if (!m_available || m_probing) {
        m_waiting.append(std::move(notification));
        probe();
        return;
    }
    send(notification);
}

void DesktopNotifications::send(const Pending &notification)
{
    const bool actions = m_capabilities.contains(u"actions");
    const bool markup = m_capabilities.contains(u"body-markup");
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("pelorin"));
    hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    auto message = QDBusMessage::createMethodCall(serviceName(), path, interface, QStringLiteral("Notify"));
    // The zero asks for a new notification instead of replacing one, and the -1 leaves the display
    // time to the server. The action list holds pairs of key and label; onActionInvoked() compares
    // the key.
    message << QStringLiteral("Pelorin") << uint(0) << QStringLiteral("pelorin") << notification.title
            << (markup ? notification.body.toHtmlEscaped() : notification.body)
            << (actions ? QStringList { QStringLiteral("default"), QStringLiteral("Open") } : QStringList())
            << hints << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, m_timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, actions, userInfo = notification.userInfo](QDBusPendingCallWatcher *call) {
            call->deleteLater();
            const QDBusPendingReply<uint> reply = *call;
            if (reply.isError())
                return;
            // Without actions no click can come back, so there is nothing to remember.
            if (actions)
                m_tracked.insert(reply.value(), userInfo);
            Q_EMIT posted(reply.value());
        });
}

void DesktopNotifications::onActionInvoked(uint id, const QString &actionKey)
{
    if (actionKey != u"default")
        return;
    const auto it = m_tracked.constFind(id);
    if (it == m_tracked.constEnd())
        return;
    // A copy, so that the receiver gets intact info even if the table changes while the signal is
    // being handled.
    const UserInfo info = *it;
    Q_EMIT opened(info);
}

void DesktopNotifications::onClosed(uint id, uint)
{
    m_tracked.remove(id);
}

void DesktopNotifications::serverGone()
{
    // A new server numbers its notifications afresh; old ids must not route its clicks.
    m_tracked.clear();
    // With no answer on record, the next notify() probes again and learns the capabilities of the
    // new server.
    m_available.reset();
}

} // namespace Pelorin

#include "moc_DesktopNotifications.cpp"
