#pragma once
// The state and maths of one time chart: inputs, the hidden set, the hovered bucket, and everything
// derived from them (visible series, legend rows, plotted points, ticks). Derived values are computed
// once per change of inputs or hidden set, never per paint or pointer move. Main thread only.
#include "ChartSeries.h"

#include <QDateTime>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <functional>

namespace Pelorin {

struct TimeChartInputs
{
    QList<QDateTime> buckets; // start of each bucket, oldest first
    qint64 bucketSeconds = 86400;
    QList<ChartSeriesData> series; // drawing, stacking, colour and legend tie-break order
    ChartKind kind = ChartKind::StackedBar; // of every series that names no kind of its own
    std::function<QString(double)> format; // empty: the compact number format
    std::optional<ChartSummaryMode> summary;
    QString emptyLabel;
    // The caller's own emptiness test; unset: no buckets, or every visible value absent or zero.
    std::optional<bool> empty;
    bool legend = true; // false: never shown, even with several series
    int height = 200;
    std::function<void(const QString &appId)> onDrill; // empty: no drilling
};

// What the plot answers about its geometry; positions are measured from the plot area's top-left.
class ChartGeometry
{
public:
    virtual ~ChartGeometry() = default;
    virtual std::optional<QRectF> plotFrame() const = 0;
    virtual std::optional<QString> categoryAt(double x) const = 0;
    virtual std::optional<double> positionOf(const QString &category) const = 0;
    virtual std::optional<double> valueAt(double y) const = 0;
};

class TimeChartModel : public QObject
{
    Q_OBJECT
public:
    struct LegendRow
    {
        const ChartSeriesData *series;
        std::optional<double> value;
    };
    struct Point
    {
        int index;
        QStringView key; // the series' key, held by the inputs
        double value;
        int segment;
        bool isolated;
        friend bool operator==(const Point &, const Point &) = default;
    };
    struct CalloutRow
    {
        const ChartSeriesData *series;
        std::optional<double> value;
    };
    static constexpr double calloutWidth = 220;
    static constexpr int calloutMaxRows = 10;

    explicit TimeChartModel(QObject *parent = nullptr);

    const TimeChartInputs &inputs() const { return m_inputs; }
    // Replaces the inputs. A change of the ordered key list keeps only still-present hidden keys
    // (showing all when every key would be hidden) and clears the hover; so does a new bucket count.
    void setInputs(TimeChartInputs inputs);

    const QSet<QString> &hidden() const { return m_hidden; }
    void toggle(const QString &key, bool solo);
    void showAll();
    std::optional<int> hover() const { return m_hover; }
    void setHover(std::optional<int> index);

    int bucketCount() const { return int(m_inputs.buckets.size()); }
    const QList<const ChartSeriesData *> &visible() const { return m_visible; }
    bool isEmpty() const { return m_isEmpty; }
    bool legendShown() const
    {
        return m_inputs.legend && (m_inputs.series.size() > 1 || !m_hidden.isEmpty());
    }
    // What a series' legend value is: the inputs' mode, else a sum of bars and an average of a line.
    ChartSummaryMode summaryMode(const ChartSeriesData &series) const;
    ChartKind kindOf(const ChartSeriesData &series) const { return series.kind.value_or(m_inputs.kind); }
    const QList<LegendRow> &legendRows() const { return m_legend; }
    // Every drawn value of the visible series, series by series; built on first use after a change.
    const QList<Point> &points() const;
    // A value with no value on either side: a line draws it as a dot.
    static bool isolatedAt(const ChartSeriesData &series, int index)
    {
        return series.valueAt(index) && !series.valueAt(index - 1) && !series.valueAt(index + 1);
    }
    const QList<int> &tickIndices() const { return m_ticks; }
    QString tickLabel(int index) const;
    QString format(double value) const;

    // Hover and drill.
    std::optional<int> indexAtX(double x, const ChartGeometry &geometry) const;
    static double calloutLeft(double x, double overlayWidth);
    // Left edge of the callout for the hovered bucket, or nothing when no callout shows.
    std::optional<double> calloutLeftFor(
        const QRectF &plot, double overlayWidth, const ChartGeometry &geometry) const;
    QList<CalloutRow> calloutRows(int index) const;
    bool drillOffered() const;
    // The app id a click resolves to (nothing when there is no hit); drill() also calls onDrill.
    std::optional<QString> drillTarget(
        QPointF location, const QRectF &plot, const ChartGeometry &geometry) const;
    void drill(QPointF location, const QRectF &plot, const ChartGeometry &geometry) const;

    static QList<int> ticksFor(int bucketCount);

Q_SIGNALS:
    void changed(); // inputs or hidden set changed: derived values are new
    void hoverChanged(); // only the hovered bucket changed

private:
    void recompute();
    QString computeTickLabel(int index) const;

    TimeChartInputs m_inputs;
    QSet<QString> m_hidden;
    std::optional<int> m_hover;
    QList<const ChartSeriesData *> m_visible;
    bool m_isEmpty = true;
    QList<LegendRow> m_legend;
    mutable std::optional<QList<Point>> m_points;
    QList<int> m_ticks;
    QStringList m_tickLabels;
};

} // namespace Pelorin
