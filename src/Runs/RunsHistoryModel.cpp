/*
 * Drives the runs history page: it turns filters, sort, dates, search and navigation requests into
 * one query, loads the matching page from the runner and fills the table with it. Changes to the
 * query go through setQuery, which starts a load only when the query differs and start() has been
 * called. Runner events either patch one row or ask for a spaced reload. The coroutines hold a
 * QPointer to the model and check it after waiting, because the model may be destroyed meanwhile.
 */
#include "Runs/RunsHistoryModel.h"

#include "Runner/ErrorReporting.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"
#include "Shared/OutsideText.h"
#include "Shared/RunStatus.h"
#include "Workflows/LibraryRecords.h"
#include "Workflows/RunsSheetModels.h"
#include "Workflows/WorkflowEvents.h"

#include <QCollator>
#include <QCoroFuture>
#include <QtConcurrentRun>

namespace Pelorin {

namespace {

// Replies at least this long are read on a pool thread: a runner that ignores "limit" may send
// thousands of runs at once.
constexpr qsizetype historyDecodeOffThreadBytes = 64 * 1024;

// What one load yields once gaps in the reply are filled. historyDecode keeps totalPages at 1 or
// more, so a page number can be clamped to it.
struct HistoryPage
{
    QList<WorkflowRun> runs;
    qint64 total = 0;
    int totalPages = 1;
};

struct HistoryPagination
{
    std::optional<qint64> total;
    std::optional<qint64> totalPages;
    static constexpr FieldTable fields {
        field("total", &HistoryPagination::total),
        field("totalPages", &HistoryPagination::totalPages),
    };
};

struct HistoryReply
{
    QList<WorkflowRun> runs;
    std::optional<HistoryPagination> pagination;
    static constexpr FieldTable fields {
        field("runs", &HistoryReply::runs),
        field("pagination", &HistoryReply::pagination),
    };
};

using HistoryDefinitions = ListUnder<"definitions", WFDefinition>;

// A reply that isn't JSON, holds no list of runs or a list of anything but runs, fails: read as
// none, it would say "No runs".
std::expected<HistoryPage, RunnerError> historyDecode(const QByteArray &body)
{
    auto reply = RunnerClient::decodeBody<HistoryReply>(body);
    if (!reply)
        return std::unexpected(reply.error());
    HistoryPage page;
    page.runs = std::move(reply->runs);
    const HistoryPagination pagination = reply->pagination.value_or(HistoryPagination {});
    // Without a total the runs received are counted: 12 runs and no pagination read as 12 runs on
    // one page.
    page.total = pagination.total.value_or(page.runs.size());
    const qint64 pages = pagination.totalPages.value_or(1);
    // Clamped before narrowing to int: 0 or a negative count becomes 1, and a count beyond int's
    // range becomes the largest int.
    page.totalPages = pages >= 2 ? int(std::min<qint64>(pages, std::numeric_limits<int>::max())) : 1;
    return page;
}

} // namespace

// For page 3 of 57 runs at 20 a page this reads "41–57 of 57".
QString RunsPager::rangeText() const
{
    return QString::number(first) + u'–' + QString::number(last) + QStringLiteral(" of ")
        + QString::number(total);
}

QString RunsPager::pageText() const
{
    return QStringLiteral("Page ") + QString::number(page) + QStringLiteral(" of ") + QString::number(pages);
}

RunsHistoryModel::RunsHistoryModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_table([clock = &m_deps.clock] { return clock->now(); })
{
    // The range begins as today and the seven days before it in local time, but reaches the query
    // only once m_useDates is on.
    const QDate today = m_deps.clock.now().toLocalTime().date();
    m_toDate = today;
    m_fromDate = today.addDays(-7);
    connect(&m_deps.navigation, &RunsNavigation::pendingChanged, this, [this] {
        // A request that comes before start() stays pending, and start() applies it.
        if (m_started)
            applyNavigation();
    });
}

RunsHistoryModel::~RunsHistoryModel() = default;

void RunsHistoryModel::start()
{
    // Set first, because startLoad does nothing while this is false and applyNavigation below may
    // call it.
    m_started = true;
    // A request that changes the query has started the load already.
    const quint64 loads = m_loadStarts;
    applyNavigation();
    if (m_loadStarts == loads)
        startLoad();
    m_workflowsLoad.start([this](CancellationToken cancel) { return loadWorkflows(cancel); });
    m_listen.start([this](CancellationToken cancel) { return listen(cancel); });
    // Without the unique connection a second start() would make each resume reload twice.
    connect(&m_deps.events, &EventStream::resumed, this, &RunsHistoryModel::reload, Qt::UniqueConnection);
    // Text typed before start() was only stored; this carries it into the query.
    m_searchPause.start(
        [this, text = m_searchText](CancellationToken cancel) { return searchPauseTask(text, cancel); });
}

// --- state -------------------------------------------------------------------------------------

void RunsHistoryModel::setQuery(RunsQuery query)
{
    if (query == m_query)
        return;
    m_query = std::move(query);
    Q_EMIT queryChanged();
    startLoad();
}

void RunsHistoryModel::startLoad()
{
    if (!m_started)
        return;
    ++m_loadStarts;
    m_load.start([this](CancellationToken cancel) { return load(cancel); });
}

void RunsHistoryModel::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
    if (m_started)
        m_searchPause.start([this, text](CancellationToken cancel) { return searchPauseTask(text, cancel); });
}

QCoro::Task<> RunsHistoryModel::searchPauseTask(QString text, CancellationToken cancel)
{
    QPointer self(this);
    const bool elapsed = co_await m_deps.clock.sleep(searchPause, cancel);
    if (!self || !elapsed || cancel.isCancelled())
        co_return;
    // The query may hold this text already; leaving here keeps the current page instead of going
    // back to page 1.
    if (m_query.search == text)
        co_return;
    RunsQuery query = m_query;
    query.search = text;
    query.page = 1;
    setQuery(std::move(query));
}

void RunsHistoryModel::setSelection(QSet<QString> ids)
{
    if (assignIfChanged(m_selection, std::move(ids)))
        Q_EMIT selectionChanged();
}

// Returns false for a column that is out of range or has no sort key, and then changes nothing. A
// sortable column gives true even if the table is already sorted that way. Sorting goes back to
// page 1, since the old page number would point at other runs.
bool RunsHistoryModel::setSortOrder(int column, bool ascending)
{
    if (column < 0 || column >= RunsTableModel::ColumnCount)
        return false;
    const std::optional<QString> key = RunsTableModel::columns().at(column).sortKey;
    if (!key)
        return false;
    if (column != m_sortColumn || ascending != m_sortAscending) {
        m_sortColumn = column;
        m_sortAscending = ascending;
        Q_EMIT sortOrderChanged();
    }
    RunsQuery query = m_query;
    query.sortBy = *key;
    query.ascending = ascending;
    query.page = 1;
    setQuery(std::move(query));
    return true;
}

void RunsHistoryModel::setUseDates(bool on)
{
    if (on == m_useDates)
        return;
    m_useDates = on;
    Q_EMIT datesChanged();
    applyDates();
}

void RunsHistoryModel::setFromDate(QDate date)
{
    if (!date.isValid() || date == m_fromDate)
        return;
    m_fromDate = date;
    Q_EMIT datesChanged();
    applyDates();
}

void RunsHistoryModel::setToDate(QDate date)
{
    if (!date.isValid() || date == m_toDate)
        return;
    m_toDate = date;
    Q_EMIT datesChanged();
    applyDates();
}

// Rebuilds both bounds from the two dates, or clears them when the range is off. The edges of the
// day are taken in local time and then converted: 10 March at UTC+2 runs from 22:00 on 9 March to
// 21:59:59 on 10 March in UTC.
void RunsHistoryModel::applyDates()
{
    RunsQuery query = m_query;
    query.from = std::nullopt;
    query.to = std::nullopt;
    if (m_useDates) {
        query.from = m_fromDate.startOfDay().toUTC();
        // The last second of the day; in a gap Qt moves it to the next existing time.
        const QDateTime end(m_toDate, QTime(23, 59, 59));
        if (end.isValid())
            query.to = end.toUTC();
    }
    query.page = 1;
    setQuery(std::move(query));
}

RunsViewMode RunsHistoryModel::mode() const
{
    // The model keeps no copy of the mode: the stored setting is read on each call, and setMode
    // compares with it.
    return RunsViewModes::fromRawValue(m_deps.defaults.get(RunsSettings::viewMode));
}

void RunsHistoryModel::setMode(RunsViewMode mode)
{
    if (mode == this->mode())
        return;
    m_deps.defaults.set(RunsSettings::viewMode, RunsViewModes::rawValue(mode));
    Q_EMIT modeChanged();
}

void RunsHistoryModel::setMessage(std::optional<RunsMessage> message)
{
    if (assignIfChanged(m_message, std::move(message)))
        Q_EMIT messageChanged();
}

void RunsHistoryModel::setShowBulkDelete(bool show)
{
    if (show == m_showBulkDelete)
        return;
    m_showBulkDelete = show;
    // The sheet models are made or dropped before the signal, so listeners find them in step with
    // the flag.
    openSheets();
    Q_EMIT sheetsChanged();
}

void RunsHistoryModel::setTagging(bool on)
{
    if (on == m_tagging)
        return;
    m_tagging = on;
    openSheets();
    Q_EMIT sheetsChanged();
}

void RunsHistoryModel::reload()
{
    ++m_reloadTick;
    Q_EMIT reloadTickChanged();
    // Called directly, since setQuery would ignore a query that hasn't changed.
    startLoad();
    if (m_started)
        m_workflowsLoad.start([this](CancellationToken cancel) { return loadWorkflows(cancel); });
}

void RunsHistoryModel::setState(LoadState state)
{
    if (assignIfChanged(m_state, std::move(state)))
        Q_EMIT stateChanged();
}

void RunsHistoryModel::setRuns(QList<WorkflowRun> runs)
{
    m_table.setRuns(runs);
    Q_EMIT runsChanged();
    // The new rows decide whether the duration ticks are needed.
    ensureDurationTicks();
}

// --- loading -----------------------------------------------------------------------------------

QCoro::Task<> RunsHistoryModel::load(CancellationToken cancel)
{
    QPointer self(this);
    // Only an empty table goes to the loading state; a refresh leaves the state and the rows as
    // they are until the reply is in.
    if (runs().isEmpty())
        setState(LoadState::loading());
    // Kept to compare with m_query after the waits: a reply to a query that has since changed must
    // not fill the table.
    const RunsQuery sent = m_query;
    HttpRequest request { .path = "/runs", .cancel = cancel };
    const QMap<QString, QString> params = sent.params();
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        request.query.append({ it.key(), it.value() });
    // The auth object is used after the wait, so its lifetime is watched apart from the model's.
    QPointer<RunnerAuth> auth(&m_deps.runner.auth);
    const RunnerClient client = m_deps.runner.auth.client(m_deps.runner.supervisor.endpoint());
    Q_EMIT loadStarted();
    const auto reply = co_await client.sendRaw(std::move(request));
    if (!self)
        co_return;
    if (!reply) {
        if (auth)
            auth->handle(reply.error());
        ErrorReporting::reportRunner(reply.error());
        // Handling and reporting the error run other code, so the model is checked again before it
        // is touched. A cancelled request ends here without showing a failure.
        if (!self || WFRunner::isCancellation(reply.error()) || cancel.isCancelled())
            co_return;
        fail(reply.error());
        co_return;
    }
    std::expected<HistoryPage, RunnerError> decoded;
    if (reply->body.size() >= historyDecodeOffThreadBytes) {
        // historyDecode works on the body alone, so the pool thread shares no state with the
        // model.
        QFuture<std::expected<HistoryPage, RunnerError>> decoding
            = QtConcurrent::run(historyDecode, reply->body);
        decoded = co_await decoding;
        if (!self)
            co_return;
    } else {
        decoded = historyDecode(reply->body);
    }
    if (cancel.isCancelled() || m_query != sent)
        co_return;
    if (!decoded) {
        fail(decoded.error());
        co_return;
    }
    HistoryPage page = std::move(*decoded);
    setRuns(std::move(page.runs));
    if (page.total != m_total || page.totalPages != m_totalPages) {
        m_total = page.total;
        m_totalPages = page.totalPages;
        Q_EMIT totalsChanged();
    }
    // The list can shrink while a late page is shown: page 5 of what are now 3 pages becomes page
    // 3, and setQuery loads it. As m_totalPages is at least 1 here, the page can't drop to 0.
    if (m_totalPages < m_query.page) {
        RunsQuery clamped = m_query;
        clamped.page = m_totalPages;
        setQuery(std::move(clamped));
    }
    // Ids that are no longer in the table leave the selection, so tagging and comparing start from
    // rows of the current page. Turning the page therefore drops the selected runs that the new
    // page doesn't hold.
    QSet<QString> kept;
    for (const QString &id : std::as_const(m_selection)) {
        if (m_table.rowOf(id) >= 0)
            kept.insert(id);
    }
    setSelection(std::move(kept));
    setState(LoadState::loaded());
    if (m_message && m_message->retry)
        setMessage(std::nullopt); // the failed refresh it told of is over
}

// With rows still in the table the failure is also told as a message marked for retry, which the
// next successful load takes away. An empty table has the failed state alone.
void RunsHistoryModel::fail(const RunnerError &error)
{
    const ShownText text = WFRunner::message(error);
    setState(LoadState::failed(text));
    if (!runs().isEmpty())
        setMessage(
            RunsMessage { OutsideText::sentence(QStringLiteral("Couldn't refresh: %1"), text), true, true });
}

QCoro::Task<> RunsHistoryModel::loadWorkflows(CancellationToken cancel)
{
    QPointer self(this);
    HttpRequest request { .path = "/workflow-definitions", .cancel = cancel };
    // A list that failed or came in another shape keeps the choices shown, and is said.
    const auto definitions = co_await WFRunner::get<HistoryDefinitions>(m_deps.runner, std::move(request));
    if (!self || cancel.isCancelled())
        co_return;
    if (!definitions) {
        if (!WFRunner::isCancellation(definitions.error())
            && assignIfChanged(m_workflowsError,
                std::optional(OutsideText::sentence(tr("Couldn't load the workflows to filter by: %1"),
                    WFRunner::message(definitions.error())))))
            Q_EMIT workflowsChanged();
        co_return;
    }
    // Remembered, because an error that goes away has to be signalled even when the choices turn
    // out the same.
    const bool errorGone = assignIfChanged(m_workflowsError, std::nullopt);
    QList<WorkflowChoice> choices;
    QSet<QString> ids;
    for (const WFDefinition &definition : definitions->items) {
        // A definition without a name is listed under its id.
        choices.append(
            { definition.workflowId.wire(), definition.workflowName.value_or(definition.workflowId) });
        ids.insert(definition.workflowId.wire());
    }
    // Choices that came with navigation requests stay until the runner names them itself.
    for (const WorkflowChoice &choice : std::as_const(m_workflows)) {
        if (!ids.contains(choice.id))
            choices.append(choice);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(
        choices.begin(), choices.end(), [&collator](const WorkflowChoice &a, const WorkflowChoice &b) {
            return collator.compare(a.name.wire(), b.name.wire()) < 0;
        });
    // The assignment stands on the left so that || can't skip it.
    if (assignIfChanged(m_workflows, std::move(choices)) || errorGone)
        Q_EMIT workflowsChanged();
}

// --- live updates ------------------------------------------------------------------------------

QCoro::Task<> RunsHistoryModel::listen(CancellationToken cancel)
{
    QPointer self(this);
    auto events = m_deps.events.events();
    while (auto event = co_await events.next(cancel)) {
        // After one awaited event, those already queued are taken without waiting. accept runs
        // other code through signals, so self is checked again before the next event is fetched.
        do {
            if (!self)
                co_return;
            accept(*event);
        } while (self && !cancel.isCancelled() && (event = events.tryNext()));
    }
}

// Step events patch a row in place without a request. Run events reload the list, but spaced out:
// the first one reloads at once, and those that follow closely share one trailing reload.
void RunsHistoryModel::accept(const RunnerEvent &event)
{
    const Outside &type = event.type();
    const bool isRun = WorkflowEvents::isRunEvent(type.wire());
    if (!isRun && !WorkflowEvents::isStepEvent(type.wire()))
        return;
    if (!isRun) {
        const std::optional<qint64> index = WorkflowEvents::stepIndex(event.payload());
        const int row = event.runId() ? m_table.rowOf(event.runId()->wire()) : -1;
        // Events for runs that aren't in the table, and those without a step index, are dropped.
        if (!index || row < 0)
            return;
        WorkflowRun run = runs().at(row);
        // A completed step moves the index past itself: completing step 2 gives 3, while another
        // step event for step 2 gives 2.
        run.currentStepIndex
            = *index + (type.wire() == QLatin1StringView(WorkflowEvents::StepCompleted) ? 1 : 0);
        m_table.updateRun(row, run);
        return;
    }
    // Monotonic time, so setting the wall clock can't stretch or cut the spacing.
    const qint64 now = m_deps.clock.monotonicMs();
    const qint64 spacing = eventReloadSpacing.count();
    if (!m_lastEventReloadMs || now - *m_lastEventReloadMs > spacing) {
        // A trailing reload that is still waiting is dropped, as the reload made here covers it.
        m_trailing.cancel();
        reloadFromEvent();
        return;
    }
    // Too soon after the last one: one reload at the end of that second, so a run that started
    // and ended within it is not left showing as running.
    if (!m_trailing.isRunning()) {
        // With a spacing of 1000 ms, a last reload at 5000 and an event at 5300, this waits 700 ms
        // and reloads at 6000. Later events find the task running and don't push it back, so a
        // steady stream of events can't hold off the reload.
        const auto delay = std::chrono::milliseconds(*m_lastEventReloadMs + spacing - now);
        m_trailing.start([this, delay](CancellationToken cancel) { return trailingReload(delay, cancel); });
    }
}

QCoro::Task<> RunsHistoryModel::trailingReload(std::chrono::milliseconds delay, CancellationToken cancel)
{
    QPointer self(this);
    const bool elapsed = co_await m_deps.clock.sleep(delay, cancel);
    if (!self || !elapsed || cancel.isCancelled())
        co_return;
    reloadFromEvent();
}

void RunsHistoryModel::reloadFromEvent()
{
    // Only reloads caused by events set this time; one asked for directly doesn't delay the next
    // event's.
    m_lastEventReloadMs = m_deps.clock.monotonicMs();
    reload();
}

// Keeps the tick task running just while the table has active runs. A task already running is left
// alone, so a reload doesn't restart its interval.
void RunsHistoryModel::ensureDurationTicks()
{
    if (m_table.hasActiveRuns()) {
        if (!m_ticks.isRunning())
            m_ticks.start([this](CancellationToken cancel) { return durationTicks(cancel); });
    } else {
        m_ticks.cancel();
    }
}

QCoro::Task<> RunsHistoryModel::durationTicks(CancellationToken cancel)
{
    QPointer self(this);
    while (!cancel.isCancelled()) {
        const bool elapsed = co_await m_deps.clock.sleep(durationTick, cancel);
        if (!self || !elapsed || cancel.isCancelled())
            co_return;
        m_table.tickDurations();
    }
}

// --- navigation requests -----------------------------------------------------------------------

void RunsHistoryModel::applyNavigation()
{
    const std::optional<RunsNavigation::Request> pending = m_deps.navigation.pending();
    if (!pending)
        return;
    // Cleared before it is acted on, so a pendingChanged raised by the clearing finds nothing left
    // to apply. `pending` is a copy and stays usable.
    m_deps.navigation.setPending(std::nullopt);
    // A request for one run replaces the route and leaves the query alone, so start() still has to
    // begin the load itself.
    if (pending->runId) {
        m_path.setRoutes({ RunsRoute::run(*pending->runId).toVariant() });
        return;
    }
    m_path.popToRoot();
    // Built from a fresh query, so a search or status set earlier doesn't narrow what the request
    // asks for.
    RunsQuery query;
    query.workflowId = pending->workflowId;
    if (pending->status) {
        // A status the filter doesn't know leaves the query's default.
        if (const std::optional<WFRunStatusFilter> status
            = WFRunStatusFilters::fromRawValue(*pending->status))
            query.status = *status;
    }
    if (const std::optional<QString> &id = pending->workflowId) {
        const bool known = std::any_of(m_workflows.cbegin(), m_workflows.cend(),
            [&id](const WorkflowChoice &choice) { return choice.id == *id; });
        // Adds a choice so the filter can name the workflow before the definitions have loaded;
        // without a name in the request the id is used.
        if (!known) {
            m_workflows.append({ *id, pending->workflowName.value_or(Outside(*id)) });
            Q_EMIT workflowsChanged();
        }
    }
    setQuery(std::move(query));
    if (!m_searchText.isEmpty()) {
        m_searchText.clear();
        Q_EMIT searchTextChanged();
        // The query already holds the empty search; a pause would change nothing.
        m_searchPause.cancel();
    }
}

// --- what the layout shows ---------------------------------------------------------------------

ShownText RunsHistoryModel::subtitle() const
{
    // Reads like "57 runs matching · 2 running". The first number is the total taken from the last
    // reply; the second counts only the rows loaded.
    QString text = QString::number(m_total) + QStringLiteral(" run")
        + (m_total == 1 ? QString() : QStringLiteral("s"));
    if (m_query.isFiltered())
        text += QStringLiteral(" matching");
    const auto active = std::count_if(runs().cbegin(), runs().cend(),
        [](const WorkflowRun &run) { return RunStatus::isActive(run.status.wire()); });
    if (active > 0)
        text += QStringLiteral(" · ") + QString::number(active) + QStringLiteral(" running");
    return ShownText::ours(text);
}

RunsPager RunsHistoryModel::pager() const
{
    RunsPager pager;
    // Widened to 64 bits before multiplying. Page 3 with a limit of 20 and 57 runs gives first 41
    // and last 57, the smaller of 60 and 57; with no runs both are 0.
    const qint64 page = m_query.page;
    const qint64 limit = m_query.limit;
    pager.total = m_total;
    pager.first = m_total > 0 ? (page - 1) * limit + 1 : 0;
    pager.last = std::min(page * limit, m_total);
    pager.page = m_query.page;
    pager.pages = std::max(m_totalPages, 1);
    return pager;
}

QList<WorkflowRun> RunsHistoryModel::selectedRuns() const
{
    return runsOf(m_selection);
}

QList<WorkflowRun> RunsHistoryModel::runsOf(const QSet<QString> &ids) const
{
    // Walks the table and not the set, since a QSet has no fixed order: the result follows the
    // rows, and ids without a row are passed over.
    QList<WorkflowRun> out;
    for (const WorkflowRun &run : runs()) {
        if (ids.contains(run.id.wire()))
            out.append(run);
    }
    return out;
}

void RunsHistoryModel::setStatusFilter(WFRunStatusFilter status)
{
    RunsQuery query = m_query;
    // Choosing the same status again returns before the page is set back to 1.
    if (query.status == status)
        return;
    query.status = status;
    query.page = 1;
    setQuery(std::move(query));
}

void RunsHistoryModel::setWorkflowFilter(const std::optional<QString> &workflowId)
{
    RunsQuery query = m_query;
    // An empty id counts as no filter.
    query.workflowId = workflowId && !workflowId->isEmpty() ? workflowId : std::nullopt;
    query.page = 1;
    setQuery(std::move(query));
}

void RunsHistoryModel::clearFilters()
{
    setQuery(RunsQuery {});
    if (!m_searchText.isEmpty()) {
        m_searchText.clear();
        Q_EMIT searchTextChanged();
        // A pause still waiting holds the old text and would put it back into the query when it
        // ends.
        m_searchPause.cancel();
    }
    if (m_useDates) {
        // Set directly and not through setUseDates, as the fresh query holds no dates to clear.
        m_useDates = false;
        Q_EMIT datesChanged();
    }
}

void RunsHistoryModel::previousPage()
{
    if (m_query.page < 2)
        return;
    RunsQuery query = m_query;
    --query.page;
    setQuery(std::move(query));
}

void RunsHistoryModel::nextPage()
{
    if (m_query.page >= std::max(m_totalPages, 1))
        return;
    RunsQuery query = m_query;
    ++query.page;
    setQuery(std::move(query));
}

bool RunsHistoryModel::canCompareSelection() const
{
    return m_selection.size() >= 2 && m_selection.size() <= 4;
}

void RunsHistoryModel::compareSelection()
{
    if (!canCompareSelection())
        return;
    // The set's order can differ between runs of the program; sorting gives the same selection the
    // same route.
    QStringList ids(m_selection.cbegin(), m_selection.cend());
    ids.sort();
    m_path.push(RunsRoute::compare(ids).toVariant());
}

void RunsHistoryModel::openRun(const QString &id)
{
    m_path.push(RunsRoute::run(id).toVariant());
}

namespace {

// A closed sheet's model goes once its request, if any, has ended.
template<typename Sheet> void historyRetire(Sheet *sheet)
{
    if (!sheet->busy()) {
        sheet->deleteLater();
        return;
    }
    // The sheet is also the connection's context, so the connection ends with it. Signals that
    // come while it is still busy change nothing.
    QObject::connect(sheet, &Sheet::changed, sheet, [sheet] {
        if (!sheet->busy())
            sheet->deleteLater();
    });
}

} // namespace

void RunsHistoryModel::openSheets()
{
    QPointer self(this);
    if (m_showBulkDelete && !m_bulkDelete) {
        // The callback may be called after this model is gone, so it goes through the QPointer.
        m_bulkDelete = new RunsBulkDeleteModel(
            m_deps.runner, m_deps.clock, m_actions.token(),
            [self](qint64 deleted) {
                if (!self)
                    return;
                self->setMessage(RunsMessage {
                    ShownText::ours(deleted == 1 ? QStringLiteral("Deleted 1 run.")
                                                 : QStringLiteral("Deleted %1 runs.").arg(deleted)),
                    false });
                self->reload();
            },
            this);
    } else if (!m_showBulkDelete && m_bulkDelete) {
        // The member is cleared at once, so the sheet can be opened again with a new model while
        // the old one finishes its request.
        historyRetire(std::exchange(m_bulkDelete, nullptr));
    }
    if (m_tagging && !m_tagSheet) {
        // Takes the ids selected at this moment; later changes to the selection don't reach the
        // list passed here.
        m_tagSheet = new RunsTagSheetModel(
            m_deps.runner, QStringList(m_selection.cbegin(), m_selection.cend()), m_actions.token(),
            [self](const ShownText &summary) {
                if (self)
                    self->setMessage(RunsMessage { summary, false });
            },
            this);
        detach(m_tagSheet->loadTags());
    } else if (!m_tagging && m_tagSheet) {
        historyRetire(std::exchange(m_tagSheet, nullptr));
    }
}

} // namespace Pelorin

#include "moc_RunsHistoryModel.cpp"
