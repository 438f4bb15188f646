#pragma once
// The billing summary, and the checkout address of one tier (opened in the browser by the page).
#include "PelorinKit/LoadableStore.h"

#include <QUrl>

namespace Pelorin {

class BillingStore final : public LoadableStore
{
    Q_OBJECT
    Q_PROPERTY(QString busyTierId READ busyTierIdText NOTIFY busyTierIdChanged)

public:
    explicit BillingStore(QObject *parent = nullptr)
        : LoadableStore(parent)
    { }

    const std::optional<BillingSummary> &summary() const { return m_summary; }
    // The tier whose checkout address is being fetched (the one started last).
    const std::optional<QString> &busyTierId() const { return m_busyTierId; }
    QString busyTierIdText() const { return m_busyTierId.value_or(QString()); }

    QCoro::Task<> load(CloudAPI &api, Handler handle, CancellationToken cancel = {});
    // The address, or nothing: a failure other than cancellation goes to `error`.
    QCoro::Task<std::optional<QUrl>> checkout(
        QString tierId, CloudAPI &api, Handler handle, CancellationToken cancel = {});
    void reset();

Q_SIGNALS:
    void summaryChanged();
    void busyTierIdChanged();

private:
    std::optional<BillingSummary> m_summary;
    std::optional<QString> m_busyTierId;
    Slot m_load;
};

} // namespace Pelorin
