#pragma once
// The desktop agent's records as the runner sends them: a conversation and one message of it. Read
// leniently: a missing or unusable key takes its default, a value that is no object gives a record
// of defaults with a fresh id. Plain values; any thread.
#include "Shared/JSONValue.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace Pelorin {

struct RunnerConversation
{
    QString id;
    QString title;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    static RunnerConversation fromJSON(const JSONValue &value);
    // "New conversation" for a title of only spaces and tabs; the title as stored otherwise.
    QString displayTitle() const;

    friend bool operator==(const RunnerConversation &, const RunnerConversation &) = default;
};

struct RunnerAgentMessage
{
    enum class Role { User, Assistant, ToolResult };

    struct ToolCall
    {
        QString tool;
        JSONValue args;
    };
    struct ToolResult
    {
        QString tool;
        JSONValue result; // null when the runner sent none
        std::optional<QString> error;
    };

    QString id;
    Role role = Role::Assistant;
    QString content;
    std::optional<ToolCall> toolCall;
    std::optional<ToolResult> toolResult;
    QDateTime createdAt;
    // The optimistic copy of a message being posted ("temp-" ids).
    bool isPending = false;

    // `now` is the date of a message that carries none.
    static RunnerAgentMessage fromJSON(const JSONValue &value, const QDateTime &now);
    static RunnerAgentMessage pending(const QString &text, const QDateTime &now);

    // Identity, text and pending state only: a row redraws when one of them changes.
    friend bool operator==(const RunnerAgentMessage &a, const RunnerAgentMessage &b)
    {
        return a.id == b.id && a.content == b.content && a.isPending == b.isPending;
    }
};

} // namespace Pelorin
