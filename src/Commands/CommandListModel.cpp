/*
 * Serves a two-level list in which each section is a header and its commands are the rows under
 * it. setSections replaces the data whole and prepares the drawn texts at the same time, so
 * sectionData and rowData only look them up by section and row number.
 */
#include "Commands/CommandListModel.h"

#include "Shared/OutsideText.h"

namespace Pelorin {

CommandListModel::CommandListModel(QObject *parent)
    : SectionedListModel(parent)
{ }

void CommandListModel::setSections(QList<CommandsModel::Section> sections)
{
    // Both lists change inside the reset, so no view reads the rows of one set against the texts
    // of another.
    beginResetModel();
    m_sections = std::move(sections);
    // m_shown runs parallel to m_sections, index for index, and the loop below refills it in the
    // same order; the lookups by role rely on that.
    m_shown.clear();
    clearRowIds();
    // Ids may repeat: the first row wins.
    for (int s = 0; s < m_sections.size(); ++s) {
        Shown shown { OutsideText::rowText(RunnerCommand::categoryLabel(m_sections[s].key)), {}, {} };
        for (int r = 0; r < m_sections[s].commands.size(); ++r) {
            const RunnerCommand &command = m_sections[s].commands[r];
            noteFirstRow(command.id.key(), s, r);
            shown.names.append(command.name.row());
            // The slash is how a slug is written, so it is part of the row the slug makes.
            shown.slugs.append(Outside(u'/' + command.slug.wire()).row());
        }
        m_shown.append(std::move(shown));
    }
    endResetModel();
}

QVariant CommandListModel::sectionData(int section, int role) const
{
    if (role == Qt::DisplayRole)
        return m_shown[section].label;
    if (role == IsSectionRole)
        return true;
    return {};
}

QVariant CommandListModel::rowData(int section, int row, int role) const
{
    const RunnerCommand &c = m_sections[section].commands[row];
    switch (role) {
    case Qt::DisplayRole:
        return m_shown[section].names[row];
    case Qt::ToolTipRole:
        return c.builtin ? QStringLiteral("Built-in") : QVariant();
    case IdRole:
        return c.id.key();
    case SlugRole:
        return m_shown[section].slugs[row];
    case EnabledRole:
        return c.enabled;
    case LoopsRole:
        // Any stored count marks a loop, even 0; only a missing one does not.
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
