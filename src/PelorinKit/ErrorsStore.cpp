/*
 * Keeps the filters of an error list and the last reply, and fetches a new reply on request. The
 * filter setters share setFilter(), which outdates a running load and then signals; none of them
 * starts a load, so that is left to whoever calls load(). The status change of one group ends in
 * the same load(), which leaves its reply in m_response and signals it.
 */
#include "PelorinKit/ErrorsStore.h"

namespace Pelorin {

namespace {

// Only the two other orders are read back; anything else is the default.
ErrorSort savedSort(const UserDefaults &defaults)
{
    const QString text = defaults.get(errorsSortSetting);
    if (text == wireText(ErrorSort::Recent))
        return ErrorSort::Recent;
    if (text == wireText(ErrorSort::New))
        return ErrorSort::New;
    return ErrorSort::Events;
}

} // namespace

// m_sort is read from the parameter, not from m_defaults: members are initialised in the order of
// their declaration, and m_defaults is bound last of these. The defaults are held by reference and
// must outlive the store.
ErrorsStore::ErrorsStore(std::optional<QString> appId, UserDefaults &defaults, QObject *parent)
    : LoadableStore(parent)
    , m_sort(savedSort(defaults))
    , m_appId(std::move(appId))
    , m_defaults(defaults)
{ }

template<class T> void ErrorsStore::setFilter(T &member, const T &value, void (ErrorsStore::*changed)())
{
    if (member == value)
        return;
    member = value;
    // Before the signal, so that a load started by a slot of that signal is not outdated along
    // with the old one.
    m_load.invalidate();
    Q_EMIT(this->*changed)();
}

void ErrorsStore::setRange(InsightRange range)
{
    setFilter(m_range, range, &ErrorsStore::rangeChanged);
}

void ErrorsStore::setStatus(std::optional<ErrorStatus> status)
{
    setFilter(m_status, status, &ErrorsStore::statusChanged);
}

void ErrorsStore::setProductionOnly(bool productionOnly)
{
    setFilter(m_productionOnly, productionOnly, &ErrorsStore::productionOnlyChanged);
}

void ErrorsStore::setSort(ErrorSort sort)
{
    // Saved ahead of the equality check in setFilter(), since another store may have written a
    // different order in the meantime.
    m_defaults.set(errorsSortSetting, wireText(sort));
    setFilter(m_sort, sort, &ErrorsStore::sortChanged);
}

void ErrorsStore::setAppId(const std::optional<QString> &appId)
{
    setFilter(m_appId, appId, &ErrorsStore::appIdChanged);
}

QList<ErrorGroup> ErrorsStore::groups() const
{
    return m_response ? m_response->groups : QList<ErrorGroup>();
}

ErrorsStore::Key ErrorsStore::key() const
{
    return Key { m_range, m_status, m_productionOnly, m_appId, m_sort };
}

QCoro::Task<> ErrorsStore::load(CloudAPI &api, Handler handle, CancellationToken cancel)
{
    // The key is copied now, so the request carries the filters of this moment even if a setter
    // runs before the call is made.
    auto make = [&api, key = key()](CancellationToken token) {
        return api.errorGroups(
            key.range, key.status, key.appId, key.productionOnly, key.sort, std::move(token));
    };
    auto apply = [this](ErrorGroupsResponse &&response) {
        m_response = std::move(response);
        Q_EMIT responseChanged();
    };
    return runLoad(m_load, std::move(make), std::move(apply), std::move(handle), std::move(cancel));
}

QCoro::Task<std::optional<ShownText>> ErrorsStore::setStatus(
    qint64 id, ErrorStatus status, CloudAPI &api, Handler handle, CancellationToken cancel)
{
    // Taken before the first suspension: the store can be destroyed while the call runs, and no
    // member may be touched until the guard is checked.
    const auto guard = alive();
    // Named: see Gcc12Coroutines.h.
    const auto changedCall = [&api, id, status](CancellationToken token) {
        return api.setErrorStatus(id, status, std::move(token));
    };
    auto changedTask = call(changedCall, cancel);
    auto changed = co_await changedTask;
    if (!*guard)
        co_return std::nullopt;
    if (!changed || !*changed)
        co_return message(changed, handle);
    // Uses the filters as they stand now. Nothing after it touches the store, so the guard needs
    // no second look.
    co_await load(api, handle, cancel);
    co_return std::nullopt;
}

void ErrorsStore::reset()
{
    m_response.reset();
    Q_EMIT responseChanged();
    setError(std::nullopt);
}

} // namespace Pelorin

#include "moc_ErrorsStore.cpp"
