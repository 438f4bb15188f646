#pragma once
// Tables whose main columns take the width the others leave, but never less than a readable width:
// past that the table scrolls sideways instead of cutting the main column to a sliver.
#include <QList>

#include <utility>

class QTableView;

namespace Pelorin {

// The narrowest a stretching column of `view` gets: about two dozen characters (an e-mail
// address), and at least its title.
int readableColumnWidth(const QTableView *view, int column);

// Shares `view`'s width out from now on: the other columns keep theirs and the `stretching` ones
// take what is left, each at least readableColumnWidth plus `besidesText` (what a cell draws
// beside its text, such as a thumbnail). Their resize mode becomes Fixed.
void shareTableColumns(QTableView *view, QList<int> stretching, int besidesText = 0);

// The width `view`'s header needs to show the title of `column` whole, with the sort arrow while
// the column is the sorted one; 0 for a column without a title.
int columnTitleWidth(const QTableView *view, int column);

// A column's minimum width for fitTableColumns(): the widest its title and cells paint whole (the
// delegate's size hint), measured as rows change, so a date, a capsule or a count is never cut;
// the ideal stays what the column takes with room.
inline constexpr int wholeCellsWidth = -1;

// Keeps `view`'s columns between their minimum and ideal widths (`widths`, one pair per column) as
// its viewport resizes: with room, each at its ideal and `stretch` taking the rest; short of room,
// the others give way toward their minimums, in proportion, before `stretch` goes under its own;
// past every minimum the table scrolls sideways. A width the user drags becomes that column's
// ideal. Neither width is taken under the column's title (columnTitleWidth). Columns keep the
// interactive resize mode; a fixed column has its minimum as its ideal. A minimum of
// wholeCellsWidth is measured.
void fitTableColumns(QTableView *view, const QList<std::pair<int, int>> &widths, int stretch);

} // namespace Pelorin
