/*
 * Empties the parked list first, then queues one resume per handle on this object's event loop.
 */
#include "TestingKit/ParkedWaiters.h"

#include <utility>

namespace Pelorin {

void ParkedWaiters::wake()
{
    for (const std::coroutine_handle<> waiter : std::exchange(m_parked, {}))
        QMetaObject::invokeMethod(
            this, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

} // namespace Pelorin

#include "moc_ParkedWaiters.cpp"
