/*
 * Finds the navigation object in the runner account's store and signals a new request only when it
 * differs from the pending one.
 */
#include "AppModel/RunsNavigation.h"

#include "Runner/RunnerAuth.h"
#include "Shared/AssignIfChanged.h"

namespace Pelorin {

RunsNavigation &RunsNavigation::of(RunnerAuth &auth)
{
    return *auth.account().read<RunsNavigation>();
}

void RunsNavigation::setPending(std::optional<Request> request)
{
    if (assignIfChanged(m_pending, std::move(request)))
        Q_EMIT pendingChanged();
}

} // namespace Pelorin

#include "moc_RunsNavigation.cpp"
