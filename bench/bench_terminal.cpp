// The terminal's output path. 50 MB of mixed shell output (SGR colours, cursor moves, scrolling
// lines, some wide characters, titles) goes through TerminalScreen (scrollback, damage, title) and,
// in the same run, the same bytes into a bare libvterm screen with no callbacks; target: within
// 1.5x. Then the same bytes through TerminalSession's output path in 64 KiB frames, with a
// TerminalView repainting offscreen as it scrolls; target: no main-thread step (frame, flush and
// paint) over 16 ms.
#include "Terminal/TerminalSession.h"
#include "Terminal/TerminalView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <vector>
#include <vterm.h>

using namespace Pelorin;

namespace {

constexpr qsizetype totalBytes = 50 * 1000 * 1000;
constexpr qsizetype pieceBytes = 64 * 1024;

QByteArray mixedOutput(qsizetype size)
{
    QByteArray out;
    out.reserve(size + 256);
    for (qint64 line = 0; out.size() < size; ++line) {
        if (line % 7 == 0)
            out += "\033[3" + QByteArray::number(line % 8) + "m";
        if (line % 11 == 0)
            out += "\033[38;5;" + QByteArray::number(line % 256) + "m";
        if (line % 13 == 0)
            out += "\033[38;2;" + QByteArray::number(line % 256) + ";80;160m";
        out += "[worker " + QByteArray::number(line % 8) + "] GET /api/items/" + QByteArray::number(line)
            + " 200 in " + QByteArray::number(line % 97) + " ms";
        if (line % 17 == 0)
            out += " \xe4\xb8\xad\xe6\x96\x87";
        out += "\033[0m\r\n";
        if (line % 29 == 0)
            out += "\033[A\033[2Kprogress " + QByteArray::number(line % 100) + "%\r\n";
        if (line % 1000 == 0)
            out += "\033]2;build " + QByteArray::number(line) + "\007";
    }
    return out;
}

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// The main thread's own CPU time: on a busy machine wall time is mostly waiting for a core.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray bytes = mixedOutput(totalBytes);

    QElapsedTimer timer;
    timer.start();
    double cpuStart = threadCpuMs();
    {
        VTerm *vt = vterm_new(24, 80);
        vterm_set_utf8(vt, 1);
        VTermScreen *screen = vterm_obtain_screen(vt);
        vterm_screen_enable_altscreen(screen, 1);
        vterm_screen_reset(screen, 1);
        for (qsizetype at = 0; at < bytes.size(); at += pieceBytes)
            vterm_input_write(vt, bytes.constData() + at, size_t(std::min(pieceBytes, bytes.size() - at)));
        vterm_free(vt);
    }
    const double bare = seconds(timer);
    const double bareCpu = threadCpuMs() - cpuStart;

    timer.restart();
    cpuStart = threadCpuMs();
    int titles = 0;
    {
        TerminalScreen screen;
        QObject::connect(&screen, &TerminalScreen::titleChanged, [&titles] { ++titles; });
        for (qsizetype at = 0; at < bytes.size(); at += pieceBytes)
            screen.write(QByteArrayView(bytes).sliced(at, std::min(pieceBytes, bytes.size() - at)));
        benchmark::DoNotOptimize(screen.scrollbackCount());
    }
    const double ours = seconds(timer);
    const double oursCpu = threadCpuMs() - cpuStart;
    std::printf("screen: %.2f s for %lld MB, bare libvterm %.2f s: %.2fx (target 1.5x); CPU %.2f s against "
                "%.2f s: %.2fx; %d titles\n",
        ours, qlonglong(totalBytes / 1000000), bare, ours / bare, oursCpu / 1e3, bareCpu / 1e3,
        oursCpu / bareCpu, titles);

    // The session's output path with a view on screen.
    TerminalSession session(std::nullopt, std::nullopt);
    TerminalView view(session.screen());
    view.resize(1000, 600);
    view.show();
    QCoreApplication::processEvents();
    std::vector<double> steps;
    std::vector<double> cpuSteps;
    for (qsizetype at = 0; at < bytes.size(); at += pieceBytes) {
        const QString text
            = QString::fromUtf8(QByteArrayView(bytes).sliced(at, std::min(pieceBytes, bytes.size() - at)));
        const auto json = JSONValue::object(
            { { QStringLiteral("type"), JSONValue("output") },
                { QStringLiteral("data"),
                    text } }).serialize();
        timer.restart();
        const double cpuAt = threadCpuMs();
        session.handleFrame(*json);
        QCoreApplication::processEvents(); // the flush
        view.viewport()->repaint();
        steps.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpuSteps.push_back(threadCpuMs() - cpuAt);
    }
    for (auto *list : { &steps, &cpuSteps }) {
        std::sort(list->begin(), list->end());
        std::printf(
            "session + view, %s: %zu steps, median %.2f ms, p99 %.2f ms, max %.2f ms (target: none over "
            "16 ms)\n",
            list == &steps ? "wall" : "main-thread CPU", list->size(), (*list)[list->size() / 2],
            (*list)[list->size() * 99 / 100], list->back());
    }
    return 0;
}
