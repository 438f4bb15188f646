#pragma once
// What the App Testing pages' views share: a toolbar button, a table under its loading overlay, and
// the panels, clipboard and file opener a page model is given.
#include "AppTesting/AppTestFiles.h"

#include <QFont>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>

class QBoxLayout;
class QMenu;
class QPainter;
class QPoint;
class QRect;
class QTableView;
class QToolButton;
class QWidget;

namespace Pelorin {

class LoadingOverlay;

// Text beside its symbol, flat, with the pointing hand.
QToolButton *appTestToolButton(const QString &text, const QString &symbol, const QString &help);

// `table` with its loading overlay laid over it, taking the rest of `column`: the overlay's Try Again
// calls `retry`, and it shows `empty` after an empty load. The overlay.
LoadingOverlay *appTestOverlaidTable(
    QBoxLayout *column, QWidget *table, std::function<void()> retry, QWidget *empty);

// A status word on its tinted capsule at the left of `box`, centred on its height, in a smaller
// `font`; the capsule's rectangle.
// On a selected row the capsule takes the selection's text colour.
QRect paintStatusCapsule(QPainter *painter, const QRect &box, const QString &status, const QFont &font,
    const QColor *selectedText = nullptr);

// Selects the whole rows of `ids` that `rowOf` finds (-1: not shown), and nothing else.
void appTestSelectRows(
    QTableView *table, const QSet<QString> &ids, const std::function<int(const QString &)> &rowOf);

// The ids of the table's selected rows, by `idAt` of each row.
QSet<QString> appTestSelectedIds(QTableView *table, const std::function<QString(int)> &idAt);

// Opens the row menu `fill` builds at `position`: it acts on the whole `selection` when the click lands
// on a selected row, else on the clicked row alone (on nothing below the rows). An empty menu stays shut.
void appTestExecRowMenu(QTableView *table, const QPoint &position, const QSet<QString> &selection,
    const std::function<QString(int)> &idAt, const std::function<void(QMenu &, const QSet<QString> &)> &fill);

// A menu's items as shown; a disabled item ends in " (disabled)", a divider is "".
QStringList appTestMenuTitles(QMenu &menu);

// A table delegate that paints its cells itself over the style's row background.
class AppTestCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The selection and alternate background of the cell, without its text.
    void paintBackground(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
};

// The kit's save panel over whatever widget `host` holds when it opens, the clipboard as plain text
// and the desktop's file opener.
AppTestFiles appTestDesktopFiles(std::shared_ptr<QPointer<QWidget>> host);

} // namespace Pelorin
