/*
 * Holds one pending run request for the whole process and emits pendingChanged only when the
 * stored value differs.
 */
#include "App/RunsNavigation.h"

namespace Pelorin {

RunsNavigation &RunsNavigation::shared()
{
    static RunsNavigation navigation;
    return navigation;
}

void RunsNavigation::setPending(std::optional<Request> request)
{
    if (m_pending == request)
        return;
    m_pending = std::move(request);
    Q_EMIT pendingChanged();
}

} // namespace Pelorin
