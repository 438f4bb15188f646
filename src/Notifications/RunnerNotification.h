#pragma once
// One notification the runner recorded (a workflow run that completed or failed, a finished beta
// test, a breached performance budget, or any other type), decoded strictly from one element of the
// runner's list, with the run it opens and the symbol that stands for its type. A plain value;
// equality takes every field. Only `read` changes after reading.
#include "AppModel/NotificationRoute.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONValue.h"
#include "Shared/NamedColor.h"
#include "Shared/Outside.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace Pelorin {

struct RunnerNotification
{
    Outside id; // identity
    Outside type { QStringLiteral("info") };
    Outside title { QStringLiteral("Notification") };
    Outside body;
    bool read = false;
    QDateTime createdAt;
    JSONValue metadata; // a JSON text in "metadata" is parsed; only "runId" and "kind" are read

    struct Symbol
    {
        QString name;
        NamedColor color;
        friend bool operator==(const Symbol &, const Symbol &) = default;
    };

    // The id (a non-empty string) and "createdAt" (seconds or milliseconds since 1970, or an ISO
    // text) are required; "type", "title", "body" and "read" may be left out ("info",
    // "Notification", empty, unread), never of another type. "metadata" given as a JSON text is
    // parsed.
    static RunnerNotification decode(JSONDecoder &decoder);
    std::optional<NotificationRoute> route() const;
    Symbol symbol() const;

    // Later first; equal times keep their order (a stable sort).
    static void sortNewestFirst(QList<RunnerNotification> &notifications);

    friend bool operator==(const RunnerNotification &, const RunnerNotification &) = default;
};

} // namespace Pelorin
