/*
 * Draws the statistics charts with QCustomPlot. Each draw() throws away the previous bars and
 * graphs, restyles the card, then builds the axes, tickers and plottables for the requested kind
 * and replots once. Day charts use seconds since the epoch as keys, while category charts use the
 * category's index, so a stacked bar's position can be turned back into an index when it is
 * clicked. The click handler relies on the kind and category count that the last draw() stored.
 */
#include "CardPlotStyle.h"
#include "PlotFactory.h"

#include <QMouseEvent>
#include <QPointer>
#include <cmath>
#include <optional>

namespace Pelorin {

namespace {

using Kind = StatsPlotData::Kind;

class Stats final : public StatsPlot
{
public:
    Stats(std::function<void(int)> clicked, QWidget *parent)
        : m_plot(new CardPlot(parent))
    {
        m_plot->setNoAntialiasingOnDrag(true);
        m_legend.emplace(*m_plot);
        // The handler captures this object, and the destructor deletes the plot, so the handler
        // cannot run after this object is gone.
        QObject::connect(m_plot, &QCustomPlot::mouseRelease, m_plot,
            [this, clicked = std::move(clicked)](QMouseEvent *event) {
                if (m_kind != Kind::Stacked || event->button() != Qt::LeftButton)
                    return;
                const double key = m_plot->xAxis->pixelToCoord(event->position().x());
                const int index = int(std::lround(key));
                // A bar is 0.7 wide, so 0.4 to each side leaves a little slack around it. Key 2.3
                // gives category 2; key 2.45 also rounds to 2 but is 0.45 away and reports -1. The
                // index check rejects clicks beyond the first or last category.
                const bool onBar = std::abs(key - index) <= 0.4 && index >= 0 && index < m_categories;
                clicked(onBar ? index : -1);
            });
    }
    // The pointer is null if the parent widget has already deleted the plot, so the plot is not
    // deleted twice.
    ~Stats() override { delete m_plot.data(); }

    QWidget *widget() override { return m_plot; }

    // Takes the middle of the value axis, whatever the bar's own height: a range of 0 to 23 gives
    // the pixel at 11.5. It depends on the ranges set by the last draw.
    QPointF categoryCenter(int index) const override
    {
        const QCPRange values = m_plot->yAxis->range();
        return { m_plot->xAxis->coordToPixel(index),
            m_plot->yAxis->coordToPixel(values.lower + values.size() / 2) };
    }

    int draw(const StatsPlotData &data, const CardLook &look) override;

private:
    int drawStacked(const StatsPlotData &data, const QColor &secondary);

    QPointer<CardPlot> m_plot; // shown by the chart, gone with this
    std::optional<LegendRow> m_legend;
    Kind m_kind = Kind::None; // as last drawn
    // Label count of the last draw, the upper bound for a clicked index.
    qsizetype m_categories = 0;
};

// Stacks one bars object per series on each category, fading the categories that are not selected.
// Returns the number of bars made, so three categories with two series give 6, zero values
// included.
int Stats::drawStacked(const StatsPlotData &data, const QColor &secondary)
{
    QCustomPlot *plot = m_plot.data();
    QCPAxis *keyAxis = plot->xAxis;
    auto ticker = QSharedPointer<FittingTickerText>::create(keyAxis);
    const qsizetype n = data.labels.size();
    for (qsizetype i = 0; i < n; ++i)
        ticker->addTick(double(i), data.labels.at(i));
    keyAxis->setTicker(ticker);
    keyAxis->grid()->setVisible(false);
    // Bars sit at 0, 1, 2 and so on. Three categories give -0.6 to 2.6, which leaves 0.25 beside
    // the outer bars; with none, the range is that of one category, so it never collapses.
    keyAxis->setRange(-0.6, std::max<qsizetype>(n, 1) - 0.4);
    double top = 0;
    int drawn = 0;
    // The legend takes its entries from one category's bars. Using the selected one keeps faded
    // colours out of the legend.
    const qsizetype legendFrom = data.selected >= 0 ? data.selected : 0; // a category at full opacity
    // One bars object per category and series: opacity is a brush's, and a brush is per object.
    for (qsizetype i = 0; i < n; ++i) {
        // Reset for each category, so its first series stands on the axis and the later ones are
        // chained above it.
        QCPBars *below = nullptr;
        double stacked = 0;
        for (const StatsChart::StackSeries &s : data.stacks) {
            auto *bars = new QCPBars(keyAxis, plot->yAxis);
            bars->setName(s.name);
            bars->setPen(Qt::NoPen);
            QColor color = s.color;
            // Scales the colour's own opacity instead of replacing it: 0.8 becomes 0.28.
            if (data.selected >= 0 && data.selected != i)
                color.setAlphaF(color.alphaF() * 0.35f);
            bars->setBrush(color);
            bars->setWidth(0.7);
            bars->setStackingGap(0);
            if (below)
                bars->moveAbove(below);
            // A series shorter than the category list yields 0 here.
            const double value = s.values.value(i);
            bars->setData({ double(i) }, { value }, true);
            // Without this each series would be listed once per category.
            if (i != legendFrom)
                bars->removeFromLegend();
            stacked += value;
            ++drawn;
            below = bars;
        }
        top = std::max(top, stacked);
    }
    auto counts = QSharedPointer<QCPAxisTickerFixed>::create();
    counts->setTickStep(niceTickStep(top / 4, 1));
    // Lets the ticker use whole multiples of the step when marks would crowd, so the marks stay on
    // multiples of it.
    counts->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
    plot->yAxis->setTicker(counts);
    // Leaves 15% above the tallest stack: 20 gives an axis up to 23. With nothing to show the axis
    // runs to 1, since a range needs some height.
    plot->yAxis->setRange(0, top > 0 ? top * 1.15 : 1);
    plot->yAxis->setLabel(data.valueLabel);
    plot->legend->setVisible(!data.stacks.isEmpty() && n > 0);
    plot->legend->setBrush(Qt::NoBrush);
    plot->legend->setBorderPen(Qt::NoPen);
    plot->legend->setTextColor(secondary);
    return drawn;
}

int Stats::draw(const StatsPlotData &data, const CardLook &look)
{
    m_kind = data.kind;
    m_categories = data.labels.size();
    QCustomPlot &plot = *m_plot;
    // Deletes the bars and graphs of the last draw; no pointer to them is kept between draws.
    plot.clearPlottables();
    const QColor secondary = styleCardPlot(plot, look.palette, look.background);
    // Clears labels left by another kind or orientation, which the branches below may not set
    // again.
    for (QCPAxis *axis : { plot.xAxis, plot.yAxis })
        axis->setLabel(QString());
    // Hidden by default; the branches for day bars, several day lines and stacked bars show it
    // again.
    plot.legend->setVisible(false);
    int drawn = 0;

    const bool lines = data.kind == Kind::DayLine || data.kind == Kind::DayLines;
    if (data.kind == Kind::DayBars || lines) {
        auto ticker = QSharedPointer<FittingTickerDateTime>::create(plot.xAxis, true);
        ticker->setDateTimeFormat(QStringLiteral("MMM d"));
        if (data.window.utc)
            ticker->setTimeZone(QTimeZone::utc());
        ticker->setTickCount(6);
        plot.xAxis->setTicker(ticker);
        plot.xAxis->grid()->setVisible(false);
        const double from = double(data.window.from.toSecsSinceEpoch());
        const double to = double(data.window.to.toSecsSinceEpoch());
        // Keeps the range at least one second wide when both ends of the window are equal.
        plot.xAxis->setRange(from, std::max(to, from + 1));
        plot.yAxis->setLabel(data.valueLabel);
        // Replaces a fixed or text ticker that an earlier draw may have left on this axis.
        plot.yAxis->setTicker(QSharedPointer<QCPAxisTicker>::create());
        double top = 0;
        // Running total per day key, used for the height of stacked bars. Series add up when their
        // days start at the same second: 3 and 4 on one day make 7.
        QHash<double, double> stacked;
        QCPBars *below = nullptr;
        for (const StatsChart::DaySeries &series : data.series) {
            QVector<double> keys;
            QVector<double> values;
            for (const auto &[day, value] : series.points) {
                // Bars stand in the middle of their day.
                const double key = double(day.toSecsSinceEpoch()) + (data.kind == Kind::DayBars ? 43'200 : 0);
                keys.append(key);
                values.append(value);
                stacked[key] += value;
                top = std::max(top, data.kind == Kind::DayBars ? stacked[key] : value);
            }
            drawn += int(keys.size());
            if (data.kind == Kind::DayBars) {
                auto *bars = new QCPBars(plot.xAxis, plot.yAxis);
                bars->setName(series.name);
                bars->setPen(Qt::NoPen);
                bars->setBrush(series.color);
                // Widths are in key units, here seconds: 18 hours of a 24-hour day, leaving a gap
                // of 6 hours between neighbours.
                bars->setWidth(86'400 * 0.75);
                bars->setStackingGap(0);
                if (below)
                    bars->moveAbove(below);
                bars->setData(keys, values);
                below = bars;
            } else {
                auto *line = new QCPGraph(plot.xAxis, plot.yAxis);
                line->setName(series.name);
                line->setPen(QPen(series.color, series.width));
                line->setData(keys, values);
                // Colours are matched to points by index, so a list of another length is ignored
                // and the points take the series colour.
                if (data.kind == Kind::DayLine && series.pointColors.size() == keys.size()) {
                    // One point graph per colour: a graph draws all its points alike.
                    QHash<QRgb, QCPGraph *> points;
                    for (qsizetype i = 0; i < keys.size(); ++i) {
                        const QColor color = series.pointColors.at(i);
                        // A reference into the hash: a colour seen for the first time starts as
                        // null, and the new graph is stored through it. Points of the same colour
                        // then share that graph.
                        QCPGraph *&graph = points[color.rgba()];
                        if (!graph) {
                            graph = new QCPGraph(plot.xAxis, plot.yAxis);
                            // No line, as the series' own graph already connects the points.
                            graph->setLineStyle(QCPGraph::lsNone);
                            graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, color, color, 7));
                        }
                        graph->addData(keys.at(i), values.at(i));
                    }
                } else if (data.kind == Kind::DayLine) {
                    line->setScatterStyle(
                        QCPScatterStyle(QCPScatterStyle::ssDisc, series.color, series.color, 6));
                }
            }
        }
        if (data.kind != Kind::DayLine) {
            plot.legend->setVisible(!data.series.isEmpty());
            plot.legend->setBrush(Qt::NoBrush);
            plot.legend->setBorderPen(Qt::NoPen);
            plot.legend->setTextColor(secondary);
        }
        if (data.kind == Kind::DayBars) {
            // Run counts are whole numbers.
            auto counts = QSharedPointer<QCPAxisTickerFixed>::create();
            counts->setTickStep(niceTickStep(top / 4, 1));
            counts->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
            plot.yAxis->setTicker(counts);
            plot.yAxis->setRange(0, top > 0 ? top * 1.15 : 1);
        } else {
            plot.yAxis->setRange(0, data.top > 0 ? data.top : 1);
            if (data.kind == Kind::DayLine && !data.ticks.isEmpty()) {
                auto fixed = QSharedPointer<QCPAxisTickerText>::create();
                for (const StatsChart::Tick &tick : data.ticks)
                    fixed->addTick(tick.value, tick.label);
                // With a text ticker, marks appear at these values and nowhere else.
                plot.yAxis->setTicker(fixed);
                plot.yAxis->grid()->setVisible(true);
                // A little room past both ends, so a point on a mark there (0 or the top) is whole.
                const double top = data.top > 0 ? data.top : 1;
                // Replaces the range set above: a top of 100 gives -4 to 104.
                plot.yAxis->setRange(-top * 0.04, top * 1.04);
            }
        }
    } else if (data.kind == Kind::Bars) {
        const bool horizontal = data.orientation == Qt::Horizontal;
        // Swapping the two axes here lets the rest of the branch serve both orientations.
        QCPAxis *keyAxis = horizontal ? plot.yAxis : plot.xAxis;
        QCPAxis *valueAxis = horizontal ? plot.xAxis : plot.yAxis;
        auto ticker = QSharedPointer<FittingTickerText>::create(keyAxis);
        const qsizetype n = data.labels.size();
        QVector<double> keys;
        QVector<double> values;
        double top = 0;
        for (qsizetype i = 0; i < n; ++i) {
            // Horizontal bars read top-down in order.
            const double key = horizontal ? double(n - 1 - i) : double(i);
            // With three horizontal bars the keys are 2, 1, 0. The first label gets the highest
            // key, which is at the top.
            ticker->addTick(key, data.labels.at(i));
            keys.append(key);
            // Labels decide the number of bars; a missing value counts as 0.
            values.append(data.values.value(i));
            top = std::max(top, data.values.value(i));
        }
        keyAxis->setTicker(ticker);
        keyAxis->grid()->setVisible(false);
        keyAxis->setRange(-0.6, std::max<qsizetype>(n, 1) - 0.4);
        keyAxis->setLabel(data.categoryLabel);
        valueAxis->setTicker(QSharedPointer<QCPAxisTicker>::create());
        valueAxis->setLabel(data.valueLabel);
        valueAxis->setRange(0, top > 0 ? top * 1.15 : 1);
        auto *bars = new QCPBars(keyAxis, valueAxis);
        bars->setPen(Qt::NoPen);
        // Object coordinates run from 0 to 1 across each bar, with y downwards. The full colour is
        // therefore at the bar's far end, the top or the right, and fades to 0.55 opacity at the
        // axis.
        QLinearGradient fill(0, 0, horizontal ? 1 : 0, horizontal ? 0 : 1);
        fill.setCoordinateMode(QGradient::ObjectMode);
        QColor light = data.color;
        light.setAlphaF(0.55f);
        fill.setColorAt(0, horizontal ? light : data.color);
        fill.setColorAt(1, horizontal ? data.color : light);
        bars->setBrush(fill);
        bars->setWidth(0.7);
        bars->setData(keys, values, true);
        drawn = int(keys.size());
    } else if (data.kind == Kind::Stacked) {
        drawn = drawStacked(data, secondary);
    }
    // Comes after the branches because they decide which entries the legend has and whether it is
    // shown.
    m_legend->place();
    plot.replot();
    return drawn;
}

} // namespace

// The returned object owns the plot widget and deletes it, even though the widget also has a
// parent. The callback receives a category index, or -1 for a click beside the bars.
std::unique_ptr<StatsPlot> makeStatsPlot(std::function<void(int)> clicked, QWidget *parent)
{
    return std::make_unique<Stats>(std::move(clicked), parent);
}

} // namespace Pelorin
