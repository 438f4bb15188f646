#include "AppModel/RunsNavigation.h"

#include "Shared/AssignIfChanged.h"

namespace Pelorin {

RunsNavigation &RunsNavigation::shared()
{
    static RunsNavigation navigation;
    return navigation;
}

void RunsNavigation::setPending(std::optional<Request> request)
{
    if (assignIfChanged(m_pending, std::move(request)))
        Q_EMIT pendingChanged();
}

} // namespace Pelorin

#include "moc_RunsNavigation.cpp"
