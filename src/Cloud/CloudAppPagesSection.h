#pragma once
// The "Pages" section of an app's page: a view of the page's PageStatsStore. Before anything loads,
// a "Pages" card with a spinner; a failed first load, the banner "Couldn't load page analytics: …"
// with Retry; once loaded, the heading, four tiles, the page views chart and the top pages table
// (at most 12 rows high, then scrolling), with a banner over them after a failed reload. The table
// keeps its sort (views, largest first, to begin with) while the page lives.
#include <QWidget>
#include <functional>

class QLabel;
class QStackedWidget;
class QTableView;
class QVBoxLayout;

namespace Pelorin {

class ErrorBanner;
class PageStatsStore;
class TopPagesModel;
class TopPagesSortProxy;

class CloudAppPagesSection : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowCap = 12;

    CloudAppPagesSection(PageStatsStore &store, std::function<void()> retry, QWidget *parent = nullptr);

    QTableView *table() const { return m_table; }
    TopPagesSortProxy *proxy() const { return m_proxy; }

private:
    void sync();
    void rebuild();

    PageStatsStore &m_store;
    QStackedWidget *m_states;
    QWidget *m_spinner;
    ErrorBanner *m_failure;
    QWidget *m_loaded;
    QLabel *m_heading;
    ErrorBanner *m_banner;
    QVBoxLayout *m_figures;
    QWidget *m_tiles = nullptr;
    QWidget *m_chart = nullptr;
    QWidget *m_topPages = nullptr;
    TopPagesModel *m_model;
    TopPagesSortProxy *m_proxy;
    QTableView *m_table;
    QLabel *m_noPages;
};

} // namespace Pelorin
