#pragma once
// The Performance tab: the window picker and the sortable table of duration percentiles per
// workflow, "No completed runs" over it while empty. Main thread.
#include <QWidget>

class QLabel;
class QSortFilterProxyModel;
class QTableView;

namespace Pelorin {

class AppModel;
class ConnPerformanceModel;
class RunnerPane;
class SegmentedControl;

class ConnPerformanceView : public QWidget
{
    Q_OBJECT
public:
    static const QList<int> &windows(); // 7, 30, 90

    explicit ConnPerformanceView(AppModel &app, QWidget *parent = nullptr);

    ConnPerformanceModel &model() const { return *m_model; }
    RunnerPane *gate() const { return m_gate; }
    SegmentedControl *windowPicker() const { return m_window; }
    QTableView *table() const { return m_table; }
    QSortFilterProxyModel *sorted() const { return m_sorted; }
    QWidget *emptyView() const { return m_empty; }

private:
    ConnPerformanceModel *m_model;
    SegmentedControl *m_window;
    QTableView *m_table;
    QSortFilterProxyModel *m_sorted;
    QWidget *m_empty;
    RunnerPane *m_gate = nullptr;
};

} // namespace Pelorin
