#pragma once
// The Variables tab: the run's extracted values merged with its latest variable snapshot (which
// follows live events), with Copy Value and Copy Name, and a loading, empty or error overlay while
// there are no rows. A failed load of the extracted values under the snapshot's rows is said in a
// banner over them, whose Retry loads them again. Main thread.
#include "RunDetail/RunRefreshPacer.h"
#include "RunDetail/RunTabModels.h"

#include <QWidget>

class QStandardItemModel;
class QTableView;

namespace Pelorin {

class ErrorBanner;
class LoadingOverlay;
class RunDetailModel;

class RunVariablesPane : public QWidget
{
    Q_OBJECT
public:
    RunVariablesPane(
        RunDetailModel &page, std::function<void(const QString &)> copyText, QWidget *parent = nullptr);

    RunTabLoader &loader() { return m_loader; }
    const QList<RunVariableRow> &rows() const { return m_rows; }
    QTableView *table() const { return m_table; }
    LoadingOverlay *overlay() const { return m_overlay; }
    ErrorBanner *banner() const { return m_banner; }
    // The context menu's two entries for the row at `row`.
    void copyValue(int row);
    void copyName(int row);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void sync();

    RunDetailModel &m_page;
    std::function<void(const QString &)> m_copy;
    RunTabLoader m_loader;
    QList<RunVariableRow> m_rows;
    QList<RunVariableRow> m_extracted; // of the last reply read
    QStandardItemModel *m_items;
    QTableView *m_table;
    LoadingOverlay *m_overlay;
    ErrorBanner *m_banner;
    // Live events come by the thousand and each sync reads every row: a few syncs a second.
    RunRefreshPacer m_syncPacer { this, [this] { sync(); } };
};

} // namespace Pelorin
