#pragma once
// How the Commands list draws its rows: a category row as a section header; a command as its name
// (secondary while disabled) with the loop and built-in marks, over "/slug" in the caption style.
#include <QStyledItemDelegate>

namespace Pelorin {

class CommandRow : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace Pelorin
