#include "SampleChart.h"

#include "CardPlotStyle.h"
#include "Widgets/Theme.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <algorithm>
#include <cmath>
#include <optional>

// The library's header speaks Qt's keyword macros, which this build turns off.
#define signals Q_SIGNALS
#define foreach Q_FOREACH
#include <qcustomplot.h>
#undef foreach
#undef signals

namespace Pelorin {

class SampleChart::Private
{
public:
    Kind kind = Kind::Lines;
    QList<Series> series;
    QCustomPlot *plot = nullptr;
    QLabel *overlay = nullptr;
    QList<QCPGraph *> graphs; // index by series; nullptr where the series is bars
    QCPBars *bars = nullptr;
    std::optional<LegendRow> legend;
    qsizetype capacity = 3600;

    bool isBars(int index) const { return kind == Kind::BarsAndLine && index == 0; }
    QSharedPointer<QCPGraphDataContainer> graphData(int index) const { return graphs.value(index)->data(); }
    qsizetype count() const
    {
        if (bars)
            return bars->data()->size();
        return graphs.isEmpty() ? 0 : graphs.first()->data()->size();
    }
    void add(int index, double key, double value)
    {
        // A figure no axis can place is drawn at zero rather than breaking the ranges.
        if (!std::isfinite(value))
            value = 0;
        if (isBars(index))
            bars->addData(key, value);
        else
            graphs[index]->addData(key, value);
    }
    void dropOldest()
    {
        // The earliest point of every series at once, so the series stay the same length.
        while (count() > capacity) {
            for (int i = 0; i < series.size(); ++i) {
                if (isBars(i))
                    bars->data()->remove(bars->data()->constBegin()->sortKey());
                else
                    graphData(i)->remove(graphData(i)->constBegin()->sortKey());
            }
        }
    }
};

SampleChart::SampleChart(Kind kind, QList<Series> series, const QString &valueLabel, QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->kind = kind;
    d->series = std::move(series);
    d->plot = new CardPlot(this);
    d->plot->setNoAntialiasingOnDrag(true);
    d->plot->setPlottingHint(QCP::phFastPolylines, true);
    d->plot->setAutoAddPlottableToLegend(kind == Kind::Lines);
    d->legend.emplace(*d->plot);
    d->plot->yAxis->setLabel(valueLabel);
    auto ticker = QSharedPointer<FittingTickerDateTime>::create(d->plot->xAxis, false);
    ticker->setDateTimeFormat(QStringLiteral("HH:mm:ss"));
    ticker->setTickCount(3);
    d->plot->xAxis->setTicker(ticker);
    d->plot->xAxis->grid()->setVisible(false);
    for (int i = 0; i < d->series.size(); ++i) {
        if (d->isBars(i)) {
            d->bars = new QCPBars(d->plot->xAxis, d->plot->yAxis);
            d->bars->setName(d->series[i].name);
            d->bars->setWidthType(QCPBars::wtPlotCoords);
            // Thousands of bars a pixel or less wide: antialiasing each one is most of a replot.
            d->bars->setAntialiased(false);
            d->graphs.append(nullptr);
            continue;
        }
        auto *graph = new QCPGraph(d->plot->xAxis, d->plot->yAxis);
        graph->setName(d->series[i].name);
        graph->setLineStyle(QCPGraph::lsLine); // the kit's one interpolation: straight segments
        // The area's edge is drawn by its antialiased line; filling thousands of samples with
        // antialiasing costs far more than it shows.
        graph->setAntialiasedFill(false);
        d->graphs.append(graph);
    }
    d->overlay = new QLabel(tr("Waiting for samples…"));
    d->overlay->setObjectName(QStringLiteral("waitingForSamples"));
    d->overlay->setTextFormat(Qt::PlainText);
    d->overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->plot, 0, 0);
    layout->addWidget(d->overlay, 0, 0, Qt::AlignCenter);
    setFixedHeight(chartHeight);
    connect(&Theme::instance(), &Theme::schemeChanged, this, &SampleChart::restyle);
    // The ranges follow the points once per drawing, however many samples arrived since the last.
    connect(d->plot, &QCustomPlot::beforeReplot, this, &SampleChart::fitRanges);
    restyle();
    rescale();
}

SampleChart::~SampleChart() = default;

void SampleChart::setCapacity(qsizetype capacity)
{
    d->capacity = std::max<qsizetype>(1, capacity);
}

void SampleChart::setSamples(const QList<double> &keys, const QList<QList<double>> &values)
{
    // Only the newest `capacity` samples are drawn: a longer list is cut before it is copied.
    const qsizetype from = std::max<qsizetype>(0, keys.size() - d->capacity);
    const QVector<double> shownKeys(keys.begin() + from, keys.end());
    for (int i = 0; i < d->series.size(); ++i) {
        QVector<double> column(shownKeys.size());
        const QList<double> given = values.value(i);
        for (qsizetype k = 0; k < shownKeys.size(); ++k) {
            const double value = given.value(from + k);
            column[k] = std::isfinite(value) ? value : 0;
        }
        if (d->isBars(i))
            d->bars->setData(shownKeys, column);
        else
            d->graphs[i]->setData(shownKeys, column);
    }
    rescale();
}

void SampleChart::append(double key, const QList<double> &values)
{
    for (int i = 0; i < d->series.size(); ++i)
        d->add(i, key, values.value(i));
    d->dropOldest();
    rescale();
}

qsizetype SampleChart::pointCount() const
{
    return d->count();
}

QList<double> SampleChart::keys() const
{
    QList<double> keys;
    if (d->bars) {
        for (const QCPBarsData &point : *d->bars->data())
            keys.append(point.key);
    } else if (!d->graphs.isEmpty()) {
        for (const QCPGraphData &point : *d->graphs.first()->data())
            keys.append(point.key);
    }
    return keys;
}

QList<double> SampleChart::values(int series) const
{
    QList<double> values;
    if (d->isBars(series)) {
        for (const QCPBarsData &point : *d->bars->data())
            values.append(point.value);
    } else if (QCPGraph *graph = d->graphs.value(series)) {
        for (const QCPGraphData &point : *graph->data())
            values.append(point.value);
    }
    return values;
}

void SampleChart::setEmptyText(const QString &text)
{
    d->overlay->setText(text);
}

QLabel *SampleChart::overlay() const
{
    return d->overlay;
}

QColor SampleChart::seriesColor(int series) const
{
    if (d->isBars(series))
        return d->bars->brush().color();
    QCPGraph *graph = d->graphs.value(series);
    return graph ? graph->pen().color() : QColor();
}

void SampleChart::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void SampleChart::restyle()
{
    QCustomPlot &plot = *d->plot;
    const QColor secondary = styleCardPlot(plot, palette());
    for (int i = 0; i < d->series.size(); ++i) {
        const QColor color = Theme::color(d->series[i].color);
        if (d->isBars(i)) {
            d->bars->setPen(Qt::NoPen);
            d->bars->setBrush(Theme::withAlpha(color, 0.6));
            continue;
        }
        QCPGraph *graph = d->graphs[i];
        graph->setPen(QPen(color, 2));
        if (d->kind == Kind::Area) {
            QLinearGradient fill(0, 0, 0, 1);
            fill.setCoordinateMode(QGradient::ObjectMode);
            fill.setColorAt(0, Theme::withAlpha(Theme::accent(), 0.25));
            fill.setColorAt(1, Qt::transparent);
            graph->setBrush(fill);
        }
    }
    plot.legend->setVisible(d->kind == Kind::Lines);
    plot.legend->setBrush(Qt::NoBrush);
    plot.legend->setBorderPen(Qt::NoPen);
    plot.legend->setTextColor(secondary);
    d->legend->place();
    QPalette overlayPalette = d->overlay->palette();
    overlayPalette.setColor(QPalette::WindowText, Theme::secondaryLabel());
    d->overlay->setPalette(overlayPalette);
    d->overlay->setFont(Theme::callout(font()));
    plot.replot(QCustomPlot::rpQueuedReplot);
}

void SampleChart::rescale()
{
    d->overlay->setVisible(d->count() == 0);
    d->plot->replot(QCustomPlot::rpQueuedReplot);
}

void SampleChart::fitRanges()
{
    QCustomPlot &plot = *d->plot;
    const qsizetype count = d->count();
    double from = 0;
    double to = 0;
    if (d->bars && count > 0) {
        from = d->bars->data()->constBegin()->key;
        to = (d->bars->data()->constEnd() - 1)->key;
    } else if (count > 0) {
        from = d->graphData(0)->constBegin()->key;
        to = (d->graphData(0)->constEnd() - 1)->key;
    }
    if (count == 0) {
        const double now = double(QDateTime::currentSecsSinceEpoch());
        from = now - 60;
        to = now;
    }
    if (d->bars) {
        // Bars as wide as most of the mean gap between samples, one second for a single one.
        const double gap = count > 1 ? (to - from) / double(count - 1) : 1;
        d->bars->setWidth(std::max(gap, 0.001) * 0.7);
    }
    const double margin = to > from ? 0 : 1;
    plot.xAxis->setRange(from - margin, to + margin);
    double top = 0;
    for (int i = 0; i < d->series.size(); ++i) {
        bool found = false;
        const QCPRange range
            = d->isBars(i) ? d->bars->getValueRange(found) : d->graphs[i]->getValueRange(found);
        if (found)
            top = std::max(top, range.upper);
    }
    plot.yAxis->setRange(0, top > 0 ? top * 1.15 : 1);
}

} // namespace Pelorin

#include "moc_SampleChart.cpp"
