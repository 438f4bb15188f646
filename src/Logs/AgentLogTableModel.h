#pragma once
// The agent log table's rows: the page model's entries in the table's sort order. The keys are
// worked out once per entry (time in ms, level rank, source), so a sort compares numbers and
// nothing reads data(). Equal keys keep the page's stored order in both directions. New entries
// are placed by binary search; only a large batch or removal resets the rows. "Message" does not
// sort. The default order is the newest first.
//
// Main thread; follows the page model's logs signals.
#include "Logs/AgentLogEntry.h"

#include <QAbstractTableModel>
#include <memory>
#include <vector>

namespace Pelorin {

class RunnerLogsModel;

class AgentLogTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Time, Level, Source, Message, ColumnCount };
    enum Role { EntryIdRole = Qt::UserRole + 1, LevelRole, HasMetaRole };
    // Above this many rows in one change, the rows are reset rather than inserted one by one.
    static constexpr qsizetype batchLimit = 64;

    explicit AgentLogTableModel(const RunnerLogsModel &logs, QObject *parent = nullptr);
    ~AgentLogTableModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Time, Level and Source; Message is ignored.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    int sortColumn() const { return m_column; }
    Qt::SortOrder sortOrder() const { return m_order; }
    const AgentLogEntry &entry(int row) const { return m_rows[size_t(row)]->entry; }
    int rowOf(const QString &id) const; // -1 when not shown
    // The time column's text: "Mar 10, 8:05:09 AM" in local time, "—" without a date.
    static QString timeText(const std::optional<QDateTime> &date);
    // Rows in order and one per loaded entry.
    bool isConsistent() const;

private:
    struct Row
    {
        AgentLogEntry entry;
        ShownText message; // what its cell shows, made with the row
        ShownText source; // likewise
        ShownText level; // its badge's text, likewise
        qint64 seq; // stored order
        qint64 time;
        int rank;
    };
    using RowPtr = std::unique_ptr<Row>;

    std::unique_ptr<Row> makeRow(const AgentLogEntry &entry, qint64 seq) const;
    bool before(const Row &a, const Row &b) const;
    void sortRows();
    void reset();
    void insert(std::vector<RowPtr> rows);
    void remove(const QSet<QString> &ids);

    const RunnerLogsModel &m_logs;
    std::vector<RowPtr> m_rows;
    int m_column = Time;
    Qt::SortOrder m_order = Qt::DescendingOrder;
    qint64 m_frontSeq = 0;
    qint64 m_backSeq = 0;
};

} // namespace Pelorin
