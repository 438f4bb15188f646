#pragma once
// What a page's error banner offers again under "Retry": the load or action that failed, kept by
// the page model with its error until it runs again or another failure replaces it.
// Main thread.
#include "Runner/RunnerError.h"
#include "Shared/TaskRunner.h"

#include <QCoroTask>
#include <functional>
#include <utility>

namespace Pelorin {

class RetryAction
{
public:
    using Action = std::function<QCoro::Task<>()>;

    void set(Action action) { m_action = std::move(action); }
    // `action` after `failure`, or none when the request was refused before it went out: sent again,
    // it would be refused again.
    static Action after(const RunnerError &failure, Action action)
    {
        return failure.isNotSent() ? Action() : std::move(action);
    }
    // The action of work done at once, with no request to await (a queued edit, a file save).
    static Action now(std::function<void()> work)
    {
        return [work = std::move(work)] { return done(work); };
    }
    void clear() { m_action = {}; }
    bool has() const { return bool(m_action); }
    // Starts the kept action once and forgets it: should it fail again, it keeps itself anew.
    void run()
    {
        Action action = std::exchange(m_action, {});
        if (action)
            detach(action());
    }

private:
    static QCoro::Task<> done(std::function<void()> work)
    {
        work();
        co_return;
    }

    Action m_action;
};

} // namespace Pelorin
