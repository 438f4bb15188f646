#pragma once
// The Beta Testing page: a picker of five panes over the pane's root, the webapps table being the
// first, and one stack of routes (a webapp's page, a run's) above them. A thin view over
// BetaTestingModel, which it owns and starts when it is made.
#include "BetaTesting/BetaTestingModel.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace Pelorin {

class EmptyState;

class AppModel;
class BetaWebappEditor;
class BetaWebappsTableModel;
class ErrorBanner;
class LoadingOverlay;
class NavStack;
class RefreshButton;
class SegmentedControl;

// The webapps pane: a searchable, sortable table of webapps with its toolbar and menu.
class BetaWebappsList : public QWidget
{
    Q_OBJECT
public:
    explicit BetaWebappsList(BetaTestingModel &model, QWidget *parent = nullptr);

    QTableView *table() const { return m_table; }
    BetaWebappsTableModel *tableModel() const { return m_rows; }
    LoadingOverlay *overlay() const { return m_overlay; }
    QLineEdit *searchField() const { return m_search; }
    QToolButton *quickRunButton() const { return m_quickRun; }
    ErrorBanner *banner() const { return m_banner; }
    ErrorBanner *loadError() const { return m_loadError; } // a failed reload over the listed rows
    // The row menu for `ids`, as the context menu shows it; nothing without a webapp.
    QMenu *menuFor(const QSet<QString> &ids, QWidget *parent);
    void askDelete(const BetaProject &project);

Q_SIGNALS:
    void addRequested();
    void editRequested(const BetaProject &project);
    void quickRunRequested(const BetaProject &project);

private:
    void sync();
    void syncSelection();
    QSet<QString> menuIds(const QPoint &position) const;

    BetaTestingModel &m_model;
    BetaWebappsTableModel *m_rows = nullptr;
    QTableView *m_table = nullptr;
    LoadingOverlay *m_overlay = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_quickRun = nullptr;
    RefreshButton *m_refresh = nullptr;
    ErrorBanner *m_banner = nullptr;
    ErrorBanner *m_loadError = nullptr;
    QLabel *m_subtitle = nullptr;
    EmptyState *m_empty = nullptr;
};

class BetaTestingView : public QWidget
{
    Q_OBJECT
public:
    explicit BetaTestingView(AppModel &app, QWidget *parent = nullptr);

    BetaTestingModel &model() const { return *m_model; }
    NavStack *stack() const { return m_stack; }
    SegmentedControl *picker() const { return m_picker; }
    BetaWebappsList *webapps() const { return m_webapps; }
    QWidget *paneRoot() const;
    // The editor sheet over this page, adding a webapp without one.
    BetaWebappEditor *openEditor(std::optional<BetaProject> project);

private:
    QWidget *pageFor(const QVariant &route);
    void showPane();

    AppModel &m_app;
    BetaTestingModel *m_model;
    NavStack *m_stack = nullptr;
    SegmentedControl *m_picker = nullptr;
    QStackedWidget *m_panes = nullptr;
    BetaWebappsList *m_webapps = nullptr;
    QWidget *m_insight = nullptr; // the pane picked other than the webapps
    BetaPane m_insightPane = BetaPane::Webapps;
};

} // namespace Pelorin
