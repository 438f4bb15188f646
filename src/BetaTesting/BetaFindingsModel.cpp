/*
 * Keeps the findings in arrival order in m_all and shows them through m_rows, a filtered and
 * sorted list of indexes into it. m_indexOfId leads from an id to its index and m_rowOfIndex from
 * an index to its row, or -1 when the filter hides it. Loading, removing and refiltering reset the
 * model, while append and update tell the view of the single row that changed. Edits to a field
 * show at once over the last confirmed value, beginEdit starting one and endEdit settling it by
 * its serial.
 */
#include "BetaTesting/BetaFindingsModel.h"

#include "Shared/RunStatus.h"
#include "TestingKit/TestingRoles.h"

#include <algorithm>

namespace Pelorin {

QVariant BetaFindingCells::severity(const BetaFinding &finding, int role, const QDateTime &)
{
    if (role == Qt::DisplayRole) {
        const QString shown = finding.severity.row();
        // The empty check comes first because first(1) needs at least one character; "high"
        // becomes "High".
        return shown.isEmpty() ? shown : shown.first(1).toUpper() + shown.mid(1);
    }
    if (role == TestingRoles::Tint)
        return int(RunStatus::color(finding.severity.wire()));
    if (role == TestingRoles::Capsule)
        return true;
    return {};
}

QVariant BetaFindingCells::status(const BetaFinding &finding, int role, const QDateTime &)
{
    if (role == Qt::DisplayRole)
        return BetaWorkflow::label(finding.workflowStatus.wire());
    if (role == TestingRoles::Tint)
        return int(BetaWorkflow::color(finding.workflowStatus.wire()));
    return {};
}

BetaFindingsModel::BetaFindingsModel(
    QList<BetaFindingColumn> columns, std::function<QDateTime()> now, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
    , m_now(std::move(now))
{ }

// ---- findings ----

void BetaFindingsModel::setFindings(QList<BetaFinding> findings)
{
    beginResetModel();
    m_all = std::move(findings);
    ++m_loads;
    // Edits still pending belong to the old list. Their endEdit calls then find no entry and
    // change nothing; m_editSerial runs on, so a late serial can't match a newer edit.
    m_fieldEdits.clear();
    reindex();
    endResetModel();
    Q_EMIT findingsReset();
    Q_EMIT findingsLoaded();
}

void BetaFindingsModel::remove(const QString &id)
{
    if (!m_indexOfId.contains(id))
        return;
    beginResetModel();
    // Takes out each finding with this id, duplicates too. The indexes behind them shift, so both
    // lookups are built again.
    m_all.removeIf([&id](const BetaFinding &f) { return f.id.key() == id; });
    for (auto edits = m_fieldEdits.begin(); edits != m_fieldEdits.end();)
        edits = edits.key().first == id ? m_fieldEdits.erase(edits) : std::next(edits);
    reindex();
    endResetModel();
    Q_EMIT findingsReset();
}

void BetaFindingsModel::reindex()
{
    m_indexOfId.clear();
    m_indexOfId.reserve(m_all.size());
    for (int i = 0; i < m_all.size(); ++i) {
        // The first finding of an id wins. With the ids A, B, A, the lookup of A gives 0; the
        // third still has its own row, but finding and update reach only the first.
        if (!m_indexOfId.contains(m_all[i].id.key()))
            m_indexOfId.insert(m_all[i].id.key(), i);
    }
    rebuildRows();
}

bool BetaFindingsModel::append(BetaFinding finding)
{
    if (m_indexOfId.contains(finding.id.key()))
        return false;
    const int index = int(m_all.size());
    // Copied before the move below empties the finding.
    const QString id = finding.id.key();
    m_all.append(std::move(finding));
    m_indexOfId.insert(id, index);
    // Every index needs an entry here, shown or not; -1 stands until a row is given. The signal at
    // the end is sent for a hidden finding too.
    m_rowOfIndex.append(-1);
    if (keeps(index)) {
        const int row = insertionRow(index);
        beginInsertRows({}, row, row);
        m_rows.insert(row, index);
        renumber(row, int(m_rows.size()));
        endInsertRows();
    }
    Q_EMIT findingAppended(id);
    return true;
}

// The pointer leads into m_all, so don't hold it across a load, an append or a removal.
const BetaFinding *BetaFindingsModel::finding(const QString &id) const
{
    const auto it = m_indexOfId.constFind(id);
    return it == m_indexOfId.constEnd() ? nullptr : &m_all[*it];
}

quint64 BetaFindingsModel::beginEdit(const QString &id, const FieldEdit &edit)
{
    const BetaFinding *now = finding(id);
    if (!now)
        return 0;
    auto edits = m_fieldEdits.find({ id, edit.field });
    // The first open edit of a field saves the finding as it stands as the confirmed value; later
    // ones join that entry and keep its copy function.
    if (edits == m_fieldEdits.end())
        edits = m_fieldEdits.insert({ id, edit.field }, FieldEdits { *now, 0, edit.copy, {} });
    const quint64 serial = ++m_editSerial;
    edits->pending.insert(serial, edit.apply);
    showEdits(id, *edits);
    return serial;
}

void BetaFindingsModel::endEdit(const QString &id, const QString &field, quint64 serial, bool succeeded)
{
    const auto edits = m_fieldEdits.find({ id, field });
    if (edits == m_fieldEdits.end() || !edits->pending.contains(serial))
        return;
    const std::function<void(BetaFinding &)> apply = edits->pending.take(serial);
    // An answer older than the confirmed one is dropped. If edits 1 and 2 are open and 2 succeeds
    // first, a later success of 1 changes nothing; if 2 fails instead, the value of edit 1 shows
    // again.
    if (succeeded && serial > edits->confirmedSerial) {
        apply(edits->confirmed);
        edits->confirmedSerial = serial;
    }
    // A copy, since the erase below would leave the reference dangling while showEdits still needs
    // the values.
    const FieldEdits now = *edits;
    if (edits->pending.isEmpty())
        m_fieldEdits.erase(edits);
    showEdits(id, now);
}

void BetaFindingsModel::showEdits(const QString &id, const FieldEdits &edits)
{
    // Starts from the confirmed value and lays the pending edits newer than it on top. Only what
    // copy carries over reaches the stored finding, so edits to its other fields stay.
    BetaFinding shown = edits.confirmed;
    for (auto edit = edits.pending.cbegin(); edit != edits.pending.cend(); ++edit) {
        if (edit.key() > edits.confirmedSerial)
            edit.value()(shown);
    }
    update(id, [&shown, copy = edits.copy](BetaFinding &finding) { copy(shown, finding); });
}

bool BetaFindingsModel::update(const QString &id, const std::function<void(BetaFinding &)> &edit)
{
    const auto it = m_indexOfId.constFind(id);
    if (it == m_indexOfId.constEnd())
        return false;
    const int index = *it;
    const RowId kept = m_all[index].id;
    edit(m_all[index]);
    // The id is put back whatever the edit did, because m_indexOfId is keyed by it.
    m_all[index].id = kept;

    // The old row is from before the edit and keeps judges the edited finding; the two together
    // choose between removing, inserting, moving or just repainting the row.
    const int oldRow = m_rowOfIndex[index];
    const bool shown = keeps(index);
    if (oldRow >= 0 && !shown) {
        beginRemoveRows({}, oldRow, oldRow);
        m_rows.removeAt(oldRow);
        m_rowOfIndex[index] = -1;
        renumber(oldRow, int(m_rows.size()));
        endRemoveRows();
    } else if (oldRow < 0 && shown) {
        const int row = insertionRow(index);
        beginInsertRows({}, row, row);
        m_rows.insert(row, index);
        renumber(row, int(m_rows.size()));
        endInsertRows();
    } else if (oldRow >= 0) {
        // The row is taken out for the search, as an edited finding may break the sorted order
        // lower_bound relies on. It is put back at once because beginMoveRows must be called with
        // the rows still in their old order.
        m_rows.removeAt(oldRow);
        const int row = insertionRow(index);
        m_rows.insert(oldRow, index);
        if (row == oldRow) {
            Q_EMIT dataChanged(this->index(oldRow, 0), this->index(oldRow, columnCount() - 1));
        } else {
            // A move keeps the view's selection and current row on the same finding.
            beginMoveRows({}, oldRow, oldRow, {}, row > oldRow ? row + 1 : row);
            // Qt counts the target before the removal, hence row + 1 above for a move down. In A B
            // C D, if A now belongs after C, the search gives 2 and Qt is told 3; the result is B
            // C A D, and rows 0 to 2 are renumbered.
            m_rows.removeAt(oldRow);
            m_rows.insert(row, index);
            renumber(std::min(oldRow, row), std::max(oldRow, row) + 1);
            endMoveRows();
        }
    }
    Q_EMIT findingChanged(id);
    return true;
}

// ---- rows ----

void BetaFindingsModel::setFilter(Filter filter)
{
    m_filter = std::move(filter);
    refilter();
}

void BetaFindingsModel::setLess(Less less)
{
    m_less = std::move(less);
    refilter();
}

void BetaFindingsModel::refilter()
{
    beginResetModel();
    rebuildRows();
    endResetModel();
}

// Findings that m_less holds equal fall back to arrival order, as do all of them without an
// m_less. No two indexes tie, so each has exactly one right row.
bool BetaFindingsModel::before(int a, int b) const
{
    if (m_less) {
        if (m_less(m_all[a], m_all[b]))
            return true;
        if (m_less(m_all[b], m_all[a]))
            return false;
    }
    return a < b;
}

bool BetaFindingsModel::keeps(int index) const
{
    return !m_filter || m_filter(m_all[index]);
}

// Needs m_rows sorted and without this index.
int BetaFindingsModel::insertionRow(int index) const
{
    const auto at = std::lower_bound(
        m_rows.begin(), m_rows.end(), index, [this](int row, int probe) { return before(row, probe); });
    return int(at - m_rows.begin());
}

// Sends no model signals itself, so callers wrap it in a reset.
void BetaFindingsModel::rebuildRows()
{
    m_rows.clear();
    m_rowOfIndex.fill(-1, m_all.size());
    for (int i = 0; i < m_all.size(); ++i) {
        if (keeps(i))
            m_rows.append(i);
    }
    std::stable_sort(m_rows.begin(), m_rows.end(), [this](int a, int b) { return before(a, b); });
    renumber(0, int(m_rows.size()));
}

// The range excludes its end. Callers pass each row whose position changed, or m_rowOfIndex would
// point at the wrong rows.
void BetaFindingsModel::renumber(int from, int to)
{
    for (int row = from; row < to; ++row)
        m_rowOfIndex[m_rows[row]] = row;
}

const BetaFinding *BetaFindingsModel::findingAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_all[m_rows[row]] : nullptr;
}

// -1 means either an unknown id or a finding hidden by the filter.
int BetaFindingsModel::rowOf(const QString &id) const
{
    const auto it = m_indexOfId.constFind(id);
    return it == m_indexOfId.constEnd() ? -1 : m_rowOfIndex[*it];
}

QList<BetaFinding> BetaFindingsModel::shown() const
{
    QList<BetaFinding> list;
    list.reserve(m_rows.size());
    for (int index : m_rows)
        list.append(m_all[index]);
    return list;
}

bool BetaFindingsModel::isConsistent() const
{
    if (m_rowOfIndex.size() != m_all.size())
        return false;
    for (int i = 0; i < m_all.size(); ++i) {
        // A duplicate may map to an earlier index with the same id, but never to a later one.
        const auto it = m_indexOfId.constFind(m_all[i].id.key());
        if (it == m_indexOfId.constEnd() || *it > i || m_all[*it].id != m_all[i].id)
            return false;
        const int row = m_rowOfIndex[i];
        if (keeps(i) != (row >= 0) || (row >= 0 && (row >= m_rows.size() || m_rows[row] != i)))
            return false;
    }
    qsizetype kept = 0;
    for (int i = 0; i < m_all.size(); ++i)
        kept += m_rowOfIndex[i] >= 0;
    if (kept != m_rows.size())
        return false;
    for (int row = 1; row < m_rows.size(); ++row) {
        // Strict order also rules out an index listed twice.
        if (!before(m_rows[row - 1], m_rows[row]))
            return false;
    }
    return true;
}

// ---- item model ----

int BetaFindingsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int BetaFindingsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant BetaFindingsModel::data(const QModelIndex &index, int role) const
{
    const BetaFinding *f = index.isValid() ? findingAt(index.row()) : nullptr;
    if (!f || index.column() >= m_columns.size())
        return {};
    // The id is answered for each column, before the column's own function is asked.
    if (role == TestingRoles::Id)
        return f->id.key();
    const BetaFindingColumn &column = m_columns[index.column()];
    return column.data ? column.data(*f, role, m_now ? m_now() : QDateTime()) : QVariant();
}

QVariant BetaFindingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= m_columns.size())
        return {};
    return m_columns[section].header;
}

// Moves no rows itself: it passes the request on, and a new order comes in through setLess. A
// negative sortKey marks a column that can't be sorted.
void BetaFindingsModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columns.size() || m_columns[column].sortKey < 0)
        return;
    Q_EMIT sortRequested(m_columns[column].sortKey, order);
}

} // namespace Pelorin

#include "moc_BetaFindingsModel.cpp"
