#pragma once
// The desktop's notification server (org.freedesktop.Notifications) over D-Bus.
//
// probe() asks for the server's capabilities without waiting; notifications posted before the
// answer wait for it and are dropped when no server answers. A notification carries the "default"
// action when the server lists "actions"; its id is remembered with the caller's user info until
// the server reports it closed, and a click on it (ActionInvoked with "default") hands that user
// info back through opened(). Clicks on ids we did not post (other applications') are ignored.
// Bodies are escaped when the server renders markup, since they carry text from runner events.
//
// Main thread. Every call is asynchronous and bounded by callTimeoutMs, so a server that never
// answers cannot stall the application.
#include <QDBusConnection>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <optional>

namespace Pelorin {

class DesktopNotifications : public QObject
{
    Q_OBJECT
public:
    static constexpr int callTimeoutMs = 5000;
    static QString serviceName() { return QStringLiteral("org.freedesktop.Notifications"); }

    using UserInfo = QMap<QString, QString>;

    explicit DesktopNotifications(
        QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    // Calls that get no answer within this time fail (tests shorten it).
    void setCallTimeout(int ms) { m_timeoutMs = ms; }

    // Asks the server for its capabilities; the answer comes through probed().
    void probe();
    // Whether the last probe was answered; nothing before the first answer.
    std::optional<bool> isAvailable() const { return m_available; }
    QStringList capabilities() const { return m_capabilities; }

    // Posts one notification; a failure is not reported.
    void notify(const QString &title, const QString &body, const UserInfo &userInfo);
    // Notifications on screen whose click we can still route.
    qsizetype trackedCount() const { return m_tracked.size(); }

Q_SIGNALS:
    void probed(bool available);
    // The user clicked a notification we posted with this user info.
    void opened(const Pelorin::DesktopNotifications::UserInfo &userInfo);
    // A posted notification got its server id (for tests and logs).
    void posted(uint id);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);
    void onClosed(uint id, uint reason);

private:
    struct Pending
    {
        QString title;
        QString body;
        UserInfo userInfo;
    };
    void send(const Pending &notification);
    void serverGone();

    QDBusConnection m_bus;
    int m_timeoutMs = callTimeoutMs;
    std::optional<bool> m_available;
    bool m_probing = false;
    QStringList m_capabilities;
    QList<Pending> m_waiting;
    QHash<uint, UserInfo> m_tracked;
};

} // namespace Pelorin
