#pragma once
// When runs happen over the week: seven weekday rows by 24 UTC hours, each square tinted by its run
// count against the busiest, with a hover text per square, an hour axis and "Times in UTC" below.
// Drawn with QPainter; the squares are built once per new cells, never per paint.
#include "Analytics/WeeklyHeatmapGrid.h"

#include <QWidget>

namespace Pelorin {

class WFWeeklyHeatmap : public QWidget
{
    Q_OBJECT
public:
    explicit WFWeeklyHeatmap(const QList<AnalyticsHeatmapCell> &cells, QWidget *parent = nullptr);

    void setCells(const QList<AnalyticsHeatmapCell> &cells);
    const QList<WeeklyHeatmapGrid::Square> &squares() const { return m_squares; }
    // The square under `point` (index into squares()), or -1.
    int squareAt(const QPoint &point) const;
    QRectF squareRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<WeeklyHeatmapGrid::Square> m_squares;
};

} // namespace Pelorin
