#include "Platform/SingleInstance.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelorin"));
    QApplication::setOrganizationDomain(QStringLiteral("pelorin.ai"));
    QApplication::setDesktopFileName(QStringLiteral("pelorin"));

    // A launch by the scheme handler hands its pelorin: URL to the running instance and ends here.
    Pelorin::SingleInstance instance;
    if (instance.start(app.arguments()) == Pelorin::SingleInstance::Role::Forwarded)
        return 0;
    return 0;
}
