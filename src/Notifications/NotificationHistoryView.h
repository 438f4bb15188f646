#pragma once
// The notification history page: the header with the read-state and type filters, Mark All Read,
// Clear All and Refresh; the action error banner; the day-sectioned list with extended selection,
// a context menu, the Delete key and Return or double-click to open; and the loading, failure and
// empty views over the list. It owns its model, which starts loading when the page is first shown.
#include <QWidget>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeView;

namespace Pelorin {

class AppModel;
class ErrorBanner;
class LoadingOverlay;
class NotificationHistoryModel;
class NotificationListModel;
class RefreshButton;
class SegmentedControl;

class NotificationHistoryView : public QWidget
{
    Q_OBJECT
public:
    explicit NotificationHistoryView(AppModel &app, QWidget *parent = nullptr);
    ~NotificationHistoryView() override;

    NotificationHistoryModel &model() const { return *m_model; }
    NotificationListModel &list() const { return *m_list; }
    QTreeView *tree() const { return m_tree; }
    QLabel *subtitle() const { return m_subtitle; }
    SegmentedControl *showFilter() const { return m_show; }
    QToolButton *typeButton() const { return m_type; }
    QPushButton *markAllReadButton() const { return m_markAll; }
    QPushButton *clearAllButton() const { return m_clearAll; }
    RefreshButton *refreshButton() const { return m_refresh; }
    ErrorBanner *banner() const { return m_banner; }
    ErrorBanner *loadError() const { return m_loadError; } // a failed reload over the listed rows
    LoadingOverlay *overlay() const { return m_overlay; }
    QPushButton *emptyButton() const { return m_emptyButton; }
    // The context menu for these ids, as the list opens it.
    QMenu *buildMenu(const QSet<QString> &ids, QWidget *parent);
    // Asks before clearing; true when the user confirmed.
    std::function<bool(qsizetype count)> confirmClear;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void syncHeader();
    void syncOverlay();
    void syncSelectionToView();
    void syncSelectionFromView();
    void openContextMenu(const QPoint &at);
    void askClearAll();

    AppModel &m_app;
    NotificationHistoryModel *m_model;
    NotificationListModel *m_list;
    QLabel *m_subtitle;
    SegmentedControl *m_show;
    QToolButton *m_type;
    QMenu *m_typeMenu;
    QPushButton *m_markAll;
    QPushButton *m_clearAll;
    RefreshButton *m_refresh;
    ErrorBanner *m_banner;
    ErrorBanner *m_loadError = nullptr;
    QTreeView *m_tree;
    LoadingOverlay *m_overlay;
    QLabel *m_emptyTitle;
    QLabel *m_emptyText;
    QPushButton *m_emptyButton;
    bool m_syncingSelection = false;
};

} // namespace Pelorin
