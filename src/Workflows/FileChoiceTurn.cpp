/*
 * Passes one process-wide turn from coroutine to coroutine, in order of arrival, through a shared
 * queue.
 */
#include "FileChoiceTurn.h"

#include "Shared/NextTurn.h"

#include <utility>

namespace Pelorin {

bool FileChoiceTurn::Wait::await_ready() const
{
    if (queue().busy)
        return false;
    queue().busy = true;
    return true;
}

void FileChoiceTurn::Wait::await_suspend(std::coroutine_handle<> handle) const
{
    queue().waiting.push_back(handle);
}

void FileChoiceTurn::Wait::await_resume() const
{
    turn->m_held = true;
}

void FileChoiceTurn::release()
{
    if (!std::exchange(m_held, false))
        return;
    Queue &q = queue();
    if (q.waiting.empty()) {
        q.busy = false;
        return;
    }
    // busy stays true during the handover, so a save that arrives before `next` resumes queues up
    // instead of taking the turn.
    const std::coroutine_handle<> next = q.waiting.front();
    q.waiting.pop_front();
    runOnNextTurn([next] { next.resume(); });
}

FileChoiceTurn::Queue &FileChoiceTurn::queue()
{
    static Queue state;
    return state;
}

} // namespace Pelorin
