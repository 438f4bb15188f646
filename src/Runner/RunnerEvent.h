#pragma once
// One live event of the runner as the client sees it. Built by the event stream from the "event"
// member of each accepted frame; a value, shared by every consumer of that frame.
#include "Shared/JSONValue.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace Pelorin {

struct RunnerEvent
{
    // Made fresh for every decoded frame, never read from it: two deliveries of the same runner
    // event are two events.
    QUuid id;
    // The event's "type" (a number or boolean as its text); "unknown" when absent, null, an array
    // or an object.
    QString type;
    std::optional<QString> runId;     // "runId" when it is a scalar
    std::optional<QString> projectId; // "projectId" when it is a scalar
    QDateTime receivedAt;
    JSONValue payload;                // the whole "event" member, unchanged; may be a non-object

    // The payload's "status" when it is a scalar (true -> "true", 3 -> "3").
    std::optional<QString> status() const;

    // A run is finished when an event's status is one of these, matched exactly.
    static const QSet<QString> terminalStatuses;

    static RunnerEvent fromPayload(JSONValue payload, QDateTime receivedAt);
};

} // namespace Pelorin
