#include "Platform/FontconfigWarmup.h"

#include <dlfcn.h>
#include <thread>

namespace Pelorin::FontconfigWarmup {

namespace {
// Started and joined on the main thread only.
std::thread worker;
} // namespace

void start()
{
    if (worker.joinable())
        return;
    // Qt links fontconfig, so this loads nothing that would not be loaded.
    void *library = dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return;
    using Init = int (*)();
    if (const auto init = reinterpret_cast<Init>(dlsym(library, "FcInit")))
        worker = std::thread(init);
}

void wait()
{
    if (worker.joinable())
        worker.join();
}

} // namespace Pelorin::FontconfigWarmup
