#pragma once
// Calls of one load, any number of them of one kind, started together and awaited in order with
// every outcome kept: both() for a whole table of requests. The calls are children of `cancel`:
// cancelling it cancels each call still running. When one of the first `required` calls fails,
// the calls still running are cancelled and awaited before the outcomes are returned (theirs are
// then their cancellation failures).
#include "Shared/Cancellation.h"

#include <QCoroTask>
#include <expected>
#include <functional>
#include <vector>

namespace Pelorin {

template<class T, class E>
using CallMaker = std::function<QCoro::Task<std::expected<T, E>>(CancellationToken)>;

template<class T, class E>
QCoro::Task<std::vector<std::expected<T, E>>> allOf(
    std::vector<CallMaker<T, E>> makers, CancellationToken cancel, std::size_t required = 0)
{
    CancellationSource children;
    const auto link = cancel.onCancel([&children] { children.cancel(); });
    std::vector<QCoro::Task<std::expected<T, E>>> tasks;
    tasks.reserve(makers.size());
    for (const CallMaker<T, E> &make : makers)
        tasks.push_back(make(children.token()));
    std::vector<std::expected<T, E>> outcomes;
    outcomes.reserve(tasks.size());
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        std::expected<T, E> outcome = co_await std::move(tasks[i]);
        if (!outcome && i < required)
            children.cancel();
        outcomes.push_back(std::move(outcome));
    }
    co_return outcomes;
}

} // namespace Pelorin
