#pragma once
// Two calls of one load, started together and awaited in order: the first failure ends the pair,
// and the sibling still running is cancelled and awaited before the failure is returned. Each
// call is made by a function of the pair's CancellationToken that returns
// QCoro::Task<std::expected<T, E>>; both must fail with the same E. Three or more calls nest:
// both(a, [..](CancellationToken t) { return both(b, c, t); }, cancel) starts all three at once
// and reports the first failure in the order a, b, c.
#include "Shared/Cancellation.h"

#include <QCoroTask>
#include <expected>
#include <type_traits>
#include <utility>

namespace Pelorin {

namespace Internal {
template<class Task> struct ExpectedTask;
template<class T, class E> struct ExpectedTask<QCoro::Task<std::expected<T, E>>>
{
    using value = T;
    using error = E;
};
template<class Make> using ExpectedTaskOf = ExpectedTask<std::invoke_result_t<Make, CancellationToken>>;
} // namespace Internal

template<class MakeFirst, class MakeSecond>
requires std::is_same_v < typename Internal::ExpectedTaskOf<MakeFirst>::error,
typename Internal::ExpectedTaskOf<MakeSecond>::error
    > auto both(MakeFirst makeFirst, MakeSecond makeSecond, CancellationToken cancel)
          -> QCoro::Task<std::expected<std::pair<typename Internal::ExpectedTaskOf<MakeFirst>::value,
                                           typename Internal::ExpectedTaskOf<MakeSecond>::value>,
              typename Internal::ExpectedTaskOf<MakeFirst>::error>>
{
    using A = typename Internal::ExpectedTaskOf<MakeFirst>::value;
    using B = typename Internal::ExpectedTaskOf<MakeSecond>::value;
    using E = typename Internal::ExpectedTaskOf<MakeFirst>::error;
    CancellationSource children;
    const auto link = cancel.onCancel([&children] { children.cancel(); });
    auto first = makeFirst(children.token());
    auto second = makeSecond(children.token());
    std::expected<A, E> a = co_await std::move(first);
    if (!a) {
        children.cancel();
        co_await std::move(second);
        co_return std::unexpected(a.error());
    }
    std::expected<B, E> b = co_await std::move(second);
    if (!b)
        co_return std::unexpected(b.error());
    std::pair<A, B> pair(std::move(*a), std::move(*b));
    co_return pair;
}

} // namespace Pelorin
