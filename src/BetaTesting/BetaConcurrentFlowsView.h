#pragma once
// The "Concurrent Flows" tab of a webapp's page: its flows beside the selected flow's runs with a
// line per simulated user, New Flow… and Run below. Opens the flow editor and asks before a flow
// is deleted; a run's "Open" pushes its live page. A thin view over BetaFlowsModel, which it owns
// and starts when it is made.
#include "BetaTesting/BetaFlow.h"
#include "BetaTesting/BetaTestingRecords.h"

#include <QSet>
#include <QWidget>

class QMenu;
class QPushButton;
class QStackedWidget;
class QTableView;
class QVBoxLayout;

namespace Pelorin {

class AppModel;
class BetaFlowEditor;
class BetaFlowsModel;
class BetaFlowsTable;
class ErrorBanner;
class LoadingOverlay;
class NavPath;
struct BetaFlowRun;

class BetaConcurrentFlowsView : public QWidget
{
    Q_OBJECT
public:
    BetaConcurrentFlowsView(AppModel &app, BetaProject project, NavPath &path, QWidget *parent = nullptr);

    BetaFlowsModel &model() const { return *m_model; }
    QTableView *table() const { return m_table; }
    LoadingOverlay *overlay() const { return m_overlay; }
    ErrorBanner *banner() const { return m_banner; }
    ErrorBanner *loadError() const { return m_loadError; } // of the flows
    ErrorBanner *runsError() const { return m_runsError; } // of the selected flow's runs
    LoadingOverlay *runsFailure() const { return m_runsFailure; }
    QPushButton *runButton() const { return m_run; }
    QStackedWidget *runsPane() const { return m_runsPane; }
    // The row widgets of the runs list, in order.
    QList<QWidget *> runRows() const;

    // The menu of the rows with these ids; nothing when none of them is listed.
    QMenu *menuFor(const QSet<QString> &ids, QWidget *parent);
    BetaFlowEditor *openEditor(std::optional<BetaFlow> flow);
    void askDelete(const BetaFlow &flow);

private:
    void sync();
    void syncRuns();
    QWidget *runRow(const BetaFlowRun &run);

    BetaFlowsModel *m_model;
    NavPath &m_path;
    BetaFlowsTable *m_rows = nullptr;
    QTableView *m_table = nullptr;
    LoadingOverlay *m_overlay = nullptr;
    ErrorBanner *m_banner = nullptr;
    QWidget *m_bannerBox = nullptr;
    ErrorBanner *m_loadError = nullptr;
    ErrorBanner *m_runsError = nullptr;
    LoadingOverlay *m_runsFailure = nullptr;
    QPushButton *m_run = nullptr;
    QStackedWidget *m_runsPane = nullptr;
    QVBoxLayout *m_runsList = nullptr;
};

} // namespace Pelorin
