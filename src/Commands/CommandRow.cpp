/*
 * Measures and paints one row of the list, reading what it draws through the model's roles.
 * sizeHint and paint take their fonts from the same helper and must agree on margins and gaps, or
 * lines would be clipped or leave blank space. A header row is drawn by a path of its own, which
 * returns before the command's drawing starts.
 */
#include "Commands/CommandRow.h"

#include "Commands/CommandListModel.h"
#include "Panes/PaneStyle.h"
#include "Widgets/Icons.h"
#include "Widgets/ItemRows.h"
#include "Widgets/Theme.h"

#include <QApplication>
#include <QPainter>

namespace Pelorin {

namespace {

struct CommandRowFonts
{
    QFont name;
    QFont slug;
    QFont header;
};

// The sizes follow the view's own font: with a base of 10 points, the slug and the header are set
// at 8.5.
CommandRowFonts commandRowFonts(const QFont &base)
{
    CommandRowFonts fonts { base, PaneStyle::monospaced(), base };
    fonts.slug.setPointSizeF(base.pointSizeF() * 0.85);
    fonts.header.setPointSizeF(base.pointSizeF() * 0.85);
    fonts.header.setWeight(QFont::DemiBold);
    return fonts;
}

} // namespace

QSize CommandRow::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const CommandRowFonts fonts = commandRowFonts(option.font);
    if (index.data(CommandListModel::IsSectionRole).toBool())
        return { option.rect.width(), QFontMetrics(fonts.header).height() + 14 };
    return { option.rect.width(),
        QFontMetrics(fonts.name).height() + 2 + QFontMetrics(fonts.slug).height() + 10 };
}

void CommandRow::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const CommandRowFonts fonts = commandRowFonts(option.font);
    if (index.data(CommandListModel::IsSectionRole).toBool()) {
        // The category on the header's one line, cut with an ellipsis where the list is narrower.
        const QRect rect = option.rect.adjusted(10, 6, -8, 0);
        const QString title = index.data(Qt::DisplayRole).toString();
        drawSectionHeader(painter, rect, fonts.header,
            QFontMetrics(fonts.header).elidedText(title, Qt::ElideRight, rect.width()));
        return;
    }
    // The header's path has returned already, so this save is always matched by the restore at the
    // end.
    painter->save();
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    drawRowBackground(painter, background);

    const auto [primary, secondary, tertiary] = rowColors(option);
    const QRect rect = option.rect.adjusted(10, 5, -8, -5);
    // The marks are requested at the device's pixel ratio, to be sharp on dense screens; a painter
    // without a device counts as 1.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;

    const QFontMetrics nameMetrics(fonts.name);
    const int markSize = int(nameMetrics.height() * 0.7);
    QList<std::pair<QString, QColor>> marks;
    if (index.data(CommandListModel::LoopsRole).toBool())
        marks.append({ QStringLiteral("repeat"), secondary });
    if (index.data(CommandListModel::BuiltinRole).toBool())
        marks.append({ QStringLiteral("lock.fill"), tertiary });
    const int marksWidth = int(marks.size()) * (markSize + 4);
    const int nameWidth = std::max(0, rect.width() - marksWidth);
    const QString name
        = nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, nameWidth);
    painter->setFont(fonts.name);
    painter->setPen(index.data(CommandListModel::EnabledRole).toBool() ? primary : secondary);
    painter->drawText(QRect(rect.left(), rect.top(), nameWidth, nameMetrics.height()), Qt::AlignLeft, name);
    // The marks follow the name as drawn, not the right edge. When the name fills its whole width,
    // the last mark ends at the edge of the rect.
    int x = rect.left() + nameMetrics.horizontalAdvance(name) + 4;
    for (const auto &[symbol, color] : marks) {
        painter->drawPixmap(x, rect.top() + (nameMetrics.height() - markSize) / 2,
            Icons::pixmap(symbol, markSize, color, ratio));
        x += markSize + 4;
    }

    const QFontMetrics slugMetrics(fonts.slug);
    painter->setFont(fonts.slug);
    painter->setPen(secondary);
    painter->drawText(
        QRect(rect.left(), rect.top() + nameMetrics.height() + 2, rect.width(), slugMetrics.height()),
        Qt::AlignLeft,
        slugMetrics.elidedText(
            index.data(CommandListModel::SlugRole).toString(), Qt::ElideRight, rect.width()));
    painter->restore();
}

} // namespace Pelorin

#include "moc_CommandRow.cpp"
