#include "Commands/CommandListModel.h"

namespace Pelorin {

CommandListModel::CommandListModel(QObject *parent)
    : QAbstractItemModel(parent)
{ }

void CommandListModel::setSections(QList<CommandsModel::Section> sections)
{
    beginResetModel();
    m_sections = std::move(sections);
    m_positions.clear();
    // Ids may repeat: the first row wins.
    for (int s = 0; s < m_sections.size(); ++s)
        for (int r = 0; r < m_sections[s].commands.size(); ++r)
            if (!m_positions.contains(m_sections[s].commands[r].id))
                m_positions.insert(m_sections[s].commands[r].id, { s, r });
    endResetModel();
}

QModelIndex CommandListModel::indexOf(const QString &id) const
{
    const auto it = m_positions.constFind(id);
    if (it == m_positions.constEnd())
        return {};
    return createIndex(it->second, 0, quintptr(it->first + 1));
}

QModelIndex CommandListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < m_sections.size() ? createIndex(row, 0, quintptr(0)) : QModelIndex();
    if (parent.internalId() != 0 || parent.row() >= m_sections.size()
        || row >= m_sections[parent.row()].commands.size())
        return {};
    return createIndex(row, 0, quintptr(parent.row() + 1));
}

QModelIndex CommandListModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int CommandListModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_sections.size());
    if (parent.internalId() != 0 || parent.column() != 0)
        return 0;
    return int(m_sections.value(parent.row()).commands.size());
}

int CommandListModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant CommandListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.internalId() == 0) {
        if (role == Qt::DisplayRole)
            return RunnerCommand::categoryLabel(m_sections[index.row()].key);
        if (role == IsSectionRole)
            return true;
        return {};
    }
    const RunnerCommand &c = m_sections[int(index.internalId() - 1)].commands[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return c.name;
    case Qt::ToolTipRole:
        return c.builtin ? QStringLiteral("Built-in") : QVariant();
    case IdRole:
        return c.id;
    case SlugRole:
        return QString(u'/' + c.slug);
    case EnabledRole:
        return c.enabled;
    case LoopsRole:
        return c.maxIterations.has_value();
    case BuiltinRole:
        return c.builtin;
    case IsSectionRole:
        return false;
    default:
        return {};
    }
}

Qt::ItemFlags CommandListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.internalId() == 0)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace Pelorin
