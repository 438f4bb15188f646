// A running App Testing run's page holding 2,000 results, shown offscreen at 1,280 x 820: it takes
// 10,000 "app_test_step_progress" and 1,000 "app_test_result" events (half of them replacing a
// listed result with a new status, half new ones) through the real EventStream, one a turn, a
// result after every ten steps. The reference in the same run takes the same events through the
// same stream into a QTableView over a sorting QSortFilterProxyModel over a QStandardItemModel (the
// results) and a QListView over another (the steps). Reported: each side's total, its longest
// main-thread step in wall and in the main thread's own CPU time, and the page over the reference;
// for the page also the longest step of its first load of the 2,000 results.
//
//   bench_app_test_run --benchmark_counters_tabular=true
#include "AppTesting/AppTestRunDetailModel.h"
#include "AppTesting/AppTestRunDetailView.h"
#include "AppTestingFixture.h"
#include "BenchMode.h"
#include "RunnerOutputBench.h"
#include "Shared/ShownText.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <benchmark/benchmark.h>

using namespace Pelorin;

namespace {

// Builds one list of serialized events and plays it to two consumers, each with a fixture of its
// own: plain Qt models filled by a slot on the event stream, and the real run page. benchResult
// makes both the results listed at first and the ones the events carry, so ids line up between the
// first load and the stream. Both sides go through pushAll, which ends once a counter raised by
// the consumer's own slots reaches the number of events. record keeps each side's figures in
// file-level state, from which the page's benchmark takes its ratio.
const int benchResults = Bench::scale(2'000, 100);
const int benchSteps = Bench::scale(10'000, 500);
const int benchResultEvents = Bench::scale(1'000, 50);

using StepTimingApp = Bench::StepTimingApp<QApplication>;
using Bench::settle;

// benchResult indexes this modulo 4, so it has to keep four entries. A variant one higher gives
// the next status, and "skipped" wraps round to "passed".
const QStringList benchStatuses { QStringLiteral("passed"), QStringLiteral("failed"), QStringLiteral("error"),
    QStringLiteral("skipped") };

// `variant` changes the status and the steps but not the id, which is what makes an event a
// replacement. Result 4 is "passed" as variant 0 and "failed" as variant 1, with a duration of
// 1,000 + 28 = 1,028 ms in both.
JSONValue benchResult(int id, int variant)
{
    QList<JSONValue> steps;
    for (int s = 0; s < 4; ++s)
        steps.append(JSONValue::object({ { QStringLiteral("action"), QStringLiteral("click") },
            { QStringLiteral("status"),
                s <= variant % 4 ? QStringLiteral("passed") : QStringLiteral("failed") } }));
    return JSONValue::object({ { QStringLiteral("id"),
                                   QString(QStringLiteral("res-") + QString::number(id)) },
        { QStringLiteral("scenarioName"), QString(QStringLiteral("Scenario ") + QString::number(id % 400)) },
        { QStringLiteral("status"), benchStatuses[(id + variant) % 4] },
        { QStringLiteral("viewport"), id % 3 ? QStringLiteral("desktop") : QStringLiteral("mobile") },
        { QStringLiteral("durationMs"), JSONValue(qint64(1000 + id * 7 % 9000)) },
        { QStringLiteral("steps"), JSONValue::array(std::move(steps)) } });
}

// The events in arrival order: ten steps, then a result.
QList<QByteArray> benchEvents()
{
    QList<QByteArray> events;
    int results = 0;
    // The index pairs repeat after 4,000 steps: step 4,000 is scenario 0, step 0 again, with a new
    // description. Of 10,000 steps, 6,000 therefore carry a pair already sent.
    for (int i = 0; i < benchSteps; ++i) {
        const JSONValue step = JSONValue::object({ { QStringLiteral("type"),
                                                       QStringLiteral("app_test_step_progress") },
            { QStringLiteral("runId"), QStringLiteral("r1") },
            { QStringLiteral("scenarioIndex"), JSONValue(qint64(i / 10 % 400)) },
            { QStringLiteral("stepIndex"), JSONValue(qint64(i % 10)) },
            { QStringLiteral("stepAction"), QStringLiteral("click") },
            { QStringLiteral("stepDescription"),
                QString(QStringLiteral("Click the button ") + QString::number(i)) },
            { QStringLiteral("stepStatus"), i % 3 ? QStringLiteral("passed") : QStringLiteral("running") } });
        events.append(*step.serialize());
        // Results follow steps 9, 19, 29 and so on. 10,000 steps leave exactly 1,000 such places,
        // so lowering the steps alone would also cut the results.
        if (i % 10 == 9 && results < benchResultEvents) {
            // Even ones replace a listed result, odd ones are new.
            const int id = results % 2 == 0 ? results * 2 % benchResults : benchResults + results;
            // With 2,000 listed results, `results` = 2 replaces res-4 and 998 replaces res-1996,
            // no id twice; the odd values add res-2001 to res-2999. The replaced ids are multiples
            // of 4, listed as "passed", so variant 1 brings each back as "failed" and its row has
            // to move.
            const JSONValue result
                = JSONValue::object({ { QStringLiteral("type"), QStringLiteral("app_test_result") },
                    { QStringLiteral("runId"), QStringLiteral("r1") },
                    { QStringLiteral("result"), benchResult(id, 1) } });
            events.append(*result.serialize());
            ++results;
        }
    }
    return events;
}

// The figures last recorded for one side, in milliseconds. A total of 0 means that side has not
// run.
struct Side
{
    double totalMs = 0;
    double stepMs = 0;
    double stepCpuMs = 0;
};

Side pageSide;
Side referenceSide;

// Plain assignment: with several iterations the last one stands, not the worst or a mean.
void record(benchmark::State &state, Side &side, const Bench::PaintedStep &run)
{
    side.totalMs = run.ms;
    side.stepMs = run.maxStepMs;
    side.stepCpuMs = run.maxStepCpuMs;
    state.counters["totalMs"] = side.totalMs;
    state.counters["maxStepMs"] = side.stepMs;
    state.counters["maxStepCpuMs"] = side.stepCpuMs;
}

// Every event through the runner's stream, one a turn, until `taken` has counted them all.
Bench::PaintedStep pushAll(Test::AppTestingFixture &runner, const QList<QByteArray> &events, const int &taken)
{
    // `taken` refers to the caller's counter, so the wait sees it rise as the slots run; a copy
    // would keep the condition false. The wait and the settling are inside the timed call, so work
    // still pending after the last push counts too.
    return Bench::timed<StepTimingApp>([&] {
        for (const QByteArray &event : events) {
            runner.pushEvent(event);
            QCoreApplication::processEvents();
        }
        Bench::waitFor("the reference to take every event", [&] { return taken >= events.size(); });
        settle();
    });
}

// A fresh runner for each side: one side's traffic does not weigh on the other's.
std::unique_ptr<Test::AppTestingFixture> benchRunner()
{
    auto f = std::make_unique<Test::AppTestingFixture>();
    {
        QList<JSONValue> results;
        // Variant 0 is the state that the events, all of variant 1, then differ from.
        for (int i = 0; i < benchResults; ++i)
            results.append(benchResult(i, 0));
        f->reply(QStringLiteral("GET /api/app-testing/runs/r1"),
            R"({"run":{"id":"r1","projectId":"p1","status":"running","startedAt":"2026-01-01T00:00:00Z","scenariosTotal":3000}})");
        f->reply(QStringLiteral("GET /api/app-testing/runs/r1/results"),
            *JSONValue::object({ { QStringLiteral("results"), JSONValue::array(std::move(results)) } })
                 .serialize());
        f->reply(
            QStringLiteral("GET /api/app-testing/projects"), R"({"projects":[{"id":"p1","name":"Shop"}]})");
        f->makeReady();
    }
    return f;
}

void BM_Reference(benchmark::State &state)
{
    const std::unique_ptr<Test::AppTestingFixture> fixture = benchRunner();
    Test::AppTestingFixture &runner = *fixture;
    const QList<QByteArray> events = benchEvents();
    // Building, the first fill and teardown lie inside the loop, so the library's own time column
    // includes them; the counters cover only what pushAll times.
    for (auto _ : state) {
        // Declared ahead of the models, so it is destroyed after them. It owns the layout and,
        // once they are added to it, both views.
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        QStandardItemModel results(0, 4);
        QSortFilterProxyModel sortedResults;
        sortedResults.setSourceModel(&results);
        // Column 0 sorts by the status rank stored under this role, not by its text. The proxy
        // sorts dynamically by default, so appended and changed rows are put in place as the
        // events arrive.
        sortedResults.setSortRole(Qt::UserRole);
        sortedResults.sort(0);
        auto *table = new QTableView;
        table->setModel(&sortedResults);
        QStandardItemModel steps;
        QSortFilterProxyModel sortedSteps;
        sortedSteps.setSourceModel(&steps);
        sortedSteps.setSortRole(Qt::UserRole);
        sortedSteps.sort(0, Qt::DescendingOrder);
        auto *list = new QListView;
        list->setModel(&sortedSteps);
        list->setUniformItemSizes(true);
        layout->addWidget(list);
        layout->addWidget(table);
        // Both hashes point at items the models own. Rows are only appended or edited in place, so
        // the pointers stay valid, and an item's row() is the source row whatever order the proxy
        // shows.
        QHash<QString, QStandardItem *> resultRows;
        QHash<QString, QStandardItem *> stepRows;
        const auto putResult = [&](const AppTestResult &result) {
            const auto cells = [&result] {
                QList<QStandardItem *> row;
                for (const ShownText &text :
                    { result.status.row(), result.scenarioName.row(), ShownText::ours(QStringLiteral("0/0")),
                        ShownText::ours(QString::number(result.durationSortKey())) })
                    row.append(new QStandardItem(text));
                // Set before the row is appended, so that the proxy can place it by rank at once.
                row.first()->setData(result.statusRank(), Qt::UserRole);
                return row;
            };
            if (QStandardItem *first = resultRows.value(result.id.key())) {
                // The fresh cells only lend their texts: no model takes them, so each is deleted
                // once read. Keeping the old items keeps the pointer in `resultRows` valid.
                const QList<QStandardItem *> fresh = cells();
                for (int column = 0; column < fresh.size(); ++column) {
                    results.item(first->row(), column)->setData(fresh[column]->text(), Qt::DisplayRole);
                    delete fresh[column];
                }
                // The rank is under another role than the text, so copying the texts alone would
                // leave the row sorted by its old status.
                first->setData(result.statusRank(), Qt::UserRole);
            } else {
                QList<QStandardItem *> row = cells();
                resultRows.insert(result.id.key(), row.first());
                results.appendRow(row);
            }
        };
        // Filled before the slot is connected and outside pushAll, so the reference's figures hold
        // no loading.
        for (int i = 0; i < benchResults; ++i)
            putResult(JSONDecoder::decode<AppTestResult>(benchResult(i, 0), JSONDecoder::Mode::Runner)
                          .value_or(AppTestResult {}));
        window.resize(1280, 820);
        window.show();
        settle();
        int taken = 0;
        // Counts each event whatever its type and applies it in the same call, so a full count
        // means the models have taken them all.
        const QMetaObject::Connection connection = QObject::connect(
            &runner.model->events(), &EventStream::eventReceived, [&](const RunnerEvent &event) {
                ++taken;
                if (event.type() == u"app_test_result") {
                    putResult(JSONDecoder::decode<AppTestResult>(
                        event.payload()["result"], JSONDecoder::Mode::Runner)
                                  .value_or(AppTestResult {}));
                } else if (const std::optional<LiveStep> step = LiveStep::fromPayload(event.payload(), {})) {
                    const QString text
                        = (step->description.isEmpty() ? step->action : step->description).row();
                    // A step already listed keeps its sort key and with it its place; only the
                    // text changes.
                    if (QStandardItem *item = stepRows.value(step->id())) {
                        item->setText(text);
                    } else {
                        auto *fresh = new QStandardItem(text);
                        // Scenario 399, step 9 gives 39,900,009. The factor keeps the scenarios
                        // apart as long as a step index stays below 100,000.
                        fresh->setData(step->scenarioIndex * 100'000 + step->stepIndex, Qt::UserRole);
                        stepRows.insert(step->id(), fresh);
                        steps.appendRow(fresh);
                    }
                }
            });
        const Bench::PaintedStep run = pushAll(runner, events, taken);
        // The slot captures this iteration's locals by reference while the runner lives on, so it
        // has to be cut off before they go.
        QObject::disconnect(connection);
        record(state, referenceSide, run);
        // At full size 2,500: the 2,000 listed plus 500 new ones, as replacements add no row.
        state.counters["rows"] = double(results.rowCount());
    }
}

void BM_AppTestRunPage(benchmark::State &state)
{
    const std::unique_ptr<Test::AppTestingFixture> fixture = benchRunner();
    Test::AppTestingFixture &runner = *fixture;
    const QList<QByteArray> events = benchEvents();
    for (auto _ : state) {
        NavPath path;
        auto *page
            = new AppTestRunDetailView(new AppTestRunDetailModel(*runner.model, path, QStringLiteral("r1")));
        page->resize(1280, 820);
        const Bench::PaintedStep load = Bench::timed<StepTimingApp>([page] {
            page->show();
            Bench::waitFor(
                "every result of the run", [&] { return page->model().results().size() >= benchResults; });
            settle();
        });
        state.counters["loadMaxStepMs"] = load.maxStepMs;
        state.counters["loadMaxStepCpuMs"] = load.maxStepCpuMs;
        int taken = 0;
        const auto count = [&taken] { ++taken; };
        // Connected after the load, so its results are not counted. Here the count rests on what
        // the model announces, not on arriving events: each event has to set off one of these four
        // signals, or the wait in pushAll is not met.
        QObject::connect(&page->model(), &AppTestRunDetailModel::liveStepInserted, count);
        QObject::connect(&page->model(), &AppTestRunDetailModel::liveStepReplaced, count);
        QObject::connect(&page->model(), &AppTestRunDetailModel::resultAppended, count);
        QObject::connect(&page->model(), &AppTestRunDetailModel::resultReplaced, count);
        // Kept out of `taken`, as a reset does not answer to a single event; its own counter shows
        // whether the total includes any.
        int reloads = 0;
        QObject::connect(&page->model(), &AppTestRunDetailModel::resultsReset, [&reloads] { ++reloads; });
        record(state, pageSide, pushAll(runner, events, taken));
        state.counters["rows"] = double(page->model().results().size());
        state.counters["liveSteps"] = double(page->model().liveSteps().size());
        state.counters["reloads"] = double(reloads);
        // If this benchmark runs alone, for instance through a filter, the reference's total is
        // still 0 and the ratio is left out.
        if (referenceSide.totalMs > 0)
            state.counters["overReference"] = pageSide.totalMs / referenceSide.totalMs;
        // Deleted while the counters its slots refer to still exist. Settling then handles what
        // the deletion left queued before the next load is timed.
        delete page;
        settle();
    }
}

// Has to stay registered ahead of the page's benchmark: the library runs them in this order by
// default, and the ratio needs this total.
BENCHMARK(BM_Reference)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(1));
BENCHMARK(BM_AppTestRunPage)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(1));

} // namespace

int main(int argc, char **argv)
{
    return Pelorin::Bench::runViewBenchmarks<StepTimingApp>(argc, argv);
}
