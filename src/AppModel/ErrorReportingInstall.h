#pragma once
// Installing the application's sender of client error reports. Lives with the application because
// it joins the runner's reports to the cloud's reporter, which the runner layer cannot see.
#include "Shared/Clock.h"

#include <chrono>
#include <functional>

namespace Pelorin {

class ClientErrorReporter;
class CloudSession;

namespace ErrorReporting {

// Makes `isEnabled` the switch of both the runner's reports and the reporter, and hands runner
// reports to the reporter, so that from the first moment nothing leaves while the switch is off.
// Call before any service is created.
void prepare(std::function<bool()> isEnabled, ClientErrorReporter &reporter);

// Returns at once; after `delay` (none: at once) the reporter gets a sender over the session's
// client as it is now. The reporter reads the switch before each delivery. Cancelling `cancel`
// during the delay installs nothing (its owner is gone).
void install(CloudSession &cloud, std::chrono::milliseconds delay, Clock &clock = Clock::system(),
    CancellationToken cancel = {});
void install(CloudSession &cloud, std::chrono::milliseconds delay, Clock &clock,
    ClientErrorReporter &reporter, CancellationToken cancel = {});

} // namespace ErrorReporting
} // namespace Pelorin
