#pragma once
// The Browser Testing page: the project table with its run in progress, the search, Show Archived,
// Run, Refresh (Ctrl+R) and New Project (Ctrl+N); the scaffold notice; the row menu; the three
// sheets and the delete confirmation. It owns its model, which starts when the page is first shown,
// and stacks a project's page or a run's detail over the table on the model's path.
#include "BrowserTesting/BrowserTestingModel.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;

namespace Pelorin {

class AppModel;
class BrowserProjectTable;
class EmptyState;
class ErrorBanner;
class LoadingOverlay;
class NavStack;
class RefreshButton;

class BrowserTestingView : public QWidget
{
    Q_OBJECT
public:
    explicit BrowserTestingView(AppModel &app, QWidget *parent = nullptr);

    BrowserTestingModel &model() const { return *m_model; }
    BrowserProjectTable *rows() const { return m_rows; }
    QTableView *table() const { return m_table; }
    NavStack *stack() const { return m_stack; }
    LoadingOverlay *overlay() const { return m_overlay; }
    ErrorBanner *loadError() const { return m_loadError; } // a failed reload over the listed rows
    QLabel *notice() const { return m_noticeText; }

    // The row menu for a set of ids, as shown; nullptr when no project matches.
    QMenu *makeMenu(const QSet<QString> &ids, QWidget *parent);
    void showProjectSheet(const std::optional<BrowserTestProject> &project);
    void showRunSheet(const BrowserTestProject &project);
    void showGenerateSheet(const BrowserTestProject &project);
    void confirmDelete(const BrowserTestProject &project);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildList();
    QWidget *pageFor(const QVariant &route);
    QSet<QString> selectedIds() const;
    void sync();

    AppModel &m_app;
    BrowserTestingModel *m_model;
    BrowserProjectTable *m_rows;
    NavStack *m_stack;
    QLabel *m_subtitle = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_archived = nullptr;
    QPushButton *m_run = nullptr;
    RefreshButton *m_refresh = nullptr;
    QWidget *m_noticeBar = nullptr;
    QLabel *m_noticeText = nullptr;
    QTableView *m_table = nullptr;
    LoadingOverlay *m_overlay = nullptr;
    EmptyState *m_empty = nullptr;
    ErrorBanner *m_loadError = nullptr;
};

} // namespace Pelorin
