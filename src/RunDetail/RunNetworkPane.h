#pragma once
// The Network tab: the requests the run's browser steps made, filtered by URL and sorted by any
// column, with the failed and total counts over all rows, Copy URL, and a loading, empty or error
// overlay while there are no rows. Main thread.
#include "RunDetail/RunTabModels.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

namespace Pelorin {

class ErrorBanner;
class LoadingOverlay;
class RunDetailModel;

class RunNetworkPane : public QWidget
{
    Q_OBJECT
public:
    enum Column { Index, Step, Method, Status, Url, Latency };

    RunNetworkPane(
        RunDetailModel &page, std::function<void(const QString &)> copyText, QWidget *parent = nullptr);

    RunTabLoader &loader() { return m_loader; }
    const QList<RunNetworkRequest> &rows() const { return m_rows; }
    QLineEdit *searchField() const { return m_search; }
    QLabel *failedLabel() const { return m_failed; }
    QLabel *countLabel() const { return m_count; }
    QTableView *table() const { return m_table; }
    QSortFilterProxyModel *proxy() const { return m_proxy; }
    LoadingOverlay *overlay() const { return m_overlay; }
    ErrorBanner *banner() const { return m_banner; }
    // Copy URL of the row whose id is `id`.
    void copyUrl(qint64 id);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void sync();

    std::function<void(const QString &)> m_copy;
    RunTabLoader m_loader;
    QList<RunNetworkRequest> m_rows;
    QList<RunNetworkRequest> m_read; // of the last reply read
    QLineEdit *m_search;
    QLabel *m_failed;
    QLabel *m_count;
    QStandardItemModel *m_items;
    QSortFilterProxyModel *m_proxy;
    QTableView *m_table;
    QWidget *m_tableBox;
    LoadingOverlay *m_overlay;
    ErrorBanner *m_banner;
};

} // namespace Pelorin
