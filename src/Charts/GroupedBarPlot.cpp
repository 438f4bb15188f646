/*
 * Draws grouped bars with QCustomPlot. Categories sit at whole numbers on the x axis, and each
 * series is a QCPBars object that a shared group sets beside the others. Every draw removes the
 * previous bars and builds ticks, bars and ranges anew before a single replot.
 */
#include "CardPlotStyle.h"
#include "PlotFactory.h"

#include <QPointer>

namespace Pelorin {

namespace {

class Bars final : public GroupedBarPlot
{
public:
    explicit Bars(QWidget *parent)
        : m_plot(new CardPlot(parent))
    {
        m_plot->setNoAntialiasingOnDrag(true);
    }
    // The parent widget may have deleted the plot already; the QPointer is then null and the
    // delete does nothing.
    ~Bars() override { delete m_plot.data(); }

    QWidget *widget() override { return m_plot; }

    int draw(const QStringList &categories, const QList<GroupedBarChart::Series> &series,
        const QString &valueLabel, const CardLook &look) override
    {
        QCustomPlot &plot = *m_plot;
        plot.clearPlottables();
        // Drawn on the cards of the pages.
        styleCardPlot(plot, look.palette, look.background);
        plot.xAxis->grid()->setVisible(false);
        plot.yAxis->setLabel(valueLabel);

        auto ticker = QSharedPointer<FittingTickerText>::create(plot.xAxis);
        for (int i = 0; i < categories.size(); ++i)
            ticker->addTick(i, categories.at(i));
        plot.xAxis->setTicker(ticker);
        // Three categories sit at 0, 1 and 2 in a range from -0.6 to 2.6. With none, the range is
        // -0.6 to 0.6.
        plot.xAxis->setRange(-0.6, std::max<qsizetype>(categories.size(), 1) - 0.4);

        auto *group = new QCPBarsGroup(&plot);
        group->setSpacingType(QCPBarsGroup::stAbsolute);
        group->setSpacing(1);
        // The series share 0.8 of the unit between categories, so four series get bars 0.2 wide.
        // The minimum of 1 avoids dividing by zero.
        const double width = 0.8 / std::max<qsizetype>(series.size(), 1);
        double top = 0;
        int drawn = 0;
        for (const GroupedBarChart::Series &one : series) {
            auto *bars = new QCPBars(plot.xAxis, plot.yAxis);
            bars->setName(one.name);
            bars->setPen(Qt::NoPen);
            bars->setBrush(one.color);
            bars->setWidth(width);
            bars->setBarsGroup(group);
            QVector<double> keys;
            QVector<double> values;
            // Values past the last category are ignored, and a missing value adds no key, so it is
            // not counted as drawn.
            for (int i = 0; i < one.values.size() && i < categories.size(); ++i) {
                if (!one.values.at(i))
                    continue;
                keys.append(i);
                values.append(*one.values.at(i));
                top = std::max(top, *one.values.at(i));
            }
            drawn += int(keys.size());
            // The keys were appended in ascending order, which lets QCustomPlot skip sorting.
            bars->setData(keys, values, true);
        }
        // A highest value of 200 gives an axis up to 230. Without a positive value the axis runs
        // from 0 to 1.
        plot.yAxis->setRange(0, top > 0 ? top * 1.15 : 1);
        plot.replot();
        return drawn;
    }

private:
    QPointer<CardPlot> m_plot; // shown by the chart, gone with this
};

} // namespace

std::unique_ptr<GroupedBarPlot> makeGroupedBarPlot(QWidget *parent)
{
    return std::make_unique<Bars>(parent);
}

} // namespace Pelorin
