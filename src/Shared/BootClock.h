#pragma once
// A Clock that keeps counting while the computer sleeps: its time is CLOCK_BOOTTIME and each timer
// is a timerfd on that clock, so a wait that ran out during a suspend fires as soon as the system
// wakes. Process-wide, main thread.
#include "Shared/Clock.h"

namespace Pelorin {

Clock &bootClock();

} // namespace Pelorin
