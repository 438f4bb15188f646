#include "PelorinKit/Relay/LiveStream.h"

namespace Pelorin::Relay {

LiveStream::LiveStream(std::shared_ptr<void> producer)
    : m_queue(std::make_unique<AsyncQueue<Event>>(capacity))
    , m_producer(std::move(producer))
{ }

QCoro::Task<std::optional<LiveStream::Event>> LiveStream::next(CancellationToken cancel)
{
    if (m_ended)
        co_return std::nullopt;
    // The queue lives on the heap: this stream may be moved while the wait runs.
    AsyncQueue<Event> *queue = m_queue.get();
    std::optional<Event> event = co_await queue->next(cancel);
    if (event && event->kind != Event::Kind::Snapshot)
        m_ended = true;
    co_return event;
}

} // namespace Pelorin::Relay
