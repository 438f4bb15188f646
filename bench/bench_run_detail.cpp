// The run detail page under a burst: a run of 5,000 steps loaded from the fake runner, then 20,000
// step events (started, completed, failed; known and new step indexes) through the real EventStream
// into the page with the Timeline tab shown offscreen (a second case with the Events tab), against
// the same burst through the stream to one subscriber that only counts. The fake runner serves on
// the main thread, so both cases carry its socket work; the page's reloads after a burst the
// subscription dropped from are counted apart. The longest main-thread step of all iterations is
// reported.
//
//   bench_run_detail --benchmark_counters_tabular=true
#include "BenchMode.h"
#include "FakeServer.h"
#include "ManualClock.h"
#include "RunDetail/RunDetailView.h"
#include "RunDetail/RunRefreshPacer.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerSupervisor.h"
#include "RunnerOutputBench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Pelorin;

namespace {

constexpr int benchSteps = 5'000;
constexpr int benchEvents = 20'000;

using StepTimingApp = Bench::StepTimingApp<QApplication>;

struct BenchRunner
{
    Test::FakeServer server;
    QTemporaryDir home;
    std::unique_ptr<RunnerSupervisor> supervisor;
    RunnerAuth auth;
    Test::ManualClock clock;
    std::unique_ptr<EventStream> stream;

    BenchRunner()
    {
        server.listen();
        qputenv("PELORIN_HOME", QFile::encodeName(home.path()));
        RunnerSupervisor::Dependencies dependencies;
        dependencies.defaultPort = server.port();
        supervisor = std::make_unique<RunnerSupervisor>(dependencies);
        auth.tokenBox()->setValue(QStringLiteral("t"));
        auth.setState(RunnerAuth::State::signedIn(QStringLiteral("ada")));
        QByteArray timeline = "{\"timeline\":[";
        for (int i = 0; i < benchSteps; ++i)
            timeline += (i ? "," : "")
                + QStringLiteral(R"({"stepIndex":%1,"stepType":"click","status":"completed",)"
                                 R"("startedAt":"2026-01-01T00:00:%2Z","durationMs":120})")
                      .arg(i)
                      .arg(i % 60, 2, 10, QChar(u'0'))
                      .toUtf8();
        timeline += "]}";
        server.route("GET", "/api/runs/r1/timeline", Test::FakeResponse::json(timeline));
        server.route("GET", "/api/runs/r1",
            Test::FakeResponse::json(
                R"({"id":"r1","status":"running","startedAt":"2026-01-01T00:00:00Z","totalSteps":6000})"));
        server.route("GET", "/api/runs/r1/events", Test::FakeResponse::json(R"({"events":[]})"));
        server.acceptWebSockets(QStringLiteral("/events"));
        stream = std::make_unique<EventStream>(clock);
        stream->connect(supervisor->endpoint());
        Bench::waitFor(
            "the event stream to connect", [&] { return stream->state() == EventStream::State::connected; });
    }

    void burst()
    {
        static const char *types[] = { "step_started", "step_completed", "step_failed" };
        for (int i = 0; i < benchEvents; ++i)
            server.sendText(
                QStringLiteral(R"({"type":"event","event":{"type":"%1","runId":"r1","stepIndex":%2,)"
                               R"("payload":{"durationMs":10}}})")
                    .arg(QLatin1StringView(types[i % 3]))
                    .arg((i * 7) % (benchSteps + 1000)));
    }

    void waitForEvents(qint64 target)
    {
        Bench::waitFor("every event of the burst", [&] { return stream->eventCount() >= target; });
        // Let the subscribers drain what they hold.
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
    }
};

void benchPage(benchmark::State &state, RunDetailTab tab)
{
    BenchRunner runner;
    double reloads = 0;
    double maxStepMs = 0; // over every iteration, not the last one's
    for (auto _ : state) {
        state.PauseTiming();
        RunDetailView view({ .runner = { *runner.supervisor, runner.auth }, .events = *runner.stream },
            { [](const QUrl &) {}, [](const QString &) {} }, QStringLiteral("r1"), false);
        view.resize(1200, 900);
        view.show();
        Bench::waitFor("the run and every step of its timeline", [&] {
            return view.model().state().kind == LoadState::Kind::Loaded
                && view.model().steps().size() >= benchSteps;
        });
        view.model().setTab(tab);
        // The page settles first: its paced redraws after the load, and the window growing to the
        // minimum height the tab's layout asks for, are not the burst's.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 3 * RunRefreshPacer::spacing.count())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        int loads = 0;
        QObject::connect(&view.model(), &RunDetailModel::loadStarted, [&loads] { ++loads; });
        const qint64 target = runner.stream->eventCount() + benchEvents;
        StepTimingApp::instance().maxStepMs = 0;
        StepTimingApp::instance().recording = true;
        state.ResumeTiming();
        runner.burst();
        runner.waitForEvents(target);
        Bench::waitFor("the run to load again after the burst",
            [&] { return view.model().state().kind == LoadState::Kind::Loaded; });
        state.PauseTiming();
        StepTimingApp::instance().recording = false;
        reloads += loads;
        maxStepMs = std::max(maxStepMs, StepTimingApp::instance().maxStepMs);
        state.ResumeTiming();
    }
    state.counters["maxStepMs"] = maxStepMs;
    state.counters["resyncReloads"] = reloads / double(state.iterations());
}

void BM_TimelineTab(benchmark::State &state)
{
    benchPage(state, RunDetailTab::Timeline);
}

void BM_EventsTab(benchmark::State &state)
{
    benchPage(state, RunDetailTab::Events);
}

void BM_CountingSubscriber(benchmark::State &state)
{
    BenchRunner runner;
    double maxStepMs = 0;
    for (auto _ : state) {
        auto subscription = runner.stream->events();
        qint64 counted = 0;
        QObject::connect(runner.stream.get(), &EventStream::eventReceived, [&counted] { ++counted; });
        const qint64 target = runner.stream->eventCount() + benchEvents;
        StepTimingApp::instance().maxStepMs = 0;
        StepTimingApp::instance().recording = true;
        runner.burst();
        runner.waitForEvents(target);
        while (subscription.tryNext())
            ++counted;
        StepTimingApp::instance().recording = false;
        maxStepMs = std::max(maxStepMs, StepTimingApp::instance().maxStepMs);
        benchmark::DoNotOptimize(counted);
    }
    state.counters["maxStepMs"] = maxStepMs;
}

BENCHMARK(BM_CountingSubscriber)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(3));
BENCHMARK(BM_TimelineTab)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(3));
BENCHMARK(BM_EventsTab)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(3));

} // namespace

int main(int argc, char **argv)
{
    return Pelorin::Bench::runViewBenchmarks<StepTimingApp>(argc, argv);
}
