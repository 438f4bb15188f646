/*
 * Shared building blocks for the tabs and their sheets: error banners, a table that speaks in row
 * ids, tinted labels, delete questions and sheet buttons. The tables report selection, opening and
 * context menus to callbacks by id, never by row number. For sheets, sheetButtons() ties the
 * model's close request to the dialog's accept, and openSheet() reports the dialog's end back to
 * the model, however it ended.
 */
#include "BetaTesting/BetaFlowsGeoViews.h"

#include "BetaTesting/BetaSheetModel.h"
#include "Shared/OutsideText.h"
#include "TestingKit/TestingCells.h"
#include "TestingKit/TestingRoles.h"
#include "Widgets/ConfirmDialog.h"
#include "Widgets/ErrorBanner.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/Theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Pelorin::BetaFlowsGeoViews {

// Hands back two things: the box to place in a layout, and through the reference the banner inside
// it. The box starts hidden, so its margins take no space until showError() has something to show.
QWidget *bannerBox(ErrorBanner *&banner, const QMargins &margins, std::function<void()> retry)
{
    banner = new ErrorBanner(u"BetaTesting/BetaFlowsGeoViews"_s);
    banner->setRetry(std::move(retry));
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(margins);
    layout->addWidget(banner);
    box->hide();
    return box;
}

void showError(QWidget *box, ErrorBanner *banner, const std::optional<ShownText> &error)
{
    // With no error the message is cleared as well as hidden, so an old text cannot reappear with
    // the box.
    banner->setMessage(error.value_or(ShownText()));
    box->setVisible(error.has_value());
}

QWidget *banners(QWidget *box, const QList<ErrorBanner *> &reloads)
{
    auto *all = new QWidget;
    auto *column = new QVBoxLayout(all);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(box);
    for (ErrorBanner *reload : reloads) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(10, 10, 10, 0);
        row->addWidget(reload);
        column->addLayout(row);
    }
    return all;
}

QTableView *idTable(QAbstractItemModel *rows, QWidget *owner, TableActions actions)
{
    QTableView *table = testingTable();
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Must come before the selectionChanged connection below: setModel() gives the view a new
    // selection model, and a connection to the earlier one would hear nothing.
    table->setModel(rows);
    table->setItemDelegate(new TestingCellDelegate(table));
    table->horizontalHeader()->setSectionsClickable(false);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    // Asks column 0 of the same row, so a click on any cell leads to the row's id.
    const auto idAt
        = [](const QModelIndex &index) { return index.siblingAtColumn(0).data(TestingRoles::Id).toString(); };
    QObject::connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, owner,
        [table, idAt, select = std::move(actions.select)] {
            // A cleared selection reaches the callback as nullopt, which keeps it apart from a row
            // whose id is an empty string.
            const QModelIndexList selected = table->selectionModel()->selectedRows();
            select(selected.isEmpty() ? std::nullopt : std::optional(idAt(selected.first())));
        });
    QObject::connect(table, &QTableView::doubleClicked, owner,
        [idAt, open = std::move(actions.open)](const QModelIndex &index) { open(idAt(index)); });
    QObject::connect(table, &QTableView::customContextMenuRequested, owner,
        [table, owner, idAt, menu = std::move(actions.menu)](const QPoint &position) {
            const QModelIndex index = table->indexAt(position);
            if (!index.isValid())
                return;
            // The callback may return null to show no menu. popup() returns at once, so the menu
            // has to delete itself when it closes; the position is relative to the viewport, not
            // the table with its headers.
            if (QMenu *shown = menu(idAt(index), owner)) {
                shown->setAttribute(Qt::WA_DeleteOnClose);
                shown->popup(table->viewport()->mapToGlobal(position));
            }
        });
    return table;
}

// Selects the first row with the given id. With no id, or one that no row has, the selection stays
// as it is and is not cleared.
void selectId(QTableView *table, const std::optional<QString> &id)
{
    if (!id)
        return;
    QAbstractItemModel *rows = table->model();
    for (int row = 0; row < rows->rowCount(); ++row) {
        if (rows->index(row, 0).data(TestingRoles::Id).toString() == *id) {
            // A selected row is left alone, as selectRow() would also move the current cell.
            if (!table->selectionModel()->isRowSelected(row))
                table->selectRow(row);
            return;
        }
    }
}

// Takes a function instead of a colour because the colour is asked for again on each scheme
// change. The label is the connection's context, so the updates end with it.
void tintLabel(QLabel *label, std::function<QColor()> color)
{
    const auto apply = [label, color = std::move(color)] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color());
        label->setPalette(palette);
    };
    apply();
    QObject::connect(&Theme::instance(), &Theme::schemeChanged, label, apply);
}

void tabColumn(QWidget *tab, QWidget *box, QWidget *body, QLayout *bar)
{
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(box);
    layout->addWidget(body, 1);
    layout->addLayout(bar);
}

void openSheet(QDialog *sheet, BetaSheetModel &editing)
{
    // finished() follows both accept and reject, so the model hears of the close whether the sheet
    // was saved or cancelled. It is connected before the sheet opens, and open() returns without
    // waiting.
    QObject::connect(sheet, &QDialog::finished, &editing, &BetaSheetModel::sheetClosed);
    sheet->open();
}

void askDelete(QWidget *parent, const QString &name, const ShownText &action, std::function<void()> remove)
{
    askDestructive(parent, OutsideText::sentence(u"Delete “%1”?"_s, name), ShownText(), action,
        [remove = std::move(remove)](bool confirmed) {
            if (confirmed)
                remove();
        });
}

void askDelete(QWidget *parent, const Outside &name, const ShownText &action, std::function<void()> remove)
{
    askDestructive(parent, OutsideText::sentence(u"Delete “%1”?"_s, name), ShownText(), action,
        [remove = std::move(remove)](bool confirmed) {
            if (confirmed)
                remove();
        });
}

QHBoxLayout *sheetButtons(QDialog *sheet, BetaSheetModel &model, std::function<void()> save,
    QPushButton *&saveButton, QWidget *lead)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(20, 20, 20, 20);
    if (lead)
        row->addWidget(lead, 1);
    else
        row->addStretch(1);
    auto *cancel = new QPushButton(QObject::tr("Cancel"));
    // Push buttons in a dialog are auto-default, so Return with the focus on Cancel would press
    // it; this leaves Return to Save.
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);
    saveButton = new QPushButton(QObject::tr("Save"));
    saveButton->setObjectName(u"save"_s);
    saveButton->setDefault(true);
    QObject::connect(saveButton, &QPushButton::clicked, &model, std::move(save));
    // Clicking Save does not close the sheet by itself: it stays open until the model emits
    // closeRequested.
    QObject::connect(&model, &BetaSheetModel::closeRequested, sheet, &QDialog::accept);
    row->addWidget(cancel);
    row->addWidget(saveButton);
    return row;
}

} // namespace Pelorin::BetaFlowsGeoViews
