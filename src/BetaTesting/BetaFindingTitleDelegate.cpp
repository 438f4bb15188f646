/*
 * Paints a finding as two lines by hand over a cell background drawn by the style. The style
 * option is filled from the index, its text taken out and the emptied cell drawn, so selection and
 * hover look as they do elsewhere. The review mark, title and regression word then go on the upper
 * line and the path below it. The height painted and the height sizeHint reports rest on the same
 * two fonts, so a change to one needs the other.
 */
#include "BetaTesting/BetaFindingTitleDelegate.h"

#include "BetaTesting/BetaRunDetailModel.h"
#include "Shared/OutsideText.h"
#include "TestingKit/TestingRoles.h"
#include "Widgets/Icons.h"
#include "Widgets/Theme.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace Pelorin {

void FindingTitleDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The beginning of a long outside text: eliding a whole log shaped all of it.
    const QString title = OutsideText::shownPart(opt.text);
    // Emptied before drawControl, or the style would draw the title once more under the two lines.
    opt.text.clear();
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    const bool selected = opt.state.testFlag(QStyle::State_Selected);
    const QColor ink
        = selected ? opt.palette.color(QPalette::HighlightedText) : opt.palette.color(QPalette::Text);
    const QColor soft = selected ? ink : Theme::secondaryLabel();
    // 1 draws the green check and -1 the cross with a struck-out title; other values, such as the
    // 0 of absent data, draw no mark.
    const qint64 review = index.data(BetaRunDetail::ReviewRole).toLongLong();
    QFont top = opt.font;
    top.setStrikeOut(review == -1);
    QFont small = opt.font;
    small.setPointSizeF(opt.font.pointSizeF() * 0.85);
    const QFontMetrics topMetrics(top), smallMetrics(small);
    // The two lines are centred as one block with a 1 pixel gap, inside a 6 pixel margin at each
    // side.
    QRect area = opt.rect.adjusted(6, 0, -6, 0);
    const int height = topMetrics.height() + 1 + smallMetrics.height();
    const int y = area.center().y() - height / 2;
    painter->save();
    if (review == 1 || review == -1) {
        const QRect mark(area.left(), y + (topMetrics.height() - 12) / 2, 12, 12);
        Icons::get(review == 1 ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle"),
            review == 1 ? Theme::color(NamedColor::Green) : Theme::secondaryLabel())
            .paint(painter, mark);
        // Only the upper line moves right for the mark; the path below starts again from the
        // cell's own left margin.
        area.setLeft(mark.right() + 4);
    }
    const bool regression = index.data(BetaRunDetail::RegressionRole).toBool();
    QFont tag = small;
    tag.setWeight(QFont::DemiBold);
    const QString regressionWord = QStringLiteral("Regression");
    const int tagWidth = regression ? QFontMetrics(tag).horizontalAdvance(regressionWord) + 4 : 0;
    // The word's width is taken off before the title is cut, so a long title can't push it out:
    // with 200 pixels and a tag of 60, the title gets 140. A very narrow column would go negative,
    // hence the floor of 0.
    const QString shown = topMetrics.elidedText(title, Qt::ElideRight, std::max(0, area.width() - tagWidth));
    painter->setFont(top);
    painter->setPen(ink);
    const QRect titleRect(area.left(), y, topMetrics.horizontalAdvance(shown), topMetrics.height());
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
    if (regression) {
        painter->setFont(tag);
        painter->setPen(selected ? ink : Theme::color(NamedColor::Red));
        painter->drawText(QRect(titleRect.right() + 4, y, tagWidth, topMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter, regressionWord);
    }
    painter->setFont(small);
    painter->setPen(soft);
    const QString path = OutsideText::shownPart(index.data(TestingRoles::Detail).toString());
    painter->drawText(
        QRect(opt.rect.left() + 6, y + topMetrics.height() + 1, opt.rect.width() - 12, smallMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        smallMetrics.elidedText(path, Qt::ElideRight, opt.rect.width() - 12));
    painter->restore();
}

QSize FindingTitleDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    QFont small = option.font;
    small.setPointSizeF(option.font.pointSizeF() * 0.85);
    // The 9 is the 1 pixel gap of paint and 8 pixels of air: line heights of 16 and 14 give 39, of
    // which 31 are painted.
    size.setHeight(QFontMetrics(option.font).height() + QFontMetrics(small).height() + 9);
    return size;
}

} // namespace Pelorin
