#pragma once
// Local user notifications as the application model uses them: post one, hear which was opened.
// Notifications go to the desktop's notification server (setService, installed by the shell);
// tests install `deliver` and `askAuthorization` in its place. Without either, posting does
// nothing. Main thread.
#include "AppModel/NotificationRoute.h"
#include "Platform/DesktopNotifications.h"
#include "Shared/UserDefaults.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace Pelorin {

class Notifier : public QObject
{
    Q_OBJECT
public:
    static inline const Setting<bool> notificationsEnabledSetting { "notificationsEnabled", true };

    // The most of a text from outside a notification's body shows: a desktop notification shows a
    // few lines, and the whole text stays with the run it names.
    static constexpr qsizetype bodyLimit = 400;
    static constexpr qsizetype bodyLines = 6;

    struct Notification
    {
        QString title;
        QString body;
        QMap<QString, QString> userInfo; // NotificationRoute::encoded(), or empty
    };

    using QObject::QObject;

    // The "notificationsEnabled" switch: true when absent or not a boolean.
    static bool enabled(const UserDefaults &defaults) { return defaults.get(notificationsEnabledSetting); }

    // The desktop's notification server; the notifier does not own it.
    void setService(DesktopNotifications *service);

    // Asks the desktop whether notifications may be shown; the answer lands in authorized() (with
    // the server: whether it answers, later).
    void requestAuthorization();
    bool authorized() const { return m_authorized; }

    // Shows a notification at once; a failure to deliver is not observed.
    void post(const Notification &notification);
    std::function<void(const Notification &)> deliver;
    std::function<bool()> askAuthorization;

    // Called each time the user opens one of our notifications, after pendingRoute was set.
    std::function<void()> onOpen;
    // The run a tapped notification (or a link) asks the main window to open.
    const std::optional<NotificationRoute> &pendingRoute() const { return m_pendingRoute; }
    void setPendingRoute(std::optional<NotificationRoute> route);
    // The user opened a notification carrying `userInfo`: the route it names (none included)
    // becomes pending, then onOpen runs.
    void opened(const QMap<QString, QString> &userInfo);

Q_SIGNALS:
    void pendingRouteChanged();
    void authorizedChanged();

private:
    void setAuthorized(bool authorized);

    QPointer<DesktopNotifications> m_service;
    std::optional<NotificationRoute> m_pendingRoute;
    bool m_authorized = false;
};

} // namespace Pelorin
