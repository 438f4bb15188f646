#pragma once
// The report page of one beta run: "Report" over the route's title, the webapp's name or the run
// id, with Refresh and the Export menu; a spinner, the failure view with "Try Again", or the tab
// picker over the Summary, Findings, Pages, API and AI Insights tabs. A thin view over
// BetaReportModel, which it owns and starts loading when it is made. Tabs are built when shown and
// rebuilt when their data changes while shown; the AI tab and its state exist only while it is.
#include "BetaTesting/BetaReportModel.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QSplitter;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace Pelorin {

class EmptyState;

class AppModel;
class BetaReportAI;
class BetaReportEndpointsTable;
class BetaFindingInspector;
class BetaReportPagesTable;
class ErrorBanner;
class NavPath;
class RefreshButton;
class SegmentedControl;

class BetaReportView : public QWidget
{
    Q_OBJECT
public:
    BetaReportView(AppModel &app, QString runId, std::optional<Outside> title, NavPath &path,
        BetaReportFiles files = {}, QWidget *parent = nullptr);

    BetaReportModel &model() const { return *m_model; }
    RefreshButton *refreshButton() const { return m_refresh; }
    QToolButton *exportButton() const { return m_export; }
    SegmentedControl *picker() const { return m_picker; }
    ErrorBanner *banner() const { return m_banner; }
    ErrorBanner *loadError() const { return m_loadError; } // a failed refresh over the shown report
    QLabel *subtitleLabel() const { return m_subtitle; }
    QLabel *failureText() const;
    // 0 spinner, 1 failure view, 2 the tabs.
    int contentIndex() const;
    // The shown tab's content, for tests.
    QWidget *tabContent() const;
    QTableView *findingsTable() const { return m_table; }
    QCheckBox *falsePositivesBox() const { return m_falsePositives; }
    QWidget *inspectorPane() const { return m_inspector; }
    BetaFindingInspector *inspector() const { return m_inspectorView; }
    BetaReportAI *aiTab() const { return m_ai; }

private:
    QWidget *findingsTab();
    void sync();
    void syncSelection();
    void syncInspector();
    void showSection();
    void markStale();

    AppModel &m_app;
    NavPath &m_path;
    BetaReportModel *m_model;
    BetaReportPagesTable *m_pageRows;
    BetaReportEndpointsTable *m_endpointRows;
    RefreshButton *m_refresh = nullptr;
    QToolButton *m_export = nullptr;
    QLabel *m_subtitle = nullptr;
    QStackedWidget *m_content = nullptr;
    EmptyState *m_failure = nullptr;
    SegmentedControl *m_picker = nullptr;
    ErrorBanner *m_banner = nullptr;
    ErrorBanner *m_loadError = nullptr;
    QStackedWidget *m_tabs = nullptr;
    // The scrolling tabs' columns and whether each shows the newest data.
    QList<QWidget *> m_columns;
    QList<QWidget *> m_built;
    QList<bool> m_stale;
    QTableView *m_table = nullptr;
    QCheckBox *m_falsePositives = nullptr;
    QWidget *m_noFindings = nullptr;
    QWidget *m_inspector = nullptr;
    QStackedWidget *m_inspectorStack = nullptr;
    QWidget *m_noSelection = nullptr;
    BetaFindingInspector *m_inspectorView = nullptr;
    BetaReportAI *m_ai = nullptr;
    bool m_rowsLeaving = false;
};

} // namespace Pelorin
