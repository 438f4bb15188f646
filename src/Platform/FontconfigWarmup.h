#pragma once

// Fontconfig reads its configuration and font cache the first time it is asked: 7-8 ms on the main
// thread once Qt's font database starts, before the first paint. start() asks it on a worker at the
// start of main; wait() is called before the first font is used, so the font database never runs
// beside the worker and finds the configuration ready (or waits the rest of it).
namespace Pelorin::FontconfigWarmup {

void start();
// Returns at once when start() was not called or the worker has been waited for already.
void wait();

} // namespace Pelorin::FontconfigWarmup
