#pragma once
// The one owner of an object's coroutine tasks.
//
// A TaskRunner is a member of the object whose state its tasks change. start() cancels the task
// it started before (the newest wins: a reload, a new sign-in attempt) and starts the new one with
// a fresh CancellationToken; destroying the runner cancels its task, so nothing an owner started
// outlives it. The task itself still checks its QPointer guard after every co_await, and checks
// its token before applying a result: a cancelled task applies nothing.
//
//   TaskRunner m_load;                                   // member of the owner
//   m_load.start([this](CancellationToken cancel) { return load(cancel); });
//
// start() returns a task that ends when the started one does, for a caller that must wait (a
// sign-in button's test, a start-up step); dropping it leaves the task running.
//
// `make` runs at once and must return the task of a member or free coroutine: a capturing lambda
// that is itself a coroutine would lose its captures when it returns.
//
// Fire and forget has one form, detach(task): the task runs to its end on its own, nobody awaits
// it and nobody can cancel it. Use it only for work that must finish whoever asked (a report
// handed to a queue that throttles and logs by itself).
//
// Main thread only.
#include "Shared/Cancellation.h"

#include <QCoroTask>
#include <concepts>
#include <functional>
#include <memory>

namespace Pelorin {

class TaskRunner
{
public:
    TaskRunner() = default;
    TaskRunner(const TaskRunner &) = delete;
    TaskRunner &operator=(const TaskRunner &) = delete;
    ~TaskRunner() { cancel(); }

    template<typename F>
    requires std::invocable<F, CancellationToken> QCoro::Task<> start(F &&make)
    {
        // A cancelled await may resume its task right here, and that task may call start() again;
        // this call is the newer one, so whatever such a call began is cancelled in turn.
        CancellationSource previous(std::move(m_source));
        previous.cancel();
        m_source = CancellationSource();
        const quint64 generation = ++m_state->generation;
        m_state->running = true;
        return track(std::invoke(std::forward<F>(make), m_source.token()), m_state, generation);
    }

    // Cancels the running task, if any; its awaits end at once. Safe to call repeatedly.
    void cancel()
    {
        // Before cancelling: a task resumed by it may start a new one, which must count as running.
        ++m_state->generation;
        m_state->running = false;
        const CancellationToken keep = m_source.token(); // outlives a start() made meanwhile
        m_source.cancel();
    }

    // True from start() until the newest task has returned or was cancelled.
    bool isRunning() const noexcept { return m_state->running; }

    // The token of the newest task (cancelled once cancel() ran or the runner is gone).
    CancellationToken token() const { return m_source.token(); }

private:
    struct State
    {
        quint64 generation = 0;
        bool running = false;
    };

    template<typename T>
    static QCoro::Task<> track(QCoro::Task<T> task, std::shared_ptr<State> state, quint64 generation)
    {
        co_await std::move(task);
        if (state->generation == generation)
            state->running = false;
    }

    CancellationSource m_source;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Lets `task` run to its end with nobody awaiting it. See the header comment for when.
// A QCoro task that is destroyed before it finishes runs on and frees itself at its end.
template<typename T> void detach(QCoro::Task<T> &&task)
{
    [[maybe_unused]] QCoro::Task<T> running(std::move(task));
}

} // namespace Pelorin
