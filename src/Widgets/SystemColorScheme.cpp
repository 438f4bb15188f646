/*
 * Starts from the platform theme's guess, then asks the portal over D-Bus without blocking. The
 * answer to that read and each later SettingChanged signal pass through darkFromReply() into
 * setDark(), which emits changed() only on a real flip. The first read ends in settled(), emitted
 * once, whether it brought a value, an error or a time-out; the guess stands when no readable
 * value came.
 */
#include "Widgets/SystemColorScheme.h"

#include "Shared/Log.h"
#include "Widgets/Theme.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace Pelorin {

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

} // namespace

SystemColorScheme::SystemColorScheme(QDBusConnection bus, std::chrono::milliseconds timeout, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_timeout(timeout)
    , m_dark(Theme::platformPrefersDark())
{
    if (!m_bus.isConnected()) {
        m_settled = true;
        return;
    }
    // QtDBus finds the slot's parameter types by name, and QDBusVariant's name is only known once
    // its meta type has been used: until then (the first scheme of a process, before any variant
    // reply) the connect fails without a word and live changes are never heard.
    qRegisterMetaType<QDBusVariant>();
    // Subscribed before the read is sent, so a change made while the reply is on its way is heard
    // too.
    if (!m_bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
            SLOT(onSettingChanged(QString, QString, QDBusVariant))))
        Log::ui().error(
            QStringLiteral("Colour scheme changes cannot be followed: no SettingChanged subscription"));
    read(QStringLiteral("ReadOne"));
}

std::optional<bool> SystemColorScheme::darkFromReply(const QVariant &value)
{
    // Each pass takes off one layer, four at most: a variant holding a variant holding 1 takes two
    // passes, stops at the third and gives true. Null means the type was unreadable, which callers
    // take as no change; 0 and 2 are readable and give false.
    QVariant v = value;
    // Read wraps the value in one more variant; a D-Bus variant may also arrive as an argument.
    for (int depth = 0; depth < 4; ++depth) {
        if (v.canConvert<QDBusVariant>() && v.metaType() == QMetaType::fromType<QDBusVariant>()) {
            v = v.value<QDBusVariant>().variant();
            continue;
        }
        if (v.metaType() == QMetaType::fromType<QDBusArgument>()) {
            const auto arg = v.value<QDBusArgument>();
            if (arg.currentType() != QDBusArgument::VariantType)
                return std::nullopt;
            QDBusVariant inner;
            arg >> inner;
            v = inner.variant();
            continue;
        }
        break;
    }
    switch (v.metaType().id()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::ULongLong:
    case QMetaType::LongLong:
        return v.toLongLong() == 1;
    default:
        return std::nullopt;
    }
}

void SystemColorScheme::read(const QString &method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call << appearanceNamespace << colorSchemeKey;
    // The watcher is a child of this object, so destroying the scheme with a call pending drops
    // the reply.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, int(m_timeout.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, method] {
        watcher->deleteLater();
        readReply(watcher->reply(), method);
    });
}

void SystemColorScheme::readReply(const QDBusMessage &reply, const QString &method)
{
    // Only ReadOne falls back, so a portal knowing neither method cannot cause a loop. The second
    // call has a time-out of its own, and nothing is settled until it ends.
    if (reply.type() == QDBusMessage::ErrorMessage && method == u"ReadOne"
        && reply.errorName() == u"org.freedesktop.DBus.Error.UnknownMethod") {
        read(QStringLiteral("Read")); // version 1 of the portal
        return;
    }
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        m_answered = true;
        // Runs before settled() is emitted, so a listener to that signal finds isDark() up to
        // date.
        if (const auto dark = darkFromReply(reply.arguments().constFirst()))
            setDark(*dark);
    }
    if (!m_settled) {
        m_settled = true;
        Q_EMIT settled();
    }
}

void SystemColorScheme::onSettingChanged(const QString &ns, const QString &key, const QDBusVariant &value)
{
    // The portal sends this signal for its other settings as well.
    if (ns != appearanceNamespace || key != colorSchemeKey)
        return;
    m_answered = true;
    if (const auto dark = darkFromReply(value.variant()))
        setDark(*dark);
}

void SystemColorScheme::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    // Stored before the signal, so a slot that calls isDark() reads the new value.
    m_dark = dark;
    Q_EMIT changed(dark);
}

} // namespace Pelorin

#include "moc_SystemColorScheme.cpp"
