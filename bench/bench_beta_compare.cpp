// The beta run comparison at size: two runs of 3,000 findings each, their findings read from the
// fake runner as the page asks for them (the runner hands back at most the page's limit of 1,000
// per run), 800 of them in both runs, so the page lists 200 new, 200 fixed and 800 still present.
// Timed, offscreen at 1,280 x 820: opening the page (built, shown, both replies applied, laid out and
// painted) and a change of scheme with the page open, each with its longest main-thread step; and
// in the same run the reference, a plain QListView over a QStandardItemModel of the same 1,200 rows
// (severity and title), opened and repainted in the other scheme the same way. With
// BENCH_UNCAPPED=1 the runner hands back all 3,000 findings of each run (3,600 rows).
//
//   bench_beta_compare --benchmark_counters_tabular=true
#include "BenchMode.h"
#include "BetaTesting/BetaRunCompareModel.h"
#include "BetaTesting/BetaRunCompareView.h"
#include "BetaTestingFixture.h"
#include "RunnerOutputBench.h"
#include "Shared/NavPath.h"
#include "Widgets/Theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStandardItemModel>
#include <benchmark/benchmark.h>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

constexpr int runFindings = 3'000;
constexpr int shared = 2'400; // of each run's findings, in both runs

using StepTimingApp = Bench::StepTimingApp<QApplication>;
using Bench::settle;

const QStringList &severities()
{
    static const QStringList list { u"critical"_s, u"high"_s, u"medium"_s, u"low"_s, u"info"_s };
    return list;
}

// Finding `i` of a run: the first `shared` of either run match the other run's by page, category
// and title; the rest are the run's own.
JSONValue findingJSON(const QString &run, int i)
{
    const QString key = i < shared ? QString::number(i) : run + QString::number(i);
    return JSONValue::object({ { u"id"_s, QString(run + u'-' + QString::number(i)) }, { u"runId"_s, run },
        { u"severity"_s, severities()[i % 5] }, { u"title"_s, QString(u"Finding " + key) },
        { u"category"_s, u"js_error"_s },
        { u"url"_s, QString(u"https://shop.example.com/page-" + QString::number(i % 400) + u"?k=" + key) } });
}

// What the runner answers for `limit` findings of a run, in the order it would: the kept ones
// interleaved with the run's own, so a limit cuts both.
QList<JSONValue> runFindingsJSON(const QString &run, int limit)
{
    QList<JSONValue> findings;
    for (int i = 0; i < runFindings && findings.size() < limit; ++i) {
        const int n = i % 5 == 4 ? shared + i / 5 : i - i / 5;
        findings.append(findingJSON(run, n));
    }
    return findings;
}

struct CompareRunner : Test::BetaTestingFixture
{
    NavPath path;
    int limit
        = qEnvironmentVariableIntValue("BENCH_UNCAPPED") ? runFindings : BetaRunCompareModel::findingsLimit;
    QList<JSONValue> a = runFindingsJSON(u"a"_s, limit);
    QList<JSONValue> b = runFindingsJSON(u"b"_s, limit);

    CompareRunner()
    {
        actions.insert(u"GET /api/beta-testing/projects/shop/runs"_s, Test::FakeResponse::json(R"({"runs":[
          {"id":"a","status":"completed","startedAt":"2025-12-01T00:00:00Z","findingsCount":3000},
          {"id":"b","status":"completed","startedAt":"2025-12-02T00:00:00Z","findingsCount":3000}]})"));
        for (const auto &[run, list] : { std::pair { u"a"_s, &a }, std::pair { u"b"_s, &b } })
            actions.insert(u"GET /api/beta-testing/runs/"_s + run + u"/findings"_s,
                Test::FakeResponse::json(
                    *JSONValue::object({ { u"findings"_s, JSONValue::array(*list) } }).serialize()));
        makeReady();
    }

    // The rows the page lists, in the order of its cards: severity and title.
    QList<std::pair<QString, QString>> rows() const
    {
        QList<BetaFinding> fa, fb;
        for (const JSONValue &f : a)
            fa.append(
                JSONDecoder::decode<BetaFinding>(f, JSONDecoder::Mode::Runner).value_or(BetaFinding {}));
        for (const JSONValue &f : b)
            fb.append(
                JSONDecoder::decode<BetaFinding>(f, JSONDecoder::Mode::Runner).value_or(BetaFinding {}));
        const BetaRunCompareModel::Split split = BetaRunCompareModel::split(fa, fb);
        QList<std::pair<QString, QString>> out;
        for (const QList<BetaFinding> *list : { &split.added, &split.fixed, &split.persisting })
            for (const BetaFinding &finding : *list)
                out.append({ finding.severity.row(), finding.title.row() });
        return out;
    }
};

struct Figures
{
    Bench::PaintedStep open;
    Bench::PaintedStep scheme;
    int rows = 0;
};

// A call made outside any event, timed as one step into `out`.
template<typename Call> void step(Bench::PaintedStep &out, Call call)
{
    QElapsedTimer timer;
    timer.start();
    const qint64 cpu = StepTimingApp::threadCpuNs();
    call();
    out.maxStepMs = std::max(out.maxStepMs, timer.nsecsElapsed() / 1e6);
    out.maxStepCpuMs = std::max(out.maxStepCpuMs, double(StepTimingApp::threadCpuNs() - cpu) / 1e6);
}

// Opening: the view made and shown in one step, then the events until `ready` and what they set off,
// and a paint; each event a step of its own. Then the scheme switched to dark in one step and the
// events it set off, and a paint; back to light untimed.
template<typename Make, typename Ready> Figures measure(Make make, Ready ready)
{
    StepTimingApp &app = StepTimingApp::instance();
    Figures out;
    std::unique_ptr<QWidget> view;
    const auto timed = [&](Bench::PaintedStep &into, const std::function<void()> &first) {
        app.maxStepMs = 0;
        app.maxStepCpuMs = 0;
        app.recording = true;
        QElapsedTimer timer;
        timer.start();
        step(into, first);
        Bench::waitFor(
            "both runs' findings compared", [&] { return ready(view.get()); },
            [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
        settle();
        step(into, [&] { view->repaint(); });
        app.recording = false;
        into.ms = timer.nsecsElapsed() / 1e6;
        into.maxStepMs = std::max(into.maxStepMs, app.maxStepMs);
        into.maxStepCpuMs = std::max(into.maxStepCpuMs, app.maxStepCpuMs);
    };
    timed(out.open, [&] {
        view = make(out.rows);
        view->resize(1280, 820);
        view->show();
    });
    timed(out.scheme, [] { Theme::apply(true); });
    Theme::apply(false);
    settle();
    return out;
}

Figures pageRun(CompareRunner &runner)
{
    int *rows = nullptr;
    Figures out = measure(
        [&](int &count) {
            rows = &count;
            return std::make_unique<BetaRunCompareView>(
                *runner.model, u"shop"_s, std::optional(u"a"_s), std::optional(u"b"_s), runner.path);
        },
        [&](QWidget *view) {
            auto *page = static_cast<BetaRunCompareView *>(view);
            if (page->model().loadState() != LoadState::loaded())
                return false;
            const BetaRunCompareModel::Split split = page->model().split();
            *rows = int(split.added.size() + split.fixed.size() + split.persisting.size());
            return true;
        });
    return out;
}

Figures referenceRun(const QList<std::pair<QString, QString>> &rows)
{
    QStandardItemModel model;
    return measure(
        [&](int &count) {
            for (const auto &[severity, title] : rows)
                model.appendRow(new QStandardItem(severity + u"  " + title));
            auto view = std::make_unique<QListView>();
            view->setModel(&model);
            view->setUniformItemSizes(true);
            count = model.rowCount();
            return view;
        },
        [](QWidget *) { return true; });
}

// The worst over the iterations.
void worst(benchmark::State &state, const std::string &name, const Bench::PaintedStep &t)
{
    for (const auto &[suffix, value] : { std::pair { "Ms", t.ms }, std::pair { "MaxStepMs", t.maxStepMs },
             std::pair { "MaxStepCpuMs", t.maxStepCpuMs } }) {
        double &kept = state.counters[name + suffix].value;
        kept = std::max(kept, value);
    }
}

void BM_BetaRunCompare(benchmark::State &state)
{
    Theme::apply(false);
    CompareRunner runner;
    const QList<std::pair<QString, QString>> rows = runner.rows();
    // Once untimed: the first page of the process pays for its fonts and icons.
    (void)pageRun(runner);
    (void)referenceRun(rows);
    for (auto _ : state) {
        const Figures page = pageRun(runner);
        const Figures reference = referenceRun(rows);
        worst(state, "pageOpen", page.open);
        worst(state, "pageScheme", page.scheme);
        worst(state, "refOpen", reference.open);
        worst(state, "refScheme", reference.scheme);
        state.counters["rows"] = page.rows;
    }
    // The longest step of each against the reference's, in wall time and in main-thread CPU time (on
    // a loaded machine a step's wall time is mostly its wait for a core).
    const auto ratio = [&](const char *page, const char *reference) {
        return state.counters[page].value / std::max(state.counters[reference].value, 0.001);
    };
    state.counters["openStepRatio"] = ratio("pageOpenMaxStepMs", "refOpenMaxStepMs");
    state.counters["openStepCpuRatio"] = ratio("pageOpenMaxStepCpuMs", "refOpenMaxStepCpuMs");
    state.counters["schemeStepRatio"] = ratio("pageSchemeMaxStepMs", "refSchemeMaxStepMs");
    state.counters["schemeStepCpuRatio"] = ratio("pageSchemeMaxStepCpuMs", "refSchemeMaxStepCpuMs");
}

BENCHMARK(BM_BetaRunCompare)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(8));

} // namespace

int main(int argc, char **argv)
{
    return Bench::runViewBenchmarks<StepTimingApp>(argc, argv);
}
