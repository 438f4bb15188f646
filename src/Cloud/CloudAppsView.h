#pragma once
// The cloud Overview page: the root of its own page stack, on which an app's page (CloudAppDetailView)
// and an error group's page are pushed. Toolbar: the filter, the range, Refresh (Ctrl+R), New App
// (Ctrl+N) and Open in Browser. Content: a spinner before the first overview, "Couldn't load
// metrics" when it failed, the empty state without apps, else the KPI row, the charts and the
// apps table, with a banner over them after a failed refresh.
#include "Cloud/CloudAnalyticsViews.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace Pelorin {

class AppModel;
class AppsTableView;
class CloudUnavailable;
class CloudAppsModel;
class ErrorBanner;
class NavStack;
class PageFrame;
class RefreshButton;
class SegmentedControl;

class CloudAppsView : public QWidget
{
    Q_OBJECT
public:
    CloudAppsView(AppModel &app, CloudAnalyticsViews views, QWidget *parent = nullptr);

    CloudAppsModel &model() const { return *m_model; }
    NavStack *stack() const { return m_stack; }
    PageFrame *frame() const { return m_frame; }
    AppsTableView *table() const { return m_table; }
    QLineEdit *filterField() const { return m_filter; }
    QPushButton *newAppButton() const { return m_new; }
    // The New App sheet over the page.
    void showCreate();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *routePage(const QVariant &route);
    void syncContent();
    void rebuildDashboard();

    AppModel &m_app;
    CloudAnalyticsViews m_views;
    CloudAppsModel *m_model;
    PageFrame *m_frame;
    NavStack *m_stack;
    QLineEdit *m_filter;
    SegmentedControl *m_range;
    RefreshButton *m_refresh;
    QPushButton *m_new;
    QStackedWidget *m_content;
    QWidget *m_spinner;
    CloudUnavailable *m_failure;
    QWidget *m_loaded;
    QVBoxLayout *m_column;
    ErrorBanner *m_banner;
    QWidget *m_empty = nullptr;
    QWidget *m_charts = nullptr;
    QWidget *m_card = nullptr;
    AppsTableView *m_table = nullptr;
    QLabel *m_noMatch = nullptr;
    QLabel *m_header = nullptr;
};

} // namespace Pelorin
