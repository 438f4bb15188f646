/*
 * Loads the runner's notifications into m_items and derives from them what the page shows:
 * filtered rows, day sections, counts, types and menu entries. Data comes in through refresh(),
 * which start(), events and failed actions set off; private setters store it and emit only on a
 * real change. An action edits m_items first and then sends its request through act(); on failure,
 * refused() stores the retry and failed() shows the error and loads again. Derived values are
 * computed on each call, so no second copy has to follow the list.
 */
#include "Notifications/NotificationHistoryModel.h"

#include "AppModel/AppModel.h"
#include "AppModel/Notifier.h"
#include "Runner/RunnerAuth.h"
#include "Runner/RunnerClient.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"
#include "Shared/Outside.h"
#include "Shared/UrlPath.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QMap>
#include <QPointer>
#include <algorithm>

namespace Pelorin {

namespace {

// The calendar day of an instant in a zone. Asking the zone for every notification costs more than
// the rest of the grouping, so the offset is kept for the span between two of its transitions.
class NotificationDayOf
{
public:
    // Keeps a reference to the zone, so the zone has to outlive this object; days() passes its own
    // member to a local one. A zone without transitions skips the cached span altogether.
    explicit NotificationDayOf(const QTimeZone &zone)
        : m_zone(zone)
        , m_fixed(!zone.hasTransitions())
    { }

    QDate operator()(const QDateTime &at)
    {
        // An invalid instant gets a null date, so such notifications would share one group.
        if (!at.isValid())
            return {};
        if (m_fixed)
            return at.toTimeZone(m_zone).date();
        const qint64 ms = at.toMSecsSinceEpoch();
        // Outside the cached half-open span the offset is looked up again. With the starting
        // values 0 and -1 the test is true for whatever ms is, as a value of 0 or more is already
        // past -1.
        if (ms < m_from || ms >= m_until) {
            // The zone gives seconds and the instant is in milliseconds: two hours ahead is 7200
            // s, kept as 7200000.
            m_offsetMs = qint64(m_zone.offsetFromUtc(at)) * 1000;
            // The last transition at or before `at` and the first after it bound the offset.
            const QDateTime from = m_zone.previousTransition(at.addMSecs(1)).atUtc;
            // A missing transition on either side comes back invalid and opens the span to the end
            // of the range on that side, so instants after the zone's last transition share one
            // lookup.
            const QDateTime until = m_zone.nextTransition(at).atUtc;
            m_from = from.isValid() ? from.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
            m_until = until.isValid() ? until.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
        }
        // Shifting the instant by the offset and reading it as UTC gives the local day. With a
        // two-hour offset, 23:30 UTC becomes 01:30 and so falls on the next day.
        return QDateTime::fromMSecsSinceEpoch(ms + m_offsetMs, Qt::UTC).date();
    }

private:
    const QTimeZone &m_zone;
    bool m_fixed;
    qint64 m_offsetMs = 0;
    qint64 m_from = 0;
    qint64 m_until = -1; // empty: the first call looks the offset up
};

// GET /notifications: an element that is no notification is left out; a list of which none is one
// fails the load, so a broken history never reads as none.
struct NotificationsReply
{
    QList<Skipping<RunnerNotification>> notifications;
    std::optional<qint64> unreadCount;

    PELORIN_JSON_READ_RECORD(NotificationsReply)
    static constexpr FieldTable fields {
        field("notifications", &NotificationsReply::notifications),
        field("unreadCount", &NotificationsReply::unreadCount),
    };
};

// Gives notifications/ID, or notifications/ID/read when action is "read". The parts are handed
// over as separate segments, not joined as text, so that the id stays one segment whatever it
// contains.
UrlPath notificationPath(const QString &id, const char *action = nullptr)
{
    QStringList segments { QStringLiteral("notifications"), id };
    if (action)
        segments.append(QString::fromLatin1(action));
    return UrlPath::segments(segments);
}

// Turns "disk_space_low" into "Disk Space Low". Two underscores in a row yield an empty word,
// which is kept and shows up as a double space.
QString notificationWords(const QString &type)
{
    QStringList words = QString(type).replace(u'_', u' ').split(u' ');
    for (QString &word : words) {
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(u' ');
}

} // namespace

QString NotificationHistoryModel::label(Filter filter)
{
    return filter == Filter::All ? QStringLiteral("All") : QStringLiteral("Unread");
}

NotificationHistoryModel::NotificationHistoryModel(AppModel &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
{ }

NotificationHistoryModel::~NotificationHistoryModel() = default;

void NotificationHistoryModel::start()
{
    // The view calls this each time it is shown; the flag keeps a second call from subscribing
    // again and loading twice.
    if (m_started)
        return;
    m_started = true;
    m_firstLoad.start([this](CancellationToken) { return refresh(); });
    EventStream::Subscription events = m_app.events().events();
    m_events.start(
        [this, &events](CancellationToken cancel) { return followEvents(std::move(events), cancel); });
    // Notification events may have been missed while the stream was down, so a resumed stream asks
    // for the whole list.
    connect(&m_app.events(), &EventStream::resumed, this, [this] { detach(refresh()); });
}

QCoro::Task<> NotificationHistoryModel::followEvents(
    EventStream::Subscription events, CancellationToken cancel)
{
    return drainEvents(
        std::move(events), cancel, this, [this](RunnerEvent &event) -> std::optional<QCoro::Task<>> {
            // Other event types return no task and so cause no load. The event's content is not
            // used; it only says that the list has changed.
            if (event.type() != u"notification")
                return std::nullopt;
            return refresh();
        });
}

// ---- state ----

void NotificationHistoryModel::setActionError(std::optional<ShownText> error)
{
    if (m_actionError == error)
        return;
    m_actionError = std::move(error);
    Q_EMIT actionErrorChanged();
}

void NotificationHistoryModel::setFilter(Filter filter)
{
    if (m_filter == filter)
        return;
    m_filter = filter;
    Q_EMIT filterChanged();
}

void NotificationHistoryModel::setTypeFilter(std::optional<Outside> type)
{
    if (m_typeFilter == type)
        return;
    m_typeFilter = std::move(type);
    Q_EMIT filterChanged();
}

void NotificationHistoryModel::setSelection(const QSet<QString> &ids)
{
    if (m_selection == ids)
        return;
    m_selection = ids;
    Q_EMIT selectionChanged();
    // Only a selection of exactly one counts as reading it. Selecting several, for instance to
    // delete them, leaves their read state alone. An id that is not in the list gives null here
    // and is ignored.
    if (ids.size() == 1) {
        const RunnerNotification *chosen = find(*ids.begin());
        if (chosen && !chosen->read)
            detach(markRead(ids));
    }
}

void NotificationHistoryModel::setItems(QList<RunnerNotification> items)
{
    if (m_items == items)
        return;
    m_items = std::move(items);
    Q_EMIT itemsChanged();
}

void NotificationHistoryModel::setLoadState(LoadState state)
{
    if (m_load == state)
        return;
    m_load = std::move(state);
    Q_EMIT loadStateChanged();
}

// Counts overlapping loads but signals only when the count leaves or reaches zero: going from 1 to
// 2 is silent, going from 1 to 0 emits.
void NotificationHistoryModel::setRefreshing(int count)
{
    const bool was = refreshing();
    m_refreshing = count;
    if (was != refreshing())
        Q_EMIT refreshingChanged();
}

// The pointer leads into m_items and is good only until the list next changes, so it must not be
// held across a co_await or a setter call.
const RunnerNotification *NotificationHistoryModel::find(const QString &id) const
{
    const auto it = std::find_if(
        m_items.begin(), m_items.end(), [&](const RunnerNotification &n) { return n.id == id; });
    return it == m_items.end() ? nullptr : &*it;
}

// ---- derived ----

QList<RunnerNotification> NotificationHistoryModel::visible() const
{
    QList<RunnerNotification> shown;
    shown.reserve(m_items.size());
    for (const RunnerNotification &n : m_items)
        if (passes(n))
            shown.append(n);
    return shown;
}

bool NotificationHistoryModel::passes(const RunnerNotification &n) const
{
    // A notification has to pass both filters. An unset type filter lets every type through.
    return !(m_filter == Filter::Unread && n.read) && !(m_typeFilter && n.type != *m_typeFilter);
}

QList<NotificationHistoryModel::Day> NotificationHistoryModel::days() const
{
    NotificationDayOf dayOf(m_zone);
    QMap<QDate, QList<RunnerNotification>> byDay;
    for (const RunnerNotification &n : m_items)
        if (passes(n))
            byDay[dayOf(n.createdAt)].append(n);
    QList<Day> days;
    days.reserve(byDay.size());
    // The map is sorted by ascending date, so walking it from the end gives the latest day first.
    // Each group is moved out, which is fine because the map is dropped on return.
    for (auto it = byDay.end(); it != byDay.begin();) {
        --it;
        Day day { it.key(), std::move(it.value()) };
        RunnerNotification::sortNewestFirst(day.items);
        days.append(std::move(day));
    }
    return days;
}

qsizetype NotificationHistoryModel::unread() const
{
    return std::count_if(m_items.begin(), m_items.end(), [](const RunnerNotification &n) { return !n.read; });
}

// Collected from the whole list and not from visible(), so choosing one type does not take the
// others out of the filter menu. The set removes duplicates and the sort gives a stable order.
QList<Outside> NotificationHistoryModel::types() const
{
    QSet<Outside> seen;
    for (const RunnerNotification &n : m_items)
        seen.insert(n.type);
    QList<Outside> sorted(seen.begin(), seen.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

ShownText NotificationHistoryModel::subtitle() const
{
    const qsizetype count = unread();
    return count >= 1 ? ShownText::ours(QStringLiteral("%1 unread").arg(count)) : ShownText();
}

QString NotificationHistoryModel::dayTitle(const QDate &day) const
{
    // Today is worked out in the same zone that days() groups by; with another zone the titles
    // would be off by one day around midnight.
    const QDate today = m_app.clock().now().toTimeZone(m_zone).date();
    if (day == today)
        return QStringLiteral("Today");
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday");
    return QLocale().toString(day, QLocale::LongFormat);
}

// Four known types have fixed labels; others fall through to notificationWords(), so a new type
// from the runner still gets a readable name.
QString NotificationHistoryModel::typeLabel(const Outside &type)
{
    if (type == u"workflow_completed")
        return QStringLiteral("Workflow completed");
    if (type == u"workflow_failed")
        return QStringLiteral("Workflow failed");
    if (type == u"beta_test_completed")
        return QStringLiteral("Beta test completed");
    if (type == u"performance_budget_breach")
        return QStringLiteral("Performance budget");
    // A type of the runner's own, cased from its bounded start.
    return notificationWords(type.row());
}

// Ids that are no longer in the list are ignored. Two chosen notifications, one of them unread,
// give Mark as Read, Copy, a divider and "Delete 2 Notifications"; a single read one with a route
// gives Open, a divider, Copy, a divider and Delete.
QList<NotificationHistoryModel::MenuItem> NotificationHistoryModel::menu(const QSet<QString> &ids) const
{
    QList<const RunnerNotification *> chosen;
    for (const RunnerNotification &n : m_items)
        if (ids.contains(n.id.wire()))
            chosen.append(&n);
    QList<MenuItem> items;
    if (chosen.size() == 1) {
        if (const std::optional<NotificationRoute> route = chosen.first()->route()) {
            const QString what = route->kind == NotificationRoute::Kind::AppTest
                ? QStringLiteral("App Test Run")
                : route->kind == NotificationRoute::Kind::BetaTest ? QStringLiteral("Beta Test Run")
                                                                   : QStringLiteral("Workflow Run");
            items.append({ MenuItem::Kind::Open, u"Open " + what });
            items.append({ MenuItem::Kind::Divider, {} });
        }
    }
    if (std::any_of(chosen.begin(), chosen.end(), [](const RunnerNotification *n) { return !n->read; }))
        items.append({ MenuItem::Kind::MarkRead, QStringLiteral("Mark as Read") });
    items.append({ MenuItem::Kind::Copy, QStringLiteral("Copy") });
    items.append({ MenuItem::Kind::Divider, {} });
    items.append({ MenuItem::Kind::Delete,
        chosen.size() < 2 ? QStringLiteral("Delete")
                          : u"Delete " + QString::number(chosen.size()) + u" Notifications" });
    return items;
}

QString NotificationHistoryModel::copyText(const QSet<QString> &ids) const
{
    QStringList pieces;
    for (const RunnerNotification &n : m_items)
        if (ids.contains(n.id.wire()))
            pieces.append(n.title.wire() + u'\n' + n.body.wire()); // not shown: Copy's text
    return pieces.join(QStringLiteral("\n\n"));
}

void NotificationHistoryModel::copy(const QSet<QString> &ids) const
{
    QGuiApplication::clipboard()->clear();
    QGuiApplication::clipboard()->setText(copyText(ids));
}

void NotificationHistoryModel::showNotificationSettings()
{
    // The tab is stored before the sidebar moves to Settings, so it is already in place when that
    // change is acted on.
    m_app.defaults().set(AppSettings::settingsTab, QStringLiteral("notifications"));
    m_app.setSelection(SidebarItem::Settings);
}

void NotificationHistoryModel::showAll()
{
    // Each setter signals only if its own filter was set, so this emits filterChanged twice, once
    // or not at all.
    setFilter(Filter::All);
    setTypeFilter(std::nullopt);
}

// ---- loading ----

QCoro::Task<> NotificationHistoryModel::refresh()
{
    QPointer self(this);
    // Numbers the loads in the order they start. If loads 1 and 2 overlap and 2 answers first,
    // m_applied becomes 2 and the late answer of 1 is dropped below, since 1 is less than 2.
    const quint64 generation = ++m_generation;
    setRefreshing(m_refreshing + 1);
    // With rows on the page the load state stays as it is, so a reload in the background does not
    // cover them.
    if (m_items.isEmpty())
        setLoadState(LoadState::loading());
    HttpRequest request;
    request.path = UrlPath(QStringLiteral("/notifications"));
    request.timeout = requestTimeout;
    request.cancel = m_lifetime.token();
    const RunnerClient client = m_app.auth().client(m_app.supervisor().endpoint());
    const auto reply = co_await client.get<NotificationsReply>(std::move(request));
    // The model may have been destroyed during the wait, so no member may be touched before this
    // test.
    if (!self)
        co_return;
    // Comes before the check for a newer load, so that a dropped answer still lowers the count;
    // otherwise refreshing() would stay true.
    setRefreshing(m_refreshing - 1);
    if (generation < m_applied)
        co_return; // a newer load has answered already
    m_applied = generation;
    if (!reply) {
        // A cancelled load is no error to show; it leaves the rows and the load state as they
        // were.
        if (isCancellation(reply.error()))
            co_return;
        handleRunnerFailure(m_app.auth(), reply.error());
        if (self)
            setLoadState(LoadState::failed(reply.error().errorDescription()));
        co_return;
    }
    std::optional<QList<RunnerNotification>> read = kept(std::move(reply->notifications));
    if (!read) {
        setLoadState(LoadState::failed(RunnerError::unreadable().errorDescription()));
        co_return;
    }
    // An undated notification is dated when read.
    const QDateTime readAt = m_app.clock().now();
    QList<RunnerNotification> items = std::move(*read);
    for (RunnerNotification &notification : items)
        notification.dateIfUndated(readAt);
    // The items go in before the next two lines: the fallback unread() has to count the new rows,
    // and views that react to the load state should find the list already filled. A negative count
    // from the runner is raised to 0.
    setItems(std::move(items));
    m_app.setUnreadNotifications(std::max<qint64>(0, reply->unreadCount.value_or(unread())));
    setLoadState(LoadState::loaded());
}

// ---- actions ----

QCoro::Task<std::expected<void, RunnerError>> NotificationHistoryModel::act(
    QByteArray method, UrlPath path, bool withBody)
{
    // Unlike refresh(), this sets no cancellation token, so a request once sent is not dropped
    // with the page. Members are read only before the wait; afterwards just the result is passed
    // on.
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    if (withBody)
        request.body = JSONValue::object({});
    request.timeout = requestTimeout;
    const RunnerClient client = m_app.auth().client(m_app.supervisor().endpoint());
    co_return co_await client.act(std::move(request));
}

// Call this before failed(). The old rows must be back before the reload replaces them, not after,
// and the retry has to be stored by the time the error shows. Actions that only mark as read pass
// null and leave the rows to the reload.
void NotificationHistoryModel::refused(const Shown *before, Action retry)
{
    // The runner refused, so what it holds is what was shown before; the reload that follows
    // corrects it, and if that fails too the page and the badge still show the runner's rows.
    if (before) {
        setItems(before->items);
        m_app.setUnreadNotifications(before->unread);
    }
    m_retry = std::move(retry);
}

QCoro::Task<> NotificationHistoryModel::failed(RunnerError error)
{
    QPointer self(this);
    handleRunnerFailure(m_app.auth(), error);
    if (!self)
        co_return;
    setActionError(error.errorDescription());
    co_await refresh();
    if (!self)
        co_return;
}

QCoro::Task<> NotificationHistoryModel::retryAction()
{
    // Taking the retry out first means that it runs once; if it fails again, refused() stores a
    // new one.
    Action retry = std::exchange(m_retry, {});
    setActionError(std::nullopt);
    if (!retry)
        co_return;
    auto again = retry(*this); // named: see Gcc12Coroutines.h
    co_await std::move(again);
}

void NotificationHistoryModel::setRead(const QSet<QString> &ids)
{
    bool changed = false;
    for (RunnerNotification &n : m_items) {
        if (!n.read && ids.contains(n.id.wire())) {
            n.read = true;
            changed = true;
        }
    }
    // One signal for the whole batch, sent after the loop, as a listener may read the list at
    // once.
    if (changed)
        Q_EMIT itemsChanged();
    syncUnread();
}

void NotificationHistoryModel::syncUnread()
{
    m_app.setUnreadNotifications(unread());
}

// The ids are taken by value because the coroutine goes on after the caller has returned; a
// reference could dangle by then.
QCoro::Task<> NotificationHistoryModel::markRead(QSet<QString> ids)
{
    // Keeps only ids that are listed, unread and not empty. This has to happen before setRead(),
    // after which none of them would count as unread any more.
    QStringList kept;
    for (const QString &id : std::as_const(ids)) {
        const RunnerNotification *n = find(id);
        if (n && !n->read && !id.isEmpty())
            kept.append(id);
    }
    if (kept.isEmpty())
        co_return;
    QPointer self(this);
    setRead(QSet<QString>(kept.begin(), kept.end()));
    setActionError(std::nullopt);
    for (const QString &id : std::as_const(kept)) {
        const auto reply = co_await act("POST", notificationPath(id, "read"), true);
        if (!self)
            co_return;
        if (!reply) {
            // The retry passes the full set, and the filter at the top runs again: if three were
            // asked for and the reload shows one as read, two are sent.
            refused(nullptr, [ids](NotificationHistoryModel &model) { return model.markRead(ids); });
            co_await failed(reply.error());
            co_return;
        }
    }
}

QCoro::Task<> NotificationHistoryModel::markAllRead()
{
    QPointer self(this);
    QSet<QString> all;
    for (const RunnerNotification &n : std::as_const(m_items))
        all.insert(n.id.wire());
    // Marks the loaded rows locally, while the request names no ids and addresses the collection.
    setRead(all);
    setActionError(std::nullopt);
    const auto reply = co_await act("POST", UrlPath(QStringLiteral("/notifications/mark-read")), true);
    if (!self || reply)
        co_return;
    refused(nullptr, [](NotificationHistoryModel &model) { return model.markAllRead(); });
    co_await failed(reply.error());
}

QCoro::Task<> NotificationHistoryModel::remove(QSet<QString> ids)
{
    if (ids.isEmpty())
        co_return;
    QPointer self(this);
    Shown before;
    before.items = m_items;
    // The badge count is saved apart from the rows because the runner's own count may differ from
    // what unread() finds in the loaded list.
    before.unread = m_app.unreadNotifications();
    QList<RunnerNotification> rest = m_items;
    rest.removeIf([&](const RunnerNotification &n) { return ids.contains(n.id.wire()); });
    setItems(std::move(rest));
    QSet<QString> selection = m_selection;
    selection.subtract(ids);
    if (selection != m_selection) {
        // Set directly and not through setSelection(), which marks a lone unread notification as
        // read: with two selected, deleting one would otherwise mark the other.
        m_selection = selection;
        Q_EMIT selectionChanged();
    }
    syncUnread();
    setActionError(std::nullopt);
    // Requests go out one after another, and the first refusal ends the loop, so later ids are not
    // sent.
    for (const QString &id : std::as_const(ids)) {
        if (id.isEmpty())
            continue; // DELETE /notifications/ would address every notification
        const auto reply = co_await act("DELETE", notificationPath(id), false);
        if (!self)
            co_return;
        if (!reply) {
            refused(&before, [ids](NotificationHistoryModel &model) { return model.remove(ids); });
            co_await failed(reply.error());
            co_return;
        }
    }
}

QCoro::Task<> NotificationHistoryModel::clearAll()
{
    QPointer self(this);
    Shown before;
    before.items = m_items;
    before.unread = m_app.unreadNotifications();
    setItems({});
    if (!m_selection.isEmpty()) {
        m_selection.clear();
        Q_EMIT selectionChanged();
    }
    syncUnread();
    setActionError(std::nullopt);
    // The collection path without an id deletes everything on the runner, including notifications
    // hidden by the current filters.
    const auto reply = co_await act("DELETE", UrlPath(QStringLiteral("/notifications")), false);
    if (!self || reply)
        co_return;
    refused(&before, [](NotificationHistoryModel &model) { return model.clearAll(); });
    co_await failed(reply.error());
}

void NotificationHistoryModel::open(const RunnerNotification &notification)
{
    const std::optional<NotificationRoute> route = notification.route();
    if (!route)
        return;
    // The route was taken beforehand, so nothing of the notification is needed once markRead() has
    // changed the list.
    if (!notification.read)
        detach(markRead({ notification.id.wire() }));
    m_app.notifier().setPendingRoute(route);
}

void NotificationHistoryModel::openId(const QString &id)
{
    // Passes a copy, since find() points into m_items and open() may change those while it works.
    if (const RunnerNotification *n = find(id))
        open(RunnerNotification(*n));
}

} // namespace Pelorin

#include "moc_NotificationHistoryModel.cpp"
