#include "StatsCharts.h"

#include "CardPlotStyle.h"
#include "Widgets/Theme.h"

#include <QEvent>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

namespace Pelorin {

class StatsChart::Private
{
public:
    enum class Kind { None, DayBars, DayLine, DayLines, Bars, Stacked };
    QCustomPlot *plot = nullptr;
    Kind kind = Kind::None;
    QList<DaySeries> series;
    Window window;
    QString valueLabel;
    QString categoryLabel;
    double top = 0;
    QStringList labels;
    QList<double> values;
    QColor color;
    Qt::Orientation orientation = Qt::Vertical;
    QList<StackSeries> stacks;
    QList<Tick> ticks;
    int selected = -1;
    int drawn = 0;

    std::optional<LegendRow> legend;

    void buildStacked(const QColor &secondary);
};

StatsChart::StatsChart(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->plot = new CardPlot(this);
    d->plot->setNoAntialiasingOnDrag(true);
    d->legend.emplace(*d->plot);
    connect(&Theme::instance(), &Theme::schemeChanged, this, &StatsChart::rebuild);
    connect(d->plot, &QCustomPlot::mouseRelease, this, [this](QMouseEvent *event) {
        if (d->kind != Private::Kind::Stacked || event->button() != Qt::LeftButton)
            return;
        const double key = d->plot->xAxis->pixelToCoord(event->position().x());
        const int index = int(std::lround(key));
        const bool onBar = std::abs(key - index) <= 0.4 && index >= 0 && index < d->labels.size();
        Q_EMIT categoryClicked(onBar ? index : -1);
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->plot);
    rebuild();
}

StatsChart::~StatsChart() = default;

void StatsChart::setDayBars(const QList<DaySeries> &series, const Window &window, const QString &valueLabel)
{
    d->kind = Private::Kind::DayBars;
    d->series = series;
    d->window = window;
    d->valueLabel = valueLabel;
    rebuild();
}

void StatsChart::setDayLine(const DaySeries &series, const Window &window, const QString &valueLabel,
    double top, const QList<Tick> &ticks)
{
    d->kind = Private::Kind::DayLine;
    d->series = { series };
    d->window = window;
    d->valueLabel = valueLabel;
    d->top = top;
    d->ticks = ticks;
    rebuild();
}

void StatsChart::setDayLines(
    const QList<DaySeries> &series, const Window &window, const QString &valueLabel, double top)
{
    d->kind = Private::Kind::DayLines;
    d->series = series;
    d->window = window;
    d->valueLabel = valueLabel;
    d->top = top;
    rebuild();
}

void StatsChart::setBars(const QStringList &labels, const QList<double> &values, const QColor &color,
    const QString &categoryLabel, const QString &valueLabel, Qt::Orientation orientation)
{
    d->kind = Private::Kind::Bars;
    d->labels = labels;
    d->values = values;
    d->color = color;
    d->categoryLabel = categoryLabel;
    d->valueLabel = valueLabel;
    d->orientation = orientation;
    rebuild();
}

void StatsChart::setStackedBars(
    const QStringList &categories, const QList<StackSeries> &series, const QString &valueLabel)
{
    d->kind = Private::Kind::Stacked;
    d->labels = categories;
    d->stacks = series;
    d->valueLabel = valueLabel;
    if (d->selected >= categories.size())
        d->selected = -1;
    rebuild();
}

void StatsChart::setSelectedCategory(int index)
{
    const int selected = index >= 0 && index < d->labels.size() ? index : -1;
    if (selected == d->selected)
        return;
    d->selected = selected;
    rebuild();
}

int StatsChart::selectedCategory() const
{
    return d->selected;
}

QPoint StatsChart::categoryCenter(int index) const
{
    const QCPRange values = d->plot->yAxis->range();
    const QPointF inPlot(
        d->plot->xAxis->coordToPixel(index), d->plot->yAxis->coordToPixel(values.lower + values.size() / 2));
    return d->plot->mapTo(this, inPlot.toPoint());
}

void StatsChart::Private::buildStacked(const QColor &secondary)
{
    QCPAxis *keyAxis = plot->xAxis;
    auto ticker = QSharedPointer<FittingTickerText>::create(keyAxis);
    const qsizetype n = labels.size();
    for (qsizetype i = 0; i < n; ++i)
        ticker->addTick(double(i), labels.at(i));
    keyAxis->setTicker(ticker);
    keyAxis->grid()->setVisible(false);
    keyAxis->setRange(-0.6, std::max<qsizetype>(n, 1) - 0.4);
    double top = 0;
    const qsizetype legendFrom = selected >= 0 ? selected : 0; // a category at full opacity
    // One bars object per category and series: opacity is a brush's, and a brush is per object.
    for (qsizetype i = 0; i < n; ++i) {
        QCPBars *below = nullptr;
        double stacked = 0;
        for (const StackSeries &s : std::as_const(stacks)) {
            auto *bars = new QCPBars(keyAxis, plot->yAxis);
            bars->setName(s.name);
            bars->setPen(Qt::NoPen);
            QColor color = s.color;
            if (selected >= 0 && selected != i)
                color.setAlphaF(color.alphaF() * 0.35f);
            bars->setBrush(color);
            bars->setWidth(0.7);
            bars->setStackingGap(0);
            if (below)
                bars->moveAbove(below);
            const double value = s.values.value(i);
            bars->setData({ double(i) }, { value }, true);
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
    counts->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
    plot->yAxis->setTicker(counts);
    plot->yAxis->setRange(0, top > 0 ? top * 1.15 : 1);
    plot->yAxis->setLabel(valueLabel);
    plot->legend->setVisible(!stacks.isEmpty() && n > 0);
    plot->legend->setBrush(Qt::NoBrush);
    plot->legend->setBorderPen(Qt::NoPen);
    plot->legend->setTextColor(secondary);
}

int StatsChart::barCount() const
{
    return d->drawn;
}

QStringList StatsChart::categoryLabels() const
{
    return d->labels;
}

void StatsChart::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        rebuild();
}

void StatsChart::rebuild()
{
    QCustomPlot &plot = *d->plot;
    plot.clearPlottables();
    const QColor secondary = styleCardPlot(plot, palette());
    for (QCPAxis *axis : { plot.xAxis, plot.yAxis })
        axis->setLabel(QString());
    plot.legend->setVisible(false);
    d->drawn = 0;

    const bool lines = d->kind == Private::Kind::DayLine || d->kind == Private::Kind::DayLines;
    if (d->kind == Private::Kind::DayBars || lines) {
        auto ticker = QSharedPointer<FittingTickerDateTime>::create(plot.xAxis, true);
        ticker->setDateTimeFormat(QStringLiteral("MMM d"));
        if (d->window.utc)
            ticker->setTimeZone(QTimeZone::utc());
        ticker->setTickCount(6);
        plot.xAxis->setTicker(ticker);
        plot.xAxis->grid()->setVisible(false);
        const double from = double(d->window.from.toSecsSinceEpoch());
        const double to = double(d->window.to.toSecsSinceEpoch());
        plot.xAxis->setRange(from, std::max(to, from + 1));
        plot.yAxis->setLabel(d->valueLabel);
        plot.yAxis->setTicker(QSharedPointer<QCPAxisTicker>::create());
        double top = 0;
        QHash<double, double> stacked;
        QCPBars *below = nullptr;
        for (const DaySeries &series : std::as_const(d->series)) {
            QVector<double> keys;
            QVector<double> values;
            for (const auto &[day, value] : series.points) {
                // Bars stand in the middle of their day.
                const double key
                    = double(day.toSecsSinceEpoch()) + (d->kind == Private::Kind::DayBars ? 43'200 : 0);
                keys.append(key);
                values.append(value);
                stacked[key] += value;
                top = std::max(top, d->kind == Private::Kind::DayBars ? stacked[key] : value);
            }
            d->drawn += int(keys.size());
            if (d->kind == Private::Kind::DayBars) {
                auto *bars = new QCPBars(plot.xAxis, plot.yAxis);
                bars->setName(series.name);
                bars->setPen(Qt::NoPen);
                bars->setBrush(series.color);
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
                if (d->kind == Private::Kind::DayLine && series.pointColors.size() == keys.size()) {
                    // One point graph per colour: a graph draws all its points alike.
                    QHash<QRgb, QCPGraph *> points;
                    for (qsizetype i = 0; i < keys.size(); ++i) {
                        const QColor color = series.pointColors.at(i);
                        QCPGraph *&graph = points[color.rgba()];
                        if (!graph) {
                            graph = new QCPGraph(plot.xAxis, plot.yAxis);
                            graph->setLineStyle(QCPGraph::lsNone);
                            graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, color, color, 7));
                        }
                        graph->addData(keys.at(i), values.at(i));
                    }
                } else if (d->kind == Private::Kind::DayLine) {
                    line->setScatterStyle(
                        QCPScatterStyle(QCPScatterStyle::ssDisc, series.color, series.color, 6));
                }
            }
        }
        if (d->kind != Private::Kind::DayLine) {
            plot.legend->setVisible(!d->series.isEmpty());
            plot.legend->setBrush(Qt::NoBrush);
            plot.legend->setBorderPen(Qt::NoPen);
            plot.legend->setTextColor(secondary);
        }
        if (d->kind == Private::Kind::DayBars) {
            // Run counts are whole numbers.
            auto counts = QSharedPointer<QCPAxisTickerFixed>::create();
            counts->setTickStep(niceTickStep(top / 4, 1));
            counts->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
            plot.yAxis->setTicker(counts);
            plot.yAxis->setRange(0, top > 0 ? top * 1.15 : 1);
        } else {
            plot.yAxis->setRange(0, d->top > 0 ? d->top : 1);
            if (d->kind == Private::Kind::DayLine && !d->ticks.isEmpty()) {
                auto fixed = QSharedPointer<QCPAxisTickerText>::create();
                for (const Tick &tick : std::as_const(d->ticks))
                    fixed->addTick(tick.value, tick.label);
                plot.yAxis->setTicker(fixed);
                plot.yAxis->grid()->setVisible(true);
                // A little room past both ends, so a point on a mark there (0 or the top) is whole.
                const double top = d->top > 0 ? d->top : 1;
                plot.yAxis->setRange(-top * 0.04, top * 1.04);
            }
        }
    } else if (d->kind == Private::Kind::Bars) {
        const bool horizontal = d->orientation == Qt::Horizontal;
        QCPAxis *keyAxis = horizontal ? plot.yAxis : plot.xAxis;
        QCPAxis *valueAxis = horizontal ? plot.xAxis : plot.yAxis;
        auto ticker = QSharedPointer<FittingTickerText>::create(keyAxis);
        const qsizetype n = d->labels.size();
        QVector<double> keys;
        QVector<double> values;
        double top = 0;
        for (qsizetype i = 0; i < n; ++i) {
            // Horizontal bars read top-down in order.
            const double key = horizontal ? double(n - 1 - i) : double(i);
            ticker->addTick(key, d->labels.at(i));
            keys.append(key);
            values.append(d->values.value(i));
            top = std::max(top, d->values.value(i));
        }
        keyAxis->setTicker(ticker);
        keyAxis->grid()->setVisible(false);
        keyAxis->setRange(-0.6, std::max<qsizetype>(n, 1) - 0.4);
        keyAxis->setLabel(d->categoryLabel);
        valueAxis->setTicker(QSharedPointer<QCPAxisTicker>::create());
        valueAxis->setLabel(d->valueLabel);
        valueAxis->setRange(0, top > 0 ? top * 1.15 : 1);
        auto *bars = new QCPBars(keyAxis, valueAxis);
        bars->setPen(Qt::NoPen);
        QLinearGradient fill(0, 0, horizontal ? 1 : 0, horizontal ? 0 : 1);
        fill.setCoordinateMode(QGradient::ObjectMode);
        QColor light = d->color;
        light.setAlphaF(0.55f);
        fill.setColorAt(0, horizontal ? light : d->color);
        fill.setColorAt(1, horizontal ? d->color : light);
        bars->setBrush(fill);
        bars->setWidth(0.7);
        bars->setData(keys, values, true);
        d->drawn = int(keys.size());
    } else if (d->kind == Private::Kind::Stacked) {
        d->buildStacked(secondary);
    }
    d->legend->place();
    plot.replot();
}

} // namespace Pelorin

#include "moc_StatsCharts.cpp"
