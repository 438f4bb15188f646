#pragma once
// The error groups list of all apps (the Errors page's root) or of one app (embedded in an app's
// page): summary tiles, the Issues card with its filters and one row per group, and the update
// alert. It shows no detail itself: opening a group calls `openIssue`, which the host maps to the
// group's page on its own stack. A thin view over ErrorsListModel, which it owns; the load runs
// while the list is on screen and every 60 seconds while the window is in front.
#include "Cloud/CloudAnalyticsKit.h"
#include "Cloud/ErrorsListModel.h"
#include "Shared/NavPath.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace Pelorin {

class BusyIndicator;
class CloudUnavailable;
class ErrorBanner;
class PageFrame;
class RefreshButton;
class SegmentedControl;

class ErrorsListView : public QWidget
{
    Q_OBJECT
public:
    using OpenIssue = std::function<void(qint64 id)>;

    ErrorsListView(
        AppModel &app, std::optional<QString> appId, OpenIssue openIssue, QWidget *parent = nullptr);

    ErrorsListModel &model() const { return *m_model; }
    PageFrame *frame() const { return m_frame; }
    SegmentedControl *rangePicker() const { return m_range; }
    QComboBox *statusPicker() const { return m_status; }
    QComboBox *environmentPicker() const { return m_environment; }
    QComboBox *sortPicker() const { return m_sort; }
    RefreshButton *refreshButton() const { return m_refresh; }
    QToolButton *browserButton() const { return m_browser; }
    ErrorBanner *banner() const { return m_body.banner; }
    CloudUnavailable *unavailable() const { return m_body.unavailable; }
    // The rows' container in the Issues card (one child widget per group, named "issueRow").
    QWidget *rows() const { return m_rows; }
    QWidget *content() const { return m_body.content; }

private:
    void sync();
    void rebuild();
    QWidget *row(const ErrorGroup &group);
    QWidget *emptyState();

    AppModel &m_app;
    ErrorsListModel *m_model;
    OpenIssue m_openIssue;
    PageFrame *m_frame;
    SegmentedControl *m_range;
    QWidget *m_filters;
    QComboBox *m_status;
    QComboBox *m_environment;
    QComboBox *m_sort;
    RefreshButton *m_refresh;
    QToolButton *m_browser = nullptr;
    CloudPageBody m_body;
    QWidget *m_tiles = nullptr;
    QWidget *m_card = nullptr;
    QWidget *m_rows = nullptr;
};

// The Errors page: the list of every app's groups on a page stack that shows a group's page for
// each ErrorRoute pushed on it.
class ErrorsView : public QWidget
{
    Q_OBJECT
public:
    explicit ErrorsView(AppModel &app, QWidget *parent = nullptr);

    NavPath &path() const { return *m_path; }
    ErrorsListView *list() const { return m_list; }

private:
    NavPath *m_path;
    ErrorsListView *m_list;
};

} // namespace Pelorin
