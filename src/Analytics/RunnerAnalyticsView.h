#pragma once
// The Analytics page: statistics over the runs of all workflows in the last 7, 30 or 90 days in
// four tabs, with the period, export and refresh in its header, and, on its own page stack, the
// analytics of one workflow and the full detail of a run. A thin view over RunnerAnalyticsModel,
// which it owns and starts when it is made.
#include "Analytics/RunnerAnalyticsModel.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace Pelorin {

class AppModel;
class BusyIndicator;
class ErrorBanner;
class NavStack;
class RefreshButton;
class SegmentedControl;

class RunnerAnalyticsView : public QWidget
{
    Q_OBJECT
public:
    using Route = WorkflowAnalyticsRoute;
    // The full detail of one run, pushed over the page.
    using RunDetailFactory = std::function<QWidget *(const QString &runId)>;

    RunnerAnalyticsView(AppModel &app, RunDetailFactory runDetail, QWidget *parent = nullptr);

    RunnerAnalyticsModel &model() const { return *m_model; }
    NavStack *stack() const { return m_stack; }
    QWidget *tabContent() const { return m_tab; }
    QLabel *subtitle() const { return m_subtitle; }
    ErrorBanner *banner() const { return m_banner; }
    SegmentedControl *tabs() const { return m_tabs; }
    QComboBox *periodPicker() const { return m_period; }
    QToolButton *exportButton() const { return m_export; }
    RefreshButton *refreshButton() const { return m_refresh; }
    BusyIndicator *busy() const { return m_busy; }

private:
    QWidget *pageFor(const QVariant &route);
    void syncTab();
    void syncState();

    AppModel &m_app;
    RunDetailFactory m_runDetail;
    RunnerAnalyticsModel *m_model;
    NavStack *m_stack = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_tab = nullptr;
    QLabel *m_subtitle = nullptr;
    ErrorBanner *m_banner = nullptr;
    SegmentedControl *m_tabs = nullptr;
    QComboBox *m_period = nullptr;
    QToolButton *m_export = nullptr;
    RefreshButton *m_refresh = nullptr;
    BusyIndicator *m_busy = nullptr;
};

} // namespace Pelorin
