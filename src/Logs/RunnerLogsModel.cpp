/*
 * Keeps a filtered, paged list of agent log entries in step with the runner. Four paths feed the
 * list: first-page loads replace it, older pages go on its end, and head refreshes and live events
 * go in front. All four keep m_ids equal to the set of ids in m_logs, which is how an entry
 * arriving by two paths is listed once. Filter setters restart the filter task, and a reply is
 * checked after its wait against the load generation or the filter key before it may touch the
 * list. Each coroutine holds a QPointer to the model and tests it after a wait, since the model
 * can be destroyed meanwhile.
 */
#include "Logs/RunnerLogsModel.h"

#include "AppModel/AppModel.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Runner/RunnerSupervisor.h"
#include "Shared/Outside.h"
#include "Shared/OutsideText.h"
#include "Shared/ReleaseInSlices.h"
#include "Shared/UrlPath.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QPointer>
#include <QSaveFile>
#include <algorithm>

namespace Pelorin {

namespace {

// Built outside the coroutines: see Gcc12Coroutines.h.
HttpRequest logsRequest(QByteArray method, UrlPath path, CancellationToken cancel)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.timeout = RunnerLogsModel::requestTimeout;
    request.cancel = std::move(cancel);
    return request;
}

// One query item is added per map entry, in key order, so equal filters, offset and limit give the
// same order of items.
HttpRequest logsPageRequest(const QMap<QString, QString> &query, CancellationToken cancel)
{
    HttpRequest request = logsRequest("GET", UrlPath("/agent-logs"), std::move(cancel));
    for (auto it = query.begin(); it != query.end(); ++it)
        request.query.append({ it.key(), it.value() });
    return request;
}

// The id is passed as a path segment of its own instead of being joined into the path text.
HttpRequest logsDeleteRequest(const QString &id, CancellationToken cancel)
{
    return logsRequest("DELETE", UrlPath::segments({ QStringLiteral("agent-logs"), id }), std::move(cancel));
}

// Only the level and source filters narrow a clear; the search and the range do not.
HttpRequest logsClearRequest(const QString &level, const QString &source, CancellationToken cancel)
{
    // A filter that is empty is left out of the body, not sent as an empty string. With neither
    // set the body is an empty object, which is the "Clear all logs?" case.
    QList<JSONValue::Member> members;
    if (!source.isEmpty())
        members.append({ QStringLiteral("source"), source });
    if (!level.isEmpty())
        members.append({ QStringLiteral("level"), level });
    HttpRequest request = logsRequest("POST", UrlPath("/agent-logs/clear"), std::move(cancel));
    request.body = JSONValue::object(members);
    return request;
}

// Moves the entries out of the reply's list, so no entry is copied on its way into the model's
// container.
AgentLogList logsFromList(QList<AgentLogEntry> list)
{
    return AgentLogList(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
}

// Compares the wire text by code unit, not by locale, so the order is the same on every system and
// capitals come first: "Zeta" sorts before "agent".
bool logSourceBefore(const Outside &a, const Outside &b)
{
    return QString::compare(a.wire(), b.wire(), Qt::CaseSensitive) < 0;
}

} // namespace

RunnerLogsModel::RunnerLogsModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
{ }

// Cancels the loads that took m_lifetime's token: load(), loadMore(), loadSources() and
// refreshHead(). deleteEntries() and clear() use a token of their own and go on past this point.
RunnerLogsModel::~RunnerLogsModel()
{
    m_lifetime.cancel();
}

// Until this has run, the filter and Live setters change state and signal but start no request,
// because they test m_started. A second call does nothing.
void RunnerLogsModel::start()
{
    if (m_started)
        return;
    m_started = true;
    m_filterTask.start([this](CancellationToken cancel) { return filterTask(cancel); });
    // The task's own token is ignored here because loadSources() takes the lifetime token itself,
    // as it does when reload() or a head refresh calls it.
    m_sourcesTask.start([this](CancellationToken) { return loadSources(); });
    m_liveTask.start([this](CancellationToken cancel) { return liveTask(cancel); });
    EventStream::Subscription events = m_app.events().events();
    m_events.start([this, &events](CancellationToken cancel) { return listen(std::move(events), cancel); });
}

// Built anew for each request or batch from the supervisor's present endpoint, so a later load
// picks up a changed endpoint. Coroutines take it before their first wait and keep it in their own
// frame, where it outlives the model.
RunnerClient RunnerLogsModel::client() const
{
    return m_app.auth().client(m_app.supervisor().endpoint());
}

// Handling the failure can sign the account out and take this model with it, so callers test their
// QPointer again before they touch a member.
void RunnerLogsModel::fail(const RunnerError &error, const CancellationToken &cancel)
{
    if (!isCancellation(error, cancel))
        handleRunnerFailure(m_app.auth(), error);
}

// ---- state ----

void RunnerLogsModel::setLevel(const QString &level)
{
    if (assignIfChanged(m_level, level))
        filtersDidChange();
}

void RunnerLogsModel::setSource(const Outside &source)
{
    if (assignIfChanged(m_source, source))
        filtersDidChange();
}

void RunnerLogsModel::setSearch(const QString &search)
{
    if (assignIfChanged(m_search, search))
        filtersDidChange();
}

void RunnerLogsModel::setRange(int hours)
{
    // Negative hours become 0, which means all time; a change from 0 to -5 is therefore no change
    // and starts no load.
    if (assignIfChanged(m_range, std::max(hours, 0)))
        filtersDidChange();
}

void RunnerLogsModel::clearFilters()
{
    // The fields are cleared directly, not through their setters, so that clearing several filters
    // gives one filtersChanged and one load. The key from before tells whether anything was set at
    // all.
    const QString before = filterKey();
    m_level.clear();
    m_source = {};
    m_search.clear();
    m_range = 0;
    if (filterKey() != before)
        filtersDidChange();
}

void RunnerLogsModel::filtersDidChange()
{
    Q_EMIT filtersChanged();
    // Typing costs nothing until the search rests; the running filter load is cancelled at once.
    if (m_started)
        m_filterTask.start([this](CancellationToken cancel) { return filterTask(cancel); });
}

void RunnerLogsModel::setLive(bool live)
{
    if (!assignIfChanged(m_live, live))
        return;
    Q_EMIT liveChanged();
    // Restarting serves both directions: with Live on a new polling loop begins, and with it off
    // the new task returns at once, having replaced the old loop.
    if (m_started)
        m_liveTask.start([this](CancellationToken cancel) { return liveTask(cancel); });
}

void RunnerLogsModel::setSelection(const QSet<QString> &ids)
{
    if (assignIfChanged(m_selection, ids))
        Q_EMIT selectionChanged();
}

void RunnerLogsModel::setConfirmClear(bool shown)
{
    if (assignIfChanged(m_confirmClear, shown))
        Q_EMIT confirmClearChanged();
}

void RunnerLogsModel::setLoadState(LoadState state)
{
    if (assignIfChanged(m_state, std::move(state)))
        Q_EMIT loadStateChanged();
}

void RunnerLogsModel::setTotal(qint64 total)
{
    if (assignIfChanged(m_total, total))
        Q_EMIT totalChanged();
}

void RunnerLogsModel::setLoadingMore(bool loadingMore)
{
    if (assignIfChanged(m_loadingMore, loadingMore))
        Q_EMIT loadingMoreChanged();
}

void RunnerLogsModel::replaceLogs(AgentLogList entries)
{
    // The old list is handed over for release after the new one is in place; m_ids is then rebuilt
    // from the new list. Both must agree before logsReset, because listeners read the model from
    // their slots.
    releaseInSlices(std::exchange(m_logs, std::move(entries)));
    m_ids.clear();
    m_ids.reserve(qsizetype(m_logs.size()));
    for (const AgentLogEntry &entry : std::as_const(m_logs))
        m_ids.insert(entry.id.key());
    Q_EMIT logsReset();
    // Selected ids that the new list lacks are dropped, and those still loaded stay selected
    // across a reload. With {a, b} selected and only b in the new page, the selection becomes {b}.
    QSet<QString> kept;
    for (const QString &id : std::as_const(m_selection))
        if (m_ids.contains(id))
            kept.insert(id);
    setSelection(kept);
}

void RunnerLogsModel::prepend(AgentLogList entries)
{
    if (entries.empty())
        return;
    // The ids are read before the entries are moved out below; a moved-from entry has no id to
    // rely on.
    for (const AgentLogEntry &entry : entries)
        m_ids.insert(entry.id.key());
    const auto count = qsizetype(entries.size());
    // The block keeps its own order: its first entry becomes row 0 of m_logs, and the entries
    // already loaded move back by count.
    m_logs.insert(
        m_logs.begin(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
    Q_EMIT logsPrepended(count);
}

void RunnerLogsModel::removeIds(const QSet<QString> &ids)
{
    if (ids.isEmpty())
        return;
    // Compares keys in one pass, so every loaded entry with a given id goes. Entries and ids are
    // both gone before logsRemoved is emitted, and the selection is trimmed last.
    std::erase_if(m_logs, [&](const AgentLogEntry &entry) { return ids.contains(entry.id.key()); });
    for (const QString &id : ids)
        m_ids.remove(id);
    Q_EMIT logsRemoved(ids);
    setSelection(m_selection - ids);
}

// Entries must pass through here or an equal check before they are added, or m_ids would no longer
// stand for one entry per id. The list is taken by value so the kept entries can be moved out, in
// the reply's order.
AgentLogList RunnerLogsModel::unseen(QList<AgentLogEntry> list) const
{
    AgentLogList fresh;
    QSet<QString> seen;
    for (AgentLogEntry &entry : list) {
        if (m_ids.contains(entry.id.key()) || seen.contains(entry.id.key()))
            continue;
        // The key is stored before the move on the next line, while the entry still holds it.
        seen.insert(entry.id.key());
        fresh.push_back(std::move(entry));
    }
    return fresh;
}

// ---- derived ----

QString RunnerLogsModel::filterKey() const
{
    // loadMore() and headRefresh() take this key before their request and compare it afterwards; a
    // filter that takes part in the query must therefore be part of the key too.
    return m_level + u'|' + m_source.wire() + u'|' + m_search + u'|'
        + QString::number(m_range); // not shown: a reload key
}

bool RunnerLogsModel::isFiltered() const
{
    return !m_level.isEmpty() || !m_source.isEmpty() || !m_search.isEmpty() || m_range != 0;
}

std::optional<QString> RunnerLogsModel::lastLoadedId() const
{
    // With as many entries loaded as the total there is nothing older to ask for. This also covers
    // an empty list.
    if (m_logs.empty() || qsizetype(m_logs.size()) >= m_total)
        return std::nullopt;
    // The first of equal keys in stored order.
    const auto oldest
        = std::min_element(m_logs.begin(), m_logs.end(), [](const AgentLogEntry &a, const AgentLogEntry &b) {
              return a.createdSortKey() < b.createdSortKey();
          });
    return oldest->id.key();
}

ShownText RunnerLogsModel::subtitle() const
{
    const QLocale locale;
    // The short form is used when the loaded count equals the total. With 500 loaded of 1,234 the
    // second form is shown; with 1 of 1 it reads "1 entry".
    if (qsizetype(m_logs.size()) == m_total)
        return ShownText::ours(locale.toString(m_total)
            + (m_total == 1 ? QStringLiteral(" entry") : QStringLiteral(" entries")));
    return ShownText::ours(
        tr("%1 of %2 entries").arg(locale.toString(qint64(m_logs.size())), locale.toString(m_total)));
}

std::optional<AgentLogEntry> RunnerLogsModel::detailEntry() const
{
    // No entry is returned when nothing or several are selected, or when the selected id isn't
    // loaded. The result is a copy, so it stays valid when the list changes.
    if (m_selection.size() != 1)
        return std::nullopt;
    const QString &id = *m_selection.begin();
    for (const AgentLogEntry &entry : m_logs)
        if (entry.id.key() == id)
            return entry;
    return std::nullopt;
}

QList<AgentLogEntry> RunnerLogsModel::picked(const QSet<QString> &ids) const
{
    QList<AgentLogEntry> entries;
    if (ids.isEmpty())
        return entries;
    // Walks the list and not the set, because a QSet has no order of its own; ids that aren't
    // loaded are passed over.
    for (const AgentLogEntry &entry : m_logs)
        if (ids.contains(entry.id.key()))
            entries.append(entry);
    return entries;
}

// One entry with a session gives Copy Message, Show Only, Copy Session ID, the divider and Delete
// Entry. Three entries give Copy 3 Messages, the divider and Delete 3 Entries, since the other two
// items need a single source or session.
QList<RunnerLogsModel::MenuItem> RunnerLogsModel::menu(const QList<AgentLogEntry> &picked)
{
    QList<MenuItem> items;
    if (picked.isEmpty())
        return items;
    const bool one = picked.size() == 1;
    const QString count = QString::number(picked.size());
    items.append({ MenuItem::Kind::Copy, one ? tr("Copy Message") : tr("Copy %1 Messages").arg(count) });
    if (one) {
        items.append(
            { MenuItem::Kind::ShowOnly, OutsideText::sentence(tr("Show Only “%1”"), picked.first().source) });
        if (picked.first().sessionId)
            items.append({ MenuItem::Kind::CopySession, tr("Copy Session ID") });
    }
    items.append({ MenuItem::Kind::Divider, {} });
    items.append({ MenuItem::Kind::Delete, one ? tr("Delete Entry") : tr("Delete %1 Entries").arg(count) });
    return items;
}

QString RunnerLogsModel::clearItemLabel() const
{
    return m_source.isEmpty() ? tr("Clear All Logs…")
                              : OutsideText::sentence(tr("Clear “%1” Logs…"), m_source);
}

ShownText RunnerLogsModel::clearTitle() const
{
    return m_source.isEmpty() ? ShownText::ours(tr("Clear all logs?"))
                              : OutsideText::sentence(tr("Clear logs from “%1”?"), m_source);
}

ShownText RunnerLogsModel::clearMessage() const
{
    // The level is one of the picker's own (ours).
    return ShownText::ours(m_level.isEmpty() ? tr("This permanently deletes the entries.")
                                             : tr("Only %1 entries are deleted.").arg(m_level));
}

QMap<QString, QString> RunnerLogsModel::query(qint64 offset, int limit) const
{
    QMap<QString, QString> items;
    items.insert(QStringLiteral("limit"), QString::number(limit));
    items.insert(QStringLiteral("offset"), QString::number(offset));
    if (!m_level.isEmpty())
        items.insert(QStringLiteral("level"), m_level);
    if (!m_source.isEmpty())
        items.insert(QStringLiteral("source"), m_source.wire());
    if (!m_search.isEmpty())
        items.insert(QStringLiteral("search"), m_search);
    if (m_range >= 1) {
        // The range is widened to 64 bits before the multiplication, as 597 hours in milliseconds
        // already overflow a 32-bit int. A range of 24 gives now less 86,400,000 ms. The clock is
        // read at each call, so the bound moves forward between requests.
        const qint64 from = m_app.clock().now().toMSecsSinceEpoch() - qint64(m_range) * 3'600'000;
        items.insert(QStringLiteral("from"), QString::number(from));
    }
    return items;
}

bool RunnerLogsModel::matches(const AgentLogEntry &entry) const
{
    // Level and source must be equal to the filter, while the search is a substring test with both
    // sides lowercased by the default locale. A filter that is empty lets every entry pass.
    if (!m_level.isEmpty() && entry.level != m_level)
        return false;
    if (!m_source.isEmpty() && entry.source != m_source)
        return false;
    if (!m_search.isEmpty() && !QLocale().toLower(entry.message.wire()).contains(QLocale().toLower(m_search)))
        return false;
    return true;
}

void RunnerLogsModel::copy(const QList<AgentLogEntry> &picked)
{
    copyText(AgentLogText::copyLines(picked));
}

void RunnerLogsModel::copyText(const QString &text)
{
    QGuiApplication::clipboard()->clear();
    QGuiApplication::clipboard()->setText(text);
}

// ---- loading ----

QCoro::Task<> RunnerLogsModel::filterTask(CancellationToken cancel)
{
    QPointer self(this);
    // The wait applies to any filter change while a search is set, not just to typing. A further
    // change restarts the task and cancels this sleep, so a series of keystrokes ends in one
    // request.
    if (!m_search.isEmpty()) {
        const bool rested = co_await m_app.clock().sleep(searchDebounce, cancel);
        if (!self || !rested || cancel.isCancelled())
            co_return;
    }
    co_await loadPage(cancel);
}

QCoro::Task<> RunnerLogsModel::load()
{
    return loadPage(m_lifetime.token());
}

QCoro::Task<> RunnerLogsModel::loadPage(CancellationToken cancel)
{
    QPointer self(this);
    // Raised before the request, so each later call makes the earlier ones stale even if their
    // replies come last. If load 4 starts while load 3 waits, load 3 finds 4 here and leaves list,
    // total and state alone.
    const quint64 generation = ++m_loadGeneration;
    // Kept so that a cancelled load can put back what was shown before, such as Loaded or a
    // failure text, in place of the loading state.
    const LoadState before = m_state;
    setLoadState(LoadState::loading());
    const RunnerClient runner = client();
    // Read as none, a reply without the list would say there are no logs: it fails.
    auto page = co_await runner.get<AgentLogPage>(logsPageRequest(query(0, pageLimit), cancel));
    if (!self || generation != m_loadGeneration)
        co_return; // a newer load owns the list and the state
    if (!page) {
        if (isCancellation(page.error(), cancel)) {
            setLoadState(before);
            co_return;
        }
        fail(page.error(), cancel);
        if (self) // a refused session signs out, and the page may be going with it
            setLoadState(LoadState::failed(page.error().errorDescription()));
        co_return;
    }
    AgentLogList entries = logsFromList(std::move(page->logs));
    // Without a total in the reply, the page's own size is used. It must be read before the
    // entries are moved into replaceLogs().
    const qint64 total = page->total.value_or(qint64(entries.size()));
    replaceLogs(std::move(entries));
    setTotal(total);
    // Set last, so that whoever reacts to the loaded state finds the new list and total in place.
    setLoadState(LoadState::loaded());
}

QCoro::Task<> RunnerLogsModel::loadMore()
{
    // Lets one older page load at a time, and asks for nothing when the loaded count has reached
    // the total. Before the first page arrives both are 0, so this returns at once.
    if (m_loadingMore || qsizetype(m_logs.size()) >= m_total)
        co_return;
    QPointer self(this);
    const QString key = filterKey();
    const CancellationToken cancel = m_lifetime.token();
    setLoadingMore(true);
    const RunnerClient runner = client();
    // The offset is the loaded count, including entries put in front since the first page: 500
    // loaded plus 2 new ones ask from 502.
    auto list = co_await runner.get<AgentLogPage>(
        logsPageRequest(query(qsizetype(m_logs.size()), pageLimit), cancel));
    if (!self)
        co_return;
    // Reset before the reply is judged, because a failed or dropped reply must also let the next
    // call through.
    setLoadingMore(false);
    if (!list) {
        fail(list.error(), cancel);
        // The rows shown stay; the page's banner says the next ones didn't come.
        if (self && key == filterKey() && m_state.kind == LoadState::Kind::Loaded
            && !isCancellation(list.error(), cancel))
            setLoadState(LoadState::failed(list.error().errorDescription()));
        co_return;
    }
    if (key != filterKey())
        co_return; // asked for another list
    const std::optional<qint64> total = list->total;
    // Pages can overlap when the runner has gained entries not yet loaded here. With 500 loaded
    // and 2 unknown new ones ahead, offset 500 returns the last 2 loaded entries again, and they
    // are dropped here.
    AgentLogList older = unseen(std::move(list->logs));
    if (!older.empty()) {
        for (const AgentLogEntry &entry : older)
            m_ids.insert(entry.id.key());
        const auto count = qsizetype(older.size());
        m_logs.insert(
            m_logs.end(), std::make_move_iterator(older.begin()), std::make_move_iterator(older.end()));
        Q_EMIT logsAppended(count);
    }
    // A reply without a total leaves the known one as it is.
    if (total)
        setTotal(*total);
}

QCoro::Task<> RunnerLogsModel::loadSources()
{
    QPointer self(this);
    const CancellationToken cancel = m_lifetime.token();
    const RunnerClient runner = client();
    auto list
        = co_await runner.get<AgentLogSources>(logsRequest("GET", UrlPath("/agent-logs/sources"), cancel));
    if (!self)
        co_return;
    // A failed read keeps the sources listed and is said over the entries, whichever of the two
    // loads ends first.
    if (!list) {
        fail(list.error(), cancel);
        if (self && !isCancellation(list.error(), cancel)
            && assignIfChanged(m_sourcesError,
                std::optional(OutsideText::sentence(
                    tr("Couldn't load the log sources: %1"), list.error().errorDescription()))))
            Q_EMIT sourcesChanged();
        co_return;
    }
    QList<Outside> sources = std::move(list->items);
    std::sort(sources.begin(), sources.end(), logSourceBefore);
    // Kept in a variable of its own so that both assignments run; joined in one || expression, the
    // second could be skipped. One signal covers a change in either.
    const bool errorGone = assignIfChanged(m_sourcesError, std::nullopt);
    if (assignIfChanged(m_sources, std::move(sources)) || errorGone)
        Q_EMIT sourcesChanged();
}

QCoro::Task<> RunnerLogsModel::refreshHead()
{
    return headRefresh(m_lifetime.token());
}

QCoro::Task<> RunnerLogsModel::headRefresh(CancellationToken cancel)
{
    // Runs only over a loaded list. While a first page is loading or has failed there is no list
    // to add to, and a reply could race the load that is to replace it.
    if (m_state.kind != LoadState::Kind::Loaded || !m_app.isRunnerReady())
        co_return;
    QPointer self(this);
    const QString key = filterKey();
    const RunnerClient runner = client();
    auto list = co_await runner.get<AgentLogPage>(logsPageRequest(query(0, headLimit), cancel));
    if (!self)
        co_return;
    // A background read that failed, or came in another shape, adds nothing; the next one tries again.
    if (!list) {
        fail(list.error(), cancel);
        co_return;
    }
    // The token is tested as well as the key, because turning Live off ends the task without
    // changing a filter.
    if (key != filterKey() || cancel.isCancelled())
        co_return;
    const qint64 total = list->total.value_or(m_total);
    AgentLogList fresh = unseen(std::move(list->logs));
    if (total < m_total - qint64(fresh.size())) {
        // Entries went away under the page: the offsets no longer hold.
        co_await loadPage(cancel);
        co_return;
    }
    // Worked out before prepend() moves the entries away. A source not yet in the list means the
    // picker's sources are out of date, so they are read again once the entries are in.
    const bool newSource = std::any_of(
        fresh.begin(), fresh.end(), [&](const AgentLogEntry &e) { return !m_sources.contains(e.source); });
    prepend(std::move(fresh));
    setTotal(total);
    if (newSource)
        co_await loadSources();
}

QCoro::Task<> RunnerLogsModel::liveTask(CancellationToken cancel)
{
    if (!m_live)
        co_return;
    QPointer self(this);
    // The wait comes first, so the first refresh is one interval after Live starts. The next wait
    // begins when the refresh has ended, so a slow reply delays the following one and the loop's
    // own refreshes don't overlap.
    while (co_await m_app.clock().sleep(livePollInterval, cancel)) {
        if (!self || cancel.isCancelled())
            co_return;
        co_await headRefresh(cancel);
        if (!self || cancel.isCancelled())
            co_return;
    }
}

// The sources are read after the first page has finished, whether it succeeded or not, as long as
// the model still exists.
QCoro::Task<> RunnerLogsModel::reload()
{
    QPointer self(this);
    co_await load();
    if (self)
        co_await loadSources();
}

// ---- live events ----

QCoro::Task<> RunnerLogsModel::listen(EventStream::Subscription events, CancellationToken cancel)
{
    QPointer self(this);
    while (std::optional<RunnerEvent> event = co_await events.next(cancel)) {
        if (!self)
            co_return;
        // A burst is merged at once: one insertion into the table, not one per event.
        QList<RunnerEvent> burst { *event };
        // Takes what is already queued without waiting, then merges it all in one step.
        while (std::optional<RunnerEvent> more = events.tryNext())
            burst.append(*more);
        merge(burst);
    }
}

void RunnerLogsModel::merge(const QList<RunnerEvent> &events)
{
    AgentLogList fresh; // newest first, as each would have gone in front in turn
    QSet<QString> seen;
    for (const RunnerEvent &event : events) {
        if (event.type() != u"agent_log")
            continue;
        // An entry that doesn't read is left to the next read of the list.
        auto decoded = JSONDecoder::decode<AgentLogEntry>(event.payload()["log"], JSONDecoder::Mode::Runner);
        if (!decoded)
            continue;
        AgentLogEntry entry = std::move(*decoded);
        // The same entry may already have come by a head refresh, or twice in one burst; m_ids
        // covers the first case and seen the second.
        if (!matches(entry) || m_ids.contains(entry.id.key()) || seen.contains(entry.id.key()))
            continue;
        seen.insert(entry.id.key());
        // Events A, B, C become C, B, A, which prepend() then puts in front as one block.
        fresh.push_front(std::move(entry));
    }
    if (fresh.empty())
        return;
    const auto count = qint64(fresh.size());
    prepend(std::move(fresh));
    // Each merged entry is new to the list, so the total grows by the same count. With 500 of
    // 1,234 loaded, a burst of 3 gives 503 of 1,237.
    setTotal(m_total + count);
}

// ---- actions ----

QString RunnerLogsModel::keptEntryName(const AgentLogEntry &entry)
{
    const QString line = entry.message.wire().section(u'\n', 0, 0).trimmed();
    if (line.isEmpty())
        return AgentLogText::isoTime(entry.createdAt);
    // The ellipsis counts towards the room: a line of 60 characters is kept whole, and one of 75
    // becomes its first 59 and the ellipsis.
    constexpr qsizetype room = 60;
    return line.size() > room ? line.left(room - 1) + u'\u2026' : line;
}

QCoro::Task<> RunnerLogsModel::deleteEntries(QList<AgentLogEntry> entries)
{
    QPointer self(this);
    const QPointer<RunnerAuth> auth(&m_app.auth()); // the account may go before the answer comes
    // From here to the end of the loop only locals and static functions are used, since the
    // deletes go on after the model is destroyed and this may no longer be valid.
    const RunnerClient runner = client();
    const CancellationToken untilDone; // the deletes run to their end after the page goes
    QSet<QString> gone;
    QList<KeptItem> kept;
    for (const AgentLogEntry &entry : entries) {
        if (entry.id.isMade()) { // an id of ours names nothing on the runner
            kept.append({ keptEntryName(entry), ShownText::ours(tr("the runner gave it no id.")) });
            continue;
        }
        // The deletes are sent one after another, each waiting for its reply, and a failure
        // doesn't stop the rest. Three entries with the second refused leave two ids in gone and
        // one item in kept.
        const auto reply = co_await runner.act(logsDeleteRequest(entry.id.wire(), untilDone));
        if (reply || (reply.error().isServer() && reply.error().status() == 404)) {
            gone.insert(entry.id.key());
            continue;
        }
        handleRunnerFailure(auth, reply.error());
        kept.append({ keptEntryName(entry), reply.error().errorDescription() });
    }
    if (!self)
        co_return;
    // Entries the runner kept stay listed and counted, and the alert names them.
    if (!gone.isEmpty()) {
        const qsizetype loaded = std::count_if(entries.begin(), entries.end(),
            [&](const AgentLogEntry &e) { return gone.contains(e.id.key()); });
        removeIds(gone);
        // Clamped at 0, because the total may have been lowered by another load while the deletes
        // ran.
        setTotal(std::max<qint64>(0, m_total - loaded));
    }
    if (!kept.isEmpty())
        m_actionError.show(
            ShownText::ours(kept.size() == 1 ? tr("Couldn't delete a log entry")
                                             : tr("Couldn't delete %1 log entries").arg(kept.size())),
            keptItemsText(kept));
}

QCoro::Task<> RunnerLogsModel::clear()
{
    QPointer self(this);
    const QPointer<RunnerAuth> auth(&m_app.auth()); // the account may go before the answer comes
    const RunnerClient runner = client();
    const CancellationToken untilDone; // the clear runs to its end after the page goes
    // Level and source are read when the request is made, so a filter changed during the wait
    // doesn't alter what is cleared.
    const auto reply = co_await runner.act(logsClearRequest(m_level, m_source.wire(), untilDone));
    if (!reply) {
        handleRunnerFailure(auth, reply.error());
        if (self)
            m_actionError.show(ShownText::ours(tr("Couldn't clear logs")), reply.error().errorDescription());
        co_return;
    }
    if (!self)
        co_return;
    // The selection is emptied at once, before the reload, so the detail pane doesn't go on
    // showing a cleared entry while the new page is on its way.
    setSelection({});
    co_await reload();
}

void RunnerLogsModel::exportJSONL(const ChooseFile &choose)
{
    exportFile(AgentLogText::jsonLines(m_logs), QString::fromLatin1(AgentLogText::jsonLinesName), choose);
}

void RunnerLogsModel::exportCSV(const ChooseFile &choose)
{
    exportFile(AgentLogText::csv(m_logs), QString::fromLatin1(AgentLogText::csvName), choose);
}

void RunnerLogsModel::exportFile(const QByteArray &bytes, const QString &name, const ChooseFile &choose)
{
    // The text is made before the dialog opens: entries arriving meanwhile are not in the file.
    QPointer self(this);
    // The chooser may run an event loop of its own, in which the model can be destroyed, so self
    // is tested before any member is used. A missing chooser, a cancel and an empty path all end
    // here with nothing written.
    const std::optional<QString> path = choose ? choose(name) : std::nullopt;
    if (!self || !path || path->isEmpty())
        return;
    // Written aside and moved into place: the file is whole or untouched.
    QSaveFile file(*path);
    // The order matters: commit() is reached only after every byte was accepted, so a short write
    // doesn't replace an existing file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        // The reason is copied before cancelWriting(), so it still describes the step that failed.
        const QString reason = file.errorString();
        file.cancelWriting();
        // The file system's words, holding the path the user chose.
        m_actionError.show(ShownText::ours(tr("Export failed")), Outside(reason).detail());
    }
}

} // namespace Pelorin

#include "moc_RunnerLogsModel.cpp"
