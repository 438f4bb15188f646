#include "App/PelorinMain.h"
#include "Platform/FontconfigWarmup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    Pelorin::FontconfigWarmup::start();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelorin"));
    // Window titles read "Overview — Pelorin" in the title bar and the task switcher.
    QApplication::setApplicationDisplayName(QStringLiteral("Pelorin"));
    QApplication::setOrganizationDomain(QStringLiteral("pelorin.ai"));
    QApplication::setDesktopFileName(QStringLiteral("pelorin"));
    QApplication::setQuitOnLastWindowClosed(false);
    return Pelorin::runPelorin(app);
}
