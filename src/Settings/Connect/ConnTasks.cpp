/*
 * Coroutine helpers that tie an owner's lifetime to a task and turn a runner call's outcome into a
 * pane result.
 */
#include "Settings/Connect/ConnTasks.h"

#include "Shared/TaskRunner.h"

namespace Pelorin {

namespace {

// As a coroutine parameter, `owner` lives in the frame until the task finishes.
QCoro::Task<> connTasksHold(std::shared_ptr<const void> owner, QCoro::Task<> task)
{
    co_await std::move(task);
    (void)owner; // held until the task ends
}

} // namespace

void connKeepAlive(std::shared_ptr<const void> owner, QCoro::Task<> task)
{
    detach(connTasksHold(std::move(owner), std::move(task)));
}

QCoro::Task<> connReload(ConnReload reload)
{
    if (!reload)
        co_return;
    auto reloading = reload();
    co_await std::move(reloading);
}

QCoro::Task<PaneResult> connPaneDone(
    QCoro::Task<std::expected<void, RunnerError>> call, CancellationToken cancel)
{
    const auto done = co_await std::move(call);
    // A failure wins over cancellation; a call that succeeded but was cancelled still counts as
    // failed.
    if (!done)
        co_return std::unexpected(PaneError(done.error()));
    if (cancel.isCancelled())
        co_return std::unexpected(PaneError::other(ShownText::ours(QStringLiteral("Cancelled"))));
    co_return PaneResult();
}

} // namespace Pelorin
