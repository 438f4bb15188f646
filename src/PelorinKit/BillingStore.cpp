/*
 * Fetches the billing summary and checkout addresses in coroutines and announces state changes
 * through signals.
 */
#include "PelorinKit/BillingStore.h"

namespace Pelorin {

// Only passes the two steps to runLoad and returns its task. `api` is captured by reference, so it
// must outlive that task.
QCoro::Task<> BillingStore::load(CloudAPI &api, Handler handle, CancellationToken cancel)
{
    auto make = [&api](CancellationToken token) { return api.billing(std::move(token)); };
    auto apply = [this](BillingSummary &&summary) {
        m_summary = std::move(summary);
        Q_EMIT summaryChanged();
    };
    return runLoad(m_load, std::move(make), std::move(apply), std::move(handle), std::move(cancel));
}

QCoro::Task<std::optional<QUrl>> BillingStore::checkout(
    QString tierId, CloudAPI &api, Handler handle, CancellationToken cancel)
{
    const auto guard = alive();
    assign(m_busyTierId, std::optional<QString>(tierId), &BillingStore::busyTierIdChanged);
    // Named: see Gcc12Coroutines.h.
    const auto addressCall
        = [&api, tierId](CancellationToken token) { return api.checkoutURL(tierId, std::move(token)); };
    auto addressTask = call(addressCall, cancel);
    auto address = co_await addressTask;
    // The store may be destroyed during the wait, so no member may be touched before this check.
    if (!*guard)
        co_return std::nullopt;
    std::optional<QUrl> result;
    // Two layers: the call must have succeeded and its reply must hold an address.
    if (address && *address)
        result = **address;
    else if (const auto text = message(address, handle)) {
        // Checked again because message() was given the caller's handler.
        if (!*guard)
            co_return std::nullopt;
        setError(text);
    }
    assign(m_busyTierId, std::optional<QString>(), &BillingStore::busyTierIdChanged);
    co_return result;
}

void BillingStore::reset()
{
    // Emptied before the signal, so listeners already see no summary.
    m_summary.reset();
    Q_EMIT summaryChanged();
    setError(std::nullopt);
}

} // namespace Pelorin

#include "moc_BillingStore.cpp"
