// The payloads of the runner's events, each read as one record.
#include "RecordMembers.h"

namespace Pelorin::Test::RecordReadings {

using namespace Members;

QList<Record> eventRecords()
{
    QList<Record> out;
    return out;
}

} // namespace Pelorin::Test::RecordReadings
