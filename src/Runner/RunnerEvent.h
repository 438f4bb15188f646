#pragma once
// One live event of the runner as the client sees it. Built by the event stream from the "event"
// member of each accepted frame. Immutable, and shared: a copy costs one reference count, so the
// stream hands the same decoded event to its recent list, the model and every subscriber.
//
// The type and run id are read when the event is built (the stream and the approval centers read
// them for every event); the project id, which few read, the first time someone asks. All are the
// runner's words: outside texts, compared with ours as they came and shown only bounded.
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QUuid>
#include <atomic>
#include <memory>
#include <optional>

namespace Pelorin {

class RunnerEvent
{
public:
    RunnerEvent(); // type "unknown", null id and payload
    static RunnerEvent fromPayload(JSONValue payload, QDateTime receivedAt);

    // Made fresh for every decoded frame, never read from it: two deliveries of the same runner
    // event are two events.
    QUuid id() const;
    // The event's "type" (a number or boolean as its text); "unknown" when absent, null, an array
    // or an object.
    const Outside &type() const { return d->type; }
    const std::optional<Outside> &runId() const { return d->runId; } // "runId" when a scalar
    const std::optional<Outside> &projectId() const; // "projectId" when a scalar
    QDateTime receivedAt() const { return d->receivedAt; }
    // The whole "event" member, unchanged; may be a non-object.
    const JSONValue &payload() const { return d->payload; }

    // The payload's "status" when it is a scalar (true -> "true", 3 -> "3").
    std::optional<Outside> status() const;

    // A run is finished when an event's status is one of these, matched exactly.
    static const QSet<Outside> terminalStatuses;

private:
    // A member of the payload read on first use. Events may be read from any thread; the first
    // reader fills it in (without a lock: std::call_once costs a system call per first use).
    struct LazyText
    {
        enum State : quint8 { empty, filling, ready };
        std::atomic<quint8> state { empty };
        std::optional<Outside> value;
    };
    struct Data
    {
        Data(quint64 serial, Outside type, std::optional<Outside> runId, QDateTime receivedAt,
            JSONValue payload)
            : serial(serial)
            , type(std::move(type))
            , runId(std::move(runId))
            , receivedAt(std::move(receivedAt))
            , payload(std::move(payload))
        { }
        quint64 serial; // 0 for the empty event; the id is made from it when asked
        Outside type;
        std::optional<Outside> runId;
        QDateTime receivedAt;
        JSONValue payload;
        mutable LazyText projectId;
    };
    explicit RunnerEvent(std::shared_ptr<const Data> data)
        : d(std::move(data))
    { }
    const std::optional<Outside> &member(LazyText &field, const char *key) const;
    std::shared_ptr<const Data> d;
};

} // namespace Pelorin

Q_DECLARE_TYPEINFO(Pelorin::RunnerEvent, Q_RELOCATABLE_TYPE);
