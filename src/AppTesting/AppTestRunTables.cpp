/*
 * Feeds three Qt item models from their pages: a run's results, a run's live steps and the table
 * of runs. The results model keeps a sorted and filtered list of positions into the page's
 * results, plus a cache of display texts by position. It rebuilds both when the results, sort or
 * filter change, and patches single rows when one result is appended or replaced. A header click
 * is handed to the page as a new sort, and the rows move once the page signals the change. The
 * runs model takes its rows already sorted from its page and is reset as a whole. Durations of
 * active runs are computed from the clock at each read, so tick() has to announce them.
 */
#include "AppTesting/AppTestRunTables.h"

#include "AppModel/AppModel.h"
#include "AppTesting/AppTestRunsModel.h"
#include "PelorinKit/Fmt.h"
#include "Shared/NamedColor.h"
#include "Shared/OutsideText.h"
#include "Shared/RunStatus.h"

#include <algorithm>

namespace Pelorin {

// ---- results ----

AppTestResultsTableModel::AppTestResultsTableModel(AppTestRunDetailModel &page, QObject *parent)
    : QAbstractTableModel(parent)
    , m_page(page)
{
    // A new sort or filter can move or drop many rows at once, so it takes the same full reset as
    // new results; the two single-result signals below keep the rest of the rows in place.
    connect(&page, &AppTestRunDetailModel::resultsReset, this, &AppTestResultsTableModel::rebuild);
    connect(&page, &AppTestRunDetailModel::sortChanged, this, &AppTestResultsTableModel::rebuild);
    connect(&page, &AppTestRunDetailModel::statusFilterChanged, this, &AppTestResultsTableModel::rebuild);
    connect(&page, &AppTestRunDetailModel::resultAppended, this, &AppTestResultsTableModel::appended);
    connect(&page, &AppTestRunDetailModel::resultReplaced, this, &AppTestResultsTableModel::replaced);
    // Picks up results the page already held before the signals were connected.
    rebuild();
}

int AppTestResultsTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: by Qt's convention a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int AppTestResultsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Counts the steps whose status is exactly "passed"; a step with another status adds to the total
// alone. Four passed of six steps read "4/6", and a result without steps reads "0/0".
QString AppTestResultsTableModel::stepsText(const AppTestResult &result)
{
    const auto passed = std::count_if(result.steps.begin(), result.steps.end(),
        [](const AppTestStepResult &step) { return step.status == u"passed"; });
    return QString::number(passed) + u'/' + QString::number(result.steps.size());
}

QVariant AppTestResultsTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    // A view's row is not a position in the page's results: m_rows translates one to the other.
    // With m_rows {4, 0}, row 0 shows result 4.
    const AppTestResult &result = m_page.results().at(m_rows[index.row()]);
    switch (role) {
    case IdRole:
        return result.id.wire();
    case StatusRole:
        return result.status.wire();
    case FlakyRole:
        // An invalid QVariant stands for "not flaky", so a delegate can test the value's validity
        // instead of comparing counts.
        return result.flakyCount >= 1 ? QVariant(result.flakyCount) : QVariant();
    case Qt::ToolTipRole:
        if (index.column() == StatusColumn && result.flakyCount >= 1)
            return tr("Flaky: %1 flips").arg(result.flakyCount);
        return {};
    case Qt::DisplayRole:
        switch (index.column()) {
        case StatusColumn:
            // The capsule titles what it is handed: a status of the runner's own, its bounded start.
            return Outside(result.status).row();
        case ScenarioColumn:
            // The text cache is indexed by the result's position, not by the view's row, so
            // sorting does not disturb it.
            return m_shown.value(m_rows[index.row()]).name;
        case StepsColumn:
            return stepsText(result);
        case TimeColumn:
            return Fmt::duration(result.durationMs);
        }
        return {};
    case Qt::UserRole: // the second line of the Scenario cell
        if (index.column() == ScenarioColumn && result.viewport)
            return m_shown.value(m_rows[index.row()]).viewport;
        return {};
    default:
        return {};
    }
}

QVariant AppTestResultsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case StatusColumn:
        return tr("Status");
    case ScenarioColumn:
        return tr("Scenario");
    case StepsColumn:
        return tr("Steps");
    case TimeColumn:
        return tr("Time");
    }
    return {};
}

// Changes no row itself: it passes the sort to the page, whose sortChanged signal leads to
// rebuild(). The Steps column has no sort key, so a request for it, or for column -1, leaves the
// current order alone.
void AppTestResultsTableModel::sort(int column, Qt::SortOrder order)
{
    AppTestResultSort sort { AppTestResultSort::Column::Status, order };
    if (column == ScenarioColumn)
        sort.column = AppTestResultSort::Column::Scenario;
    else if (column == TimeColumn)
        sort.column = AppTestResultSort::Column::Time;
    else if (column != StatusColumn)
        return;
    m_page.setSort(sort);
}

// Together with rowOf() this lets a caller keep hold of a result by its id, since row numbers
// shift with every sort, filter or insert. A row out of range, -1 included, gives an empty string.
QString AppTestResultsTableModel::idAt(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_page.results().at(m_rows[row]).id.wire();
}

// Searches the shown rows one by one; a result the filter hides gives -1, just like an unknown id.
int AppTestResultsTableModel::rowOf(const QString &id) const
{
    const QList<AppTestResult> &results = m_page.results();
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (results[m_rows[row]].id.wire() == id)
            return int(row);
    }
    return -1;
}

AppTestResultsTableModel::Shown AppTestResultsTableModel::shownOf(const AppTestResult &result)
{
    return { result.scenarioName.row(), result.viewport ? result.viewport->row() : ShownText() };
}

void AppTestResultsTableModel::makeShown(qsizetype index)
{
    const QList<AppTestResult> &results = m_page.results();
    // Grows the cache to match the page's results, so a result just appended has a slot to be
    // written to.
    if (m_shown.size() < results.size())
        m_shown.resize(results.size());
    m_shown[index] = shownOf(results.at(index));
}

// Views drop their selection and current index on a model reset, so a caller that wants them kept
// has to find the row again by id.
void AppTestResultsTableModel::rebuild()
{
    beginResetModel();
    const QList<AppTestResult> &results = m_page.results();
    m_shown.clear();
    m_shown.reserve(results.size());
    // Hidden results are cached too, which keeps position i in m_shown the same as position i in
    // the results.
    for (const AppTestResult &result : results)
        m_shown.append(shownOf(result));
    m_rows.clear();
    // Positions are gathered in ascending order and sorted stably, so rows the sort does not tell
    // apart stay in the order of the results.
    for (qsizetype i = 0; i < results.size(); ++i) {
        if (AppTestRunDetailModel::keeps(m_page.statusFilter(), results[i]))
            m_rows.append(i);
    }
    const AppTestResultSort &sort = m_page.sort();
    std::stable_sort(m_rows.begin(), m_rows.end(),
        [&](qsizetype a, qsizetype b) { return sort.before(results[a], a, results[b], b); });
    endResetModel();
}

// Binary search for the row where the result belongs. It needs m_rows to be sorted by the page's
// current sort, and the result's own position must not be in m_rows, or the answer would count its
// old place.
qsizetype AppTestResultsTableModel::placeOf(qsizetype index) const
{
    const QList<AppTestResult> &results = m_page.results();
    const AppTestResultSort &sort = m_page.sort();
    const auto at = std::partition_point(m_rows.begin(), m_rows.end(),
        [&](qsizetype row) { return sort.before(results[row], row, results[index], index); });
    return at - m_rows.begin();
}

void AppTestResultsTableModel::appended(qsizetype index)
{
    // The text is cached before the filter is asked, so the cache covers a hidden result as well.
    makeShown(index);
    if (!AppTestRunDetailModel::keeps(m_page.statusFilter(), m_page.results().at(index)))
        return;
    const qsizetype row = placeOf(index);
    beginInsertRows({}, int(row), int(row));
    m_rows.insert(row, index);
    endInsertRows();
}

// A replaced result may have a new status or sort key, so there are four outcomes: it enters the
// rows, leaves them, stays where it is or moves.
void AppTestResultsTableModel::replaced(qsizetype index)
{
    makeShown(index);
    const qsizetype from = m_rows.indexOf(index);
    const bool kept = AppTestRunDetailModel::keeps(m_page.statusFilter(), m_page.results().at(index));
    // The result was hidden until now; if the filter keeps its new state it is inserted like a new
    // one.
    if (from < 0) {
        if (kept)
            appended(index);
        return;
    }
    if (!kept) {
        beginRemoveRows({}, int(from), int(from));
        m_rows.removeAt(from);
        endRemoveRows();
        return;
    }
    // Its place among the other rows: they stay sorted without it.
    m_rows.removeAt(from);
    // Counted in the list without the row, so this is also its final row after the move. With rows
    // A B C D and B now sorting after C, from is 1 and to is 2.
    const qsizetype to = placeOf(index);
    // Put back at once, because views must still see the old order when beginMoveRows() announces
    // the move.
    m_rows.insert(from, index);
    if (to == from) {
        Q_EMIT dataChanged(this->index(int(from), 0), this->index(int(from), ColumnCount - 1));
        return;
    }
    // Qt counts the destination in the rows as they are before the move, so a move down needs one
    // more: from 1 to 2 is announced as 3, "before D". A destination of from or from + 1 is
    // refused by Qt, which is why the unmoved case returned above.
    beginMoveRows({}, int(from), int(from), {}, int(to > from ? to + 1 : to));
    m_rows.removeAt(from);
    m_rows.insert(to, index);
    endMoveRows();
    // A move tells views that the row has a new place, not that its contents changed, so the cells
    // are announced separately.
    Q_EMIT dataChanged(this->index(int(to), 0), this->index(int(to), ColumnCount - 1));
}

// ---- live steps ----

AppTestLiveStepsModel::AppTestLiveStepsModel(AppTestRunDetailModel &page, QObject *parent)
    : QAbstractListModel(parent)
    , m_page(page)
    , m_count(page.liveSteps().size())
{
    // The row count is kept in m_count and updated between the begin and end calls, so rowCount()
    // still gives the old number while views are told of the coming insert.
    connect(&page, &AppTestRunDetailModel::liveStepInserted, this, [this](qsizetype row) {
        beginInsertRows({}, int(row), int(row));
        m_count = m_page.liveSteps().size();
        endInsertRows();
    });
    connect(&page, &AppTestRunDetailModel::liveStepReplaced, this,
        [this](qsizetype row) { Q_EMIT dataChanged(index(int(row)), index(int(row))); });
}

int AppTestLiveStepsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_count);
}

QVariant AppTestLiveStepsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_count)
        return {};
    const LiveStep &step = m_page.liveSteps().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // A step without a description is shown by its action.
        return (step.description.isEmpty() ? step.action : step.description).row();
    case StatusRole:
        return step.status.wire();
    case DetailRole:
        // stepIndex counts from zero and the text from one: index 0 reads "step 1".
        return OutsideText::sentence(QStringLiteral("%1 \u00B7 step %2 \u00B7 %3"), step.scenarioName,
            step.stepIndex + 1, step.action);
    case ErrorRole:
        return step.error ? QVariant(step.error->row()) : QVariant();
    default:
        return {};
    }
}

// ---- runs ----

AppTestRunsTableModel::AppTestRunsTableModel(AppTestRunsModel &page, QObject *parent)
    : QAbstractTableModel(parent)
    , m_page(page)
{
    connect(&page, &AppTestRunsModel::runsChanged, this, &AppTestRunsTableModel::rebuild);
    connect(&page, &AppTestRunsModel::sortChanged, this, &AppTestRunsTableModel::rebuild);
    rebuild();
}

void AppTestRunsTableModel::rebuild()
{
    beginResetModel();
    // Holds the runs themselves, in the page's order, so a row number indexes m_rows directly,
    // with no positions to translate as in the results table.
    m_rows = m_page.sortedRuns();
    endResetModel();
}

int AppTestRunsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int AppTestRunsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

namespace {

// A running run counts the scenarios it has finished: 1 passed of 12 planned is 100 %, not 8 %.
std::optional<double> shownPassRate(const AppTestRun &run, bool active)
{
    if (!active)
        return run.passRate();
    // A progress that names only the passed has failed none so far.
    if (!run.scenariosPassed)
        return std::nullopt;
    // A missing failed count is taken as zero. Three passed and one failed give 3 / 4 = 0.75,
    // however many scenarios are still to run.
    const qint64 over = *run.scenariosPassed + run.scenariosFailed.value_or(0);
    // With nothing finished there is no rate, and no division by zero.
    if (over < 1)
        return std::nullopt;
    return double(*run.scenariosPassed) / double(over);
}

} // namespace

QVariant AppTestRunsTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const AppTestRun &run = m_rows[index.row()];
    const bool active = RunStatus::isActive(run.status.wire());
    switch (role) {
    case IdRole:
        return run.id.wire();
    case StatusRole:
        return run.status.wire();
    case DryRunRole:
        return run.isDryRun;
    case NotesRole:
        return run.notes && !run.notes->isEmpty() ? QVariant(run.notes->row()) : QVariant();
    case PhaseRole:
        return active && run.phaseDetail ? QVariant(run.phaseDetail->row()) : QVariant();
    case FailedRole:
        // An empty optional compares less than any number, so a missing count fails the test and
        // is never dereferenced.
        return run.scenariosFailed >= 1 ? QVariant(*run.scenariosFailed) : QVariant();
    case PassRateRole:
        // Keeps "no rate" apart from a rate of zero: the first is an invalid QVariant, the second
        // a valid 0.0.
        return shownPassRate(run, active)
            .transform([](double rate) { return QVariant(rate); })
            .value_or(QVariant());
    case PassRateTintRole: {
        const std::optional<double> rate = shownPassRate(run, active);
        // An active run gets no tint, as its rate can still go up or down with each scenario.
        if (active || !rate)
            return {};
        // Both limits are inclusive: 0.9 is green, 0.89 and 0.6 are orange, 0.59 is red.
        return int(*rate >= 0.9 ? NamedColor::Green : *rate >= 0.6 ? NamedColor::Orange : NamedColor::Red);
    }
    case Qt::ToolTipRole:
        if (index.column() == StatusColumn && run.notes && !run.notes->isEmpty())
            return run.notes->toolTip();
        return {};
    case Qt::DisplayRole:
        switch (index.column()) {
        case StatusColumn:
            return Outside(run.status).row();
        case StartedColumn:
            return AppTestRunsModel::startedText(run);
        case EnvironmentColumn:
            return run.environment.row();
        case ScenariosColumn:
            return QString(AppTestRecords::countText(run.scenariosPassed) + u'/'
                + AppTestRecords::countText(run.scenariosTotal));
        case PassRateColumn:
            return Fmt::percent(shownPassRate(run, active));
        case DurationColumn: {
            const QDateTime now = m_page.app().clock().now();
            // A finished run shows its effective duration. An active one shows the time since it
            // started, read from the app's clock at each call, or a dash while it has no start
            // time.
            if (!active)
                return Fmt::duration(run.effectiveDurationMs(now));
            if (!run.startedAt)
                return QStringLiteral("\u2014");
            return Fmt::duration(double(run.startedAt->msecsTo(now)));
        }
        case TriggerColumn:
            // A parent run takes precedence over the run's own trigger text.
            return run.parentRunId ? QStringLiteral("Rerun") : run.trigger();
        }
        return {};
    default:
        return {};
    }
}

QVariant AppTestRunsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles { QStringLiteral("Status"), QStringLiteral("Started"),
        QStringLiteral("Environment"), QStringLiteral("Scenarios"), QStringLiteral("Pass Rate"),
        QStringLiteral("Duration"), QStringLiteral("Trigger") };
    // The titles stand in column order, so a new column needs its title at the same place; a
    // section out of range gives an empty string.
    return titles.value(section);
}

// The reverse of the map in sort(), for showing the page's sort in the header. A number that
// matches no sort column falls back to Started. The two have to be changed together.
int AppTestRunsTableModel::columnOf(int sortColumn)
{
    using Sort = AppTestRunsModel::SortColumn;
    switch (Sort(sortColumn)) {
    case Sort::Status:
        return StatusColumn;
    case Sort::Started:
        return StartedColumn;
    case Sort::Environment:
        return EnvironmentColumn;
    case Sort::Scenarios:
        return ScenariosColumn;
    case Sort::Duration:
        return DurationColumn;
    case Sort::Trigger:
        return TriggerColumn;
    }
    return StartedColumn;
}

void AppTestRunsTableModel::sort(int column, Qt::SortOrder order)
{
    using Sort = AppTestRunsModel::SortColumn;
    static const QHash<int, Sort> columns { { StatusColumn, Sort::Status }, { StartedColumn, Sort::Started },
        { EnvironmentColumn, Sort::Environment }, { ScenariosColumn, Sort::Scenarios },
        { DurationColumn, Sort::Duration }, { TriggerColumn, Sort::Trigger } };
    // Pass Rate has no sort column, so a click on it leaves the page's sort as it is.
    if (!columns.contains(column))
        return;
    m_page.setSort({ columns.value(column), order });
}

QString AppTestRunsTableModel::idAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].id.wire() : QString();
}

int AppTestRunsTableModel::rowOf(const QString &id) const
{
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].id.wire() == id)
            return int(row);
    }
    return -1;
}

// Meant to be called regularly while runs are active: it makes views read the Duration cell of
// each active run again. No stored value changes, and rows of finished runs are not repainted.
void AppTestRunsTableModel::tick()
{
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (RunStatus::isActive(m_rows[row].status.wire()))
            Q_EMIT dataChanged(index(int(row), DurationColumn), index(int(row), DurationColumn));
    }
}

} // namespace Pelorin

#include "moc_AppTestRunTables.cpp"
