/*
 * Each test rules out one exact word, so a tier billed "weekly" counts as recurring and is copied
 * into both lists.
 */
#include "PelorinKit/Billing.h"

namespace Pelorin {

bool BillingTier::isRecurring() const
{
    return billingType != u"one_time";
}

QList<BillingTier> BillingSummary::plans() const
{
    QList<BillingTier> result;
    for (const BillingTier &tier : tiers) {
        // The same test as isRecurring(); the two must change together.
        if (tier.billingType != u"one_time")
            result.append(tier);
    }
    return result;
}

QList<BillingTier> BillingSummary::packs() const
{
    QList<BillingTier> result;
    for (const BillingTier &tier : tiers) {
        if (tier.billingType != u"recurring")
            result.append(tier);
    }
    return result;
}

} // namespace Pelorin
