// The records of Beta Testing, read by the program's own readings of them.
#include "ReadingChecks.h"

namespace Pelorin::Test::RecordReadings {

Checks betaTestingChecks()
{
    return {};
}

} // namespace Pelorin::Test::RecordReadings
