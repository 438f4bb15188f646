// A process that dies the way the crash recorder must notice: `crash-peer <mode> <folder>` with
// mode segv, abort, clean (records nothing) or hang (blocks its event loop past the watchdog's
// threshold, printing "hang-started <ms>" and "hang-ended <ms>").
#include "Platform/CrashRecorder.h"
#include "Platform/HangWatchdog.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The sanitizers would stop a null store before it faults; the recorder must see the real signal.
[[gnu::noinline, gnu::no_sanitize("address", "undefined")]] void crashHere()
{
    volatile int *volatile nowhere = nullptr;
    *nowhere = 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const char *mode = argv[1];
    if (std::strcmp(mode, "hang") == 0) {
        QCoreApplication app(argc, argv);
        Pelorin::HangWatchdog watchdog;
        watchdog.onHang = [](qint64 silent) {
            std::printf("hang-started %lld\n", static_cast<long long>(silent));
            std::fflush(stdout);
        };
        QObject::connect(&watchdog, &Pelorin::HangWatchdog::hangEnded, &app, [&](qint64 silent) {
            std::printf("hang-ended %lld\n", static_cast<long long>(silent));
            std::fflush(stdout);
            app.quit();
        });
        watchdog.start();
        QTimer::singleShot(50, [] {
            // The loop is blocked by work, not by waiting for anything.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2700);
            while (std::chrono::steady_clock::now() < until) { }
        });
        return app.exec();
    }
    if (!Pelorin::CrashRecorder::install(QString::fromLocal8Bit(argv[2])))
        return 3;
    if (std::strcmp(mode, "segv") == 0)
        crashHere();
    if (std::strcmp(mode, "abort") == 0)
        std::abort();
    Pelorin::CrashRecorder::uninstall();
    return 0;
}
