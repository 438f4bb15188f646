#include "App/PelorinMain.h"

#include <QApplication>

#include <dlfcn.h>
#include <thread>

namespace {

// Fontconfig reads its configuration and font cache the first time it is asked, 7-8 ms on the main
// thread once Qt's font database starts, before the first paint. Asked here on a worker, it is done
// or well under way by then. Qt links fontconfig, so this loads nothing that would not be loaded.
void warmFontconfig()
{
    void *library = dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return;
    using Init = int (*)();
    if (const auto init = reinterpret_cast<Init>(dlsym(library, "FcInit")))
        std::thread(init).detach();
}

} // namespace

int main(int argc, char **argv)
{
    warmFontconfig();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelorin"));
    // Window titles read "Overview — Pelorin" in the title bar and the task switcher.
    QApplication::setApplicationDisplayName(QStringLiteral("Pelorin"));
    QApplication::setOrganizationDomain(QStringLiteral("pelorin.ai"));
    QApplication::setDesktopFileName(QStringLiteral("pelorin"));
    QApplication::setQuitOnLastWindowClosed(false);
    return Pelorin::runPelorin(app);
}
