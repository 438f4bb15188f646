/*
 * Asks the file manager over the session bus to show the file, and runs the fallback at once
 * without a bus connection, or later if the call fails or gets no reply within five seconds.
 */
#include "Platform/FileReveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QUrl>

namespace Pelorin {

void revealFile(const QString &path, std::function<void()> fallback)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (fallback)
            fallback();
        return;
    }
    auto message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    message << QStringList { QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) } << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
        [fallback = std::move(fallback)](QDBusPendingCallWatcher *call) {
            call->deleteLater();
            if (call->isError() && fallback)
                fallback();
        });
}

} // namespace Pelorin
