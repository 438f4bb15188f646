// Redraw cost of the chart kit's TimeChart against a bare QCustomPlot. One run alternates the two,
// redraw by redraw, on 3,600 bars of the same values at the same size, both replotted offscreen
// and painted at once; the counters give each one's milliseconds per redraw and their ratio.
// Targets: the kit within 1.5x of the bare plot and at most 16 ms per redraw.
//
// Also measured: one pointer move over the chart (hover rule, callout and their repaint), and a
// redraw and a full rebuild of 8 stacked series of 2,160 buckets.
#include "BenchMode.h"
#include "BenchQCustomPlot.h"
#include "Charts/TimeChart.h"
#include "Charts/TimeChartPlot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <benchmark/benchmark.h>

using namespace Pelorin;

namespace {

constexpr int plotWidth = 1200;
constexpr int plotHeight = 220;

double valueAt(int series, int bucket)
{
    // Deterministic and uneven, so the bars differ.
    return 20 + (bucket * 37 + series * 11) % 97 + 10 * series;
}

TimeChartInputs inputs(int seriesCount, int bucketCount)
{
    TimeChartInputs in;
    const QDateTime start(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC);
    for (int b = 0; b < bucketCount; ++b)
        in.buckets << start.addSecs(60 * b);
    in.bucketSeconds = 60;
    in.kind = ChartKind::StackedBar;
    in.height = plotHeight;
    for (int s = 0; s < seriesCount; ++s) {
        ChartSeriesData series { QStringLiteral("s%1").arg(s),
            ShownText::ours(QStringLiteral("Series %1").arg(s)), QColor::fromHsv(s * 45, 160, 220), {},
            QStringLiteral("app%1").arg(s) };
        for (int b = 0; b < bucketCount; ++b)
            series.values << valueAt(s, b);
        in.series << series;
    }
    in.onDrill = [](const QString &) {};
    return in;
}

struct KitChart
{
    TimeChart chart;
    QCustomPlot *plot = nullptr;
    KitChart(int seriesCount, int bucketCount)
    {
        chart.setInputs(inputs(seriesCount, bucketCount));
        chart.resize(plotWidth, plotHeight + 60);
        chart.show();
        QCoreApplication::processEvents();
        plot = qobject_cast<QCustomPlot *>(chart.plot()->surface());
        chart.model().setHover(bucketCount / 2); // the hover layer is part of every redraw
    }
};

struct BarePlot
{
    QCustomPlot plot;
    BarePlot(int bucketCount, QSize size)
    {
        auto *bars = new QCPBars(plot.xAxis, plot.yAxis);
        QList<double> keys, values;
        for (int b = 0; b < bucketCount; ++b) {
            keys << b;
            values << valueAt(0, b);
        }
        bars->setData(keys, values, true);
        bars->setWidth(0.8);
        bars->setPen(Qt::NoPen);
        bars->setBrush(QColor::fromHsv(0, 160, 220));
        plot.rescaleAxes();
        plot.resize(size);
        plot.show();
        QCoreApplication::processEvents();
    }
};

void BM_TimeChartAgainstBareBars(benchmark::State &state)
{
    constexpr int buckets = 3600;
    KitChart kit(1, buckets);
    BarePlot bare(buckets, kit.plot->size());
    qint64 kitNs = 0, bareNs = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        bare.plot.replot(QCustomPlot::rpImmediateRefresh);
        bareNs += timer.nsecsElapsed();
        timer.start();
        kit.plot->replot(QCustomPlot::rpImmediateRefresh);
        kitNs += timer.nsecsElapsed();
    }
    const double n = double(state.iterations());
    state.counters["kit_ms"] = double(kitNs) / n / 1e6;
    state.counters["bare_ms"] = double(bareNs) / n / 1e6;
    state.counters["kit_over_bare"] = double(kitNs) / double(bareNs);
}

void BM_TimeChartHoverMove(benchmark::State &state)
{
    constexpr int buckets = 3600;
    KitChart kit(1, buckets);
    QWidget *surface = kit.chart.plot()->surface();
    const QRectF frame = kit.chart.plot()->plotRect();
    int step = 0;
    for (auto _ : state) {
        // Alternate between two buckets apart, so every move changes the hovered bucket.
        const double x = frame.left() + frame.width() * (step++ % 2 ? 0.3 : 0.7);
        const QPointF at(x - kit.plot->x(), frame.center().y());
        QMouseEvent move(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(surface, &move);
        QCoreApplication::processEvents(); // the repaint of the rule and the callout
    }
    if (!kit.chart.model().hover() || !kit.chart.plot()->calloutShown())
        state.SkipWithError("the pointer moves did not hover a bucket");
}

void BM_EightSeriesRedraw(benchmark::State &state)
{
    KitChart kit(8, 2160);
    for (auto _ : state)
        kit.plot->replot(QCustomPlot::rpImmediateRefresh);
}

void BM_EightSeriesRebuild(benchmark::State &state)
{
    KitChart kit(8, 2160);
    int round = 0;
    for (auto _ : state) {
        // A new bucket count each time: the model recomputes everything and the plot rebuilds.
        kit.chart.setInputs(inputs(8, 2160 - (round++ % 2)));
        QCoreApplication::processEvents();
    }
}

} // namespace

BENCHMARK(BM_TimeChartAgainstBareBars)->Unit(benchmark::kMillisecond)->MinTime(Bench::minTime(2.0));
BENCHMARK(BM_TimeChartHoverMove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EightSeriesRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EightSeriesRebuild)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The offscreen platform warns on every window shown; keep the report readable.
    static QtMessageHandler previous = nullptr;
    previous
        = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
              if (!text.contains(u"propagateSizeHints") && previous)
                  previous(type, context, text);
          });
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
