#include "Shared/SectionedListModel.h"

namespace Pelorin {

// A section's index carries 0 as its internal id, a row's index its section plus one.

QModelIndex SectionedListModel::indexOf(const QString &id) const
{
    const auto it = m_positions.constFind(id);
    if (it == m_positions.constEnd())
        return {};
    return createIndex(it->second, 0, quintptr(it->first + 1));
}

QModelIndex SectionedListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < sectionCount() ? createIndex(row, 0, quintptr(0)) : QModelIndex();
    if (parent.internalId() != 0 || parent.row() >= sectionCount() || row >= rowCountIn(parent.row()))
        return {};
    return createIndex(row, 0, quintptr(parent.row() + 1));
}

QModelIndex SectionedListModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int SectionedListModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return sectionCount();
    if (parent.internalId() != 0 || parent.column() != 0 || parent.row() >= sectionCount())
        return 0;
    return rowCountIn(parent.row());
}

int SectionedListModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant SectionedListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.internalId() == 0)
        return sectionData(index.row(), role);
    return rowData(int(index.internalId() - 1), index.row(), role);
}

Qt::ItemFlags SectionedListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.internalId() == 0)
        return Qt::ItemIsEnabled;
    // Said outright so that a tree view's expandAll leaves the rows alone (one persistent index each).
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace Pelorin

#include "moc_SectionedListModel.cpp"
