#include "Platform/FontconfigWarmup.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>

#include <optional>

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
// scheduler moves one of them: the main thread then waits for the work it handed off. The worker
// runs on any CPU of ours but the main thread's. With one CPU there is nothing to overlap: a worker
// would only slow the main thread, whose font database then reads the configuration itself too.
std::optional<cpu_set_t> otherCpus()
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0 || CPU_COUNT(&cpus) < 2)
        return std::nullopt;
    if (const int here = sched_getcpu(); here >= 0 && CPU_ISSET(here, &cpus))
        CPU_CLR(here, &cpus);
    return cpus;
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
    const std::optional<cpu_set_t> cpus = otherCpus();
    if (!cpus)
        return;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return;
    if (pthread_attr_setaffinity_np(&attr, sizeof *cpus, &*cpus) == 0)
        started = pthread_create(&worker, &attr, run, nullptr) == 0;
    pthread_attr_destroy(&attr);
    // A CPU set the kernel refuses leaves the placement to it.
    if (!started)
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
