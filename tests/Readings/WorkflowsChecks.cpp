// The records of workflows, their runs, analytics, the agent log and notifications, read by the program's own
// readings of them.
#include "ReadingChecks.h"

namespace Pelorin::Test::RecordReadings {

Checks workflowChecks()
{
    return {};
}

} // namespace Pelorin::Test::RecordReadings
