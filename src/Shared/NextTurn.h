#pragma once
// Work for a later turn of the main event loop.
//
// Coroutines are resumed this way rather than inside the call that woke them (a cancel() made by
// an owner's destructor, a reply's signal): the waker finishes first. A job still queued when the
// application object is destroyed runs then, so the coroutine it resumes ends (its guard finds
// its owner gone) and frees its frame instead of staying suspended for good.
//
// Main thread only.
#include <coroutine>
#include <functional>

namespace Pelorin {

void runOnNextTurn(std::function<void()> job);

// Awaitable form, awaited by name (see Gcc12Coroutines.h): `ResumeOnNextTurn turn; co_await turn;`
struct ResumeOnNextTurn
{
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        runOnNextTurn([handle] { handle.resume(); });
    }
    void await_resume() const noexcept { }
};

} // namespace Pelorin
