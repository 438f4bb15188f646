#pragma once
// The body of one agent turn, POST /api/agent: the chat's id, the request forms of the last
// messages, the page the user is on and the trigger. Only ever encoded. Any thread.
#include "PelorinKit/AgentJSON.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace Pelorin {

struct AgentRequest
{
    QString id;
    QList<AgentJSON> messages;
    QString pathname;
    QString trigger = QStringLiteral("submit-message");

    // {"id", "messages", "pathname", "trigger"} in that order, compact.
    QByteArray encoded() const;
};

namespace AgentChat {
// The most messages one request carries.
inline constexpr qsizetype maxMessages = 60;
} // namespace AgentChat

} // namespace Pelorin
