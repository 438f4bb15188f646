#pragma once
// Tables that take the height of their rows, up to a cap: n rows show in full, more than `cap`
// rows show `cap` of them and scroll. A sideways scroll bar comes on top of that height while it
// shows, so it never covers the last row.
class QTableView;

namespace Pelorin {

// The height of `rows` rows capped at `cap`, under a header `headerHeight` high, inside a frame of
// `frame` on each side. No rows still leaves the header.
int cappedTableHeight(int rows, int cap, int rowHeight, int headerHeight, int frame);

// The height that shows `rows` of `view`'s rows, capped at `cap`, under its header as it is drawn:
// the view's default section height per row, its header's real height and its frame.
int fittedTableHeight(const QTableView *view, int rows, int cap);

// Fixes `view`'s height to `height`, plus its sideways scroll bar's from now on while that shows;
// its own scrolling up and down is off unless `scrolls`. Safe to call again with a new height.
void setTableHeight(QTableView *view, int height, bool scrolls);

// Keeps `view`'s height fixed to its model's rows capped at `cap`, following the row changes of the
// model it has now (set the model first). Rows are the view's default section height.
void keepTableHeight(QTableView *view, int cap);

} // namespace Pelorin
