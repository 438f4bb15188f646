// The API Reference tab over a document of 2,000 operations (500 paths of four methods, 25 tags),
// loaded from the fake runner and shown offscreen: the longest main-thread step (one call or one
// event, layout and paint included) of each filter keystroke, typed one key at a time and erased
// again; against a QListView over a QSortFilterProxyModel of the same 2,000 "METHOD path summary"
// lines filtered with setFilterFixedString.
//
//   bench_openapi --benchmark_counters_tabular=true
//   BENCH_SLOW=1 also names the receiver and event type of every step over 16 ms.
#include "AppFixture.h"
#include "BenchMode.h"
#include "RunnerOutputBench.h"
#include "Settings/Connect/ConnOpenAPIModel.h"
#include "Settings/Connect/ConnOpenAPIView.h"
#include "Shared/OutsideText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <benchmark/benchmark.h>

using namespace Pelorin;

namespace {

constexpr int openAPIBenchPaths = 500;
const char *const openAPIBenchMethods[] = { "get", "post", "put", "delete" };

using StepTimingApp = Bench::StepTimingApp<QApplication>;

QByteArray openAPIBenchSpec()
{
    QByteArray json = R"({"openapi":"3.1.0","info":{"title":"Runner","version":"1.4.0"},"paths":{)";
    for (int p = 0; p < openAPIBenchPaths; ++p) {
        json += (p ? ",\"" : "\"") + QByteArray("/workflows/group") + QByteArray::number(p % 25) + "/item"
            + QByteArray::number(p) + "/{id}\":{";
        for (int m = 0; m < 4; ++m)
            json += QByteArray(m ? "," : "") + '"' + openAPIBenchMethods[m] + R"(":{"summary":"Operation )"
                + QByteArray::number(p * 4 + m) + R"( of the runner's workflow items","tags":["Tag )"
                + QByteArray::number(p % 25) + "\"]}";
        json += "}";
    }
    return json + "}}";
}

struct OpenAPIBench : Test::AppFixture
{
    OpenAPIBench()
    {
        runner.route(
            "GET", QStringLiteral("/api/auth/status"), Test::FakeResponse::json("{\"hasUser\":true}"));
        runner.route(
            "GET", QStringLiteral("/api/developer/openapi"), Test::FakeResponse::json(openAPIBenchSpec()));
        signInConnected();
    }
};

// The longest step of `step` and of the events it leaves behind.
double openAPIBenchTimed(const std::function<void()> &step)
{
    StepTimingApp &app = StepTimingApp::instance();
    app.maxStepMs = 0;
    app.recording = true;
    QElapsedTimer call;
    call.start();
    step();
    const double callMs = call.nsecsElapsed() / 1e6;
    QCoreApplication::processEvents();
    app.recording = false;
    return std::max(callMs, app.maxStepMs);
}

void openAPIBenchKey(QWidget *field, Qt::Key key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &press);
}

// Types "item 12" and erases it: fourteen keystrokes, the first few matching nearly everything.
double openAPIBenchTyping(QWidget *field)
{
    double longest = 0;
    const QString typed = QStringLiteral("item 12");
    for (QChar c : typed)
        longest = std::max(longest, openAPIBenchTimed([&] {
            openAPIBenchKey(field, c == u' ' ? Qt::Key_Space : Qt::Key(c.toUpper().unicode()), QString(c));
        }));
    for (qsizetype i = 0; i < typed.size(); ++i)
        longest = std::max(
            longest, openAPIBenchTimed([&] { openAPIBenchKey(field, Qt::Key_Backspace, QString()); }));
    return longest;
}

void BM_OpenAPIFilterKeystroke(benchmark::State &state)
{
    OpenAPIBench b;
    ConnOpenAPIView view(*b.model);
    view.resize(1000, 700);
    view.show();
    Bench::waitFor(
        "the API reference's first rows", [&] { return view.model().rowCount() != 0; },
        [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
    QCoreApplication::processEvents();
    double longest = 0;
    for (auto _ : state)
        longest = std::max(longest, openAPIBenchTyping(view.filterField()));
    state.counters["operations"] = double(view.model().ops().size());
    state.counters["max_step_ms_keystroke"] = longest;
}

void BM_ProxyListKeystrokeReference(benchmark::State &state)
{
    const QList<ConnOpenAPIOp> ops = ConnOpenAPIModel::operations(*JSONValue::parse(openAPIBenchSpec()));
    QStringList lines;
    for (const ConnOpenAPIOp &op : ops)
        // The method is ours; the path and summary are the document's, each isolated as a row shows it.
        lines.append(OutsideText::sentence(
            QStringLiteral("%1 %2 %3"), OutsideText::Ours { op.method }, op.path.row(), op.summary.row()));
    QStringListModel rows(lines);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&rows);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    QLineEdit field;
    QObject::connect(&field, &QLineEdit::textChanged, &proxy, &QSortFilterProxyModel::setFilterFixedString);
    QListView list;
    list.setModel(&proxy);
    list.setUniformItemSizes(true);
    list.resize(1000, 650);
    list.show();
    field.show();
    QCoreApplication::processEvents();
    double longest = 0;
    for (auto _ : state)
        longest = std::max(longest, openAPIBenchTyping(&field));
    state.counters["operations"] = double(ops.size());
    state.counters["max_step_ms_keystroke"] = longest;
}

} // namespace

BENCHMARK(BM_OpenAPIFilterKeystroke)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(10));
BENCHMARK(BM_ProxyListKeystrokeReference)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(10));

int main(int argc, char **argv)
{
    return Bench::runViewBenchmarks<StepTimingApp>(argc, argv);
}
