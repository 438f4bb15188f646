#include "BrowserTesting/BrowserTestingTables.h"

#include "PelorinKit/Fmt.h"
#include "Shared/NamedColor.h"
#include "Shared/RunStatus.h"
#include "Shared/TitleCase.h"

#include <QLocale>

namespace Pelorin {

namespace {

QString browserDateTime(const std::optional<QDateTime> &date)
{
    return date ? QLocale().toString(date->toLocalTime(), QLocale::ShortFormat) : QStringLiteral("—");
}

NamedColor browserModeTint(const QString &mode)
{
    if (mode == u"built-in")
        return NamedColor::Blue;
    if (mode == u"scaffold")
        return NamedColor::Orange;
    return NamedColor::Secondary;
}

} // namespace

// ---- projects ----

BrowserProjectTable::BrowserProjectTable(
    BrowserTestingModel &page, std::function<QDateTime()> now, QObject *parent)
    : BrowserTableBase(parent)
    , m_page(page)
    , m_now(std::move(now))
{
    for (auto signal : { &BrowserTestingModel::projectsChanged, &BrowserTestingModel::filterChanged,
             &BrowserTestingModel::activeRunsChanged })
        connect(&page, signal, this, &BrowserProjectTable::rebuild);
    rebuild();
}

void BrowserProjectTable::rebuild()
{
    replaceRows(m_rows, m_page.visible(), ColumnCount);
}

const BrowserTestProject *BrowserProjectTable::project(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

std::optional<BrowserTestingModel::SortColumn> BrowserProjectTable::sortColumn(int column)
{
    switch (column) {
    case Project:
        return BrowserTestingModel::SortColumn::Name;
    case AppUrl:
        return BrowserTestingModel::SortColumn::AppUrl;
    case Updated:
        return BrowserTestingModel::SortColumn::Updated;
    default:
        return std::nullopt;
    }
}

QString BrowserProjectTable::statusText(const std::optional<BrowserTestRun> &run)
{
    if (!run)
        return tr("Idle");
    if (!run->totalTests)
        return tr("Running");
    return QString::number(run->passedTests.value_or(0) + run->failedTests.value_or(0)) + u'/'
        + QString::number(*run->totalTests);
}

QString BrowserProjectTable::runnersText(const BrowserTestProject &project)
{
    QStringList labels;
    for (BrowserRunnerKind kind : project.runners())
        labels.append(BrowserLabels::of(kind));
    return labels.join(u", ");
}

int BrowserProjectTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int BrowserProjectTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BrowserProjectTable::data(const QModelIndex &index, int role) const
{
    const BrowserTestProject *p = project(index.row());
    if (!p || index.column() < 0 || index.column() >= ColumnCount)
        return {};
    if (role == TestingRoles::Id)
        return p->id;
    const std::optional<BrowserTestRun> active = m_page.activeRun(*p);
    switch (index.column()) {
    case Project:
        if (role == Qt::DisplayRole)
            return p->name;
        if (role == TestingRoles::Detail && p->description && !p->description->isEmpty())
            return *p->description;
        if (role == TestingRoles::Pinned)
            return p->isPinned;
        if (role == TestingRoles::Archived)
            return p->archived;
        break;
    case AppUrl:
        if (role == Qt::DisplayRole)
            return p->appUrl;
        if (role == TestingRoles::Tint)
            return int(NamedColor::Secondary);
        break;
    case Mode:
        if (role == Qt::DisplayRole)
            return BrowserLabels::mode(p->mode);
        if (role == TestingRoles::Tint)
            return int(browserModeTint(p->mode));
        if (role == TestingRoles::Capsule)
            return true;
        break;
    case Runners:
        if (role == Qt::DisplayRole)
            return runnersText(*p);
        if (role == TestingRoles::Tint)
            return int(NamedColor::Secondary);
        break;
    case Status:
        if (role == Qt::DisplayRole)
            return statusText(active);
        if (role == TestingRoles::Busy)
            return active.has_value();
        if (role == TestingRoles::Tint && active)
            return int(NamedColor::Accent);
        if (role == TestingRoles::Faint)
            return !active;
        break;
    case Updated:
        if (role == Qt::DisplayRole)
            return Fmt::relative(p->updatedAt ? p->updatedAt : p->createdAt, m_now());
        if (role == TestingRoles::Tint)
            return int(NamedColor::Secondary);
        break;
    }
    return {};
}

QVariant BrowserProjectTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const titles[] = { "Project", "App URL", "Mode", "Runners", "Status", "Updated" };
    return section >= 0 && section < ColumnCount ? tr(titles[section]) : QVariant();
}

// ---- runs ----

BrowserRunsTable::BrowserRunsTable(BrowserProjectModel &page, std::function<QDateTime()> now, QObject *parent)
    : BrowserTableBase(parent)
    , m_page(page)
    , m_now(std::move(now))
{
    connect(&page, &BrowserProjectModel::runsChanged, this, &BrowserRunsTable::rebuild);
    rebuild();
}

void BrowserRunsTable::setSort(BrowserProjectModel::RunSort sort, Qt::SortOrder order)
{
    m_sort = sort;
    m_order = order;
    rebuild();
}

std::optional<BrowserProjectModel::RunSort> BrowserRunsTable::sortColumn(int column)
{
    if (column == Started)
        return BrowserProjectModel::RunSort::Started;
    if (column == Duration)
        return BrowserProjectModel::RunSort::Duration;
    return std::nullopt;
}

void BrowserRunsTable::rebuild()
{
    replaceRows(m_rows, m_page.sortedRuns(m_sort, m_order), ColumnCount);
}

const BrowserTestRun *BrowserRunsTable::run(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

int BrowserRunsTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int BrowserRunsTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BrowserRunsTable::data(const QModelIndex &index, int role) const
{
    const BrowserTestRun *r = run(index.row());
    if (!r || index.column() < 0 || index.column() >= ColumnCount)
        return {};
    if (role == TestingRoles::Id)
        return r->id;
    switch (index.column()) {
    case Started:
        if (role == Qt::DisplayRole)
            return browserDateTime(r->startedAt);
        break;
    case Status:
        if (role == Qt::DisplayRole)
            return titleCased(r->status, u'_');
        if (role == TestingRoles::Tint)
            return int(RunStatus::color(r->status));
        if (role == TestingRoles::Capsule)
            return true;
        break;
    case Test:
        if (role == Qt::DisplayRole)
            return r->kindLabel();
        if (role == TestingRoles::Sparkle)
            return r->aiGenerated;
        break;
    case Runner:
        if (role == Qt::DisplayRole)
            return BrowserLabels::runner(r->runner);
        if (role == TestingRoles::Tint)
            return int(NamedColor::Secondary);
        break;
    case Passed:
        if (role == Qt::DisplayRole)
            return r->resultLabel();
        if (role == TestingRoles::Tint && r->failedTests.value_or(0) >= 1)
            return int(NamedColor::Red);
        break;
    case Duration:
        if (role == Qt::DisplayRole)
            return BrowserProjectModel::durationText(*r, m_now());
        if (role == TestingRoles::Tint)
            return int(NamedColor::Secondary);
        break;
    }
    return {};
}

QVariant BrowserRunsTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const titles[] = { "Started", "Status", "Test", "Runner", "Passed", "Duration" };
    return section >= 0 && section < ColumnCount ? tr(titles[section]) : QVariant();
}

// ---- results ----

BrowserResultsTable::BrowserResultsTable(BrowserRunDetailModel &page, QObject *parent)
    : BrowserTableBase(parent)
    , m_page(page)
{
    connect(&page, &BrowserRunDetailModel::resultsChanged, this, &BrowserResultsTable::rebuild);
    rebuild();
}

void BrowserResultsTable::setSort(BrowserRunDetailModel::ResultSort sort, Qt::SortOrder order)
{
    m_sort = sort;
    m_order = order;
    rebuild();
}

std::optional<BrowserRunDetailModel::ResultSort> BrowserResultsTable::sortColumn(int column)
{
    if (column == Test)
        return BrowserRunDetailModel::ResultSort::TestName;
    if (column == Duration)
        return BrowserRunDetailModel::ResultSort::Duration;
    return std::nullopt;
}

void BrowserResultsTable::rebuild()
{
    replaceRows(m_rows, m_page.sortedResults(m_sort, m_order), ColumnCount);
}

const BrowserTestResult *BrowserResultsTable::result(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

int BrowserResultsTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int BrowserResultsTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BrowserResultsTable::data(const QModelIndex &index, int role) const
{
    const BrowserTestResult *r = result(index.row());
    if (!r || index.column() < 0 || index.column() >= ColumnCount)
        return {};
    if (role == TestingRoles::Id)
        return r->id;
    switch (index.column()) {
    case Test:
        if (role == Qt::DisplayRole)
            return r->testName;
        break;
    case Status:
        if (role == Qt::DisplayRole)
            return titleCased(r->status, u'_');
        if (role == TestingRoles::Tint)
            return int(RunStatus::color(r->status));
        if (role == TestingRoles::Capsule)
            return true;
        break;
    case Duration:
        if (role == Qt::DisplayRole)
            return Fmt::duration(r->durationMs);
        if (role == TestingRoles::Tint)
            return int(NamedColor::Secondary);
        break;
    case Error:
        if (role == Qt::DisplayRole)
            return r->errorMessage.value_or(QString());
        if (role == TestingRoles::Tint)
            return int(NamedColor::Red);
        break;
    }
    return {};
}

QVariant BrowserResultsTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const titles[] = { "Test", "Status", "Duration", "Error" };
    return section >= 0 && section < ColumnCount ? tr(titles[section]) : QVariant();
}

} // namespace Pelorin
