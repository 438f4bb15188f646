#pragma once
// The Recordings page: the title with the runner's count, the live banner of the session being
// recorded (clock, counts, View, Pause or Resume, Stop), the screen-capture warning, the sessions
// table with thumbnails, badges and tags, and the footer with the disk use, Load More and the
// clean-up. It owns its model, which starts when the page is first shown. Opening a session
// replaces the table with the recording's viewer, with a back button (Alt+Left).
// Shortcuts are the page's own: Ctrl+R refresh, Ctrl+N new recording, Ctrl+Shift+. stop.
#include "Recordings/RecordingsModel.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QComboBox;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace Pelorin {

class AppModel;
class ErrorBanner;
class LoadingOverlay;
class RecordingLiveBanner;
class RecordingPermissionBanner;
class RecordingTableModel;
class RecordingThumbnails;
class RecordingViewerView;
class RecordingsSortProxy;
class RefreshButton;

class RecordingsView : public QWidget
{
    Q_OBJECT
public:
    explicit RecordingsView(AppModel &app, QWidget *parent = nullptr);
    ~RecordingsView() override;

    RecordingsModel &model() const { return *m_model; }
    QTableView *table() const { return m_table; }
    RecordingViewerView *viewer() const; // the open viewer, if any
    RecordingTableModel *tableModel() const { return m_rows; }
    RecordingLiveBanner *liveBanner() const { return m_liveBanner; }
    RecordingPermissionBanner *permissionBanner() const { return m_permissionBanner; }
    LoadingOverlay *overlay() const { return m_overlay; }
    QLabel *subtitle() const { return m_subtitle; }
    QLabel *storageLabel() const { return m_storage; }
    QPushButton *loadMoreButton() const { return m_loadMore; }
    ErrorBanner *listError() const { return m_listError; }
    QPushButton *newButton() const { return m_new; }
    QToolButton *tagButton() const { return m_tagButton; }
    QLabel *emptyTitle() const { return m_emptyTitle; }
    QPushButton *emptyButton() const { return m_emptyButton; }

    // The context menu's items for a set of ids, as shown ("Open", "Rename…", …, "" for a divider);
    // a disabled item ends in " (disabled)".
    QStringList menuTitles(const QSet<QString> &ids);
    // The delete command: the selected sessions that are not live go up for confirmation.
    void deleteSelection();
    void showStartSheet();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildList();
    void fillMenu(class QMenu &menu, const QSet<QString> &ids);
    void confirmDelete(const QSet<QString> &ids);
    void confirmCleanup();
    void rename(const RecordingSession &session);
    void editTags(const RecordingSession &session);
    void showContextMenu(const QPoint &position);
    void openSelected();
    void syncHeader();
    void syncFooter();
    void syncOverlay();
    void syncBanners();
    void syncListError();
    void syncTags();
    void syncSelectionFromModel();
    void syncSelectionToModel();
    void syncPath();

    AppModel &m_app;
    QPointer<RecordingViewerView> m_viewer;
    RecordingsModel *m_model;
    RecordingThumbnails *m_thumbnails;
    RecordingTableModel *m_rows;
    RecordingsSortProxy *m_proxy;
    QStackedWidget *m_stack;
    QWidget *m_viewerPage;
    QLabel *m_subtitle;
    QLineEdit *m_search;
    QComboBox *m_filter;
    QToolButton *m_tagButton;
    RefreshButton *m_refresh;
    QPushButton *m_new;
    RecordingLiveBanner *m_liveBanner;
    RecordingPermissionBanner *m_permissionBanner;
    ErrorBanner *m_listError;
    QTableView *m_table;
    LoadingOverlay *m_overlay;
    QLabel *m_emptyTitle;
    QLabel *m_emptyText;
    QPushButton *m_emptyButton;
    QLabel *m_storage;
    QPushButton *m_loadMore;
    bool m_syncingSelection = false;
    std::unique_ptr<QObject> m_timer;
};

} // namespace Pelorin
