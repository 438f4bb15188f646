#pragma once
// The comparison page of two to four runs over its RunCompareModel: a summary card per run, the
// step durations chart and the grid of steps by runs, differing steps marked; the "Only
// Differences" toggle; a spinner while nothing is loaded and the failure with "Try Again".
#include <QWidget>

class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace Pelorin {

class EmptyState;
class GroupedBarChart;
class RunCompareModel;

class RunCompareView : public QWidget
{
    Q_OBJECT
public:
    explicit RunCompareView(RunCompareModel &model, QWidget *parent = nullptr);

    QToolButton *onlyDifferencesToggle() const { return m_toggle; }
    QWidget *content() const { return m_content; }
    EmptyState *failure() const { return m_failure; }
    QLabel *unreadLine() const { return m_unreadLine; }
    GroupedBarChart *chart() const { return m_chart; }
    QWidget *summary() const { return m_summary; }
    QWidget *stepsGrid() const { return m_grid; }
    bool showsContent() const;

private:
    void sync();
    void rebuildSummary();
    void rebuildChart();
    void rebuildGrid();

    RunCompareModel &m_model;
    QLabel *m_subtitle;
    QToolButton *m_toggle;
    QStackedWidget *m_body;
    QWidget *m_content;
    EmptyState *m_failure;
    QLabel *m_unreadLine;
    QWidget *m_summary;
    GroupedBarChart *m_chart;
    QWidget *m_grid;
};

} // namespace Pelorin
