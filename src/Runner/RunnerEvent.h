#pragma once
// One live event of the runner as the client sees it. Built by the event stream from the "event"
// member of each accepted frame. Immutable, and shared: a copy costs one reference count, so the
// stream hands the same decoded event to its recent list, the model and every subscriber.
#include "Shared/JSONValue.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QUuid>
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
    QUuid id() const { return d->id; }
    // The event's "type" (a number or boolean as its text); "unknown" when absent, null, an array
    // or an object.
    const QString &type() const { return d->type; }
    const std::optional<QString> &runId() const { return d->runId; } // "runId" when a scalar
    const std::optional<QString> &projectId() const { return d->projectId; } // "projectId" when a scalar
    QDateTime receivedAt() const { return d->receivedAt; }
    // The whole "event" member, unchanged; may be a non-object.
    const JSONValue &payload() const { return d->payload; }

    // The payload's "status" when it is a scalar (true -> "true", 3 -> "3").
    std::optional<QString> status() const;

    // A run is finished when an event's status is one of these, matched exactly.
    static const QSet<QString> terminalStatuses;

private:
    struct Data
    {
        QUuid id;
        QString type;
        std::optional<QString> runId;
        std::optional<QString> projectId;
        QDateTime receivedAt;
        JSONValue payload;
    };
    explicit RunnerEvent(std::shared_ptr<const Data> data)
        : d(std::move(data))
    { }
    std::shared_ptr<const Data> d;
};

} // namespace Pelorin

Q_DECLARE_TYPEINFO(Pelorin::RunnerEvent, Q_RELOCATABLE_TYPE);
