/*
 * Keeps the chart's data and passes it to a plot object made by the shared plot library. Each
 * setter records its kind and the fields that kind uses, then calls rebuild(), which redraws from
 * the stored data; colour scheme and palette changes take the same path. When the library gives no
 * factory there is no plot, and the widget still keeps its data but draws nothing.
 */
#include "StatsCharts.h"

#include "PlotBackends.h"
#include "PlotLibrary.h"
#include "Widgets/Theme.h"

#include <QEvent>
#include <QVBoxLayout>

namespace Pelorin {

class StatsChart::Private
{
public:
    using Kind = StatsPlotData::Kind;
    std::unique_ptr<StatsPlot> plot; // none without the plots' library
    StatsPlotData data;
    int drawn = 0;
};

StatsChart::StatsChart(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    // Clicks are passed on as a signal and leave the selection alone; it changes when the owner
    // calls setSelectedCategory().
    if (const PlotFactory *plots = PlotLibrary::shared().factory())
        d->plot = plots->stats([this](int index) { Q_EMIT categoryClicked(index); }, this);
    connect(&Theme::instance(), &Theme::schemeChanged, this, &StatsChart::rebuild);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (d->plot)
        layout->addWidget(d->plot->widget());
    rebuild();
}

// Defined here because Private is complete in this file. The plot object goes before QWidget
// deletes the remaining children.
StatsChart::~StatsChart() = default;

void StatsChart::setDayBars(const QList<DaySeries> &series, const Window &window, const QString &valueLabel)
{
    d->data.kind = Private::Kind::DayBars;
    d->data.series = series;
    d->data.window = window;
    d->data.valueLabel = valueLabel;
    rebuild();
}

void StatsChart::setDayLine(const DaySeries &series, const Window &window, const QString &valueLabel,
    double top, const QList<Tick> &ticks)
{
    d->data.kind = Private::Kind::DayLine;
    d->data.series = { series };
    d->data.window = window;
    d->data.valueLabel = valueLabel;
    d->data.top = top;
    d->data.ticks = ticks;
    rebuild();
}

// Ticks from an earlier setDayLine() stay stored, but drawing reads them for a single day line
// only.
void StatsChart::setDayLines(
    const QList<DaySeries> &series, const Window &window, const QString &valueLabel, double top)
{
    d->data.kind = Private::Kind::DayLines;
    d->data.series = series;
    d->data.window = window;
    d->data.valueLabel = valueLabel;
    d->data.top = top;
    rebuild();
}

void StatsChart::setBars(const QStringList &labels, const QList<double> &values, const QColor &color,
    const QString &categoryLabel, const QString &valueLabel, Qt::Orientation orientation)
{
    d->data.kind = Private::Kind::Bars;
    d->data.labels = labels;
    d->data.values = values;
    d->data.color = color;
    d->data.categoryLabel = categoryLabel;
    d->data.valueLabel = valueLabel;
    d->data.orientation = orientation;
    rebuild();
}

void StatsChart::setStackedBars(
    const QStringList &categories, const QList<StackSeries> &series, const QString &valueLabel)
{
    d->data.kind = Private::Kind::Stacked;
    d->data.labels = categories;
    d->data.stacks = series;
    d->data.valueLabel = valueLabel;
    // With three categories, a selection of 3 or more no longer names a bar and is dropped.
    if (d->data.selected >= categories.size())
        d->data.selected = -1;
    rebuild();
}

void StatsChart::setSelectedCategory(int index)
{
    // Checked against the current labels, so set the categories before selecting one. An index out
    // of range becomes -1.
    const int selected = index >= 0 && index < d->data.labels.size() ? index : -1;
    // Avoids a full redraw when nothing changes.
    if (selected == d->data.selected)
        return;
    d->data.selected = selected;
    rebuild();
}

int StatsChart::selectedCategory() const
{
    return d->data.selected;
}

QPoint StatsChart::categoryCenter(int index) const
{
    if (!d->plot)
        return {};
    return d->plot->widget()->mapTo(this, d->plot->categoryCenter(index).toPoint());
}

int StatsChart::barCount() const
{
    return d->drawn;
}

QStringList StatsChart::categoryLabels() const
{
    return d->data.labels;
}

void StatsChart::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The palette is handed over at draw time, so a new one shows up after a redraw.
    if (event->type() == QEvent::PaletteChange)
        rebuild();
}

void StatsChart::rebuild()
{
    // The count comes from the plot and is 0 without one.
    d->drawn = d->plot ? d->plot->draw(d->data, { palette(), Theme::secondaryBackground() }) : 0;
}

} // namespace Pelorin

#include "moc_StatsCharts.cpp"
