#pragma once
// The App Testing page: the projects table (pinned first, trends, schedules) under its title with
// the project count, the search field and the toolbar (Show Archived, Analytics, Refresh, Run
// Tests, New Project), the failed action's banner, the empty and failed states, the project
// editor, start and delete sheets, the toast, and the stack of pages opened below a project. It
// owns its model, which starts when the page is first shown. Ctrl+R refresh, Ctrl+N new project,
// Ctrl+Return run, Ctrl+Shift+A analytics.
#include "AppTesting/AppTestingModel.h"

#include <QWidget>
#include <functional>

class QLineEdit;
class QMenu;
class QTableView;
class QToolButton;

namespace Pelorin {

class AppModel;
class AppTestProjectsTableModel;
class EmptyState;
class ErrorBanner;
class LoadingOverlay;
class NavStack;
class PageFrame;
class RefreshButton;
class TestingToast;

class AppTestingView : public QWidget
{
    Q_OBJECT
public:
    // The pages of routes that are not this page's own (report, scenarios, analytics, compare).
    using RoutePage = std::function<QWidget *(const AppTestRoute &route)>;

    explicit AppTestingView(AppModel &app, QWidget *parent = nullptr, RoutePage otherPages = {});
    ~AppTestingView() override;

    AppTestingModel &model() const { return *m_model; }
    QTableView *table() const { return m_table; }
    AppTestProjectsTableModel *rows() const { return m_rows; }
    PageFrame *frame() const { return m_frame; }
    LoadingOverlay *overlay() const { return m_overlay; }
    ErrorBanner *banner() const { return m_banner; }
    NavStack *stack() const { return m_stack; }
    QToolButton *runButton() const { return m_run; }
    QToolButton *archivedButton() const { return m_archived; }
    QLineEdit *searchField() const { return m_search; }
    TestingToast *toast() const { return m_toast; }

    // The row menu's items for a set of ids, as shown; a disabled item ends in " (disabled)", a
    // divider is "".
    QStringList menuTitles(const QSet<QString> &ids);
    void fillMenu(QMenu &menu, const QSet<QString> &ids);
    void showEditor(std::optional<AppTestProject> project);
    void showStart(const AppTestProject &project);
    void confirmDelete(const AppTestProject &project);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildRoot();
    PageFrame *buildHeader();
    void buildTable();
    void connectTable();
    QWidget *pageFor(const QVariant &route);
    void syncHeader();
    void syncOverlay();
    void syncBanner();
    void syncSelectionFromModel();
    void syncSelectionToModel();

    AppModel &m_app;
    AppTestingModel *m_model;
    AppTestProjectsTableModel *m_rows;
    RoutePage m_otherPages;
    PageFrame *m_frame = nullptr;
    QTableView *m_table = nullptr;
    LoadingOverlay *m_overlay = nullptr;
    EmptyState *m_empty = nullptr;
    ErrorBanner *m_banner = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_archived = nullptr;
    QToolButton *m_run = nullptr;
    RefreshButton *m_refresh = nullptr;
    NavStack *m_stack = nullptr;
    TestingToast *m_toast = nullptr;
    bool m_syncingSelection = false;
};

} // namespace Pelorin
