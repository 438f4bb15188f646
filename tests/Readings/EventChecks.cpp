// The payloads of the runner's events, read by the program's own readings of them.
#include "ReadingChecks.h"

namespace Pelorin::Test::RecordReadings {

Checks eventChecks()
{
    return {};
}

} // namespace Pelorin::Test::RecordReadings
