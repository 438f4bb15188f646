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

    // The id (a string, or a number or boolean as its text) is required; "type", "title", "body" and
    // "read" may be left out ("info", "Notification", empty, unread). "createdAt" is epoch seconds or
    // milliseconds or an ISO text, left invalid when there is no date in it (fromRunner() dates it).
    // "metadata" given as a JSON text is parsed.
    static RunnerNotification decode(JSONDecoder &decoder);
    // decode() as the runner writes, an undated notification dated `readAt`; nothing when `json` isn't one.
    static std::optional<RunnerNotification> fromRunner(const JSONValue &json, const QDateTime &readAt);
    void dateIfUndated(const QDateTime &readAt);
    std::optional<NotificationRoute> route() const;
    Symbol symbol() const;

    // Later first; equal times keep their order (a stable sort).
    static void sortNewestFirst(QList<RunnerNotification> &notifications);

    friend bool operator==(const RunnerNotification &, const RunnerNotification &) = default;
};

} // namespace Pelorin
