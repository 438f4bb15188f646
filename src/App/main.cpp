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
    const int status = Pelorin::runPelorin(app);
    // Joined before fontconfig's user, the application, goes: a launch that ends before its
    // first paint may end while the worker still reads.
    Pelorin::FontconfigWarmup::wait();
    return status;
}
