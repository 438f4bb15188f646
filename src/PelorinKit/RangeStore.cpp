/*
 * Invalidates the load before emitting, so one started by a rangeChanged listener stays valid.
 */
#include "PelorinKit/RangeStore.h"

namespace Pelorin {

void RangeStore::setRange(InsightRange range)
{
    if (range == m_range)
        return;
    m_range = range;
    m_load.invalidate();
    Q_EMIT rangeChanged();
}

} // namespace Pelorin

#include "moc_RangeStore.cpp"
