#include "CardPlotStyle.h"
#include "PlotFactory.h"

#include <QPaintEvent>
#include <QPointer>
#include <cmath>

namespace Pelorin {

namespace {

// More buckets than any plot is wide: drawn with a thin pen.
constexpr int denseLineBuckets = 2000;

class FormatTicker final : public QCPAxisTicker
{
public:
    explicit FormatTicker(std::function<QString(double)> format)
        : m_format(std::move(format))
    { }

protected:
    QString getTickLabel(double tick, const QLocale &, QChar, int) override
    {
        return m_format(std::isnan(tick) ? 0 : tick);
    }

private:
    std::function<QString(double)> m_format;
};

// The plot with the hover rule and the chart's overlay painted over its buffers. A pointer move
// repaints only the area they leave and the area they take: the buffers stay as drawn and the rest
// of the plot is not composed again.
class HoverPlot final : public CardPlot
{
public:
    HoverPlot(PlotOverlay &overlay, QWidget *parent)
        : CardPlot(parent)
        , m_overlay(overlay)
    { }

    // The rule on bucket `key`, or none. Placed by the axis when painted, so a resize moves it.
    void setRule(std::optional<int> key) { m_ruleKey = key; }
    void setRuleColor(const QColor &color) { m_ruleColor = color; }
    // Schedules the repaint of what changed: where the rule and overlay were last painted and where
    // they are now.
    void overlayChanged()
    {
        QRegion now;
        if (m_ruleKey)
            now += ruleRect(*m_ruleKey);
        if (m_overlay.visible())
            now += m_overlay.paintedRect();
        update(m_painted.united(now));
    }

protected:
    // The library's paint, one rectangle of the repainted area at a time, then the rule and overlay
    // where they fall. Under a clip of one rectangle the raster engine copies the buffer line by
    // line; under a clip of several it blends span by span and hands the spans to its thread pool,
    // which costs a small repaint more than the whole plot.
    void paintEvent(QPaintEvent *event) override
    {
        const double ratio = devicePixelRatioF();
        if (!qFuzzyCompare(bufferDevicePixelRatio(), ratio)) {
            // Moved to a screen of another density: the buffers are redrawn first, as the library does.
            setBufferDevicePixelRatio(ratio);
            replot(rpQueuedRefresh);
            return;
        }
        QCPPainter painter(this);
        if (!painter.isActive())
            return;
        const QRect rule = m_ruleKey ? ruleRect(*m_ruleKey) : QRect();
        const QRect card = m_overlay.visible() ? m_overlay.paintedRect() : QRect();
        for (const QRect &rect : event->region()) {
            painter.setClipRect(rect);
            if (mBackgroundBrush.style() != Qt::NoBrush)
                painter.fillRect(mViewport, mBackgroundBrush);
            drawBackground(&painter);
            for (const auto &buffer : std::as_const(mPaintBuffers))
                buffer->draw(&painter);
            if (rule.intersects(rect))
                drawRule(painter);
            if (card.intersects(rect)) {
                painter.save();
                // The library's painter shifts antialiased drawing by half a pixel: the overlay
                // sits on the pixels it took on a plot layer.
                painter.translate(0.5, 0.5);
                m_overlay.draw(&painter);
                painter.restore();
            }
        }
        m_painted = QRegion(rule) + card;
    }

private:
    // As the library draws a straight line item: antialiased, clipped to the axis rect one pixel
    // up, shifted by half a pixel.
    void drawRule(QPainter &painter) const
    {
        const QRect frame = axisRect()->rect();
        const double x = xAxis->coordToPixel(*m_ruleKey);
        painter.save();
        painter.setClipRect(frame.translated(0, -1), Qt::IntersectClip);
        painter.translate(0.5, 0.5);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_ruleColor, 1));
        painter.drawLine(QPointF(x, frame.top() - 1), QPointF(x, frame.bottom() + 2));
        painter.restore();
    }
    // What the rule on the bucket touches, with a column to spare on each side. It reaches up as far
    // as the overlay's shadow, so that the two share the bands of a repainted region and each is
    // drawn once.
    QRect ruleRect(int key) const
    {
        const QRect frame = axisRect()->rect();
        const double x = xAxis->coordToPixel(key);
        const int top = frame.top() - PlotOverlay::shadowReach - 1;
        if (!std::isfinite(x))
            return frame.adjusted(0, top - frame.top(), 0, 0);
        return QRect(int(std::floor(x)) - 2, top, 5, frame.bottom() - top + 1);
    }

    PlotOverlay &m_overlay;
    std::optional<int> m_ruleKey;
    QColor m_ruleColor;
    QRegion m_painted; // what the overlay covered when last painted
};

class Time final : public TimePlot
{
public:
    Time(PlotOverlay &overlay, std::function<QString(double)> format, QWidget *parent)
        : m_plot(new HoverPlot(overlay, parent))
    {
        auto &plot = *m_plot;
        plot.setNoAntialiasingOnDrag(true);
        // Lines drawn a segment at a time: joining a whole week of buckets into one stroke would cost
        // most of a dashboard's replot.
        plot.setPlottingHint(QCP::phFastPolylines, true);
        plot.setAttribute(Qt::WA_Hover);
        plot.setMouseTracking(true);
        // An opaque background covers the whole plot, so what lies below it is never painted for it.
        plot.setAttribute(Qt::WA_OpaquePaintEvent);
        plot.axisRect()->setBackground(Qt::NoBrush);
        plot.legend->setVisible(false);
        plot.setAutoAddPlottableToLegend(false); // the chart's legend is its own
        // Nothing is drawn on the library's overlay layer (the hover is painted over the plot): one
        // buffer for every layer, composed once per paint.
        plot.layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
        plot.yAxis->setTicker(QSharedPointer<FormatTicker>::create(std::move(format)));
        for (auto *axis : { plot.xAxis, plot.yAxis }) {
            axis->setBasePen(Qt::NoPen);
            axis->setTickPen(Qt::NoPen);
            axis->setSubTickPen(Qt::NoPen);
        }
    }

    ~Time() override { delete m_plot.data(); }

    QWidget *surface() override { return m_plot; }
    QRect plotFrame() const override { return m_plot->xAxis->axisRect()->rect(); }
    double keyToPixel(double key) const override { return m_plot->xAxis->coordToPixel(key); }
    double pixelToKey(double x) const override { return m_plot->xAxis->pixelToCoord(x); }
    double pixelToValue(double y) const override { return m_plot->yAxis->pixelToCoord(y); }
    void setBackground(const QColor &color) override { m_plot->setBackground(color); }
    void setRule(std::optional<int> key) override { m_plot->setRule(key); }
    void overlayChanged() override { m_plot->overlayChanged(); }
    void draw(const TimePlotData &data) override;

private:
    QPointer<HoverPlot> m_plot; // shown by the chart, gone with this: it paints the chart's overlay
};

void Time::draw(const TimePlotData &data)
{
    auto &plot = *m_plot;
    plot.clearPlottables();
    const int n = data.buckets;
    for (auto *axis : { plot.xAxis, plot.yAxis }) {
        axis->setTickLabelColor(data.labelColor);
        axis->grid()->setPen(QPen(data.gridColor, 0.5, Qt::SolidLine));
        axis->grid()->setZeroLinePen(QPen(data.gridColor, 0.5, Qt::SolidLine));
    }

    auto ticker = QSharedPointer<FittingTickerText>::create(plot.xAxis);
    for (const auto &[tick, label] : data.ticks)
        ticker->addTick(tick, label);
    plot.xAxis->setTicker(ticker);
    plot.xAxis->setRange(-0.5, std::max(n, 1) - 0.5);

    // Bars first, so that lines sharing the axis are drawn over them. The plottables take their
    // data as built here: no copies, no sorting.
    QCPBars *below = nullptr;
    bool found = false;
    QCPRange range = QCPRange(0, 1);
    const auto widen = [&](double value) {
        if (!std::isfinite(value))
            return;
        range = found ? QCPRange(std::min(range.lower, value), std::max(range.upper, value))
                      : QCPRange(value, value);
        found = true;
    };
    const bool dense = n > denseLineBuckets;
    // Stacked bars reach the sum of their bucket's values.
    QList<double> stackTops(n, 0.0);
    QList<double> stackBottoms(n, 0.0);
    for (const TimePlotSeries &series : data.series) {
        if (series.kind != ChartKind::StackedBar)
            continue;
        auto *bars = new QCPBars(plot.xAxis, plot.yAxis);
        bars->setPen(Qt::NoPen);
        bars->setBrush(series.color);
        bars->setStackingGap(0);
        // Bars narrower than a pixel have no gap between them to show, and antialiasing each one is
        // most of a replot: they are drawn whole, a hair wider than their bucket so that no pixel
        // column falls between two of them.
        bars->setWidth(dense ? 1.01 : 0.8);
        bars->setAntialiased(!dense);
        QVector<QCPBarsData> points;
        points.reserve(n);
        for (int k = 0; k < n; ++k) {
            const double value = series.values.value(k, std::numeric_limits<double>::quiet_NaN());
            if (value == 0 || !std::isfinite(value))
                continue;
            points.append(QCPBarsData(k, value));
            double &edge = value > 0 ? stackTops[k] : stackBottoms[k];
            edge += value;
            widen(edge);
        }
        bars->data()->set(points, true);
        if (below)
            bars->moveAbove(below);
        below = bars;
    }
    // Past a few thousand buckets the line folds over itself in every pixel column, and a wide
    // antialiased stroke of it takes the raster engine about a second per series; one pixel is
    // drawn in milliseconds and looks the same at that density.
    const double lineWidth = dense ? 1.0 : 1.6;
    for (const TimePlotSeries &series : data.series) {
        if (series.kind != ChartKind::Line)
            continue;
        auto *graph = plot.addGraph();
        graph->setPen(QPen(series.color, lineWidth));
        graph->setLineStyle(QCPGraph::lsLine); // the kit's one interpolation: straight segments
        QVector<QCPGraphData> points(n);
        QVector<QCPGraphData> dots;
        for (int k = 0; k < n; ++k) {
            const double drawn = series.values.value(k, std::numeric_limits<double>::quiet_NaN());
            points[k] = QCPGraphData(k, drawn);
            widen(drawn);
            if (std::isfinite(drawn) && series.isolated.value(k))
                dots.append(QCPGraphData(k, drawn));
        }
        graph->data()->set(points, true);
        if (data.series.size() == 1) {
            QColor fill = series.color;
            fill.setAlphaF(0.12f);
            graph->setBrush(fill);
        }
        if (dots.isEmpty())
            continue;
        auto *dotGraph = plot.addGraph();
        dotGraph->setLineStyle(QCPGraph::lsNone);
        dotGraph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, series.color, series.color, 5));
        dotGraph->data()->set(dots, true);
    }
    range.lower = std::min(range.lower, 0.0);
    range.upper = std::max(range.upper, range.lower + 1e-9);
    plot.yAxis->setRange(range.lower, range.upper + (range.upper - range.lower) * 0.05);
    plot.yAxis->ticker()->setTickCount(4);

    m_plot->setRuleColor(data.ruleColor);
    // Drawn into the layer buffers now, shown by the next paint: a repaint here would paint the
    // window once more for every rebuild of one event.
    plot.replot(QCustomPlot::rpQueuedRefresh);
}

} // namespace

std::unique_ptr<TimePlot> makeTimePlot(
    PlotOverlay &overlay, std::function<QString(double)> format, QWidget *parent)
{
    return std::make_unique<Time>(overlay, std::move(format), parent);
}

} // namespace Pelorin
