#pragma once
// A findings table over its owner's findings: the whole list with an index by id, the rows the
// owner's filter keeps in the owner's order, and the columns as a data table.
//
// Rules:
// - A finding is reached by its id, never by a row: update() writes into the finding of that id
//   (the first one when the runner sent it twice) and does nothing once it is gone, so a late reply
//   can neither land on another finding nor on a row that no longer exists.
// - Rows are in the order of `less`, ties in list order (a stable sort). An edit or an appended
//   finding moves or inserts its one row; setFindings() and refilter() rebuild all of them.
// - The header's sort clicks only ask: sortRequested() tells the owner, who owns the order.
// - A field with edits on their way to the runner shows the runner's last confirmed value with
//   those edits on top, in the order they were sent: the newest one shows. An edit that fails
//   drops out; one that succeeds becomes the confirmed value, unless one sent after it succeeded
//   first. A load, or the finding's going, confirms anew: an edit sent before it changes nothing
//   when it ends.
//
// Main thread.
#include "BetaTesting/BetaTestingRecords.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QMap>
#include <functional>

namespace Pelorin {

struct BetaFindingColumn
{
    QString header;
    int minWidth = 0;
    int idealWidth = 0; // fixed when equal to the minimum
    int sortKey = -1; // the owner's sort key, or -1
    // What the cell holds for a role; `now` for relative times.
    std::function<QVariant(const BetaFinding &, int role, const QDateTime &now)> data;
};

// Cells the findings tables share, as a column's data.
namespace BetaFindingCells {
// The severity capitalised, on a capsule of its colour.
QVariant severity(const BetaFinding &finding, int role, const QDateTime &now);
// The workflow status's label in its colour.
QVariant status(const BetaFinding &finding, int role, const QDateTime &now);
} // namespace BetaFindingCells

class BetaFindingsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using Filter = std::function<bool(const BetaFinding &)>;
    using Less = std::function<bool(const BetaFinding &, const BetaFinding &)>;

    BetaFindingsModel(
        QList<BetaFindingColumn> columns, std::function<QDateTime()> now, QObject *parent = nullptr);

    // ---- the owner's findings ----
    const QList<BetaFinding> &findings() const { return m_all; }
    void setFindings(QList<BetaFinding> findings);
    // How many times setFindings() has replaced the list: a finding read before another load may
    // hold the runner's newer values now.
    quint64 loads() const { return m_loads; }
    // Drops every finding of `id`, the others stay as they are (no new load).
    void remove(const QString &id);
    // Appends a finding whose id is not there yet; false, and nothing changes, for a known id.
    bool append(BetaFinding finding);
    const BetaFinding *finding(const QString &id) const; // nullptr when gone
    bool contains(const QString &id) const { return m_indexOfId.contains(id); }
    // Edits the finding of `id` in place; the id itself cannot change. False when it is gone.
    bool update(const QString &id, const std::function<void(BetaFinding &)> &edit);

    // ---- edits of one field on their way to the runner ----
    struct FieldEdit
    {
        QString field; // which field: edits of one field share their confirmed value
        std::function<void(BetaFinding &)> apply; // sets the field to the edit's value
        std::function<void(const BetaFinding &from, BetaFinding &to)> copy; // the field only
    };
    // Shows the edit on the finding of `id` and gives its number; 0 when the finding is gone.
    quint64 beginEdit(const QString &id, const FieldEdit &edit);
    // How the runner answered edit `serial` of `field`; nothing for an edit a load overtook.
    void endEdit(const QString &id, const QString &field, quint64 serial, bool succeeded);

    // ---- the rows ----
    void setFilter(Filter filter); // nothing: every finding
    void setLess(Less less); // nothing: list order
    void refilter(); // after what the filter or order reads has changed
    const BetaFinding *findingAt(int row) const;
    int rowOf(const QString &id) const; // -1 when not shown
    QList<BetaFinding> shown() const;
    const QList<BetaFindingColumn> &columns() const { return m_columns; }
    // The index, the rows and their order agree with the findings (tests and debug checks).
    bool isConsistent() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

Q_SIGNALS:
    // After update() changed the finding of `id`.
    void findingChanged(const QString &id);
    // After setFindings(): every finding may be another one now.
    void findingsReset();
    // After setFindings() only: the owner read its findings again (a removal is no load).
    void findingsLoaded();
    void findingAppended(const QString &id);
    void sortRequested(int sortKey, Qt::SortOrder order);

private:
    bool before(int a, int b) const; // the rows' total order, over list indexes
    bool keeps(int index) const;
    int insertionRow(int index) const;
    void rebuildRows();
    void reindex();
    void renumber(int from, int to);
    struct FieldEdits
    {
        BetaFinding confirmed; // the field holds the runner's last confirmed value
        quint64 confirmedSerial = 0; // of the edit that set it; 0: from the finding shown
        std::function<void(const BetaFinding &, BetaFinding &)> copy;
        QMap<quint64, std::function<void(BetaFinding &)>> pending; // by serial: the order sent
    };
    void showEdits(const QString &id, const FieldEdits &edits);

    QList<BetaFindingColumn> m_columns;
    std::function<QDateTime()> m_now;
    Filter m_filter;
    Less m_less;
    QList<BetaFinding> m_all;
    QHash<QString, int> m_indexOfId; // the first index of each id
    QList<int> m_rows; // list indexes, in row order
    QList<int> m_rowOfIndex; // -1 when hidden
    quint64 m_loads = 0;
    QHash<std::pair<QString, QString>, FieldEdits> m_fieldEdits; // by finding id and field
    quint64 m_editSerial = 0;
};

} // namespace Pelorin
