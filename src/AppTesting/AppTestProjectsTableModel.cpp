/*
 * Presents the page model's visible projects as a flat, read-only table. The page does the
 * filtering and sorting; this model keeps a copy of its list and, in step with it, the prepared
 * texts that the cells draw. A change of projects or filters goes through reload(), which replaces
 * both inside one model reset. Trend values aren't copied: data() reads them from the page, and a
 * sparkline change only repaints their column.
 */
#include "AppTesting/AppTestProjectsTableModel.h"

#include "AppTesting/AppTestingModel.h"
#include "PelorinKit/Fmt.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"

namespace Pelorin {

namespace {

struct ProjectsColumn
{
    const char *title;
    std::optional<AppTestingModel::SortColumn> sort;
};

// Indexed by the Column enum, so the entries must stay in its order and number. A column without a
// sort value can't be sorted by.
const ProjectsColumn projectsColumns[] = {
    { "Project", AppTestingModel::SortColumn::Name },
    { "Repository", AppTestingModel::SortColumn::Repository },
    { "Environments", std::nullopt },
    { "Trend", std::nullopt },
    { "Runs", AppTestingModel::SortColumn::Runs },
    { "Schedule", std::nullopt },
    { "Last Tested", AppTestingModel::SortColumn::LastTested },
};

ShownText environmentsText(const AppTestProject &project)
{
    QList<Outside> names;
    for (const AppTestEnvironment &environment : project.environments)
        names.append(environment.name);
    // Each isolated, and bounded as a whole too: a project of a thousand environments is one row.
    return names.isEmpty() ? ShownText::ours(QStringLiteral("None"))
                           : OutsideText::rowText(OutsideText::joined(names, QStringLiteral(", ")));
}

} // namespace

// The page is held by reference and read in data() and sort(), so it must outlive this model.
AppTestProjectsTableModel::AppTestProjectsTableModel(
    AppTestingModel &page, std::function<QDateTime()> now, QObject *parent)
    : QAbstractTableModel(parent)
    , m_page(page)
    , m_now(std::move(now))
    , m_rows(page.visible())
{
    makeShown();
    connect(&page, &AppTestingModel::projectsChanged, this, &AppTestProjectsTableModel::reload);
    connect(&page, &AppTestingModel::filtersChanged, this, &AppTestProjectsTableModel::reload);
    connect(&page, &AppTestingModel::sparklinesChanged, this, [this] {
        // With no rows the last index would be row -1. With three rows the signal covers rows 0 to
        // 2 of the trend column alone.
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0, TrendColumn), index(int(m_rows.size()) - 1, TrendColumn));
    });
}

void AppTestProjectsTableModel::reload()
{
    QList<AppTestProject> rows = m_page.visible();
    // An equal list causes no reset, which would cost the views their selection and current row.
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = std::move(rows);
    makeShown();
    endResetModel();
}

// m_shown[i] belongs to m_rows[i], and data() indexes both with the same row. It must therefore
// run each time m_rows is set, and before endResetModel() lets the views read again.
void AppTestProjectsTableModel::makeShown()
{
    m_shown.clear();
    m_shown.reserve(m_rows.size());
    for (const AppTestProject &p : m_rows) {
        m_shown.append({ p.name.row(), p.githubRepo.row(), p.description ? p.description->row() : ShownText(),
            environmentsText(p),
            p.scheduleEnabled ? AppTestingModel::scheduleLabel(p)
                              : ShownText::ours(QStringLiteral("\u2014")) });
    }
}

int AppTestProjectsTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int AppTestProjectsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Takes any number: -1, such as rowOf() returns for an unknown id, gives a null string.
QString AppTestProjectsTableModel::idAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].id.wire() : QString();
}

int AppTestProjectsTableModel::rowOf(const QString &id) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].id.wire() == id)
            return row;
    }
    return -1;
}

bool AppTestProjectsTableModel::isSortable(int column)
{
    return column >= 0 && column < ColumnCount && projectsColumns[column].sort.has_value();
}

QVariant AppTestProjectsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(projectsColumns[section].title);
    return {};
}

// Moves no rows itself. It passes the order to the page, and m_rows changes only when reload()
// fetches the visible list again.
void AppTestProjectsTableModel::sort(int column, Qt::SortOrder order)
{
    if (!isSortable(column))
        return;
    m_page.setSort({ *projectsColumns[column].sort, order });
}

// The first switch answers the roles. Only DisplayRole leaves it for the second, which picks the
// cell's text by column. Id, flags, description and trend are the same for every column of a row.
QVariant AppTestProjectsTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const AppTestProject &p = m_rows[index.row()];
    switch (role) {
    case IdRole:
        return p.id.wire();
    case PinnedRole:
        return p.isPinned;
    case ArchivedRole:
        return p.archived;
    case DescriptionRole:
        return m_shown[index.row()].description;
    case TrendRole:
        return QVariant::fromValue(m_page.sparklines().value(p.id.wire()));
    case TintRole:
        // The trend's tint comes from its values. Of the rest, orange marks a project without
        // environments, the secondary color marks repository, last test and a switched-off
        // schedule, and other cells return nothing, leaving the color to the view.
        if (index.column() == TrendColumn)
            return int(AppTestingModel::trendTint(m_page.sparklines().value(p.id.wire())));
        if (index.column() == EnvironmentsColumn && p.environments.isEmpty())
            return int(NamedColor::Orange);
        if (index.column() == RepositoryColumn || index.column() == LastTestedColumn)
            return int(NamedColor::Secondary);
        if (index.column() == ScheduleColumn && !p.scheduleEnabled)
            return int(NamedColor::Secondary);
        return {};
    case Qt::ToolTipRole:
        if (index.column() == ProjectColumn && p.isPinned)
            return QStringLiteral("Pinned");
        return {};
    case Qt::DisplayRole:
        break;
    default:
        return {};
    }
    switch (index.column()) {
    case ProjectColumn:
        return m_shown[index.row()].name;
    case RepositoryColumn:
        return m_shown[index.row()].repository;
    case EnvironmentsColumn:
        return m_shown[index.row()].environments;
    case RunsColumn:
        return QString::number(p.totalRuns);
    case ScheduleColumn:
        return m_shown[index.row()].schedule;
    case LastTestedColumn:
        // Worked out at each read and not kept in m_shown, because the text depends on the current
        // time as well as on the project.
        return Fmt::relative(p.lastTestedAt, m_now());
    default:
        return {};
    }
}

} // namespace Pelorin
