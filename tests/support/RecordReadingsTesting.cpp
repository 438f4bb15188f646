// Recordings, load, auto and browser testing, and the terminal.
#include "RecordMembers.h"

namespace Pelorin::Test::RecordReadings {

using namespace Members;

QList<Record> testingRecords()
{
    QList<Record> out;
    return out;
}

} // namespace Pelorin::Test::RecordReadings
