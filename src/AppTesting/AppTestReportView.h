#pragma once
// One run's report page: "Report" over the run id or the route's title, with Refresh and the Export
// menu (Markdown…, CSV…, Copy Share Token); a spinner, the failure view with "Try Again", or the
// report column: action banner, tiles, trend, priority and run cards, failures, route coverage and
// the repository analysis. It loads each time it comes on screen; going back pops its route.
#include <QWidget>
#include <optional>

class QStackedWidget;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace Pelorin {

class AppModel;
class AppTestCoverageView;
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
        AppModel &app, const QString &runId, const std::optional<QString> &title, NavPath &path);

    AppTestReportModel &model() const { return *m_model; }
    QToolButton *exportButton() const { return m_export; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void sync();
    void rebuildReport();
    void syncCoverage();

    AppTestReportModel *m_model;
    PageFrame *m_frame;
    RefreshButton *m_refresh;
    QToolButton *m_export;
    QStackedWidget *m_stack;
    QLabel *m_failureText;
    QVBoxLayout *m_column;
    class ErrorBanner *m_banner;
    QWidget *m_top = nullptr; // tiles to failures, rebuilt with the run
    QWidget *m_analysis = nullptr;
    AppTestCoverageView *m_coverage;
    QWidget *m_analyze;
};

} // namespace Pelorin
