#pragma once
// What an accessible client sees of a LazyRowList: a list of one item per row of the model, built
// or not; a built row holds its widget's own interface as its one child. Main thread.
class QAccessibleInterface;

namespace Pelorin {

class LazyRowList;

namespace Internal {

// A new item for the row; the caller registers it with QAccessible, which then owns it.
QAccessibleInterface *newLazyRowAccessible(LazyRowList *list, int row);
// Makes every LazyRowList known to accessible clients as a list of its rows. Safe to call repeatedly.
void installLazyRowListAccessible();

} // namespace Internal

} // namespace Pelorin
