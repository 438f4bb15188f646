#pragma once
// Controls that navigate show the pointing hand. A button keeps its own style; only the pointer
// changes. List rows: full-width rows where the whole row takes clicks and shows the hand.
class QAbstractButton;
class QAbstractItemView;
class QWidget;

namespace Pelorin {

// Pointing-hand pointer over a button (the base style is untouched).
void setPointer(QWidget *widget);
// Plain pointer button: no bezel, no hover look of its own, the pointing hand.
void makePlainPointerButton(QAbstractButton *button);
// Rows span the view's width and show the pointing hand; the view keeps its own selection look.
void navRowPointer(QAbstractItemView *view);

} // namespace Pelorin
