/*
 * Holds the runs of a page together with two structures derived from them: the texts each row
 * draws for its name and error, and a map from run id to row. setRuns() rebuilds all three inside
 * a model reset, while updateRun() swaps a single row in place and leaves the map alone. Views
 * read everything through data(), by role first and by column second. Texts that depend on the
 * clock are not stored but computed from m_now on each request, so a tick only has to announce
 * that the cells changed.
 */
#include "Runs/RunsTableModel.h"

#include "PelorinKit/Fmt.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"
#include "Shared/RunStatus.h"

#include <QLocale>
#include <QPointF>

namespace Pelorin {

const QList<RunsTableModel::ColumnInfo> &RunsTableModel::columns()
{
    // The entries must stand in the order of the Column enum, because headerData() and the view
    // use a column number as the index into this list. QT_TR_NOOP only marks the heads for
    // translation; headerData() does the lookup with tr().
    static const QList<ColumnInfo> table = {
        { QT_TR_NOOP("Status"), QStringLiteral("status"), 96, 124 },
        { QT_TR_NOOP("Workflow"), QStringLiteral("workflowName"), 160, 260 },
        { QT_TR_NOOP("Started"), QStringLiteral("startedAt"), 140, 170 },
        { QT_TR_NOOP("Steps"), std::nullopt, 60, 90 },
        { QT_TR_NOOP("Duration"), std::nullopt, 70, 90 },
        { QT_TR_NOOP("Error"), std::nullopt, 60, 0 },
    };
    return table;
}

RunsTableModel::RunsTableModel(std::function<QDateTime()> now, QObject *parent)
    : QAbstractTableModel(parent)
    , m_now(std::move(now))
{ }

void RunsTableModel::setRuns(const QList<WorkflowRun> &runs)
{
    beginResetModel();
    m_runs = runs;
    m_shown.clear();
    m_shown.reserve(m_runs.size());
    m_rows.clear();
    m_rows.reserve(m_runs.size());
    for (int i = 0; i < m_runs.size(); ++i) {
        // With a repeated id the later row wins, because insert() replaces the earlier entry.
        m_rows.insert(m_runs.at(i).id.wire(), i);
        m_shown.append(shownOf(m_runs.at(i)));
    }
    endResetModel();
}

RunsTableModel::Shown RunsTableModel::shownOf(const WorkflowRun &run)
{
    return { run.workflowName.row(), run.error ? run.error->row() : ShownText() };
}

void RunsTableModel::updateRun(int row, const WorkflowRun &run)
{
    // The id check matters as much as the range: a row number found before a reset may now belong
    // to another run. It also keeps m_rows correct without an update here.
    if (row < 0 || row >= m_runs.size() || m_runs.at(row).id != run.id)
        return;
    m_runs[row] = run;
    m_shown[row] = shownOf(run);
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int RunsTableModel::rowOf(const QString &id) const
{
    // An unknown id gives -1, which updateRun() ignores as out of range.
    return m_rows.value(id, -1);
}

bool RunsTableModel::hasActiveRuns() const
{
    return std::any_of(m_runs.cbegin(), m_runs.cend(),
        [](const WorkflowRun &run) { return RunStatus::isActive(run.status.wire()); });
}

void RunsTableModel::tickDurations()
{
    for (int row = 0; row < m_runs.size(); ++row) {
        // Only the text of this one cell depends on the clock here, so the signal names the column
        // and the role and spares the rest of the row a repaint.
        if (RunStatus::isActive(m_runs.at(row).status.wire()))
            Q_EMIT dataChanged(index(row, Duration), index(row, Duration), { Qt::DisplayRole });
    }
}

int RunsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_runs.size());
}

int RunsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

qint64 RunsTableModel::finishedSpanMs(const WorkflowRun &run, const QDateTime &now)
{
    // A missing end counts as `now`, and so does a missing start. With neither the span is 0; with
    // only an end 10 seconds before `now` it is -10000.
    return run.startedAt.value_or(now).msecsTo(run.completedAt.value_or(now));
}

QString RunsTableModel::durationText(const WorkflowRun &run, const QDateTime &now)
{
    // An active run is measured to `now` even if it carries an end time, and without a start it
    // has no span to show.
    if (RunStatus::isActive(run.status.wire())) {
        if (!run.startedAt)
            return QStringLiteral("—");
        return Fmt::duration(double(run.startedAt->msecsTo(now)));
    }
    return Fmt::duration(double(finishedSpanMs(run, now)));
}

QString RunsTableModel::startedText(const WorkflowRun &run)
{
    if (!run.startedAt)
        return QStringLiteral("—");
    const QDateTime local = run.startedAt->toLocalTime();
    const QLocale locale;
    return locale.toString(local.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(", ")
        + locale.toString(local.time(), QLocale::ShortFormat);
}

QVariant RunsTableModel::data(const QModelIndex &index, int role) const
{
    // m_shown has one entry per run, so this check covers the lookups in both lists.
    if (!index.isValid() || index.row() >= m_runs.size())
        return {};
    const WorkflowRun &run = m_runs.at(index.row());
    // These roles are answered before the column is looked at, so any cell of a row gives the
    // run's id, status and marks.
    switch (role) {
    case IdRole:
        return run.id.wire();
    case StatusRole:
        return run.status.wire();
    case ActiveRole:
        return RunStatus::isActive(run.status.wire());
    case ProgressRole:
        // At least one step is required because the delegate divides by the total. The index is
        // capped at the total: index 7 of 5 steps gives (5, 5), a full bar.
        if (RunStatus::isActive(run.status.wire()) && run.totalSteps >= 1)
            return QPointF(
                double(std::min(run.currentStepIndex.value_or(0), run.totalSteps)), double(run.totalSteps));
        return {};
    case DryRunRole:
        return run.dryRun;
    case ResumedRole:
        return run.resumedFromCheckpoint.has_value();
    default:
        break;
    }
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Status:
            // The badge is drawn from StatusRole; the cell's own text is the status's bounded start.
            return Outside(run.status).row();
        case Workflow:
            return m_shown.at(index.row()).name;
        case Started:
            return startedText(run);
        case Steps:
            return run.progressLabel();
        case Duration:
            return durationText(run, m_now());
        case Error:
            return m_shown.at(index.row()).error;
        default:
            return {};
        }
    }
    if (role == Qt::ToolTipRole) {
        if (index.column() == Started && run.startedAt)
            return Fmt::relative(run.startedAt, m_now());
        if (index.column() == Error && run.error)
            return run.error->toolTip();
        if (index.column() == Workflow && run.resumedFromCheckpoint)
            return tr("Resumed");
    }
    return {};
}

QVariant RunsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return tr(columns().at(section).head);
    // The header view asks for this when a column is clicked for the first time, so a newly chosen
    // column starts ascending.
    if (role == Qt::InitialSortOrderRole)
        return int(Qt::AscendingOrder);
    return {};
}

} // namespace Pelorin

#include "moc_RunsTableModel.cpp"
