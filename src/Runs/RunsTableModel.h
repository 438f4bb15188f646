#pragma once
// The runs of one page as table rows, in the order the runner sent them: the table never sorts
// them itself; a click on a sortable head asks the runner for another order (RunsHistoryModel).
// Columns are the data table `columns()`. Main thread.
#include "Shared/ShownText.h"
#include "Workflows/RunRecords.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <functional>

namespace Pelorin {

class RunsTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Status, Workflow, Started, Steps, Duration, Error, ColumnCount };
    enum Role {
        IdRole = Qt::UserRole + 1,
        StatusRole, // the status word
        ActiveRole, // bool: RunStatus::isActive
        ProgressRole, // QPointF(value, total) for an active run with steps, else null
        DryRunRole,
        ResumedRole, // bool: resumed from a checkpoint
    };
    struct ColumnInfo
    {
        const char *head;
        std::optional<QString> sortKey; // the runner's "sortBy" key; none: not sortable
        int minWidth;
        int idealWidth; // 0: the view's default
    };
    static const QList<ColumnInfo> &columns();

    // `now` gives the time durations are measured to.
    explicit RunsTableModel(std::function<QDateTime()> now, QObject *parent = nullptr);

    void setRuns(const QList<WorkflowRun> &runs);
    // One run changed in place (a step event): its row's cells are updated.
    void updateRun(int row, const WorkflowRun &run);
    const QList<WorkflowRun> &runs() const { return m_runs; }
    int rowOf(const QString &id) const;
    // The Duration cells of active runs read the time anew.
    void tickDurations();
    bool hasActiveRuns() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // "—" without a start; an active run counts up to `now`; a finished one to its end (or `now`);
    // a negative span is "—".
    static QString durationText(const WorkflowRun &run, const QDateTime &now);
    // Duration in milliseconds as the board and the export measure a finished run: (end or now) −
    // (start or now).
    static qint64 finishedSpanMs(const WorkflowRun &run, const QDateTime &now);
    // The locale's short date and time, "—" without a start.
    static QString startedText(const WorkflowRun &run);

private:
    // What a row's name and error cells draw, made when the row is set.
    struct Shown
    {
        ShownText name;
        ShownText error;
    };
    static Shown shownOf(const WorkflowRun &run);

    std::function<QDateTime()> m_now;
    QList<WorkflowRun> m_runs;
    QList<Shown> m_shown;
    QHash<QString, int> m_rows;
};

} // namespace Pelorin
