#pragma once
// The Finding column of a beta run's findings table: the review mark, the title (struck through
// for a false positive), the regression word, and the page's path below.
#include <QStyledItemDelegate>

namespace Pelorin {

class FindingTitleDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Two lines: the title's and the smaller path's.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace Pelorin
