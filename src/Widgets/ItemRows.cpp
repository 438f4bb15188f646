/*
 * Stateless helpers for delegates: colours come from the option's palette on a selected row and
 * from Theme otherwise, and the row panel is left to the widget's style.
 */
#include "Widgets/ItemRows.h"

#include "Widgets/Theme.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace Pelorin {

RowColors rowColors(const QStyleOptionViewItem &option)
{
    if (option.state & QStyle::State_Selected) {
        const QColor highlighted = option.palette.color(QPalette::HighlightedText);
        return { highlighted, highlighted, highlighted };
    }
    return { Theme::primaryLabel(), Theme::secondaryLabel(), Theme::tertiaryLabel() };
}

void drawRowBackground(QPainter *painter, const QStyleOptionViewItem &option)
{
    const QWidget *widget = option.widget;
    // An option without a widget falls back to the application's style.
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, widget);
}

void drawSectionHeader(QPainter *painter, const QRect &rect, const QFont &font, const QString &title)
{
    // The delegate's painter goes on to other rows, so the font and pen set here must not stay on
    // it.
    painter->save();
    painter->setFont(font);
    painter->setPen(Theme::secondaryLabel());
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, title);
    painter->restore();
}

} // namespace Pelorin
