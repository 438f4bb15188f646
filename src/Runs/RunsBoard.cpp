/*
 * Sorts workflow runs into a fixed table of status columns, works out what one card shows, and
 * serves one column's runs to a view as a flat list. A column model keeps only its own share of
 * the runs it is handed, filtered by runsOf against its status set. Card texts depend on the `now`
 * passed in, so a running duration is right only for the moment of the call.
 */
#include "Runs/RunsBoard.h"

#include "PelorinKit/Fmt.h"
#include "Runs/RunsTableModel.h"
#include "Shared/OutsideText.h"
#include "Shared/RunStatus.h"

namespace Pelorin {

namespace RunsBoard {

// Built on the first call and kept from then on, so the returned reference stays valid. No status
// stands in two columns, so a run shows up in one column at most.
const QList<RunsBoardColumn> &columns()
{
    static const QList<RunsBoardColumn> table = {
        { QStringLiteral("Running"), { QStringLiteral("running"), QStringLiteral("pending") },
            NamedColor::Accent },
        { QStringLiteral("Completed"), { QStringLiteral("completed") }, NamedColor::Green },
        { QStringLiteral("Failed"), { QStringLiteral("failed"), QStringLiteral("timed_out") },
            NamedColor::Red },
        { QStringLiteral("Stopped"), { QStringLiteral("stopped"), QStringLiteral("cancelled") },
            NamedColor::Secondary },
    };
    return table;
}

QList<WorkflowRun> runsOf(const RunsBoardColumn &column, const QList<WorkflowRun> &runs)
{
    QList<WorkflowRun> out;
    out.reserve(runs.size());
    for (const WorkflowRun &run : runs) {
        if (column.statuses.contains(run.status.wire()))
            out.append(run);
    }
    return out;
}

RunsBoardCard card(const WorkflowRun &run, const QDateTime &now)
{
    RunsBoardCard card;
    // A card shows one line of its name and two of its error: measuring and wrapping a whole log
    // pasted into an error held every paint of the board.
    card.name = run.workflowName.shown(200);
    card.started = Fmt::relative(run.startedAt, now);
    card.active = RunStatus::isActive(run.status.wire());
    // An active run is timed from its start up to `now`; one that has no start yet gets a dash.
    if (!card.active)
        card.duration = Fmt::duration(double(RunsTableModel::finishedSpanMs(run, now)));
    else if (run.startedAt)
        card.duration = Fmt::duration(double(run.startedAt->msecsTo(now)));
    else
        card.duration = QStringLiteral("—");
    // A completed run shows all its steps whatever index it last reported. Otherwise the index is
    // held between 0 and the total: 7 of 5 steps gives 5, and -1 or no index gives 0. A run
    // without steps has no progress.
    if (run.totalSteps > 0) {
        const qint64 value = run.status == u"completed"
            ? run.totalSteps
            : std::min(run.currentStepIndex.value_or(0), run.totalSteps);
        card.progress = std::pair(std::max<qint64>(value, 0), run.totalSteps);
    }
    card.tint = RunStatus::color(run.status.wire());
    if (run.error)
        card.error = run.error->shown(400, 2);
    return card;
}

} // namespace RunsBoard

RunsBoardColumnModel::RunsBoardColumnModel(RunsBoardColumn column, QObject *parent)
    : QAbstractListModel(parent)
    , m_column(std::move(column))
{ }

void RunsBoardColumnModel::setRuns(const QList<WorkflowRun> &runs)
{
    QList<WorkflowRun> mine = RunsBoard::runsOf(m_column, runs);
    if (mine == m_runs)
        return;
    const bool sameRows = mine.size() == m_runs.size()
        && std::equal(mine.cbegin(), mine.cend(), m_runs.cbegin(),
            [](const WorkflowRun &a, const WorkflowRun &b) { return a.id == b.id; });
    if (sameRows) {
        m_runs = std::move(mine);
        // Two empty lists compare equal above, so there is at least one row here and both indexes
        // are valid.
        Q_EMIT dataChanged(index(0), index(int(m_runs.size()) - 1));
        return;
    }
    beginResetModel();
    m_runs = std::move(mine);
    endResetModel();
}

int RunsBoardColumnModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_runs.size());
}

QVariant RunsBoardColumnModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_runs.size())
        return {};
    const WorkflowRun &run = m_runs.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return run.workflowName.row();
    case RunIdRole:
        return run.id.wire();
    case ActiveRole:
        return RunStatus::isActive(run.status.wire());
    default:
        return {};
    }
}

} // namespace Pelorin

#include "moc_RunsBoard.cpp"
