#include "Runner/RunnerAgentRecords.h"

#include "Shared/JSONRecord.h"

#include <QUuid>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

QString runnerAgentNewId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

struct RunnerAgentToolCall
{
    Outside tool;
    std::optional<JSONValue> args;

    PELORIN_JSON_READ_RECORD(RunnerAgentToolCall)
    static constexpr FieldTable fields {
        field("tool", &RunnerAgentToolCall::tool),
        field("args", &RunnerAgentToolCall::args),
    };
};

struct RunnerAgentToolResult
{
    Outside tool;
    std::optional<JSONValue> result;
    std::optional<Outside> error;

    PELORIN_JSON_READ_RECORD(RunnerAgentToolResult)
    static constexpr FieldTable fields {
        field("tool", &RunnerAgentToolResult::tool),
        field("result", &RunnerAgentToolResult::result),
        field("error", &RunnerAgentToolResult::error),
    };
};

} // namespace

RunnerConversation RunnerConversation::decode(JSONDecoder &decoder)
{
    RunnerConversation conversation;
    decoder.readMember("id", conversation.id, Wire::RowIdForm {});
    conversation.title = decoder.optional<Outside>("title").value_or(Outside());
    conversation.createdAt = decoder.optional<QDateTime>("createdAt");
    conversation.updatedAt = decoder.optional<QDateTime>("updatedAt");
    return conversation;
}

Outside RunnerConversation::displayTitle() const
{
    for (const QChar c : title.wire()) {
        if (c != u' ' && c != u'\t')
            return title;
    }
    return Outside(u"New conversation"_s);
}

RunnerAgentMessage RunnerAgentMessage::decode(JSONDecoder &decoder)
{
    RunnerAgentMessage message;
    std::optional<Outside> id;
    decoder.readMember("id", id, Wire::Id {});
    message.id = id.value_or(Outside(runnerAgentNewId()));
    const QString role = decoder.optional<QString>("role").value_or(QString());
    message.role = role == u"user" ? Role::User : role == u"tool_result" ? Role::ToolResult : Role::Assistant;
    message.content = decoder.optional<Outside>("content").value_or(Outside());
    if (const auto call = decoder.optional<RunnerAgentToolCall>("toolCall"))
        message.toolCall = ToolCall { call->tool, call->args.value_or(JSONValue()) };
    if (const auto result = decoder.optional<RunnerAgentToolResult>("toolResult"))
        message.toolResult = ToolResult { result->tool, result->result.value_or(JSONValue()), result->error };
    if (const auto created = decoder.optional<QDateTime>("createdAt"))
        message.createdAt = *created;
    return message;
}

RunnerAgentMessage RunnerAgentMessage::pending(const QString &text, const QDateTime &now)
{
    RunnerAgentMessage message;
    message.id = Outside(u"temp-"_s + runnerAgentNewId());
    message.role = Role::User;
    message.content = Outside(text);
    message.createdAt = now;
    message.isPending = true;
    return message;
}

} // namespace Pelorin
