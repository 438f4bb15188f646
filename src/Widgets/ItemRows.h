#pragma once
// Painting pieces of the list delegates that draw their own rows, so every such list shows
// selection, hover and section headers alike.
#include <QColor>

class QFont;
class QPainter;
class QRect;
class QString;
class QStyleOptionViewItem;

namespace Pelorin {

struct RowColors
{
    QColor primary;
    QColor secondary;
    QColor tertiary;
};

// The label colours of a row: the palette's highlighted text on a selected row.
RowColors rowColors(const QStyleOptionViewItem &option);
// The view's own row background (selection, hover) for a delegate's initialised option.
void drawRowBackground(QPainter *painter, const QStyleOptionViewItem &option);
// A section header's title in the secondary label colour, vertically centred in `rect`.
void drawSectionHeader(QPainter *painter, const QRect &rect, const QFont &font, const QString &title);

} // namespace Pelorin
