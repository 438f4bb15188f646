#pragma once
// One message of the cloud agent chat: ordered parts of text, reasoning, tool calls with their whole
// life (input, approval, output or error), data parts passed through untouched and step markers.
// Plain values that compare by every field. The stream state builds the assistant's message; apart
// from that a stored message changes only through answerApproval() and the chat store's marks.
// Any thread.
#include "PelorinKit/AgentJSON.h"
#include "PelorinKit/AgentText.h"
#include "Shared/Outside.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace Pelorin {

struct AgentTextPart
{
    // A reasoning part's stream id; text parts never carry one.
    std::optional<Outside> id;
    AgentText text;
    // From its start chunk until its end chunk, or until the stream state closes it.
    bool isStreaming = false;
    std::optional<AgentJSON> providerMetadata;

    friend bool operator==(const AgentTextPart &, const AgentTextPart &) = default;
};

struct AgentToolPart
{
    enum class State {
        InputStreaming,
        InputAvailable,
        ApprovalRequested,
        ApprovalResponded,
        OutputAvailable,
        OutputError,
        OutputDenied,
    };
    static QString rawValue(State state);
    static std::optional<State> stateFromRawValue(QStringView text);

    struct Approval
    {
        Outside id;
        std::optional<bool> approved;
        std::optional<Outside> reason;
        // The cloud decided it; the user is not asked.
        bool isAutomatic = false;
        // descriptor, requestReason, signature, inputSchemaInput: sent back unchanged.
        AgentJSON::Object extras;

        friend bool operator==(const Approval &, const Approval &) = default;
    };

    Outside toolCallId;
    Outside toolName;
    bool isDynamic = false;
    State state = State::InputStreaming;
    std::optional<AgentJSON> input;
    // The argument text streamed so far; cleared by the complete input or an input error.
    std::optional<QString> rawInput;
    std::optional<AgentJSON> output;
    std::optional<Outside> errorText;
    bool preliminary = false;
    std::optional<Approval> approval;
    // Left unanswered while the user wrote again.
    bool superseded = false;
    // providerExecuted, title, toolMetadata, callProviderMetadata, resultProviderMetadata.
    AgentJSON::Object extras;

    bool needsUserApproval() const;
    bool isRunning() const;
    bool isDenied() const { return state == State::OutputDenied; }
    bool isFailed() const;
    // Our label of the tool; nothing for a tool the table does not name.
    std::optional<QString> knownLabel() const;
    // Our label, or the tool's own name as a row shows it: one line, bounded.
    QString label() const;
    // What the call was about, in one line ("signups · 7d · #42"); nothing without such members.
    std::optional<QString> detail() const;

    // The request form of the call; nothing when it is not to be sent.
    std::optional<AgentJSON> wireJSON() const;
    // The approval's request form, with or without the answer; nothing without an approval.
    std::optional<AgentJSON::Object> approvalJSON(bool includeDecision) const;

    friend bool operator==(const AgentToolPart &, const AgentToolPart &) = default;
};

struct AgentStepStart
{
    friend bool operator==(const AgentStepStart &, const AgentStepStart &) = default;
};

// One part of a message; `Other` is a part the chat does not interpret, kept as its JSON object.
class AgentPart
{
public:
    enum class Kind { Text, Reasoning, Tool, Other, StepStart };

    static AgentPart text(AgentTextPart part) { return AgentPart(Kind::Text, std::move(part)); }
    static AgentPart reasoning(AgentTextPart part) { return AgentPart(Kind::Reasoning, std::move(part)); }
    static AgentPart tool(AgentToolPart part) { return AgentPart(Kind::Tool, std::move(part)); }
    static AgentPart other(AgentJSON json) { return AgentPart(Kind::Other, std::move(json)); }
    static AgentPart stepStart() { return AgentPart(Kind::StepStart, AgentStepStart {}); }

    Kind kind() const noexcept { return m_kind; }
    // Text and reasoning.
    const AgentTextPart *textPart() const { return std::get_if<AgentTextPart>(&m_value); }
    AgentTextPart *textPart() { return std::get_if<AgentTextPart>(&m_value); }
    const AgentToolPart *toolPart() const { return std::get_if<AgentToolPart>(&m_value); }
    AgentToolPart *toolPart() { return std::get_if<AgentToolPart>(&m_value); }
    const AgentJSON *json() const { return std::get_if<AgentJSON>(&m_value); }

    friend bool operator==(const AgentPart &, const AgentPart &) = default;

private:
    using Value = std::variant<AgentTextPart, AgentToolPart, AgentJSON, AgentStepStart>;
    AgentPart(Kind kind, Value value)
        : m_kind(kind)
        , m_value(std::move(value))
    { }

    Kind m_kind;
    Value m_value;
};

struct AgentMessage
{
    enum class Role { User, Assistant };
    // Why a reply ended early; shown, never sent.
    enum class Interruption { Stopped, ConnectionLost };

    QString id;
    Role role = Role::Assistant;
    QList<AgentPart> parts;
    std::optional<AgentJSON> metadata;
    std::optional<Interruption> interruption;
    // The error the cloud ended the reply with: its note shows it, in place of the interruption's
    // words, for as long as the reply is there. Shown, never sent.
    std::optional<Outside> errorText;

    AgentMessage() = default;
    AgentMessage(QString id, Role role, QList<AgentPart> parts = {})
        : id(std::move(id))
        , role(role)
        , parts(std::move(parts))
    { }

    // The text parts joined by a blank line.
    QString text() const;
    // A non-empty text part or any tool part.
    bool hasVisibleContent() const;
    // Answers the latest tool part carrying that approval; a given reason replaces the stored one.
    void answerApproval(const Outside &approvalId, bool approved, const std::optional<Outside> &reason);

    // The request form of the message; nothing when it is not to be sent.
    std::optional<AgentJSON> wireJSON() const;

    friend bool operator==(const AgentMessage &, const AgentMessage &) = default;
};

namespace AgentChat {
// The label shown for a call of each tool.
const QHash<QString, QString> &toolLabels();
} // namespace AgentChat

} // namespace Pelorin
