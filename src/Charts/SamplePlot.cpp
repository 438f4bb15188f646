/*
 * Draws sample series with QCustomPlot as lines, a filled line, or bars with a line. setSamples
 * and append only change the stored points; the axis ranges and the bar width are worked out in
 * fitRanges, which runs just before each replot. All series get the same keys and lose their
 * oldest points together, so the first one can answer for the count and the keys. Series 0 of
 * BarsAndLine lives in m_bars and every other series in m_graphs, so code that touches a series
 * first checks which of the two holds it.
 */
#include "CardPlotStyle.h"
#include "PlotFactory.h"

#include <QDateTime>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <optional>

namespace Pelorin {

namespace {

class Samples final : public SamplePlot
{
public:
    Samples(SampleChart::Kind kind, const QStringList &names, const QString &valueLabel, QWidget *parent)
        : m_kind(kind)
        , m_seriesCount(int(names.size()))
        , m_plot(new CardPlot(parent))
    {
        m_plot->setNoAntialiasingOnDrag(true);
        m_plot->setPlottingHint(QCP::phFastPolylines, true);
        // Set before the loop, since a plottable enters the legend when it is created.
        m_plot->setAutoAddPlottableToLegend(kind == SampleChart::Kind::Lines);
        m_legend.emplace(*m_plot);
        m_plot->yAxis->setLabel(valueLabel);
        auto ticker = QSharedPointer<FittingTickerDateTime>::create(m_plot->xAxis, false);
        ticker->setDateTimeFormat(QStringLiteral("HH:mm:ss"));
        ticker->setTickCount(3);
        m_plot->xAxis->setTicker(ticker);
        m_plot->xAxis->grid()->setVisible(false);
        for (int i = 0; i < m_seriesCount; ++i) {
            if (isBars(i)) {
                m_bars = new QCPBars(m_plot->xAxis, m_plot->yAxis);
                m_bars->setName(names[i]);
                // The width is in key units, here seconds, so fitRanges can derive it from the gap
                // between samples.
                m_bars->setWidthType(QCPBars::wtPlotCoords);
                // Thousands of bars a pixel or less wide: antialiasing each one is most of a replot.
                m_bars->setAntialiased(false);
                // The empty slot keeps m_graphs indexed by series number, so the line after the
                // bars is found at 1.
                m_graphs.append(nullptr);
                continue;
            }
            auto *graph = new QCPGraph(m_plot->xAxis, m_plot->yAxis);
            graph->setName(names[i]);
            graph->setLineStyle(QCPGraph::lsLine); // the kit's one interpolation: straight segments
            // The area's edge is drawn by its antialiased line; filling thousands of samples with
            // antialiasing costs far more than it shows.
            graph->setAntialiasedFill(false);
            m_graphs.append(graph);
        }
        // The ranges follow the points once per drawing, however many samples arrived since the last.
        QObject::connect(m_plot, &QCustomPlot::beforeReplot, m_plot, [this] { fitRanges(); });
    }
    // The parent may have deleted the plot already; the QPointer is then null and the delete does
    // nothing.
    ~Samples() override { delete m_plot.data(); }

    QWidget *widget() override { return m_plot; }

    // At least one sample is kept, even for a capacity of 0 or less. A lower capacity does not
    // trim at once but with the next append or setSamples.
    void setCapacity(qsizetype capacity) override { m_capacity = std::max<qsizetype>(1, capacity); }

    void setSamples(const QList<double> &keys, const QList<QList<double>> &values) override
    {
        // Only the newest `capacity` samples are drawn: a longer list is cut before it is copied.
        const qsizetype from = std::max<qsizetype>(0, keys.size() - m_capacity);
        // With 5000 keys and a capacity of 3600, from is 1400 and the last 3600 keys are copied; a
        // list within the capacity gives 0 and is copied whole.
        const QVector<double> shownKeys(keys.begin() + from, keys.end());
        for (int i = 0; i < m_seriesCount; ++i) {
            QVector<double> column(shownKeys.size());
            const QList<double> given = values.value(i);
            for (qsizetype k = 0; k < shownKeys.size(); ++k) {
                // A list shorter than the keys yields 0 here, so each column is as long as the
                // keys.
                const double value = given.value(from + k);
                column[k] = std::isfinite(value) ? value : 0;
            }
            if (isBars(i))
                m_bars->setData(shownKeys, column);
            else
                m_graphs[i]->setData(shownKeys, column);
        }
    }

    void append(double key, const QList<double> &values) override
    {
        for (int i = 0; i < m_seriesCount; ++i)
            add(i, key, values.value(i));
        dropOldest();
    }

    qsizetype count() const override
    {
        if (m_bars)
            return m_bars->data()->size();
        return m_graphs.isEmpty() ? 0 : m_graphs.first()->data()->size();
    }

    QList<double> keys() const override
    {
        QList<double> keys;
        if (m_bars) {
            for (const QCPBarsData &point : *m_bars->data())
                keys.append(point.key);
        } else if (!m_graphs.isEmpty()) {
            for (const QCPGraphData &point : *m_graphs.first()->data())
                keys.append(point.key);
        }
        return keys;
    }

    QList<double> values(int series) const override
    {
        QList<double> values;
        if (isBars(series)) {
            for (const QCPBarsData &point : *m_bars->data())
                values.append(point.value);
        } else if (QCPGraph *graph = m_graphs.value(series)) {
            for (const QCPGraphData &point : *graph->data())
                values.append(point.value);
        }
        return values;
    }

    QColor seriesColor(int series) const override
    {
        if (isBars(series))
            return m_bars->brush().color();
        QCPGraph *graph = m_graphs.value(series);
        return graph ? graph->pen().color() : QColor();
    }

    void restyle(const SampleLook &look) override
    {
        QCustomPlot &plot = *m_plot;
        const QColor secondary = styleCardPlot(plot, look.card.palette, look.card.background);
        for (int i = 0; i < m_seriesCount; ++i) {
            const QColor color = look.colors.value(i);
            if (isBars(i)) {
                m_bars->setPen(Qt::NoPen);
                m_bars->setBrush(color);
                continue;
            }
            QCPGraph *graph = m_graphs[i];
            graph->setPen(QPen(color, 2));
            if (m_kind == SampleChart::Kind::Area) {
                // In object mode the coordinates run from 0 to 1 over the filled shape, so the
                // fade spans the area's height at whatever size it is drawn.
                QLinearGradient fill(0, 0, 0, 1);
                fill.setCoordinateMode(QGradient::ObjectMode);
                fill.setColorAt(0, look.areaTop);
                fill.setColorAt(1, Qt::transparent);
                graph->setBrush(fill);
            }
        }
        plot.legend->setVisible(m_kind == SampleChart::Kind::Lines);
        plot.legend->setBrush(Qt::NoBrush);
        plot.legend->setBorderPen(Qt::NoPen);
        plot.legend->setTextColor(secondary);
        m_legend->place();
    }

    void replot() override { m_plot->replot(QCustomPlot::rpQueuedReplot); }

private:
    bool isBars(int index) const { return m_kind == SampleChart::Kind::BarsAndLine && index == 0; }
    // Only for a line: the slot of the bars, or one past the end, is nullptr and must not be
    // dereferenced.
    QSharedPointer<QCPGraphDataContainer> graphData(int index) const { return m_graphs.value(index)->data(); }

    void add(int index, double key, double value)
    {
        // A figure no axis can place is drawn at zero rather than breaking the ranges.
        if (!std::isfinite(value))
            value = 0;
        if (isBars(index))
            m_bars->addData(key, value);
        else
            m_graphs[index]->addData(key, value);
    }

    void dropOldest()
    {
        // The earliest point of every series at once, so the series stay the same length.
        while (count() > m_capacity) {
            // Each pass takes one point from every series; several passes run when the capacity
            // was lowered since the last trim.
            for (int i = 0; i < m_seriesCount; ++i) {
                if (isBars(i))
                    m_bars->data()->remove(m_bars->data()->constBegin()->sortKey());
                else
                    graphData(i)->remove(graphData(i)->constBegin()->sortKey());
            }
        }
    }

    void fitRanges()
    {
        QCustomPlot &plot = *m_plot;
        const qsizetype points = count();
        double from = 0;
        double to = 0;
        if (m_bars && points > 0) {
            from = m_bars->data()->constBegin()->key;
            to = (m_bars->data()->constEnd() - 1)->key;
        } else if (points > 0) {
            from = graphData(0)->constBegin()->key;
            to = (graphData(0)->constEnd() - 1)->key;
        }
        // Without points the axis shows the last minute up to now, so the empty chart still has a
        // time range.
        if (points == 0) {
            const double now = double(QDateTime::currentSecsSinceEpoch());
            from = now - 60;
            to = now;
        }
        if (m_bars) {
            // Bars as wide as most of the mean gap between samples, one second for a single one.
            const double gap = points > 1 ? (to - from) / double(points - 1) : 1;
            // The floor of 0.001 keeps the width above zero when all keys are equal.
            m_bars->setWidth(std::max(gap, 0.001) * 0.7);
        }
        // One sample, or several with one key, would give a range of no length; a sample at 100 is
        // shown from 99 to 101.
        const double margin = to > from ? 0 : 1;
        plot.xAxis->setRange(from - margin, to + margin);
        double top = 0;
        for (int i = 0; i < m_seriesCount; ++i) {
            bool found = false;
            const QCPRange range
                = isBars(i) ? m_bars->getValueRange(found) : m_graphs[i]->getValueRange(found);
            if (found)
                top = std::max(top, range.upper);
        }
        // The axis starts at zero and leaves 15 % above the highest point, so a top of 200 gives
        // 230. With nothing above zero it runs from 0 to 1 and not over an empty range.
        plot.yAxis->setRange(0, top > 0 ? top * 1.15 : 1);
    }

    SampleChart::Kind m_kind;
    int m_seriesCount;
    QPointer<CardPlot> m_plot; // shown by the chart, gone with this
    QList<QCPGraph *> m_graphs; // index by series; nullptr where the series is bars
    QCPBars *m_bars = nullptr;
    std::optional<LegendRow> m_legend;
    qsizetype m_capacity = 3600;
};

} // namespace

std::unique_ptr<SamplePlot> makeSamplePlot(
    SampleChart::Kind kind, const QStringList &names, const QString &valueLabel, QWidget *parent)
{
    return std::make_unique<Samples>(kind, names, valueLabel, parent);
}

} // namespace Pelorin
