#pragma once
// The runs board: four status columns of cards. The columns are fixed; a run whose status is in
// none of their sets ("passed", "error", "skipped" ...) is on no column. Cards are what one run
// shows, worked out at the time they are drawn.
#include "Shared/NamedColor.h"
#include "Shared/ShownText.h"
#include "Workflows/RunRecords.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QSet>
#include <functional>
#include <optional>

namespace Pelorin {

struct RunsBoardColumn
{
    QString title;
    QSet<QString> statuses;
    NamedColor tint;
};

struct RunsBoardCard
{
    ShownText name;
    QString started; // relative, "—" without a start
    QString duration;
    std::optional<std::pair<qint64, qint64>> progress; // (value, total) when the run has steps
    NamedColor tint; // the status's colour
    std::optional<ShownText> error;
    bool active = false;
};

namespace RunsBoard {
const QList<RunsBoardColumn> &columns();
// The runs of `column`, in the order given.
QList<WorkflowRun> runsOf(const RunsBoardColumn &column, const QList<WorkflowRun> &runs);
RunsBoardCard card(const WorkflowRun &run, const QDateTime &now);
} // namespace RunsBoard

// The runs of one column as list rows; Qt::DisplayRole is the workflow name, RunRole the run.
class RunsBoardColumnModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { RunIdRole = Qt::UserRole + 1, ActiveRole };
    RunsBoardColumnModel(RunsBoardColumn column, QObject *parent = nullptr);
    const RunsBoardColumn &column() const { return m_column; }
    // Takes the column's share of the page's runs; unchanged rows keep their model state.
    void setRuns(const QList<WorkflowRun> &runs);
    const QList<WorkflowRun> &runs() const { return m_runs; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    RunsBoardColumn m_column;
    QList<WorkflowRun> m_runs;
};

} // namespace Pelorin
