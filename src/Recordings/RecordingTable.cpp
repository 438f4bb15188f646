#include "Recordings/RecordingTable.h"

#include "Recordings/RecordingTableModel.h"
#include "Shared/OutsideText.h"
#include "Widgets/Badges.h"
#include "Widgets/Icons.h"
#include "Widgets/ItemRows.h"
#include "Widgets/Theme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace Pelorin {

RecordingsSortProxy::RecordingsSortProxy(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setSortRole(RecordingTableModel::SortRole);
    setDynamicSortFilter(true);
}

void RecordingsSortProxy::sort(int column, Qt::SortOrder order)
{
    if (column >= 0 && !RecordingTableModel::sorts(column))
        return;
    QSortFilterProxyModel::sort(column, order);
}

namespace {

void paintRecordingThumbnail(
    QPainter *painter, const QRect &box, const QImage &image, const QColor &placeholder)
{
    QPainterPath clip;
    clip.addRoundedRect(QRectF(box), 4, 4);
    painter->save();
    painter->setClipPath(clip);
    painter->fillRect(box, Theme::withAlpha(Theme::quaternaryFill(), 0.6));
    if (!image.isNull()) {
        const QSize filled = image.size().scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(box.center() - QPoint(filled.width() / 2, filled.height() / 2), filled);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(target, image);
    } else {
        const int size = 14;
        painter->drawPixmap(box.center().x() - size / 2, box.center().y() - size / 2,
            Icons::pixmap(
                QStringLiteral("record.circle"), size, placeholder, painter->device()->devicePixelRatioF()));
    }
    painter->restore();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(Theme::separator(), 0.5));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(box).adjusted(0.25, 0.25, -0.25, -0.25), 4, 4);
    painter->restore();
}

} // namespace

RecordingCellDelegate::RecordingCellDelegate(
    std::function<void(const QModelIndex &)> starClicked, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_starClicked(std::move(starClicked))
{ }

QSize RecordingCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(rowHeight);
    return size;
}

void RecordingCellDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    drawRowBackground(painter, opt);
    const RowColors colors = rowColors(opt);
    // On a selected row the capsules take the selection's text colour, as the name does: the
    // accent of a tag is the selection's own colour.
    const bool selected = opt.state & QStyle::State_Selected;
    const QRect rect = opt.rect.adjusted(6, 0, -6, 0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QFont small = opt.font;
    small.setPointSizeF(opt.font.pointSizeF() * 0.85);
    switch (index.column()) {
    case RecordingTableModel::Favorite: {
        const bool favorite = index.data(RecordingTableModel::FavoriteRole).toBool();
        const int size = 16;
        painter->drawPixmap(opt.rect.center().x() - size / 2, opt.rect.center().y() - size / 2,
            Icons::pixmap(favorite ? QStringLiteral("star.fill") : QStringLiteral("star"), size,
                favorite ? Theme::color(NamedColor::Yellow) : colors.secondary,
                painter->device()->devicePixelRatioF()));
        break;
    }
    case RecordingTableModel::Name: {
        const QRect thumb(rect.left(), rect.center().y() - 15, 48, 30);
        paintRecordingThumbnail(
            painter, thumb, index.data(RecordingTableModel::ThumbnailRole).value<QImage>(), colors.tertiary);
        const QRect text = rect.adjusted(nameInset, 0, 0, 0);
        // The beginnings of long names: eliding a whole log shaped all of it.
        const QString apps = OutsideText::shownPart(index.data(RecordingTableModel::AppsRole).toString());
        QFont medium = opt.font;
        medium.setWeight(QFont::Medium);
        const QFontMetrics nameMetrics(medium);
        const QString name = nameMetrics.elidedText(
            OutsideText::shownPart(index.data().toString()), Qt::ElideRight, text.width());
        painter->setFont(medium);
        painter->setPen(colors.primary);
        if (apps.isEmpty()) {
            painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, name);
        } else {
            const int lineHeight = nameMetrics.height();
            const int top = rect.center().y() - (lineHeight + QFontMetrics(small).height() + 1) / 2;
            painter->drawText(QRect(text.left(), top, text.width(), lineHeight), Qt::AlignLeft, name);
            painter->setFont(small);
            painter->setPen(colors.secondary);
            painter->drawText(
                QRect(text.left(), top + lineHeight + 1, text.width(), QFontMetrics(small).height()),
                Qt::AlignLeft, QFontMetrics(small).elidedText(apps, Qt::ElideRight, text.width()));
        }
        break;
    }
    case RecordingTableModel::Status: {
        QFont badge = small;
        badge.setWeight(QFont::Medium);
        const int height = QFontMetrics(badge).height() + 4;
        const auto tint = NamedColor(index.data(RecordingTableModel::TintRole).toInt());
        paintCapsule(painter, QPoint(rect.left(), rect.center().y() - height / 2), height,
            index.data().toString(), index.data(RecordingTableModel::StatusSymbolRole).toString(),
            selected                            ? colors.primary
                : tint == NamedColor::Secondary ? colors.secondary
                                                : Theme::color(tint),
            badge);
        break;
    }
    case RecordingTableModel::Tags: {
        QFont tag = small;
        tag.setWeight(QFont::Medium);
        const int height = QFontMetrics(tag).height() + 3;
        int x = rect.left();
        painter->setClipRect(rect);
        for (const QString &text : index.data(RecordingTableModel::TagsRole).toStringList())
            x += 4
                + paintCapsule(painter, QPoint(x, rect.center().y() - height / 2), height, text, {},
                    selected ? colors.primary : Theme::accent(), tag);
        break;
    }
    default: {
        const bool running = index.column() == RecordingTableModel::Duration
            && index.data(RecordingTableModel::RunningRole).toBool();
        painter->setFont(opt.font);
        painter->setPen(running                                  ? Theme::color(NamedColor::Red)
                : index.column() == RecordingTableModel::Started ? colors.secondary
                                                                 : colors.primary);
        const QVariant alignment = index.data(Qt::TextAlignmentRole);
        painter->drawText(rect,
            alignment.isValid() ? Qt::Alignment(alignment.toInt()) : (Qt::AlignVCenter | Qt::AlignLeft),
            opt.fontMetrics.elidedText(
                OutsideText::shownPart(index.data().toString()), Qt::ElideRight, rect.width()));
        break;
    }
    }
    painter->restore();
}

bool RecordingCellDelegate::editorEvent(
    QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (index.column() == RecordingTableModel::Favorite && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
        && option.rect.contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
        m_starClicked(index);
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace Pelorin

#include "moc_RecordingTable.cpp"
