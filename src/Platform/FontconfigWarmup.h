#pragma once

// Fontconfig reads its configuration and font cache the first time it is asked: 7-8 ms on the main
// thread once Qt's font database starts, before the first paint. With more than one CPU, start()
// asks it on a worker at the start of main, which the main thread does not wait for: the window's
// first text comes several ms later and finds the configuration made. Fontconfig sets its
// configuration once, atomically; a font database that starts while the worker still reads makes
// its own and the later of the two is dropped. wait() joins the worker, after the first paint and
// before the application ends.
namespace Pelorin::FontconfigWarmup {

void start();
// Returns at once when start() was not called or the worker has been waited for already.
void wait();

} // namespace Pelorin::FontconfigWarmup
