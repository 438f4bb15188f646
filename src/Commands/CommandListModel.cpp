#include "Commands/CommandListModel.h"

namespace Pelorin {

CommandListModel::CommandListModel(QObject *parent)
    : SectionedListModel(parent)
{ }

void CommandListModel::setSections(QList<CommandsModel::Section> sections)
{
    beginResetModel();
    m_sections = std::move(sections);
    clearRowIds();
    // Ids may repeat: the first row wins.
    for (int s = 0; s < m_sections.size(); ++s)
        for (int r = 0; r < m_sections[s].commands.size(); ++r)
            noteFirstRow(m_sections[s].commands[r].id.key(), s, r);
    endResetModel();
}

QVariant CommandListModel::sectionData(int section, int role) const
{
    if (role == Qt::DisplayRole)
        return RunnerCommand::categoryLabel(m_sections[section].key);
    if (role == IsSectionRole)
        return true;
    return {};
}

QVariant CommandListModel::rowData(int section, int row, int role) const
{
    const RunnerCommand &c = m_sections[section].commands[row];
    switch (role) {
    case Qt::DisplayRole:
        return c.name;
    case Qt::ToolTipRole:
        return c.builtin ? QStringLiteral("Built-in") : QVariant();
    case IdRole:
        return c.id.key();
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

} // namespace Pelorin

#include "moc_CommandListModel.cpp"
