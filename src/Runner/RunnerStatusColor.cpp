/*
 * Turns the supervisor's phase into a palette colour; phases that need no attention leave the
 * switch and share the one return below it, the secondary colour.
 */
#include "Runner/RunnerStatusColor.h"

namespace Pelorin {

NamedColor statusColor(const RunnerSupervisor::Phase &phase)
{
    using Kind = RunnerSupervisor::Phase::Kind;
    switch (phase.kind()) {
    case Kind::Running:
        return NamedColor::Green;
    case Kind::Starting:
    case Kind::Unhealthy:
    case Kind::Restarting:
        return NamedColor::Orange;
    case Kind::Failed:
        return NamedColor::Red;
    case Kind::Idle:
    case Kind::Stopped:
        break;
    }
    return NamedColor::Secondary;
}

} // namespace Pelorin
