#pragma once
// A two-level list model: top-level rows are sections (a header each), their children the section's
// rows. Subclasses give the shape and the data; index, parent, counts and flags follow from it, and
// indexOf finds a row by the id noted for it during the last reset. Section headers are enabled but
// not selectable. No widgets; main thread.
#include <QAbstractItemModel>
#include <QHash>

namespace Pelorin {

class SectionedListModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    using QAbstractItemModel::QAbstractItemModel;

    // The index of the row noted with that id; invalid when it is not shown.
    QModelIndex indexOf(const QString &id) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const final;
    QModelIndex parent(const QModelIndex &child) const final;
    int rowCount(const QModelIndex &parent = {}) const final;
    int columnCount(const QModelIndex &parent = {}) const final;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const final;
    Qt::ItemFlags flags(const QModelIndex &index) const final;

protected:
    virtual int sectionCount() const = 0;
    virtual int rowCountIn(int section) const = 0;
    virtual QVariant sectionData(int section, int role) const = 0;
    virtual QVariant rowData(int section, int row, int role) const = 0;

    // Called between beginResetModel() and endResetModel(). noteRow replaces an earlier row of the
    // same id; noteFirstRow keeps it.
    void clearRowIds() { m_positions.clear(); }
    void noteRow(const QString &id, int section, int row) { m_positions.insert(id, { section, row }); }
    void noteFirstRow(const QString &id, int section, int row)
    {
        if (!m_positions.contains(id))
            noteRow(id, section, row);
    }

private:
    QHash<QString, std::pair<int, int>> m_positions;
};

} // namespace Pelorin
