/*
 * Maps and unmaps anonymous private memory in whole pages. map() and unmap() both derive the
 * length from roundedSize(), so unmap() must get the same byte count as map() did.
 */
#include "Shared/FreshPages.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace Pelorin::FreshPages {

namespace {
constexpr size_t HugeFrom = 1024 * 1024;
constexpr size_t HugePage = 2 * 1024 * 1024;
} // namespace

size_t roundedSize(size_t bytes)
{
    static const auto page = size_t(sysconf(_SC_PAGESIZE));
    // With 4 KiB pages, 5000 bytes become 8192; 3 MiB is past the threshold and becomes 4 MiB.
    const size_t unit = bytes >= HugeFrom ? HugePage : page;
    return (bytes + unit - 1) / unit * unit;
}

void *map(size_t bytes)
{
    const size_t size = roundedSize(bytes);
    if (bytes < HugeFrom) {
        void *raw = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return raw == MAP_FAILED ? nullptr : raw;
    }
    // A huge page must start on a huge page's boundary: map one more and trim the ends.
    void *raw = ::mmap(nullptr, size + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(raw);
    // For a size of 2 MiB mapped at 3 MiB, the range ends at 7 MiB: aligned is 4 MiB, and 3 to 4
    // and 6 to 7 are given back.
    const uintptr_t aligned = (start + HugePage - 1) / HugePage * HugePage;
    if (aligned > start)
        ::munmap(raw, aligned - start);
    if (const uintptr_t end = start + size + HugePage; end > aligned + size)
        ::munmap(reinterpret_cast<void *>(aligned + size), end - (aligned + size));
#ifdef MADV_HUGEPAGE
    ::madvise(reinterpret_cast<void *>(aligned), size, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void *>(aligned);
}

void unmap(void *at, size_t bytes) noexcept
{
    if (at)
        ::munmap(at, roundedSize(bytes));
}

} // namespace Pelorin::FreshPages
