#pragma once
// Workarounds for GCC 12's coroutine support, in one place so they can go with the compiler.
//
// Known faults of GCC 12 that the code works around where they bite:
// - a braced temporary inside `co_await` (an awaiter, a request record) is destroyed twice: name
//   it first (`Request request {...}; co_await client.send(request);`);
// - a capturing lambda that is itself a coroutine loses its captures when it returns: start
//   member or free coroutines, passing what they need as parameters.
#ifndef Q_MOC_RUN // moc cannot parse the standard library's concepts
#include <coroutine>
#include <cstddef>

namespace Pelorin {

// QCoro compares its task handles with nullptr. For a task whose result holds a JSONValue (say
// Task<std::expected<JSONValue, E>>), the std::expected comparison (reachable because JSONValue
// converts from nullptr) would otherwise be chosen and recurse in GCC 12's library; this exact
// match, found through the Pelorin types in the promise, wins instead.
template<typename Promise>
constexpr bool operator==(std::coroutine_handle<Promise> handle, std::nullptr_t) noexcept
{
    return !handle;
}

} // namespace Pelorin
#endif
