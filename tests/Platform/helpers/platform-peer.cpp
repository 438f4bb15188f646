// A second process for the platform tests.
//   platform-peer <arguments...>          start like the application: exit 0 when the arguments
//                                         were handed to a running instance, 3 when none runs
//   platform-peer --keychain <service>    write, then read, the account "probe" and print
//                                         "write=<ok|unavailable|denied|failed> read=<value|none>
//                                         lookup=<value|none|failed>"
//   platform-peer --keychain-steps <service>
//                                         for each line "write <value>" or "read" on standard
//                                         input, write or read the account "probe" and print
//                                         "write=<ok|unavailable|denied|failed>" or
//                                         "read=<value|none|failed>", until standard input closes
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

static QString writeOutcome(const std::expected<void, KeychainError> &written)
{
    if (written)
        return QStringLiteral("ok");
    switch (written.error().kind()) {
    case KeychainError::Kind::Unavailable:
        return QStringLiteral("unavailable");
    case KeychainError::Kind::Denied:
        return QStringLiteral("denied");
    case KeychainError::Kind::Failed:
        break;
    }
    return QStringLiteral("failed");
}

static int probeKeychain(const QString &service)
{
    SecretServiceKeychain keychain(service);
    const auto written
        = QCoro::waitFor(keychain.write(QStringLiteral("probe-value"), QStringLiteral("probe")));
    const auto value = QCoro::waitFor(keychain.read(QStringLiteral("probe")));
    const auto looked = QCoro::waitFor(keychain.lookup(QStringLiteral("probe")));
    const QString lookup = !looked ? QStringLiteral("failed") : looked->value_or(QStringLiteral("none"));
    QTextStream(stdout) << "write=" << writeOutcome(written)
                        << " read=" << value.value_or(QStringLiteral("none")) << " lookup=" << lookup
                        << Qt::endl;
    return 0;
}

// One keychain for the life of the process, as the application keeps its own.
static int keychainSteps(const QString &service)
{
    SecretServiceKeychain keychain(service);
    QTextStream in(stdin);
    QTextStream out(stdout);
    QString line;
    while (in.readLineInto(&line)) {
        if (line.startsWith(QLatin1String("write "))) {
            const auto written = QCoro::waitFor(keychain.write(line.mid(6), QStringLiteral("probe")));
            out << "write=" << writeOutcome(written) << Qt::endl;
        } else if (line == QLatin1String("read")) {
            const auto looked = QCoro::waitFor(keychain.lookup(QStringLiteral("probe")));
            out << "read=" << (!looked ? QStringLiteral("failed") : looked->value_or(QStringLiteral("none")))
                << Qt::endl;
        }
    }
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
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--keychain-steps"))
        return keychainSteps(arguments.at(2));
    if (arguments.size() == 2 && arguments.at(1) == QLatin1String("--hold"))
        return hold(app);
    SingleInstance instance;
    return instance.start(arguments) == SingleInstance::Role::Forwarded ? 0 : 3;
}
