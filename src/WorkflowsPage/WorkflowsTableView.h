#pragma once
// The workflows table: the page model's listed rows, fixed-height rows painted by one delegate
// (the name with its schedule badge and description, tag pills, the run button), the selection kept
// as the page's id set, the sort set by clicks on the heads, the row menu, activation and Delete.
// Main thread.
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

class QMenu;

namespace Pelorin {

class WorkflowsPageModel;

class WorkflowsTableView : public QTableView
{
    Q_OBJECT
public:
    // `fillMenu` fills the row menu for a set of ids.
    using MenuFiller = std::function<void(QMenu *menu, const QSet<QString> &ids)>;
    WorkflowsTableView(WorkflowsPageModel &model, MenuFiller fillMenu, QWidget *parent = nullptr);

    static constexpr int RowHeight = 40;

    // The ids a context menu at `row` is for: the selection when the row is selected, else the row.
    QSet<QString> menuIds(int row);
    // Builds the menu the table shows for a right-click on `row` (tests read it without showing it).
    QMenu *rowMenu(int row);

protected:
    bool viewportEvent(QEvent *event) override;

private:
    void syncSelection();
    void syncSortIndicator();
    void syncRows();
    void selectionEdited();

    WorkflowsPageModel &m_model;
    MenuFiller m_fillMenu;
    bool m_syncing = false;
};

// Paints the name, tags and run cells; the others are text in the secondary colour.
class WorkflowsTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    WorkflowsTableDelegate(WorkflowsPageModel &model, QObject *parent = nullptr);
    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

Q_SIGNALS:
    void runClicked(int row);

private:
    void paintName(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintTags(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    WorkflowsPageModel &m_model;
};

} // namespace Pelorin
