#pragma once
// One chunk of the cloud agent's answer: the JSON object of one server-sent event's data, by its
// "type". parse() is pure and lenient in what it skips: a payload it cannot read gives nothing, an
// unknown type gives Unknown (the caller logs it), "[DONE]" gives Done. Any thread.
#include "PelorinKit/AgentJSON.h"
#include "Shared/Outside.h"

#include <QString>
#include <optional>

namespace Pelorin {

struct AgentChunk
{
    enum class Kind {
        Start,
        TextStart,
        TextDelta,
        TextEnd,
        ReasoningStart,
        ReasoningDelta,
        ReasoningEnd,
        ToolInputStart,
        ToolInputDelta,
        ToolInputAvailable,
        ToolInputError,
        ToolApprovalRequest,
        ToolApprovalResponse,
        ToolOutputAvailable,
        ToolOutputError,
        ToolOutputDenied,
        Part,
        Finish,
        Abort,
        MessageMetadata,
        Error,
        Unknown,
        StartStep,
        FinishStep,
        ResetStep,
        Done,
    };

    Kind kind = Kind::Done;
    // Text and reasoning chunks: the stream's part id; tool chunks: the tool call id.
    Outside id;
    // ToolInputStart, ToolInputAvailable, ToolInputError.
    Outside toolName;
    // ToolApprovalRequest, ToolApprovalResponse.
    Outside approvalId;
    // Deltas: the delta; Unknown: the type; Start: the message id. A delta is a piece of a stream
    // the message builds its text from, not a record's word, so it stays a QString.
    std::optional<QString> text;
    // Error, ToolInputError, ToolOutputError: the cloud's error text, or ours when it sent none.
    std::optional<Outside> errorText;
    // Start, Finish, MessageMetadata: message metadata; text and reasoning starts and ends: provider
    // metadata; ToolInputAvailable, ToolInputError: the input; ToolOutputAvailable: the output;
    // Part: the whole chunk object.
    std::optional<AgentJSON> value;
    // ToolApprovalResponse: the answer.
    bool approved = false;
    // Finish, Abort, ToolApprovalResponse.
    std::optional<Outside> reason;
    // Tool chunks but ToolInputDelta, ToolApprovalResponse and ToolOutputDenied: every member of the
    // chunk as received, "type" included.
    AgentJSON::Object raw;

    static std::optional<AgentChunk> parse(QStringView payload);

    friend bool operator==(const AgentChunk &, const AgentChunk &) = default;
};

} // namespace Pelorin
