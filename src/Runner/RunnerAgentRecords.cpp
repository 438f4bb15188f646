#include "Runner/RunnerAgentRecords.h"

#include <QUuid>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

QString runnerAgentNewId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

RunnerConversation RunnerConversation::fromJSON(const JSONValue &value)
{
    RunnerConversation conversation;
    conversation.id
        = value.isObject() ? value["id"].string().value_or(runnerAgentNewId()) : runnerAgentNewId();
    conversation.title = value["title"].string().value_or(QString());
    conversation.createdAt = value["createdAt"].date();
    conversation.updatedAt = value["updatedAt"].date();
    return conversation;
}

QString RunnerConversation::displayTitle() const
{
    for (const QChar c : title) {
        if (c != u' ' && c != u'\t')
            return title;
    }
    return u"New conversation"_s;
}

RunnerAgentMessage RunnerAgentMessage::fromJSON(const JSONValue &value, const QDateTime &now)
{
    RunnerAgentMessage message;
    message.id = value.isObject() ? value["id"].string().value_or(runnerAgentNewId()) : runnerAgentNewId();
    const QString role = value["role"].string().value_or(QString());
    message.role = role == u"user" ? Role::User : role == u"tool_result" ? Role::ToolResult : Role::Assistant;
    message.content = value["content"].string().value_or(QString());
    const JSONValue call = value["toolCall"];
    if (call.isObject()) {
        if (const std::optional<QString> tool = call["tool"].string())
            message.toolCall = ToolCall { *tool, call["args"] };
    }
    const JSONValue result = value["toolResult"];
    if (result.isObject()) {
        if (const std::optional<QString> tool = result["tool"].string())
            message.toolResult = ToolResult { *tool, result["result"], result["error"].string() };
    }
    message.createdAt = value["createdAt"].date().value_or(now);
    return message;
}

RunnerAgentMessage RunnerAgentMessage::pending(const QString &text, const QDateTime &now)
{
    RunnerAgentMessage message;
    message.id = u"temp-"_s + runnerAgentNewId();
    message.role = Role::User;
    message.content = text;
    message.createdAt = now;
    message.isPending = true;
    return message;
}

} // namespace Pelorin
