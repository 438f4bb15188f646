/*
 * A widget fixed at one pixel high, whose Ignored width policy lets a layout stretch or squeeze
 * it, filled with the separator colour.
 */
#include "Runs/RunsPanels.h"

#include "Widgets/Theme.h"

#include <QPainter>

namespace Pelorin {

RunsHairline::RunsHairline(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void RunsHairline::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Theme::separator());
}

} // namespace Pelorin

#include "moc_RunsPanels.cpp"
