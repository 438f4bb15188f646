#pragma once
// The desktop agent's records as the runner sends them: a conversation and one message of it,
// decoded strictly: a member of the wrong type fails the record (and so its list). A conversation or a
// message that came without an id shows under a fresh id of ours, which no request sends: a
// conversation's requests then name no id and are refused unsent. Plain values; any thread.
#include "Shared/JSONDecoder.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"
#include "Shared/RowId.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace Pelorin {

// A message's tool call and a tool's result, as the runner sends them.
inline Outside runnerAgentTool(JSONDecoder &decoder)
{
    std::optional<Outside> tool = decoder.optional<Outside>("tool");
    if (!tool && !decoder.failed())
        decoder.fail(DecodingError::Kind::KeyNotFound, QStringLiteral("A tool without its name"));
    return tool.value_or(Outside());
}

struct RunnerAgentToolCall
{
    Outside tool;
    std::optional<JSONValue> args;

    // None without its tool's name in a text form.
    static RunnerAgentToolCall decode(JSONDecoder &decoder)
    {
        RunnerAgentToolCall out;
        out.tool = runnerAgentTool(decoder);
        out.args = decoder.optional<JSONValue>("args");
        return out;
    }
    friend bool operator==(const RunnerAgentToolCall &, const RunnerAgentToolCall &) = default;
};

struct RunnerAgentToolResult
{
    Outside tool;
    std::optional<JSONValue> result;
    std::optional<Outside> error;

    static RunnerAgentToolResult decode(JSONDecoder &decoder)
    {
        RunnerAgentToolResult out;
        out.tool = runnerAgentTool(decoder);
        out.result = decoder.optional<JSONValue>("result");
        out.error = decoder.optional<Outside>("error");
        return out;
    }
    friend bool operator==(const RunnerAgentToolResult &, const RunnerAgentToolResult &) = default;
};

struct RunnerConversation
{
    RowId id;
    Outside title;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    static RunnerConversation decode(JSONDecoder &decoder);
    QString identity() const { return id.wire(); }
    // "New conversation" for a title of only spaces and tabs; the title as stored otherwise.
    Outside displayTitle() const;

    friend bool operator==(const RunnerConversation &, const RunnerConversation &) = default;
};

struct RunnerAgentMessage
{
    enum class Role { User, Assistant, ToolResult };

    struct ToolCall
    {
        Outside tool;
        JSONValue args;
    };
    struct ToolResult
    {
        Outside tool;
        JSONValue result; // null when the runner sent none
        std::optional<Outside> error;
    };

    Outside id;
    Role role = Role::Assistant;
    Outside content;
    std::optional<ToolCall> toolCall;
    std::optional<ToolResult> toolResult;
    QDateTime createdAt;
    // The optimistic copy of a message being posted ("temp-" ids).
    bool isPending = false;

    // A message that carries no date is left with an invalid createdAt, for its reader to date.
    static RunnerAgentMessage decode(JSONDecoder &decoder);
    static RunnerAgentMessage pending(const QString &text, const QDateTime &now);

    // Identity, text and pending state only: a row redraws when one of them changes.
    friend bool operator==(const RunnerAgentMessage &a, const RunnerAgentMessage &b)
    {
        return a.id == b.id && a.content == b.content && a.isPending == b.isPending;
    }
};

} // namespace Pelorin
