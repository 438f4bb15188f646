#pragma once
// The top row a page opens with: its title over a subtitle, then the page's controls on the right.
#include "Shared/ShownText.h"

#include <QFont>
#include <initializer_list>

class QHBoxLayout;
class QLabel;
class QLayout;
class QString;
class QWidget;

namespace Pelorin {

class Outside;

// A page's or sheet's title font: the body font a quarter larger, demi-bold.
QFont pageTitleFont(QFont body);

// The header row: the title, the subtitle below it (plain text in the placeholder colour, named
// "subtitle", handed back through `subtitle` for the page to fill), then `controls` on the right.
// When the titles and the controls do not both fit on one line, the controls take a row of their
// own under the titles, wrapping there. The title label (plain text, named "pageTitle") is handed
// back through `titleLabel` when given.
QHBoxLayout *pageHeader(const ShownText &title, QLabel *&subtitle, std::initializer_list<QWidget *> controls,
    QLabel **titleLabel = nullptr);

// Shows `text` in a page's title or subtitle label, often an outside name or message: its beginning
// (OutsideText::shownPart), with more of it in the tooltip when it is cut. A whole log laid out in a
// title held the window at every paint.
void setHeaderText(QLabel *label, const ShownText &text);
void setHeaderText(QLabel *label, const Outside &text);

// The same row for a page that builds its own titles: `titles` beside `controls` while both fit
// on one line, otherwise the controls wrapping on rows of their own under the titles.
QLayout *headerRow(QLayout *titles, std::initializer_list<QWidget *> controls);
// The same with one control (or a box that lays out its own, wrapping them when it is height for
// width): at its size on the right of the titles while both fit, else under them from the left.
QLayout *headerRow(QLayout *titles, QWidget *control);

// Lays `page` out as its header row over a split of `list` (starting `listWidth` wide) and `detail`,
// which takes the rest; neither pane collapses.
void pageWithSplit(QWidget *page, QHBoxLayout *header, QWidget *list, QWidget *detail, int listWidth);

} // namespace Pelorin
