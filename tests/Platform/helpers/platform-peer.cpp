// A second process for the platform tests.
//   platform-peer <arguments...>          start like the application: exit 0 when the arguments
//                                         were handed to a running instance, 3 when none runs
//   platform-peer --keychain <service>    write, then read, the account "probe" and print
//                                         "write=<ok|unavailable|denied|failed> read=<value|none>
//                                         lookup=<value|none|failed>"
//   platform-peer --hold                  start like the application without a URL and print
//                                         "forwarded", or print "primary", then "activated" for
//                                         each launch handed over, until standard input closes
#include "Platform/SecretServiceKeychain.h"
#include "Platform/SingleInstance.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QSocketNotifier>
#include <QTextStream>

#include <unistd.h>

using namespace Pelorin;

static int probeKeychain(const QString &service)
{
    SecretServiceKeychain keychain(service);
    const auto written
        = QCoro::waitFor(keychain.write(QStringLiteral("probe-value"), QStringLiteral("probe")));
    const auto value = QCoro::waitFor(keychain.read(QStringLiteral("probe")));
    const auto looked = QCoro::waitFor(keychain.lookup(QStringLiteral("probe")));
    const QString lookup = !looked ? QStringLiteral("failed") : looked->value_or(QStringLiteral("none"));
    QString write = QStringLiteral("ok");
    if (!written) {
        switch (written.error().kind()) {
        case KeychainError::Kind::Unavailable:
            write = QStringLiteral("unavailable");
            break;
        case KeychainError::Kind::Denied:
            write = QStringLiteral("denied");
            break;
        case KeychainError::Kind::Failed:
            write = QStringLiteral("failed");
            break;
        }
    }
    QTextStream(stdout) << "write=" << write << " read=" << value.value_or(QStringLiteral("none"))
                        << " lookup=" << lookup << Qt::endl;
    return 0;
}

static int hold(QCoreApplication &app)
{
    SingleInstance instance;
    QTextStream out(stdout);
    if (instance.start({ app.arguments().constFirst() }) == SingleInstance::Role::Forwarded) {
        out << "forwarded" << Qt::endl;
        return 0;
    }
    out << (instance.isListening() ? "primary" : "primary-without-socket") << Qt::endl;
    QObject::connect(
        &instance, &SingleInstance::activationRequested, [&out] { out << "activated" << Qt::endl; });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    return app.exec();
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--keychain"))
        return probeKeychain(arguments.at(2));
    if (arguments.size() == 2 && arguments.at(1) == QLatin1String("--hold"))
        return hold(app);
    SingleInstance instance;
    return instance.start(arguments) == SingleInstance::Role::Forwarded ? 0 : 3;
}
