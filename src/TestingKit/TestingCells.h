#pragma once
// What the testing pages' tables share in their views: one delegate that paints every cell
// from its roles (a spinner, a capsule, a tint, a pin, a second line), driven by one timer that turns
// all the spinners of its table; a table set up the way the pages want it; and the back row of a
// pushed page.
#include "Widgets/TableColumns.h"

#include <QList>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QLayout;
class QTableView;
class QWidget;

namespace Pelorin {

class NavPath;

class TestingCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TestingCellDelegate(QAbstractItemView *view);

    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Its width is what the cell paints whole: the text, its capsule or second line, and what
    // leads them.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    int wholeWidth(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // Starts or stops the spinners' timer after rows `first` to `last` changed (-1: all of them).
    void syncTimer(int first = -1, int last = -1);

    QAbstractItemView *m_view;
    int m_timer = 0;
    int m_angle = 0;
};

// A table of whole rows, several selectable, alternating while it has rows, with the delegate above.
QTableView *testingTable(QWidget *parent = nullptr);
// Sets the columns' widths: minimum and ideal per column; `stretch` takes the rest. Short of room,
// the other columns give way toward their minimums before `stretch` goes under its own; past them,
// the table scrolls sideways. A minimum of wholeCellsWidth (Widgets/TableColumns.h) is measured.
void testingColumns(QTableView *table, const QList<std::pair<int, int>> &widths, int stretch);

// A list page's column in `page`: the `header` row, then `bars` (notices, forms, rules), then `body`
// taking the height left.
void testingListColumn(QWidget *page, QLayout *header, std::initializer_list<QWidget *> bars, QWidget *body);

// `page` under a row with "‹ Back" that pops `path` (also Alt+Left).
QWidget *testingPushed(QWidget *page, NavPath &path);

} // namespace Pelorin
