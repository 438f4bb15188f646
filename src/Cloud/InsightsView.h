#pragma once
// The users-and-revenue page: headline tiles, the engagement row, unit economics, three charts, the
// per-app table and the top spenders, with the users sheet and the new-app sheet; an app's page and
// a group's page open on the page's own stack. A thin view over InsightsModel, which it owns; the
// load runs while the page is on screen and every 60 seconds while the window is in front.
#include "Cloud/CloudAnalyticsKit.h"
#include "Cloud/CloudPageFactories.h"
#include "Cloud/InsightsModel.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableView;
class QToolButton;
class QVBoxLayout;

namespace Pelorin {

class CloudUnavailable;
class ErrorBanner;
class NavStack;
class PageFrame;
class RefreshButton;
class SegmentedControl;

class InsightsView : public QWidget
{
    Q_OBJECT
public:
    InsightsView(AppModel &app, CloudPageFactories factories, QWidget *parent = nullptr);

    InsightsModel &model() const { return *m_model; }
    NavStack *stack() const { return m_stack; }
    PageFrame *frame() const { return m_frame; }
    SegmentedControl *rangePicker() const { return m_range; }
    RefreshButton *refreshButton() const { return m_refresh; }
    ErrorBanner *banner() const { return m_body.banner; }
    CloudUnavailable *unavailable() const { return m_body.unavailable; }
    QWidget *content() const { return m_body.content; }
    QTableView *appsTable() const { return m_appsTable; }
    QLineEdit *filterField() const { return m_filter; }
    QTableView *spendersTable() const { return m_spenders; }
    QDialog *usersSheet() const { return m_usersSheet; }
    // The menu over the given rows of the per-app table (empty for none).
    QMenu *appsMenu(const QList<int> &rows, QWidget *parent);

private:
    QWidget *pageFor(const QVariant &route);
    void sync();
    void rebuild();
    void syncAppsTable();
    void syncUsersSheet();
    void showCreate();
    QWidget *engagement(const Insights &insights);
    QWidget *economics(const Insights &insights);
    QWidget *charts(const Insights &insights);
    QWidget *appsCard(const Insights &insights);
    QWidget *spendersCard(const Insights &insights);
    QWidget *gettingStarted();

    AppModel &m_app;
    CloudPageFactories m_factories;
    InsightsModel *m_model;
    NavStack *m_stack;
    PageFrame *m_frame;
    SegmentedControl *m_range;
    RefreshButton *m_refresh;
    CloudPageBody m_body;
    QList<QWidget *> m_rows;
    QTableView *m_appsTable = nullptr;
    QLineEdit *m_filter = nullptr;
    QLabel *m_appsHint = nullptr;
    QTableView *m_spenders = nullptr;
    QPointer<QDialog> m_usersSheet;
};

} // namespace Pelorin
