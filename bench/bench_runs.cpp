// The Runs page's keystroke path on a runner holding 10,000 runs that answers every search with
// all of them at once (as a runner ignoring "limit" would): the search text changes, the typing
// pause runs out on a manual clock, the reply becomes WorkflowRuns, and the table, the board, the
// selection and the subtitle are updated and laid out. The fake runner serves from a thread of its
// own, so the figures are the page's main-thread work alone. Reference in the same run: a
// std::stable_sort of the same 10,000 runs by their start.
//
//   bench_runs --benchmark_counters_tabular=true
//   BENCH_RUNS_WHO=1 bench_runs        # also names each new longest step (receiver, event type)
#include "BenchMode.h"
#include "FakeServer.h"
#include "ManualClock.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerSupervisor.h"
#include "RunnerOutputBench.h"
#include "Runs/RunsHistoryView.h"
#include "RunsReply.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <ctime>

using namespace Pelorin;

namespace {

constexpr int RunCount = 10'000;

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Times every event the main thread handles, in wall time and in the thread's own CPU time (the
// machine is shared: wall time also counts the time the thread waited for a core).
class StepTimingApp : public QApplication
{
public:
    using QApplication::QApplication;
    static StepTimingApp &instance() { return *static_cast<StepTimingApp *>(QCoreApplication::instance()); }

    bool notify(QObject *receiver, QEvent *event) override
    {
        // Qt calls this from every thread: only the main thread's steps count (the network
        // thread's socket reads and the decoding pool's work are not the page's).
        if (!recording || depth > 0 || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        ++depth;
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadCpuMs();
        const bool result = QApplication::notify(receiver, event);
        maxStepMs = std::max(maxStepMs, timer.nsecsElapsed() / 1e6);
        const double spent = threadCpuMs() - cpu;
        if (spent > maxStepCpuMs && qEnvironmentVariableIsSet("BENCH_RUNS_WHO"))
            fprintf(stderr, "step %.1f ms: %s event %d\n", spent, receiver->metaObject()->className(),
                int(event->type()));
        maxStepCpuMs = std::max(maxStepCpuMs, spent);
        --depth;
        return result;
    }

    bool recording = false;
    int depth = 0;
    double maxStepMs = 0;
    double maxStepCpuMs = 0;
};

// The page over a fake runner that serves from its own thread.
struct Page
{
    QThread serverThread;
    QObject worker; // lives in serverThread: what runs there is invoked on it
    Test::FakeServer *server = nullptr;
    quint16 port = 0;
    Test::ManualClock clock;
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<RunnerSupervisor> supervisor;
    RunnerAuth auth;
    EventStream events;
    std::unique_ptr<RunsHistoryModel> model;
    std::unique_ptr<RunsHistoryView> view;
    int replies = 0;

    Page()
    {
        serverThread.start();
        worker.moveToThread(&serverThread);
        const QByteArray body = Bench::runsReply(RunCount);
        QMetaObject::invokeMethod(
            &worker,
            [this, body] {
                server = new Test::FakeServer;
                server->route("GET", "/api/runs", Test::FakeResponse::json(body));
                server->route(
                    "GET", "/api/workflow-definitions", Test::FakeResponse::json(R"({"definitions":[]})"));
                server->listen();
                port = server->port();
            },
            Qt::BlockingQueuedConnection);
        RunnerSupervisor::Dependencies dependencies;
        dependencies.defaultPort = port;
        supervisor = std::make_unique<RunnerSupervisor>(dependencies);
        auth.tokenBox()->setValue(QStringLiteral("session-token"));
        auth.setState(RunnerAuth::State::signedIn(QStringLiteral("bench")));
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.json")));
        model = std::make_unique<RunsHistoryModel>(RunsHistoryModel::Dependencies {
            .runner = { *supervisor, auth }, .events = events, .defaults = *defaults, .clock = clock });
        QObject::connect(model.get(), &RunsHistoryModel::runsChanged, [this] { ++replies; });
        view = std::make_unique<RunsHistoryView>(*model, RunsPageFactories {});
        view->resize(1200, 800);
        view->show();
        waitForReply(1);
    }

    ~Page()
    {
        view.reset();
        model.reset();
        QMetaObject::invokeMethod(
            &worker, [s = server] { delete s; }, Qt::BlockingQueuedConnection);
        serverThread.quit();
        serverThread.wait();
    }

    void waitForReply(int count)
    {
        // Waits without spinning, so the thread's CPU time is the page's work.
        Bench::waitFor(
            "every reply and a loaded list",
            [&] { return replies >= count && model->state().kind == LoadState::Kind::Loaded; },
            [] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); });
        // Layout and paint of what changed.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
};

void BM_KeystrokeToUpdatedPage(benchmark::State &state)
{
    Page page;
    auto &app = StepTimingApp::instance();
    double pathMs = 0;
    double maxStep = 0;
    double maxStepCpu = 0;
    int n = 0;
    for (auto _ : state) {
        app.maxStepMs = 0;
        app.maxStepCpuMs = 0;
        app.recording = true;
        const double before = threadCpuMs();
        page.model->setSearchText(QStringLiteral("workflow ") + QString::number(n));
        QElapsedTimer pause;
        pause.start();
        const double pauseCpu = threadCpuMs();
        page.clock.advance(RunsHistoryModel::searchPause.count());
        const double pauseStep = pause.nsecsElapsed() / 1e6;
        maxStepCpu = std::max(maxStepCpu, threadCpuMs() - pauseCpu);
        page.waitForReply(page.replies + 1);
        pathMs += threadCpuMs() - before;
        app.recording = false;
        maxStep = std::max({ maxStep, app.maxStepMs, pauseStep });
        maxStepCpu = std::max(maxStepCpu, app.maxStepCpuMs);
        ++n;
        if (page.model->runs().size() != RunCount)
            state.SkipWithError("the page did not list every run");
    }
    state.counters["path_main_thread_ms"] = pathMs / n;
    state.counters["max_step_ms"] = maxStep;
    state.counters["max_step_cpu_ms"] = maxStepCpu;

    // The reference: the same runs, sorted by start.
    const QList<WorkflowRun> runs = page.model->runs();
    double sortMs = 0;
    constexpr int SortRounds = 20;
    for (int i = 0; i < SortRounds; ++i) {
        QList<WorkflowRun> copy = runs;
        copy.detach();
        const double before = threadCpuMs();
        std::stable_sort(copy.begin(), copy.end(), [](const WorkflowRun &a, const WorkflowRun &b) {
            return a.startedSortKey() < b.startedSortKey();
        });
        sortMs += threadCpuMs() - before;
        benchmark::DoNotOptimize(copy);
    }
    state.counters["reference_sort_ms"] = sortMs / SortRounds;
    state.counters["ratio"] = (pathMs / n) / (sortMs / SortRounds);
}

} // namespace

BENCHMARK(BM_KeystrokeToUpdatedPage)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(10));

int main(int argc, char **argv)
{
    return Pelorin::Bench::runViewBenchmarks<StepTimingApp>(argc, argv);
}
