// The App Testing report and scenario library at scale, offscreen at 1,280 x 820:
// - a report of 5,000 results, 2,500 of them failing with an error and an explanation: from the
//   page coming on screen (the run and results asked of the fake runner) to the first paint of the
//   report (firstPaintMs) and until the turns after it are done (ms). The reference in the same run
//   asks the same results of the same fake runner and shows the 2,500 failures, in the columns a
//   failure's row shows, in a QTableView over a QStandardItemModel, until painted; the first paint
//   over the reference's time is firstPaint_over_reference (within 1x).
// - a library of 2,000 scenarios: one keystroke in the filter field until painted.
// - a draft of 300 steps: one keystroke in its name field until painted.
// Reported: each one's time and longest main-thread step (wall and the main thread's CPU).
//
//   bench_app_test_report --benchmark_counters_tabular=true
#include "AppTesting/AppTestReportModel.h"
#include "AppTesting/AppTestReportView.h"
#include "AppTesting/AppTestScenariosModel.h"
#include "AppTesting/AppTestScenariosView.h"
#include "AppTesting/ScenarioEditor.h"
#include "AppTestingFixture.h"
#include "BenchMode.h"
#include "RunnerOutputBench.h"
#include "Shared/NavPath.h"
#include "Widgets/LazyRowList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <benchmark/benchmark.h>

using namespace Pelorin;

namespace {

constexpr int benchResults = 5'000;
constexpr int benchScenarios = 2'000;
constexpr int benchSteps = 300;

using StepTimingApp = Bench::StepTimingApp<QApplication>;
using Bench::settle;

QByteArray resultsReply()
{
    QByteArray json = "{\"results\":[";
    for (int i = 0; i < benchResults; ++i) {
        const bool failed = i % 2 == 0;
        json += (i ? "," : "") + QByteArray("{\"id\":\"") + QByteArray::number(i)
            + "\",\"scenarioName\":\"Scenario " + QByteArray::number(i) + "\",\"status\":\""
            + (failed ? "failed" : "passed") + "\",\"viewport\":\"desktop\"";
        if (failed)
            json += ",\"errorMessage\":\"Element button[type=submit] not found after 30000 ms on the "
                    "checkout page\","
                    "\"aiExplanation\":\"The pay button is rendered after the address form, which now loads "
                    "lazily.\"";
        json += "}";
    }
    return json + "]}";
}

QByteArray scenariosReply(int count, int steps)
{
    QByteArray json = "{\"scenarios\":[";
    for (int i = 0; i < count; ++i) {
        json += (i ? "," : "") + QByteArray("{\"id\":\"s") + QByteArray::number(i) + "\",\"name\":\"Scenario "
            + QByteArray::number(i) + "\",\"route\":\"/page/" + QByteArray::number(i % 40)
            + "\",\"priority\":\""
            + (i % 4 == 0        ? "critical"
                    : i % 4 == 1 ? "high"
                    : i % 4 == 2 ? "medium"
                                 : "low")
            + "\",\"isPinned\":" + (i % 50 == 0 ? "true" : "false") + ",\"suiteName\":\"Suite "
            + QByteArray::number(i % 8) + "\",\"tags\":[\"t" + QByteArray::number(i % 12) + "\"],\"steps\":[";
        for (int s = 0; s < steps; ++s)
            json += (s ? "," : "") + QByteArray("{\"action\":\"click\",\"selector\":\"#b")
                + QByteArray::number(s) + "\",\"description\":\"Step " + QByteArray::number(s) + "\"}";
        json += "]}";
    }
    return json + "]}";
}

// The reference's time in this run, for the report's ratio to it.
double referenceMs = 0;

void report(benchmark::State &state, const Bench::PaintedStep &step)
{
    state.counters["ms"] = step.ms;
    state.counters["maxStepMs"] = step.maxStepMs;
    state.counters["maxStepCpuMs"] = step.maxStepCpuMs;
}

// The reference: the same request of the same fake runner, its reply decoded on the main thread
// into the failures, shown in a table of the columns a failure's row shows (status, name, viewport,
// error, explanation).
void BM_ReferenceFailuresTable(benchmark::State &state)
{
    Test::AppTestingFixture f;
    f.reply(QStringLiteral("GET /api/app-testing/runs/r1/results"), resultsReply());
    f.makeReady();
    const RunnerClient client = f.model->auth().client(f.model->supervisor().endpoint());
    Bench::PaintedStep step;
    for (auto _ : state) {
        std::unique_ptr<QTableView> table;
        std::unique_ptr<QStandardItemModel> rows;
        step = Bench::timeUntilPainted<StepTimingApp>([&] {
            HttpRequest request { .path
                = UrlPath::segments({ QStringLiteral("app-testing"), QStringLiteral("runs"),
                    QStringLiteral("r1"), QStringLiteral("results") }) };
            const auto reply = QCoro::waitFor(client.get<AppTestResultList>(std::move(request)));
            if (!reply)
                qFatal("the reference's results were not read");
            rows = std::make_unique<QStandardItemModel>(0, 5);
            for (const AppTestResult &result : reply->items) {
                if (result.status == u"passed")
                    continue;
                rows->appendRow(
                    { new QStandardItem(result.status.row()), new QStandardItem(result.scenarioName.row()),
                        new QStandardItem(result.viewport.value_or(Outside()).row()),
                        new QStandardItem(result.errorMessage.value_or(Outside()).row()),
                        new QStandardItem(result.aiExplanation.value_or(Outside()).row()) });
            }
            table = std::make_unique<QTableView>();
            table->setModel(rows.get());
            table->resize(1280, 820);
            table->show();
        });
    }
    referenceMs = step.ms;
    report(state, step);
}

// The fake runner's share: the report's three requests alone, answered and decoded.
void BM_RunnerRoundTrips(benchmark::State &state)
{
    Test::AppTestingFixture f;
    f.reply(QStringLiteral("GET /api/app-testing/runs/r1"), "{\"run\":{\"id\":\"r1\",\"projectId\":\"p1\"}}");
    f.reply(QStringLiteral("GET /api/app-testing/runs/r1/results"), resultsReply());
    f.reply(QStringLiteral("GET /api/app-testing/analytics/sparklines/p1"), "{\"sparkline\":[]}");
    f.makeReady();
    const WFRunnerLink runner { f.model->supervisor(), f.model->auth() };
    Bench::PaintedStep step;
    for (auto _ : state) {
        step = Bench::timeUntilPainted<StepTimingApp>([&] {
            for (const QStringList &path : { QStringList { QStringLiteral("r1") },
                     QStringList { QStringLiteral("r1"), QStringLiteral("results") } }) {
                HttpRequest request { .path
                    = UrlPath::segments(
                        QStringList { QStringLiteral("app-testing"), QStringLiteral("runs") } + path) };
                QCoro::waitFor(WFRunner::sendRaw(runner, std::move(request)));
            }
        });
    }
    report(state, step);
}

// The end of the window's first paint pass once the report has rows: later turns build the rows
// only near the view and repaint what Qt marks again for each widget shown.
class FirstPaintWithRows : public QObject
{
public:
    FirstPaintWithRows(AppTestReportView &view, const QElapsedTimer &clock)
        : m_view(view)
        , m_clock(clock)
    {
        view.installEventFilter(this);
    }
    double ms = 0;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::UpdateRequest || m_view.list()->builtCount() == 0)
            return false;
        watched->removeEventFilter(this);
        QCoreApplication::sendEvent(watched, event); // through the application, so it counts as a step
        ms = m_clock.nsecsElapsed() / 1e6;
        return true;
    }

private:
    AppTestReportView &m_view;
    const QElapsedTimer &m_clock;
};

void BM_ReportFirstPaint(benchmark::State &state)
{
    Test::AppTestingFixture f;
    f.reply(QStringLiteral("GET /api/app-testing/runs/r1"),
        "{\"run\":{\"id\":\"r1\",\"projectId\":\"p1\",\"status\":\"failed\",\"scenariosTotal\":5000,"
        "\"scenariosPassed\":2500,\"scenariosFailed\":2500}}");
    f.reply(QStringLiteral("GET /api/app-testing/runs/r1/results"), resultsReply());
    f.reply(QStringLiteral("GET /api/app-testing/analytics/sparklines/p1"), "{\"sparkline\":[]}");
    f.makeReady();
    NavPath path;
    Bench::PaintedStep step;
    for (auto _ : state) {
        std::unique_ptr<AppTestReportView> view(
            AppTestReportView::make(*f.model, QStringLiteral("r1"), {}, path));
        view->resize(1280, 820);
        QElapsedTimer clock;
        double replyMs = 0;
        QObject::connect(&view->model(), &AppTestReportModel::changed, [&] {
            if (replyMs == 0)
                replyMs = clock.nsecsElapsed() / 1e6;
        });
        FirstPaintWithRows firstPaint(*view, clock);
        clock.start();
        step = Bench::timeUntilPainted<StepTimingApp>([&] {
            view->show();
            Bench::waitFor(
                "the report and its first rows",
                [&] { return view->model().run() && view->list()->builtCount() != 0; },
                [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
        });
        state.counters["builtRows"] = view->list()->builtCount();
        // Until the reply is read and applied; the rest is the report's own first paint.
        state.counters["replyMs"] = replyMs;
        state.counters["firstPaintMs"] = firstPaint.ms;
        if (referenceMs > 0)
            state.counters["firstPaint_over_reference"] = firstPaint.ms / referenceMs;
    }
    report(state, step);
}

void BM_LibraryFilterKeystroke(benchmark::State &state)
{
    Test::AppTestingFixture f;
    f.reply(QStringLiteral("GET /api/app-testing/projects/p1/scenarios"), scenariosReply(benchScenarios, 3));
    f.makeReady();
    AppTestProject project;
    project.id = RowId::given(QStringLiteral("p1"));
    project.name = Outside(QStringLiteral("Web Shop"));
    NavPath path;
    std::unique_ptr<AppTestScenariosView> view(AppTestScenariosView::make(*f.model, project, path));
    view->resize(1280, 820);
    view->show();
    Bench::waitFor(
        "every scenario of the library", [&] { return view->model().scenarios().size() >= benchScenarios; },
        [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
    settle();
    Bench::PaintedStep step;
    int n = 0;
    for (auto _ : state) {
        step = Bench::timeUntilPainted<StepTimingApp>(
            [&] { QTest::keyClick(view->searchField(), n++ % 2 ? Qt::Key_Backspace : Qt::Key_1); });
    }
    report(state, step);
}

void BM_DraftEdit300Steps(benchmark::State &state)
{
    Test::AppTestingFixture f;
    f.reply(QStringLiteral("GET /api/app-testing/projects/p1/scenarios"), scenariosReply(1, benchSteps));
    f.makeReady();
    AppTestProject project;
    project.id = RowId::given(QStringLiteral("p1"));
    NavPath path;
    std::unique_ptr<AppTestScenariosView> view(AppTestScenariosView::make(*f.model, project, path));
    view->resize(1280, 820);
    view->show();
    Bench::waitFor(
        "the library's scenarios", [&] { return !view->model().scenarios().isEmpty(); },
        [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
    view->model().select(QStringLiteral("s0"));
    settle();
    Bench::PaintedStep step;
    for (auto _ : state)
        step = Bench::timeUntilPainted<StepTimingApp>(
            [&] { QTest::keyClick(view->editor()->nameField(), Qt::Key_X); });
    state.counters["dirty"] = view->model().isDirty();
    report(state, step);
}

BENCHMARK(BM_ReferenceFailuresTable)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(3));
BENCHMARK(BM_RunnerRoundTrips)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(3));
BENCHMARK(BM_ReportFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(3));
BENCHMARK(BM_LibraryFilterKeystroke)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(20));
BENCHMARK(BM_DraftEdit300Steps)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(20));

} // namespace

int main(int argc, char **argv)
{
    return Pelorin::Bench::runViewBenchmarks<StepTimingApp>(argc, argv);
}
