/*
 * Feeds a table of end users from a paged store and supplies the texts around it. A change of
 * search, app or sort in the store reaches the reload task, which loads through debounced; the
 * store's new list then replaces the table's rows. refresh and loadMore go round that task and
 * start detached loads at once. The store holds the users, and the table model holds the rows as
 * shown, which may be in another order after a column sort.
 */
#include "Cloud/UsersListModel.h"

#include "Cloud/CloudCall.h"
#include "Cloud/ErrorsText.h"
#include "PelorinKit/PLFormat.h"
#include "Shared/OutsideText.h"

#include <QLocale>
#include <QPointer>

namespace Pelorin {

namespace {

QList<CloudColumn<EndUser>> usersColumns()
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const auto secondary = [](const EndUser &) { return std::optional(NamedColor::Secondary); };
    // A column without .less supplies no comparison, as with Plan. The comparisons work on raw
    // values, not on the cell's text, so amounts and dates sort by size and time.
    return {
        { .title = QStringLiteral("User"),
            // A cell's lines are one paragraph to the layout: each line's direction ends with it.
            .text = [](const EndUser &u) -> QString { return u.twoLines(); },
            .less =
                [](const EndUser &a, const EndUser &b) {
                    return a.displayName().wire().localeAwareCompare(b.displayName().wire()) < 0;
                },
            .width = 260 },
        { .title = QStringLiteral("App"),
            .text = [](const EndUser &u) { return u.appName.row(); },
            .less
            = [](const EndUser &a,
                  const EndUser &b) { return a.appName.wire().localeAwareCompare(b.appName.wire()) < 0; },
            .color = secondary,
            .dot = [](const EndUser &u) { return u.appColor; },
            .width = 160 },
        { .title = QStringLiteral("Plan"),
            .text = [](const EndUser &u) { return u.plan ? u.plan->row() : QStringLiteral("—"); },
            .color = secondary,
            .width = 80 },
        { .title = QStringLiteral("Spend"),
            .text =
                [](const EndUser &u) {
                    // Zero or less shows a dash, though the column still sorts by the number
                    // behind it.
                    return u.totalSpend > 0 ? PLFormat::money(u.totalSpend, u"USD") : QStringLiteral("—");
                },
            .less = [](const EndUser &a, const EndUser &b) { return a.totalSpend < b.totalSpend; },
            .alignment = right,
            .monospacedDigits = true,
            .width = 90 },
        { .title = QStringLiteral("Orders"),
            .text =
                [](const EndUser &u) {
                    return u.orders >= 1 ? QLocale().toString(u.orders) : QStringLiteral("—");
                },
            .less = [](const EndUser &a, const EndUser &b) { return a.orders < b.orders; },
            .alignment = right,
            .monospacedDigits = true,
            .width = 60 },
        { .title = QStringLiteral("First seen"),
            .text =
                [](const EndUser &u) {
                    // Converted to local time before the date is taken, so 23:30 UTC on January 1
                    // reads as January 2 for a viewer two hours ahead.
                    return QLocale().toString(
                        u.firstSeenAt.toLocalTime().date(), QStringLiteral("MMM d, yyyy"));
                },
            .less = [](const EndUser &a, const EndUser &b) { return a.firstSeenAt < b.firstSeenAt; },
            .color = secondary,
            .width = 110 },
        { .title = QStringLiteral("Last active"),
            .text = [](const EndUser &u) { return PLFormat::relative(u.lastSeenAt); },
            .less = [](const EndUser &a, const EndUser &b) { return a.lastSeenAt < b.lastSeenAt; },
            .color = secondary,
            .width = 110 },
    };
}

// The text by which the reload task tells one load from another. A search for "ann" over all apps
// starts with "3:ann|*|", and a search for "x|*" with "3:x|*|", so the count shows where the
// search text ends.
QString usersKeyText(const EndUsersStore::Key &key)
{
    // Length-prefixed, so no search text can pass for another key.
    return QString::number(key.query.size()) + u':' + key.query + u'|'
        + key.appId.value_or(QStringLiteral("*")) + u'|' + wireText(key.sort);
}

QCoro::Task<> usersLoadMore(AppModel &app, EndUsersStore *store)
{
    CloudClient client = app.cloud().client();
    const LoadableStore::Handler handle = cloudHandler(app);
    co_await store->loadMore(client, handle);
}

} // namespace

UsersListModel::UsersListModel(
    AppModel &app, EndUserSort initialSort, std::optional<QString> appId, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_scoped(appId.has_value())
    , m_store(new EndUsersStore(std::move(appId), initialSort, this))
    , m_reload(new CloudReloadTask(
          app, [this] { return usersKeyText(m_store->key()); },
          [this](CancellationToken cancel) { return debounced(std::move(cancel)); }, false, this))
    , m_rows(new CloudTableModel<EndUser>(usersColumns(), std::nullopt, this))
{
    for (auto changed :
        { &EndUsersStore::queryChanged, &EndUsersStore::appIdChanged, &EndUsersStore::sortChanged })
        connect(m_store, changed, m_reload, &CloudReloadTask::inputsChanged);
    // A sort clicked in the table's header would otherwise still order the rows and hide the newly
    // chosen order.
    connect(m_store, &EndUsersStore::sortChanged, m_rows, [this] { m_rows->clearSort(); });
    // A list that is not loaded counts as empty, so the table is cleared instead of keeping old
    // rows.
    connect(m_store, &EndUsersStore::usersChanged, m_rows,
        [this] { m_rows->setRows(m_store->users().value_or(QList<EndUser>())); });
}

ShownText UsersListModel::subtitle() const
{
    const auto count = m_store->countLabel();
    if (!count)
        return ShownText::ours(QStringLiteral("People using your apps, as identified by each app"));
    // Both values go into one arg call, which fills the places in a single pass, so a "%2" inside
    // the count text would not be replaced.
    return ShownText::ours(QStringLiteral("%1 · %2").arg(*count, label(m_store->sort()).toLower()));
}

ShownText UsersListModel::emptyTitle() const
{
    // An empty list means two things: without a search there are no users at all, with one nothing
    // matched. emptyText makes the same split, so title and text agree.
    return ShownText::ours(
        m_store->query().isEmpty() ? QStringLiteral("No users yet") : QStringLiteral("No matches"));
}

ShownText UsersListModel::emptyText() const
{
    return ShownText::ours(
        m_store->query().isEmpty() ? QStringLiteral(
            "Identify users from your apps with pelorin.identify or the users field of POST /api/v1/ingest.")
                                   : QStringLiteral("Try a different email, name or id."));
}

// Skips the search delay and runs outside m_reload, with a default token instead of one that
// m_reload hands out.
void UsersListModel::refresh()
{
    detach(loadCloudStore(m_app, m_store, {}));
}

void UsersListModel::loadMore()
{
    detach(usersLoadMore(m_app, m_store));
}

void UsersListModel::rowShown(qint64 id)
{
    // Compares with the last row as the table shows it, not with the store's last user. With 50
    // rows only the id of the fiftieth asks for the next page, whatever the column sort.
    const QList<EndUser> &shown = m_rows->shown();
    if (!shown.isEmpty() && shown.last().id == id)
        loadMore();
}

// Goes through the store's list, so its order decides and not that of ids: with users 3 and 7
// loaded in that order, ids 7, 3 give user 3. An empty ids, or no loaded list, gives nullopt.
std::optional<EndUser> UsersListModel::userFor(const QList<qint64> &ids) const
{
    for (const EndUser &user : m_store->users().value_or(QList<EndUser>())) {
        if (ids.contains(user.id))
            return user;
    }
    return std::nullopt;
}

QCoro::Task<> UsersListModel::debounced(CancellationToken cancel)
{
    QPointer self(this);
    // Only a non-empty search waits, so typing does not send a request per letter. Clearing the
    // search, or changing the sort without one, loads at once; with a search set, a sort change
    // waits as well.
    if (!m_store->query().isEmpty()) {
        const bool waited = co_await m_app.clock().sleep(searchDelay, cancel);
        // The model may be gone after the sleep, so self is tested before m_app and m_store are
        // read again. A run cut short or cancelled ends without a request, leaving the load to a
        // later one.
        if (!self || !waited || cancel.isCancelled())
            co_return;
    }
    co_await loadCloudStore(m_app, m_store, std::move(cancel));
}

} // namespace Pelorin

#include "moc_UsersListModel.cpp"
