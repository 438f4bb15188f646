#pragma once
// Two calls of one load, started together: the first failure ends the pair. The sibling still
// running is cancelled and awaited, and the failure that came first is returned, so a sibling's
// cancellation (or its reply dropped because the first failure ended the session) never hides the
// failure that caused it. Each call is made by a function of the pair's CancellationToken that
// returns QCoro::Task<std::expected<T, E>>; both must fail with the same E. Three or more calls
// nest: both(a, [..](CancellationToken t) { return both(b, c, t); }, cancel) starts all three at
// once.
#include "Shared/Cancellation.h"

#include <QCoroTask>
#include <expected>
#include <memory>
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

// Held by the pair's calls, which may outlive a pair whose owner went away.
struct PairState
{
    CancellationSource children;
    int ended = 0;
    int endedAt[2] = { 0, 0 };
};

template<class T, class E>
QCoro::Task<std::expected<T, E>> awaitInPair(
    QCoro::Task<std::expected<T, E>> call, std::shared_ptr<PairState> pair, int index)
{
    std::expected<T, E> outcome = co_await std::move(call);
    pair->endedAt[index] = ++pair->ended;
    if (!outcome)
        pair->children.cancel();
    co_return outcome;
}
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
    const auto state = std::make_shared<Internal::PairState>();
    const auto link = cancel.onCancel([state] { state->children.cancel(); });
    auto first = Internal::awaitInPair(makeFirst(state->children.token()), state, 0);
    auto second = Internal::awaitInPair(makeSecond(state->children.token()), state, 1);
    std::expected<A, E> a = co_await std::move(first);
    if (!a) {
        state->children.cancel();
        std::expected<B, E> b = co_await std::move(second);
        if (!b && state->endedAt[1] < state->endedAt[0])
            co_return std::unexpected(b.error());
        co_return std::unexpected(a.error());
    }
    std::expected<B, E> b = co_await std::move(second);
    if (!b)
        co_return std::unexpected(b.error());
    std::pair<A, B> pair(std::move(*a), std::move(*b));
    co_return pair;
}

} // namespace Pelorin
