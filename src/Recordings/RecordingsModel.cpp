/*
 * Keeps the list of recordings, its filters, selection, disk use and live counts in step with the
 * runner, and sends the actions on single recordings. Setters store a value and signal only when
 * it differs, and a filter change also starts a fresh load once start() has run. Loads are
 * numbered, so an answer overtaken by a newer one is dropped, and loadMore() appends only to the
 * list it was asked for. Stream events and action answers edit a copy of the rows or live figures
 * and hand it to the same setters. Coroutines hold a QPointer to the model and check it after a
 * wait before touching members again.
 */
#include "Recordings/RecordingsModel.h"

#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"

#include "AppModel/AppModel.h"
#include "Charts/StaleFigures.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Shared/AssignIfChanged.h"
#include "Shared/CountedWords.h"
#include "Shared/OutsideText.h"
#include "Shared/TextTrim.h"
#include "Shared/UrlPath.h"
#include "Workflows/WFRunner.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QPointer>
#include <algorithm>

namespace Pelorin {

namespace {

// The id and the action go in as separate segments rather than one joined string. Id "a1" with
// "stop" gives recordings, a1, stop; without an action the path names the recording itself, as
// PATCH and DELETE need.
UrlPath recordingPath(const QString &id, const QString &action = {})
{
    QStringList segments { QStringLiteral("recordings"), id };
    if (!action.isEmpty())
        segments.append(action);
    return UrlPath::segments(segments);
}

} // namespace

// The first key, "all", is the one query() and isFiltered() compare against to mean no filter, so
// renaming it here means changing both. The list is built once and the returned reference stays
// valid.
const QList<RecordingsModel::Filter> &RecordingsModel::filters()
{
    static const QList<Filter> list {
        { QStringLiteral("all"), QStringLiteral("All") },
        { QStringLiteral("recording"), QStringLiteral("Recording") },
        { QStringLiteral("stopped"), QStringLiteral("Stopped") },
        { QStringLiteral("favorites"), QStringLiteral("Favourites") },
    };
    return list;
}

RecordingsModel::RecordingsModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
{ }

// Every request built by request() carries this token, so those still under way are cancelled with
// the model.
RecordingsModel::~RecordingsModel()
{
    m_lifetime.cancel();
}

void RecordingsModel::start()
{
    // A second call does nothing; without the guard it would subscribe again and connect resumed
    // twice, doubling each refresh.
    if (m_started)
        return;
    m_started = true;
    m_keyed.start([this](CancellationToken cancel) { return keyedLoad(false, cancel); });
    m_storageLoad.start([this](CancellationToken) { return loadStorage(); });
    EventStream::Subscription events = m_app.events().events();
    m_events.start([this, &events](CancellationToken cancel) { return listen(std::move(events), cancel); });
    // After a break in the stream the live events alone can't be relied on to bring the rows up to
    // date, so the list and the disk use are both read again.
    connect(&m_app.events(), &EventStream::resumed, this, &RecordingsModel::refresh);
}

// ---- state ----

void RecordingsModel::setSelection(const QSet<QString> &ids)
{
    // Setting an equal set ends here without a signal, which keeps a view that writes its
    // selection back from looping. The other setters compare first for the same reason.
    if (m_selection == ids)
        return;
    m_selection = ids;
    Q_EMIT selectionChanged();
}

void RecordingsModel::setSearch(const QString &search)
{
    if (m_search == search)
        return;
    m_search = search;
    filtersDidChange();
}

void RecordingsModel::setFilter(const QString &filter)
{
    if (m_filter == filter)
        return;
    m_filter = filter;
    filtersDidChange();
}

void RecordingsModel::setTag(const QString &tag)
{
    if (m_tag == tag)
        return;
    m_tag = tag;
    filtersDidChange();
}

// Before start() a change is only recorded; the first load then picks it up, because query() reads
// the members when it runs.
void RecordingsModel::filtersDidChange()
{
    // The serial marks which filters a list was asked with. load() stores it with the rows and
    // loadMore() compares it, so rows of two different filters never end up in one list.
    ++m_filtersSerial;
    Q_EMIT filtersChanged();
    if (m_started) {
        // Any filter change waits while there is search text, even one of the tag. Clearing the
        // search loads at once.
        const bool wait = !m_search.isEmpty();
        m_keyed.start([this, wait](CancellationToken cancel) { return keyedLoad(wait, cancel); });
    }
}

QCoro::Task<> RecordingsModel::keyedLoad(bool wait, CancellationToken cancel)
{
    QPointer self(this);
    if (wait) {
        const bool elapsed = co_await m_app.clock().sleep(searchDelay, cancel);
        // A sleep that didn't run its full time ends here without loading. The model is tested
        // first because it may have gone during the wait.
        if (!self || !elapsed)
            co_return;
    }
    co_await load();
}

void RecordingsModel::setPermissionWarning(std::optional<Outside> warning)
{
    // The warning is set by a stream event and cleared when a recording starts successfully.
    if (m_permissionWarning == warning)
        return;
    m_permissionWarning = std::move(warning);
    Q_EMIT permissionWarningChanged();
}

void RecordingsModel::open(const QString &id)
{
    // A row the runner gave no id opens nothing: its viewer would ask for an id of ours.
    for (const RecordingSession &session : std::as_const(m_sessions)) {
        if (session.id.key() == id && session.id.isMade()) {
            m_actionError.show(ShownText::ours(QStringLiteral("Couldn't open the recording")),
                ShownText::ours(QStringLiteral("This item has no ID, so the request wasn't sent.")));
            return;
        }
    }
    // Replaces the whole path with this one route, so opening a second recording doesn't stack on
    // the first.
    m_path.setRoutes({ id });
}

void RecordingsModel::setSessions(QList<RecordingSession> sessions)
{
    if (m_sessions == sessions)
        return;
    m_sessions = std::move(sessions);
    Q_EMIT sessionsChanged();
}

void RecordingsModel::setTotal(qint64 total)
{
    if (m_total == total)
        return;
    m_total = total;
    Q_EMIT totalChanged();
}

void RecordingsModel::setLoadState(LoadState state)
{
    if (m_state == state)
        return;
    m_state = std::move(state);
    Q_EMIT loadStateChanged();
}

void RecordingsModel::setLoadMoreError(std::optional<ShownText> error)
{
    if (m_loadMoreError == error)
        return;
    m_loadMoreError = std::move(error);
    Q_EMIT loadMoreErrorChanged();
}

void RecordingsModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void RecordingsModel::setLive(QHash<QString, LiveStats> live)
{
    if (m_live == live)
        return;
    m_live = std::move(live);
    Q_EMIT liveChanged();
}

void RecordingsModel::setStorage(std::optional<Storage> storage)
{
    if (m_storage == storage)
        return;
    m_storage = storage;
    Q_EMIT storageChanged();
}

// ---- derived ----

QList<HttpQueryItem> RecordingsModel::query() const
{
    // Always asks for page 1. loadMore() finds the item by its name "page" and overwrites the
    // value, so the item has to stay even though it is the first page.
    QList<HttpQueryItem> items { { QStringLiteral("pageSize"), QString::number(pageSize) },
        { QStringLiteral("page"), QStringLiteral("1") } };
    if (!m_search.isEmpty())
        items.append({ QStringLiteral("search"), m_search });
    // "all" is left out of the request rather than sent, as are an empty search and an empty tag.
    if (m_filter != u"all")
        items.append({ QStringLiteral("filter"), m_filter });
    if (!m_tag.isEmpty())
        items.append({ QStringLiteral("tag"), m_tag });
    return items;
}

std::optional<RecordingSession> RecordingsModel::activeSession() const
{
    // With several live recordings the first in list order wins.
    for (const RecordingSession &session : m_sessions)
        if (session.isLive())
            return session;
    return std::nullopt;
}

QList<Outside> RecordingsModel::allTags() const
{
    QList<Outside> tags;
    for (const RecordingSession &session : m_sessions)
        tags.append(session.tags);
    // std::unique drops only neighbouring equals, so the sort has to come first. The tags come
    // from the loaded rows alone, not from pages still to be fetched.
    std::sort(tags.begin(), tags.end());
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    return tags;
}

bool RecordingsModel::isFiltered() const
{
    return !m_search.isEmpty() || m_filter != u"all" || !m_tag.isEmpty();
}

ShownText RecordingsModel::subtitle() const
{
    return ShownText::ours(counted(m_total, u"recording", u"recordings"));
}

std::optional<QString> RecordingsModel::storageText() const
{
    if (!m_storage)
        return std::nullopt;
    // The byte count is clamped to the signed 64-bit range formattedDataSize takes. In an English
    // locale 1536 bytes begin the text with "1.50 KiB on disk".
    return QLocale().formattedDataSize(saturatingInt64(m_storage->bytes)) + u" on disk · "
        + counted(m_storage->count, u"session", u"sessions");
}

qint64 RecordingsModel::remaining() const
{
    // With a total of 120 and 50 rows listed, 70 remain. The floor of 0 covers a total smaller
    // than the number of rows held.
    return std::max<qint64>(0, m_total - m_sessions.size());
}

std::optional<RecordingsModel::LiveStats> RecordingsModel::liveStats(const QString &id) const
{
    const auto it = m_live.find(id);
    return it == m_live.end() ? std::nullopt : std::optional(*it);
}

qint64 RecordingsModel::shownEvents(const RecordingSession &session) const
{
    // The larger of the live count and the row's own is shown, so the figure doesn't fall back
    // when one lags: 12 live against 10 in the row shows 12. A recording without live figures uses
    // a default entry, leaving the row's count to decide.
    return std::max(m_live.value(session.id.key()).events, session.totalEvents);
}

qint64 RecordingsModel::shownFrames(const RecordingSession &session) const
{
    return std::max(m_live.value(session.id.key()).frames, session.totalFrames);
}

// Narrows a set of ids to rows that are listed and not live. An id that matches no loaded row is
// dropped too.
QSet<QString> RecordingsModel::deletable(const QSet<QString> &ids) const
{
    QSet<QString> kept;
    for (const RecordingSession &session : m_sessions)
        if (ids.contains(session.id.key()) && !session.isLive())
            kept.insert(session.id.key());
    return kept;
}

// The pointer leads into m_sessions and holds only until that list is replaced or changed, so
// don't keep it across a co_await.
const RecordingSession *RecordingsModel::find(const QString &id) const
{
    const auto it = std::find_if(
        m_sessions.begin(), m_sessions.end(), [&](const RecordingSession &s) { return s.id.key() == id; });
    return it == m_sessions.end() ? nullptr : &*it;
}

// ---- requests ----

HttpRequest RecordingsModel::request(QByteArray method, UrlPath path, std::optional<JSONValue> body,
    QList<HttpQueryItem> query, std::chrono::milliseconds timeout) const
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.query = std::move(query);
    request.body = std::move(body);
    request.timeout = timeout;
    // This is the model's lifetime token, not the token of the runner that started the load. A
    // restarted load therefore doesn't cancel the request before it; the generation check in
    // load() sorts out the answers instead.
    request.cancel = m_lifetime.token();
    return request;
}

namespace {

WFRunnerLink recordingsLink(AppModel &app)
{
    return { app.supervisor(), app.auth() };
}

using RecordingSessionReply = RecordUnder<"session", RecordingSession>;

// An action's answer read for the session it names. An answer of another form is the action done,
// naming none; so is a session without an id of the runner's.
std::expected<std::optional<RecordingSession>, RunnerError> actionSession(
    const std::expected<RecordingSessionReply, RunnerError> &reply)
{
    // There are three outcomes: an error, a session, or success without a session. Callers treat
    // the last as done and reload the list, since they have no row to put in.
    if (!reply) {
        if (reply.error().isUnreadableAnswer())
            return std::nullopt;
        return std::unexpected(reply.error());
    }
    if (reply->record.id.isMade())
        return std::nullopt;
    return reply->record;
}

} // namespace

QCoro::Task<> RecordingsModel::load()
{
    QPointer self(this);
    // The number and the filter serial are taken before the wait, so they describe this request
    // and not whatever has changed by the time it is answered.
    const quint64 generation = ++m_generation;
    const quint64 filters = m_filtersSerial;
    setLoadState(LoadState::loading());
    setLoadMoreError(std::nullopt); // the page it failed to add is of the list this replaces
    QList<HttpQueryItem> items = query();
    HttpRequest listRequest
        = request("GET", UrlPath(QStringLiteral("/recordings")), std::nullopt, std::move(items));
    // Read as none, a list of the wrong shape would say there are no recordings.
    const auto list
        = co_await WFRunner::get<RecordingSessions>(recordingsLink(m_app), std::move(listRequest));
    if (!self)
        co_return;
    // With loads 1 and 2 under way, an answer to 2 sets m_applied to 2 and a later answer to 1 is
    // dropped. If 1 answers first it is shown until 2 arrives.
    if (generation < m_applied)
        co_return; // a newer load has answered already
    m_applied = generation;
    if (!list) {
        if (WFRunner::isCancellation(list.error()))
            co_return;
        // The rows stay as they were on failure; listError() then gives this message over them.
        setLoadState(LoadState::failed(list.error().errorDescription()));
        co_return;
    }
    QList<RecordingSession> sessions = list->sessions;
    // An answer without a total counts the rows it brought, which leaves nothing remaining to
    // load.
    const qint64 total = list->total.value_or(sessions.size());
    // The selection is cut down to rows still in the new list, so a later action can't work on a
    // row that is no longer shown.
    QSet<QString> kept;
    for (const RecordingSession &session : std::as_const(sessions))
        if (m_selection.contains(session.id.key()))
            kept.insert(session.id.key());
    // Marks the rows as belonging to the filters they were asked with, which may already be
    // outdated; loadMore() refuses until a load with the current ones has landed.
    m_listFilters = filters;
    setSessions(std::move(sessions));
    setTotal(total);
    setSelection(kept);
    setLoadState(LoadState::loaded());
}

QCoro::Task<> RecordingsModel::loadMore()
{
    QPointer self(this);
    // The next page is of the list shown: none while that list is of filters changed since.
    const quint64 filters = m_filtersSerial;
    if (m_listFilters != filters)
        co_return;
    const quint64 generation = m_generation;
    setLoadMoreError(std::nullopt);
    QList<HttpQueryItem> items = query();
    for (HttpQueryItem &item : items)
        if (item.name == u"page")
            item.value = QString::number(m_sessions.size() / pageSize + 1);
    // The page number comes from the rows held. If a page were 50 rows, 100 rows would ask for
    // page 3, and so would 120, whose overlap is dropped below.
    HttpRequest pageRequest
        = request("GET", UrlPath(QStringLiteral("/recordings")), std::nullopt, std::move(items));
    const auto page
        = co_await WFRunner::get<RecordingSessions>(recordingsLink(m_app), std::move(pageRequest));
    // A page belongs to the list it was asked for: a filter changed or a list loaded since drops it.
    if (!self || generation != m_generation || filters != m_filtersSerial)
        co_return;
    if (!page) {
        if (!WFRunner::isCancellation(page.error()))
            setLoadMoreError(OutsideText::sentence(
                QStringLiteral("Couldn't load more recordings. %1"), page.error().errorDescription()));
        co_return;
    }
    // Pages can overlap when recordings are added or removed between two requests. The set also
    // takes in each row as it is appended, so a duplicate within the page itself is skipped as
    // well.
    QSet<QString> listed;
    for (const RecordingSession &session : std::as_const(m_sessions))
        listed.insert(session.id.key());
    QList<RecordingSession> sessions = m_sessions;
    for (const RecordingSession &session : page->sessions) {
        if (listed.contains(session.id.key()))
            continue;
        listed.insert(session.id.key());
        sessions.append(session);
    }
    setSessions(std::move(sessions));
    // An answer without a total keeps the one known, because a single page's row count says
    // nothing about the whole list.
    if (page->total)
        setTotal(*page->total);
}

QCoro::Task<> RecordingsModel::loadStorage()
{
    QPointer self(this);
    HttpRequest usageRequest
        = request("GET", UrlPath(QStringLiteral("/recordings/storage-usage")), std::nullopt);
    const auto usage
        = co_await WFRunner::get<RecordingStorage>(recordingsLink(m_app), std::move(usageRequest));
    if (!self)
        co_return;
    // A failed read keeps the disk use shown and is said over the list, whichever of the two ends
    // first: the list's own load doesn't end it.
    if (!usage) {
        if (!WFRunner::isCancellation(usage.error())
            && assignIfChanged(m_storageError,
                std::optional(OutsideText::lines({ ShownText::ours(StaleFigures::unread({ tr("Disk use") })),
                    usage.error().errorDescription() }))))
            Q_EMIT storageChanged();
        co_return;
    }
    // The storageChanged signal covers both the figures and their error, so clearing an old error
    // is announced even when the figures turn out the same.
    if (assignIfChanged(m_storageError, std::nullopt))
        Q_EMIT storageChanged();
    setStorage(Storage { usage->totalBytes, usage->sessionCount });
}

QCoro::Task<> RecordingsModel::loadAll()
{
    QPointer self(this);
    co_await load();
    // The two reads run one after the other, and a failed list load doesn't stop the disk use from
    // being read.
    if (self)
        co_await loadStorage();
}

void RecordingsModel::refresh()
{
    m_storageLoad.start([this](CancellationToken) { return loadAll(); });
}

std::optional<ShownText> RecordingsModel::listError() const
{
    // A failed page comes first, then a failed reload with rows still on show, then the disk use.
    // A failed load with no rows is not reported from here; the load state carries it.
    if (m_loadMoreError)
        return m_loadMoreError;
    if (!m_sessions.isEmpty() && m_state.isFailed())
        return m_state.message;
    return m_storageError;
}

void RecordingsModel::retryList()
{
    // Follows the order in listError(): the page error is the one shown first, so it is the one
    // retried. Anything else reloads the list and the disk use.
    if (m_loadMoreError)
        detach(loadMore());
    else
        refresh();
}

// ---- live events ----

QCoro::Task<> RecordingsModel::listen(EventStream::Subscription events, CancellationToken cancel)
{
    // The event is moved into handle(), whose coroutine then owns it across its waits.
    return drainEvents(std::move(events), cancel, this,
        [this](RunnerEvent &event) -> std::optional<QCoro::Task<>> { return handle(std::move(event)); });
}

QCoro::Task<> RecordingsModel::handle(RunnerEvent event)
{
    const Outside &type = event.type();
    // Other event types are ignored, as are payloads that are empty or lack a sessionId. That
    // includes the permission warning: without an id it isn't shown.
    if (!type.wire().startsWith(u"recording_"))
        co_return;
    const JSONValue data = event.payload()["payload"];
    if (!data.isObject() || data.count() == 0)
        co_return;
    const std::optional<QString> id = data["sessionId"].string();
    if (!id)
        co_return;
    QPointer self(this);
    QHash<QString, LiveStats> live = m_live;
    if (type == u"recording_started") {
        // A recording already listed, such as one put in by startRecording(), needs no reload.
        if (!find(*id))
            co_await load();
    } else if (type == u"recording_stopped") {
        // Updates the row in place rather than reloading. Totals missing from the event keep the
        // row's own values, and a stop time already known is not overwritten.
        QList<RecordingSession> sessions = m_sessions;
        for (RecordingSession &session : sessions) {
            if (session.id.key() != *id)
                continue;
            session.status = Outside(QStringLiteral("stopped"));
            if (!session.stoppedAt)
                session.stoppedAt = m_app.clock().now();
            session.totalEvents = data["totalEvents"].intValue().value_or(session.totalEvents);
            session.totalFrames = data["totalFrames"].intValue().value_or(session.totalFrames);
            break;
        }
        setSessions(std::move(sessions));
        // The live entry goes once the row has its final totals, so shownEvents() and
        // shownFrames() rest on the row from here on.
        live.remove(*id);
        setLive(std::move(live));
        co_await loadStorage();
    } else if (type == u"recording_tick") {
        // The subscript creates the entry on a recording's first event. Each kind of event writes
        // its own field and leaves the other figures alone.
        live[*id].elapsed = data["elapsed"].doubleValue().value_or(0);
        setLive(std::move(live));
    } else if (type == u"recording_event_captured") {
        live[*id].events = data["totalEvents"].intValue().value_or(0);
        setLive(std::move(live));
    } else if (type == u"recording_frame_captured") {
        const std::optional<qint64> index = data["frameIndex"].intValue();
        // The index counts from zero, so frame index 4 means 5 frames. The largest qint64 is
        // refused because adding one would overflow.
        if (index && *index < std::numeric_limits<qint64>::max()) {
            live[*id].frames = *index + 1;
            setLive(std::move(live));
        }
    } else if (type == u"recording_permission_warning") {
        setPermissionWarning(data["message"].text().value_or(
            Outside(QStringLiteral("Screen Recording permission is missing, so frames can't be captured."))));
    }
    if (!self)
        co_return;
}

// ---- actions ----

QCoro::Task<std::optional<ShownText>> RecordingsModel::startRecording(
    QString name, QString mode, JSONValue settings)
{
    QPointer self(this);
    JSONValue body = JSONValue::object({ { QStringLiteral("name"), name }, { QStringLiteral("mode"), mode },
        { QStringLiteral("settings"), settings } });
    HttpRequest startRequest = request("POST", UrlPath(QStringLiteral("/recordings/start")), std::move(body));
    const auto reply
        = co_await WFRunner::get<RecordingSessionReply>(recordingsLink(m_app), std::move(startRequest));
    const auto started = actionSession(reply);
    // The error is returned before the model is checked because it is read from the reply alone
    // and needs no member.
    if (!started)
        co_return started.error().errorDescription();
    if (!self)
        co_return std::nullopt;
    setPermissionWarning(std::nullopt);
    if (const std::optional<RecordingSession> &session = *started) {
        QList<RecordingSession> sessions = m_sessions;
        // A load triggered by the started event may already have listed this recording, so the old
        // row is removed before the new one goes to the top.
        sessions.removeIf([&](const RecordingSession &s) { return s.id == session->id; });
        sessions.prepend(*session);
        setSessions(std::move(sessions));
        setTotal(m_total + 1);
    } else {
        co_await load();
    }
    co_return std::nullopt;
}

// Takes the session by value: rename(), setTags() and toggleFavorite() detach this and return, so
// a reference could dangle during the request. Failures reach the user through m_actionError.
QCoro::Task<> RecordingsModel::update(RecordingSession session, JSONValue fields)
{
    QPointer self(this);
    HttpRequest updateRequest = request("PATCH", recordingPath(session.identity()), fields);
    const auto reply
        = co_await WFRunner::get<RecordingSessionReply>(recordingsLink(m_app), std::move(updateRequest));
    if (!self)
        co_return;
    const auto updated = actionSession(reply);
    if (!updated) {
        m_actionError.show(ShownText::ours(QStringLiteral("Couldn't update the recording")),
            updated.error().errorDescription());
        co_return;
    }
    const std::optional<RecordingSession> &changed = *updated;
    if (!changed) {
        co_await load();
        co_return;
    }
    QList<RecordingSession> sessions = m_sessions;
    for (RecordingSession &row : sessions) {
        if (row.id == session.id) {
            // The row is found by id in the current list, which may have changed during the
            // request. If it has gone, nothing is replaced.
            row = *changed;
            break;
        }
    }
    setSessions(std::move(sessions));
}

// Turns typed text into a sorted list without duplicates or blanks: "b, a,,b" is split into three
// pieces, trimmed, sorted to a, b, b and cut to a, b.
QStringList RecordingsModel::tagList(const QString &text)
{
    QStringList tags;
    for (const QString &piece : text.split(u',', Qt::SkipEmptyParts)) {
        const QString tag = trimmedHorizontally(piece);
        if (!tag.isEmpty())
            tags.append(tag);
    }
    std::sort(tags.begin(), tags.end());
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    return tags;
}

void RecordingsModel::rename(const RecordingSession &session, const QString &name)
{
    detach(update(session, JSONValue::object({ { QStringLiteral("name"), trimmedHorizontally(name) } })));
}

void RecordingsModel::setTags(const RecordingSession &session, const QString &text)
{
    detach(update(
        session, JSONValue::object({ { QStringLiteral("tags"), JSONValue::strings(tagList(text)) } })));
}

void RecordingsModel::toggleFavorite(const RecordingSession &session)
{
    detach(update(session, JSONValue::object({ { QStringLiteral("isFavorite"), !session.isFavorite } })));
}

QCoro::Task<> RecordingsModel::remove(QSet<QString> ids)
{
    QPointer self(this);
    // Names and ids are copied before the first wait, since the list can change while the
    // deletions run and a failure still has to be reported by name.
    QHash<QString, QString> names;
    QHash<QString, QString> runnerIds; // none for a row the runner gave no id: refused unsent
    for (const RecordingSession &session : std::as_const(m_sessions)) {
        names.insert(session.id.key(), session.displayName().wire());
        runnerIds.insert(session.id.key(), session.identity());
    }
    QList<KeptItem> failures;
    // Deletions go one at a time, and a failed one is noted without stopping the rest.
    for (const QString &id : std::as_const(ids)) {
        if (id.isEmpty())
            continue; // DELETE /recordings/ would name the whole collection
        HttpRequest deleteRequest = request("DELETE", recordingPath(runnerIds.value(id, id)), std::nullopt);
        const auto reply = co_await WFRunner::act(recordingsLink(m_app), std::move(deleteRequest));
        if (!self)
            co_return;
        if (!reply)
            failures.append({ names.value(id, id), reply.error().errorDescription() });
    }
    // Read after the waits, so rows selected in the meantime stay selected. Every id asked for is
    // taken out, including those that failed.
    QSet<QString> selection = m_selection;
    selection.subtract(ids);
    setSelection(selection);
    co_await load();
    if (!self)
        co_return;
    co_await loadStorage();
    if (!self || failures.isEmpty())
        co_return;
    // One failure gets the singular wording; three read "Couldn't delete 3 recordings". It is
    // shown after the reloads, with the reason for each.
    const QString what = failures.size() == 1
        ? QStringLiteral("Couldn't delete a recording")
        : QStringLiteral("Couldn't delete %1 recordings").arg(failures.size());
    m_actionError.show(ShownText::ours(what), keptItemsText(failures));
}

QCoro::Task<> RecordingsModel::cleanup()
{
    QPointer self(this);
    // The message at the end of this method names the same 30 days, so the two have to change
    // together.
    JSONValue body = JSONValue::object({ { QStringLiteral("maxAgeDays"), 30 } });
    HttpRequest cleanupRequest
        = request("POST", UrlPath(QStringLiteral("/recordings/cleanup")), std::move(body));
    // A clean-up answered in another form is done, with no count of what it deleted.
    const auto reply
        = co_await WFRunner::get<IfObject<CleanedUp>>(recordingsLink(m_app), std::move(cleanupRequest));
    if (!self)
        co_return;
    if (!reply) {
        m_actionError.show(ShownText::ours(QStringLiteral("Couldn't clean up recordings")),
            reply.error().errorDescription());
        co_return;
    }
    co_await load();
    if (!self)
        co_return;
    co_await loadStorage();
    if (!self)
        co_return;
    const std::optional<qint64> deleted = reply->record ? reply->record->deleted : std::nullopt;
    if (!deleted || *deleted == 0)
        m_actionError.show(ShownText::ours(QStringLiteral("Nothing to clean up")),
            ShownText::ours(QStringLiteral("No recordings are older than 30 days.")));
}

QCoro::Task<> RecordingsModel::control(RecordingSession session, QString action)
{
    QPointer self(this);
    // Busy lasts until the follow-up loads are done, so each path on which the model survives has
    // to clear it.
    setBusy(true);
    // Stopping has a time limit of its own; the other actions use the ordinary one.
    const std::chrono::milliseconds timeout = action == u"stop" ? std::chrono::milliseconds(stopTimeout)
                                                                : std::chrono::milliseconds(requestTimeout);
    JSONValue body = JSONValue::object({});
    HttpRequest controlRequest
        = request("POST", recordingPath(session.identity(), action), std::move(body), {}, timeout);
    const auto reply
        = co_await WFRunner::get<RecordingSessionReply>(recordingsLink(m_app), std::move(controlRequest));
    if (!self)
        co_return;
    const auto controlled = actionSession(reply);
    if (!controlled) {
        // The action is ours: "stop", "pause" or "resume".
        m_actionError.show(ShownText::ours(QStringLiteral("Couldn't %1 the recording").arg(action)),
            controlled.error().errorDescription());
        // After a failure the recording's real state is unknown here, so the list is read again
        // before busy is cleared.
        co_await load();
        if (self)
            setBusy(false);
        co_return;
    }
    const std::optional<RecordingSession> &changed = *controlled;
    if (changed) {
        QList<RecordingSession> sessions = m_sessions;
        for (RecordingSession &row : sessions) {
            // An answer without a status doesn't replace the row, which would otherwise lose the
            // status it shows.
            if (row.id == session.id && !changed->status.isEmpty()) {
                row = *changed;
                break;
            }
        }
        setSessions(std::move(sessions));
    }
    if (action == u"stop") {
        QHash<QString, LiveStats> live = m_live;
        live.remove(session.id.key());
        setLive(std::move(live));
    }
    // A stop answered without a session runs load() and then loadStorage(); one with a session
    // needs only loadStorage(). The model is checked between the two because either wait can
    // outlast it.
    if (!changed)
        co_await load();
    else if (action == u"stop")
        co_await loadStorage();
    if (!self)
        co_return;
    if (!changed && action == u"stop")
        co_await loadStorage();
    if (self)
        setBusy(false);
}

} // namespace Pelorin

#include "moc_RecordingsModel.cpp"
