#pragma once
// What the chart kit and the library of its plots share. The plotting library and the print
// support it needs cost the loader many symbols at start, and the first window shows no chart: the
// plots live in a library of their own, opened with the first chart (PlotLibrary).
// Only abstract plots and plain values cross, so the kit never sees the plotting library, and the
// plots' library needs nothing of the program but its Qt.
#include "ChartSeries.h"
#include "GroupedBarChart.h"
#include "SampleChart.h"
#include "StatsCharts.h"

#include <QColor>
#include <QPalette>
#include <QRect>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace Pelorin {

// The card a plot is drawn on: the palette of the chart (its labels' colours) and the background.
struct CardLook
{
    QPalette palette;
    QColor background;
};

class GroupedBarPlot
{
public:
    virtual ~GroupedBarPlot() = default;
    virtual QWidget *widget() = 0;
    // Draws the chart anew; returns the number of bars drawn.
    virtual int draw(const QStringList &categories, const QList<GroupedBarChart::Series> &series,
        const QString &valueLabel, const CardLook &look)
        = 0;
};

struct SampleLook
{
    CardLook card;
    QList<QColor> colors; // one per series, as drawn (the bars' with their opacity)
    QColor areaTop; // the area's gradient at its top
};

class SamplePlot
{
public:
    virtual ~SamplePlot() = default;
    virtual QWidget *widget() = 0;
    virtual void setCapacity(qsizetype capacity) = 0;
    virtual void setSamples(const QList<double> &keys, const QList<QList<double>> &values) = 0;
    virtual void append(double key, const QList<double> &values) = 0;
    virtual qsizetype count() const = 0;
    virtual QList<double> keys() const = 0;
    virtual QList<double> values(int series) const = 0;
    virtual QColor seriesColor(int series) const = 0;
    virtual void restyle(const SampleLook &look) = 0;
    // Draws once the event loop turns, however many samples came in the meantime.
    virtual void replot() = 0;
};

struct StatsPlotData
{
    enum class Kind { None, DayBars, DayLine, DayLines, Bars, Stacked };
    Kind kind = Kind::None;
    QList<StatsChart::DaySeries> series;
    StatsChart::Window window;
    QString valueLabel;
    QString categoryLabel;
    double top = 0;
    QStringList labels;
    QList<double> values;
    QColor color;
    Qt::Orientation orientation = Qt::Vertical;
    QList<StatsChart::StackSeries> stacks;
    QList<StatsChart::Tick> ticks;
    int selected = -1;
};

class StatsPlot
{
public:
    virtual ~StatsPlot() = default;
    virtual QWidget *widget() = 0;
    // Draws the chart anew; returns the number of bars and points drawn.
    virtual int draw(const StatsPlotData &data, const CardLook &look) = 0;
    // The middle of a category's bar, in the plot's coordinates.
    virtual QPointF categoryCenter(int index) const = 0;
};

struct TimePlotSeries
{
    ChartKind kind = ChartKind::Line;
    QColor color;
    QList<double> values; // one per bucket, NaN where there is nothing to draw
    QList<bool> isolated; // of a line: the buckets drawn as a dot, having no neighbour to join
};

struct TimePlotData
{
    int buckets = 0;
    QList<std::pair<int, QString>> ticks; // bucket and label
    QList<TimePlotSeries> series; // in drawing order
    QColor labelColor;
    QColor gridColor;
    QColor ruleColor;
};

// What the chart paints over its plot: a pointer move repaints only where it was and where it goes.
class PlotOverlay
{
public:
    // How far the overlay's shadow reaches past its frame.
    static constexpr int shadowReach = 6;
    virtual bool visible() const = 0;
    virtual QRect paintedRect() const = 0;
    virtual void draw(QPainter *painter) = 0;

protected:
    ~PlotOverlay() = default;
};

class TimePlot
{
public:
    virtual ~TimePlot() = default;
    virtual QWidget *surface() = 0;
    virtual QRect plotFrame() const = 0; // in the surface's coordinates
    virtual double keyToPixel(double key) const = 0;
    virtual double pixelToKey(double x) const = 0;
    virtual double pixelToValue(double y) const = 0;
    virtual void setBackground(const QColor &color) = 0;
    virtual void draw(const TimePlotData &data) = 0;
    // The rule on bucket `key`, or none.
    virtual void setRule(std::optional<int> key) = 0;
    // Schedules the repaint of what the rule and the overlay left and took.
    virtual void overlayChanged() = 0;
};

class PlotFactory
{
public:
    virtual std::unique_ptr<GroupedBarPlot> groupedBars(QWidget *parent) const = 0;
    virtual std::unique_ptr<SamplePlot> samples(SampleChart::Kind kind, const QStringList &names,
        const QString &valueLabel, QWidget *parent) const = 0;
    // `clicked`: a click on a category's column of stacked bars, or -1 beside them.
    virtual std::unique_ptr<StatsPlot> stats(std::function<void(int)> clicked, QWidget *parent) const = 0;
    // `format` labels the value axis; `overlay` outlives the plot.
    virtual std::unique_ptr<TimePlot> time(
        PlotOverlay &overlay, std::function<QString(double)> format, QWidget *parent) const = 0;

protected:
    ~PlotFactory() = default;
};

} // namespace Pelorin

// The one symbol the plots' library exports: its factory, alive as long as the library. The number
// changes with this header, so a library of another build is refused rather than called wrongly.
#define PELORIN_CHART_PLOTS_ENTRY "pelorin_chart_plots_1"
using PelorinChartPlotsEntry = const Pelorin::PlotFactory *();
