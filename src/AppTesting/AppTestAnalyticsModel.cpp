#include "AppTesting/AppTestAnalyticsModel.h"

#include "AppTesting/AppTestCoverageRows.h"
#include "AppTesting/AppTestRequests.h"
#include "PelorinKit/Fmt.h"
#include "Shared/AllOf.h"
#include "Shared/CsvCells.h"
#include "TestingKit/TestingDownload.h"
#include "TestingKit/TestingRules.h"

#include <QPointer>
#include <QUuid>
#include <algorithm>

namespace Pelorin {

namespace {

UrlPath analyticsPath(const QString &kind, const QString &projectId = {})
{
    QStringList segments { QStringLiteral("app-testing"), QStringLiteral("analytics"), kind };
    if (!projectId.isNull())
        segments.append(projectId);
    return UrlPath::segments(segments);
}

QList<AppTestAnalyticsModel::TrendPoint> trendOf(const JSONValue &reply)
{
    QList<AppTestAnalyticsModel::TrendPoint> points;
    for (const JSONValue &element : reply["sparkline"].elements()) {
        const std::optional<QDateTime> date = element["startedAt"].date();
        const std::optional<double> rate = element["passRate"].doubleValue();
        if (!date || !rate)
            continue;
        points.append(
            { element["runId"].string().value_or(QUuid::createUuid().toString(QUuid::WithoutBraces)), *date,
                *rate });
    }
    return points;
}

QList<TestingHeatmapDay> heatmapOf(const JSONValue &reply)
{
    QList<TestingHeatmapDay> days;
    for (const JSONValue &element : reply["heatmap"].elements()) {
        const std::optional<QDateTime> date = AppTestDay::parse(element["date"].string());
        if (!date)
            continue;
        days.append({ *date, element["count"].intValue().value_or(0), element["passRate"].doubleValue() });
    }
    return days;
}

QList<AppTestFlakiness> flakinessOf(const JSONValue &reply)
{
    QList<AppTestFlakiness> rows;
    for (const JSONValue &element : reply["flakiness"].elements()) {
        AppTestFlakiness row = AppTestFlakiness::fromJSON(element);
        if (row.score > 0)
            rows.append(std::move(row));
    }
    return rows;
}

} // namespace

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
    m_lifetime.cancel();
}

void AppTestAnalyticsModel::clearError()
{
    m_retry.clear();
    if (!m_error)
        return;
    m_error.reset();
    Q_EMIT errorChanged();
}

void AppTestAnalyticsModel::retry()
{
    RetryAction again = m_retry;
    clearError();
    again.run();
}

void AppTestAnalyticsModel::fail(const QString &message, RetryAction::Action again)
{
    m_error = message;
    m_retry.set(std::move(again));
    Q_EMIT errorChanged();
}

std::optional<AppTestProject> AppTestAnalyticsModel::selectedProject() const
{
    for (const AppTestProject &project : m_projects) {
        if (m_projectId && project.id == *m_projectId)
            return project;
    }
    return std::nullopt;
}

void AppTestAnalyticsModel::setProjectId(std::optional<QString> id)
{
    if (m_projectId == id)
        return;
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
    if (m_flakySort.order == Qt::AscendingOrder)
        std::stable_sort(rows.begin(), rows.end(), key);
    else
        std::stable_sort(rows.begin(), rows.end(), [&](const auto &a, const auto &b) { return key(b, a); });
    return rows;
}

void AppTestAnalyticsModel::setFlakySort(FlakySort sort)
{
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
        if (!latest || project.lastTestedSortKey() > latest->lastTestedSortKey())
            latest = &project;
    }
    return latest ? std::optional(latest->id) : std::nullopt;
}

NamedColor AppTestAnalyticsModel::pointColor(double rate)
{
    return rate >= 0.9 ? NamedColor::Green : rate >= 0.6 ? NamedColor::Orange : NamedColor::Red;
}

NamedColor AppTestAnalyticsModel::scoreTint(double score)
{
    return score > 0.3 ? NamedColor::Red : score > 0.1 ? NamedColor::Orange : NamedColor::Green;
}

void AppTestAnalyticsModel::start()
{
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
    std::vector<CallMaker<JSONValue, RunnerError>> calls;
    calls.push_back([runner](CancellationToken cancel) {
        return AppTestRequests::get(runner, analyticsPath(QStringLiteral("summary")), cancel);
    });
    calls.push_back([runner](CancellationToken cancel) {
        return AppTestRequests::get(
            runner, UrlPath::segments({ QStringLiteral("app-testing"), QStringLiteral("projects") }), cancel);
    });
    auto outcomes = co_await allOf(std::move(calls), m_lifetime.token(), 1);
    if (!self)
        co_return;
    for (const auto &outcome : outcomes) {
        if (!outcome) {
            m_state = AppTestRequests::failedLoad(outcome.error());
            if (m_state.isFailed())
                fail(m_state.message, [this] { return refreshAll(); });
            Q_EMIT loadStateChanged();
            co_return;
        }
    }
    m_summary = *outcomes[0];
    m_projects.clear();
    for (const JSONValue &element : (*outcomes[1])["projects"].elements())
        m_projects.append(AppTestProject::fromJSON(element));
    m_state = LoadState::loaded();
    Q_EMIT loadStateChanged();
    Q_EMIT changed();
    if (!m_projectId)
        setProjectId(m_initialProjectId ? m_initialProjectId : latestTested(m_projects));
}

QCoro::Task<> AppTestAnalyticsModel::loadProject(CancellationToken cancel)
{
    QPointer self(this);
    if (!m_projectId)
        co_return;
    const QString project = *m_projectId;
    m_coverage.reset();
    m_coverageState = LoadState::idle();
    m_coverageLoad.cancel();
    Q_EMIT coverageChanged();
    const WFRunnerLink runner = m_runner;
    std::vector<CallMaker<JSONValue, RunnerError>> calls;
    for (const char *kind : { "sparklines", "heatmap", "flakiness" }) {
        calls.push_back([runner, path = analyticsPath(QString::fromLatin1(kind), project)](
                            CancellationToken cancel) { return AppTestRequests::get(runner, path, cancel); });
    }
    auto outcomes = co_await allOf(std::move(calls), std::move(cancel));
    if (!self || m_projectId != project)
        co_return;
    const JSONValue none;
    m_trend = trendOf(outcomes[0] ? *outcomes[0] : none);
    m_heatmap = heatmapOf(outcomes[1] ? *outcomes[1] : none);
    m_flakiness = flakinessOf(outcomes[2] ? *outcomes[2] : none);
    Q_EMIT changed();
    if (std::ranges::none_of(outcomes, [](const auto &outcome) { return outcome.has_value(); }))
        fail(QStringLiteral("Couldn't load analytics for this project. Check that the runner is running."),
            [this] { return refreshAll(); });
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

QCoro::Task<> AppTestAnalyticsModel::fetchCoverage(QString projectId, CancellationToken cancel)
{
    QPointer self(this);
    m_coverageState = LoadState::loading();
    Q_EMIT coverageChanged();
    const auto reply = co_await AppTestRequests::get(
        m_runner, analyticsPath(QStringLiteral("coverage"), projectId), cancel);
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
    const auto again = [this] { return exportCSV(); };
    if (!bytes) {
        fail(TestingText::failure(bytes.error()), again);
        co_return;
    }
    if (!m_files.save)
        co_return;
    const auto written
        = m_files.save(CsvCells::neutralised(*bytes), QStringLiteral("app-testing-analytics.csv"));
    if (!self)
        co_return;
    if (!written)
        fail(written.error(), again);
    else if (*written)
        m_toast.show(QStringLiteral("CSV saved"));
}

// ---- the flakiness table ----

AppTestFlakinessTableModel::AppTestFlakinessTableModel(AppTestAnalyticsModel &page, QObject *parent)
    : QAbstractTableModel(parent)
    , m_page(page)
    , m_rows(page.sortedFlakiness())
{
    connect(&page, &AppTestAnalyticsModel::changed, this, &AppTestFlakinessTableModel::reload);
}

void AppTestFlakinessTableModel::reload()
{
    QList<AppTestFlakiness> rows = m_page.sortedFlakiness();
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = std::move(rows);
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
    if (const auto key = sortKey(column))
        m_page.setFlakySort({ *key, order });
}

QVariant AppTestFlakinessTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const titles[] = { "Scenario", "Score", "Runs", "Pass / Fail", "Flips" };
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section]) : QVariant();
}

QVariant AppTestFlakinessTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const AppTestFlakiness &row = m_rows[index.row()];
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
        return row.scenarioName;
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
