/*
 * Feeds the two Load Testing tables and formats the dates and rates they show. Each item model
 * keeps its own copy of the rows its page model lists, already filtered and sorted, and answers
 * the view from that copy. Signals of the page model refresh the copy. A header click travels the
 * other way: sort() hands the new order to the page model and leaves the copy alone. Both item
 * models hold their page model by reference, so it must live for as long as they are used.
 */
#include "LoadTesting/LoadTestingTables.h"

#include "LoadTesting/LoadProjectModel.h"
#include "LoadTesting/LoadTestingModel.h"
#include "PelorinKit/Fmt.h"
#include "Shared/OutsideText.h"
#include "Shared/RunStatus.h"
#include "Shared/TitleCase.h"
#include "Widgets/TableColumns.h"

#include <QLocale>
#include <cmath>

namespace Pelorin {

QString LoadTesting::dateText(const std::optional<QDateTime> &date)
{
    if (!date || !date->isValid())
        return QStringLiteral("—");
    // The order day, month, year is the same in every locale; the month's name and the time
    // pattern come from the locale. Converting to local time can change the day too: 23:30 UTC on
    // 5 March reads as 6 March in a zone two hours ahead.
    const QLocale locale;
    return locale.toString(date->toLocalTime(), u"d MMM yyyy, " + locale.timeFormat(QLocale::ShortFormat));
}

QString LoadTesting::wholeNumber(std::optional<double> value)
{
    if (!value || !std::isfinite(*value))
        return QStringLiteral("—");
    // Halves round away from zero before formatting, so 1234.5 becomes 1235 and 0.4 becomes 0. The
    // 'f' format keeps large rates out of exponent form.
    return QLocale().toString(std::round(*value), 'f', 0);
}

// ---- projects ----

const QList<LoadTestingColumn> &LoadProjectTableModel::columns()
{
    // The entries must stand in the order of the Column enum, because data(), sort() and
    // headerData() use the same number for both. Runs has 50 as minimum and ideal, which makes it
    // a fixed column. The list is static, so the returned reference stays valid.
    static const QList<LoadTestingColumn> list {
        { QStringLiteral("Project"), 180, 240, true },
        { QStringLiteral("Mode"), wholeCellsWidth, 120, false },
        { QStringLiteral("Target"), 120, 200, false },
        { QStringLiteral("Working Folder"), 120, 200, false },
        { QStringLiteral("Runs"), 50, 50, true },
        { QStringLiteral("Last Run"), 80, 110, true },
    };
    return list;
}

LoadProjectTableModel::LoadProjectTableModel(
    LoadTestingModel &page, std::function<QDateTime()> now, QObject *parent)
    : QAbstractTableModel(parent)
    , m_page(page)
    , m_now(std::move(now))
{
    connect(&page, &LoadTestingModel::projectsChanged, this, &LoadProjectTableModel::rebuild);
    connect(&page, &LoadTestingModel::filterChanged, this, &LoadProjectTableModel::rebuild);
    // A run starting or ending changes a role of the first column but not the rows, so it gets a
    // slot of its own instead of a reset, which would clear the view's selection.
    connect(&page, &LoadTestingModel::runningChanged, this, &LoadProjectTableModel::runningDidChange);
    m_rows = page.visible();
}

void LoadProjectTableModel::rebuild()
{
    // The rows may change only between the begin and end calls, since attached views drop their
    // indexes and selection around them. Pointers from projectAt() are dead after this.
    beginResetModel();
    m_rows = m_page.visible();
    endResetModel();
}

void LoadProjectTableModel::runningDidChange()
{
    // The signal does not say which project changed, so the first cell of every row is redrawn,
    // for the Busy role alone. Without rows the last index would be row -1, which is invalid.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, Project), index(int(m_rows.size()) - 1, Project), { TestingRoles::Busy });
}

int LoadProjectTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int LoadProjectTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns().size());
}

const LoadTestProject *LoadProjectTableModel::projectAt(int row) const
{
    // The pointer leads into m_rows and holds only until the next rebuild; copy the project to
    // keep it longer.
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

int LoadProjectTableModel::rowOf(const QString &id) const
{
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].id.key() == id)
            return row;
    return -1;
}

QVariant LoadProjectTableModel::data(const QModelIndex &index, int role) const
{
    const LoadTestProject *project = index.isValid() ? projectAt(index.row()) : nullptr;
    if (!project)
        return {};
    // Answered ahead of the column tests, so a cell of any column yields its row's id.
    if (role == TestingRoles::Id)
        return project->id.key();
    const int column = index.column();
    if (role == Qt::ToolTipRole) {
        // Asks this method again for the displayed text, so an elided cell can be read in full and
        // the two cannot differ. A cell without text gets no tooltip.
        const QString text = data(index, Qt::DisplayRole).toString();
        return text.isEmpty() ? QVariant() : QVariant(OutsideText::toolTip(text));
    }
    if (role == Qt::DisplayRole) {
        switch (column) {
        case Project:
            return project->name.row();
        case Mode:
            return project->modeLabel();
        case Target:
            return project->targetUrl ? project->targetUrl->row() : ShownText::ours(QStringLiteral("—"));
        case Folder:
            return Outside(LoadTesting::tildePath(project->workingDir.wire())).row();
        case Runs:
            return QString::number(project->totalRuns);
        case LastRun:
            // The clock is read each time the cell is asked for its text, but no signal is sent as
            // time passes, so the wording moves on only when the cell is redrawn.
            return Fmt::relative(project->lastRunAt, m_now());
        }
        return {};
    }
    if (column == Project) {
        if (role == TestingRoles::Name)
            return true;
        if (role == TestingRoles::Busy)
            return m_page.running().contains(project->id.key());
        if (role == TestingRoles::Archived)
            return project->archived;
        if (role == TestingRoles::Detail)
            return project->description ? project->description->row() : ShownText();
    }
    // Any mode other than "builtin" gets the blue tint, an unknown one included.
    if (column == Mode && role == TestingRoles::Tint)
        return int(project->testMode == u"builtin" ? NamedColor::Purple : NamedColor::Blue);
    if (column == Mode && role == TestingRoles::Capsule)
        return true;
    if (role == TestingRoles::Secondary)
        return column == Target || column == Folder || column == LastRun;
    if (role == TestingRoles::Monospaced)
        return column == Target || column == Folder || column == Runs;
    if (role == TestingRoles::ElideHead)
        return column == Folder;
    if (role == Qt::TextAlignmentRole && column == Runs)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant LoadProjectTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= columns().size())
        return {};
    return columns()[section].header;
}

void LoadProjectTableModel::sort(int column, Qt::SortOrder order)
{
    using Key = LoadTestingModel::SortKey;
    // A column that is not sortable falls through and leaves the page's sort as it is.
    if (column == Project)
        m_page.setSort({ Key::Name, order });
    else if (column == Runs)
        m_page.setSort({ Key::Runs, order });
    else if (column == LastRun)
        m_page.setSort({ Key::LastRun, order });
}

int LoadProjectTableModel::sortColumn() const
{
    switch (m_page.sort().key) {
    case LoadTestingModel::SortKey::Name:
        return Project;
    case LoadTestingModel::SortKey::Runs:
        return Runs;
    case LoadTestingModel::SortKey::LastRun:
        break;
    }
    return LastRun;
}

// ---- runs ----

const QList<LoadTestingColumn> &LoadRunTableModel::columns()
{
    // Same rule as for the projects: the order follows the Column enum. The sortable flags must
    // agree with sort(), which acts on Started and Duration alone.
    static const QList<LoadTestingColumn> list {
        { QStringLiteral("Started"), wholeCellsWidth, 150, true },
        { QStringLiteral("Status"), wholeCellsWidth, 112, false },
        { QStringLiteral("Kind"), 60, 60, false },
        { QStringLiteral("Result"), 70, 90, false },
        { QStringLiteral("p95"), 60, 60, false },
        { QStringLiteral("Peak RPS"), 70, 70, false },
        { QStringLiteral("Duration"), 60, 80, true },
    };
    return list;
}

LoadRunTableModel::LoadRunTableModel(LoadProjectModel &page, std::function<QDateTime()> now, QObject *parent)
    : QAbstractTableModel(parent)
    , m_page(page)
    , m_now(std::move(now))
{
    // Two paths on purpose: a new sort moves rows and always resets, while changed runs are first
    // tried as an update in place.
    connect(&page, &LoadProjectModel::runsChanged, this, &LoadRunTableModel::runsDidChange);
    connect(&page, &LoadProjectModel::runSortChanged, this, &LoadRunTableModel::rebuild);
    m_rows = page.sortedRuns();
}

void LoadRunTableModel::rebuild()
{
    beginResetModel();
    m_rows = m_page.sortedRuns();
    endResetModel();
}

void LoadRunTableModel::runsDidChange()
{
    QList<LoadTestRun> rows = m_page.sortedRuns();
    // An event changes a run in place: the same rows in the same order only redraw.
    bool same = rows.size() == m_rows.size();
    // The size test comes first and stops the loop before it starts, so m_rows[i] is always in
    // range. Three runs becoming four, or two runs trading places under a Duration sort, both end
    // in a reset.
    for (qsizetype i = 0; same && i < rows.size(); ++i)
        same = rows[i].id == m_rows[i].id;
    if (!same) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    // Both lists now hold the same ids at the same positions. If one run out of fifty has a new
    // p95, only its row is copied and redrawn, and the selection stays. No roles are named in the
    // signal, because a new status changes text, symbol and tint together.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i] == m_rows[i])
            continue;
        m_rows[i] = rows[i];
        Q_EMIT dataChanged(index(int(i), 0), index(int(i), int(columns().size()) - 1));
    }
}

int LoadRunTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int LoadRunTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns().size());
}

const LoadTestRun *LoadRunTableModel::runAt(int row) const
{
    // Valid until m_rows next changes, like the pointer from projectAt().
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

QVariant LoadRunTableModel::data(const QModelIndex &index, int role) const
{
    const LoadTestRun *run = index.isValid() ? runAt(index.row()) : nullptr;
    if (!run)
        return {};
    if (role == TestingRoles::Id)
        return run->id.key();
    const int column = index.column();
    if (role == Qt::DisplayRole) {
        switch (column) {
        case Started:
            return LoadTesting::dateText(run->startedAt);
        case Status:
            return Outside(titleCased(run->status, u'_')).row();
        case Kind:
            return run->kindWord();
        case Result:
            return run->summary();
        case P95:
            return Fmt::duration(run->p95LatencyMs);
        case PeakRps:
            return LoadTesting::wholeNumber(run->maxRps);
        case Duration:
            // The current time is passed in along with the run, so the text is worked out afresh
            // whenever the cell is read.
            return run->durationText(m_now());
        }
        return {};
    }
    if (column == Status) {
        // The run's status badge: its symbol and word on a capsule of its colour.
        if (role == TestingRoles::Capsule)
            return true;
        if (role == TestingRoles::Tint)
            return int(RunStatus::color(run->status.wire()));
        if (role == Qt::DecorationRole)
            return RunStatus::symbol(run->status.wire());
    }
    // A run without failures falls through to the empty answer and has no tint of its own.
    if (column == Result && role == TestingRoles::Tint && run->hasFailures())
        return int(NamedColor::Red);
    if (role == TestingRoles::Secondary)
        return column == P95 || column == PeakRps || column == Duration;
    if (role == TestingRoles::Monospaced)
        return column != Status && column != Kind;
    return {};
}

QVariant LoadRunTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= columns().size())
        return {};
    return columns()[section].header;
}

void LoadRunTableModel::sort(int column, Qt::SortOrder order)
{
    if (column == Started)
        m_page.setRunSort({ LoadProjectModel::RunSortKey::Started, order });
    else if (column == Duration)
        m_page.setRunSort({ LoadProjectModel::RunSortKey::Duration, order });
}

int LoadRunTableModel::sortColumn() const
{
    // Any key other than Duration is shown as Started, so the header always has a column to mark.
    return m_page.runSort().key == LoadProjectModel::RunSortKey::Duration ? Duration : Started;
}

} // namespace Pelorin

#include "moc_LoadTestingTables.cpp"
