/*
 * Keeps one test run's page up to date: it reads the run and its results, folds in live events,
 * and carries out the page's actions. Loads and events both write m_run and m_results, and signals
 * tell the view which of them changed. Actions are coroutines that can outlive the page, so each
 * looks at a QPointer after a wait before touching a member. A failed action leaves its message
 * and a retry behind, while a failed load goes into the load state. The notes editor at the end
 * works by itself and reports back through a callback.
 */
#include "AppTesting/AppTestRunDetailModel.h"
#include "Shared/OutsideText.h"

#include "AppModel/AppModel.h"
#include "AppTesting/AppTestRequests.h"
#include "AppTesting/AppTestRunsModel.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/AllOf.h"
#include "Shared/Graphemes.h"
#include "Shared/Outside.h"
#include "Shared/RunStatus.h"
#include "TestingKit/TestingDownload.h"
#include "TestingKit/TestingRules.h"
#include "TestingKit/TestingSort.h"

#include <QCoroFuture>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QtConcurrentRun>
#include <algorithm>

namespace Pelorin {

namespace {

// A created issue: its page, opened, and its number, said.
struct CreatedIssue
{
    // Optional because an answer may name no issue; createIssue() then opens nothing.
    std::optional<QString> issueUrl;
    std::optional<qint64> issueNumber;
    static constexpr FieldTable fields {
        field("issueUrl", &CreatedIssue::issueUrl),
        field("issueNumber", &CreatedIssue::issueNumber),
    };
};

} // namespace

namespace {

// Said by explain() once both of its waits have passed without an explanation.
const QString detailNoExplanation = QStringLiteral(
    "No explanation arrived within a minute. Check that an AI provider is configured in Settings \u2192 AI "
    "Models.");

// Live steps sorted the most advanced first.
bool detailLiveBefore(const LiveStep &a, const LiveStep &b)
{
    // Larger indices come first, so scenario 2 step 1 stands before scenario 1 step 4.
    // putLiveStep() searches with this same order, so the list must never be sorted another way.
    if (a.scenarioIndex != b.scenarioIndex)
        return a.scenarioIndex > b.scenarioIndex;
    return a.stepIndex > b.stepIndex;
}

} // namespace

// ---- sort ----

int AppTestResultSort::compare(const AppTestResult &a, const AppTestResult &b) const
{
    switch (column) {
    case Column::Status:
        return TestingSort::threeWay(a.statusRank(), b.statusRank());
    case Column::Scenario:
        // localeAwareCompare() promises a sign and no particular size, so the number is brought to
        // the same form as the other columns' results.
        return TestingSort::threeWay(a.scenarioName.wire().localeAwareCompare(b.scenarioName.wire()), 0);
    case Column::Time:
        return TestingSort::threeWay(a.durationSortKey(), b.durationSortKey());
    }
    // Reached for a column value outside the enum: everything counts as equal and before() falls
    // back to the incoming order.
    return 0;
}

bool AppTestResultSort::before(
    const AppTestResult &a, qsizetype aIndex, const AppTestResult &b, qsizetype bIndex) const
{
    const int c = compare(a, b);
    // Descending flips the test on the sign and leaves the tie rule below alone. Two results with
    // the same duration therefore keep their incoming order in both directions.
    if (c != 0)
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    // The index makes this a total order: no two rows are equal, so the list doesn't shuffle
    // between reloads that bring the same data.
    return aIndex < bIndex;
}

// ---- model ----

AppTestRunDetailModel::AppTestRunDetailModel(AppModel &app, NavPath &path, QString runId,
    std::optional<Outside> title, std::optional<QString> titleProject, AppTestFiles files, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_path(path)
    , m_runId(std::move(runId))
    , m_title(std::move(title))
    , m_titleProject(std::move(titleProject))
    , m_files(std::move(files))
    , m_toast(app.clock())
{ }

AppTestRunDetailModel::~AppTestRunDetailModel()
{
    // Ends the waits in explain(), which sleep on this token and could otherwise last beyond the
    // page.
    m_lifetime.cancel();
}

void AppTestRunDetailModel::start()
{
    // Hands over the two ways the page gets its data: load() for a full read and handle() for each
    // runner event.
    m_events.start(
        this, m_app.events(), [this] { return load(); },
        [this](RunnerEvent event) { return handle(std::move(event)); });
}

void AppTestRunDetailModel::setSelection(const std::optional<QString> &id)
{
    // The setters return early on an unchanged value, so a view that writes back what it was just
    // told causes no loop of signals.
    if (m_selection == id)
        return;
    m_selection = id;
    Q_EMIT selectionChanged();
}

void AppTestRunDetailModel::setSort(AppTestResultSort sort)
{
    if (m_sort == sort)
        return;
    m_sort = sort;
    Q_EMIT sortChanged();
}

void AppTestRunDetailModel::setStatusFilter(const QString &filter)
{
    if (m_statusFilter == filter)
        return;
    m_statusFilter = filter;
    Q_EMIT statusFilterChanged();
    // The detail follows the list: a result the filter hides leaves it for the first one shown.
    const AppTestResult *selected = selectedResult();
    // With a passed result selected, switching to "failing" moves the selection to the first row
    // that is shown, in the current sort order, or clears it when no row is left. A selected
    // result that the new filter keeps stays selected.
    if (selected && !keeps(m_statusFilter, *selected)) {
        const QList<AppTestResult> shown = filteredResults();
        setSelection(shown.isEmpty() ? std::nullopt : std::optional(shown.first().id.wire()));
    }
}

void AppTestRunDetailModel::clearActionError()
{
    // The retry goes even when no error is showing, so an old action can't be run again later.
    m_retry.clear();
    if (!m_actionError)
        return;
    m_actionError.reset();
    Q_EMIT actionErrorChanged();
}

void AppTestRunDetailModel::retryAction()
{
    // Copied first because clearActionError() empties m_retry. The error is cleared before the
    // action runs, so that a new failure isn't wiped out by the clearing.
    RetryAction again = m_retry;
    clearActionError();
    again.run();
}

void AppTestRunDetailModel::failAction(const ShownText &message, RetryAction::Action again)
{
    // The message and its retry are both stored before the signal, so a listener finds them as a
    // pair. A later failure replaces both.
    m_actionError = message;
    m_retry.set(std::move(again));
    Q_EMIT actionErrorChanged();
}

void AppTestRunDetailModel::clearTextSheet()
{
    if (!m_textSheet)
        return;
    m_textSheet.reset();
    Q_EMIT textSheetChanged();
}

void AppTestRunDetailModel::setLoadState(LoadState state)
{
    if (m_state == state)
        return;
    m_state = std::move(state);
    Q_EMIT loadStateChanged();
}

void AppTestRunDetailModel::setExplaining(const QString &id, bool on)
{
    // Nothing to do when the set already says so: true with the id present, or false with it
    // absent.
    if (on == m_explaining.contains(id))
        return;
    if (on)
        m_explaining.insert(id);
    else
        m_explaining.remove(id);
    Q_EMIT explainingChanged();
}

// ---- derived ----

bool AppTestRunDetailModel::isActive() const
{
    // A run not read yet counts as not active, so callers that need to tell "finished" from
    // "unknown" must test m_run as well.
    return m_run && RunStatus::isActive(m_run->status.wire());
}

std::optional<Outside> AppTestRunDetailModel::title() const
{
    // A run of no project, or of the one the title names, is the route's; of another, it isn't.
    if (m_title && m_run && m_titleProject && !m_run->projectId.isEmpty()
        && m_run->projectId != *m_titleProject)
        return std::nullopt;
    // Before the run is read, or when the route gave no project with the title, there is nothing
    // to contradict the title and it stands.
    return m_title;
}

ShownText AppTestRunDetailModel::pageTitle() const
{
    // The route's title comes first, then the project's name once fetch() has found it, then a
    // fixed text. A title that title() rejects is thus replaced as soon as the project list is
    // read.
    if (const std::optional<Outside> routed = title())
        return routed->shown();
    if (m_project)
        return m_project->name.shown();
    return ShownText::ours(tr("App Test Run"));
}

ShownText AppTestRunDetailModel::subtitle() const
{
    // The run id is the runner's, as it came in the route.
    if (!m_run)
        return Outside(m_runId).shown();
    // The subtitle wraps: a long environment name gets places to break rather than widening the page.
    return OutsideText::sentence(QStringLiteral("%1 \u00B7 %2"), m_run->environment.wrapped(),
        OutsideText::Ours { AppTestRunsModel::startedText(*m_run) });
}

bool AppTestRunDetailModel::showsStop() const
{
    return isActive();
}

bool AppTestRunDetailModel::showsRerun() const
{
    if (!m_run || isActive())
        return false;
    // Either source is enough: the run's own count may be there without the results, and the
    // results may show a failure the count doesn't. failingCount() takes every status other than
    // passed.
    return m_run->scenariosFailed > 0 || failingCount() > 0;
}

std::optional<QUrl> AppTestRunDetailModel::environmentURL() const
{
    if (!m_run || m_run->environmentUrl.isEmpty())
        return std::nullopt;
    const QUrl url(m_run->environmentUrl.wire(), QUrl::StrictMode);
    // Strict parsing still accepts a relative address such as "staging/app", which has no scheme
    // and which a browser couldn't be sent to.
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

const AppTestResult *AppTestRunDetailModel::result(const QString &id) const
{
    for (const AppTestResult &r : m_results) {
        // The pointer leads into m_results, so it must not be kept across a reload or putResult(),
        // either of which may replace or move the records.
        if (r.id.wire() == id)
            return &r;
    }
    return nullptr;
}

const AppTestResult *AppTestRunDetailModel::selectedResult() const
{
    // The selection is an id and not a row, so it survives sorting and reloads. An id that is no
    // longer among the results gives null.
    return m_selection ? result(*m_selection) : nullptr;
}

std::optional<QString> AppTestRunDetailModel::videoFor(const AppTestResult &result) const
{
    if (!m_run)
        return std::nullopt;
    // The map may be keyed by scenario name or by result id; the name is tried first, and the id
    // is looked up only when the name finds nothing.
    if (const auto it = m_run->videoPaths.constFind(result.scenarioName.wire());
        it != m_run->videoPaths.cend())
        return *it;
    if (const auto it = m_run->videoPaths.constFind(result.id.wire()); it != m_run->videoPaths.cend())
        return *it;
    return std::nullopt;
}

bool AppTestRunDetailModel::keeps(const QString &filter, const AppTestResult &result)
{
    if (filter == u"all")
        return true;
    // Failing means anything but passed, so a result with some other status, such as a skipped
    // one, is listed here too. Other filters are compared with the status word for word.
    if (filter == u"failing")
        return result.status != u"passed";
    return result.status == filter;
}

QList<AppTestResult> AppTestRunDetailModel::filteredResults() const
{
    // Positions are sorted instead of the records: before() needs each result's place in m_results
    // to break ties, and moving numbers is cheaper than moving whole results.
    QList<qsizetype> indices;
    for (qsizetype i = 0; i < m_results.size(); ++i) {
        if (keeps(m_statusFilter, m_results[i]))
            indices.append(i);
    }
    std::stable_sort(indices.begin(), indices.end(),
        [this](qsizetype a, qsizetype b) { return m_sort.before(m_results[a], a, m_results[b], b); });
    QList<AppTestResult> rows;
    rows.reserve(indices.size());
    for (qsizetype i : indices)
        rows.append(m_results[i]);
    return rows;
}

qsizetype AppTestRunDetailModel::failingCount() const
{
    return std::count_if(
        m_results.begin(), m_results.end(), [](const AppTestResult &r) { return r.status != u"passed"; });
}

std::optional<AppTestRunDetailModel::EmptyText> AppTestRunDetailModel::emptyText() const
{
    // Nothing is said of results not read, or of a run not read: the failure says it.
    if (!m_run && m_results.isEmpty() && m_state.isFailed())
        return std::nullopt;
    // Failed results are reported in the list itself only while none were ever read. Once a read
    // has succeeded, an empty list is a real answer and the cases below describe it.
    if (!m_resultsRead && m_results.isEmpty() && m_state.isFailed())
        return EmptyText { ShownText::ours(tr("Couldn't load results")),
            QStringLiteral("exclamationmark.triangle"), m_state.message };
    if (!m_results.isEmpty()) {
        for (const AppTestResult &r : m_results) {
            // One row that passes the filter is enough to say nothing, so the scan stops there.
            if (keeps(m_statusFilter, r))
                return std::nullopt;
        }
        // There are results but the filter hides them all, which differs from a run that has none.
        return EmptyText { ShownText::ours(
                               m_statusFilter == u"failing" ? tr("Nothing failing") : tr("Nothing here")),
            QStringLiteral("checkmark.seal"), std::nullopt };
    }
    if (m_run && !isActive()) {
        ShownText text = ShownText::ours(tr("This run produced no scenario results."));
        // The run's own error explains an empty list better than the fixed texts do, so it wins
        // even for a dry run.
        if (m_run->error)
            text = m_run->error->shown();
        else if (m_run->isDryRun)
            text = ShownText::ours(tr("Dry runs don't execute scenarios."));
        return EmptyText { ShownText::ours(tr("No results")), QStringLiteral("tray"), text };
    }
    // The run is active or hasn't been read. Its phase detail is shown when it has one, otherwise
    // a general line.
    return EmptyText { ShownText::ours(tr("Waiting for results")), QStringLiteral("hourglass"),
        m_run && m_run->phaseDetail ? m_run->phaseDetail->shown()
                                    : ShownText::ours(tr("Scenarios appear here as they finish.")) };
}

QString AppTestRunDetailModel::markdownFileName() const
{
    // A run id comes from links too: a "/" in it must not pick a folder.
    return u"app-test-" + m_runId.left(8).replace(u'/', u'-') + u".md";
}

QString AppTestRunDetailModel::playwrightFileName(const QString &scenarioName)
{
    static const QRegularExpression others(QStringLiteral("[^A-Za-z0-9]+"));
    // Each stretch of other characters becomes one dash, so "Log in: admin" gives
    // "Log-in-admin.spec.ts". Letters outside ASCII count as other characters too.
    return QString(scenarioName).replace(others, QStringLiteral("-")) + u".spec.ts";
}

QStringList AppTestRunDetailModel::screenshots(const AppTestResult &result)
{
    QStringList paths;
    const auto add = [&paths](const std::optional<QString> &path) {
        // The same picture can be named by the result, by a step and in the step list. The first
        // mention fixes its place and later ones are skipped.
        if (path && !paths.contains(*path))
            paths.append(*path);
    };
    add(result.screenshotPath);
    for (const AppTestStepResult &step : result.steps)
        add(step.screenshotPath);
    for (const QString &path : result.stepScreenshots)
        add(path);
    return paths;
}

double AppTestRunDetailModel::confidenceFraction(double confidence)
{
    // Takes both scales: 85 gives 0.85 and 0.85 stays as it is. Exactly 1 is read as the full
    // fraction, not as one percent.
    return confidence > 1 ? confidence / 100 : confidence;
}

// ---- loads ----

UrlPath AppTestRunDetailModel::runPath(const QStringList &tail) const
{
    // The id goes in as a segment of its own, followed by the tail: { "report", "markdown" } leads
    // to that run's report/markdown.
    return UrlPath::segments(
        QStringList { QStringLiteral("app-testing"), QStringLiteral("runs"), m_runId } + tail);
}

QCoro::Task<std::expected<void, RunnerError>> AppTestRunDetailModel::act(
    QByteArray method, QStringList tail, std::optional<JSONValue> body)
{
    // The empty token keeps an action apart from the loads: cancelling a load doesn't cancel a
    // stop or a rerun already sent.
    return TestingRequests::act({ m_app.supervisor(), m_app.auth() },
        AppTestRequests::request(runPath(tail), {}, std::move(method), std::move(body)));
}

template<class Reply>
QCoro::Task<std::expected<Reply, RunnerError>> AppTestRunDetailModel::get(
    QByteArray method, QStringList tail, std::optional<JSONValue> body)
{
    // For replies of other kinds than the run's record, so no id is checked here; fetch() reads
    // the run itself through the overload that does.
    return TestingRequests::get<Reply>({ m_app.supervisor(), m_app.auth() },
        AppTestRequests::request(runPath(tail), {}, std::move(method), std::move(body)));
}

void AppTestRunDetailModel::refresh()
{
    detach(load());
}

QCoro::Task<> AppTestRunDetailModel::load()
{
    // Named: see Gcc12Coroutines.h.
    const auto make = [this](CancellationToken cancel) { return fetch(std::move(cancel)); };
    co_await m_load.run(make);
}

QCoro::Task<> AppTestRunDetailModel::fetch(CancellationToken cancel)
{
    // The page can be closed during any of the waits below. After each one this is tested before a
    // member is read.
    QPointer self(this);
    setLoadState(LoadState::loading());
    const WFRunnerLink runner { m_app.supervisor(), m_app.auth() };
    // QCoro tasks start when they are created, so both requests are under way before the first is
    // awaited and the page waits for the slower one, not for the sum.
    auto runTask = AppTestRequests::get<AppTestRunReply>(runner, runPath(), cancel, m_runId);
    auto resultsTask = TestingRequests::sendRaw(
        runner, AppTestRequests::request(runPath({ QStringLiteral("results") }), cancel));
    const auto runReply = co_await std::move(runTask);
    const auto resultsBody = co_await std::move(resultsTask);
    // A cancelled load leaves without writing anything, the load state included, so it can't
    // overwrite what a newer one set.
    if (!self || cancel.isCancelled())
        co_return;
    // Each of the two is taken when it reads, whatever the other does; one that doesn't is named.
    std::expected<AppTestRun, LoadState> run = AppTestRequests::runOf(runReply);
    // Thousands of results take longer to decode than a frame lasts: they are read off the main
    // thread.
    QFuture<std::expected<AppTestResultList, RunnerError>> decoding = QtConcurrent::run([body = resultsBody] {
        // The worker has its own copy of the body and doesn't touch the model, which may be gone
        // before decoding ends. A failed request passes through with its error unchanged.
        return body ? RunnerClient::decodeBody<AppTestResultList>(*body)
                    : std::expected<AppTestResultList, RunnerError>(std::unexpected(body.error()));
    });
    auto resultList = co_await decoding;
    if (!self || cancel.isCancelled())
        co_return;
    LoadState resultsFailure = resultList ? LoadState() : AppTestRequests::failedLoad(resultList.error());
    // This check needs both replies. An empty list that contradicts the run's counts is turned
    // into a failure, so the results already on the page stay there instead of being emptied.
    if (resultList && run)
        if (auto missing = AppTestRequests::missingResults(*run, resultList->items.size()))
            resultsFailure = *missing;
    // Settled before the list is moved out below, as the later steps still need to know whether
    // the results were taken.
    const bool resultsTaken = resultList && !resultsFailure.isFailed();
    if (resultsTaken) {
        m_results = std::move(resultList->items);
        m_resultsRead = true;
    }
    // Moving the record out leaves `run` holding a value, so the tests of it further down still
    // tell whether the read succeeded.
    if (run)
        m_run = std::move(*run);
    bool explained = false;
    for (const AppTestResult &r : std::as_const(m_results)) {
        // An explanation that has arrived ends the wait for it: explain() looks for the id in this
        // set after each sleep and stops when it is gone.
        if (r.aiExplanation && m_explaining.remove(r.id.wire()))
            explained = true;
    }
    // Signals go out after both members are written, so a listener to either one sees the new run
    // together with the new results.
    if (run)
        Q_EMIT runChanged();
    if (resultsTaken)
        Q_EMIT resultsReset();
    if (explained)
        Q_EMIT explainingChanged();
    // Only the first results to arrive pick a selection; a choice already made is kept. One pass
    // finds the row the sort puts first, without sorting the whole list.
    if (resultsTaken && !m_selection && !m_results.isEmpty()) {
        qsizetype first = 0;
        for (qsizetype i = 1; i < m_results.size(); ++i) {
            if (m_sort.before(m_results[i], i, m_results[first], first))
                first = i;
        }
        setSelection(m_results[first].id.wire());
    }
    // Asked after the new data is stored, so what this load read counts as shown along with what
    // earlier ones left. A failed refresh over an older run then names the unread part.
    setLoadState(AppTestRequests::runAndResultsLoad(run, resultsFailure, m_run || m_resultsRead));
    // From here on m_run is set, as this load has just stored it.
    if (!run)
        co_return;

    // A run that names no project is under none the page could confirm: no list is asked to
    // guess one from.
    if (m_project || m_run->projectId.isEmpty())
        co_return;
    // Copied before the next wait, during which an event or another load may replace m_run.
    const QString projectId = m_run->projectId.wire();
    UrlPath projectsPath = UrlPath::segments({ QStringLiteral("app-testing"), QStringLiteral("projects") });
    // Only the project's name: without a list that reads the page names none.
    auto list = co_await AppTestRequests::get<AppTestProjectList>(runner, std::move(projectsPath), cancel);
    // The name is an extra: a failed list leaves the load state as it was set above. m_project is
    // tested again because the wait may have let it be filled in.
    if (!self || cancel.isCancelled() || !list || m_project)
        co_return;
    for (AppTestProject &project : list->items) {
        if (project.id.wire() == projectId) {
            m_project = std::move(project);
            Q_EMIT projectChanged();
            break;
        }
    }
}

// ---- events ----

bool AppTestRunDetailModel::accepts(const RunnerEvent &event) const
{
    // Events of other runs come through the same stream and are dropped here, before their type is
    // looked at.
    if (event.runId() != m_runId)
        return false;
    static const QSet<QString> types { QStringLiteral("app_test_step_progress"),
        QStringLiteral("app_test_progress"), QStringLiteral("app_test_result"),
        QStringLiteral("app_test_confidence_update"), QStringLiteral("app_test_ai_explanation") };
    return types.contains(event.type().wire());
}

QCoro::Task<> AppTestRunDetailModel::handle(RunnerEvent event)
{
    if (!accepts(event))
        co_return;
    const Outside &type = event.type();
    if (type == u"app_test_step_progress") {
        // A payload that makes no step is ignored.
        if (std::optional<LiveStep> step = LiveStep::fromPayload(event.payload(), m_app.clock().now()))
            putLiveStep(std::move(*step));
    } else if (type == u"app_test_progress") {
        // Progress is applied on top of a run already read. Before the first read there is nothing
        // to apply it to, though the status below is still looked at.
        if (m_run) {
            AppTestRun run = *m_run;
            run.apply(event.payload(), m_app.clock().now());
            m_run = std::move(run);
            Q_EMIT runChanged();
        }
        const std::optional<Outside> status = event.status();
        // A final status brings a full reload, which replaces the figures and results pieced
        // together from events with the runner's record.
        if (status && RunnerEvent::terminalStatuses.contains(*status))
            co_await load();
    } else if (type == u"app_test_result") {
        // Read as the run's own results are. A result that doesn't decode (none at all among them)
        // waits for the reload the run's end brings: no result is made up of nothing.
        if (auto result
            = JSONDecoder::decode<AppTestResult>(event.payload()["result"], JSONDecoder::Mode::Runner))
            putResult(std::move(*result));
    } else {
        // Confidence updates and explanations end up here. Their payload isn't merged; the page
        // reads everything again, and fetch() then clears the explaining mark of a result that has
        // its text.
        co_await load();
    }
}

void AppTestRunDetailModel::putLiveStep(LiveStep step)
{
    // The list stays sorted at all times, so a binary search finds the place. With 2/1, 1/4 and
    // 1/3 in it as scenario/step, a new 2/0 goes to row 1.
    const auto at = std::lower_bound(m_liveSteps.begin(), m_liveSteps.end(), step, detailLiveBefore);
    // Worked out before the insertion, which can invalidate the iterator.
    const qsizetype row = at - m_liveSteps.begin();
    if (at != m_liveSteps.end() && at->scenarioIndex == step.scenarioIndex
        && at->stepIndex == step.stepIndex) {
        // A repeated event that changes nothing sends no signal, so its row isn't redrawn.
        if (*at == step)
            return;
        *at = std::move(step);
        Q_EMIT liveStepReplaced(row);
        return;
    }
    m_liveSteps.insert(row, std::move(step));
    Q_EMIT liveStepInserted(row);
}

void AppTestRunDetailModel::putResult(AppTestResult result)
{
    for (qsizetype i = 0; i < m_results.size(); ++i) {
        // An id already present is replaced in place, so a scenario reported twice keeps one row
        // and its position. The signalled number is a position in m_results, not in the filtered
        // and sorted list.
        if (m_results[i].id == result.id) {
            m_results[i] = std::move(result);
            Q_EMIT resultReplaced(i);
            return;
        }
    }
    m_results.append(std::move(result));
    Q_EMIT resultAppended(m_results.size() - 1);
}

// ---- actions ----

void AppTestRunDetailModel::push(const AppTestRoute &route)
{
    m_path.push(route.toVariant());
}

QCoro::Task<> AppTestRunDetailModel::stop()
{
    QPointer self(this);
    // This lambda merely calls the coroutine and isn't one itself, so its captures needn't outlive
    // the call. The other actions build their retries the same way.
    const auto again = [this] { return stop(); };
    QStringList tail { QStringLiteral("stop") };
    const auto reply = co_await act("POST", std::move(tail), JSONValue::emptyObject());
    if (!self)
        co_return;
    if (!reply)
        failAction(AppTestRequests::failureText(reply.error()), again);
    // Read again after a failure too: the run may have ended in the meantime, and the page should
    // show its real status beside the error.
    co_await load();
}

QCoro::Task<> AppTestRunDetailModel::rerunFailed()
{
    QPointer self(this);
    const auto again = [this] { return rerunFailed(); };
    QStringList tail { QStringLiteral("rerun-failed") };
    const auto reply
        = co_await get<TestingStart::StartedRun>("POST", std::move(tail), JSONValue::emptyObject());
    if (!self)
        co_return;
    // An error that doneUnread() accepts isn't reported as a failed request; it goes on to the
    // lookup of the run's id below.
    if (!reply && !TestingRequests::doneUnread(reply.error())) {
        failAction(AppTestRequests::failureText(reply.error()), again);
        co_return;
    }
    // A reply that names no run started none the page can show: it says so.
    if (const std::optional<QString> id = TestingStart::runId(reply))
        push(titledRun(*id));
    else
        failAction(AppTestRequests::noRunIdText(), again);
}

QCoro::Task<> AppTestRunDetailModel::exportMarkdown()
{
    QPointer self(this);
    const auto again = [this] { return exportMarkdown(); };
    UrlPath path = runPath({ QStringLiteral("report"), QStringLiteral("markdown") });
    const auto bytes = co_await TestingDownload::data({ m_app.supervisor(), m_app.auth() }, std::move(path));
    if (!self)
        co_return;
    if (!bytes) {
        failAction(AppTestRequests::failureText(bytes.error()), again);
        co_return;
    }
    // Without a save function there is nowhere to put the bytes, and the action ends quietly.
    if (!m_files.save)
        co_return;
    // Three outcomes: an error is shown with a retry, true is confirmed with a toast, and false
    // ends without a word.
    const std::expected<bool, QString> written = m_files.save(*bytes, markdownFileName());
    if (!written)
        failAction(Outside(written.error()).shown(), again); // the system's words
    else if (*written)
        m_toast.show(ShownText::ours(QStringLiteral("Report saved")));
}

QCoro::Task<> AppTestRunDetailModel::share()
{
    QPointer self(this);
    const auto again = [this] { return share(); };
    QStringList tail { QStringLiteral("report"), QStringLiteral("share-token") };
    const auto reply = co_await get<AppTestShareToken>("GET", std::move(tail));
    if (!self)
        co_return;
    // The helper handles success itself, with the files and the toast it is given; a returned text
    // means that it failed.
    if (const std::optional<ShownText> failure = appTestCopyShareToken(reply, m_files, m_toast))
        failAction(*failure, again);
}

QCoro::Task<> AppTestRunDetailModel::workflowYAML(QString projectId)
{
    QPointer self(this);
    // The project id is captured by value, so a retry asks for the same project even if the page's
    // run has changed since.
    const auto again = [this, projectId] { return workflowYAML(projectId); };
    UrlPath path = UrlPath::segments({ QStringLiteral("app-testing"), QStringLiteral("projects"), projectId,
        QStringLiteral("github-actions-yaml") });
    const auto text = co_await TestingDownload::text({ m_app.supervisor(), m_app.auth() }, std::move(path));
    if (!self)
        co_return;
    if (!text) {
        failAction(AppTestRequests::failureText(text.error()), again);
        co_return;
    }
    // Setting the item and sending the signal is all that opens the sheet; clearTextSheet() takes
    // it away again. Each item gets a new id, even for the same text.
    m_textSheet
        = TestingTextItem { QUuid::createUuid(), ShownText::ours(QStringLiteral("GitHub Actions workflow")),
              Outside(*text), QStringLiteral("pelorin-testing.yml") };
    Q_EMIT textSheetChanged();
}

QCoro::Task<> AppTestRunDetailModel::playwright(AppTestResult result)
{
    // The script's path needs the project id, which comes from the run. It is read before the
    // first wait, while this test still holds.
    if (!m_run)
        co_return;
    QPointer self(this);
    // The result is held by value here and in the parameter: a load during the wait may replace
    // m_results, and a reference into it would dangle.
    const auto again = [this, result] { return playwright(result); };
    UrlPath path = UrlPath::segments({ QStringLiteral("app-testing"), QStringLiteral("projects"),
        m_run->projectId.wire(), QStringLiteral("playwright-script"), result.id.wire() });
    const auto text = co_await TestingDownload::text({ m_app.supervisor(), m_app.auth() }, std::move(path));
    if (!self)
        co_return;
    if (!text) {
        failAction(AppTestRequests::failureText(text.error()), again);
        co_return;
    }
    m_textSheet = TestingTextItem { QUuid::createUuid(),
        OutsideText::sentence(QStringLiteral("Playwright script \u2014 %1"), result.scenarioName),
        Outside(*text), playwrightFileName(result.scenarioName.wire()) };
    Q_EMIT textSheetChanged();
}

QCoro::Task<> AppTestRunDetailModel::explain(AppTestResult result)
{
    QPointer self(this);
    const auto again = [this, result] { return explain(result); };
    const QString id = result.id.wire();
    // Marked before the request goes out, so the page shows the wait at once. Each way out that
    // leaves the page open must clear the mark or find it already cleared by fetch().
    setExplaining(id, true);
    QStringList tail { QStringLiteral("results"), id, QStringLiteral("explain") };
    const auto reply = co_await act("POST", std::move(tail), JSONValue::emptyObject());
    if (!self)
        co_return;
    if (!reply) {
        setExplaining(id, false);
        failAction(AppTestRequests::failureText(reply.error()), again);
        co_return;
    }
    m_toast.show(ShownText::ours(QStringLiteral("Asked the AI to explain this failure")));
    Clock &clock = m_app.clock();
    const CancellationToken lifetime = m_lifetime.token();
    // The request merely asks for an explanation, which arrives later. An event normally brings it
    // through handle(); these two timed loads find it when no event does.
    for (int round = 0; round < 2; ++round) {
        co_await clock.sleep(round == 0 ? firstExplainWait : secondExplainWait, lifetime);
        // A missing id means that the text came during the sleep, so no further load is needed.
        if (!self || lifetime.isCancelled() || !m_explaining.contains(id))
            co_return;
        co_await load();
        if (!self)
            co_return;
    }
    // Still marked after the second load, so nothing came: the mark is cleared and the user gets a
    // message with a retry.
    if (m_explaining.contains(id)) {
        setExplaining(id, false);
        failAction(ShownText::ours(detailNoExplanation), again);
    }
}

QCoro::Task<> AppTestRunDetailModel::createIssue(AppTestResult result)
{
    QPointer self(this);
    const auto again = [this, result] { return createIssue(result); };
    QStringList tail { QStringLiteral("results"), result.id.wire(), QStringLiteral("create-github-issue") };
    const auto reply = co_await get<CreatedIssue>("POST", std::move(tail), JSONValue::emptyObject());
    if (!self)
        co_return;
    if (!reply && !TestingRequests::doneUnread(reply.error())) {
        const RunnerError &error = reply.error();
        // The runner answers 400 for other reasons too, so its message must also mention a token
        // before the page advises adding one. Any other failure is shown in the usual words.
        if (error.isServer() && error.status() == 400 && error.message().contains(u"token"))
            failAction(
                ShownText::ours(QStringLiteral(
                    "Add a GitHub token to this project (Edit Project \u2192 General) to create issues.")),
                again);
        else
            failAction(AppTestRequests::failureText(error), RetryAction::after(error, again));
        co_return;
    }
    // An answer that names no issue opens none.
    const std::optional<QString> text = reply ? reply->issueUrl : std::nullopt;
    if (!text)
        co_return;
    const QUrl url(*text, QUrl::StrictMode);
    // The address comes from the reply, so it must parse strictly and have a scheme before it is
    // handed to the browser.
    if (!url.isValid() || url.scheme().isEmpty())
        co_return;
    // `reply` can be read here because the address above came out of it.
    m_toast.show(ShownText::ours(QStringLiteral("Created issue #%1").arg(reply->issueNumber.value_or(0))));
    m_app.openInBrowser(url);
}

void AppTestRunDetailModel::openReport()
{
    if (!canOpenReport())
        return;
    // The route's title is preferred, then the project's name. With neither, the report page gets
    // no title.
    std::optional<Outside> title = this->title();
    if (!title && m_project)
        title = m_project->name;
    push(AppTestRoute::report(m_runId, title));
}

void AppTestRunDetailModel::openOriginalRun()
{
    if (m_run && m_run->parentRunId)
        push(titledRun(m_run->parentRunId->wire()));
}

AppTestRoute AppTestRunDetailModel::titledRun(const QString &id) const
{
    // When title() drops the name because the run is another project's, the project id is left out
    // as well. The two travel together, so the next page can make the same check.
    const std::optional<Outside> routed = title();
    return AppTestRoute::run(id, routed, routed ? m_titleProject : std::nullopt);
}

void AppTestRunDetailModel::openEnvironment()
{
    if (const std::optional<QUrl> url = environmentURL())
        m_app.openInBrowser(*url);
}

ArtifactOpening::Action AppTestRunDetailModel::videoAction(const QString &video) const
{
    // A path from the root is first tried as a file on this machine. If that yields no file to
    // open, the video is fetched from the runner's artifact address, as every other path is.
    if (video.startsWith(u'/')) {
        const std::optional<ArtifactOpening::Action> local
            = ArtifactOpening::local(video, RunnerEndpoint::pelorinHome());
        if (local && local->kind == ArtifactOpening::Action::Kind::OpenFile)
            return *local;
    }
    return ArtifactOpening::remote(m_app.supervisor().endpoint().artifactURL(video));
}

void AppTestRunDetailModel::openVideo(const QString &video)
{
    const ArtifactOpening::Action action = videoAction(video);
    // A file needs the openFile function, and without it nothing happens: the second test doesn't
    // match an action of this kind.
    if (action.kind == ArtifactOpening::Action::Kind::OpenFile && m_files.openFile)
        m_files.openFile(QUrl::fromLocalFile(action.path));
    else if (action.kind == ArtifactOpening::Action::Kind::OpenUrl)
        m_app.openInBrowser(action.url);
}

void AppTestRunDetailModel::copyRunId()
{
    if (m_files.copyText)
        m_files.copyText(m_runId);
}

void AppTestRunDetailModel::copyScenarioName(const AppTestResult &result)
{
    if (m_files.copyText)
        m_files.copyText(result.scenarioName.wire());
}

void AppTestRunDetailModel::notesSaved(const QString &text)
{
    if (m_run) {
        // The saved text is put into the run already held, which spares a reload. The toast
        // appears even when no run has been read.
        m_run->notes = Outside(text);
        Q_EMIT runChanged();
    }
    m_toast.show(ShownText::ours(QStringLiteral("Notes saved")));
}

// ---- notes ----

AppTestRunNotes::AppTestRunNotes(WFRunnerLink runner, QString runId, QString initial,
    std::function<void(const QString &)> onSaved, QObject *parent)
    : QObject(parent)
    , m_runner(runner)
    , m_runId(std::move(runId))
    , m_onSaved(std::move(onSaved))
{
    reset(initial);
}

void AppTestRunNotes::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    // Counted as a reader sees characters: an "e" with a combining accent is one, though it takes
    // two code units.
    m_count = graphemeCount(m_text);
    Q_EMIT changed();
}

void AppTestRunNotes::reset(const QString &initial)
{
    // A failed save, or the popover closed by a click elsewhere, keeps what was typed.
    const bool keep = isEdited();
    // isEdited() is asked first, while m_text and m_initial still belong together. Typed text is
    // kept, but it is measured against the new starting text from now on.
    m_initial = initial;
    if (!keep)
        m_text = initial;
    m_count = graphemeCount(m_text);
    Q_EMIT changed();
}

QCoro::Task<> AppTestRunNotes::save()
{
    // One save at a time: a second click while the first is on its way does nothing.
    if (m_saving)
        co_return;
    QPointer self(this);
    // The text can be edited during the wait, so what was sent is remembered. After sending "ab"
    // and typing on to "abc", m_initial becomes "ab" and m_text stays "abc".
    const QString sent = m_text;
    m_saving = true;
    Q_EMIT changed();
    HttpRequest request { .method = "PUT",
        .path = UrlPath::segments(
            { QStringLiteral("app-testing"), QStringLiteral("runs"), m_runId, QStringLiteral("notes") }),
        .body = JSONValue::object({ { QStringLiteral("notes"), JSONValue(sent) } }) };
    const auto reply = co_await TestingRequests::act(m_runner, std::move(request));
    if (!self)
        co_return;
    m_saving = false;
    // On failure m_text and m_initial both stay as they were, so nothing typed is lost and the
    // save can be tried again.
    if (!reply) {
        m_error = AppTestRequests::failureText(reply.error());
    } else {
        m_initial = sent;
        // Calling an empty std::function throws, so an editor made without a callback skips this
        // step.
        if (m_onSaved)
            m_onSaved(sent);
    }
    Q_EMIT changed();
}

} // namespace Pelorin

#include "moc_AppTestRunDetailModel.cpp"
