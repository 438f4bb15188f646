/*
 * Fetches end users page by page and merges the pages into one list. load() and loadMore() use
 * separate slots, and both deliver through applyPage(), which drops users already listed and
 * decides whether a further page is worth asking for. The filter setters outdate both slots but
 * fetch nothing, so the old list stays until the owner calls load(). A request works on a copy of
 * the key taken when it starts.
 */
#include "PelorinKit/EndUsersStore.h"

#include <QLocale>
#include <QSet>

namespace Pelorin {

namespace {

// Blanks and tabs only: a line break typed into the search stays part of it.
QString trimmedBlanks(const QString &text)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

std::optional<QString> searchText(const QString &query)
{
    // An empty search is passed on as no search at all.
    return query.isEmpty() ? std::nullopt : std::optional<QString>(query);
}

} // namespace

EndUsersStore::EndUsersStore(std::optional<QString> appId, EndUserSort sort, QObject *parent)
    : LoadableStore(parent)
    , m_appId(std::move(appId))
    , m_sort(sort)
{ }

void EndUsersStore::filterChanged()
{
    m_load.invalidate();
    m_more.invalidate();
}

void EndUsersStore::setQuery(const QString &query)
{
    // Compared untrimmed: typing a blank after "ann" still outdates running loads, although key()
    // stays equal.
    if (query == m_query)
        return;
    m_query = query;
    filterChanged();
    // Emitted after filterChanged(): a handler may start a load at once, and invalidating later
    // would outdate that new load.
    Q_EMIT queryChanged();
}

void EndUsersStore::setAppId(const std::optional<QString> &appId)
{
    if (appId == m_appId)
        return;
    m_appId = appId;
    filterChanged();
    Q_EMIT appIdChanged();
}

void EndUsersStore::setSort(EndUserSort sort)
{
    if (sort == m_sort)
        return;
    m_sort = sort;
    filterChanged();
    Q_EMIT sortChanged();
}

EndUsersStore::Key EndUsersStore::key() const
{
    Key key;
    key.query = trimmedBlanks(m_query);
    key.appId = m_appId;
    key.sort = m_sort;
    return key;
}

std::optional<QString> EndUsersStore::countLabel() const
{
    if (!m_users)
        return std::nullopt;
    const qint64 loaded = m_users->size();
    // Without a total from the server the loaded users are the total. If more are loaded than the
    // total says, the total is shown: 5 loaded of 3 gives "3 users".
    const qint64 total = m_total.value_or(loaded);
    const QLocale locale;
    QString label = loaded < total ? locale.toString(loaded) + QStringLiteral(" of ") + locale.toString(total)
                                   : locale.toString(total);
    return label + (total == 1 ? QStringLiteral(" user") : QStringLiteral(" users"));
}

QCoro::Task<> EndUsersStore::load(CloudAPI &api, Handler handle, CancellationToken cancel)
{
    m_more.invalidate(); // a newer first page outdates a next page on its way
    // The key is captured by value, so a filter changed meanwhile cannot mix into this request;
    // api is captured by reference and must outlive the task.
    auto users = [&api, key = key()](CancellationToken t) {
        return api.endUsers(key.appId, searchText(key.query), key.sort, pageSize, 0, std::move(t));
    };
    auto apps = [&api](CancellationToken t) { return api.apps(std::move(t)); };
    auto applyUsers = [this](EndUsersResponse &&page) { applyPage(std::move(page), true); };
    auto applyApps = [this](QList<MonitoredApp> &&apps) {
        assign(m_apps, std::move(apps), &EndUsersStore::appsChanged);
    };
    return runParts(m_load, { QStringLiteral("users"), QStringLiteral("apps") }, std::move(users),
        std::move(apps), std::move(applyUsers), std::move(applyApps), std::move(handle), std::move(cancel));
}

QCoro::Task<> EndUsersStore::loadMore(CloudAPI &api, Handler handle, CancellationToken cancel)
{
    // Returns a task that is already done, so callers can await the result either way.
    if (!m_hasMore || m_isLoadingMore || isLoading() || !m_users)
        return []() -> QCoro::Task<> { co_return; }();
    // The offset is the count of listed users, so after a first page of 200 the next request
    // starts at 200.
    return runMore(api, key(), m_users->size(), std::move(handle), std::move(cancel));
}

QCoro::Task<> EndUsersStore::runMore(
    CloudAPI &api, Key key, qint64 offset, Handler handle, CancellationToken cancel)
{
    // The store can be destroyed while the page is fetched; after the co_await no member may be
    // touched before this is checked.
    const auto guard = alive();
    assign(m_isLoadingMore, true, &EndUsersStore::isLoadingMoreChanged);
    auto make = [&api, key, offset](CancellationToken token) {
        return api.endUsers(key.appId, searchText(key.query), key.sort, pageSize, offset, std::move(token));
    };
    // Named: see Gcc12Coroutines.h.
    auto fetching = fetch(m_more, std::move(make), std::move(cancel));
    auto page = co_await fetching;
    if (!*guard)
        co_return;
    // An empty outer value or a cancellation changes neither the list nor the error and only ends
    // the loading state.
    if (page && *page) {
        applyPage(std::move(**page), false);
        setError(std::nullopt);
    } else if (page && !page->error().isCancellation()) {
        // When failWith() returns false, nothing more of the store is touched, not even the flag.
        if (!failWith(page->error(), handle))
            co_return;
    }
    assign(m_isLoadingMore, false, &EndUsersStore::isLoadingMoreChanged);
}

void EndUsersStore::applyPage(EndUsersResponse &&page, bool replacing)
{
    QList<EndUser> users = replacing ? QList<EndUser>() : m_users.value_or(QList<EndUser>());
    // Offset paging can repeat users when the order shifts between two requests, for example when
    // somebody becomes active. The set holds the ids from before this page and is not extended in
    // the loop.
    QSet<qint64> known;
    for (const EndUser &user : users)
        known.insert(user.id);
    qsizetype kept = 0;
    // Ids repeated within one page stay: only users already listed are dropped.
    for (EndUser &user : page.users) {
        if (known.contains(user.id))
            continue;
        users.append(std::move(user));
        ++kept;
    }
    const qsizetype count = users.size();
    // The length as received, dropped users included, because the last rule below compares it with
    // the requested page size.
    const qsizetype pageLength = page.users.size();
    bool hasMore;
    // The order matters. A next page that adds nobody ends the list whatever the server says,
    // since the offset would not move and loadMore() would repeat the same request. Then the
    // server's own flag counts, then its total (200 listed of 450 means more), and last the page
    // length: 200 received may have a successor, 199 has none.
    if (!replacing && kept == 0)
        hasMore = false;
    else if (page.hasMore)
        hasMore = *page.hasMore;
    else if (page.total)
        hasMore = count < *page.total;
    else
        hasMore = pageLength >= pageSize;

    assign(m_users, std::optional<QList<EndUser>>(std::move(users)), &EndUsersStore::usersChanged);
    assign(m_total, page.total, &EndUsersStore::totalChanged);
    assign(m_hasMore, hasMore, &EndUsersStore::hasMoreChanged);
}

void EndUsersStore::reset()
{
    // With no list and m_hasMore false, loadMore() does nothing until load() has brought a first
    // page.
    assign(m_users, std::optional<QList<EndUser>>(), &EndUsersStore::usersChanged);
    assign(m_total, std::optional<qint64>(), &EndUsersStore::totalChanged);
    assign(m_hasMore, false, &EndUsersStore::hasMoreChanged);
    setError(std::nullopt);
}

} // namespace Pelorin

#include "moc_EndUsersStore.cpp"
