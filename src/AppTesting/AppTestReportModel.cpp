/*
 * Asks for a test run and its results side by side, then for the trend of the run's project, and
 * turns them into figures, file contents and error states. load() passes fetch() to m_load;
 * fetch() publishes whatever could be read and goes on to the trend only when run and results both
 * loaded. Coverage has a loader and state of its own, so it leaves the report's load alone. Failed
 * exports and shares meet in failAction(), which stores the message with the action that
 * retryAction() repeats. After a co_await the coroutines check a QPointer before touching members,
 * since the model may be gone.
 */
#include "AppTesting/AppTestReportModel.h"

#include "AppTesting/AppTestCoverageRows.h"
#include "AppTesting/AppTestRequests.h"
#include "Runner/RunnerClient.h"
#include "Shared/AllOf.h"
#include "Shared/CsvCells.h"
#include "Shared/Outside.h"
#include "TestingKit/TestingDownload.h"
#include "TestingKit/TestingRules.h"

#include <QCoroFuture>
#include <QHash>
#include <QPointer>
#include <QtConcurrentRun>
#include <cmath>

namespace Pelorin {

namespace {

// The order here is the order of the rows in priorityBreakdown(), and a priority outside this list
// is counted in no row.
const QStringList priorities { QStringLiteral("critical"), QStringLiteral("high"), QStringLiteral("medium"),
    QStringLiteral("low") };

// A missing, NaN or infinite duration gives an empty cell. Others lose their fraction toward zero,
// so 1234.9 becomes 1234.
QString durationCell(const std::optional<double> &ms)
{
    if (!ms || !std::isfinite(*ms))
        return {};
    return QString::number(saturatingInt64(std::trunc(*ms)));
}

// The results, read on a worker thread: thousands of them would hold the window for a while.
// The call's own value is a placeholder; the list goes to `out`.
QCoro::Task<std::expected<void, RunnerError>> fetchResults(
    WFRunnerLink runner, UrlPath path, CancellationToken cancel, std::shared_ptr<QList<AppTestResult>> out)
{
    HttpRequest request { .path = std::move(path) };
    request.cancel = std::move(cancel);
    auto bytes = co_await WFRunner::sendRaw(runner, std::move(request));
    if (!bytes)
        co_return std::unexpected(bytes.error());
    // Named: see Gcc12Coroutines.h.
    // An unreadable reply fails: an empty report would read as a run without results.
    QFuture<std::expected<void, RunnerError>> decoded
        = QtConcurrent::run([out, body = std::move(*bytes)]() -> std::expected<void, RunnerError> {
              // This body runs on a pool thread and touches only its captures. The shared pointer
              // keeps the list alive even if the waiting coroutine is destroyed, and the caller
              // may read the list only once this task has ended.
              auto list = RunnerClient::decodeBody<AppTestResultList>(body);
              if (!list)
                  return std::unexpected(list.error());
              *out = std::move(list->items);
              return {};
          });
    co_return co_await decoded;
}

} // namespace

AppTestReportModel::AppTestReportModel(WFRunnerLink runner, Clock &clock, QString runId,
    std::optional<Outside> title, AppTestFiles files, QObject *parent)
    : QObject(parent)
    , m_runner(runner)
    , m_runId(std::move(runId))
    , m_title(std::move(title))
    , m_files(std::move(files))
    , m_toast(clock)
{ }

AppTestReportModel::~AppTestReportModel()
{
    m_lifetime.cancel();
}

void AppTestReportModel::clearActionError()
{
    // The stored action is dropped even when no message is showing; the signal is sent only when
    // one was.
    m_retry.clear();
    if (!m_actionError)
        return;
    m_actionError.reset();
    Q_EMIT actionErrorChanged();
}

void AppTestReportModel::retryAction()
{
    // Copied first, because clearActionError() empties m_retry. Clearing before the run also means
    // that a second failure sets its own message and isn't wiped afterwards.
    RetryAction again = m_retry;
    clearActionError();
    again.run();
}

void AppTestReportModel::failAction(const ShownText &message, RetryAction::Action again)
{
    // Message and retry are both in place before the signal, so a listener never sees one without
    // the other. A newer failure replaces an older one.
    m_actionError = message;
    m_retry.set(std::move(again));
    Q_EMIT actionErrorChanged();
}

void AppTestReportModel::setLoadState(LoadState state)
{
    // An equal state is silent, so starting a load while one is already loading sends no second
    // signal.
    if (m_state == state)
        return;
    m_state = std::move(state);
    Q_EMIT loadStateChanged();
}

// ---- derived ----

QString AppTestReportModel::grade(const AppTestRun &run)
{
    return TestingGrade::letter(run.passRate());
}

QList<AppTestResult> AppTestReportModel::failures() const
{
    QList<AppTestResult> failed;
    for (const qsizetype at : failureIndexes())
        failed.append(m_results.at(at));
    return failed;
}

QList<qsizetype> AppTestReportModel::failureIndexes() const
{
    QList<qsizetype> failed;
    for (qsizetype at = 0; at < m_results.size(); ++at) {
        // Anything but "passed" counts, so the statuses passed, skipped, failed give the indexes 1
        // and 2.
        if (m_results.at(at).status != u"passed")
            failed.append(at);
    }
    return failed;
}

// Joins results to the plan by scenario name and counts results, not scenarios: with "login"
// planned as high and run twice, once passed, the high row reads 1 of 2.
QList<AppTestReportModel::PriorityRow> AppTestReportModel::priorityBreakdown(
    const AppTestRun &run, const QList<AppTestResult> &results)
{
    QHash<QString, Outside> planned;
    for (const AppTestPlannedScenario &scenario : run.plannedScenarios) {
        // The first plan entry of a name wins; a later one with another priority is ignored.
        if (!planned.contains(scenario.name.wire()))
            planned.insert(scenario.name.wire(), scenario.priority);
    }
    QList<PriorityRow> rows;
    for (const QString &priority : priorities)
        rows.append({ priority });
    // One pass over the results, which may be thousands.
    const Outside medium(QStringLiteral("medium"));
    for (const AppTestResult &result : results) {
        const auto found = planned.constFind(result.scenarioName.wire());
        // A result whose scenario isn't in the plan counts as medium.
        const Outside &priority = found == planned.cend() ? medium : *found;
        for (PriorityRow &row : rows) {
            if (priority != QStringView(row.priority))
                continue;
            ++row.total;
            if (result.status == u"passed")
                ++row.passed;
            break;
        }
    }
    // Rows that go out have a total of at least 1; without results the list is empty.
    rows.removeIf([](const PriorityRow &row) { return row.total == 0; });
    return rows;
}

QByteArray AppTestReportModel::resultsCSV(const QList<AppTestResult> &results)
{
    QStringList lines { QStringLiteral("scenario,status,viewport,durationMs,retries,error") };
    for (const AppTestResult &result : results) {
        // The cells must keep the order of the heading line above. With no results that heading is
        // the whole file.
        const QStringList cells { CsvCells::quoted(result.scenarioName.wire()),
            CsvCells::field(result.status.wire()),
            CsvCells::quoted(result.viewport.value_or(Outside()).wire()), durationCell(result.durationMs),
            QString::number(result.retryCount),
            CsvCells::quoted(result.errorMessage.value_or(Outside()).wire()) };
        lines.append(cells.join(u','));
    }
    return lines.join(u'\n').toUtf8();
}

namespace {

// A run id comes from links too: a "/" in it must not pick a folder.
QString namePart(const QString &runId)
{
    // A shorter id is used whole. For example, "ab/cd12345" gives "ab-cd123", and ids that share
    // their first eight characters give the same file name.
    return runId.left(8).replace(u'/', u'-');
}

} // namespace

QString AppTestReportModel::markdownFileName() const
{
    return u"app-test-report-" + namePart(m_runId) + u".md";
}

QString AppTestReportModel::csvFileName() const
{
    return u"app-test-" + namePart(m_runId) + u".csv";
}

// ---- loads ----

UrlPath AppTestReportModel::runPath(const QStringList &tail) const
{
    // With the tail "results" the segments are app-testing, runs, the run id and results; without
    // a tail they name the run itself.
    return UrlPath::segments(
        QStringList { QStringLiteral("app-testing"), QStringLiteral("runs"), m_runId } + tail);
}

void AppTestReportModel::refresh()
{
    detach(load());
}

QCoro::Task<> AppTestReportModel::load()
{
    co_await m_load.run([this](CancellationToken cancel) { return fetch(std::move(cancel)); });
}

QCoro::Task<> AppTestReportModel::fetch(CancellationToken cancel)
{
    // Lives in the coroutine's frame and turns null when the model is deleted, which can happen
    // during any co_await below.
    QPointer self(this);
    setLoadState(LoadState::loading());
    const WFRunnerLink runner = m_runner;
    // Results are read into a list of their own, so m_results keeps what is shown until the new
    // ones are accepted.
    auto results = std::make_shared<QList<AppTestResult>>();
    // QCoro tasks start when they are called, so both requests are under way before the first
    // co_await.
    auto runTask = AppTestRequests::get<AppTestRunReply>(runner, runPath(), cancel, m_runId);
    auto resultsTask = fetchResults(runner, runPath({ QStringLiteral("results") }), cancel, results);
    const auto runReply = co_await std::move(runTask);
    const auto resultsRead = co_await std::move(resultsTask);
    // Stops when the model is gone or this load was cancelled. The token is this frame's own copy,
    // so reading it needs no living model.
    if (!self || cancel.isCancelled())
        co_return;
    // Each of the two is taken when it reads, whatever the other does; one that doesn't is named.
    std::expected<AppTestRun, LoadState> run = AppTestRequests::runOf(runReply);
    LoadState resultsFailure = resultsRead ? LoadState() : AppTestRequests::failedLoad(resultsRead.error());
    // Results that decoded can still fail here: their number is checked against the run, and a
    // returned state keeps them from replacing m_results.
    if (resultsRead && run)
        if (auto missing = AppTestRequests::missingResults(*run, results->size()))
            resultsFailure = *missing;
    if (resultsRead && !resultsFailure.isFailed()) {
        m_results = std::move(*results);
        // Never set back to false: results read once stay on show when a later load fails.
        m_resultsRead = true;
    }
    // Moving empties the run inside the expected but not its has-value state, so the tests of run
    // below still hold. Fields must be read from m_run from here on.
    if (run)
        m_run = std::move(*run);
    const LoadState state = AppTestRequests::runAndResultsLoad(run, resultsFailure, m_run || m_resultsRead);
    setLoadState(state);
    Q_EMIT changed();
    if (!run || state.kind != LoadState::Kind::Loaded)
        co_return;

    // A run that names no project has no trend to ask for.
    if (m_run->projectId.isEmpty()) {
        // Otherwise the trend of a run loaded earlier would stay beside this one.
        m_sparkline.clear();
        Q_EMIT changed();
        co_return;
    }
    UrlPath trendPath = UrlPath::segments({ QStringLiteral("app-testing"), QStringLiteral("analytics"),
        QStringLiteral("sparklines"), m_run->projectId.wire() });
    const auto list = co_await AppTestRequests::get<AppTestTrend>(runner, std::move(trendPath), cancel);
    if (!self || cancel.isCancelled())
        co_return;
    // A project the runner has no trend for (404) shows none. A failed trend, or one of the wrong
    // shape, keeps the one shown and the report says so; a refused session is the gate's to tell.
    const bool none = !list && list.error().isServer() && list.error().status() == 404;
    if (!none && !list) {
        if (!list.error().isUnauthorized())
            setLoadState(AppTestRequests::failedLoad(list.error()));
        co_return;
    }
    QList<double> values;
    // After a 404 there is no list, so values stays empty and the assignment below clears the
    // trend.
    if (list) {
        for (const ListedTrendPoint &listed : list->items) {
            // Entries without a point are skipped: three entries with one empty give two values.
            if (listed.point)
                values.append(listed.point->passRate);
        }
    }
    m_sparkline = std::move(values);
    Q_EMIT changed();
}

QCoro::Task<> AppTestReportModel::loadCoverage(QString projectId)
{
    // Named: see Gcc12Coroutines.h.
    const auto fetch
        = [this, projectId](CancellationToken cancel) { return fetchCoverage(projectId, std::move(cancel)); };
    co_await m_coverageLoad.run(fetch);
}

QCoro::Task<> AppTestReportModel::fetchCoverage(QString projectId, CancellationToken cancel)
{
    QPointer self(this);
    // Only the state changes here; coverage read earlier stays in m_coverage while the new request
    // runs.
    m_coverageState = LoadState::loading();
    Q_EMIT coverageChanged();
    UrlPath path = UrlPath::segments({ QStringLiteral("app-testing"), QStringLiteral("analytics"),
        QStringLiteral("coverage"), projectId });
    const auto reply = co_await AppTestRequests::get<AppTestCoverageReply>(m_runner, std::move(path), cancel);
    if (!self || cancel.isCancelled())
        co_return;
    AppTestCoverageRows::take(reply, m_coverage, m_coverageState);
    Q_EMIT coverageChanged();
}

// ---- exports ----

void AppTestReportModel::saved(
    const std::expected<bool, QString> &written, const ShownText &toast, RetryAction::Action again)
{
    // Three outcomes: an error is shown with its retry, true brings the toast, and false ends
    // without either.
    if (!written)
        failAction(Outside(written.error()).shown(), std::move(again)); // the system's words
    else if (*written)
        m_toast.show(toast);
}

QCoro::Task<> AppTestReportModel::exportMarkdown()
{
    QPointer self(this);
    UrlPath path = runPath({ QStringLiteral("report"), QStringLiteral("markdown") });
    const auto bytes = co_await TestingDownload::data(m_runner, std::move(path));
    if (!self)
        co_return;
    // Used for a failed download and a failed save alike, so a retry after a failed save downloads
    // the report again.
    const auto again = [this] { return exportMarkdown(); };
    if (!bytes) {
        failAction(AppTestRequests::failureText(bytes.error()), again);
        co_return;
    }
    if (m_files.save)
        saved(
            m_files.save(*bytes, markdownFileName()), ShownText::ours(QStringLiteral("Report saved")), again);
}

void AppTestReportModel::exportCSV()
{
    // Needs no request: it writes m_results as they stand, and a retry builds the CSV again from
    // the results held by then.
    if (m_files.save)
        saved(m_files.save(resultsCSV(m_results), csvFileName()),
            ShownText::ours(QStringLiteral("CSV saved")), RetryAction::now([this] { exportCSV(); }));
}

QCoro::Task<> AppTestReportModel::share()
{
    QPointer self(this);
    UrlPath path = runPath({ QStringLiteral("report"), QStringLiteral("share-token") });
    const auto reply = co_await AppTestRequests::get<AppTestShareToken>(m_runner, std::move(path), {});
    if (!self)
        co_return;
    // The helper gets the clipboard function and the toast, so success needs nothing more here; a
    // returned text means failure.
    if (const std::optional<ShownText> failure = appTestCopyShareToken(reply, m_files, m_toast)) {
        failAction(*failure, [this] { return share(); });
    }
}

} // namespace Pelorin
