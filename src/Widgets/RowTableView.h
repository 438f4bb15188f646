#pragma once
// Tables of whole rows (they select rows, or nothing): Home and End go to the first and the last
// row, as in a list, the selection following them as it follows the other keys (Shift extends it).
// A plain table's Home and End move along the current row's cells, which such a table never shows
// one by one, so End did nothing there.
#include <QTableView>
#include <QTableWidget>

#include <functional>

namespace Pelorin {

class RowTableView : public QTableView
{
    Q_OBJECT
public:
    using QTableView::QTableView;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
};

class RowTableWidget : public QTableWidget
{
    Q_OBJECT
public:
    using QTableWidget::QTableWidget;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
};

namespace RowTables {
// The modifiers QTableView moves to the first or last row with, for Home or End on `view`.
Qt::KeyboardModifiers rowModifiers(const QTableView *view, bool homeOrEnd, Qt::KeyboardModifiers modifiers);
// Opens a row of `view` as a native table does: a double click on it, Return or Enter on the
// current row, and a single click where the desktop opens items with one. `open` gets the row's
// index and runs while `context` lives.
void onRowOpened(QAbstractItemView *view, QObject *context, std::function<void(const QModelIndex &)> open);
} // namespace RowTables

} // namespace Pelorin
