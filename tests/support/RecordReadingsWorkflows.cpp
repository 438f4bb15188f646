// Workflows, their runs, analytics, the agent log and notifications.
#include "RecordMembers.h"

namespace Pelorin::Test::RecordReadings {

using namespace Members;

QList<Record> workflowRecords()
{
    QList<Record> out;
    return out;
}

} // namespace Pelorin::Test::RecordReadings
