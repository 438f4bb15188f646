/*
 * Holds one project's list of test runs, derives figures from it and carries out the actions on
 * its runs. A load replaces the whole list, while a progress event changes one run in place or,
 * when it can't be matched, causes a load. The sorted rows, pass rate, trend and counts are worked
 * out from the list on each call, so nothing derived needs invalidating. Actions are coroutines
 * that send a request, record a failure with a way to retry it, and then usually read the list or
 * the project again. As the model may be destroyed while a request is pending, they check a
 * QPointer before touching members afterwards.
 */
#include "AppTesting/AppTestRunsModel.h"

#include "Shared/OutsideText.h"

#include "AppModel/AppModel.h"
#include "AppTesting/AppTestRequests.h"
#include "Runner/RunnerClient.h"
#include "Shared/OutsideText.h"
#include "Shared/RunStatus.h"
#include "TestingKit/TestingRules.h"

#include <QCollator>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <algorithm>

namespace Pelorin {

namespace {

// Finished means only "not active", so it says nothing about whether the run passed.
bool runsFinished(const AppTestRun &run)
{
    return !RunStatus::isActive(run.status.wire());
}

} // namespace

AppTestRunsModel::AppTestRunsModel(AppModel &app, NavPath &path, AppTestProject project, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_path(path)
    , m_project(std::move(project))
    , m_toast(app.clock())
{ }

AppTestRunsModel::~AppTestRunsModel()
{ }

// The constructor reads nothing. This hands the event stream its two callbacks: load() for the
// full list and handle() for each single event.
void AppTestRunsModel::start()
{
    m_events.start(
        this, m_app.events(), [this] { return load(); },
        [this](RunnerEvent event) { return handle(std::move(event)); });
}

// Ids are taken as given and a load doesn't prune them, so the selection can name runs that are no
// longer listed. Code that uses it looks the ids up in m_runs first.
void AppTestRunsModel::setSelection(const QSet<QString> &ids)
{
    if (m_selection == ids)
        return;
    m_selection = ids;
    Q_EMIT selectionChanged();
}

void AppTestRunsModel::setSort(Sort sort)
{
    if (m_sort == sort)
        return;
    m_sort = sort;
    Q_EMIT sortChanged();
}

// The retry is dropped before the early return, so none is left behind even when no error is
// showing. The signal goes out only if there was an error to clear.
void AppTestRunsModel::clearActionError()
{
    m_retry.clear();
    if (!m_actionError)
        return;
    m_actionError.reset();
    Q_EMIT actionErrorChanged();
}

void AppTestRunsModel::retryAction()
{
    // Copied first, because clearActionError() empties m_retry. The old error is then gone before
    // the action runs again and perhaps fails anew.
    RetryAction again = m_retry;
    clearActionError();
    again.run();
}

// Stores the text to show together with the action to repeat. RetryAction::after gets the error
// too, so what is offered can depend on it. A later load() leaves this error standing, since
// fetching touches only the runs and the load state.
void AppTestRunsModel::failAction(const RunnerError &error, RetryAction::Action again)
{
    m_actionError = AppTestRequests::failureText(error);
    m_retry.set(RetryAction::after(error, std::move(again)));
    Q_EMIT actionErrorChanged();
}

void AppTestRunsModel::setLoadState(LoadState state)
{
    if (m_state == state)
        return;
    m_state = std::move(state);
    Q_EMIT loadStateChanged();
}

// ---- derived ----

QList<AppTestRun> AppTestRunsModel::sortedRuns() const
{
    // Sorts a copy: m_runs keeps the order it was read in, which settles ties here.
    QList<AppTestRun> rows = m_runs;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits compare as numbers, so "env2" comes before "env10".
    collator.setNumericMode(true);
    // Read once for the whole sort. If the time moved between comparisons, the durations of active
    // runs would grow midway and the comparison would no longer be consistent.
    const QDateTime now = m_app.clock().now();
    const auto less = [&](const AppTestRun &a, const AppTestRun &b) {
        switch (m_sort.column) {
        case SortColumn::Status:
            return collator.compare(a.status.wire(), b.status.wire()) < 0;
        case SortColumn::Started:
            return a.startedSortKey() < b.startedSortKey();
        case SortColumn::Environment:
            return collator.compare(a.environment.wire(), b.environment.wire()) < 0;
        case SortColumn::Scenarios:
            // Orders by the number of passed scenarios, not by the total: 4 of 10 comes after 3 of
            // 3 when ascending.
            return a.scenariosPassed < b.scenariosPassed;
        case SortColumn::Duration:
            return a.effectiveDurationMs(now) < b.effectiveDurationMs(now);
        case SortColumn::Trigger:
            return collator.compare(a.trigger(), b.trigger()) < 0;
        }
        return false;
    };
    if (m_sort.order == Qt::AscendingOrder)
        std::stable_sort(rows.begin(), rows.end(), less);
    else
        std::stable_sort(rows.begin(), rows.end(), [&](const auto &a, const auto &b) { return less(b, a); });
    return rows;
}

// The runs that pass rate figures are based on: finished, with a rate of their own, newest first.
// Both passRate() and trend() rely on that order to take the latest ones from the front.
QList<AppTestRun> AppTestRunsModel::counted(const QList<AppTestRun> &runs)
{
    QList<AppTestRun> kept;
    for (const AppTestRun &run : runs) {
        if (runsFinished(run) && run.passRate())
            kept.append(run);
    }
    std::stable_sort(kept.begin(), kept.end(),
        [](const AppTestRun &a, const AppTestRun &b) { return a.startedSortKey() > b.startedSortKey(); });
    return kept;
}

// The plain mean of the newest runs' rates, each run weighing the same however many scenarios it
// had: rates of 1.0 and 0.5 give 0.75. No counted run gives no value rather than 0.
std::optional<double> AppTestRunsModel::passRate(const QList<AppTestRun> &runs)
{
    const QList<AppTestRun> newest = counted(runs).first(std::min(counted(runs).size(), passRateRuns));
    if (newest.isEmpty())
        return std::nullopt;
    double sum = 0;
    for (const AppTestRun &run : newest)
        sum += *run.passRate();
    return sum / double(newest.size());
}

QList<double> AppTestRunsModel::trend(const QList<AppTestRun> &runs)
{
    const QList<AppTestRun> all = counted(runs);
    QList<double> values;
    // Walks backwards from the oldest run within the limit, so the values come out oldest first.
    // With 3 counted runs and a limit above that, i goes 2, 1, 0; with none it starts at -1 and
    // the loop is skipped.
    for (qsizetype i = std::min(all.size(), trendRuns) - 1; i >= 0; --i)
        values.append(*all[i].passRate());
    return values;
}

qsizetype AppTestRunsModel::activeCount() const
{
    return std::count_if(m_runs.begin(), m_runs.end(), [](const AppTestRun &r) { return !runsFinished(r); });
}

qint64 AppTestRunsModel::runsCount() const
{
    const qint64 listed = m_runs.size();
    // A list that reaches the limit may have been cut off, so the project's own total is used
    // then. The larger of the two wins, so a total that lags behind never shows fewer runs than
    // are listed.
    return listed >= runLimit ? std::max(listed, m_project.totalRuns) : listed;
}

std::optional<ShownText> AppTestRunsModel::scheduleDetail() const
{
    if (!m_project.scheduleEnabled)
        return std::nullopt;
    if (!m_project.scheduleCron || m_project.scheduleCron->isEmpty())
        return ShownText::ours(QStringLiteral("Scheduled"));
    // The cron expression is text from outside, so it goes in through OutsideText and not through
    // ShownText::ours like the fixed wording above.
    return OutsideText::sentence(QStringLiteral("Scheduled %1"), *m_project.scheduleCron);
}

// The latest finished run that started strictly before the given one. With start keys 10, 20 and
// 30, the run at 30 gets the one at 20, or the one at 10 if 20 is still active. A run with the
// same key is not earlier and is passed over.
std::optional<AppTestRun> AppTestRunsModel::previousRun(const AppTestRun &run) const
{
    const AppTestRun *best = nullptr;
    for (const AppTestRun &candidate : m_runs) {
        if (!runsFinished(candidate) || candidate.id == run.id
            || !(candidate.startedSortKey() < run.startedSortKey()))
            continue;
        if (!best || candidate.startedSortKey() > best->startedSortKey())
            best = &candidate;
    }
    return best ? std::optional(*best) : std::nullopt;
}

// Gives the ids only when there are exactly two and both are listed. The older run comes first,
// whatever order they were selected in, because a set has no order to keep.
std::optional<std::pair<QString, QString>> AppTestRunsModel::comparePair(const QSet<QString> &ids) const
{
    if (ids.size() != 2)
        return std::nullopt;
    QList<AppTestRun> two;
    for (const AppTestRun &run : m_runs) {
        if (ids.contains(run.id.wire()))
            two.append(run);
    }
    if (two.size() != 2)
        return std::nullopt;
    std::stable_sort(two.begin(), two.end(),
        [](const AppTestRun &a, const AppTestRun &b) { return a.startedSortKey() < b.startedSortKey(); });
    return std::pair(two[0].id.wire(), two[1].id.wire());
}

std::optional<AppTestRun> AppTestRunsModel::firstOf(const QSet<QString> &ids) const
{
    for (const AppTestRun &run : m_runs) {
        if (ids.contains(run.id.wire()))
            return run;
    }
    return std::nullopt;
}

// The one selected run, if it is still listed and has finished. An active run, several selected
// runs or an id no longer in the list give none.
std::optional<AppTestRun> AppTestRunsModel::deletable() const
{
    if (m_selection.size() != 1)
        return std::nullopt;
    const std::optional<AppTestRun> run = firstOf(m_selection);
    if (!run || !runsFinished(*run))
        return std::nullopt;
    return run;
}

QString AppTestRunsModel::startedText(const AppTestRun &run)
{
    if (!run.startedAt)
        return QStringLiteral("\u2014");
    // The locale's short date and short time, without seconds.
    const QLocale locale;
    // Cuts the seconds and the separator before them out of the locale's pattern: "HH:mm:ss"
    // becomes "HH:mm", and "h:mm:ss AP" becomes "h:mm AP". Static, so the expression is built
    // once.
    static const QRegularExpression seconds(QStringLiteral("[:.]ss?"));
    const QString format = locale.dateFormat(QLocale::ShortFormat) + u' '
        + locale.timeFormat(QLocale::ShortFormat).remove(seconds);
    return locale.toString(run.startedAt->toLocalTime(), format);
}

// ---- loads ----

namespace {

// Puts the common first segment before the given ones, so { "runs", id, "stop" } becomes
// app-testing/runs/<id>/stop.
HttpRequest runsRequest(QByteArray method, const QStringList &segments, std::optional<JSONValue> body)
{
    return AppTestRequests::request(
        UrlPath::segments(QStringList { QStringLiteral("app-testing") } + segments), {}, std::move(method),
        std::move(body));
}

// A cleanup's count of the runs it deleted.
struct CleanedRuns
{
    // Optional, so that a reply without the count can be told from a count of 0; cleanup() shows
    // both as 0.
    std::optional<qint64> deleted;
    static constexpr FieldTable fields { field("deleted", &CleanedRuns::deleted) };
};

} // namespace

// For requests where only success or failure matters; get() below is for those whose reply is read
// into a type.
QCoro::Task<std::expected<void, RunnerError>> AppTestRunsModel::act(
    QByteArray method, QStringList segments, std::optional<JSONValue> body)
{
    return TestingRequests::act(
        { m_app.supervisor(), m_app.auth() }, runsRequest(std::move(method), segments, std::move(body)));
}

template<class Reply>
QCoro::Task<std::expected<Reply, RunnerError>> AppTestRunsModel::get(
    QByteArray method, QStringList segments, std::optional<JSONValue> body)
{
    return TestingRequests::get<Reply>(
        { m_app.supervisor(), m_app.auth() }, runsRequest(std::move(method), segments, std::move(body)));
}

void AppTestRunsModel::refresh()
{
    detach(load());
}

// Each load goes through m_load, which supplies the cancellation token that fetch() checks before
// it changes the list.
QCoro::Task<> AppTestRunsModel::load()
{
    co_await m_load.run([this](CancellationToken cancel) { return fetch(std::move(cancel)); });
}

QCoro::Task<> AppTestRunsModel::fetch(CancellationToken cancel)
{
    QPointer self(this);
    setLoadState(LoadState::loading());
    HttpRequest request { .path = UrlPath::segments({ QStringLiteral("app-testing"),
                              QStringLiteral("projects"), m_project.id.wire(), QStringLiteral("runs") }),
        .query = { { QStringLiteral("limit"), QString::number(runLimit) } } };
    // Copied and not moved, since the token is asked again after the await.
    request.cancel = cancel;
    auto list = co_await TestingRequests::get<AppTestRunList>(
        { m_app.supervisor(), m_app.auth() }, std::move(request));
    // The order matters: self is tested before members are touched. A cancelled fetch leaves both
    // the list and the load state alone, so its late answer can't overwrite anything.
    if (!self || cancel.isCancelled())
        co_return;
    // On failure the runs read earlier stay in m_runs; only the load state changes.
    if (!list) {
        setLoadState(AppTestRequests::failedLoad(list.error()));
        co_return;
    }
    m_runs = std::move(list->items);
    // Set by the first list that reads, even an empty one, which tells "no runs" apart from "not
    // read yet".
    m_runsRead = true;
    Q_EMIT runsChanged();
    setLoadState(LoadState::loaded());
}

// Finds this project again in the full project list. A failed request or a list without the
// project changes nothing, and the signal goes out only when some value differs.
QCoro::Task<> AppTestRunsModel::reloadProject()
{
    QPointer self(this);
    QStringList segments { QStringLiteral("projects") };
    // Quiet: the project shown stays until a list that reads names it again.
    auto listing = get<AppTestProjectList>("GET", std::move(segments)); // named: see Gcc12Coroutines.h
    auto list = co_await std::move(listing);
    if (!self || !list)
        co_return;
    for (AppTestProject &project : list->items) {
        if (!project.id.isMade() && project.id.wire() == m_project.id.wire()) {
            if (project != m_project) {
                m_project = std::move(project);
                Q_EMIT projectChanged();
            }
            co_return;
        }
    }
}

// ---- events ----

bool AppTestRunsModel::accepts(const RunnerEvent &event) const
{
    return event.type() == u"app_test_progress" && event.projectId() == m_project.id.wire();
}

QCoro::Task<> AppTestRunsModel::handle(RunnerEvent event)
{
    if (!accepts(event))
        co_return;
    qsizetype at = -1;
    // An event without a run id never enters the loop, so it ends up at -1 like one that names an
    // unlisted run, and both lead to a full load.
    for (qsizetype i = 0; event.runId() && i < m_runs.size(); ++i) {
        if (m_runs[i].id.wire() == *event.runId()) {
            at = i;
            break;
        }
    }
    if (at < 0) {
        co_await load();
        co_return;
    }
    // Applied at once, so progress shows without a request. The index is used before any await,
    // after which a load could have replaced the list.
    m_runs[at].apply(event.payload(), m_app.clock().now());
    Q_EMIT runsChanged();
    const std::optional<Outside> status = event.status();
    // A run that has ended is read again in full, after its last progress has already been shown.
    if (status && RunnerEvent::terminalStatuses.contains(*status))
        co_await load();
}

// ---- actions ----

void AppTestRunsModel::push(const AppTestRoute &route)
{
    m_path.push(route.toVariant());
}

// On success the id leaves the selection, so no deleted run stays selected. The list is read again
// either way, as a failure may mean that it was out of date.
QCoro::Task<> AppTestRunsModel::remove(QString runId)
{
    QPointer self(this);
    QStringList segments { QStringLiteral("runs"), runId };
    const auto reply = co_await act("DELETE", std::move(segments));
    if (!self)
        co_return;
    if (reply) {
        QSet<QString> selection = m_selection;
        selection.remove(runId);
        setSelection(selection);
    } else {
        failAction(reply.error(), [this, runId] { return remove(runId); });
    }
    co_await load();
}

QCoro::Task<> AppTestRunsModel::cleanup(JSONValue body)
{
    QPointer self(this);
    QStringList segments { QStringLiteral("projects"), m_project.id.wire(), QStringLiteral("cleanup-runs") };
    // The body is passed as a copy because the retry below needs it again.
    const auto reply = co_await get<CleanedRuns>("POST", std::move(segments), body);
    if (!self)
        co_return;
    // An error that doneUnread accepts is not treated as a failure: no retry is offered, and the
    // code goes on to the toast and the load.
    if (!reply && !TestingRequests::doneUnread(reply.error())) {
        failAction(reply.error(), [this, body] { return cleanup(body); });
        co_return;
    }
    const qint64 deleted = reply ? reply->deleted.value_or(0) : 0;
    m_toast.show(ShownText::ours(QStringLiteral("Deleted %1 runs").arg(deleted)));
    co_await load();
}

// The action is the last path segment of a project request. Only the project is read again
// afterwards, not the runs, and a failure returns before that.
QCoro::Task<> AppTestRunsModel::toggle(QString action)
{
    QPointer self(this);
    QStringList segments { QStringLiteral("projects"), m_project.id.wire(), action };
    const auto reply = co_await act("POST", std::move(segments), JSONValue::emptyObject());
    if (!self)
        co_return;
    if (!reply) {
        failAction(reply.error(), [this, action] { return toggle(action); });
        co_return;
    }
    co_await reloadProject();
}

// A failed stop also ends in a load, so the list shows the state the run is really in.
QCoro::Task<> AppTestRunsModel::stop(QString runId)
{
    QPointer self(this);
    QStringList segments { QStringLiteral("runs"), runId, QStringLiteral("stop") };
    const auto reply = co_await act("POST", std::move(segments), JSONValue::emptyObject());
    if (!self)
        co_return;
    if (!reply)
        failAction(reply.error(), [this, runId] { return stop(runId); });
    co_await load();
}

// Three outcomes: a plain failure returns early with a retry, a reply with a run id opens that
// run, and one without an id shows an error of its own. The last two go on to read the list again.
QCoro::Task<> AppTestRunsModel::rerunFailed(QString runId)
{
    QPointer self(this);
    QStringList segments { QStringLiteral("runs"), runId, QStringLiteral("rerun-failed") };
    const auto reply
        = co_await get<TestingStart::StartedRun>("POST", std::move(segments), JSONValue::emptyObject());
    if (!self)
        co_return;
    if (!reply && !TestingRequests::doneUnread(reply.error())) {
        failAction(reply.error(), [this, runId] { return rerunFailed(runId); });
        co_return;
    }
    // A reply that names no run started none the page can open: it says so.
    if (const std::optional<QString> id = TestingStart::runId(reply)) {
        openRun(*id);
    } else {
        m_actionError = AppTestRequests::noRunIdText();
        m_retry.set([this, runId] { return rerunFailed(runId); });
        Q_EMIT actionErrorChanged();
    }
    co_await load();
}

void AppTestRunsModel::openRun(const QString &runId)
{
    push(AppTestRoute::run(runId, m_project.name, m_project.id.wire()));
}

void AppTestRunsModel::openReport(const QString &runId)
{
    push(AppTestRoute::report(runId, m_project.name));
}

void AppTestRunsModel::compare(const QString &runA, const QString &runB)
{
    push(AppTestRoute::compare(m_project.id.wire(), runA, runB));
}

void AppTestRunsModel::openScenarios()
{
    push(AppTestRoute::scenarios(m_project));
}

void AppTestRunsModel::openAnalytics()
{
    push(AppTestRoute::analytics(m_project.id.wire()));
}

// Opens the run first and lets the list load in the background, so opening doesn't wait for the
// request.
void AppTestRunsModel::runStarted(const QString &runId)
{
    openRun(runId);
    refresh();
}

// The toast appears right away; the project's new values follow once reloadProject() has read
// them.
void AppTestRunsModel::projectSaved()
{
    m_toast.show(ShownText::ours(QStringLiteral("Project saved")));
    detach(reloadProject());
}

} // namespace Pelorin

#include "moc_AppTestRunsModel.cpp"
