/*
 * Turns a chosen subset of a WorkflowList into table cells. setRows takes indexes into the list's
 * items, and a row number here then goes through m_rows to reach its item. The bounded texts are
 * made once at that point and kept in m_shown, while data() works out project, steps, source and
 * date when asked. m_shown runs parallel to m_rows, and m_rowOfId is its reverse lookup, so they
 * change together in one reset. After the list's items change, setRows must run again before a
 * cell is read, or the old indexes point at other items or past the end.
 */
#include "WorkflowTableModel.h"

#include "PelorinKit/Fmt.h"
#include "Shared/OutsideText.h"

namespace Pelorin {

namespace {

const QString TableDash = QStringLiteral("\u2014");

struct TableColumn
{
    const char *head;
    std::optional<WFSortKey::Column> sort;
};

// A column number indexes this array directly, so the entries must keep the order of the Column
// enum. The heads stay untranslated here and pass through tr() in headerData.
const TableColumn TableColumns[WorkflowTableModel::ColumnCount] = {
    { "Name", WFSortKey::Column::Name },
    { "Tags", WFSortKey::Column::Tags },
    { "Project", std::nullopt },
    { "Steps", WFSortKey::Column::Steps },
    { "Inputs", std::nullopt },
    { "Source", WFSortKey::Column::Source },
    { "Updated", WFSortKey::Column::Updated },
    { "", std::nullopt },
};

} // namespace

// The list is kept by reference and must outlive the model. `projectName` must hold a callable,
// since data() calls it without a test.
WorkflowTableModel::WorkflowTableModel(const WorkflowList &list,
    std::function<std::optional<QString>(const std::optional<QString> &)> projectName, QObject *parent)
    : QAbstractTableModel(parent)
    , m_list(list)
    , m_projectName(std::move(projectName))
{ }

void WorkflowTableModel::setRows(QList<int> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // Emptied so that the next rowOf builds it from the new rows; a leftover entry would give an
    // id its old row.
    m_rowOfId.clear();
    m_shown.clear();
    m_shown.reserve(m_rows.size());
    // item(row) reads m_rows and the list, so both must already hold the new state when this loop
    // runs.
    for (int row = 0; row < m_rows.size(); ++row)
        m_shown.append(shownOf(item(row)));
    endResetModel();
}

WorkflowTableModel::Shown WorkflowTableModel::shownOf(const WorkflowItem &item)
{
    // A pill shows a tag's start; the table is no place for a whole one.
    constexpr qsizetype pillLimit = 40;
    constexpr qsizetype pills = 3;
    Shown shown;
    shown.name = item.name.row();
    if (item.description)
        shown.description = item.description->row();
    QStringList isolated;
    for (const Outside &tag : item.tags) {
        const QString start = tag.shown(pillLimit, 1);
        if (shown.tags.size() < pills)
            shown.tags.append(start);
        isolated.append(OutsideText::isolated(start));
    }
    // With five tags, three become pills and moreTags is 2, while tagsText still names all five.
    // With three or fewer it is 0.
    shown.moreTags = item.tags.size() - shown.tags.size();
    shown.tagsText = isolated.join(QStringLiteral(", "));
    shown.inputsText = inputsText(item);
    return shown;
}

const WorkflowItem &WorkflowTableModel::item(int row) const
{
    return m_list.items().at(m_rows.at(row));
}

int WorkflowTableModel::rowOf(const QString &id) const
{
    // An empty hash beside rows means it has not been built since the last reset. Should two rows
    // share an id, the later one wins, because insert replaces.
    if (m_rowOfId.isEmpty() && !m_rows.isEmpty()) {
        m_rowOfId.reserve(m_rows.size());
        for (int row = 0; row < m_rows.size(); ++row)
            m_rowOfId.insert(item(row).id, row);
    }
    return m_rowOfId.value(id, -1);
}

std::optional<WFSortKey::Column> WorkflowTableModel::sortColumn(int column)
{
    return column >= 0 && column < ColumnCount ? TableColumns[column].sort : std::nullopt;
}

int WorkflowTableModel::columnOf(WFSortKey::Column column)
{
    for (int i = 0; i < ColumnCount; ++i) {
        // An empty optional equals no column, so the unsortable columns fall through.
        if (TableColumns[i].sort == column)
            return i;
    }
    return -1;
}

int WorkflowTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int WorkflowTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString WorkflowTableModel::stepsText(const WorkflowItem &item)
{
    return item.stepCount ? QString::number(*item.stepCount) : TableDash;
}

QString WorkflowTableModel::inputsText(const WorkflowItem &item)
{
    if (item.inputs.isEmpty())
        return TableDash;
    QStringList names;
    names.reserve(item.inputs.size());
    for (const WorkflowInput &input : item.inputs)
        names.append(OutsideText::isolated(input.name.shown(OutsideText::rowLimit, 1)));
    return names.join(QStringLiteral(", "));
}

QVariant WorkflowTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const WorkflowItem &workflow = item(index.row());
    if (role == IdRole)
        return workflow.id;
    if (role == Qt::ToolTipRole && index.column() == RunColumn)
        return OutsideText::toolTip(OutsideText::sentence(tr("Run %1"), workflow.name));
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case NameColumn:
        return m_shown.at(index.row()).name;
    case TagsColumn:
        return m_shown.at(index.row()).tagsText;
    case ProjectColumn:
        // Asked at each call, so the name is not frozen at the last reset as the m_shown texts
        // are.
        return m_projectName(workflow.projectId).value_or(TableDash);
    case StepsColumn:
        return stepsText(workflow);
    case InputsColumn:
        return m_shown.at(index.row()).inputsText;
    case SourceColumn:
        return workflow.sourceLabel();
    case UpdatedColumn:
        return Fmt::relative(workflow.updatedAt);
    default:
        return {};
    }
}

QVariant WorkflowTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return tr(TableColumns[section].head);
}

Qt::ItemFlags WorkflowTableModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace Pelorin

#include "moc_WorkflowTableModel.cpp"
