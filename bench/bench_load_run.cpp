// A stress run's page under load: offscreen at 1,200 px, it loads 3,600 samples from the fake
// runner and paints, then takes 600 "stress_test_progress" events (a sample and the elapsed
// seconds each) through the real EventStream, each redrawing the tiles and appending to the three
// charts. The reference in the same run draws the same three charts as plain QCustomPlot graphs
// given the same samples, then appends each of the 600 samples and replots. The longest
// main-thread step of the load and first paint and of the events are reported apart.
//
//   bench_load_run --benchmark_counters_tabular=true
#include "BenchMode.h"
#include "BenchQCustomPlot.h"
#include "Charts/SampleChart.h"
#include "LoadTesting/LoadRunDetailView.h"
#include "LoadTestingFixture.h"
#include "RunnerOutputBench.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace Pelorin;

namespace {

// The loaded samples use indexes 0 to benchSamples - 1 and the events take the next benchEvents
// indexes, so the pushed samples carry on the timestamps without a gap or an overlap.
const int benchSamples = Bench::scale(3'600, 300);
const int benchEvents = Bench::scale(600, 50);
// In Unix seconds, the same instant as startedAt in the run reply below, so sample i falls i
// seconds after the run's start.
constexpr qint64 benchStart = 1'772'366'400;

using StepTimingApp = Bench::StepTimingApp<QApplication>;

// Values depend on i alone, so both benchmarks draw identical data. For i = 10: 310 requests per
// second, latencies 23, 65 and 160, an error rate of 1/300 and 10 connections, which climb to 50
// and stay there. The ranges 20-26, 60-84 and 110-169 keep the three percentiles in order.
QByteArray benchSample(int i)
{
    return "{\"timestamp\":" + QByteArray::number(benchStart + i) + ",\"requestsPerSecond\":"
        + QByteArray::number(300 + (i * 37) % 120) + ",\"latencyP50\":" + QByteArray::number(20 + i % 7)
        + ",\"latencyP95\":" + QByteArray::number(60 + (i * 3) % 25) + ",\"latencyP99\":"
        + QByteArray::number(110 + (i * 11) % 60) + ",\"errorRate\":" + QByteArray::number((i % 9) / 300.0)
        + ",\"activeConnections\":" + QByteArray::number(std::min(50, i)) + "}";
}

QByteArray benchMetrics()
{
    QByteArray list = "{\"metrics\":[";
    for (int i = 0; i < benchSamples; ++i)
        list += (i ? "," : "") + benchSample(i);
    return list + "]}";
}

// Turns the event loop without waiting: a round with nothing pending returns at once. That is
// enough for follow-up work such as queued replots and paints, but a reply from the runner needs
// Bench::waitFor.
void settle(int rounds = 20)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

void BM_LoadRunPage(benchmark::State &state)
{
    Test::LoadTestingFixture runner;
    runner.run = Test::FakeResponse::json(
        R"({"run":{"id":"r1","status":"running","configId":"c","startedAt":"2026-03-01T12:00:00Z"}})");
    runner.metrics = Test::FakeResponse::json(benchMetrics());
    runner.makeReady();
    // Maxima across all iterations, so the counters report the worst step and not an average.
    double loadStepMs = 0;
    double eventStepMs = 0;
    double loadStepCpuMs = 0;
    double eventStepCpuMs = 0;
    for (auto _ : state) {
        // The application object outlives each iteration and keeps its maxima, so they are cleared
        // before recording starts.
        StepTimingApp::instance().maxStepMs = 0;
        StepTimingApp::instance().maxStepCpuMs = 0;
        StepTimingApp::instance().recording = true;
        LoadRunDetailView page(*runner.model, QStringLiteral("r1"));
        page.resize(1200, 900);
        page.show();
        Bench::waitFor("every loaded sample in the charts",
            [&] { return page.charts().last()->pointCount() >= benchSamples; });
        // Still recording, so the paints that follow the arrival of the data count towards the
        // load.
        settle();
        StepTimingApp::instance().recording = false;
        loadStepMs = std::max(loadStepMs, StepTimingApp::instance().maxStepMs);
        loadStepCpuMs = std::max(loadStepCpuMs, StepTimingApp::instance().maxStepCpuMs);
        StepTimingApp::instance().maxStepCpuMs = 0;

        int appended = 0;
        // Connected only after the load, so appended counts the samples of the events and none of
        // the loaded ones.
        QObject::connect(&page.model(), &LoadRunDetailModel::sampleAppended, [&appended] { ++appended; });
        // Cleared again so that a long step of the load cannot show up in the event figures.
        StepTimingApp::instance().maxStepMs = 0;
        StepTimingApp::instance().maxStepCpuMs = 0;
        StepTimingApp::instance().recording = true;
        for (int i = 0; i < benchEvents; ++i) {
            runner.pushEvent(
                R"({"type":"stress_test_progress","runId":"r1","status":"running","elapsedSeconds":)"
                + QByteArray::number(i) + R"(,"totalSeconds":600,"metrics":)" + benchSample(benchSamples + i)
                + "}");
            // One event a turn, as a runner sends them: each one is its own step.
            QCoreApplication::processEvents();
        }
        // A pushed event may still be on its way when its turn ends, so recording goes on until
        // the last sample has been appended.
        Bench::waitFor("every event's sample appended", [&] { return appended >= benchEvents; });
        settle();
        StepTimingApp::instance().recording = false;
        eventStepMs = std::max(eventStepMs, StepTimingApp::instance().maxStepMs);
        eventStepCpuMs = std::max(eventStepCpuMs, StepTimingApp::instance().maxStepCpuMs);
    }
    state.counters["loadStepMs"] = loadStepMs;
    state.counters["eventStepMs"] = eventStepMs;
    state.counters["loadStepCpuMs"] = loadStepCpuMs;
    state.counters["eventStepCpuMs"] = eventStepCpuMs;
}

// The same three charts as bare QCustomPlot graphs, given the same samples, then each new sample
// appended and replotted.
void BM_PlainCustomPlot(benchmark::State &state)
{
    // Decoded before the timed loop, which keeps JSON work out of the reference. A sample that
    // does not decode becomes a default one, so the indexes still match.
    QList<StressSample> samples;
    for (int i = 0; i < benchSamples + benchEvents; ++i)
        samples.append(
            JSONDecoder::decode<StressSample>(*JSONValue::parse(benchSample(i))).value_or(StressSample {}));
    double maxStepMs = 0;
    double maxStepCpuMs = 0;
    for (auto _ : state) {
        StepTimingApp::instance().maxStepMs = 0;
        StepTimingApp::instance().maxStepCpuMs = 0;
        StepTimingApp::instance().recording = true;
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        QList<QCustomPlot *> plots;
        for (int chart = 0; chart < 3; ++chart) {
            auto *plot = new QCustomPlot;
            plot->xAxis->setTicker(QSharedPointer<QCPAxisTickerDateTime>::create());
            // Chart 1 gets three graphs, one for each latency percentile; the other two get one.
            const int graphs = chart == 1 ? 3 : chart == 0 ? 1 : 1;
            for (int g = 0; g < graphs; ++g)
                plot->addGraph()->setLineStyle(QCPGraph::lsLine);
            if (chart == 0)
                plot->graph(0)->setBrush(QColor(0, 120, 255, 60));
            if (chart == 2) {
                // The bars register with the plot that owns the axes. Created after graph 0, they
                // become plottable 1, the index the cast in add relies on.
                auto *bars = new QCPBars(plot->xAxis, plot->yAxis);
                bars->setWidth(0.7);
            }
            plot->setMinimumHeight(180);
            // The layout makes the window the plot's parent, so the plots are deleted with the
            // window at the end of the iteration.
            layout->addWidget(plot);
            plots.append(plot);
        }
        window.resize(1200, 260);
        window.show();
        const auto add = [&](const StressSample &s) {
            const double key = s.key();
            plots[0]->graph(0)->addData(key, s.rps);
            plots[1]->graph(0)->addData(key, s.p50);
            plots[1]->graph(1)->addData(key, s.p95);
            plots[1]->graph(2)->addData(key, s.p99);
            plots[2]->graph(0)->addData(key, s.connections);
            // The error rate is a fraction and is drawn as a percentage: 0.02 becomes 2.
            static_cast<QCPBars *>(plots[2]->plottable(1))->addData(key, s.errorRate * 100);
            for (QCustomPlot *plot : plots) {
                plot->rescaleAxes();
                // A queued replot waits for the event loop, and further requests before then merge
                // into it. The bulk fill below therefore draws each plot once in settle(), while
                // the later samples, with a turn after each, are drawn one by one.
                plot->replot(QCustomPlot::rpQueuedReplot);
            }
        };
        for (int i = 0; i < benchSamples; ++i)
            add(samples[i]);
        settle();
        for (int i = benchSamples; i < benchSamples + benchEvents; ++i) {
            add(samples[i]);
            QCoreApplication::processEvents();
        }
        settle();
        StepTimingApp::instance().recording = false;
        maxStepMs = std::max(maxStepMs, StepTimingApp::instance().maxStepMs);
        maxStepCpuMs = std::max(maxStepCpuMs, StepTimingApp::instance().maxStepCpuMs);
    }
    state.counters["maxStepMs"] = maxStepMs;
    state.counters["maxStepCpuMs"] = maxStepCpuMs;
}

// A fixed iteration count stops the library from repeating these long runs until it reaches its
// minimum time.
BENCHMARK(BM_PlainCustomPlot)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(1));
BENCHMARK(BM_LoadRunPage)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(1));

} // namespace

int main(int argc, char **argv)
{
    // Both benchmarks read their step times from StepTimingApp::instance(), so the application
    // must be of that type.
    return Pelorin::Bench::runViewBenchmarks<StepTimingApp>(argc, argv);
}
