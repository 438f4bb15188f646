/*
 * Gathers the four plot makers behind one factory object and hands that object out through the
 * single C function the program looks up by name.
 */
#include "PlotFactory.h"

namespace Pelorin {

namespace {

class Factory final : public PlotFactory
{
public:
    std::unique_ptr<GroupedBarPlot> groupedBars(QWidget *parent) const override
    {
        return makeGroupedBarPlot(parent);
    }
    std::unique_ptr<SamplePlot> samples(SampleChart::Kind kind, const QStringList &names,
        const QString &valueLabel, QWidget *parent) const override
    {
        return makeSamplePlot(kind, names, valueLabel, parent);
    }
    std::unique_ptr<StatsPlot> stats(std::function<void(int)> clicked, QWidget *parent) const override
    {
        return makeStatsPlot(std::move(clicked), parent);
    }
    std::unique_ptr<TimePlot> time(
        PlotOverlay &overlay, std::function<QString(double)> format, QWidget *parent) const override
    {
        return makeTimePlot(overlay, std::move(format), parent);
    }
};

} // namespace

} // namespace Pelorin

// The name must equal the string in PELORIN_CHART_PLOTS_ENTRY, and extern "C" keeps it unmangled
// so that the lookup finds it.
extern "C" __attribute__((visibility("default"))) const Pelorin::PlotFactory *pelorin_chart_plots_1()
{
    // The library keeps ownership: callers only borrow the pointer.
    static const Pelorin::Factory factory;
    return &factory;
}
