#include "Shared/JSONValueMemory.h"

#include "Shared/FreshPages.h"

#include <simdjson.h>

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#include <unistd.h>

namespace Pelorin::Internal {

namespace {

using Clock = std::chrono::steady_clock;

// Blocks below this size come from the ordinary heap, which reuses them well by itself. Larger
// ones are mapped directly, so that giving them back returns them to the system at once rather
// than to whatever the heap decides to keep. Under AddressSanitizer every block comes from the
// heap and none is kept, so that a stray read of a freed or overrun block is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t SmallBlock = size_t(-1);
#else
constexpr size_t SmallBlock = 64 * 1024;
#endif
// Bounds while documents keep coming; all of it goes once they stop.
constexpr size_t CacheLimit = 24 * 1024 * 1024;
constexpr size_t CacheSlots = 16;
constexpr size_t PoolSlots = 4;
constexpr auto IdleRelease = std::chrono::seconds(1);
constexpr size_t Header = alignof(std::max_align_t);

struct Kept
{
    std::mutex mutex;
    void *blocks[CacheSlots] = {};
    size_t sizes[CacheSlots] = {};
    size_t total = 0;
    std::unique_ptr<simdjson::dom::parser> parsers[PoolSlots];
    Clock::time_point lastUse;
    QCoreApplication *releaseScheduledOn = nullptr;
};

Kept &kept()
{
    // Never destroyed: arena blocks may be freed by static destructors after it would be.
    static Kept *k = new Kept;
    return *k;
}

size_t &blockSize(void *block)
{
    return *reinterpret_cast<size_t *>(static_cast<char *>(block) - Header);
}

// Large blocks are fresh mappings (on huge pages from 1 MiB on), each led by its size.
void unmapBlock(void *block) noexcept
{
    FreshPages::unmap(static_cast<char *>(block) - Header, blockSize(block) + Header);
}

void *mapBlock(size_t bytes)
{
    return FreshPages::map(bytes + Header);
}

// Large blocks come in sizes an eighth of a power of two apart, so that a document a little
// larger than one given back (a streamed reply that each event carries whole again) takes over
// its block: an exact size would map a fresh one every time, and unmap the old.
size_t largeBlockSize(size_t bytes)
{
    const size_t step = std::max(SmallBlock, std::bit_floor(bytes) / 8);
    return (bytes + step - 1) / step * step;
}

bool holdsAnything(const Kept &k)
{
    if (k.total)
        return true;
    for (const auto &parser : k.parsers) {
        if (parser)
            return true;
    }
    return false;
}

// Runs on the application's thread: gives everything back once nothing was used for IdleRelease,
// or looks again when that time will have passed.
void releaseWhenIdle()
{
    Kept &k = kept();
    void *blocks[CacheSlots] = {};
    std::unique_ptr<simdjson::dom::parser> parsers[PoolSlots];
    {
        std::unique_lock lock(k.mutex);
        const auto wait
            = std::chrono::ceil<std::chrono::milliseconds>(k.lastUse + IdleRelease - Clock::now());
        if (wait.count() > 0 && k.releaseScheduledOn) {
            QTimer::singleShot(wait, k.releaseScheduledOn, &releaseWhenIdle);
            return;
        }
        for (size_t i = 0; i < CacheSlots; ++i)
            blocks[i] = std::exchange(k.blocks[i], nullptr);
        for (size_t i = 0; i < PoolSlots; ++i)
            parsers[i] = std::move(k.parsers[i]);
        k.total = 0;
        k.releaseScheduledOn = nullptr;
    }
    for (void *block : blocks) {
        if (block)
            unmapBlock(block);
    }
    // The parsers' large buffers are mapped by the heap and go back as they are freed. No
    // malloc_trim: it walks every free chunk of the whole heap, and on a heap that widgets came and
    // went on it held the event loop for 150-560 ms, to give back some 24 KiB more.
    for (auto &parser : parsers)
        parser.reset();
}

// Called with the mutex held, whenever something is taken or given back. The release runs on the
// application's event loop rather than on a thread of its own; without an application object,
// what is kept stays kept for the next document.
void noteUse(Kept &k) noexcept
{
    k.lastUse = Clock::now();
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || k.releaseScheduledOn == app || !holdsAnything(k))
        return;
    if (QMetaObject::invokeMethod(app, &releaseWhenIdle, Qt::QueuedConnection))
        k.releaseScheduledOn = app;
}

} // namespace

void *allocateBlock(size_t bytes)
{
    if (bytes < SmallBlock) {
        auto *raw = static_cast<char *>(std::malloc(bytes + Header));
        if (!raw)
            throw std::bad_alloc();
        void *block = raw + Header;
        blockSize(block) = bytes;
        return block;
    }
    bytes = largeBlockSize(bytes);
    {
        Kept &k = kept();
        std::lock_guard lock(k.mutex);
        noteUse(k);
        // The smallest cached block that fits without wasting more than half of it.
        size_t best = CacheSlots;
        for (size_t i = 0; i < CacheSlots; ++i) {
            if (k.blocks[i] && k.sizes[i] >= bytes && k.sizes[i] / 2 <= bytes
                && (best == CacheSlots || k.sizes[i] < k.sizes[best]))
                best = i;
        }
        if (best != CacheSlots) {
            void *block = std::exchange(k.blocks[best], nullptr);
            k.total -= k.sizes[best];
            return block;
        }
    }
    void *raw = mapBlock(bytes);
    if (!raw)
        throw std::bad_alloc();
    void *block = static_cast<char *>(raw) + Header;
    blockSize(block) = bytes;
    return block;
}

void freeBlock(void *block) noexcept
{
    if (!block)
        return;
    const size_t bytes = blockSize(block);
    if (bytes < SmallBlock) {
        std::free(static_cast<char *>(block) - Header);
        return;
    }
    void *dropped = block;
    {
        Kept &k = kept();
        std::lock_guard lock(k.mutex);
        // A free slot, or else the slot of the smallest block kept when this one is larger:
        // documents that grow outgrow the blocks kept before, which would hold every slot.
        size_t slot = CacheSlots;
        for (size_t i = 0; i < CacheSlots; ++i) {
            if (!k.blocks[i]) {
                slot = i;
                break;
            }
            if (k.sizes[i] < bytes && (slot == CacheSlots || k.sizes[i] < k.sizes[slot]))
                slot = i;
        }
        const size_t replaced = slot == CacheSlots || !k.blocks[slot] ? 0 : k.sizes[slot];
        if (slot != CacheSlots && k.total - replaced + bytes <= CacheLimit) {
            dropped = std::exchange(k.blocks[slot], block);
            k.sizes[slot] = bytes;
            k.total += bytes - replaced;
        }
        noteUse(k);
    }
    if (dropped)
        unmapBlock(dropped);
}

std::unique_ptr<simdjson::dom::parser> takeParser()
{
    {
        Kept &k = kept();
        std::lock_guard lock(k.mutex);
        noteUse(k);
        for (auto &parser : k.parsers) {
            if (parser)
                return std::move(parser);
        }
    }
    return std::make_unique<simdjson::dom::parser>(ReusedParserLimit);
}

void returnParser(std::unique_ptr<simdjson::dom::parser> parser) noexcept
{
    {
        Kept &k = kept();
        std::lock_guard lock(k.mutex);
        for (auto &slot : k.parsers) {
            if (!slot) {
                slot = std::move(parser);
                break;
            }
        }
        noteUse(k);
    }
    // A parser for which no slot was free goes here, outside the lock.
}

KeptMemory keptMemory() noexcept
{
    Kept &k = kept();
    std::lock_guard lock(k.mutex);
    KeptMemory result;
    result.blockBytes = k.total;
    for (const auto &parser : k.parsers)
        result.parsers += parser ? 1 : 0;
    return result;
}

} // namespace Pelorin::Internal
