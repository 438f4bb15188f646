// A stand-in for the desktop's settings portal on the session bus, for the colour scheme tests.
//   pelorin-fake-portal [--version1] [--silent] [--value <u>|--string <text>]
// --version1 answers only Read (a variant inside a variant), as Debian 12's portal does; --silent
// never answers; --string answers a value of the wrong type. "ready" on stdout once the name is
// owned; each line "set <u>" on stdin emits SettingChanged with that value.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSocketNotifier>
#include <QTextStream>
#include <cstdio>
#include <unistd.h>

namespace {

const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

class Portal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    bool version1 = false;
    bool silent = false;
    QVariant value = QVariant::fromValue(0u);

public Q_SLOTS:
    void ReadOne(const QString &, const QString &, const QDBusMessage &message)
    {
        if (version1) {
            reply(message, message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("no ReadOne")));
            return;
        }
        answer(message, QVariant::fromValue(QDBusVariant(value)));
    }
    void Read(const QString &, const QString &, const QDBusMessage &message)
    {
        answer(message, QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(value)))));
    }

private:
    void answer(const QDBusMessage &message, const QVariant &result)
    {
        if (silent) {
            message.setDelayedReply(true);
            return;
        }
        reply(message, message.createReply(result));
    }
    void reply(const QDBusMessage &message, const QDBusMessage &answer)
    {
        message.setDelayedReply(true);
        QDBusConnection::sessionBus().send(answer);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    Portal portal;
    portal.version1 = args.contains(QStringLiteral("--version1"));
    portal.silent = args.contains(QStringLiteral("--silent"));
    if (const qsizetype at = args.indexOf(QStringLiteral("--value")); at > 0 && at + 1 < args.size())
        portal.value = QVariant::fromValue(args.at(at + 1).toUInt());
    if (const qsizetype at = args.indexOf(QStringLiteral("--string")); at > 0 && at + 1 < args.size())
        portal.value = args.at(at + 1);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(path, &portal, QDBusConnection::ExportAllSlots)
        || !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "fake portal: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char line[64];
        const ssize_t n = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (n <= 0) {
            app.quit();
            return;
        }
        line[n] = 0;
        unsigned value = 0;
        if (std::sscanf(line, "set %u", &value) == 1) {
            QDBusMessage signal
                = QDBusMessage::createSignal(path, interface, QStringLiteral("SettingChanged"));
            signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
                   << QVariant::fromValue(QDBusVariant(QVariant::fromValue(value)));
            bus.send(signal);
        }
    });
    return app.exec();
}

#include "main.moc"
