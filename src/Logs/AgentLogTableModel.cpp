/*
 * Keeps a sorted copy of the runner log's entries as table rows and follows the log through its
 * signals. Each row carries the texts it shows, its sort keys and a sequence number for its place
 * in the log, so sorting and painting need not work them out again. Every path that adds or orders
 * rows keeps them in the order `before` defines, which insert relies on for its binary search.
 * Changes in many places are sent to the views as one model reset, a few as separate row signals.
 */
#include "Logs/AgentLogTableModel.h"

#include "Logs/RunnerLogsModel.h"
#include "Shared/OutsideText.h"
#include "Shared/ReleaseInSlices.h"

#include <QHash>
#include <QLocale>
#include <algorithm>

namespace Pelorin {

// `logs` is held by reference and must outlive the model's use of it. The handlers read new
// entries from the log itself, so it must already hold them when it signals: the first `count`
// after a prepend, the last `count` after an append.
AgentLogTableModel::AgentLogTableModel(const RunnerLogsModel &logs, QObject *parent)
    : QAbstractTableModel(parent)
    , m_logs(logs)
{
    connect(&logs, &RunnerLogsModel::logsReset, this, &AgentLogTableModel::reset);
    connect(&logs, &RunnerLogsModel::logsPrepended, this, [this](qsizetype count) {
        std::vector<RowPtr> rows;
        rows.reserve(size_t(count));
        // Numbers run downwards in front: from m_frontSeq 0, three new entries get -3, -2 and -1,
        // and the next two get -5 and -4. No row already held has to be renumbered.
        for (qsizetype i = 0; i < count; ++i)
            rows.push_back(makeRow(m_logs.logs()[size_t(i)], m_frontSeq - count + i));
        m_frontSeq -= count;
        insert(std::move(rows));
    });
    connect(&logs, &RunnerLogsModel::logsAppended, this, [this](qsizetype count) {
        const AgentLogList &all = m_logs.logs();
        std::vector<RowPtr> rows;
        rows.reserve(size_t(count));
        for (size_t i = all.size() - size_t(count); i < all.size(); ++i)
            rows.push_back(makeRow(all[i], m_backSeq++));
        insert(std::move(rows));
    });
    connect(&logs, &RunnerLogsModel::logsRemoved, this, &AgentLogTableModel::remove);
    reset();
}

AgentLogTableModel::~AgentLogTableModel() = default;

std::unique_ptr<AgentLogTableModel::Row> AgentLogTableModel::makeRow(
    const AgentLogEntry &entry, qint64 seq) const
{
    // The shown texts and the keys are worked out once here, since data and the comparisons ask
    // for them over and over.
    return std::make_unique<Row>(Row { entry, entry.message.row(), entry.source.row(),
        AgentLogEntry::levelText(entry.level), seq, entry.createdSortKey(), entry.levelRank() });
}

// A strict total order: rows equal in the sorted column fall back to their sequence number, which
// no two rows share. That makes std::sort's result definite although it is not stable. The
// fallback ignores the sort direction, so ties keep the log's own order both ways.
bool AgentLogTableModel::before(const Row &a, const Row &b) const
{
    int order = 0;
    switch (m_column) {
    case Level:
        order = a.rank < b.rank ? -1 : (a.rank > b.rank ? 1 : 0);
        break;
    case Source:
        order = QString::compare(a.entry.source.wire(), b.entry.source.wire(), Qt::CaseSensitive);
        break;
    default:
        order = a.time < b.time ? -1 : (a.time > b.time ? 1 : 0);
        break;
    }
    if (order != 0)
        return m_order == Qt::AscendingOrder ? order < 0 : order > 0;
    return a.seq < b.seq;
}

void AgentLogTableModel::sortRows()
{
    if (m_column != Source) {
        std::sort(m_rows.begin(), m_rows.end(),
            [this](const RowPtr &a, const RowPtr &b) { return before(*a, *b); });
        return;
    }
    // Few distinct sources: rank them once and sort on the rank.
    QStringList names;
    // With the sources "system", "agent", "system" the names sort to "agent", "system", and the
    // rows get the ranks 1, 0, 1. Long strings are then compared per distinct name and not per
    // pair of rows. The result must agree with `before`, so both use the same case-sensitive
    // comparison and the same fallback.
    QHash<QString, int> rankOf;
    for (const RowPtr &row : m_rows)
        if (!rankOf.contains(row->entry.source.wire())) {
            rankOf.insert(row->entry.source.wire(), 0);
            names.append(row->entry.source.wire());
        }
    std::sort(names.begin(), names.end(),
        [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    for (int i = 0; i < names.size(); ++i)
        rankOf[names[i]] = i;
    std::vector<std::pair<int, Row *>> keyed;
    keyed.reserve(m_rows.size());
    for (const RowPtr &row : m_rows)
        keyed.emplace_back(rankOf.value(row->entry.source.wire()), row.get());
    const bool ascending = m_order == Qt::AscendingOrder;
    std::sort(keyed.begin(), keyed.end(), [ascending](const auto &a, const auto &b) {
        if (a.first != b.first)
            return ascending ? a.first < b.first : a.first > b.first;
        return a.second->seq < b.second->seq;
    });
    // Ownership passes to the raw pointers for the moment. Clearing m_rows without releasing first
    // would delete the rows that `keyed` points to. The Row objects stay at their addresses, which
    // sort depends on.
    for (RowPtr &row : m_rows)
        (void)row.release(); // owned by `keyed` until put back below
    m_rows.clear();
    for (const auto &[rank, row] : keyed)
        m_rows.emplace_back(row);
}

void AgentLogTableModel::reset()
{
    beginResetModel();
    const AgentLogList &all = m_logs.logs();
    // The exchange empties m_rows before it is filled again and hands the old rows over to be
    // freed.
    releaseInSlices(std::exchange(m_rows, {}));
    m_rows.reserve(all.size());
    for (size_t i = 0; i < all.size(); ++i)
        m_rows.push_back(makeRow(all[i], qint64(i)));
    // The rows take 0 to size - 1, so the next one in front gets -1 and the next at the end gets
    // the size.
    m_frontSeq = 0;
    m_backSeq = qint64(all.size());
    sortRows();
    endResetModel();
}

void AgentLogTableModel::insert(std::vector<RowPtr> rows)
{
    if (rows.empty())
        return;
    const auto less = [this](const RowPtr &a, const RowPtr &b) { return before(*a, *b); };
    // Sorted first, so the positions found below never go down and rows for the same place are
    // neighbours.
    std::sort(rows.begin(), rows.end(), less);
    // Groups of new rows that go in at the same place, inserted from the last place to the first so
    // that the earlier places still hold.
    std::vector<std::pair<size_t, size_t>> groups; // (position, first new row)
    for (size_t i = 0; i < rows.size(); ++i) {
        // The position is counted in m_rows as it is before anything is inserted. New rows landing
        // at 0, 0 and 4 give the groups (0, 0) and (4, 2).
        const size_t at
            = size_t(std::lower_bound(m_rows.begin(), m_rows.end(), rows[i], less) - m_rows.begin());
        if (groups.empty() || groups.back().first != at)
            groups.emplace_back(at, i);
    }
    // Counts places, not rows: a thousand new entries that all belong at the top are one group and
    // one signal.
    if (qsizetype(groups.size()) > batchLimit) {
        beginResetModel();
        for (RowPtr &row : rows)
            m_rows.push_back(std::move(row));
        // Both halves are already sorted, so a merge is enough. `rows` still has its size here,
        // since moving its pointers out leaves empty elements behind.
        std::inplace_merge(m_rows.begin(), m_rows.end() - qsizetype(rows.size()), m_rows.end(), less);
        endResetModel();
        return;
    }
    for (size_t g = groups.size(); g-- > 0;) {
        const auto [at, first] = groups[g];
        // A group ends where the next one starts. For (0, 0) and (4, 2) with three rows, row 2
        // goes in at 4 first, then rows 0 and 1 go in at 0.
        const size_t end = g + 1 < groups.size() ? groups[g + 1].second : rows.size();
        // Qt wants the last new row included, hence the - 1.
        beginInsertRows({}, int(at), int(at + (end - first) - 1));
        m_rows.insert(m_rows.begin() + qsizetype(at),
            std::make_move_iterator(rows.begin() + qsizetype(first)),
            std::make_move_iterator(rows.begin() + qsizetype(end)));
        endInsertRows();
    }
}

void AgentLogTableModel::remove(const QSet<QString> &ids)
{
    // Collected in rising order, and every row whose id matches is taken.
    std::vector<size_t> gone;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (ids.contains(m_rows[i]->entry.id.key()))
            gone.push_back(i);
    if (gone.empty())
        return;
    if (qsizetype(gone.size()) > batchLimit) {
        beginResetModel();
        std::erase_if(m_rows, [&](const RowPtr &row) { return ids.contains(row->entry.id.key()); });
        endResetModel();
        return;
    }
    // From the last to the first, so the positions still to be removed do not shift.
    for (size_t g = gone.size(); g-- > 0;) {
        beginRemoveRows({}, int(gone[g]), int(gone[g]));
        m_rows.erase(m_rows.begin() + qsizetype(gone[g]));
        endRemoveRows();
    }
}

void AgentLogTableModel::sort(int column, Qt::SortOrder order)
{
    // Messages are not sortable, and a view may pass -1 for no sorting; either way the current
    // order stays.
    if (column == Message || column < 0 || column >= ColumnCount)
        return;
    if (column == m_column && order == m_order)
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read only after the signal, since views and selections may make persistent indexes in answer
    // to it.
    const QModelIndexList persistent = persistentIndexList();
    std::vector<Row *> held;
    held.reserve(size_t(persistent.size()));
    // Remembers the row objects behind the indexes. Sorting moves the pointers but not the rows,
    // so each can be found again at its new place.
    for (const QModelIndex &index : persistent)
        held.push_back(m_rows[size_t(index.row())].get());
    m_column = column;
    m_order = order;
    sortRows();
    if (!persistent.isEmpty()) {
        // Maps each row to its new position, then points every persistent index there in its old
        // column; without this the selection would stay on the row numbers and not on the entries.
        QHash<Row *, int> rowOfPtr;
        rowOfPtr.reserve(qsizetype(m_rows.size()));
        for (size_t i = 0; i < m_rows.size(); ++i)
            rowOfPtr.insert(m_rows[i].get(), int(i));
        QModelIndexList moved;
        moved.reserve(persistent.size());
        for (qsizetype i = 0; i < persistent.size(); ++i)
            moved.append(index(rowOfPtr.value(held[size_t(i)]), persistent[i].column()));
        changePersistentIndexList(persistent, moved);
    }
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int AgentLogTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int AgentLogTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AgentLogTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const AgentLogEntry &e = entry(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Time:
            return timeText(e.createdAt);
        case Level:
            return m_rows[size_t(index.row())]->level;
        case Source:
            return m_rows[size_t(index.row())]->source;
        default:
            return m_rows[size_t(index.row())]->message;
        }
    case EntryIdRole:
        // The key, not the wire id, so that it matches what rowOf and remove compare.
        return e.id.key();
    case LevelRole:
        return e.level.wire();
    case HasMetaRole:
        return e.hasMeta();
    default:
        return {};
    }
}

QVariant AgentLogTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Time:
        return tr("Time");
    case Level:
        return tr("Level");
    case Source:
        return tr("Source");
    case Message:
        return tr("Message");
    default:
        return {};
    }
}

Qt::ItemFlags AgentLogTableModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}

// Searches from the top, as the order depends on the sorted column; -1 when no row has the id.
int AgentLogTableModel::rowOf(const QString &id) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->entry.id.key() == id)
            return int(i);
    return -1;
}

QString AgentLogTableModel::timeText(const std::optional<QDateTime> &date)
{
    if (!date)
        return QStringLiteral("—");
    const QLocale locale;
    // Follows the locale's clock, with seconds added: 14:05:09 on 10 March shows as "Mar 10,
    // 2:05:09 PM" or "Mar 10, 14:05:09".
    const bool twelveHour = locale.timeFormat(QLocale::ShortFormat).contains(u"ap", Qt::CaseInsensitive);
    return locale.toString(date->toLocalTime(),
        twelveHour ? QStringLiteral("MMM d, h:mm:ss AP") : QStringLiteral("MMM d, HH:mm:ss"));
}

// Checks that the rows are in strict order and hold the same ids as the log, each as often. With
// equal sizes it is enough that no count drops below zero: for the log a, a and the rows a, b, the
// b goes to -1.
bool AgentLogTableModel::isConsistent() const
{
    if (m_rows.size() != m_logs.logs().size())
        return false;
    for (size_t i = 1; i < m_rows.size(); ++i)
        if (!before(*m_rows[i - 1], *m_rows[i]))
            return false;
    QHash<QString, int> counts;
    for (const AgentLogEntry &entry : m_logs.logs())
        ++counts[entry.id.key()];
    for (const RowPtr &row : m_rows)
        if (--counts[row->entry.id.key()] < 0)
            return false;
    return true;
}

} // namespace Pelorin

#include "moc_AgentLogTableModel.cpp"
