#include "Widgets/RowTableView.h"

namespace Pelorin {

Qt::KeyboardModifiers RowTables::rowModifiers(
    const QTableView *view, bool homeOrEnd, Qt::KeyboardModifiers modifiers)
{
    const bool rows = view->selectionBehavior() == QAbstractItemView::SelectRows
        || view->selectionMode() == QAbstractItemView::NoSelection;
    // The table's own move to the first or last row; the selection follows the key as pressed.
    return rows && homeOrEnd ? modifiers | Qt::ControlModifier : modifiers;
}

void RowTables::onRowOpened(
    QAbstractItemView *view, QObject *context, std::function<void(const QModelIndex &)> open)
{
    // The view's own activation follows the style and the desktop: a double click, or one click
    // where that is the setting, and Return or Enter on the current index.
    QObject::connect(view, &QAbstractItemView::activated, context, std::move(open));
}

QModelIndex RowTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    return QTableView::moveCursor(
        action, RowTables::rowModifiers(this, action == MoveHome || action == MoveEnd, modifiers));
}

QModelIndex RowTableWidget::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    return QTableWidget::moveCursor(
        action, RowTables::rowModifiers(this, action == MoveHome || action == MoveEnd, modifiers));
}

} // namespace Pelorin

#include "moc_RowTableView.cpp"
