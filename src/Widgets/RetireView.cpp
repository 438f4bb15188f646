/*
 * Searches the parent's layout tree for a view, detaches it, hides it and defers its deletion.
 */
#include "Widgets/RetireView.h"

#include <QLayout>
#include <QWidget>

namespace Pelorin {

namespace {

bool takeOut(QLayout *layout, QWidget *view)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == view) {
            // A layout item does not own its widget, so this frees the item and leaves the view
            // alive.
            delete layout->takeAt(i);
            return true;
        }
        if (item->layout() && takeOut(item->layout(), view))
            return true;
    }
    return false;
}

} // namespace

void retireView(QWidget *view)
{
    if (!view)
        return;
    if (QWidget *parent = view->parentWidget(); parent && parent->layout())
        takeOut(parent->layout(), view);
    view->hide();
    view->deleteLater();
}

} // namespace Pelorin
