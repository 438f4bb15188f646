// Runner output throughput: lines from a child process through the output readers into the ring,
// against `cat` of the same bytes into a pipe read by a plain loop, in the same run. Rates are per
// wall-clock second. The client path also records the main thread's CPU time per 100 MiB, its
// longest single step (one event handled, as the application object sees it: taking a batch, cutting
// it into lines and adding them to the ring) and the worst lateness of a 1 ms timer on the main
// thread while the child floods 100 MiB.
//
//   bench_runner_output --benchmark_counters_tabular=true
#include "BenchMode.h"
#include "Runner/LogBuffer.h"
#include "Runner/RunnerProcess.h"
#include "RunnerOutputBench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Pelorin;

namespace {

constexpr qint64 FloodBytes = 100LL * 1024 * 1024;

struct Input
{
    QTemporaryDir dir;
    QString path;
    qint64 lines = 0;

    Input()
    {
        path = dir.filePath(QStringLiteral("flood.txt"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QByteArray block;
        qint64 blockLines = 0;
        while (block.size() < 1024 * 1024) {
            block += Bench::runnerLine(blockLines, u" (workflow wf_0123456789)\n").toUtf8();
            ++blockLines;
        }
        for (qint64 written = 0; written < FloodBytes; written += block.size()) {
            file.write(block);
            lines += blockLines;
        }
    }
};

Input &input()
{
    static Input in;
    return in;
}

using StepTimingApp = Bench::StepTimingApp<QCoreApplication>;

StepTimingApp &app()
{
    return StepTimingApp::instance();
}

double threadCpuMs()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Reference: cat writes the file into a pipe; a plain loop reads it and counts line feeds.
qint64 referenceRun()
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const QByteArray path = input().path.toLocal8Bit();
    char *argv[] = { const_cast<char *>("cat"), const_cast<char *>(path.constData()), nullptr };
    pid_t pid;
    posix_spawn(&pid, "/bin/cat", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::vector<char> buffer(64 * 1024);
    qint64 lines = 0;
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer.data(), buffer.size());
        if (n <= 0)
            break;
        const char *p = buffer.data(), *end = buffer.data() + n;
        while ((p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p))))) {
            ++lines;
            ++p;
        }
    }
    ::close(fds[0]);
    int status;
    ::waitpid(pid, &status, 0);
    return lines;
}

struct ClientResult
{
    qint64 lines = 0;
    double maxStepMs = 0;
    double maxTimerLatenessMs = 0;
    double mainCpuMs = 0;
};

// The client path: RunnerProcess readers, batches to the main thread, LogBuffer.
ClientResult clientRun()
{
    ClientResult result;
    const double cpuAtStart = threadCpuMs();
    LogBuffer ring;
    QEventLoop loop;
    auto process = RunnerProcess::spawn(
        QStringLiteral("/bin/cat"), { input().path }, {}, {},
        [&](std::span<const OutputLine> lines) {
            ring.append(lines);
            result.lines += qint64(lines.size());
        },
        [&](int, bool) { loop.quit(); });
    if (!process)
        return result;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        result.maxTimerLatenessMs = std::max(result.maxTimerLatenessMs, sinceTick.nsecsElapsed() / 1e6 - 1.0);
        sinceTick.restart();
    });
    ticker.start(1);
    app().maxStepMs = 0;
    app().recording = true;
    loop.exec();
    app().recording = false;
    process->reset();
    result.maxStepMs = app().maxStepMs;
    result.mainCpuMs = threadCpuMs() - cpuAtStart;
    return result;
}

void BM_ReferenceCatPlainLoop(benchmark::State &state)
{
    qint64 lines = 0;
    for (auto _ : state)
        lines += referenceRun();
    state.SetItemsProcessed(lines);
    state.SetBytesProcessed(int64_t(state.iterations()) * FloodBytes);
}

void BM_ClientReadersIntoLogBuffer(benchmark::State &state)
{
    qint64 lines = 0;
    double maxStep = 0, maxLateness = 0, mainCpu = 0;
    for (auto _ : state) {
        const auto result = clientRun();
        lines += result.lines;
        maxStep = std::max(maxStep, result.maxStepMs);
        maxLateness = std::max(maxLateness, result.maxTimerLatenessMs);
        mainCpu += result.mainCpuMs;
    }
    state.SetItemsProcessed(lines);
    state.SetBytesProcessed(int64_t(state.iterations()) * FloodBytes);
    state.counters["max_step_ms"] = maxStep;
    state.counters["max_timer_late_ms"] = maxLateness;
    state.counters["main_cpu_ms"] = mainCpu / double(state.iterations()); // per run of 100 MiB
    state.counters["lines_ok"] = lines == qint64(state.iterations()) * input().lines ? 1 : 0;
}

// Both paths back to back in each iteration: the client's time over the reference's.
void BM_ClientOverReferenceRatio(benchmark::State &state)
{
    double client = 0, reference = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        referenceRun();
        reference += timer.nsecsElapsed();
        timer.restart();
        clientRun();
        client += timer.nsecsElapsed();
    }
    state.counters["ratio"] = client / reference;
}

} // namespace

BENCHMARK(BM_ReferenceCatPlainLoop)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Bench::iterations(3))
    ->UseRealTime();
BENCHMARK(BM_ClientReadersIntoLogBuffer)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Bench::iterations(3))
    ->UseRealTime();
BENCHMARK(BM_ClientOverReferenceRatio)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(3));

int main(int argc, char **argv)
{
    StepTimingApp app(argc, argv);
    input();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
