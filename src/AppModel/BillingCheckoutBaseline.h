#pragma once
// The billing page's record of a checkout it opened in the browser, kept by the application model so
// the page can tell the user when the payment has arrived.
#include "PelorinKit/Billing.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace Pelorin {

struct BillingCheckoutBaseline
{
    Outside tierId;
    double balance = 0;
    std::optional<Outside> subscriptionTierId;
    QDateTime openedAt;
    bool reported = false;

    // Whether `summary` shows the payment: the plan changed, or the balance rose with a transaction
    // no older than five seconds before the checkout opened (or with no transactions at all).
    bool changed(const BillingSummary &summary) const
    {
        const std::optional<Outside> tier
            = summary.subscription ? summary.subscription->tierId : std::optional<Outside>();
        if (tier != subscriptionTierId)
            return true;
        if (!(summary.balance > balance + 0.0001))
            return false;
        if (summary.transactions.isEmpty())
            return true;
        const QDateTime since = openedAt.addSecs(-5);
        return std::any_of(summary.transactions.begin(), summary.transactions.end(),
            [&](const BillingTransaction &t) { return t.createdAt > since; });
    }

    friend bool operator==(const BillingCheckoutBaseline &, const BillingCheckoutBaseline &) = default;
};

} // namespace Pelorin
