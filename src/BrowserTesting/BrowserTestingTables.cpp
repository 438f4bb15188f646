/*
 * Turns project, run and result records into table cells, one column and one role at a time. A
 * change signal from the page model makes a table fetch its rows again; data() then finds the
 * record behind an index and answers the asked role, or returns an empty variant where the column
 * has nothing for it. What moves with time is not kept in the rows: a project's active run and the
 * current time are asked for inside data(). Colors leave as the int value of NamedColor, and an
 * "Id" role carries the record's key, by which the view finds it again.
 */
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

// Compares the word as received, case and all. "project" and a word we do not know both end at
// Secondary, so a new mode still gets a tint.
NamedColor browserModeTint(const Outside &mode)
{
    if (mode == u"built-in")
        return NamedColor::Blue;
    if (mode == u"scaffold")
        return NamedColor::Orange;
    return NamedColor::Secondary;
}

// A run's or a result's status, as a tinted capsule.
QVariant statusCell(const Outside &status, int role)
{
    if (role == Qt::DisplayRole)
        return titleCased(status, u'_');
    // The color comes from the wire text, not from the title-cased label above, so a change to the
    // label's wording cannot change the color.
    if (role == TestingRoles::Tint)
        return int(RunStatus::color(status.wire()));
    if (role == TestingRoles::Capsule)
        return true;
    return {};
}

} // namespace

// ---- projects ----

BrowserProjectTable::BrowserProjectTable(
    BrowserTestingModel &page, std::function<QDateTime()> now, QObject *parent)
    : TestingRowsTable(
        { tr("Project"), tr("App URL"), tr("Mode"), tr("Runners"), tr("Status"), tr("Updated") }, parent)
    , m_page(page)
    , m_now(std::move(now))
{
    // The list can hold the three signals because they share one signature. Active runs belong
    // here because the Status column is drawn from them, though they change no project.
    for (auto signal : { &BrowserTestingModel::projectsChanged, &BrowserTestingModel::filterChanged,
             &BrowserTestingModel::activeRunsChanged })
        connect(&page, signal, this, &BrowserProjectTable::rebuild);
    // The connections only catch later changes; this call brings in what the page already holds.
    rebuild();
}

void BrowserProjectTable::rebuild()
{
    setRows(m_page.visible());
}

// Mode, Runners and Status give nothing, which tells the view's header handler to put its arrow
// back where it was.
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

// Shows tests done, not tests passed: 3 passed and 1 failed of 10 reads "4/10". A missing count
// adds 0. A run that has not reported a total reads "Running", while a total of 0 reads "0/0".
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
    // Not empty even for a project without a known runner, since runners() then gives both kinds.
    // Repeats are kept there, so a label can appear twice here.
    QStringList labels;
    for (BrowserRunnerKind kind : project.runners())
        labels.append(BrowserLabels::of(kind));
    return labels.join(u", ");
}

QVariant BrowserProjectTable::data(const QModelIndex &index, int role) const
{
    const BrowserTestProject *p = rowAt(index);
    if (!p)
        return {};
    // Answered before the column is looked at, so each cell of a row gives the same key. The view
    // relies on this when it reads the id from whichever cell was clicked.
    if (role == TestingRoles::Id)
        return p->id.key();
    const std::optional<BrowserTestRun> active = m_page.activeRun(*p);
    switch (index.column()) {
    case Project:
        if (role == Qt::DisplayRole)
            return p->name.row();
        // A missing and an empty description are treated alike: both fall through to the empty
        // variant, so no blank second line is offered.
        if (role == TestingRoles::Detail && p->description && !p->description->isEmpty())
            return p->description->row();
        if (role == TestingRoles::Pinned)
            return p->isPinned;
        if (role == TestingRoles::Archived)
            return p->archived;
        break;
    case AppUrl:
        if (role == Qt::DisplayRole)
            return p->appUrl.row();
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
        // Busy, Tint and Faint all follow from the one optional: with an active run the cell is
        // busy, accented and not faint; without one it is faint and has no tint.
        if (role == TestingRoles::Busy)
            return active.has_value();
        if (role == TestingRoles::Tint && active)
            return int(NamedColor::Accent);
        if (role == TestingRoles::Faint)
            return !active;
        break;
    case Updated:
        // Falls back from updatedAt to createdAt in the same order as updatedSortKey(). The age is
        // measured against the injected clock at the moment of asking.
        if (role == Qt::DisplayRole)
            return Fmt::relative(p->updatedAt ? p->updatedAt : p->createdAt, m_now());
        if (role == TestingRoles::Tint)
            return int(NamedColor::Secondary);
        break;
    }
    return {};
}

// ---- runs ----

BrowserRunsTable::BrowserRunsTable(BrowserProjectModel &page, std::function<QDateTime()> now, QObject *parent)
    : TestingSortedTable(
        { tr("Started"), tr("Status"), tr("Test"), tr("Runner"), tr("Passed"), tr("Duration") },
        BrowserProjectModel::RunSort::Started, Qt::DescendingOrder,
        [&page](
            BrowserProjectModel::RunSort sort, Qt::SortOrder order) { return page.sortedRuns(sort, order); },
        parent)
    , m_now(std::move(now))
{
    // The sort function given to the base holds a plain reference to the page, so the page must
    // outlive this table; the connection alone would end by itself.
    connect(&page, &BrowserProjectModel::runsChanged, this, &BrowserRunsTable::rebuild);
}

std::optional<BrowserProjectModel::RunSort> BrowserRunsTable::sortColumn(int column)
{
    return sortOf(column,
        { { Started, BrowserProjectModel::RunSort::Started },
            { Duration, BrowserProjectModel::RunSort::Duration } });
}

QVariant BrowserRunsTable::data(const QModelIndex &index, int role) const
{
    const BrowserTestRun *r = rowAt(index);
    if (!r)
        return {};
    if (role == TestingRoles::Id)
        return r->id.key();
    switch (index.column()) {
    case Started:
        if (role == Qt::DisplayRole)
            return browserDateTime(r->startedAt);
        break;
    case Status:
        // Hands over all roles, so the label, tint and capsule of a status are the same here and
        // in the results table.
        return statusCell(r->status, role);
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
        // Red needs a reported failure. A run with 7 of 10 passed and no failed count stays
        // untinted, because the missing count is read as 0.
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

// ---- results ----

BrowserResultsTable::BrowserResultsTable(BrowserRunDetailModel &page, QObject *parent)
    : TestingSortedTable(
        { tr("Test"), tr("Status"), tr("Duration"), tr("Error") },
        BrowserRunDetailModel::ResultSort::TestName, Qt::AscendingOrder,
        [&page](BrowserRunDetailModel::ResultSort sort, Qt::SortOrder order) {
            return page.sortedResults(sort, order);
        },
        parent)
{
    connect(&page, &BrowserRunDetailModel::resultsChanged, this, &BrowserResultsTable::rebuild);
}

std::optional<BrowserRunDetailModel::ResultSort> BrowserResultsTable::sortColumn(int column)
{
    // Pairs a column with its sort key. Status and Error have no pair here, so they do not sort.
    return sortOf(column,
        { { Test, BrowserRunDetailModel::ResultSort::TestName },
            { Duration, BrowserRunDetailModel::ResultSort::Duration } });
}

QVariant BrowserResultsTable::data(const QModelIndex &index, int role) const
{
    const BrowserTestResult *r = rowAt(index);
    if (!r)
        return {};
    if (role == TestingRoles::Id)
        return r->id.key();
    switch (index.column()) {
    case Test:
        if (role == Qt::DisplayRole)
            return r->testName.row();
        break;
    case Status:
        return statusCell(r->status, role);
    case Duration:
        // The optional goes in whole, so a missing duration stays distinct from 0 ms here,
        // although durationSortKey() sorts both as 0.
        if (role == Qt::DisplayRole)
            return Fmt::duration(r->durationMs);
        if (role == TestingRoles::Tint)
            return int(NamedColor::Secondary);
        break;
    case Error:
        // A result without an error gets an empty text, which also gives both branches the one
        // type the conditional needs.
        if (role == Qt::DisplayRole)
            return r->errorMessage ? r->errorMessage->row() : ShownText();
        if (role == TestingRoles::Tint)
            return int(NamedColor::Red);
        break;
    }
    return {};
}

} // namespace Pelorin
