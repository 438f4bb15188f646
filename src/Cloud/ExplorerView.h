#pragma once
// The metric explorer page: the query card over all apps, the metric catalogue of the last 30
// days, the range shared with the other cloud pages, refresh (also every 60 seconds while the
// window is in front) and drilling from an app's line into that app's page on the page's stack.
// A thin view over ExplorerModel, which it owns.
#include "Cloud/CloudPageFactories.h"
#include "Cloud/ExplorerModel.h"

#include <QWidget>

class QTableView;
class QVBoxLayout;

namespace Pelorin {

class MetricExplorerPanel;
class ErrorBanner;
class NavStack;
class PageFrame;
class RefreshButton;
class SegmentedControl;

class ExplorerView : public QWidget
{
    Q_OBJECT
public:
    ExplorerView(AppModel &app, CloudPageFactories factories, QWidget *parent = nullptr);

    ExplorerModel &model() const { return *m_model; }
    NavStack *stack() const { return m_stack; }
    PageFrame *frame() const { return m_frame; }
    MetricExplorerPanel *panel() const { return m_panel; }
    SegmentedControl *rangePicker() const { return m_range; }
    RefreshButton *refreshButton() const { return m_refresh; }
    QWidget *catalogCard() const { return m_catalog; }
    QTableView *catalogTable() const { return m_table; }

private:
    QWidget *pageFor(const QVariant &route);
    void syncRange();
    void rebuildCatalog();

    AppModel &m_app;
    CloudPageFactories m_factories;
    ExplorerModel *m_model;
    NavStack *m_stack;
    PageFrame *m_frame;
    MetricExplorerPanel *m_panel;
    SegmentedControl *m_range;
    RefreshButton *m_refresh;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_catalog = nullptr;
    ErrorBanner *m_namesError = nullptr; // the catalog's failed read
    QTableView *m_table = nullptr;
};

} // namespace Pelorin
