// The settings window's log views with 1,000 lines each, shown and laid out offscreen, against
// QPlainTextEdit::setPlainText of the same text into a window of the same size, in one run:
// - the Logs pane's tail (SysLogFilesView), its reply from the fake runner;
// - the Logs pane's live output (RunnerLogView), the lines into the supervisor's ring;
// - the Analytics pane's log search (ConnLogSearchView), its reply from the fake runner.
// A reply's own cost (request, transfer, JSON) is measured by the same reply once more unchanged,
// which leaves the view alone; `ratio` is the view's share (changed minus unchanged) over the
// reference, `ratio_with_reply` the whole reply over the reply plus the reference. Also the longest
// main-thread step (one event) while the lines go in. Target: ratio within 1.5, steps ≤ 16 ms.
//
//   bench_log_views --benchmark_counters_tabular=true
//   BENCH_SLOW=1 also names the receiver and event type of every step over 16 ms.
#include "AppFixture.h"
#include "BenchMode.h"
#include "Panes/PaneStyle.h"
#include "Panes/RunnerPane.h"
#include "RunnerOutputBench.h"
#include "Settings/Connect/ConnLogSearchModel.h"
#include "Settings/Connect/ConnLogSearchView.h"
#include "Settings/RunnerLogFilter.h"
#include "Settings/RunnerLogView.h"
#include "Settings/System/LogsModel.h"
#include "Settings/System/LogsPane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <algorithm>

using namespace Pelorin;

namespace {

constexpr int viewLines = 1000;
const QSize viewSize(900, 700);

using StepTimingApp = Bench::StepTimingApp<QApplication>;

// 1,000 runner log lines with a level marker; `round` makes each set differ from the last.
QStringList logViewLines(int round)
{
    QStringList lines;
    lines.reserve(viewLines);
    for (int i = 0; i < viewLines; ++i) {
        const char *level = i % 13 == 0 ? "[ERROR]"
            : i % 7 == 0                ? "[WARN]"
            : i % 5 == 0                ? "[DEBUG]"
                                        : "[INFO]";
        lines << Bench::runnerLine(round * viewLines + i, QString(u' ' + QLatin1StringView(level)));
    }
    return lines;
}

using Timed = Bench::PaintedStep;

Timed timed(const std::function<void()> &step)
{
    return Bench::timeUntilPainted<StepTimingApp>(step);
}

// Counts the paints of one widget, to tell a step that left its view unpainted.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// The reference: a read-only plain text view of the same size, scrolled to the end.
struct PlainTextReference
{
    QPlainTextEdit edit;
    PlainTextReference()
    {
        edit.setReadOnly(true);
        edit.setLineWrapMode(QPlainTextEdit::NoWrap);
        edit.setFont(PaneStyle::monospaced(0.85));
        edit.resize(viewSize);
        edit.show();
        QCoreApplication::processEvents();
    }
    Timed show(const QString &text)
    {
        return timed([&] {
            edit.setPlainText(text);
            edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum());
        });
    }
};

// The runner signed in, with the routes of both panes answering `current` for their lines.
struct LogViewsRunner : Test::AppFixture
{
    QStringList current;

    LogViewsRunner()
    {
        runner.route(
            "GET", QStringLiteral("/api/auth/status"), Test::FakeResponse::json("{\"hasUser\":true}"));
        runner.route("GET", QStringLiteral("/api/config/safety"),
            Test::FakeResponse::json(R"({"logging":{"level":"info"}})"));
        runner.route("GET", QStringLiteral("/api/config/logs"),
            Test::FakeResponse::json(R"({"files":["pelorin.log"],"currentLog":"/nowhere/pelorin.log"})"));
        runner.route("GET", QStringLiteral("/api/config/logs/tail"), [this](const Test::FakeRequest &) {
            return Test::FakeResponse::json(
                *JSONValue::object({ { QStringLiteral("content"), JSONValue(current.join(u'\n')) } })
                     .serialize());
        });
        runner.route("GET", QStringLiteral("/api/analytics/logs/search"), [this](const Test::FakeRequest &) {
            QList<JSONValue> lines;
            for (const QString &line : current)
                lines << JSONValue(line);
            return Test::FakeResponse::json(
                *JSONValue::object({ { QStringLiteral("lines"), JSONValue::array(lines) },
                                       { QStringLiteral("total"), JSONValue(qint64(lines.size())) } })
                     .serialize());
        });
        current = logViewLines(0);
        signInConnected();
    }

    static void waitFor(const std::function<bool()> &done)
    {
        Bench::waitFor(
            "what the bench asked of the view", [&] { return done(); },
            [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
    }
};

template<typename View> void showView(View &view)
{
    view.resize(viewSize);
    view.show();
    LogViewsRunner::waitFor(
        [&] { return view.gate()->presentation() == RunnerPaneModel::Presentation::Content; });
    QCoreApplication::processEvents();
}

// The counters of one view against the reference over `state`'s iterations. `reply` sends the
// view's request for the runner's current lines and waits for its answer.
struct ReplyCounters
{
    double changed = 0, unchanged = 0, reference = 0, maxStep = 0, maxStepCpu = 0;

    void add(const Timed &ours, const Timed &again, const Timed &plain)
    {
        changed += ours.ms;
        unchanged += again.ms;
        reference += plain.ms;
        maxStep = std::max(maxStep, ours.maxStepMs);
        maxStepCpu = std::max(maxStepCpu, ours.maxStepCpuMs);
    }
    void report(benchmark::State &state) const
    {
        const double n = double(state.iterations());
        state.counters["view_ms"] = (changed - unchanged) / n;
        state.counters["reply_ms"] = unchanged / n;
        state.counters["plaintext_ms"] = reference / n;
        state.counters["ratio"] = (changed - unchanged) / reference;
        state.counters["ratio_with_reply"] = changed / (unchanged + reference);
        state.counters["max_step_ms"] = maxStep;
        state.counters["max_step_cpu_ms"] = maxStepCpu;
        state.counters["max_step_cpu_ms"] = maxStepCpu;
    }
};

// A view fed by the fake runner over `state`'s iterations: `fetch` asks for the runner's current
// lines and waits for the answer; `holds` tells whether the view holds them.
void replyBenchmark(benchmark::State &state, LogViewsRunner &runner, QWidget *viewport,
    const std::function<void()> &fetch, const std::function<bool()> &holds)
{
    PaintCount painted(viewport);
    PlainTextReference reference;
    ReplyCounters counters;
    int round = 0;
    for (auto _ : state) {
        runner.current = logViewLines(++round);
        const Timed plain = reference.show(runner.current.join(u'\n'));
        const int paintsBefore = painted.paints;
        const Timed ours = timed(fetch);
        const bool repainted = painted.paints > paintsBefore;
        const Timed again = timed(fetch);
        counters.add(ours, again, plain);
        if (!repainted || !holds())
            state.SkipWithError("the view does not show the lines");
    }
    counters.report(state);
}

void BM_TailView(benchmark::State &state)
{
    LogViewsRunner runner;
    SysLogFilesView view(*runner.model);
    showView(view);
    replyBenchmark(
        state, runner, view.tailView()->viewport(), [&] { QCoro::waitFor(view.model().refreshTail()); },
        [&] { return view.tailView()->document()->blockCount() == viewLines; });
}

void BM_SearchView(benchmark::State &state)
{
    LogViewsRunner runner;
    ConnLogSearchView view(*runner.model);
    view.model().limit = viewLines;
    showView(view);
    replyBenchmark(
        state, runner, view.results()->viewport(), [&] { QCoro::waitFor(view.model().search()); },
        [&] {
            return view.results()->model()->rowCount() == viewLines
                && std::equal(view.model().lines().begin(), view.model().lines().end(),
                    runner.current.begin(), runner.current.end());
        });
}

void BM_LiveView(benchmark::State &state)
{
    LogViewsRunner runner;
    RunnerLogView view(*runner.model, DiagnosticsExporter {});
    view.resize(viewSize);
    view.show();
    QCoreApplication::processEvents();
    LogBuffer &ring = runner.model->supervisor().logs();
    PaintCount painted(view.list()->viewport());
    PlainTextReference reference;
    double ours = 0, theirs = 0, maxStep = 0, maxStepCpu = 0;
    int round = 0;
    for (auto _ : state) {
        const QStringList texts = logViewLines(++round);
        std::vector<OutputLine> lines;
        lines.reserve(texts.size());
        for (const QString &text : texts)
            lines.push_back({ LogStream::Stdout, text, true });
        ring.clear();
        QCoreApplication::processEvents();
        const Timed plain = reference.show(texts.join(u'\n'));
        const int paintsBefore = painted.paints;
        const Timed live = timed([&] { ring.append(lines); });
        if (painted.paints == paintsBefore)
            state.SkipWithError("the live view was not repainted");
        theirs += plain.ms;
        ours += live.ms;
        maxStep = std::max(maxStep, live.maxStepMs);
        maxStepCpu = std::max(maxStepCpu, live.maxStepCpuMs);
        if (view.visibleLines().rowCount() != viewLines)
            state.SkipWithError("the live view does not show the lines");
    }
    const double n = double(state.iterations());
    state.counters["view_ms"] = ours / n;
    state.counters["plaintext_ms"] = theirs / n;
    state.counters["ratio"] = ours / theirs;
    state.counters["max_step_ms"] = maxStep;
    state.counters["max_step_cpu_ms"] = maxStepCpu;
}

} // namespace

BENCHMARK(BM_TailView)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(20));
BENCHMARK(BM_LiveView)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(20));
BENCHMARK(BM_SearchView)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(20));

int main(int argc, char **argv)
{
    return Bench::runViewBenchmarks<StepTimingApp>(argc, argv);
}
