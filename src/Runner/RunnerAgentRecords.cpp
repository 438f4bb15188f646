/*
 * Builds conversations and messages from decoded JSON and makes the local copy of a message about
 * to be posted. Members that may be absent get a fallback here, so the store needn't handle a
 * missing id, title or role.
 */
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

// A message's tool call or result: as the runner writes it, one that names no tool (or isn't an
// object) is none, and the message reads without it.
template<class T> std::optional<T> runnerAgentPart(JSONDecoder &decoder, const char *key)
{
    if (decoder.mode() != JSONDecoder::Mode::Runner)
        return decoder.optional<T>(key);
    // Taken first as a raw value and decoded on its own: a failure then stays in `part` and
    // doesn't fail the message's decoder.
    const std::optional<JSONValue> value = decoder.optional<JSONValue>(key);
    if (!value)
        return std::nullopt;
    auto part = JSONDecoder::decode<T>(*value, JSONDecoder::Mode::Runner);
    if (!part)
        return std::nullopt;
    return std::move(*part);
}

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
    // An empty title has no character to find and gets the default too; a line feed counts as
    // text.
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
    // A missing or unknown role reads as Assistant, so only an exact "user" shows as the user's
    // own.
    message.role = role == u"user" ? Role::User : role == u"tool_result" ? Role::ToolResult : Role::Assistant;
    message.content = decoder.optional<Outside>("content").value_or(Outside());
    // Absent args become a default JSONValue, so a held call has a value to show.
    if (const auto call = runnerAgentPart<RunnerAgentToolCall>(decoder, "toolCall"))
        message.toolCall = ToolCall { call->tool, call->args.value_or(JSONValue()) };
    if (const auto result = runnerAgentPart<RunnerAgentToolResult>(decoder, "toolResult"))
        message.toolResult = ToolResult { result->tool, result->result.value_or(JSONValue()), result->error };
    if (const auto created = decoder.optional<QDateTime>("createdAt"))
        message.createdAt = *created;
    return message;
}

RunnerAgentMessage RunnerAgentMessage::pending(const QString &text, const QDateTime &now)
{
    RunnerAgentMessage message;
    // Unique for each call, so send() can later remove exactly this copy, even when another
    // message has the same text.
    message.id = Outside(u"temp-"_s + runnerAgentNewId());
    message.role = Role::User;
    message.content = Outside(text);
    message.createdAt = now;
    message.isPending = true;
    return message;
}

} // namespace Pelorin
