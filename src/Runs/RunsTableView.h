#pragma once
// The runs table: the rows of a RunsTableModel with badges, the workflow's marks and step progress
// drawn by its delegate, multiple selection, and heads that ask the page for the runner's sort.
#include <QStyledItemDelegate>
#include <QTableView>

namespace Pelorin {

class RunsCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit RunsCellDelegate(QObject *parent = nullptr);
    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintStatus(QPainter *painter, const QStyleOptionViewItem &option, const QString &status) const;
    void paintWorkflow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintSteps(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintText(QPainter *painter, const QStyleOptionViewItem &option, const QString &text,
        const QColor &color, bool tabular) const;
};

class RunsTableView : public QTableView
{
    Q_OBJECT
public:
    explicit RunsTableView(QWidget *parent = nullptr);
    void setModel(QAbstractItemModel *model) override;
    // The ids of the selected rows.
    QSet<QString> selectedIds() const;
    // Selects exactly the rows of these ids (others are ignored), without emitting idsSelected().
    void selectIds(const QSet<QString> &ids);
    // The ids a context menu at `pos` applies to: the selection when the row under it is selected,
    // else that row alone; nothing on empty space.
    QSet<QString> idsAt(const QPoint &pos) const;

Q_SIGNALS:
    void idsSelected(const QSet<QString> &ids);
    void runActivated(const QString &id);

private:
    bool m_syncing = false;
};

} // namespace Pelorin
