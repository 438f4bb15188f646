#pragma once
// The board view of the Runs page: the page's runs as cards in four status columns, side by side
// in a horizontally scrolling area. It shows what it is given and reports two actions back: open a
// run, stop a run (and copies ids). It keeps no state of its own and sends nothing.
#include "Workflows/RunRecords.h"

#include <QWidget>
#include <functional>

class QLabel;
class QListView;

namespace Pelorin {

class RunsBoardColumnModel;

class RunsKanbanBoard : public QWidget
{
    Q_OBJECT
public:
    using Action = std::function<void(const QString &runId)>;
    // `now` gives the time cards measure durations and relative starts to.
    RunsKanbanBoard(Action onOpen, Action onStop, Action onCopy, std::function<QDateTime()> now,
        QWidget *parent = nullptr);

    void setRuns(const QList<WorkflowRun> &runs);

    struct ColumnView
    {
        RunsBoardColumnModel *model;
        QLabel *count;
        QListView *list;
        QLabel *none;
    };
    const QList<ColumnView> &columns() const { return m_columns; }
    // The card menu's entries for a run: labels, in order.
    QStringList cardMenu(const QString &runId) const;

private:
    void showCardMenu(QListView *list, const QPoint &pos);
    const WorkflowRun *find(const QString &runId) const;

    Action m_onOpen;
    Action m_onStop;
    Action m_onCopy;
    std::function<QDateTime()> m_now;
    QList<ColumnView> m_columns;
    QList<WorkflowRun> m_runs;
};

} // namespace Pelorin
