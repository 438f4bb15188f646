#pragma once
// One App Testing project's runs: its name over its repository, the toolbar (the Project menu,
// Refresh, Run Tests), the tiles (runs, active, pass rate of the last ten with its grade,
// environments), the pass-rate trend, the no-environment banner, the failed action's banner and the
// runs table with its empty and failed states, row menu, Return to open and Delete to delete. The
// start sheet, the project editor and the delete and cleanup questions open over it. Ctrl+E edits
// the project, Ctrl+N starts a run. It owns its model and starts it when first shown.
#include "AppTesting/AppTestRunsModel.h"

#include <QWidget>

class QMenu;
class QTableView;
class QToolButton;
class QVBoxLayout;

namespace Pelorin {

class AppModel;
class AppTestRunsTableModel;
class ClockTicker;
class EmptyState;
class ErrorBanner;
class LoadingOverlay;
class PageFrame;
class RefreshButton;
class StatTile;

class AppTestRunsView : public QWidget
{
    Q_OBJECT
public:
    AppTestRunsView(AppTestRunsModel *model, QWidget *parent = nullptr);
    ~AppTestRunsView() override;
    static AppTestRunsView *make(AppModel &app, const AppTestProject &project, NavPath &path);

    AppTestRunsModel &model() const { return *m_model; }
    PageFrame *frame() const { return m_frame; }
    QToolButton *runButton() const { return m_run; }
    RefreshButton *refreshButton() const { return m_refresh; }
    QTableView *table() const { return m_table; }
    AppTestRunsTableModel *rows() const { return m_rows; }
    LoadingOverlay *overlay() const { return m_overlay; }
    ErrorBanner *banner() const { return m_banner; }
    ErrorBanner *loadError() const { return m_loadError; } // a failed reload over the listed runs
    ErrorBanner *environmentBanner() const { return m_noEnvironment; }
    EmptyState *emptyView() const { return m_empty; }
    // The tiles' values and details, in order: "Runs: 3 (Scheduled 0 9 * * *)".
    QStringList tileTexts() const;
    bool showsTrend() const;
    QList<double> trendValues() const;

    // The menus' items as shown; a disabled item ends in " (disabled)", a divider is "".
    QStringList projectMenuTitles();
    QStringList rowMenuTitles(const QSet<QString> &ids);
    void fillProjectMenu(QMenu &menu);
    void fillRowMenu(QMenu &menu, const QSet<QString> &ids);
    void showStart();
    void showEditor();
    void confirmDelete(const AppTestRun &run);
    void confirmCleanup();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void syncProject();
    void syncHeader();
    void syncOverlay();
    void syncSelectionFromModel();
    void syncSelectionToModel();

    AppTestRunsModel *m_model;
    PageFrame *m_frame;
    QToolButton *m_projectMenu;
    RefreshButton *m_refresh;
    QToolButton *m_run;
    QWidget *m_header;
    QVBoxLayout *m_headerColumn;
    StatTile *m_runsTile;
    StatTile *m_activeTile;
    StatTile *m_rateTile;
    StatTile *m_environmentsTile;
    QWidget *m_trendRow;
    class TestingSparkline *m_trend;
    ErrorBanner *m_noEnvironment;
    ErrorBanner *m_banner;
    ErrorBanner *m_loadError = nullptr;
    QTableView *m_table;
    AppTestRunsTableModel *m_rows;
    LoadingOverlay *m_overlay;
    EmptyState *m_empty;
    ClockTicker *m_ticker;
    bool m_syncingSelection = false;
};

} // namespace Pelorin
