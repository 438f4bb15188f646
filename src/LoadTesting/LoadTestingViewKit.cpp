/*
 * Shared building blocks for the Load Testing pages and sheets: a sortable table wired to its
 * model, the row ids behind a selection or a context menu, and the small widgets of a sheet. Most
 * of the widgets are made without a parent, so the caller must put them in a layout or frame that
 * takes them over.
 */
#include "LoadTesting/LoadTestingViewKit.h"

#include "TestingKit/TestingCells.h"
#include "TestingKit/TestingRoles.h"
#include "Widgets/Icons.h"
#include "Widgets/PageHeader.h"
#include "Widgets/Pointer.h"
#include "Widgets/Theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace Pelorin {

namespace LoadTestingViews {

QTableView *table(QAbstractTableModel *model, const QList<LoadTestingColumn> &columns, int sortColumn,
    Qt::SortOrder order, int stretch, QWidget *parent)
{
    QTableView *view = testingTable(parent);
    view->setModel(model);
    view->setItemDelegate(new TestingCellDelegate(view));
    QHeaderView *header = view->horizontalHeader();
    // `stretch` takes the room left; short of room the others give way toward their minimums.
    QList<std::pair<int, int>> widths;
    for (const LoadTestingColumn &column : columns)
        widths.append({ column.minWidth, column.idealWidth });
    testingColumns(view, widths, stretch);
    // A column whose two widths are equal cannot be resized, except the stretch column, which has
    // to absorb the spare room.
    for (int i = 0; i < columns.size(); ++i)
        if (i != stretch && columns[i].minWidth == columns[i].idealWidth)
            header->setSectionResizeMode(i, QHeaderView::Fixed);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(sortColumn, order);
    // The column list is captured by value because the handler outlives this call. The handler is
    // connected after the initial indicator is set, so building the table does not trigger a sort.
    QObject::connect(header, &QHeaderView::sortIndicatorChanged, view,
        [view, model, columns, header](int section, Qt::SortOrder newOrder) {
            if (section < 0 || section >= columns.size() || !columns[section].sortable) {
                // Not sortable: the indicator goes back to the column the model sorts by.
                const QSignalBlocker block(header);
                // The two properties hold the last accepted sort. In a projects table sorted by
                // Last Run, a click on Mode puts the indicator back on Last Run. Without the
                // blocker this call would enter the handler again and sort once more for nothing.
                header->setSortIndicator(
                    view->property("sortColumn").toInt(), Qt::SortOrder(view->property("sortOrder").toInt()));
                return;
            }
            view->setProperty("sortColumn", section);
            view->setProperty("sortOrder", int(newOrder));
            model->sort(section, newOrder);
        });
    view->setProperty("sortColumn", sortColumn);
    view->setProperty("sortOrder", int(order));
    // Rows are striped only while there are some. The call below covers a model that was filled
    // before these connections were made.
    const auto alternate = [view, model] { view->setAlternatingRowColors(model->rowCount() > 0); };
    QObject::connect(model, &QAbstractItemModel::modelReset, view, alternate);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, view, alternate);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, view, alternate);
    alternate();
    return view;
}

QSet<QString> selectedIds(const QTableView *table)
{
    QSet<QString> ids;
    if (!table->selectionModel())
        return ids;
    for (const QModelIndex &index : table->selectionModel()->selectedRows())
        ids.insert(index.data(TestingRoles::Id).toString());
    return ids;
}

QSet<QString> menuIds(const QTableView *table, const QPoint &pos)
{
    const QModelIndex under = table->indexAt(pos);
    // A click on empty space gives an empty set, whatever is selected.
    if (!under.isValid())
        return {};
    // With rows 1 to 3 selected, a right-click on row 2 acts on all three, while one on row 5 acts
    // on row 5 alone and leaves the selection as it is.
    if (table->selectionModel() && table->selectionModel()->isRowSelected(under.row(), under.parent()))
        return selectedIds(table);
    return { under.siblingAtColumn(0).data(TestingRoles::Id).toString() };
}

QLabel *errorLine()
{
    auto *line = new QLabel;
    line->setObjectName(QStringLiteral("sheetError"));
    // Error text can come from outside, so markup in it is shown as typed and not rendered.
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->setFont(Theme::callout(line->font()));
    QPalette red = line->palette();
    red.setColor(QPalette::WindowText, Theme::color(NamedColor::Red));
    line->setPalette(red);
    line->hide();
    return line;
}

void showError(QLabel *line, const std::optional<ShownText> &error)
{
    // Without an error the old text is cleared and the line hidden, so it takes no room in the
    // sheet.
    line->setText(error.value_or(ShownText()));
    line->setVisible(error.has_value());
}

QHBoxLayout *sheetButtons(QDialog *sheet, QPushButton *&confirm, const QString &confirmTitle)
{
    auto *cancel = new QPushButton(QObject::tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    // In a dialog a push button is auto-default and would take over Return when focused; switching
    // that off leaves Return with the confirm button.
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);
    // Handed back through the reference parameter and not connected here: the sheet decides what
    // confirming does and when it is enabled.
    confirm = new QPushButton(confirmTitle);
    confirm->setObjectName(QStringLiteral("confirm"));
    confirm->setDefault(true);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(confirm);
    return row;
}

QToolButton *toolButton(const QString &title, const QString &symbol)
{
    auto *button = new QToolButton;
    button->setText(title);
    button->setIcon(Icons::get(symbol));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    setPointer(button);
    return button;
}

QLabel *sheetTitle(const QString &text)
{
    auto *title = new QLabel(text);
    title->setObjectName(QStringLiteral("sheetTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(pageTitleFont(title->font()));
    return title;
}

} // namespace LoadTestingViews

} // namespace Pelorin
