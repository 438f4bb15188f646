#include "Platform/FontconfigWarmup.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>

namespace Pelorin::FontconfigWarmup {

namespace {

using Init = int (*)();

// Started and joined on the main thread only.
pthread_t worker {};
bool started = false;
Init init = nullptr;

void *run(void *)
{
    init();
    return nullptr;
}

// A new thread starts on the CPU of the thread that made it and takes turns with it there until the
// scheduler moves one of them: the main thread then waits for the worker it started to overlap.
// The worker may run on any CPU of ours but the main thread's; with one CPU, on that one.
bool offMainCpu(pthread_attr_t &attr)
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int here = sched_getcpu();
    if (here < 0 || sched_getaffinity(0, sizeof cpus, &cpus) != 0 || !CPU_ISSET(here, &cpus)
        || CPU_COUNT(&cpus) < 2)
        return false;
    CPU_CLR(here, &cpus);
    return pthread_attr_setaffinity_np(&attr, sizeof cpus, &cpus) == 0;
}

} // namespace

void start()
{
    if (started)
        return;
    // Qt links fontconfig, so this loads nothing that would not be loaded.
    void *library = dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return;
    init = reinterpret_cast<Init>(dlsym(library, "FcInit"));
    if (!init)
        return;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return;
    const bool placed = offMainCpu(attr);
    started = pthread_create(&worker, &attr, run, nullptr) == 0;
    pthread_attr_destroy(&attr);
    // A CPU set the kernel refuses leaves the placement to it.
    if (!started && placed)
        started = pthread_create(&worker, nullptr, run, nullptr) == 0;
}

void wait()
{
    if (!started)
        return;
    started = false;
    pthread_join(worker, nullptr);
}

} // namespace Pelorin::FontconfigWarmup
