// The records of recordings, load, auto and browser testing, and the terminal, read by the program's own
// readings of them.
#include "ReadingChecks.h"

namespace Pelorin::Test::RecordReadings {

Checks testingChecks()
{
    return {};
}

} // namespace Pelorin::Test::RecordReadings
