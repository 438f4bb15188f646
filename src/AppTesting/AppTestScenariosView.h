#pragma once
// The saved scenarios of one project: "Scenarios" over the project's name with the filter field,
// Show Archived, the Import / Export menu, Refresh and New Scenario; the failed action's banner;
// the library (suite and tag pickers over the table, pinned first) beside the editor of the draft
// with its "Unsaved changes" footer, Revert and Save or Create. It loads each time it comes on
// screen. Ctrl+N new scenario and Ctrl+S save, while the focus is in the page.
#include "Shared/ShownText.h"
#include "Widgets/EditSheet.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMessageBox;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace Pelorin {

class AppModel;
class AppTestScenariosModel;
class AppTestScenariosTableModel;
class ErrorBanner;
class LoadingOverlay;
class NavPath;
class PageFrame;
class RefreshButton;
class ScenarioEditor;
struct AppTestProject;
struct AppTestSavedScenario;

class AppTestScenariosView : public EditPage
{
    Q_OBJECT
public:
    AppTestScenariosView(AppTestScenariosModel *model, NavPath &path, QWidget *parent = nullptr);
    // The page as the App Testing page builds it, over the application's runner and panels.
    static AppTestScenariosView *make(AppModel &app, const AppTestProject &project, NavPath &path);

    AppTestScenariosModel &model() const { return *m_model; }
    AppTestScenariosTableModel *rows() const { return m_rows; }
    QTableView *table() const { return m_table; }
    QLineEdit *searchField() const { return m_search; }
    QToolButton *archivedButton() const { return m_archived; }
    QToolButton *fileButton() const { return m_files; }
    QWidget *filterBar() const { return m_filterBar; }
    QComboBox *suitePicker() const { return m_suitePicker; }
    QComboBox *tagPicker() const { return m_tagPicker; }
    LoadingOverlay *overlay() const { return m_overlay; }
    ErrorBanner *banner() const { return m_banner; }
    ErrorBanner *loadError() const { return m_loadError; } // a failed refresh over the rows
    ScenarioEditor *editor() const { return m_editor; }
    QLabel *unsavedLabel() const { return m_unsaved; }
    QPushButton *revertButton() const { return m_revert; }
    QPushButton *saveButton() const { return m_save; }
    // The open question ("Delete “…”?" or "Discard unsaved changes?"), if any.
    QMessageBox *question() const;
    // The empty view's title as shown ("No Saved Scenarios" or the no-results line).
    ShownText emptyTitle() const;

    // The row menu's items for a row, as shown; a disabled item ends in " (disabled)", a divider is "".
    QStringList menuTitles(int row);
    void fillMenu(QMenu &menu, int row);
    void confirmDelete();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildLibrary();
    QWidget *buildEditorPane();
    void syncTableSelection();
    void syncFilters();
    void syncOverlay();
    void syncDraft();
    void syncFooter();
    void askDiscard();
    void askDelete(const AppTestSavedScenario &scenario);

    AppTestScenariosModel *m_model;
    AppTestScenariosTableModel *m_rows;
    PageFrame *m_frame;
    QLineEdit *m_search;
    QToolButton *m_archived;
    QToolButton *m_files;
    RefreshButton *m_refresh;
    ErrorBanner *m_banner;
    ErrorBanner *m_loadError = nullptr;
    QWidget *m_filterBar = nullptr;
    QComboBox *m_suitePicker = nullptr;
    QComboBox *m_tagPicker = nullptr;
    QTableView *m_table = nullptr;
    LoadingOverlay *m_overlay = nullptr;
    QStackedWidget *m_empty = nullptr;
    ShownText noResultsTitle() const;
    class EmptyState *m_noResults = nullptr;
    QStackedWidget *m_pane = nullptr;
    QWidget *m_editorPage = nullptr;
    ScenarioEditor *m_editor = nullptr;
    QWidget *m_unsavedBox = nullptr;
    QLabel *m_unsaved = nullptr;
    QPushButton *m_revert = nullptr;
    QPushButton *m_save = nullptr;
    QMessageBox *m_question = nullptr;
};

} // namespace Pelorin
