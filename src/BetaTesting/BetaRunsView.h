#pragma once
// The page of one webapp: four tiles, a picker of its tabs (runs, named tests, concurrent flows,
// geo regions) over the chosen tab, the Webapp menu, Refresh and Start Beta Test. It opens the start
// sheet, the test editor and the webapp editor, and asks before deleting a run or a test.
// A thin view over BetaRunsModel, which it owns and starts when it is made.
#include "BetaTesting/BetaTestRecord.h"
#include "BetaTesting/BetaTestingRecords.h"

#include <QWidget>
#include <functional>

class QLabel;
class QMenu;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace Pelorin {

class EmptyState;

class AppModel;
class BetaRunsModel;
class BetaStartRunSheet;
class BetaTestEditor;
class BetaRunsTableModel;
class BetaTestsTableModel;
class ClockTicker;
class ErrorBanner;
class LoadingOverlay;
class NavPath;
class RefreshButton;
class SegmentedControl;
class StatTile;

class BetaRunsView : public QWidget
{
    Q_OBJECT
public:
    enum class Tab { Runs, Tests, Flows, Geo };

    // What the start sheet starts: a quick run without a test.
    struct StartItem
    {
        std::optional<BetaTest> test;
        QString id() const { return test ? test->id.wire() : QStringLiteral("quick"); }
    };

    BetaRunsView(AppModel &app, BetaProject project, NavPath &path, QWidget *parent = nullptr);
    ~BetaRunsView() override;

    BetaRunsModel &model() const { return *m_model; }

    // Tabs past the four: `make` builds the content afresh each time its tab is chosen.
    using TabContent = std::function<QWidget *()>;
    void addTab(const QString &label, TabContent make);
    int tab() const { return m_tab; }
    void setTab(int index);
    void setTab(Tab tab) { setTab(int(tab)); }
    QWidget *tabContent() const;
    SegmentedControl *tabPicker() const { return m_tabs; }

    const QList<StatTile *> &tiles() const { return m_tiles; }
    QTableView *runsTable() const { return m_runsTable; }
    BetaRunsTableModel *runsRows() const { return m_runRows; }
    LoadingOverlay *runsOverlay() const { return m_runsOverlay; }
    QTableView *testsTable() const { return m_testsTable; }
    BetaTestsTableModel *testsRows() const { return m_testRows; }
    LoadingOverlay *testsOverlay() const { return m_testsOverlay; }
    ErrorBanner *banner() const { return m_banner; }
    ErrorBanner *loadError() const { return m_loadError; } // a failed reload over the listed runs

    // The menus as they are shown; nothing for a run menu or a test menu without a subject.
    QMenu *webappMenu(QWidget *parent);
    QMenu *runMenuFor(const QSet<QString> &ids, QWidget *parent);
    QMenu *testMenuFor(const QSet<QString> &ids, QWidget *parent);

    // The sheets and questions the page opens; each is open while its item is set.
    void openStart(std::optional<BetaTest> test);
    const std::optional<StartItem> &startItem() const { return m_startItem; }
    BetaStartRunSheet *startSheet() const { return m_startSheet; }
    void openTestEditor(BetaTest test);
    BetaTestEditor *testEditor() const { return m_testEditor; }
    void openWebappEditor();
    void askDeleteRun(const BetaRun &run);
    void askDeleteTest(const BetaTest &test);
    // The Delete command of each table.
    void deleteSelectedRun();
    void deleteSelectedTest();

private:
    void sync();
    void syncRunSelection();
    void syncBanners();
    QSet<QString> menuIds(QTableView *table, const QPoint &position) const;
    void buildRunsTab();
    void buildTestsTab();

    AppModel &m_app;
    BetaRunsModel *m_model;
    NavPath &m_path;
    QList<StatTile *> m_tiles;
    SegmentedControl *m_tabs = nullptr;
    QStackedWidget *m_content = nullptr;
    QList<TabContent> m_fresh; // per tab; empty for the tabs built once
    QWidget *m_freshContent = nullptr;
    int m_tab = 0;
    ErrorBanner *m_banner = nullptr;
    ErrorBanner *m_loadError = nullptr;
    QWidget *m_bannerBox = nullptr;
    RefreshButton *m_refresh = nullptr;
    QToolButton *m_webapp = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    BetaRunsTableModel *m_runRows = nullptr;
    QTableView *m_runsTable = nullptr;
    LoadingOverlay *m_runsOverlay = nullptr;
    EmptyState *m_runsEmpty = nullptr;
    BetaTestsTableModel *m_testRows = nullptr;
    QTableView *m_testsTable = nullptr;
    LoadingOverlay *m_testsOverlay = nullptr;
    ClockTicker *m_ticker = nullptr;
    std::optional<StartItem> m_startItem;
    BetaStartRunSheet *m_startSheet = nullptr;
    BetaTestEditor *m_testEditor = nullptr;
};

} // namespace Pelorin
