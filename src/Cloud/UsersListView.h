#pragma once
// The end users list: search, app filter (across all apps only), server order, refresh, the table
// of loaded users with column sorting and a row menu, and the bar that pages on. UsersView is the
// sidebar page (all apps, recently active first); the insights page and an app's page show the
// list in a sheet. A thin view over UsersListModel, which it owns.
#include "Cloud/UsersListModel.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace Pelorin {

class CloudUnavailable;
class EmptyState;
class ErrorBanner;
class PageFrame;
class RefreshButton;

class UsersListView : public QWidget
{
    Q_OBJECT
public:
    UsersListView(
        AppModel &app, EndUserSort initialSort, std::optional<QString> appId, QWidget *parent = nullptr);

    UsersListModel &model() const { return *m_model; }
    PageFrame *frame() const { return m_frame; }
    QLineEdit *searchField() const { return m_search; }
    QComboBox *appPicker() const { return m_app; }
    QComboBox *sortPicker() const { return m_sort; }
    RefreshButton *refreshButton() const { return m_refresh; }
    QTableView *table() const { return m_table; }
    CloudUnavailable *unavailable() const { return m_unavailable; }
    EmptyState *emptyView() const { return m_empty; }
    ErrorBanner *banner() const { return m_banner; }
    QWidget *footer() const { return m_footer; }
    QLabel *footerText() const { return m_footerText; }
    QPushButton *loadMoreButton() const { return m_loadMore; }
    // The row menu at a table row (nullptr outside any row gives an empty menu).
    QMenu *rowMenu(int row, QWidget *parent);

private:
    void sync();
    void syncApps();
    void checkLastRow();

    UsersListModel *m_model;
    PageFrame *m_frame;
    QLineEdit *m_search;
    QComboBox *m_app = nullptr;
    QComboBox *m_sort;
    RefreshButton *m_refresh;
    QStackedWidget *m_states;
    CloudUnavailable *m_unavailable;
    QWidget *m_content;
    ErrorBanner *m_banner;
    QTableView *m_table;
    EmptyState *m_empty;
    QWidget *m_footer;
    QWidget *m_footerBusy;
    QLabel *m_footerText;
    QPushButton *m_loadMore;
};

class UsersView : public QWidget
{
    Q_OBJECT
public:
    explicit UsersView(AppModel &app, QWidget *parent = nullptr);
    UsersListView *list() const { return m_list; }

private:
    UsersListView *m_list;
};

} // namespace Pelorin
