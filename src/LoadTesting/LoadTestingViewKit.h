#pragma once
// The pieces the Load Testing views share: a table of the kit's cells set up from a column table,
// the sheets' shared frame and the toolbar buttons.
#include "LoadTesting/LoadTestingTables.h"
#include "Shared/ShownText.h"

#include <QSet>

class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableView;
class QToolButton;
class QVBoxLayout;

namespace Pelorin {

namespace LoadTestingViews {

// A table over `model` painted by the kit's delegate, with its columns' widths (`stretch` takes the
// room left), sorted by clicks on the sortable headers (the model sorts), several rows selectable,
// alternating rows while it has rows.
QTableView *table(QAbstractTableModel *model, const QList<LoadTestingColumn> &columns, int sortColumn,
    Qt::SortOrder order, int stretch, QWidget *parent = nullptr);
// The ids of the selected rows.
QSet<QString> selectedIds(const QTableView *table);
// The ids a context menu at `pos` acts on: the selection when the row under `pos` is selected, else
// that row; nothing over empty space.
QSet<QString> menuIds(const QTableView *table, const QPoint &pos);

// Red text in the callout size, plain, wrapping; hidden while empty.
QLabel *errorLine();
void showError(QLabel *line, const std::optional<ShownText> &error);
// The bottom row of a sheet: a stretch, Cancel (Escape) and the default action (Return).
QHBoxLayout *sheetButtons(QDialog *sheet, QPushButton *&confirm, const QString &confirmTitle);
// A toolbar button with its title beside its symbol.
QToolButton *toolButton(const QString &title, const QString &symbol);
// A sheet's title in the third title size, semibold.
QLabel *sheetTitle(const QString &text);

} // namespace LoadTestingViews

} // namespace Pelorin
