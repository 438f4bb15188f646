/*
 * Fetches analytics replies from the runner, turns them into chart points, grid days and table
 * rows, and signals the page when they change. Loading runs in two stages: the summary and the
 * project list come first, and a list that reads may pick a project, whose own three requests then
 * start through setProjectId(). Coroutines that use members after a wait test a QPointer first,
 * since the model may be gone by then. Failures are kept apart, one for the export and one for
 * each stage, and error() chooses between them. The table model at the end holds its own sorted
 * copy of the flaky scenarios and rereads it on changed().
 */
#include "AppTesting/AppTestAnalyticsModel.h"

#include "AppTesting/AppTestCoverageRows.h"
#include "AppTesting/AppTestRequests.h"
#include "Charts/StaleFigures.h"
#include "PelorinKit/Fmt.h"
#include "Runner/RunnerClient.h"
#include "Shared/AllOf.h"
#include "Shared/CsvCells.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"
#include "TestingKit/TestingDownload.h"
#include "TestingKit/TestingRules.h"

#include <QPointer>
#include <QUuid>
#include <algorithm>

namespace Pelorin {

namespace {

// A null project id leaves the path at its kind, as for "summary" and "export"; an id adds one
// more segment, so "heatmap" with "p1" gives app-testing/analytics/heatmap/p1.
UrlPath analyticsPath(const QString &kind, const QString &projectId = {})
{
    QStringList segments { QStringLiteral("app-testing"), QStringLiteral("analytics"), kind };
    if (!projectId.isNull())
        segments.append(projectId);
    return UrlPath::segments(segments);
}

UrlPath projectsListPath()
{
    return UrlPath::segments({ QStringLiteral("app-testing"), QStringLiteral("projects") });
}

// The chart's points: one without a date to stand at is left out.
std::expected<QList<AppTestAnalyticsModel::TrendPoint>, RunnerError> trendOf(const AppTestTrend &trend)
{
    // No error is ever returned here. The expected type is needed by loadProject(), which puts
    // this call in a conditional beside an unexpected, and the two must have a common type.
    QList<AppTestAnalyticsModel::TrendPoint> points;
    for (const ListedTrendPoint &listed : trend.items) {
        // Past this test both optionals hold a value, which the dereferences below rely on.
        if (!listed.point || !listed.point->startedAt)
            continue;
        const AppTestTrendPoint &point = *listed.point;
        // A point without its run only keys its place in the chart.
        points.append(
            { point.runId ? point.runId->wire() : QUuid::createUuid().toString(QUuid::WithoutBraces),
                *point.startedAt, point.passRate });
    }
    return points;
}

// The grid's days: one without a day to stand at is left out. Days of which none has a date are no
// activity to show as "none": they fail to read.
std::expected<QList<TestingHeatmapDay>, RunnerError> heatmapOf(const AppTestActivity &activity)
{
    QList<TestingHeatmapDay> days;
    for (const ListedActivityDay &listed : activity.items) {
        if (listed.day)
            days.append({ listed.day->date, listed.day->count, listed.day->passRate });
    }
    // all_of is true of an empty list, so isEmpty() has to be asked first: a reply with no items
    // is a project without activity, not a failure. One undated day of two leaves the other to
    // show; two of two is an error.
    if (!activity.items.isEmpty() && std::ranges::all_of(activity.items, [](const ListedActivityDay &listed) {
            return listed.undated;
        }))
        return std::unexpected(RunnerError::unreadable());
    return days;
}

QList<AppTestFlakiness> flakinessOf(AppTestFlakinessList list)
{
    // The list came by value, so it is cut in place and its items moved out. The rows left keep
    // the reply's order, which later settles ties in sortedFlakiness().
    list.items.removeIf([](const AppTestFlakiness &row) { return row.score <= 0; });
    return std::move(list.items);
}

// The failure of parts of a load: the first error, then which parts keep an earlier load's
// figures and which couldn't be loaded at all; empty when nothing failed.
ShownText partsFailure(const std::optional<RunnerError> &first, const QStringList &stale, qsizetype parts,
    const QStringList &unread)
{
    // The callers set `first` along with the first part they name, so without it both lists are
    // empty too.
    if (!first)
        return {};
    // The parts are named from our own table.
    return OutsideText::lines({ AppTestRequests::failureText(*first),
        ShownText::ours(StaleFigures::text(stale, parts)), ShownText::ours(StaleFigures::unread(unread)) });
}

} // namespace

// Nothing is requested yet: that waits for start(). The initial id is only kept aside, and
// m_projectId stays empty until a project list has been read.
AppTestAnalyticsModel::AppTestAnalyticsModel(WFRunnerLink runner, Clock &clock,
    std::optional<QString> initialProjectId, AppTestFiles files, QObject *parent)
    : QObject(parent)
    , m_runner(runner)
    , m_initialProjectId(std::move(initialProjectId))
    , m_files(std::move(files))
    , m_toast(clock)
{ }

AppTestAnalyticsModel::~AppTestAnalyticsModel()
{
    // The summary stage's requests carry this token, not the one their TaskRunner hands over,
    // which start() and refresh() ignore.
    m_lifetime.cancel();
}

std::optional<ShownText> AppTestAnalyticsModel::error() const
{
    // An export failure hides the loads' failures while it stands, though setLoadFailure() goes on
    // updating them underneath.
    if (m_error)
        return m_error;
    ShownText loads = OutsideText::lines({ m_summaryFailure, m_projectFailure });
    return loads.isEmpty() ? std::nullopt : std::optional(std::move(loads));
}

void AppTestAnalyticsModel::clearError()
{
    // Dropped even when no message is up, so an old action can't be run later.
    m_retry.clear();
    if (!m_error && m_summaryFailure.isEmpty() && m_projectFailure.isEmpty())
        return;
    m_error.reset();
    m_summaryFailure = {};
    m_projectFailure = {};
    Q_EMIT errorChanged();
}

void AppTestAnalyticsModel::retry()
{
    // The failed export again, else the loads that failed.
    const bool loads = !m_error;
    // The action and the kind of failure are both taken before clearError() empties them. Read
    // afterwards, m_error would be unset and a failed export would be retried as a refresh.
    RetryAction again = m_retry;
    clearError();
    if (loads)
        refresh();
    else
        again.run();
}

// `failure` is m_summaryFailure or m_projectFailure itself, changed in place. An empty text takes
// that failure down, and an unchanged one sends no signal.
void AppTestAnalyticsModel::setLoadFailure(ShownText &failure, ShownText text)
{
    if (failure == text)
        return;
    failure = std::move(text);
    Q_EMIT errorChanged();
}

void AppTestAnalyticsModel::fail(const ShownText &message, RetryAction::Action again)
{
    m_error = message;
    m_retry.set(std::move(again));
    Q_EMIT errorChanged();
}

// Empty also when the selected id is not in the list, as can happen with an id from the route.
// Archived projects are found like the others.
std::optional<AppTestProject> AppTestAnalyticsModel::selectedProject() const
{
    for (const AppTestProject &project : m_projects) {
        if (m_projectId && project.id.wire() == *m_projectId)
            return project;
    }
    return std::nullopt;
}

void AppTestAnalyticsModel::setProjectId(std::optional<QString> id)
{
    // Choosing the same project again does not reload it; refresh() does that.
    if (m_projectId == id)
        return;
    // Set before the task starts, because loadProject() reads the project from here. With no id
    // that load returns at once.
    m_projectId = std::move(id);
    Q_EMIT changed();
    m_projectTask.start([this](CancellationToken cancel) { return loadProject(cancel); });
}

QList<AppTestFlakiness> AppTestAnalyticsModel::sortedFlakiness() const
{
    QList<AppTestFlakiness> rows = m_flakiness;
    const auto key = [this](const AppTestFlakiness &a, const AppTestFlakiness &b) {
        switch (m_flakySort.column) {
        case FlakyColumn::Scenario:
            return a.scenarioName < b.scenarioName;
        case FlakyColumn::Score:
            return a.score < b.score;
        case FlakyColumn::Runs:
            return a.totalRuns < b.totalRuns;
        case FlakyColumn::Flips:
            return a.flipCount < b.flipCount;
        }
        return false;
    };
    // Descending swaps the arguments instead of negating the result or reversing the list, so
    // equal rows keep the reply's order both ways. Scores A 0.4, B 0.2, C 0.4 give B, A, C
    // ascending and A, C, B descending; a reversed list would put C before A.
    if (m_flakySort.order == Qt::AscendingOrder)
        std::stable_sort(rows.begin(), rows.end(), key);
    else
        std::stable_sort(rows.begin(), rows.end(), [&](const auto &a, const auto &b) { return key(b, a); });
    return rows;
}

void AppTestAnalyticsModel::setFlakySort(FlakySort sort)
{
    // The table calls this on each header change, so a repeated sort must not set off another
    // round of changed().
    if (m_flakySort == sort)
        return;
    m_flakySort = sort;
    Q_EMIT changed();
}

std::optional<QString> AppTestAnalyticsModel::latestTested(const QList<AppTestProject> &projects)
{
    const AppTestProject *latest = nullptr;
    for (const AppTestProject &project : projects) {
        if (project.archived)
            continue;
        // Strictly later, so of projects tested on Monday, Wednesday and Wednesday the second is
        // taken, whatever an archived one has. With none left to choose from, the result is empty.
        if (!latest || project.lastTestedSortKey() > latest->lastTestedSortKey())
            latest = &project;
    }
    return latest ? std::optional(latest->id.wire()) : std::nullopt;
}

NamedColor AppTestAnalyticsModel::pointColor(double rate)
{
    // Rates are fractions and the bounds belong to the better colour: 0.9 is green, 0.89 orange,
    // 0.6 orange, 0.59 red.
    return rate >= 0.9 ? NamedColor::Green : rate >= 0.6 ? NamedColor::Orange : NamedColor::Red;
}

NamedColor AppTestAnalyticsModel::scoreTint(double score)
{
    // Here the bounds belong to the milder colour, as a high score is the bad end: exactly 0.3 is
    // orange and exactly 0.1 green.
    return score > 0.3 ? NamedColor::Red : score > 0.1 ? NamedColor::Orange : NamedColor::Green;
}

void AppTestAnalyticsModel::start()
{
    // The view calls this at each showing; later calls keep what is loaded.
    if (m_started)
        return;
    m_started = true;
    m_summaryTask.start([this](CancellationToken) { return loadSummary(); });
}

void AppTestAnalyticsModel::refresh()
{
    m_summaryTask.start([this](CancellationToken) { return refreshAll(); });
}

QCoro::Task<> AppTestAnalyticsModel::refreshAll()
{
    QPointer self(this);
    // Tells whether the selection moved while the summary loaded. From none to "p1",
    // setProjectId() has already started that load, and starting it again would repeat the
    // requests; still "p1" means its figures are reloaded here.
    const std::optional<QString> before = m_projectId;
    co_await loadSummary();
    // A project the summary picked is already loading.
    if (self && m_projectId == before)
        m_projectTask.start([this](CancellationToken cancel) { return loadProject(cancel); });
}

QCoro::Task<> AppTestAnalyticsModel::loadSummary()
{
    QPointer self(this);
    m_state = LoadState::loading();
    Q_EMIT loadStateChanged();
    const WFRunnerLink runner = m_runner;
    const CancellationToken lifetime = m_lifetime.token();
    // QCoro tasks start when called, so both requests are under way before the first co_await.
    // Awaiting each call directly would send the second only after the first had answered.
    auto summaryTask
        = AppTestRequests::get<AppTestSummary>(runner, analyticsPath(QStringLiteral("summary")), lifetime);
    auto projectsTask = AppTestRequests::get<AppTestProjectList>(runner, projectsListPath(), lifetime);
    auto summary = co_await std::move(summaryTask);
    auto projects = co_await std::move(projectsTask);
    if (!self)
        co_return;
    // Each of the two is kept when it reads, whatever the other does.
    if (summary) {
        m_summary = std::move(*summary);
        m_summaryRead = true;
    }
    if (projects) {
        m_projects = std::move(projects->items);
        m_projectsRead = true;
    }
    std::optional<RunnerError> first;
    QStringList stale, unread;
    // Decides how a failed part is named. The flags above are set only by a success, which returns
    // at once here, so for a failure `before` speaks of an earlier load: a summary that never read
    // is unread, one that read last time is stale. A cancelled request counts as neither.
    const auto name = [&](const auto &read, bool before, const QString &part) {
        if (read || WFRunner::isCancellation(read.error()))
            return;
        if (!first)
            first = read.error();
        (before ? stale : unread).append(part);
    };
    name(summary, m_summaryRead, QStringLiteral("the summary"));
    name(projects, m_projectsRead, QStringLiteral("the project list"));
    // Idle is what remains when a request was cancelled and no other error came.
    m_state = summary && projects ? LoadState::loaded()
        : first                   ? LoadState::failed(AppTestRequests::failureText(*first))
                                  : LoadState::idle();
    setLoadFailure(m_summaryFailure, partsFailure(first, stale, 2, unread));
    Q_EMIT loadStateChanged();
    Q_EMIT changed();
    // Comes last, as it signals and starts the second stage. The route's id is used without
    // looking for it in the list. This holds at every summary load with nothing selected, not just
    // the first.
    if (projects && !m_projectId)
        setProjectId(m_initialProjectId ? m_initialProjectId : latestTested(m_projects));
}

QCoro::Task<> AppTestAnalyticsModel::loadProject(CancellationToken cancel)
{
    QPointer self(this);
    if (!m_projectId)
        co_return;
    // A copy, because m_projectId may change during the waits below.
    const QString project = *m_projectId;
    // Another project's figures never show under this one's name.
    if (m_partsFor != project) {
        m_partsFor = project;
        // These flags go with the figures dropped here. Left true, a failed first load of this
        // project would be named as keeping earlier figures that no longer exist.
        m_partsRead.fill(false);
        m_unreadParts.fill(false);
        m_trend.clear();
        m_heatmap.clear();
        m_flakiness.clear();
        setLoadFailure(m_projectFailure, {});
        Q_EMIT changed();
    }
    // Coverage goes even when the same project is refreshed. Its running fetch is cancelled as
    // well, or a late reply would fill it in again.
    m_coverage.reset();
    m_coverageState = LoadState::idle();
    m_coverageLoad.cancel();
    Q_EMIT coverageChanged();
    const WFRunnerLink runner = m_runner;
    auto trendTask = AppTestRequests::get<AppTestTrend>(
        runner, analyticsPath(QStringLiteral("sparklines"), project), cancel);
    auto activityTask = AppTestRequests::get<AppTestActivity>(
        runner, analyticsPath(QStringLiteral("heatmap"), project), cancel);
    auto flakinessTask = AppTestRequests::get<AppTestFlakinessList>(
        runner, analyticsPath(QStringLiteral("flakiness"), project), cancel);
    const auto trendRead = co_await std::move(trendTask);
    auto activity = co_await std::move(activityTask);
    auto flakiness = co_await std::move(flakinessTask);
    // True also when the selection was cleared, since an empty optional differs from every string.
    if (!self || m_projectId != project)
        co_return;
    // Each part is taken when it reads; one that doesn't keeps this project's earlier figures, or
    // shows it couldn't load, never "none".
    std::optional<RunnerError> first;
    QStringList stale;
    // Cleared only now that the replies are in, so a part that couldn't load goes on saying so
    // during a refresh.
    m_unreadParts.fill(false);
    // The index is that of Part and partNames(): 0 trend, 1 activity, 2 flakiness. m_partsRead and
    // m_unreadParts share it, so a change of order has to be made in all of them.
    std::array<std::optional<RunnerError>, 3> errors;
    if (auto trend = trendRead ? trendOf(*trendRead) : std::unexpected(trendRead.error()))
        m_trend = std::move(*trend);
    else
        errors[0] = trend.error();
    // A reply that arrives but has no dated day fails in heatmapOf() and is treated like a failed
    // request: m_heatmap stays as it was.
    if (auto heatmap = activity ? heatmapOf(*activity) : std::unexpected(activity.error()))
        m_heatmap = std::move(*heatmap);
    else
        errors[1] = heatmap.error();
    if (flakiness)
        m_flakiness = flakinessOf(std::move(*flakiness));
    else
        errors[2] = flakiness.error();
    for (std::size_t i = 0; i < 3; ++i) {
        if (!errors[i]) {
            m_partsRead[i] = true;
            continue;
        }
        if (WFRunner::isCancellation(*errors[i]))
            continue;
        if (!first)
            first = errors[i];
        // If the trend read earlier and activity never did, and both fail now, the trend is named
        // as stale and activity as unread.
        if (m_partsRead[i])
            stale.append(partNames()[i]);
        else
            m_unreadParts[i] = true;
    }
    QStringList unread;
    for (std::size_t i = 0; i < 3; ++i)
        if (m_unreadParts[i])
            unread.append(partNames()[i]);
    Q_EMIT changed();
    setLoadFailure(m_projectFailure, partsFailure(first, stale, 3, unread));
}

const QStringList &AppTestAnalyticsModel::partNames()
{
    static const QStringList names { QStringLiteral("Pass rate by run"), QStringLiteral("Activity"),
        QStringLiteral("Flakiness") };
    return names;
}

QCoro::Task<> AppTestAnalyticsModel::loadCoverage()
{
    if (!m_projectId)
        co_return;
    // Named: see Gcc12Coroutines.h.
    const auto fetch = [this, project = *m_projectId](
                           CancellationToken cancel) { return fetchCoverage(project, std::move(cancel)); };
    co_await m_coverageLoad.run(fetch);
}

// The id is a parameter by value, so the coroutine owns its copy. It need not compare it with
// m_projectId afterwards, because loadProject() cancels the token instead.
QCoro::Task<> AppTestAnalyticsModel::fetchCoverage(QString projectId, CancellationToken cancel)
{
    QPointer self(this);
    m_coverageState = LoadState::loading();
    Q_EMIT coverageChanged();
    const auto reply = co_await AppTestRequests::get<AppTestCoverageReply>(
        m_runner, analyticsPath(QStringLiteral("coverage"), projectId), cancel);
    // A cancelled fetch leaves the state alone, which by now may belong to a newer fetch.
    if (!self || cancel.isCancelled())
        co_return;
    AppTestCoverageRows::take(reply, m_coverage, m_coverageState);
    Q_EMIT coverageChanged();
}

QCoro::Task<> AppTestAnalyticsModel::exportCSV()
{
    QPointer self(this);
    const auto bytes = co_await TestingDownload::data(m_runner, analyticsPath(QStringLiteral("export")));
    if (!self)
        co_return;
    // Retry calls this for a whole new export, download included, also when only the saving
    // failed.
    const auto again = [this] { return exportCSV(); };
    if (!bytes) {
        fail(AppTestRequests::failureText(bytes.error()), again);
        co_return;
    }
    if (!m_files.save)
        co_return;
    const auto written
        = m_files.save(CsvCells::neutralised(*bytes), QStringLiteral("app-testing-analytics.csv"));
    // Tested again because the page can have gone while save() ran.
    if (!self)
        co_return;
    if (!written)
        fail(Outside(written.error()).shown(), again); // the system's words
    else if (*written)
        m_toast.show(ShownText::ours(QStringLiteral("CSV saved")));
}

// ---- the flakiness table ----

AppTestFlakinessTableModel::AppTestFlakinessTableModel(AppTestAnalyticsModel &page, QObject *parent)
    : QAbstractTableModel(parent)
    , m_page(page)
    , m_rows(page.sortedFlakiness())
{
    makeShown();
    connect(&page, &AppTestAnalyticsModel::changed, this, &AppTestFlakinessTableModel::reload);
}

// Must follow each change of m_rows: data() looks names up by row number without a check of its
// own.
void AppTestFlakinessTableModel::makeShown()
{
    m_names.clear();
    m_names.reserve(m_rows.size());
    for (const AppTestFlakiness &row : m_rows)
        m_names.append(row.scenarioName.row());
}

void AppTestFlakinessTableModel::reload()
{
    QList<AppTestFlakiness> rows = m_page.sortedFlakiness();
    // changed() also fires for the tiles, the picker and the charts. Equal rows skip the reset,
    // which would make the table start over.
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = std::move(rows);
    makeShown();
    endResetModel();
}

int AppTestFlakinessTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int AppTestFlakinessTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

std::optional<AppTestAnalyticsModel::FlakyColumn> AppTestFlakinessTableModel::sortKey(int column)
{
    using Key = AppTestAnalyticsModel::FlakyColumn;
    switch (column) {
    case ScenarioColumn:
        return Key::Scenario;
    case ScoreColumn:
        return Key::Score;
    case RunsColumn:
        return Key::Runs;
    case FlipsColumn:
        return Key::Flips;
    default:
        return std::nullopt;
    }
}

void AppTestFlakinessTableModel::sort(int column, Qt::SortOrder order)
{
    // No row moves here. The page takes the new sort and signals, and reload() then fetches the
    // rows in that order. A column without a key, Pass / Fail, leaves the sort as it is.
    if (const auto key = sortKey(column))
        m_page.setFlakySort({ *key, order });
}

QVariant AppTestFlakinessTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // In the order of enum Column, whose values index it.
    static const char *const titles[] = { "Scenario", "Score", "Runs", "Pass / Fail", "Flips" };
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section]) : QVariant();
}

QVariant AppTestFlakinessTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const AppTestFlakiness &row = m_rows[index.row()];
    // The gauge's roles and the alignment have to be answered before the DisplayRole test below,
    // which turns every other role away.
    if (index.column() == ScoreColumn && role == GaugeRole)
        return row.score;
    if (index.column() == ScoreColumn && role == TintRole)
        return int(AppTestAnalyticsModel::scoreTint(row.score));
    if (role == Qt::TextAlignmentRole && index.column() != ScenarioColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case ScenarioColumn:
        return m_names[index.row()];
    case ScoreColumn:
        return Fmt::percent(row.score);
    case RunsColumn:
        return QString::number(row.totalRuns);
    case PassFailColumn:
        return QString(QString::number(row.passCount) + u" / " + QString::number(row.failCount));
    case FlipsColumn:
        return QString::number(row.flipCount);
    default:
        return {};
    }
}

} // namespace Pelorin
