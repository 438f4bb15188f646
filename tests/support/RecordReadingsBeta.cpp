// Beta Testing: webapps, runs, findings, tests, flows and regions.
#include "RecordMembers.h"

namespace Pelorin::Test::RecordReadings {

using namespace Members;

QList<Record> betaTestingRecords()
{
    QList<Record> out;
    return out;
}

} // namespace Pelorin::Test::RecordReadings
