// The metric explorer card at "1y" with 6 series of 8,760 hourly points, against a bare QCustomPlot
// of 6 QCPGraphs of the same points at the chart's size, in one run, both shown offscreen:
// - first paint: the decoded reply into the card's store (displaySeries, chart inputs, TimeChart)
//   until painted, against the bare plot's setData, rescale and replot until painted;
// - a hover move: a pointer move over the chart (rule, callout, their repaint) against a bare plot
//   that moves a rule on its own buffered layer; 20 moves an iteration, each to another hour far
//   from the last, the two sides taking turns move by move.
// Each gives both sides' milliseconds, their ratio and the card's longest main-thread step. Also
// the card's first load through the fake cloud (request, transfer, decode), for scale. A hover
// move also gives each side's main-thread CPU time (the machine is shared: wall time counts the
// waits for a core too) and the card's worst move in CPU time.
// Targets: ratios within 1.5, steps ≤ 16 ms.
//
//   bench_metric_explorer --benchmark_counters_tabular=true
//   BENCH_SLOW=1 also names the receiver and event type of every step over 16 ms.
// Instructions per move, each side on its own (divide by 20 × iterations):
//   valgrind --tool=callgrind --toggle-collect='*hoverBare*' --toggle-collect='*hoverCard*'
//       bench_metric_explorer --benchmark_filter=Hover
//   callgrind_annotate --inclusive=yes callgrind.out.* | grep hover
#include "BenchMode.h"
#include "BenchQCustomPlot.h"
#include "Charts/TimeChart.h"
#include "Charts/TimeChartPlot.h"
#include "Cloud/MetricExplorerPanel.h"
#include "CloudInsightsFixture.h"
#include "PelorinKit/CloudClient.h"
#include "RunnerOutputBench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QMouseEvent>
#include <benchmark/benchmark.h>
#include <cmath>
#include <ctime>

using namespace Pelorin;

namespace {

constexpr int explorerSeries = 6;
constexpr int explorerPoints = 8760; // a year of hours
const QSize explorerPanelSize(1100, 520);

using StepTimingApp = Bench::StepTimingApp<QApplication>;

double explorerValue(int series, int point, int round)
{
    // An hourly metric: a daily and a weekly swing and some uneven noise, apart per series; `round`
    // moves every value.
    constexpr double tau = 6.283185307179586;
    return 100 + 25 * series + 30 * std::sin(tau * point / 24 + series) + 10 * std::sin(tau * point / 168)
        + (point * 37 + series * 11 + round * 5) % 11;
}

MetricQueryResult explorerResult(int round)
{
    MetricQueryResult result;
    result.metric = Outside(QStringLiteral("checkout.duration"));
    result.agg = MetricAggregation::P95;
    result.groupBy = Outside(QStringLiteral("app"));
    result.bucketSeconds = 3600;
    const QDateTime start = Test::FakeCloud::sampleDate().addSecs(-3600LL * explorerPoints);
    for (int s = 0; s < explorerSeries; ++s) {
        MetricSeries series;
        series.key = Outside(QStringLiteral("app_%1").arg(s + 1));
        series.label = Outside(QStringLiteral("App %1").arg(s + 1));
        series.points.reserve(explorerPoints);
        for (int p = 0; p < explorerPoints; ++p)
            series.points.append(MetricPoint { start.addSecs(3600LL * p), explorerValue(s, p, round) });
        result.series.append(std::move(series));
    }
    return result;
}

using Timed = Bench::PaintedStep;

Timed timed(const std::function<void()> &step)
{
    return Bench::timeUntilPainted<StepTimingApp>(step, true);
}

// Answers the query with a decoded result at once: what the store gets when the reply arrives.
class ExplorerReplyClient : public CloudClient
{
public:
    ExplorerReplyClient()
        : CloudClient(QUrl(QStringLiteral("http://127.0.0.1:9")), [] { return std::optional<QString>(); })
    { }
    MetricQueryResult next;

    CloudTask<MetricQueryResult> query(
        QString, MetricAggregation, QString, MetricRange, std::optional<QString>, CancellationToken) override
    {
        std::expected<MetricQueryResult, CloudError> reply = next;
        co_return reply;
    }
};

// The card signed in to the fake cloud, at "1y", with its first result loaded and painted.
struct ExplorerCard
{
    Test::CloudInsightsFixture f;
    MetricExplorerPanel panel;
    ExplorerReplyClient client;
    double cloudLoadMs = 0;

    ExplorerCard()
        : panel(f.app(), { .title = QStringLiteral("Query") })
    {
        f.cloud.answer(
            "GET", QStringLiteral("/api/metrics/query"), Test::FakeCloud::reply(explorerResult(0).encode()));
        panel.setRange(MetricRange::Year);
        panel.resize(explorerPanelSize);
        panel.show();
        waitFor([&] { return panel.model().store().metric().has_value(); });
        QElapsedTimer timer;
        timer.start();
        f.clock.advance(MetricExplorerPanelModel::queryDelay.count());
        waitFor([&] { return panel.model().store().result().has_value(); });
        QCoreApplication::processEvents();
        cloudLoadMs = timer.nsecsElapsed() / 1e6;
    }
    TimeChart &chart() const { return *panel.chart(); }
    QCustomPlot &plot() const { return *qobject_cast<QCustomPlot *>(chart().plot()->surface()); }
    // The store's query with the ready reply in `client.next`, as the cloud's would land.
    void land()
    {
        auto handle = [](const CloudError &) { return ShownText(); };
        QCoro::waitFor(panel.model().store().query(client, handle, std::nullopt, MetricRange::Year));
    }

    static void waitFor(const std::function<bool()> &done)
    {
        Bench::waitFor(
            "what the bench asked of the explorer", [&] { return done(); },
            [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
    }
};

// The reference: six graphs of the same points in the library's default pen on a plot of the
// chart's size, a rule on a buffered layer of its own for hovering.
struct BareExplorerPlot
{
    QCustomPlot plot;
    QCPItemStraightLine *rule;

    explicit BareExplorerPlot(QSize size)
    {
        for (int s = 0; s < explorerSeries; ++s)
            plot.addGraph()->setPen(QPen(QColor::fromHsv(s * 60, 160, 200)));
        plot.addLayer(QStringLiteral("hover"), plot.layer(QStringLiteral("main")), QCustomPlot::limAbove);
        plot.layer(QStringLiteral("hover"))->setMode(QCPLayer::lmBuffered);
        rule = new QCPItemStraightLine(&plot);
        rule->setLayer(QStringLiteral("hover"));
        plot.resize(size);
        plot.show();
        QCoreApplication::processEvents();
        QObject::connect(&plot, &QCustomPlot::mouseMove, &plot, [this](QMouseEvent *event) {
            const double key = std::round(plot.xAxis->pixelToCoord(event->position().x()));
            rule->point1->setCoords(key, 0);
            rule->point2->setCoords(key, 1);
            plot.layer(QStringLiteral("hover"))->replot();
        });
    }
    void show(const MetricQueryResult &result)
    {
        for (int s = 0; s < explorerSeries; ++s) {
            const QList<MetricPoint> &points = result.series.at(s).points;
            QList<double> keys, values;
            keys.reserve(points.size());
            values.reserve(points.size());
            for (qsizetype p = 0; p < points.size(); ++p) {
                keys << double(p);
                values << points.at(p).v.value_or(qQNaN());
            }
            plot.graph(s)->setData(keys, values, true);
        }
        plot.rescaleAxes();
        plot.replot();
    }
};

void moveOver(QWidget *surface, QPointF at)
{
    QMouseEvent move(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(surface, &move);
}

// Each side's milliseconds per step (`steps` an iteration), their ratio and the card's longest step.
void reportAgainstBare(benchmark::State &state, double ours, double theirs, double maxStep, int steps = 1)
{
    const double n = double(state.iterations()) * steps;
    state.counters["card_ms"] = ours / n;
    state.counters["bare_ms"] = theirs / n;
    state.counters["ratio"] = ours / theirs;
    state.counters["max_step_ms"] = maxStep;
}

void BM_ExplorerFirstPaint(benchmark::State &state)
{
    ExplorerCard card;
    BareExplorerPlot bare(card.plot().size());
    double ours = 0, theirs = 0, maxStep = 0;
    int round = 0, rebuilds = 0;
    for (auto _ : state) {
        ++round;
        const MetricQueryResult result = explorerResult(round);
        card.client.next = result;
        const Timed plain = timed([&] { bare.show(result); });
        const int rebuiltBefore = card.chart().plot()->rebuildCount();
        const Timed kit = timed([&] { card.land(); });
        rebuilds += card.chart().plot()->rebuildCount() - rebuiltBefore;
        theirs += plain.ms;
        ours += kit.ms;
        maxStep = std::max(maxStep, kit.maxStepMs);
        if (card.chart().model().bucketCount() != explorerPoints)
            state.SkipWithError("the chart does not hold the year");
    }
    reportAgainstBare(state, ours, theirs, maxStep);
    state.counters["cloud_load_ms"] = card.cloudLoadMs;
    state.counters["rebuilds_per_reply"] = rebuilds / double(state.iterations());
}

constexpr int hoverMovesPerIteration = 20;

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// One side's moves: wall and main-thread CPU time until painted, and the worst move's CPU time.
struct HoverTotals
{
    double ms = 0;
    double cpuMs = 0;
    double worstCpuMs = 0;
    double maxStepMs = 0;
};

// A move until painted, on one side. Apart and never inlined nor merged, so a profile tells the sides apart.
[[gnu::noinline]] void timedMove(HoverTotals &totals, QWidget *surface, QPointF at)
{
    const double cpu = threadCpuMs();
    const Timed move = timed([&] { moveOver(surface, at); });
    const double spent = threadCpuMs() - cpu;
    totals.ms += move.ms;
    totals.cpuMs += spent;
    totals.worstCpuMs = std::max(totals.worstCpuMs, spent);
    totals.maxStepMs = std::max(totals.maxStepMs, move.maxStepMs);
}
[[gnu::noipa]] void hoverBare(HoverTotals &totals, QWidget *surface, QPointF at)
{
    timedMove(totals, surface, at);
}
[[gnu::noipa]] void hoverCard(HoverTotals &totals, QWidget *surface, QPointF at)
{
    timedMove(totals, surface, at);
}

void BM_ExplorerHoverMove(benchmark::State &state)
{
    ExplorerCard card;
    BareExplorerPlot bare(card.plot().size());
    bare.show(*card.panel.model().store().result());
    QWidget *surface = card.chart().plot()->surface();
    const QRectF frame = card.chart().plot()->plotRect().translated(-card.plot().pos());
    const QRectF bareFrame = bare.plot.axisRect()->rect();
    HoverTotals ours, theirs;
    int move = 0;
    for (auto _ : state) {
        for (int i = 0; i < hoverMovesPerIteration; ++i, ++move) {
            // Across the plot from the last move, so every move changes the hovered hour and
            // takes the rule and callout far; a drift of a few pixels makes every hour new.
            const double at = (move % 2 ? 0.3 : 0.7) + 0.002 * (move / 2 % 50);
            const auto over = [at](const QRectF &plot) {
                return QPointF(plot.left() + plot.width() * at, plot.center().y());
            };
            hoverBare(theirs, &bare.plot, over(bareFrame));
            hoverCard(ours, surface, over(frame));
        }
    }
    if (!card.chart().model().hover() || !card.chart().plot()->calloutShown())
        state.SkipWithError("the pointer moves did not hover an hour");
    reportAgainstBare(state, ours.ms, theirs.ms, ours.maxStepMs, hoverMovesPerIteration);
    const double moves = double(state.iterations()) * hoverMovesPerIteration;
    state.counters["card_cpu_ms"] = ours.cpuMs / moves;
    state.counters["bare_cpu_ms"] = theirs.cpuMs / moves;
    state.counters["cpu_ratio"] = ours.cpuMs / theirs.cpuMs;
    state.counters["worst_move_cpu_ms"] = ours.worstCpuMs;
}

} // namespace

BENCHMARK(BM_ExplorerFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(20));
BENCHMARK(BM_ExplorerHoverMove)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(50));

int main(int argc, char **argv)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    return Bench::runViewBenchmarks<StepTimingApp>(argc, argv);
}
