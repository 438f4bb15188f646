#pragma once
// One run's report page: "Report" over the run id or the route's title, with Refresh and the Export
// menu (Markdown…, CSV…, Copy Share Token); a spinner, the failure view with "Try Again", or the
// report column: action banner, tiles, trend, priority and run cards, failures, route coverage and
// the repository analysis, each built only near the screen, so thousands of failures cost what the
// screen shows. It loads each time it comes on screen; going back pops its route.
#include "Shared/Outside.h"
#include "TestingKit/AppTestRecords.h"

#include <QWidget>
#include <optional>

class QStackedWidget;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace Pelorin {

class AppModel;
class AppTestCoverageView;
class LazyRowList;
class AppTestReportModel;
class NavPath;
class PageFrame;
class RefreshButton;

class AppTestReportView : public QWidget
{
    Q_OBJECT
public:
    AppTestReportView(AppTestReportModel *model, NavPath &path, QWidget *parent = nullptr);
    // The page as the App Testing page builds it, over the application's runner and panels.
    static AppTestReportView *make(
        AppModel &app, const QString &runId, const std::optional<Outside> &title, NavPath &path);

    AppTestReportModel &model() const { return *m_model; }
    PageFrame *frame() const { return m_frame; }
    QToolButton *exportButton() const { return m_export; }
    // The report's column, whose rows are built only near the screen.
    LazyRowList *list() const { return m_list; }
    class ErrorBanner *loadError() const { return m_loadError; } // a failed refresh over the shown report

protected:
    void showEvent(QShowEvent *event) override;

private:
    class Rows;
    void sync();
    void rebuildReport();
    void syncCoverage();
    QWidget *makeRow(int row, QWidget *parent);
    bool updateRow(QWidget *widget, int row);

    AppTestReportModel *m_model;
    PageFrame *m_frame;
    RefreshButton *m_refresh;
    QToolButton *m_export;
    QStackedWidget *m_stack;
    class EmptyState *m_failure;
    class ErrorBanner *m_banner;
    class ErrorBanner *m_loadError = nullptr;
    QWidget *m_bannerBox = nullptr;
    Rows *m_rows;
    LazyRowList *m_list;
    QList<AppTestResult> m_shownResults; // shares the model's list while it is the one shown
    QList<qsizetype> m_failures; // where the rows' failures are in m_shownResults
    std::optional<AppTestRun> m_shownRun;
    int m_coverageFilter = 0; // kept while the page lives, though its row is rebuilt
};

} // namespace Pelorin
