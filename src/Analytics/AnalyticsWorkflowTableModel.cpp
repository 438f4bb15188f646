/*
 * Holds the workflow rows twice: in the order received and in the sorted order the views see. Row
 * numbers of model indexes refer to the sorted list, so an index is turned into a workflow id
 * before the received order is consulted. New rows go out as a model reset, a new sort as a layout
 * change that carries persistent indexes along by id.
 */
#include "Analytics/AnalyticsWorkflowTableModel.h"

#include "PelorinKit/Fmt.h"
#include "Shared/OutsideText.h"

namespace Pelorin {

using AnalyticsWorkflowsText::Column;

AnalyticsWorkflowTableModel::AnalyticsWorkflowTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

void AnalyticsWorkflowTableModel::setRows(QList<AnalyticsWorkflowRow> rows)
{
    // A reset makes views drop their selection and persistent indexes, so equal rows must not
    // cause one.
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = std::move(rows);
    m_shown = AnalyticsWorkflowsText::sorted(m_rows, m_sort);
    endResetModel();
}

std::optional<AnalyticsWorkflowRow> AnalyticsWorkflowTableModel::rowToOpen(
    const QModelIndexList &indexes) const
{
    // The answer follows the received order, not the order of the clicks or of the table. An
    // invalid index, such as a click below the last row, adds no id and so opens nothing.
    QSet<QString> ids;
    for (const QModelIndex &index : indexes)
        if (index.isValid() && index.row() < m_shown.size())
            ids.insert(m_shown.at(index.row()).id);
    return AnalyticsWorkflowsText::firstIn(m_rows, ids);
}

int AnalyticsWorkflowTableModel::rowCount(const QModelIndex &parent) const
{
    // A table has no tree below its cells, so a valid parent has no children.
    return parent.isValid() ? 0 : int(m_shown.size());
}

int AnalyticsWorkflowTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : AnalyticsWorkflowsText::columnCount;
}

QVariant AnalyticsWorkflowTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const AnalyticsWorkflowRow &row = m_shown.at(index.row());
    switch (role) {
    case HealthColorRole:
        return int(AnalyticsWorkflowsText::healthColor(row.health));
    case HealthTextRole:
        return row.shownHealth;
    case WarnRole:
        return Column(index.column()) == Column::Success && AnalyticsWorkflowsText::successWarns(row.success);
    case IdRole:
        return row.id;
    case NameRole:
        return row.name.wire();
    case Qt::ToolTipRole:
        return Column(index.column()) == Column::Workflow ? QVariant(OutsideText::toolTip(row.shownHealth))
                                                          : QVariant();
    case Qt::TextAlignmentRole:
        return Column(index.column()) == Column::Workflow ? QVariant()
                                                          : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    case Qt::DisplayRole:
        break;
    default:
        return {};
    }
    switch (Column(index.column())) {
    case Column::Workflow:
        return row.shownName;
    case Column::Runs:
        return row.runs ? QString::number(*row.runs) : QStringLiteral("—");
    case Column::Success:
        // The row holds percent while the formatter takes a share: 85 becomes 0.85. An absent
        // value is passed on as absent, not as 0.
        return Fmt::percent(row.success ? std::optional(*row.success / 100) : std::nullopt);
    case Column::AvgDuration:
        return Fmt::duration(row.avg);
    case Column::LastRun:
        return Fmt::relative(row.last);
    }
    return {};
}

QVariant AnalyticsWorkflowTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles { tr("Workflow"), tr("Runs"), tr("Success"), tr("Avg duration"),
        tr("Last run") };
    return titles.value(section);
}

void AnalyticsWorkflowTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= AnalyticsWorkflowsText::columnCount)
        return;
    // From runs descending, a click that sorts Success ascending gives Success ascending, then
    // runs descending among equal shares.
    m_sort = AnalyticsWorkflowsText::withFirst(m_sort, Column(column), order == Qt::AscendingOrder);
    reorder();
}

void AnalyticsWorkflowTableModel::reorder()
{
    Q_EMIT layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    // The ids must be read before m_shown is replaced, since the old row numbers mean nothing in
    // the new order.
    QList<QString> ids;
    for (const QModelIndex &index : before)
        ids.append(m_shown.at(index.row()).id);
    m_shown = AnalyticsWorkflowsText::sorted(m_rows, m_sort);
    for (qsizetype i = 0; i < before.size(); ++i) {
        const QModelIndex &old = before.at(i);
        // Stays -1 when the id is not found, which turns the persistent index into an invalid one.
        qsizetype row = -1;
        for (qsizetype r = 0; r < m_shown.size() && row < 0; ++r)
            if (m_shown.at(r).id == ids.at(i))
                row = r;
        changePersistentIndex(old, row < 0 ? QModelIndex() : index(int(row), old.column()));
    }
    Q_EMIT layoutChanged();
}

} // namespace Pelorin

#include "moc_AnalyticsWorkflowTableModel.cpp"
