#pragma once
// Memory the JSON values reuse across documents: large arena blocks and simdjson parsers. Fresh
// pages cost a page fault each, which outweighs the whole parse of a large reply, so a reply
// polled again and again reuses what the previous one used. A second after the last parser or
// large block was taken or given back, the application's event loop gives everything kept back
// to the system, so a process that parsed a large reply and dropped it returns to the memory it
// had before (without a QCoreApplication it is kept for the next document). Private to the
// JSONValue sources, LargeList and their tests; every function is thread-safe.
#include <cstddef>
#include <memory>

namespace simdjson::dom {
class parser;
}

namespace Pelorin::Internal {

void *allocateBlock(size_t bytes);
void freeBlock(void *block) noexcept;

// A parser for inputs of this size or less; give it back with returnParser() when its document
// has been read. Larger inputs get a parser of their own.
constexpr size_t ReusedParserLimit = 16 * 1024 * 1024;
std::unique_ptr<simdjson::dom::parser> takeParser();
void returnParser(std::unique_ptr<simdjson::dom::parser> parser) noexcept;

// What is kept for reuse at the moment.
struct KeptMemory
{
    size_t blockBytes = 0;
    size_t parsers = 0;
};
KeptMemory keptMemory() noexcept;

} // namespace Pelorin::Internal
