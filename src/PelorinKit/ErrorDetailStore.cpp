/*
 * Loads one error group and changes its status. load() and the refetch after a status change share
 * the m_load slot and both store their result through setDetail(). setStatus() wraps
 * changeAndRefetch() to keep the updating flag around both calls.
 */
#include "PelorinKit/ErrorDetailStore.h"

namespace Pelorin {

void ErrorDetailStore::setDetail(ErrorGroupDetail &&detail)
{
    m_detail = std::move(detail);
    Q_EMIT detailChanged();
}

QCoro::Task<> ErrorDetailStore::load(CloudAPI &api, Handler handle, CancellationToken cancel)
{
    auto make = [&api, id = m_id](CancellationToken token) { return api.errorGroup(id, std::move(token)); };
    auto apply = [this](ErrorGroupDetail &&detail) { setDetail(std::move(detail)); };
    return runLoad(m_load, std::move(make), std::move(apply), std::move(handle), std::move(cancel));
}

QCoro::Task<std::optional<ShownText>> ErrorDetailStore::setStatus(
    ErrorStatus status, CloudAPI &api, Handler handle, CancellationToken cancel)
{
    const auto guard = alive();
    assign(m_isUpdating, true, &ErrorDetailStore::isUpdatingChanged);
    std::optional<ShownText> result
        = co_await changeAndRefetch(status, api, std::move(handle), std::move(cancel));
    // The flag is skipped if the store is gone, but the caller still gets the result.
    if (*guard)
        assign(m_isUpdating, false, &ErrorDetailStore::isUpdatingChanged);
    co_return result;
}

QCoro::Task<std::optional<ShownText>> ErrorDetailStore::changeAndRefetch(
    ErrorStatus status, CloudAPI &api, Handler handle, CancellationToken cancel)
{
    const auto guard = alive();
    // Named: see Gcc12Coroutines.h.
    const auto changedCall = [&api, id = m_id, status](CancellationToken token) {
        return api.setErrorStatus(id, status, std::move(token));
    };
    // The token is copied here because the refetch below needs it too.
    auto changedTask = call(changedCall, cancel);
    auto changed = co_await changedTask;
    // The refetch runs only after a successful change.
    if (!*guard || !changed || !*changed)
        co_return message(changed, handle);
    auto detail = co_await fetch(
        m_load, [&api, id = m_id](CancellationToken token) { return api.errorGroup(id, std::move(token)); },
        cancel);
    // The status is already changed at this point; only the store to show it is gone.
    if (!*guard)
        co_return std::nullopt;
    // A failed refetch keeps the old detail on show.
    if (detail && *detail)
        setDetail(std::move(**detail));
    co_return message(detail, handle);
}

} // namespace Pelorin

#include "moc_ErrorDetailStore.cpp"
