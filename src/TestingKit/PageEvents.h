#pragma once
// A testing page model's first load and its live events, followed from its first start() on: after
// dropped events the page reloads once, so what was lost comes back with the reload, then each event
// is handed on; each time the stream is connected again (EventStream::resumed) the page reloads too,
// since the events of the time between never came. Following ends with the owner (or this member).
// Main thread.
#include "Runner/EventStream.h"
#include "Shared/TaskRunner.h"

#include <QCoroTask>
#include <QPointer>
#include <functional>

namespace Pelorin {

class PageEvents
{
public:
    using Reload = std::function<QCoro::Task<>()>;
    using Handle = std::function<QCoro::Task<>(RunnerEvent)>;

    PageEvents() = default;
    PageEvents(const PageEvents &) = delete;
    PageEvents &operator=(const PageEvents &) = delete;
    ~PageEvents() { stop(); }

    // Starts following `stream` and the first load on the first call; true then, false on later calls.
    bool start(QObject *owner, EventStream &stream, Reload reload, Handle handle);
    // Ends following (a load under way ends on its own); the next start() follows and loads again.
    void stop();

private:
    static QCoro::Task<> follow(QPointer<QObject> owner, EventStream::Subscription events,
        CancellationToken cancel, Reload reload, Handle handle);

    bool m_started = false;
    TaskRunner m_runner;
    QMetaObject::Connection m_resumed;
};

} // namespace Pelorin
