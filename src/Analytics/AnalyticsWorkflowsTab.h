#pragma once
// The Workflows tab of the Analytics page: the sortable table of workflows with their health,
// then the workflows that fail most (each opens its analytics), flakiness and time by step type,
// workflows that fail together and dormant workflows. Opening goes through `onOpen`.
#include "Analytics/AnalyticsWorkflowTableModel.h"

#include <QWidget>
#include <functional>

class QLabel;
class QTableView;
class QVBoxLayout;

namespace Pelorin {

class RunnerAnalyticsModel;
class StatsChart;

class AnalyticsWorkflowsTab : public QWidget
{
    Q_OBJECT
public:
    using Row = AnalyticsWorkflowRow;
    using OnOpen = std::function<void(const QString &id, const Outside &name)>;

    AnalyticsWorkflowsTab(RunnerAnalyticsModel &page, OnOpen onOpen, QWidget *parent = nullptr);

    QTableView *table() const { return m_table; }
    AnalyticsWorkflowTableModel &tableModel() const { return *m_rows; }
    QLabel *emptyText() const { return m_empty; }
    QWidget *mostFailures() const { return m_mostFailures; }
    StatsChart *stepTimeChart() const { return m_stepTime; }

private:
    void rebuild();
    void open(const QModelIndex &index);

    RunnerAnalyticsModel &m_page;
    OnOpen m_onOpen;
    AnalyticsWorkflowTableModel *m_rows;
    QTableView *m_table;
    QLabel *m_empty;
    QVBoxLayout *m_column;
    QWidget *m_lists = nullptr;
    QWidget *m_mostFailures = nullptr;
    StatsChart *m_stepTime = nullptr;
};

} // namespace Pelorin
