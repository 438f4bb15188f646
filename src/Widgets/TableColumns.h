#pragma once
// Tables whose main columns take the width the others leave, but never less than a readable width:
// past that the table scrolls sideways instead of cutting the main column to a sliver.
#include <QList>

class QTableView;

namespace Pelorin {

// The narrowest a stretching column of `view` gets: about two dozen characters (an e-mail
// address), and at least its title.
int readableColumnWidth(const QTableView *view, int column);

// Shares `view`'s width out from now on: the other columns keep theirs and the `stretching` ones
// take what is left, each at least readableColumnWidth plus `besidesText` (what a cell draws
// beside its text, such as a thumbnail). Their resize mode becomes Fixed.
void shareTableColumns(QTableView *view, QList<int> stretching, int besidesText = 0);

} // namespace Pelorin
