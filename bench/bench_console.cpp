// The console of a running test: a ConsoleTextView holding 400,000 characters (the load-test run
// page's limit) is handed the whole output again with 1 KB more, against a bare QPlainTextEdit of
// the same size appending that 1 KB, in the same run. Targets: the console within 2x of the bare
// append, and no single update over 16 ms. Each update includes the repaint it causes.
#include "BenchMode.h"
#include "Widgets/ConsoleTextView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <vector>

using namespace Pelorin;

namespace {

constexpr int limit = 400000;
constexpr int chunkSize = 1024;
constexpr int updates = 300;

// Output lines of a load test, some of them coloured.
QString outputOf(qsizetype size, qsizetype from = 0)
{
    QString text;
    text.reserve(size + 128);
    for (qsizetype line = from; text.size() < size; ++line) {
        if (line % 10 == 0)
            text += QStringLiteral("\x1b[32mPASS\x1b[0m ");
        text += QStringLiteral("[worker %1] GET /api/items/%2 200 in %3 ms\n")
                    .arg(line % 8)
                    .arg(line)
                    .arg(line % 97);
    }
    text.truncate(size);
    return text;
}

qint64 threadCpuNs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Wall time per update, and the main thread's own CPU time: on a busy machine the worst wall time
// is mostly time spent waiting for a core, which the CPU time leaves out.
struct Timing
{
    qint64 totalNs = 0;
    qint64 worstNs = 0;
    qint64 worstCpuNs = 0;
    std::vector<qint64> samples;
    void add(qint64 ns, qint64 cpuNs)
    {
        totalNs += ns;
        worstNs = std::max(worstNs, ns);
        worstCpuNs = std::max(worstCpuNs, cpuNs);
        samples.push_back(ns);
    }
    double percentileMs(double p)
    {
        std::sort(samples.begin(), samples.end());
        return double(samples.at(std::min(samples.size() - 1, size_t(p * double(samples.size()))))) / 1e6;
    }
};

// Both views in one window of the same size, shown, so every update also lays out and paints.
struct Views
{
    QWidget window;
    ConsoleTextView *console = new ConsoleTextView(&window);
    QPlainTextEdit *bare = new QPlainTextEdit(&window);
    Views()
    {
        window.resize(1600, 800);
        console->setGeometry(0, 0, 800, 800);
        bare->setGeometry(800, 0, 800, 800);
        bare->setReadOnly(true);
        bare->setFont(console->font());
        console->setLimit(limit);
        window.show();
    }
};

void BM_ConsoleAgainstBareAppend(benchmark::State &state)
{
    Views views;
    // A stripped 400,000 characters on screen in both: the raw text holds the escapes too.
    QString raw = outputOf(limit + limit / 10);
    views.console->setText(raw);
    views.bare->setPlainText(views.console->toPlainText());
    QCoreApplication::processEvents();
    const QString chunks = outputOf(qsizetype(chunkSize) * (updates + 1), 1000000);

    Timing console;
    Timing bare;
    QElapsedTimer timer;
    int n = 0;
    for (auto _ : state) {
        if (n == updates) {
            state.SkipWithError("more updates than prepared");
            return;
        }
        const QString chunk = chunks.mid(qsizetype(n) * chunkSize, chunkSize);
        const QString shownChunk
            = QString(chunk).remove(QRegularExpression(QStringLiteral("\x1b\\[[0-9;]*m")));
        raw += chunk;
        ++n;

        qint64 cpu = threadCpuNs();
        timer.start();
        views.console->setText(raw);
        views.console->viewport()->repaint();
        console.add(timer.nsecsElapsed(), threadCpuNs() - cpu);

        cpu = threadCpuNs();
        timer.start();
        QTextCursor cursor(views.bare->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(shownChunk);
        views.bare->verticalScrollBar()->setValue(views.bare->verticalScrollBar()->maximum());
        views.bare->viewport()->repaint();
        bare.add(timer.nsecsElapsed(), threadCpuNs() - cpu);
    }
    state.counters["console_ms"] = double(console.totalNs) / n / 1e6;
    state.counters["bare_ms"] = double(bare.totalNs) / n / 1e6;
    state.counters["console_over_bare"] = double(console.totalNs) / double(bare.totalNs);
    state.counters["console_worst_ms"] = double(console.worstNs) / 1e6;
    state.counters["bare_worst_ms"] = double(bare.worstNs) / 1e6;
    state.counters["console_p99_ms"] = console.percentileMs(0.99);
    state.counters["bare_p99_ms"] = bare.percentileMs(0.99);
    state.counters["console_worst_cpu_ms"] = double(console.worstCpuNs) / 1e6;
    state.counters["bare_worst_cpu_ms"] = double(bare.worstCpuNs) / 1e6;
    state.counters["shown_chars"] = double(views.console->toPlainText().size());
}

BENCHMARK(BM_ConsoleAgainstBareAppend)
    ->Iterations(Bench::iterations(updates))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
