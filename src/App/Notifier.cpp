/*
 * Holds the notification permission and a pending route, and hands the outside work to callbacks.
 */
#include "App/Notifier.h"

namespace Pelorin {

void Notifier::requestAuthorization()
{
    // An unset callback counts as a refusal.
    const bool answer = askAuthorization && askAuthorization();
    if (answer == m_authorized)
        return;
    m_authorized = answer;
    Q_EMIT authorizedChanged();
}

void Notifier::post(const Notification &notification)
{
    if (deliver)
        deliver(notification);
}

void Notifier::setPendingRoute(std::optional<NotificationRoute> route)
{
    if (m_pendingRoute == route)
        return;
    m_pendingRoute = std::move(route);
    Q_EMIT pendingRouteChanged();
}

void Notifier::opened(const QMap<QString, QString> &userInfo)
{
    // Set before onOpen runs, so the callback can already read it; undecodable data keeps the
    // earlier route.
    if (auto route = NotificationRoute::fromEncoded(userInfo))
        setPendingRoute(std::move(route));
    if (onOpen)
        onOpen();
}

} // namespace Pelorin
