/*
 * Mirrors a ring of log lines as list rows without copying them: it keeps only a row count, the id
 * of row 0 and the newest id. Each change of the ring runs sync(), which compares these with the
 * ring and announces removals first, then insertions, then a new newest line. Reads go the other
 * way, from row to id to ring position, so they stay right while the two differ.
 */
#include "Settings/RunnerLogModel.h"

namespace Pelorin {

RunnerLogModel::RunnerLogModel(const LogBuffer &ring, QObject *parent)
    : QAbstractListModel(parent)
    , m_ring(ring)
{
    m_rows = int(ring.size());
    if (m_rows > 0) {
        m_firstId = ring.at(0).id;
        m_newest = ring.at(m_rows - 1).id;
    }
    connect(&ring, &LogBuffer::linesChanged, this, &RunnerLogModel::sync);
}

int RunnerLogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

qsizetype RunnerLogModel::ringIndex(int row) const
{
    // Between the removal and the insertion of one update, rows still map through their ids.
    if (m_ring.size() == 0)
        return -1;
    // With m_firstId 101 and a ring now starting at id 103, row 5 is id 106 at position 3, while
    // row 1 gives -1 and has no line.
    const qsizetype index = qsizetype(m_firstId + row - m_ring.at(0).id);
    return index >= 0 && index < m_ring.size() ? index : -1;
}

const LogLine *RunnerLogModel::line(int row) const
{
    const qsizetype at = row >= 0 && row < m_rows ? ringIndex(row) : -1;
    return at < 0 ? nullptr : &m_ring.at(at);
}

QVariant RunnerLogModel::data(const QModelIndex &index, int role) const
{
    const LogLine *line = index.isValid() ? this->line(index.row()) : nullptr;
    if (!line)
        return {};
    switch (role) {
    case TextRole:
        return line->text;
    case IdRole:
        return line->id;
    case DateRole:
        return line->date;
    case StreamRole:
        return int(line->stream);
    default:
        return {};
    }
}

QHash<int, QByteArray> RunnerLogModel::roleNames() const
{
    return { { TextRole, "text" }, { IdRole, "id" }, { DateRole, "date" }, { StreamRole, "stream" } };
}

bool RunnerLogModel::isConsistent() const
{
    if (m_rows != m_ring.size())
        return false;
    return m_rows == 0 || (m_firstId == m_ring.at(0).id && m_newest == m_ring.at(m_rows - 1).id);
}

void RunnerLogModel::sync()
{
    const int size = int(m_ring.size());
    const std::optional<qint64> newest = size > 0 ? std::optional(m_ring.at(size - 1).id) : std::nullopt;
    if (size == 0) {
        if (m_rows > 0) {
            beginRemoveRows({}, 0, m_rows - 1);
            m_rows = 0;
            endRemoveRows();
        }
    } else {
        const qint64 first = m_ring.at(0).id;
        // Ids 5 to 9 in a ring of 5 give 9 - 5 + 1 = 5, so no id is missing.
        const bool contiguous = *newest - first + 1 == size;
        if (!contiguous || (m_rows > 0 && first < m_firstId)) {
            // Not the append-only traffic the ring produces; start over rather than guess.
            beginResetModel();
            m_rows = size;
            m_firstId = first;
            endResetModel();
        } else {
            if (m_rows > 0 && first > m_firstId) {
                // If row 0 had id 1 and the ring now starts at 4, three rows go. The cap covers a
                // ring that has moved past every known row.
                const int dropped = int(std::min<qint64>(first - m_firstId, m_rows));
                beginRemoveRows({}, 0, dropped - 1);
                m_rows -= dropped;
                m_firstId += dropped;
                endRemoveRows();
            }
            if (m_rows == 0)
                m_firstId = first;
            if (size > m_rows) {
                beginInsertRows({}, m_rows, size - 1);
                m_rows = size;
                endInsertRows();
            }
        }
    }
    // Comes last, so a receiver can already look up the new row.
    if (newest != m_newest) {
        m_newest = newest;
        Q_EMIT newestChanged();
    }
}

} // namespace Pelorin

#include "moc_RunnerLogModel.cpp"
