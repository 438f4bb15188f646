#pragma once
// Stand-in for the shared list-row behaviour until the shared widgets carry it: rows span the full
// width, the whole row takes clicks, and the pointer is the link hand while over a row.
class QAbstractItemView;

namespace Pelorin {

void navRowPointer(QAbstractItemView *view);

} // namespace Pelorin
