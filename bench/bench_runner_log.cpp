// Runner output view throughput: lines from the supervisor's ring into the visible list (the ring,
// its list model, the stream and text filter, the list view with its row painter; filter and
// follow on), against a QListView over a QStringListModel fed the same lines in the same run and
// kept to the same 2000 rows. Both windows are shown on the offscreen platform and every batch is
// laid out and painted before the next. Also: the longest single main-thread step (one call or
// one event) when 2000 lines arrive at once, and when a filter is typed over 2000 long lines.
//
//   bench_runner_log --benchmark_counters_tabular=true
#include "AppModel/AppModel.h"
#include "BenchMode.h"
#include "RunnerOutputBench.h"
#include "Settings/RunnerLogFilter.h"
#include "Settings/RunnerLogView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>

using namespace Pelorin;

namespace {

constexpr int BatchLines = 100;
constexpr int Batches = 400; // 40,000 lines per run

using StepTimingApp = Bench::StepTimingApp<QApplication>;

StepTimingApp &app()
{
    return StepTimingApp::instance();
}

std::vector<OutputLine> batch(int from, int count, int length = 0)
{
    std::vector<OutputLine> lines;
    lines.reserve(size_t(count));
    const QString tail = length > 0 ? QString(length, u'x') : QString();
    for (int i = from; i < from + count; ++i)
        lines.push_back(
            { i % 5 == 0 ? LogStream::Stderr : LogStream::Stdout, Bench::runnerLine(i, tail), true });
    return lines;
}

// An application model in a private folder; the view reads its supervisor's ring.
struct Pane
{
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<RunnerLogView> view;

    Pane()
    {
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.json")));
        AppModel::Dependencies deps;
        deps.defaults = defaults.get();
        deps.cloudBaseURL = QUrl(QStringLiteral("https://cloud.invalid"));
        model = std::make_unique<AppModel>(std::move(deps));
        view = std::make_unique<RunnerLogView>(*model, DiagnosticsExporter {});
        view->resize(900, 600);
        view->show();
        (void)QTest::qWaitForWindowExposed(view.get());
        // A filter every line passes, so the filter runs and nothing is hidden.
        view->findChild<QLineEdit *>(QStringLiteral("filter"))->setText(QStringLiteral("STEP"));
    }
    LogBuffer &ring() { return model->supervisor().logs(); }
};

// The reference: a plain list fed the same lines, trimmed to the same 2000, scrolled to the end.
struct Reference
{
    QStringListModel model;
    QListView view;

    Reference()
    {
        view.setModel(&model);
        view.setUniformItemSizes(true);
        view.resize(900, 600);
        view.show();
        (void)QTest::qWaitForWindowExposed(&view);
    }
    void append(const std::vector<OutputLine> &lines)
    {
        const int at = model.rowCount();
        model.insertRows(at, int(lines.size()));
        for (size_t i = 0; i < lines.size(); ++i)
            model.setData(model.index(at + int(i)), lines[i].text);
        if (const int over = model.rowCount() - int(LogBuffer::capacity); over > 0)
            model.removeRows(0, over);
        view.scrollToBottom();
    }
};

double paneRun(Pane &pane)
{
    QElapsedTimer timer;
    timer.start();
    for (int b = 0; b < Batches; ++b) {
        const auto lines = batch(b * BatchLines, BatchLines);
        pane.ring().append(lines);
        QCoreApplication::processEvents(); // layout and paint before the next batch
    }
    return double(timer.nsecsElapsed());
}

double referenceRun(Reference &reference)
{
    QElapsedTimer timer;
    timer.start();
    for (int b = 0; b < Batches; ++b) {
        reference.append(batch(b * BatchLines, BatchLines));
        QCoreApplication::processEvents();
    }
    return double(timer.nsecsElapsed());
}

void BM_ReferenceStringListView(benchmark::State &state)
{
    Reference reference;
    for (auto _ : state)
        referenceRun(reference);
    state.SetItemsProcessed(int64_t(state.iterations()) * Batches * BatchLines);
}

void BM_PaneRingModelFilterView(benchmark::State &state)
{
    Pane pane;
    for (auto _ : state)
        paneRun(pane);
    state.SetItemsProcessed(int64_t(state.iterations()) * Batches * BatchLines);
    state.counters["visible_rows"] = pane.view->visibleLines().rowCount();
}

// Both paths back to back in each iteration: the pane's time over the reference's.
void BM_PaneOverReferenceRatio(benchmark::State &state)
{
    Pane pane;
    Reference reference;
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        theirs += referenceRun(reference);
        ours += paneRun(pane);
    }
    state.counters["ratio"] = ours / theirs;
}

// 2000 lines at once into a full ring, then the same with a filter typed over 2000 long lines:
// the longest single call or event on the main thread, over several rounds.
void BM_LongestStepWhen2000LinesArrive(benchmark::State &state)
{
    Pane pane;
    pane.ring().append(batch(0, int(LogBuffer::capacity)));
    QCoreApplication::processEvents();
    double arrival = 0, typing = 0;
    int round = 0;
    auto *filter = pane.view->findChild<QLineEdit *>(QStringLiteral("filter"));
    for (auto _ : state) {
        const auto lines = batch(++round * 10'000, int(LogBuffer::capacity), 300);
        app().maxStepMs = 0;
        app().recording = true;
        QElapsedTimer timer;
        timer.start();
        pane.ring().append(lines);
        double step = timer.nsecsElapsed() / 1e6;
        QCoreApplication::processEvents();
        app().recording = false;
        arrival = std::max({ arrival, step, app().maxStepMs });

        // Typing "step 1" one key at a time, then erasing it, over the 2000 long lines.
        for (const QString &text : { QStringLiteral("s"), QStringLiteral("st"), QStringLiteral("step 1"),
                 QStringLiteral("step 19"), QString() }) {
            app().maxStepMs = 0;
            app().recording = true;
            timer.restart();
            filter->setText(text);
            step = timer.nsecsElapsed() / 1e6;
            QCoreApplication::processEvents();
            app().recording = false;
            typing = std::max({ typing, step, app().maxStepMs });
        }
        filter->setText(QStringLiteral("STEP"));
        QCoreApplication::processEvents();
    }
    state.counters["max_step_ms_2000_arrive"] = arrival;
    state.counters["max_step_ms_filter_typing"] = typing;
}

} // namespace

BENCHMARK(BM_ReferenceStringListView)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(3));
BENCHMARK(BM_PaneRingModelFilterView)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(3));
BENCHMARK(BM_PaneOverReferenceRatio)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(3));
BENCHMARK(BM_LongestStepWhen2000LinesArrive)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Bench::iterations(10));

int main(int argc, char **argv)
{
    return Pelorin::Bench::runViewBenchmarks<StepTimingApp>(argc, argv);
}
