#include "CardPlotStyle.h"

#include "Widgets/Theme.h"

namespace Pelorin {

void CardPlot::wheelEvent(QWheelEvent *event)
{
    if (interactions().testFlag(QCP::iRangeZoom)) {
        QCustomPlot::wheelEvent(event);
        return;
    }
    // Ignored, the event goes on to the scroll area around the card.
    event->ignore();
}

QColor styleCardPlot(QCustomPlot &plot, const QPalette &palette)
{
    const QColor text = palette.color(QPalette::WindowText);
    QColor secondary = text;
    secondary.setAlphaF(0.6f);
    QColor grid = text;
    grid.setAlphaF(0.12f);
    plot.setBackground(Theme::secondaryBackground());
    plot.axisRect()->setBackground(Qt::NoBrush);
    for (QCPAxis *axis : { plot.xAxis, plot.yAxis }) {
        axis->setBasePen(QPen(grid));
        axis->setTickPen(Qt::NoPen);
        axis->setSubTickPen(Qt::NoPen);
        axis->setTickLabelColor(secondary);
        axis->setLabelColor(secondary);
        axis->grid()->setPen(QPen(grid, 1, Qt::DotLine));
        axis->grid()->setZeroLinePen(Qt::NoPen);
    }
    return secondary;
}

} // namespace Pelorin
