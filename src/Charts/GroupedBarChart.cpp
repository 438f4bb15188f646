#include "GroupedBarChart.h"

#include "CardPlotStyle.h"
#include "Widgets/Theme.h"

#include <QEvent>
#include <QVBoxLayout>

namespace Pelorin {

class GroupedBarChart::Private
{
public:
    QCustomPlot *plot = nullptr;
    QStringList categories;
    QList<Series> series;
    QString valueLabel;
    int bars = 0;
};

GroupedBarChart::GroupedBarChart(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->plot = new CardPlot(this);
    d->plot->setNoAntialiasingOnDrag(true);
    connect(&Theme::instance(), &Theme::schemeChanged, this, &GroupedBarChart::rebuild);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->plot);
    rebuild();
}

GroupedBarChart::~GroupedBarChart() = default;

void GroupedBarChart::setData(
    const QStringList &categories, const QList<Series> &series, const QString &valueLabel)
{
    d->categories = categories;
    d->series = series;
    d->valueLabel = valueLabel;
    rebuild();
}

int GroupedBarChart::barCount() const
{
    return d->bars;
}

void GroupedBarChart::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        rebuild();
}

void GroupedBarChart::rebuild()
{
    QCustomPlot &plot = *d->plot;
    plot.clearPlottables();
    // Drawn on the cards of the pages.
    styleCardPlot(plot, palette());
    plot.xAxis->grid()->setVisible(false);
    plot.yAxis->setLabel(d->valueLabel);

    auto ticker = QSharedPointer<FittingTickerText>::create(plot.xAxis);
    for (int i = 0; i < d->categories.size(); ++i)
        ticker->addTick(i, d->categories.at(i));
    plot.xAxis->setTicker(ticker);
    plot.xAxis->setRange(-0.6, std::max<qsizetype>(d->categories.size(), 1) - 0.4);

    auto *group = new QCPBarsGroup(&plot);
    group->setSpacingType(QCPBarsGroup::stAbsolute);
    group->setSpacing(1);
    const double width = 0.8 / std::max<qsizetype>(d->series.size(), 1);
    double top = 0;
    d->bars = 0;
    for (const Series &series : std::as_const(d->series)) {
        auto *bars = new QCPBars(plot.xAxis, plot.yAxis);
        bars->setName(series.name);
        bars->setPen(Qt::NoPen);
        bars->setBrush(series.color);
        bars->setWidth(width);
        bars->setBarsGroup(group);
        QVector<double> keys;
        QVector<double> values;
        for (int i = 0; i < series.values.size() && i < d->categories.size(); ++i) {
            if (!series.values.at(i))
                continue;
            keys.append(i);
            values.append(*series.values.at(i));
            top = std::max(top, *series.values.at(i));
        }
        d->bars += int(keys.size());
        bars->setData(keys, values, true);
    }
    plot.yAxis->setRange(0, top > 0 ? top * 1.15 : 1);
    plot.replot();
}

} // namespace Pelorin

#include "moc_GroupedBarChart.cpp"
