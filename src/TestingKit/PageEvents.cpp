/*
 * Ties a page's reloads to an event stream: one loop awaits events and hands them on one at a
 * time, while a separate connection reloads on each resume. Both are set up before the first load
 * starts, and stop() undoes both.
 */
#include "TestingKit/PageEvents.h"

namespace Pelorin {

bool PageEvents::start(QObject *owner, EventStream &stream, Reload reload, Handle handle)
{
    if (m_started)
        return false;
    m_started = true;
    EventStream::Subscription events = stream.events();
    m_runner.start([&](CancellationToken cancel) {
        return follow(owner, std::move(events), std::move(cancel), reload, std::move(handle));
    });
    m_resumed = QObject::connect(&stream, &EventStream::resumed, owner, [reload] { detach(reload()); });
    detach(reload());
    return true;
}

void PageEvents::stop()
{
    m_started = false;
    QObject::disconnect(m_resumed);
    m_runner.cancel();
}

QCoro::Task<> PageEvents::follow(QPointer<QObject> owner, EventStream::Subscription events,
    CancellationToken cancel, Reload reload, Handle handle)
{
    while (std::optional<RunnerEvent> event = co_await events.next(cancel)) {
        if (!owner || cancel.isCancelled())
            co_return;
        if (events.takeDropped() > 0) {
            co_await reload();
            // The owner can be destroyed while a callback is suspended, so it is looked at again
            // after each one.
            if (!owner)
                co_return;
        }
        co_await handle(std::move(*event));
        if (!owner)
            co_return;
    }
}

} // namespace Pelorin
