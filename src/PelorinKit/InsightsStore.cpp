/*
 * Tells a loaded reply without users or revenue from no reply, which isn't empty.
 */
#include "PelorinKit/InsightsStore.h"

namespace Pelorin {

bool InsightsStore::isEmpty() const
{
    const auto &insights = record();
    return insights && insights->totals.totalUsers == 0 && insights->totals.lifetimeRevenue == 0;
}

} // namespace Pelorin

#include "moc_InsightsStore.cpp"
