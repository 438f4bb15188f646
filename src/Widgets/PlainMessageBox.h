#pragma once
// Message boxes whose every text is plain. QMessageBox::setTextFormat reaches only the main label:
// the informative label always guesses at markup and opens links by itself, so a runner's or the
// cloud's message there could show a link to a local file or hide lines in an HTML comment.
#include "Shared/ShownText.h"

#include <QMessageBox>
#include <QString>

namespace Pelorin {

class Outside;

// Sets `text` as the box's informative text, shown as the characters it is: plain, no links. A long
// text shows its beginning with an ellipsis and the whole under "Show Details…", never lost.
void setPlainInformativeText(QMessageBox *box, const ShownText &text);
// The same for an outside text kept whole: the details show its beginning, Copy copies it all.
void setPlainInformativeText(QMessageBox *box, const Outside &text);

// A window-modal box with `icon`, the main `text` and an optional `detail`, all plain; not yet open.
QMessageBox *plainMessageBox(
    QWidget *parent, QMessageBox::Icon icon, const ShownText &text, const ShownText &detail = {});

} // namespace Pelorin
