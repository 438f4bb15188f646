/*
 * Passes notifications to the desktop service or to an installed function, and turns an opened one
 * into a pending route. The service's answers come back through signals to setAuthorized() and
 * opened(), and state changes are signalled only when the value differs.
 */
#include "AppModel/Notifier.h"

#include "Shared/AssignIfChanged.h"

namespace Pelorin {

void Notifier::setService(DesktopNotifications *service)
{
    // Without this the old service would go on reporting here, and setting the same service twice
    // would handle each signal twice.
    if (m_service)
        disconnect(m_service, nullptr, this, nullptr);
    m_service = service;
    if (!service)
        return;
    connect(service, &DesktopNotifications::probed, this, &Notifier::setAuthorized);
    connect(service, &DesktopNotifications::opened, this, &Notifier::opened);
}

void Notifier::requestAuthorization()
{
    // An installed function wins over the service and answers at once; probe() answers later
    // through probed.
    if (askAuthorization)
        setAuthorized(askAuthorization());
    else if (m_service)
        m_service->probe();
    else
        setAuthorized(false);
}

void Notifier::setAuthorized(bool authorized)
{
    if (assignIfChanged(m_authorized, authorized))
        Q_EMIT authorizedChanged();
}

void Notifier::post(const Notification &notification)
{
    if (deliver)
        deliver(notification);
    else if (m_service)
        m_service->notify(notification.title, notification.body, notification.userInfo);
}

void Notifier::setPendingRoute(std::optional<NotificationRoute> route)
{
    if (assignIfChanged(m_pendingRoute, std::move(route)))
        Q_EMIT pendingRouteChanged();
}

void Notifier::opened(const QMap<QString, QString> &userInfo)
{
    // A notice without a run (a desktop approval) still clears what was pending.
    setPendingRoute(NotificationRoute::fromEncoded(userInfo));
    if (onOpen)
        onOpen();
}

} // namespace Pelorin

#include "moc_Notifier.cpp"
