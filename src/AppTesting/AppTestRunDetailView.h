#pragma once
// One App Testing run's page: the title (the route's, the project's name or "App Test Run") over
// the environment and start, the toolbar (Stop, Rerun Failed, Notes, Report, Refresh, More); a
// spinner, the failure view with "Try Again", or the run: header, action banner, then the results
// list (live steps while active, the dry run's plan, the status filter and table) beside the
// selected result, the repository analysis or "Select a scenario". Ctrl+. stops, Shift+Ctrl+R
// reruns the failed scenarios. It owns its model and starts it when first shown.
#include "AppTesting/AppTestRunDetailModel.h"

#include <QWidget>

class QFrame;
class QMenu;
class QTableView;
class QToolButton;
class QStackedWidget;
class QVBoxLayout;

namespace Pelorin {

class AppModel;
class AppTestDryRunPreview;
class EmptyState;
class AppTestLiveStepsList;
class AppTestLiveStepsModel;
class AppTestResultDetail;
class AppTestResultsTableModel;
class AppTestRunHeader;
class AppTestRunNotesEditor;
class ClockTicker;
class ErrorBanner;
class PageFrame;
class RefreshButton;
class SegmentedControl;

class AppTestRunDetailView : public QWidget
{
    Q_OBJECT
public:
    AppTestRunDetailView(AppTestRunDetailModel *model, QWidget *parent = nullptr);
    ~AppTestRunDetailView() override;
    // The page as the App Testing page builds it, over the application's runner, panels and clipboard.
    static AppTestRunDetailView *make(AppModel &app, const QString &runId,
        const std::optional<Outside> &title, const std::optional<QString> &titleProject, NavPath &path);

    AppTestRunDetailModel &model() const { return *m_model; }
    PageFrame *frame() const { return m_frame; }
    QToolButton *stopButton() const { return m_stop; }
    QToolButton *rerunButton() const { return m_rerun; }
    QToolButton *notesButton() const { return m_notes; }
    QToolButton *reportButton() const { return m_report; }
    RefreshButton *refreshButton() const { return m_refresh; }
    QTableView *table() const { return m_table; }
    AppTestResultsTableModel *rows() const { return m_rows; }
    SegmentedControl *filter() const { return m_filter; }
    AppTestRunHeader *header() const { return m_header; }
    AppTestLiveStepsList *liveSteps() const { return m_live; }
    AppTestDryRunPreview *dryRun() const { return m_dryRun; }
    EmptyState *failureView() const { return m_failure; }
    EmptyState *tableEmpty() const { return m_tableEmpty; }
    ErrorBanner *banner() const { return m_banner; }
    ErrorBanner *loadError() const { return m_loadError; } // a failed reload over the shown run
    // The detail pane's content: a result's detail, the analysis card, or the empty state; rebuilt
    // on the turn after what it shows changed.
    QWidget *detailPane() const { return m_detail; }
    AppTestRunNotesEditor *notesEditor() const { return m_notesEditor; }
    enum class Stage { Spinner, Failure, Run };
    Stage stage() const;

    // The menus' items as shown; a disabled item ends in " (disabled)", a divider is "".
    QStringList moreTitles();
    QStringList rowMenuTitles(const QString &resultId);
    void fillMore(QMenu &menu);
    void fillRowMenu(QMenu &menu, const QString &resultId);
    void toggleNotes();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void syncState();
    void syncRun();
    void syncResults();
    void syncFilter();
    void syncDetail();
    void rebuildDetail();
    void syncSelectionFromModel();
    void showTextSheet();

    AppTestRunDetailModel *m_model;
    PageFrame *m_frame;
    QToolButton *m_stop;
    QToolButton *m_rerun;
    QToolButton *m_notes;
    QToolButton *m_report;
    RefreshButton *m_refresh;
    QToolButton *m_more;
    QStackedWidget *m_stack;
    EmptyState *m_failure;
    AppTestRunHeader *m_header;
    ErrorBanner *m_banner;
    ErrorBanner *m_loadError = nullptr;
    AppTestLiveStepsModel *m_liveModel;
    AppTestLiveStepsList *m_live;
    QVBoxLayout *m_leftColumn;
    AppTestDryRunPreview *m_dryRun = nullptr;
    QFrame *m_dryRunDivider = nullptr;
    SegmentedControl *m_filter;
    QTableView *m_table;
    AppTestResultsTableModel *m_rows;
    EmptyState *m_tableEmpty;
    QVBoxLayout *m_detailColumn;
    QWidget *m_detail = nullptr;
    QFrame *m_notesPopup = nullptr;
    AppTestRunNotesEditor *m_notesEditor = nullptr;
    ClockTicker *m_ticker;
    QList<qsizetype> m_filterCounts;
    bool m_syncingSelection = false;
    bool m_detailPending = false;
};

} // namespace Pelorin
