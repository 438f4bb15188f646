// The agent log page with 100,000 entries loaded from the fake runner (on the main thread): the
// longest main-thread step of a search keystroke (the runner filters after the debounce, so the
// keystroke itself must not grow with the list), of applying the filtered first page, of a column
// re-sort, and of 256 "agent_log" events at once; the keystroke against a QTableView over a
// QSortFilterProxyModel that filters the same rows with setFilterFixedString.
//
//   bench_logs --benchmark_counters_tabular=true
//   BENCH_SLOW=1 also names the receiver and event type of every step over 16 ms.
#include "AppFixture.h"
#include "BenchMode.h"
#include "Logs/AgentLogTableModel.h"
#include "Logs/RunnerLogsView.h"
#include "RunnerOutputBench.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <benchmark/benchmark.h>

using namespace Pelorin;

namespace {

constexpr int benchEntries = 100'000;
constexpr int benchBurst = 256;

using StepTimingApp = Bench::StepTimingApp<QApplication>;

QByteArray benchEntriesJSON(int count, const char *prefix)
{
    static const char *levels[] = { "error", "warn", "info", "debug" };
    static const char *sources[] = { "agent", "cmd", "beta", "mcp", "system" };
    QByteArray json = "[";
    for (int i = 0; i < count; ++i)
        json += (i ? "," : "")
            + QStringLiteral(
                R"({"id":"%1%2","level":"%3","source":"%4","message":"step %2 finished after a while","createdAt":%5})")
                  .arg(QLatin1StringView(prefix))
                  .arg(i)
                  .arg(QLatin1StringView(levels[i % 4]))
                  .arg(QLatin1StringView(sources[i % 5]))
                  .arg(1'760'000'000'000LL - qint64(i) * 1000)
                  .toUtf8();
    return json + "]";
}

// The application model over the fake runner (tests' AppFixture), with the agent log routes.
struct BenchLogs : Test::AppFixture
{
    BenchLogs()
    {
        runner.route(
            "GET", QStringLiteral("/api/auth/status"), Test::FakeResponse::json("{\"hasUser\":true}"));
        const QByteArray all = "{\"logs\":" + benchEntriesJSON(benchEntries, "e") + ",\"total\":100000}";
        const QByteArray found = "{\"logs\":" + benchEntriesJSON(500, "f") + ",\"total\":500}";
        runner.route(
            "GET", QStringLiteral("/api/agent-logs"), [all, found](const Test::FakeRequest &request) {
                return Test::FakeResponse::json(
                    request.queryValue(QStringLiteral("search")).isEmpty() ? all : found);
            });
        runner.route("GET", QStringLiteral("/api/agent-logs/sources"),
            Test::FakeResponse::json(R"({"sources":["agent","cmd","beta","mcp","system"]})"));
        signInConnected();
    }

    static void waitFor(const std::function<bool()> &done)
    {
        Bench::waitFor(
            "what the bench asked of the page", [&] { return done(); },
            [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
    }
};

// The longest main-thread step while `step` runs; the longest one's CPU time over the whole
// benchmark goes to worstStepCpuMs.
double worstStepCpuMs = 0;

double timed(const std::function<void()> &step)
{
    StepTimingApp &app = StepTimingApp::instance();
    app.maxStepMs = 0;
    app.maxStepCpuMs = 0;
    app.recording = true;
    step();
    app.recording = false;
    worstStepCpuMs = std::max(worstStepCpuMs, app.maxStepCpuMs);
    return app.maxStepMs;
}

void typeKey(QWidget *field)
{
    QKeyEvent key(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, QStringLiteral("s"));
    QCoreApplication::sendEvent(field, &key);
    QCoreApplication::processEvents();
}

void BM_LogsPage(benchmark::State &state)
{
    BenchLogs b;
    for (auto _ : state) {
        RunnerLogsView view(*b.model);
        view.resize(1300, 800);
        view.show();
        b.waitFor([&] { return view.tableModel()->rowCount() == benchEntries; });
        QCoreApplication::processEvents();

        state.counters["resortMs"] = timed([&] {
            view.table()->sortByColumn(AgentLogTableModel::Level, Qt::AscendingOrder);
            QCoreApplication::processEvents();
        });
        view.table()->sortByColumn(AgentLogTableModel::Time, Qt::DescendingOrder);
        // The first burst after a load, then one more: the first pays for the table's first growth.
        for (const char *counter : { "burstMs", "burstAgainMs" }) {
            const qint64 before = view.model().total();
            state.counters[counter] = timed([&] {
                for (int i = 0; i < benchBurst; ++i)
                    b.runner.sendText(QStringLiteral(
                        R"({"type":"event","event":{"type":"agent_log","log":{"id":"%1%2","source":"agent","message":"live"}}})")
                                          .arg(QLatin1StringView(counter))
                                          .arg(i));
                b.waitFor([&] { return view.model().total() == before + benchBurst; });
            });
        }
        state.counters["keystrokeMs"] = timed([&] { typeKey(view.searchField()); });
        state.counters["applyPageMs"] = timed([&] {
            b.clock.advance(RunnerLogsModel::searchDebounce.count());
            b.waitFor([&] { return view.tableModel()->rowCount() == 500; });
            QCoreApplication::processEvents();
        });
    }
    state.counters["worstStepCpuMs"] = worstStepCpuMs;
}

void BM_ProxyKeystrokeReference(benchmark::State &state)
{
    QStandardItemModel rows(benchEntries, 4);
    for (int i = 0; i < benchEntries; ++i) {
        rows.setItem(i, 0, new QStandardItem(QString::number(1'760'000'000'000LL - qint64(i) * 1000)));
        rows.setItem(i, 1, new QStandardItem(QStringLiteral("INFO")));
        rows.setItem(i, 2, new QStandardItem(QStringLiteral("agent")));
        rows.setItem(i, 3, new QStandardItem(QStringLiteral("step %1 finished after a while").arg(i)));
    }
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&rows);
    proxy.setFilterKeyColumn(3);
    QTableView table;
    table.setModel(&proxy);
    table.resize(1300, 800);
    table.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        // The filter call runs outside any event, so it is timed as a whole as well.
        QElapsedTimer call;
        call.start();
        proxy.setFilterFixedString(QStringLiteral("s"));
        const double callMs = call.nsecsElapsed() / 1e6;
        const double eventsMs = timed([] { QCoreApplication::processEvents(); });
        state.counters["keystrokeMs"] = std::max(callMs, eventsMs);
        proxy.setFilterFixedString(QString());
        QCoreApplication::processEvents();
    }
}

BENCHMARK(BM_LogsPage)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(1));
BENCHMARK(BM_ProxyKeystrokeReference)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(1));

} // namespace

int main(int argc, char **argv)
{
    return Bench::runViewBenchmarks<StepTimingApp>(argc, argv);
}
