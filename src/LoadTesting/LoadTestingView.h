#pragma once
// The Load Testing page: the runner's load-testing projects in a sortable, searchable table, with
// the project sheet, archiving and deleting, and, on the page's own stack, a project's page or a
// run's page. A thin view over LoadTestingModel, which it owns and starts when it is made; the
// list's tasks, deep-link watch and sheets stay active while a project or a run is shown above it.
#include "LoadTesting/LoadTestingModel.h"
#include "TestingKit/TestingLinks.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;

namespace Pelorin {

class AppModel;
class EmptyState;
class ErrorBanner;
class LoadingOverlay;
class LoadProjectTableModel;
class NavStack;
class PageFrame;
class RefreshButton;

class LoadTestingView : public QWidget
{
    Q_OBJECT
public:
    struct Dependencies
    {
        TestingLinks::Opener openFolder; // the desktop's handler when empty
        std::function<std::optional<QString>(const QString &, QWidget *)> chooseFolder; // the file dialog
    };
    explicit LoadTestingView(AppModel &app, Dependencies dependencies = {}, QWidget *parent = nullptr);

    LoadTestingModel &model() const { return *m_model; }
    NavStack *stack() const { return m_stack; }
    PageFrame *frame() const { return m_frame; }
    QTableView *table() const { return m_table; }
    LoadProjectTableModel *tableModel() const { return m_rows; }
    LoadingOverlay *overlay() const { return m_overlay; }
    EmptyState *emptyState() const { return m_empty; } // what the overlay shows of an empty list
    ErrorBanner *loadError() const { return m_loadError; } // a failed reload over the listed rows
    QLineEdit *searchField() const { return m_search; }
    QToolButton *archivedToggle() const { return m_archived; }
    // The row menu for `ids`, as the context menu shows it (empty without a project).
    QMenu *menuFor(const QSet<QString> &ids, QWidget *parent);
    void openSheet(std::optional<LoadTestProject> project);
    void askDelete(const LoadTestProject &project);

private:
    QWidget *pageFor(const QVariant &route);
    void sync();

    AppModel &m_app;
    Dependencies m_deps;
    LoadTestingModel *m_model;
    LoadProjectTableModel *m_rows = nullptr;
    PageFrame *m_frame = nullptr;
    NavStack *m_stack = nullptr;
    QTableView *m_table = nullptr;
    LoadingOverlay *m_overlay = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_archived = nullptr;
    RefreshButton *m_refresh = nullptr;
    EmptyState *m_empty = nullptr;
    ErrorBanner *m_loadError = nullptr;
};

} // namespace Pelorin
