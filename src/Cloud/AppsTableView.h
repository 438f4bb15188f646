#pragma once
// The apps table of the cloud Overview over CloudAppsModel's table: sortable columns (the totals
// row stays first), multiple selection, the volume bar, the marked error rate, the trend sparkline
// and the open button; double-click or Return opens an app, the context menu offers "Open" and
// "Open in Browser". Its height follows its rows up to 15, then it scrolls.
#include <QTableView>

namespace Pelorin {

class AppModel;
class AppTableSortProxy;
class CloudAppsModel;

class AppsTableView : public QTableView
{
    Q_OBJECT
public:
    static constexpr int rowCap = 15;

    AppsTableView(AppModel &app, CloudAppsModel &model, QWidget *parent = nullptr);

    AppTableSortProxy *proxy() const { return m_proxy; }
    // The ids of the selected rows, first selected first.
    QStringList selectedIds() const;
    // The menu for a set of row ids: empty for none or the totals row.
    QMenu *contextMenuFor(const QStringList &ids, QWidget *parent);
    // The primary action on a set of row ids.
    void activate(const QStringList &ids);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    AppModel &m_app;
    CloudAppsModel &m_model;
    AppTableSortProxy *m_proxy;
};

} // namespace Pelorin
