#pragma once
// Which colour scheme the desktop prefers, from the settings portal (org.freedesktop.appearance
// color-scheme: 1 dark, anything else light), followed live through SettingChanged. Without a
// portal, or without an answer within `timeout`, the guess is the platform theme's window colour.
//
// isDark() is the guess until the portal answers; `changed` fires whenever the preference flips.
// Main thread.
#include <QDBusConnection>
#include <QObject>
#include <chrono>

class QDBusMessage;
class QDBusVariant;

namespace Pelorin {

class SystemColorScheme : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultTimeout { 700 };

    explicit SystemColorScheme(QDBusConnection bus = QDBusConnection::sessionBus(),
        std::chrono::milliseconds timeout = defaultTimeout, QObject *parent = nullptr);

    bool isDark() const { return m_dark; }
    // True once the portal answered (or said it has no such setting); false while waiting or without portal.
    bool portalAnswered() const { return m_answered; }

    // Reads a portal value: 1 means dark. Variants nested in variants (the old Read) are unwrapped.
    static std::optional<bool> darkFromReply(const QVariant &value);

Q_SIGNALS:
    void changed(bool dark);
    void settled(); // the first answer, a failure or the time-out

private Q_SLOTS:
    void onSettingChanged(const QString &ns, const QString &key, const QDBusVariant &value);

private:
    void read(const QString &method);
    void readReply(const QDBusMessage &reply, const QString &method);
    void setDark(bool dark);

    QDBusConnection m_bus;
    std::chrono::milliseconds m_timeout;
    bool m_dark = false;
    bool m_answered = false;
    bool m_settled = false;
};

} // namespace Pelorin
