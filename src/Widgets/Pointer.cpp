/*
 * Gives clickable widgets the pointing hand, and strips buttons or adjusts item views to go with
 * it.
 */
#include "Widgets/Pointer.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QToolButton>

namespace Pelorin {

void setPointer(QWidget *widget)
{
    widget->setCursor(Qt::PointingHandCursor);
}

void makePlainPointerButton(QAbstractButton *button)
{
    if (auto *tool = qobject_cast<QToolButton *>(button))
        tool->setAutoRaise(true);
    static const QString sheet
        = QStringLiteral("QAbstractButton { border: none; background: transparent; padding: 0; }");
    button->setStyleSheet(sheet);
    setPointer(button);
}

void navRowPointer(QAbstractItemView *view)
{
    // Rows are drawn on the viewport, the child widget under the mouse, so the cursor is set
    // there.
    view->viewport()->setCursor(Qt::PointingHandCursor);
    view->setMouseTracking(true);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

} // namespace Pelorin
