#pragma once
// The plot of a TimeChart with its hover and drill layer: bars or lines drawn by QCustomPlot, a
// vertical rule on the hovered bucket and a floating callout, both painted over the plot. Rebuilds
// its plottables only when the model reports new derived values; a pointer move repaints only where
// the rule and callout were and where they go.
#include "TimeChartModel.h"

#include <QWidget>
#include <memory>

namespace Pelorin {

class TimeChartPlot : public QWidget
{
    Q_OBJECT
public:
    TimeChartPlot(TimeChartModel &model, QWidget *parent = nullptr);
    ~TimeChartPlot() override;

    // The plot area in this widget's coordinates, and the answers the hover and drill maths need.
    QRectF plotRect() const;
    const ChartGeometry &geometry() const;
    // The hover callout: whether it shows, its texts in reading order, its frame in this widget.
    bool calloutShown() const;
    QStringList calloutTexts() const;
    QRect calloutRect() const;
    QWidget *surface() const; // the widget that receives pointer events
    int rebuildCount() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void updateHover();
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace Pelorin
