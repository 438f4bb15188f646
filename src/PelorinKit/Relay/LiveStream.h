#pragma once
// The relay's live stream as its consumer sees it: snapshots in arrival order, then one end, either
// finished or a CloudError. The producer (RunnerClient's connection, or a test's fake) pushes through
// a Writer; the queue keeps the newest `capacity` snapshots, each the whole live state, so a dropped
// older one loses nothing. Dropping the stream ends its connection. Main thread; move-only.
#include "PelorinKit/CloudError.h"
#include "PelorinKit/Relay/LiveRecords.h"
#include "Shared/AsyncQueue.h"
#include "Shared/Cancellation.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace Pelorin::Relay {

class LiveStream
{
public:
    struct Event
    {
        enum class Kind { Snapshot, Finished, Failed };
        Kind kind = Kind::Finished;
        LiveSnapshot snapshot; // Snapshot
        std::optional<CloudError> error; // Failed

        static Event of(LiveSnapshot snapshot)
        {
            return { Kind::Snapshot, std::move(snapshot), std::nullopt };
        }
        static Event finished() { return { Kind::Finished, {}, std::nullopt }; }
        static Event failed(CloudError error) { return { Kind::Failed, {}, std::move(error) }; }
    };
    using Writer = AsyncQueue<Event>::Writer;

    static constexpr qsizetype capacity = 64;

    // An open stream with no producer yet: push through writer(). `producer` is released (and its
    // connection ended) when the stream is dropped.
    explicit LiveStream(std::shared_ptr<void> producer = nullptr);
    LiveStream(LiveStream &&) noexcept = default;
    LiveStream &operator=(LiveStream &&) noexcept = default;

    Writer writer() const { return m_queue->writer(); }
    void setProducer(std::shared_ptr<void> producer) { m_producer = std::move(producer); }

    // The next snapshot or the end; nothing when `cancel` is cancelled, or after the end was taken.
    QCoro::Task<std::optional<Event>> next(CancellationToken cancel = {});

private:
    std::unique_ptr<AsyncQueue<Event>> m_queue;
    std::shared_ptr<void> m_producer;
    bool m_ended = false;
};

} // namespace Pelorin::Relay
