#pragma once
// What the flows and geo regions tabs and their editor sheets share: the error banner in its
// box, a table of rows named by id with its selection, menu and double-click, the delete question,
// and a sheet's Cancel and Save row.
#include "Shared/Outside.h"

#include "Shared/ShownText.h"
#include <QColor>
#include <QList>
#include <QMargins>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class QAbstractItemModel;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLayout;
class QMenu;
class QPushButton;
class QTableView;
class QWidget;

namespace Pelorin {

class BetaSheetModel;
class ErrorBanner;

namespace BetaFlowsGeoViews {

// The banner in a box with `margins`; shown only while there is a message. `retry` is its Retry.
QWidget *bannerBox(ErrorBanner *&banner, const QMargins &margins, std::function<void()> retry);
void showError(QWidget *box, ErrorBanner *banner, const std::optional<ShownText> &error);
// The action banner's box above the reload banners, which take room only while shown.
QWidget *banners(QWidget *box, const QList<ErrorBanner *> &reloads);

struct TableActions
{
    std::function<void(std::optional<QString>)> select; // the selected row's id, or none
    std::function<QMenu *(const QString &id, QWidget *parent)> menu; // nothing: no menu
    std::function<void(const QString &id)> open; // a double-click
};
// One row selectable at a time, the id in TestingRoles::Id of the first column.
QTableView *idTable(QAbstractItemModel *rows, QWidget *owner, TableActions actions);
// Selects the row of `id` unless it is already selected.
void selectId(QTableView *table, const std::optional<QString> &id);

// The first record of `list` whose id is among `ids`.
template<class T> const T *firstListed(const QList<T> &list, const QSet<QString> &ids)
{
    for (const T &item : list)
        if (ids.contains(item.id.wire()))
            return &item;
    return nullptr;
}

// Sets a label's text colour now and again at every scheme change, as it lives.
void tintLabel(QLabel *label, std::function<QColor()> color);

// A tab's column: the banner's `box`, then `body` taking the height, then the `bar` of buttons.
void tabColumn(QWidget *tab, QWidget *box, QWidget *body, QLayout *bar);
// Opens `sheet` over its tab; `editing` hears when it closes.
void openSheet(QDialog *sheet, BetaSheetModel &editing);

// "Delete “name”?" with the destructive `action`; `remove` runs once it is chosen.
void askDelete(QWidget *parent, const QString &name, const ShownText &action, std::function<void()> remove);
void askDelete(QWidget *parent, const Outside &name, const ShownText &action, std::function<void()> remove);

// Cancel (Escape) and Save (Return, which starts `save`), after `lead` when one is given.
QHBoxLayout *sheetButtons(QDialog *sheet, BetaSheetModel &model, std::function<void()> save,
    QPushButton *&saveButton, QWidget *lead = nullptr);

} // namespace BetaFlowsGeoViews
} // namespace Pelorin
