#pragma once
// The Commands page: the header with the title, the counts, the search field, the category picker,
// Refresh (Ctrl+R) and New Command (Ctrl+N); a split of the sectioned command list (with its
// context menu and the loading, failure and empty views over it) and the selected command's detail
// pane; the editor sheet, the delete confirmation and the failed action's alert, each shown while
// the model holds its value. It owns its model, which starts loading when the page is first shown.
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMessageBox;
class QPushButton;
class QStackedWidget;
class QTreeView;

namespace Pelorin {

class AppModel;
class CommandDetail;
class CommandEditorSheet;
class CommandListModel;
class CommandsModel;
class ErrorBanner;
class LoadingOverlay;
class RefreshButton;
struct RunnerCommand;

class CommandsView : public QWidget
{
    Q_OBJECT
public:
    explicit CommandsView(AppModel &app, QWidget *parent = nullptr);
    ~CommandsView() override;

    CommandsModel &model() const { return *m_model; }
    CommandListModel &list() const { return *m_list; }
    QTreeView *tree() const { return m_tree; }
    QLabel *subtitle() const { return m_subtitle; }
    QLineEdit *searchField() const { return m_search; }
    QComboBox *categoryPicker() const { return m_category; }
    RefreshButton *refreshButton() const { return m_refresh; }
    QPushButton *newButton() const { return m_new; }
    LoadingOverlay *overlay() const { return m_overlay; }
    ErrorBanner *loadError() const { return m_loadError; } // a failed reload over the listed commands
    QLabel *emptyTitle() const { return m_emptyTitle; }
    QPushButton *emptyButton() const { return m_emptyButton; }
    CommandDetail *detail() const { return m_detail; }
    // The pane shown beside the list: the detail, or the "Select a Command" placeholder.
    QWidget *shownDetail() const;
    CommandEditorSheet *editor() const;
    QMessageBox *deleteDialog() const;
    // The context menu of a row, as the list opens it.
    QMenu *buildMenu(const RunnerCommand &command, QWidget *parent);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void syncHeader();
    void syncOverlay();
    void syncDetail();
    void syncSelectionToView();
    void syncEditor();
    void syncDeleting();
    void openContextMenu(const QPoint &at);

    AppModel &m_app;
    CommandsModel *m_model;
    CommandListModel *m_list;
    QLabel *m_subtitle;
    QLineEdit *m_search;
    QComboBox *m_category;
    RefreshButton *m_refresh;
    QPushButton *m_new;
    QTreeView *m_tree;
    LoadingOverlay *m_overlay;
    ErrorBanner *m_loadError = nullptr;
    QLabel *m_emptyTitle;
    QPushButton *m_emptyButton;
    QStackedWidget *m_detailStack;
    QWidget *m_placeholder;
    CommandDetail *m_detail;
    QPointer<QWidget> m_editor; // the sheet, while shown
    QString m_editorId;
    QPointer<QWidget> m_deleteDialog;
    bool m_syncingSelection = false;
};

} // namespace Pelorin
