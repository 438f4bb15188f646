#include "RunnerEvent.h"

namespace Pelorin {

const QSet<QString> RunnerEvent::terminalStatuses = {
    QStringLiteral("completed"),
    QStringLiteral("failed"),
    QStringLiteral("stopped"),
};

std::optional<QString> RunnerEvent::status() const
{
    return payload["status"].string();
}

RunnerEvent RunnerEvent::fromPayload(JSONValue payload, QDateTime receivedAt)
{
    RunnerEvent event;
    event.id = QUuid::createUuid();
    event.type = payload["type"].string().value_or(QStringLiteral("unknown"));
    event.runId = payload["runId"].string();
    event.projectId = payload["projectId"].string();
    event.receivedAt = std::move(receivedAt);
    event.payload = std::move(payload);
    return event;
}

} // namespace Pelorin
