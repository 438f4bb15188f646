#pragma once
// One live event of the runner as the client sees it. Built by the event stream from the "event"
// member of each accepted frame. Immutable, and shared: a copy costs one reference count, so the
// stream hands the same decoded event to its recent list, the model and every subscriber.
//
// Only the type is read when the event is built (the stream itself needs it); the run and project
// ids are read from the payload the first time someone asks, then kept.
#include "Shared/JSONValue.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QUuid>
#include <memory>
#include <mutex>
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
    const QString &type() const { return d->type; }
    const std::optional<QString> &runId() const; // "runId" when a scalar
    const std::optional<QString> &projectId() const; // "projectId" when a scalar
    QDateTime receivedAt() const { return d->receivedAt; }
    // The whole "event" member, unchanged; may be a non-object.
    const JSONValue &payload() const { return d->payload; }

    // The payload's "status" when it is a scalar (true -> "true", 3 -> "3").
    std::optional<QString> status() const;

    // A run is finished when an event's status is one of these, matched exactly.
    static const QSet<QString> terminalStatuses;

private:
    // A member of the payload read on first use. Events may be read from any thread.
    struct LazyText
    {
        std::once_flag once;
        std::optional<QString> value;
    };
    struct Data
    {
        Data(quint64 serial, QString type, QDateTime receivedAt, JSONValue payload)
            : serial(serial)
            , type(std::move(type))
            , receivedAt(std::move(receivedAt))
            , payload(std::move(payload))
        { }
        quint64 serial; // 0 for the empty event; the id is made from it when asked
        QString type;
        QDateTime receivedAt;
        JSONValue payload;
        mutable LazyText runId;
        mutable LazyText projectId;
    };
    explicit RunnerEvent(std::shared_ptr<const Data> data)
        : d(std::move(data))
    { }
    const std::optional<QString> &member(LazyText &field, const char *key) const;
    std::shared_ptr<const Data> d;
};

} // namespace Pelorin

Q_DECLARE_TYPEINFO(Pelorin::RunnerEvent, Q_RELOCATABLE_TYPE);
