#pragma once
// GCC 12's coroutine faults and how this code works around each, explained once here: a site says
// only which workaround it is ("named: see Gcc12Coroutines.h"), so all of them can go with the compiler.
//
// - Named, not a temporary: a temporary inside a `co_await` expression (a braced record or awaiter,
//   a capturing lambda or a token handed to a call, a future, a task) is destroyed twice. Name it
//   first and await the name: `Request request {...}; auto sent = client.send(request); co_await sent;`.
// - Built outside the coroutine: braced lists inside a coroutine (a request's path segments, its
//   query, a JSON body) are miscompiled. Plain functions build requests and bodies; the coroutine
//   calls them.
// - Awaited one by one: `co_await` inside a braced list is mishandled; await each into a named value.
// - A named copy for co_return: `co_return` of a member moves from the member, and of a conditional
//   expression goes wrong. Copy or compute into a local and return that.
// - Behind a pointer: a record passed by value into a coroutine is copied into its frame wrongly;
//   pass a `std::shared_ptr<const T>`.
// - No coroutine lambdas: a capturing lambda that is itself a coroutine loses its captures when it
//   returns. Start member or free coroutines, passing what they need as parameters.
// - The nullptr comparison below, for tasks whose result holds a JSONValue.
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
