#pragma once
// The Desktop Agent page: the header (title, the selected conversation as subtitle, New
// Conversation, Ctrl+N), the conversation list (rows with title, a spinner while a turn runs and the
// last change; rename, copy id and delete in the context menu; Delete key) with its loading,
// failure and empty views, and beside it the selected conversation's chat or, with none, the
// introduction. The rename dialog, the delete confirmation and the failure alert show while the
// page model holds them. A thin view over RunnerAgentPageModel and the application's store.
#include <QPointer>
#include <QWidget>

class QLabel;
class QListWidget;
class QMenu;
class QMessageBox;
class QInputDialog;
class QPushButton;
class QStackedWidget;

namespace Pelorin {

class AppModel;
class ErrorBanner;
class RefreshButton;
class LoadingOverlay;
class RunnerAgentPageModel;
class RunnerChatView;
struct RunnerConversation;

class RunnerAgentView : public QWidget
{
    Q_OBJECT
public:
    explicit RunnerAgentView(AppModel &app, QWidget *parent = nullptr);
    ~RunnerAgentView() override;

    RunnerAgentPageModel &model() const { return *m_model; }
    QLabel *subtitle() const { return m_subtitle; }
    QPushButton *newButton() const { return m_new; }
    RefreshButton *refreshButton() const { return m_refresh; }
    QListWidget *list() const { return m_list; }
    LoadingOverlay *overlay() const { return m_overlay; }
    ErrorBanner *loadError() const { return m_loadError; } // a failed reload over the listed conversations
    // The chat of the selected conversation; null while none is selected.
    RunnerChatView *chat() const { return m_chat; }
    QWidget *introduction() const { return m_intro; }
    QPushButton *introButton() const { return m_introButton; }
    QMenu *buildMenu(const RunnerConversation &conversation, QWidget *parent);
    QInputDialog *renameDialog() const;
    QMessageBox *deleteDialog() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void rebuildList();
    void syncRowsActivity();
    void syncSelection();
    void syncOverlay();
    void syncRenaming();
    void syncDeleting();

    AppModel &m_app;
    RunnerAgentPageModel *m_model;
    QLabel *m_subtitle;
    QPushButton *m_new;
    RefreshButton *m_refresh;
    QListWidget *m_list;
    LoadingOverlay *m_overlay;
    ErrorBanner *m_loadError = nullptr;
    QStackedWidget *m_right;
    QWidget *m_intro;
    QPushButton *m_introButton;
    RunnerChatView *m_chat = nullptr;
    QPointer<QInputDialog> m_renameDialog;
    QPointer<QMessageBox> m_deleteDialog;
    bool m_syncing = false;
};

} // namespace Pelorin
