// The settings panes and the runner account.
#include "RecordMembers.h"

namespace Pelorin::Test::RecordReadings {

using namespace Members;

QList<Record> settingsRecords()
{
    QList<Record> out;
    return out;
}

} // namespace Pelorin::Test::RecordReadings
