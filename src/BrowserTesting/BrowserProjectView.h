#pragma once
// The page of one Browser Testing project: its header (mode, runners, folder, Edit…) and four tiles,
// the Runs and AI Suites tabs, Refresh (Ctrl+R), Generate with AI and Run (Ctrl+Return); the runs
// table with its menu, the suite cards with their scenarios, the three sheets and the delete
// confirmation. It owns its model, which starts when the page is first shown; runs open on the
// Browser Testing page's path.
#include "BrowserTesting/BrowserProjectModel.h"

#include <QSet>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QVBoxLayout;

namespace Pelorin {

class AppModel;
class BrowserRunsTable;
class ErrorBanner;
class LoadingOverlay;
class NameButton;
class SegmentedControl;
class StatTile;

// One suite: its header with Run and the actions menu, the summary and the scenario list.
class BrowserSuiteCard : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void()> run, regenerate, toggleActive, remove;
        std::function<void(const BrowserTestScenario &)> removeScenario;
    };
    // `expanded` (suite ids) and `shownSteps` (scenario ids) are the page's, so a rebuilt card keeps
    // them; the page outlives its cards.
    BrowserSuiteCard(const BrowserTestSuite &suite, bool regenerating, Actions actions,
        QSet<QString> &expanded, QSet<QString> &shownSteps, QWidget *parent = nullptr);

    QPushButton *runButton() const { return m_run; }
    QPushButton *menuButton() const { return m_menu; }
    static ShownText summary(const BrowserTestSuite &suite, const QDateTime &now);

private:
    QPushButton *m_run;
    QPushButton *m_menu;
};

class BrowserProjectView : public QWidget
{
    Q_OBJECT
public:
    BrowserProjectView(AppModel &app, QString projectId, NavPath &path, QWidget *parent = nullptr);

    BrowserProjectModel &model() const { return *m_model; }
    QTableView *runsTable() const { return m_runs; }
    ErrorBanner *loadError() const { return m_loadError; } // a failed reload over the shown project
    QList<BrowserSuiteCard *> cards() const;

    void showRunSheet(std::optional<QString> suiteId);
    void showGenerateSheet();
    void showEditSheet();
    void confirmDeleteSuite(const BrowserTestSuite &suite);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildRuns();
    QWidget *buildSuites();
    void syncHeader();
    void syncTabs();
    void syncSuites();
    void runMenu(const QPoint &position);

    AppModel &m_app;
    NavPath &m_path;
    BrowserProjectModel *m_model;
    BrowserRunsTable *m_runRows;
    LoadingOverlay *m_detailLoading = nullptr;
    ErrorBanner *m_loadError = nullptr;
    QWidget *m_content = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QWidget *m_capsules = nullptr;
    NameButton *m_folder = nullptr;
    QList<StatTile *> m_tiles;
    QPushButton *m_generate = nullptr;
    QPushButton *m_runButton = nullptr;
    SegmentedControl *m_tabs = nullptr;
    QStackedWidget *m_tabStack = nullptr;
    QTableView *m_runs = nullptr;
    QWidget *m_noRuns = nullptr;
    QWidget *m_noSuites = nullptr;
    QVBoxLayout *m_cards = nullptr;
    std::optional<QString> m_runSuite; // a card's Run; the toolbar's Run clears it, the empty state keeps it
    QSet<QString> m_expanded;
    QSet<QString> m_shownSteps;
};

} // namespace Pelorin
