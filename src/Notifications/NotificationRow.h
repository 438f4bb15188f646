#pragma once
// How the notification list draws its rows: a day row as a section header; a notification as its
// symbol in its colour, the title (semibold while unread) with the time at the right, up to three
// lines of body, the type's label, and the accent dot while unread.
#include "Notifications/NotificationListModel.h"

#include <QStyledItemDelegate>

namespace Pelorin {

class NotificationRow : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static constexpr int symbolColumn = 24;
    static constexpr int gap = 10;
    static constexpr int dot = 8;
    static constexpr int bodyLines = NotificationListModel::bodyLines;
};

} // namespace Pelorin
