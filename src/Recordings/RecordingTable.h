#pragma once
// The sessions table's pieces: the proxy that sorts by each column's sort key (and ignores clicks
// on the columns that do not sort), and the delegate that draws the star, the thumbnail with the
// name and apps, the status capsule, the running clock in red and the tag capsules.
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <functional>

namespace Pelorin {

class RecordingsSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit RecordingsSortProxy(QObject *parent = nullptr);
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
};

class RecordingCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 42;
    // Where the name starts in its column, right of the thumbnail.
    static constexpr int nameInset = 56;

    // `starClicked` gets the index of a star that was clicked.
    RecordingCellDelegate(std::function<void(const QModelIndex &)> starClicked, QObject *parent = nullptr);

    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

private:
    std::function<void(const QModelIndex &)> m_starClicked;
};

} // namespace Pelorin
