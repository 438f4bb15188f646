#pragma once
// Turns the wheel a notch over a point of a widget as the window system does: to the deepest widget
// under the pointer, as a spontaneous event, which Qt hands on to the parents while it is left
// unaccepted and none of them stops mouse events. (A synthesized wheel event stops at its receiver.)
#include <QApplication>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

namespace Pelorin::Test {

// Returns the widget it gave the event to.
inline QWidget *turnWheelDown(QWidget &widget, QPoint point)
{
    QWidget *under = widget.childAt(point);
    if (!under)
        under = &widget;
    const QPointF local = under->mapFrom(&widget, QPointF(point));
    QWheelEvent wheel(local, under->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // Not sendEvent, which makes every event synthesized.
    qApp->notify(under, &wheel);
    return under;
}

} // namespace Pelorin::Test
