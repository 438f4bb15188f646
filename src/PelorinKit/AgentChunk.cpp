#include "PelorinKit/AgentChunk.h"

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

using ChunkKind = AgentChunk::Kind;

std::optional<QString> chunkText(const AgentJSON::Object &object, const QString &key)
{
    const auto it = object.constFind(key);
    if (it == object.cend())
        return std::nullopt;
    return it->string();
}

std::optional<AgentJSON> chunkValue(const AgentJSON::Object &object, const QString &key)
{
    const auto it = object.constFind(key);
    if (it == object.cend())
        return std::nullopt;
    return *it;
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
    const std::optional<AgentJSON> json = AgentJSON::parse(trimmed.toUtf8());
    const std::optional<AgentJSON::Object> object = json ? json->object() : std::nullopt;
    if (!object)
        return std::nullopt;
    const std::optional<QString> type = chunkText(*object, u"type"_s);
    if (!type)
        return std::nullopt;

    const std::optional<ChunkKind> known = chunkKindOf(*type);
    if (!known) {
        if (type->startsWith(u"data-"_s)) {
            if (!object->contains(u"data"_s))
                return std::nullopt;
            chunk.kind = Kind::Part;
            chunk.value = *json;
            return chunk;
        }
        chunk.kind = Kind::Unknown;
        chunk.text = *type;
        return chunk;
    }

    chunk.kind = *known;
    const auto required = [&](const QString &key, QString &into) {
        const std::optional<QString> text = chunkText(*object, key);
        if (text)
            into = *text;
        return text.has_value();
    };
    switch (chunk.kind) {
    case Kind::Start:
        chunk.text = chunkText(*object, u"messageId"_s);
        chunk.value = chunkValue(*object, u"messageMetadata"_s);
        return chunk;
    case Kind::TextStart:
    case Kind::TextEnd:
    case Kind::ReasoningStart:
    case Kind::ReasoningEnd:
        if (!required(u"id"_s, chunk.id))
            return std::nullopt;
        chunk.value = chunkValue(*object, u"providerMetadata"_s);
        return chunk;
    case Kind::TextDelta:
    case Kind::ReasoningDelta:
        chunk.text = chunkText(*object, u"delta"_s);
        if (!required(u"id"_s, chunk.id) || !chunk.text)
            return std::nullopt;
        return chunk;
    case Kind::ToolInputStart:
        if (!required(u"toolCallId"_s, chunk.id) || !required(u"toolName"_s, chunk.toolName))
            return std::nullopt;
        chunk.raw = *object;
        return chunk;
    case Kind::ToolInputDelta:
        chunk.text = chunkText(*object, u"inputTextDelta"_s);
        if (!required(u"toolCallId"_s, chunk.id) || !chunk.text)
            return std::nullopt;
        return chunk;
    case Kind::ToolInputAvailable:
        if (!required(u"toolCallId"_s, chunk.id) || !required(u"toolName"_s, chunk.toolName))
            return std::nullopt;
        chunk.value = chunkValue(*object, u"input"_s).value_or(AgentJSON(AgentJSON::Object()));
        chunk.raw = *object;
        return chunk;
    case Kind::ToolInputError:
        if (!required(u"toolCallId"_s, chunk.id) || !required(u"toolName"_s, chunk.toolName))
            return std::nullopt;
        chunk.value = chunkValue(*object, u"input"_s);
        chunk.text = chunkText(*object, u"errorText"_s).value_or(u"Invalid tool input"_s);
        chunk.raw = *object;
        return chunk;
    case Kind::ToolApprovalRequest:
        if (!required(u"approvalId"_s, chunk.approvalId) || !required(u"toolCallId"_s, chunk.id))
            return std::nullopt;
        chunk.raw = *object;
        return chunk;
    case Kind::ToolApprovalResponse: {
        const std::optional<AgentJSON> approved = chunkValue(*object, u"approved"_s);
        const std::optional<bool> answer = approved ? approved->boolean() : std::nullopt;
        if (!required(u"approvalId"_s, chunk.approvalId) || !answer)
            return std::nullopt;
        chunk.approved = *answer;
        chunk.reason = chunkText(*object, u"reason"_s);
        return chunk;
    }
    case Kind::ToolOutputAvailable:
        if (!required(u"toolCallId"_s, chunk.id))
            return std::nullopt;
        chunk.value = chunkValue(*object, u"output"_s).value_or(AgentJSON());
        chunk.raw = *object;
        return chunk;
    case Kind::ToolOutputError:
        if (!required(u"toolCallId"_s, chunk.id))
            return std::nullopt;
        chunk.text = chunkText(*object, u"errorText"_s).value_or(u"Tool failed"_s);
        chunk.raw = *object;
        return chunk;
    case Kind::ToolOutputDenied:
        if (!required(u"toolCallId"_s, chunk.id))
            return std::nullopt;
        return chunk;
    case Kind::Part:
        chunk.value = *json;
        return chunk;
    case Kind::Finish:
        chunk.reason = chunkText(*object, u"finishReason"_s);
        chunk.value = chunkValue(*object, u"messageMetadata"_s);
        return chunk;
    case Kind::Abort:
        chunk.reason = chunkText(*object, u"reason"_s);
        return chunk;
    case Kind::MessageMetadata:
        chunk.value = chunkValue(*object, u"messageMetadata"_s);
        if (!chunk.value)
            return std::nullopt;
        return chunk;
    case Kind::Error:
        chunk.text = chunkText(*object, u"errorText"_s).value_or(u"The agent hit an error."_s);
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
