// The records of the settings panes and the runner account, read by the program's own readings of them.
#include "ReadingChecks.h"

namespace Pelorin::Test::RecordReadings {

Checks settingsChecks()
{
    return {};
}

} // namespace Pelorin::Test::RecordReadings
