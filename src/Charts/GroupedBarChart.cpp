/*
 * Stores the latest data and has a plot from the plots' library draw it. New data, a palette
 * change and the theme's scheme signal all end in rebuild, which draws again from the stored data
 * in the current colours. When there is no factory the widget stays empty, though setData still
 * stores what it is given.
 */
#include "GroupedBarChart.h"

#include "PlotBackends.h"
#include "PlotLibrary.h"
#include "Widgets/Theme.h"

#include <QEvent>
#include <QVBoxLayout>

namespace Pelorin {

class GroupedBarChart::Private
{
public:
    std::unique_ptr<GroupedBarPlot> plot; // none without the plots' library
    QStringList categories;
    QList<Series> series;
    QString valueLabel;
    int bars = 0;
};

GroupedBarChart::GroupedBarChart(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    if (const PlotFactory *plots = PlotLibrary::shared().factory())
        d->plot = plots->groupedBars(this);
    connect(&Theme::instance(), &Theme::schemeChanged, this, &GroupedBarChart::rebuild);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (d->plot)
        layout->addWidget(d->plot->widget());
    // Shows empty axes until setData is called.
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
    // The background is asked for at each draw, so it matches the scheme in force. Without a plot
    // the bar count stays 0.
    if (d->plot)
        d->bars = d->plot->draw(
            d->categories, d->series, d->valueLabel, { palette(), Theme::secondaryBackground() });
}

} // namespace Pelorin

#include "moc_GroupedBarChart.cpp"
