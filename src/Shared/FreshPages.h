#pragma once
// Memory mapped fresh for one large buffer, on huge pages where the system grants them: a fresh
// 4 KiB page costs a fault each, and on a virtual machine a fault costs more than filling the
// bytes it holds, so one fault for 2 MiB beats 512.
#include <cstddef>

namespace Pelorin::FreshPages {

// `bytes` rounded up to whole pages: huge ones from 1 MiB on.
size_t roundedSize(size_t bytes);
// A private mapping of roundedSize(bytes), aligned to a huge page when it spans whole ones;
// nullptr when none can be had.
void *map(size_t bytes);
// Gives back a mapping; `bytes` as given to map().
void unmap(void *at, size_t bytes) noexcept;

} // namespace Pelorin::FreshPages
