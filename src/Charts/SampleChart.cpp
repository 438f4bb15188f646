/*
 * Shows live samples by passing them on to a plot from the plots' library, with a text label laid
 * over it. The chart itself stores only the kind and the series' names and colours; the points
 * live in the plot and are read back from there. Every change of samples ends in rescale(), which
 * updates the label and asks for a redraw, while a change of palette or scheme goes through
 * restyle(). Without the library there is no plot: samples are dropped, the getters return empty
 * values and the label stays.
 */
#include "SampleChart.h"

#include "PlotBackends.h"
#include "PlotLibrary.h"
#include "Widgets/Theme.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>

namespace Pelorin {

class SampleChart::Private
{
public:
    Kind kind = Kind::Lines;
    QList<Series> series;
    std::unique_ptr<SamplePlot> plot; // none without the plots' library
    QLabel *overlay = nullptr;
};

SampleChart::SampleChart(Kind kind, QList<Series> series, const QString &valueLabel, QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->kind = kind;
    d->series = std::move(series);
    if (const PlotFactory *plots = PlotLibrary::shared().factory()) {
        QStringList names;
        for (const Series &one : std::as_const(d->series))
            names << one.name;
        d->plot = plots->samples(kind, names, valueLabel, this);
    }
    d->overlay = new QLabel(tr("Waiting for samples…"));
    d->overlay->setObjectName(QStringLiteral("waitingForSamples"));
    d->overlay->setTextFormat(Qt::PlainText);
    d->overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (d->plot)
        layout->addWidget(d->plot->widget(), 0, 0);
    // The label shares the plot's cell and becomes a child of the chart after it, so it is stacked
    // on top.
    layout->addWidget(d->overlay, 0, 0, Qt::AlignCenter);
    setFixedHeight(chartHeight);
    connect(&Theme::instance(), &Theme::schemeChanged, this, &SampleChart::restyle);
    restyle();
    rescale();
}

// Defaulted here, where Private is complete. The plot is destroyed with d, before the QWidget base
// deletes the remaining children.
SampleChart::~SampleChart() = default;

void SampleChart::setCapacity(qsizetype capacity)
{
    if (d->plot)
        d->plot->setCapacity(capacity);
}

void SampleChart::setSamples(const QList<double> &keys, const QList<QList<double>> &values)
{
    if (d->plot)
        d->plot->setSamples(keys, values);
    rescale();
}

void SampleChart::append(double key, const QList<double> &values)
{
    if (d->plot)
        d->plot->append(key, values);
    rescale();
}

qsizetype SampleChart::pointCount() const
{
    return d->plot ? d->plot->count() : 0;
}

QList<double> SampleChart::keys() const
{
    return d->plot ? d->plot->keys() : QList<double>();
}

QList<double> SampleChart::values(int series) const
{
    return d->plot ? d->plot->values(series) : QList<double>();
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
    return d->plot ? d->plot->seriesColor(series) : QColor();
}

void SampleChart::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void SampleChart::restyle()
{
    if (d->plot) {
        SampleLook look { { palette(), Theme::secondaryBackground() }, {},
            Theme::withAlpha(Theme::accent(), 0.25) };
        // The plot reads the colours by series index, so each series must add exactly one.
        for (int i = 0; i < d->series.size(); ++i) {
            const QColor color = Theme::color(d->series[i].color);
            // The bars of bars and a line at 60 %, under their line.
            const bool bars = d->kind == Kind::BarsAndLine && i == 0;
            look.colors << (bars ? Theme::withAlpha(color, 0.6) : color);
        }
        d->plot->restyle(look);
    }
    // Outside the plot check, because the label is also shown when there is no plot.
    QPalette overlayPalette = d->overlay->palette();
    overlayPalette.setColor(QPalette::WindowText, Theme::secondaryLabel());
    d->overlay->setPalette(overlayPalette);
    d->overlay->setFont(Theme::callout(font()));
    if (d->plot)
        d->plot->replot();
}

void SampleChart::rescale()
{
    // The label follows the count at once, while the plot is only asked to redraw, which it does
    // later.
    d->overlay->setVisible(pointCount() == 0);
    if (d->plot)
        d->plot->replot();
}

} // namespace Pelorin

#include "moc_SampleChart.cpp"
