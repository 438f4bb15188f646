#include "PelorinKit/AgentChunk.h"

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

using ChunkKind = AgentChunk::Kind;

// Members are read straight from the parsed text: only the members a chunk keeps become AgentJSON.
std::optional<QString> chunkText(const JSONValue &object, std::string_view key)
{
    const JSONValue value = object.member(key);
    if (!value.isString())
        return std::nullopt;
    return value.string();
}

std::optional<AgentJSON> chunkValue(const JSONValue &object, QStringView key)
{
    if (!object.contains(key))
        return std::nullopt;
    return AgentJSON::fromJSONValue(object[key]);
}

AgentJSON::Object chunkObject(const JSONValue &object)
{
    return AgentJSON::fromJSONValue(object).object().value_or(AgentJSON::Object());
}

struct ChunkKindName
{
    QLatin1StringView type;
    ChunkKind kind;
};

// The exact types; "data-…" and unknown types are sorted out after these.
constexpr ChunkKindName chunkKindNames[] = {
    { "start"_L1, ChunkKind::Start },
    { "text-start"_L1, ChunkKind::TextStart },
    { "text-delta"_L1, ChunkKind::TextDelta },
    { "text-end"_L1, ChunkKind::TextEnd },
    { "reasoning-start"_L1, ChunkKind::ReasoningStart },
    { "reasoning-delta"_L1, ChunkKind::ReasoningDelta },
    { "reasoning-end"_L1, ChunkKind::ReasoningEnd },
    { "tool-input-start"_L1, ChunkKind::ToolInputStart },
    { "tool-input-delta"_L1, ChunkKind::ToolInputDelta },
    { "tool-input-available"_L1, ChunkKind::ToolInputAvailable },
    { "tool-input-error"_L1, ChunkKind::ToolInputError },
    { "tool-approval-request"_L1, ChunkKind::ToolApprovalRequest },
    { "tool-approval-response"_L1, ChunkKind::ToolApprovalResponse },
    { "tool-output-available"_L1, ChunkKind::ToolOutputAvailable },
    { "tool-output-error"_L1, ChunkKind::ToolOutputError },
    { "tool-output-denied"_L1, ChunkKind::ToolOutputDenied },
    { "source-url"_L1, ChunkKind::Part },
    { "source-document"_L1, ChunkKind::Part },
    { "file"_L1, ChunkKind::Part },
    { "reasoning-file"_L1, ChunkKind::Part },
    { "custom"_L1, ChunkKind::Part },
    { "steering-message"_L1, ChunkKind::Part },
    { "start-step"_L1, ChunkKind::StartStep },
    { "finish-step"_L1, ChunkKind::FinishStep },
    { "reset-step"_L1, ChunkKind::ResetStep },
    { "finish"_L1, ChunkKind::Finish },
    { "abort"_L1, ChunkKind::Abort },
    { "message-metadata"_L1, ChunkKind::MessageMetadata },
    { "error"_L1, ChunkKind::Error },
};

std::optional<ChunkKind> chunkKindOf(const QString &type)
{
    for (const ChunkKindName &entry : chunkKindNames) {
        if (type == entry.type)
            return entry.kind;
    }
    return std::nullopt;
}

} // namespace

std::optional<AgentChunk> AgentChunk::parse(QStringView payload)
{
    const QStringView trimmed = payload.trimmed();
    AgentChunk chunk;
    if (trimmed == u"[DONE]") {
        chunk.kind = Kind::Done;
        return chunk;
    }
    const std::optional<JSONValue> json = JSONValue::parse(trimmed.toUtf8());
    if (!json || !json->isObject())
        return std::nullopt;
    const JSONValue &object = *json;
    const std::optional<QString> type = chunkText(object, "type");
    if (!type)
        return std::nullopt;

    const std::optional<ChunkKind> known = chunkKindOf(*type);
    if (!known) {
        if (type->startsWith(u"data-"_s)) {
            if (!object.contains(u"data"))
                return std::nullopt;
            chunk.kind = Kind::Part;
            chunk.value = AgentJSON::fromJSONValue(object);
            return chunk;
        }
        chunk.kind = Kind::Unknown;
        chunk.text = *type;
        return chunk;
    }

    chunk.kind = *known;
    const auto required = [&](std::string_view key, QString &into) {
        const std::optional<QString> text = chunkText(object, key);
        if (text)
            into = *text;
        return text.has_value();
    };
    switch (chunk.kind) {
    case Kind::Start:
        chunk.text = chunkText(object, "messageId");
        chunk.value = chunkValue(object, u"messageMetadata");
        return chunk;
    case Kind::TextStart:
    case Kind::TextEnd:
    case Kind::ReasoningStart:
    case Kind::ReasoningEnd:
        if (!required("id", chunk.id))
            return std::nullopt;
        chunk.value = chunkValue(object, u"providerMetadata");
        return chunk;
    case Kind::TextDelta:
    case Kind::ReasoningDelta:
        chunk.text = chunkText(object, "delta");
        if (!required("id", chunk.id) || !chunk.text)
            return std::nullopt;
        return chunk;
    case Kind::ToolInputStart:
        if (!required("toolCallId", chunk.id) || !required("toolName", chunk.toolName))
            return std::nullopt;
        chunk.raw = chunkObject(object);
        return chunk;
    case Kind::ToolInputDelta:
        chunk.text = chunkText(object, "inputTextDelta");
        if (!required("toolCallId", chunk.id) || !chunk.text)
            return std::nullopt;
        return chunk;
    case Kind::ToolInputAvailable:
        if (!required("toolCallId", chunk.id) || !required("toolName", chunk.toolName))
            return std::nullopt;
        chunk.value = chunkValue(object, u"input").value_or(AgentJSON(AgentJSON::Object()));
        chunk.raw = chunkObject(object);
        return chunk;
    case Kind::ToolInputError:
        if (!required("toolCallId", chunk.id) || !required("toolName", chunk.toolName))
            return std::nullopt;
        chunk.value = chunkValue(object, u"input");
        chunk.text = chunkText(object, "errorText").value_or(u"Invalid tool input"_s);
        chunk.raw = chunkObject(object);
        return chunk;
    case Kind::ToolApprovalRequest:
        if (!required("approvalId", chunk.approvalId) || !required("toolCallId", chunk.id))
            return std::nullopt;
        chunk.raw = chunkObject(object);
        return chunk;
    case Kind::ToolApprovalResponse: {
        const std::optional<AgentJSON> approved = chunkValue(object, u"approved");
        const std::optional<bool> answer = approved ? approved->boolean() : std::nullopt;
        if (!required("approvalId", chunk.approvalId) || !answer)
            return std::nullopt;
        chunk.approved = *answer;
        chunk.reason = chunkText(object, "reason");
        return chunk;
    }
    case Kind::ToolOutputAvailable:
        if (!required("toolCallId", chunk.id))
            return std::nullopt;
        chunk.value = chunkValue(object, u"output").value_or(AgentJSON());
        chunk.raw = chunkObject(object);
        return chunk;
    case Kind::ToolOutputError:
        if (!required("toolCallId", chunk.id))
            return std::nullopt;
        chunk.text = chunkText(object, "errorText").value_or(u"Tool failed"_s);
        chunk.raw = chunkObject(object);
        return chunk;
    case Kind::ToolOutputDenied:
        if (!required("toolCallId", chunk.id))
            return std::nullopt;
        return chunk;
    case Kind::Part:
        chunk.value = AgentJSON::fromJSONValue(object);
        return chunk;
    case Kind::Finish:
        chunk.reason = chunkText(object, "finishReason");
        chunk.value = chunkValue(object, u"messageMetadata");
        return chunk;
    case Kind::Abort:
        chunk.reason = chunkText(object, "reason");
        return chunk;
    case Kind::MessageMetadata:
        chunk.value = chunkValue(object, u"messageMetadata");
        if (!chunk.value)
            return std::nullopt;
        return chunk;
    case Kind::Error:
        chunk.text = chunkText(object, "errorText").value_or(u"The agent hit an error."_s);
        return chunk;
    case Kind::StartStep:
    case Kind::FinishStep:
    case Kind::ResetStep:
    case Kind::Unknown:
    case Kind::Done:
        return chunk;
    }
    return chunk;
}

} // namespace Pelorin
