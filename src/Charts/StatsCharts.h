#pragma once
// The run-statistics charts of the analytics pages, drawn by QCustomPlot and rebuilt only when
// their data or the colour scheme changes: bars per day stacked by outcome on a date axis fixed to
// a window, a line with points per day, and bars per category (vertical or horizontal) labelled by
// the caller, and bars per category stacked by series, one category selectable. An empty chart draws
// its axes only.
#include <QColor>
#include <QDateTime>
#include <QWidget>
#include <memory>

namespace Pelorin {

class StatsChart : public QWidget
{
    Q_OBJECT
public:
    struct DaySeries
    {
        QString name; // in the legend
        QColor color;
        QList<std::pair<QDateTime, double>> points; // the day's start
        double width = 2.5; // of a line
        QList<QColor> pointColors; // a line's points, one each; none: all in `color`
    };
    // A value-axis mark with its grid line and label.
    struct Tick
    {
        double value = 0;
        QString label;
    };
    struct StackSeries
    {
        QString name; // in the legend
        QColor color;
        QList<double> values; // one per category, missing ones 0
    };
    struct Window
    {
        QDateTime from;
        QDateTime to;
        bool utc = true; // day labels in UTC, else local time
    };

    explicit StatsChart(QWidget *parent = nullptr);
    ~StatsChart() override;

    // Series stacked in order, the first at the bottom, with a legend.
    void setDayBars(const QList<DaySeries> &series, const Window &window, const QString &valueLabel);
    // One line with points; the value axis runs from 0 to `top`, or with marks at `ticks` only
    // (when there are some) a little past both ends, so points on the end marks are drawn whole.
    void setDayLine(const DaySeries &series, const Window &window, const QString &valueLabel, double top,
        const QList<Tick> &ticks = {});
    // Lines of their own widths, without points, with a legend.
    void setDayLines(
        const QList<DaySeries> &series, const Window &window, const QString &valueLabel, double top);
    // One bar per category in order; horizontal bars list the first category at the top.
    void setBars(const QStringList &labels, const QList<double> &values, const QColor &color,
        const QString &categoryLabel, const QString &valueLabel, Qt::Orientation orientation = Qt::Vertical);

    // One bar per category in order, its series stacked in order from the bottom, with a legend.
    // The selection survives new data while its index is still a category.
    void setStackedBars(
        const QStringList &categories, const QList<StackSeries> &series, const QString &valueLabel);
    // While a category is selected the others draw at 0.35 opacity; -1 selects none.
    void setSelectedCategory(int index);
    int selectedCategory() const;
    // The middle of a category's bar in this widget's coordinates, for tests.
    QPoint categoryCenter(int index) const;

    // Wide enough that rows of cards share their width evenly.
    QSize sizeHint() const override { return { 640, 190 }; }
    QSize minimumSizeHint() const override { return { 200, 120 }; }

    int barCount() const; // drawn bars and points, for tests
    QStringList categoryLabels() const; // for tests

Q_SIGNALS:
    // A click on a category's column of stacked bars, or -1 beside them. The owner selects.
    void categoryClicked(int index);

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace Pelorin
