#pragma once
// The plots' library's own makers, one per kind of plot, gathered by its factory.
#include "PlotBackends.h"

namespace Pelorin {

std::unique_ptr<GroupedBarPlot> makeGroupedBarPlot(QWidget *parent);
std::unique_ptr<SamplePlot> makeSamplePlot(
    SampleChart::Kind kind, const QStringList &names, const QString &valueLabel, QWidget *parent);
std::unique_ptr<StatsPlot> makeStatsPlot(std::function<void(int)> clicked, QWidget *parent);
std::unique_ptr<TimePlot> makeTimePlot(
    PlotOverlay &overlay, std::function<QString(double)> format, QWidget *parent);

} // namespace Pelorin
