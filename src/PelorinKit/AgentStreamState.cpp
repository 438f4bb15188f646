/*
 * Each chunk becomes an edit of message.parts, chosen by the switch in apply(). Text and reasoning
 * run through openText, appendDelta and endText, which find their part through maps from chunk id
 * to part index. Tool calls have no such map: upsertTool and toolIndex search the parts by call
 * id, and m_partialInput gathers the input text between a start and its final input. StepStart
 * parts divide the message, and currentStepStart() bounds what a tool update may touch first and
 * what a step reset cuts away.
 */
#include "PelorinKit/AgentStreamState.h"

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

using StreamChunk = AgentChunk::Kind;
using StreamToolState = AgentToolPart::State;

} // namespace

// A continued message keeps its parts, so results for its earlier tool calls still find them
// through toolIndex. The open-part maps start empty, so a text delta opens a new part even if its
// id was used in the earlier reply.
AgentStreamState::AgentStreamState(const std::optional<AgentMessage> &continuing, const QString &newId)
{
    if (continuing && continuing->role == AgentMessage::Role::Assistant) {
        message = *continuing;
        message.interruption.reset();
        message.errorText.reset();
    } else {
        message = AgentMessage(newId, AgentMessage::Role::Assistant);
    }
}

// Scans back to the newest StepStart and returns the index after it: parts of text, StepStart,
// tool give 2. When the marker is the last part the result equals parts.size(), so loops that
// start here do nothing.
qsizetype AgentStreamState::currentStepStart() const
{
    for (qsizetype index = message.parts.size() - 1; index >= 0; --index) {
        if (message.parts[index].kind() == AgentPart::Kind::StepStart)
            return index + 1;
    }
    // Without a marker the whole message counts as one step.
    return 0;
}

// Searches the current step first, so a call id that also occurs in an earlier step resolves to
// the current call.
std::optional<qsizetype> AgentStreamState::toolIndex(const Outside &toolCallId) const
{
    for (qsizetype index = currentStepStart(); index < message.parts.size(); ++index) {
        const AgentToolPart *tool = message.parts[index].toolPart();
        if (tool && tool->toolCallId == toolCallId)
            return index;
    }
    // An output or approval may belong to a call from an earlier step or from the continued
    // message; the newest match wins here.
    for (qsizetype index = message.parts.size() - 1; index >= 0; --index) {
        const AgentToolPart *tool = message.parts[index].toolPart();
        if (tool && tool->toolCallId == toolCallId)
            return index;
    }
    return std::nullopt;
}

// Absent and null values are skipped, so what an earlier chunk put in extras survives a later
// chunk that leaves it out. The flag `result` selects the metadata key, which keeps the metadata
// of a call and that of its result side by side.
void AgentStreamState::merge(const AgentJSON::Object &chunk, AgentJSON::Object &extras, bool result)
{
    for (const QString &key : { u"providerExecuted"_s, u"title"_s, u"toolMetadata"_s }) {
        const auto it = chunk.constFind(key);
        if (it != chunk.cend() && !it->isNull())
            extras.insert(key, *it);
    }
    const auto metadata = chunk.constFind(u"providerMetadata"_s);
    if (metadata != chunk.cend() && !metadata->isNull())
        extras.insert(result ? u"resultProviderMetadata"_s : u"callProviderMetadata"_s, *metadata);
}

// Unlike toolIndex, this looks in the current step only: an id that was used in an earlier step
// gets a new part, and the old part keeps its state. The callback runs last, after name and extras
// are set.
void AgentStreamState::upsertTool(const AgentChunk &chunk, const std::function<void(AgentToolPart &)> &update)
{
    for (qsizetype index = currentStepStart(); index < message.parts.size(); ++index) {
        AgentToolPart *tool = message.parts[index].toolPart();
        if (!tool || tool->toolCallId != chunk.id)
            continue;
        tool->toolName = chunk.toolName;
        merge(chunk.raw, tool->extras, false);
        update(*tool);
        return;
    }
    AgentToolPart tool;
    tool.toolCallId = chunk.id;
    tool.toolName = chunk.toolName;
    // Read only when the part is created; later chunks for the same call leave isDynamic as it is.
    const auto dynamic = chunk.raw.constFind(u"dynamic"_s);
    tool.isDynamic = dynamic != chunk.raw.cend() && dynamic->boolean() == true;
    merge(chunk.raw, tool.extras, false);
    update(tool);
    message.parts.append(AgentPart::tool(std::move(tool)));
}

// The index is taken after the append, so it is that of the new part. A reasoning part carries its
// id, while a text part's id lives only in the map. Opening an id again points the map at the
// newer part, which then receives the deltas.
void AgentStreamState::openText(
    AgentPart::Kind kind, const Outside &id, const std::optional<AgentJSON> &metadata)
{
    AgentTextPart part;
    part.isStreaming = true;
    part.providerMetadata = metadata;
    if (kind == AgentPart::Kind::Reasoning) {
        part.id = id;
        message.parts.append(AgentPart::reasoning(std::move(part)));
        m_activeReasoning.insert(id, message.parts.size() - 1);
    } else {
        message.parts.append(AgentPart::text(std::move(part)));
        m_activeText.insert(id, message.parts.size() - 1);
    }
}

// A delta whose id has no open part opens one without metadata, so its text is kept even when no
// start chunk came before it. This also applies to a delta that follows the end chunk of its id.
void AgentStreamState::appendDelta(AgentPart::Kind kind, const Outside &id, const QString &delta)
{
    QHash<Outside, qsizetype> &active = kind == AgentPart::Kind::Reasoning ? m_activeReasoning : m_activeText;
    auto open = active.constFind(id);
    if (open == active.cend()) {
        openText(kind, id, std::nullopt);
        // Looked up again because the earlier iterator is the end iterator and openText has since
        // changed the map.
        open = active.constFind(id);
    }
    AgentTextPart *part = message.parts[*open].textPart();
    if (!part)
        return;
    // Written on past the end of the published copies: publishing never copies the text.
    part->text.append(delta);
}

// An end for an id that is not open is ignored. Metadata from the start chunk stays unless the end
// chunk brings its own.
void AgentStreamState::endText(
    AgentPart::Kind kind, const Outside &id, const std::optional<AgentJSON> &metadata)
{
    QHash<Outside, qsizetype> &active = kind == AgentPart::Kind::Reasoning ? m_activeReasoning : m_activeText;
    const auto it = active.constFind(id);
    if (it == active.cend())
        return;
    // Copied before the erase, which invalidates the iterator.
    const qsizetype index = *it;
    active.erase(it);
    if (AgentTextPart *part = message.parts[index].textPart()) {
        part->isStreaming = false;
        if (metadata)
            part->providerMetadata = metadata;
    }
}

// A part whose type starts with "data-" and that has a string id replaces the newest part with the
// same type and id. Two parts of type "data-x" with id "1" thus leave one part, at the first one's
// position, with the second one's content. Parts of other types, or without an id, are appended
// each time.
void AgentStreamState::applyDataPart(const AgentJSON &object)
{
    const std::optional<AgentJSON> transient = object[u"transient"];
    if (transient && transient->boolean() == true)
        return;
    const std::optional<AgentJSON> type = object[u"type"];
    const std::optional<AgentJSON> id = object[u"id"];
    const std::optional<QString> typeText = type ? type->string() : std::nullopt;
    const std::optional<QString> idText = id ? id->string() : std::nullopt;
    if (typeText && idText && typeText->startsWith(u"data-"_s)) {
        // Covers the whole message, not just the current step. Replacing in place shifts no index,
        // so the open-part maps stay valid.
        for (qsizetype index = message.parts.size() - 1; index >= 0; --index) {
            const AgentJSON *json = message.parts[index].json();
            if (!json)
                continue;
            const std::optional<AgentJSON> otherType = (*json)[u"type"];
            const std::optional<AgentJSON> otherId = (*json)[u"id"];
            if (otherType && otherId && otherType->string() == typeText && otherId->string() == idText) {
                message.parts[index] = AgentPart::other(object);
                return;
            }
        }
    }
    message.parts.append(AgentPart::other(object));
}

// Chunks that refer to an existing call, such as outputs and approval requests, are dropped when
// toolIndex finds no part; the input start, available and error chunks create the part if needed.
std::optional<AgentToolPart> AgentStreamState::apply(const AgentChunk &chunk)
{
    switch (chunk.kind) {
    case StreamChunk::Start:
        // Without an id in the chunk, the one set by the constructor stays.
        if (chunk.text)
            message.id = *chunk.text;
        if (chunk.value)
            message.metadata = chunk.value;
        break;
    case StreamChunk::TextStart:
        openText(AgentPart::Kind::Text, chunk.id, chunk.value);
        break;
    case StreamChunk::TextDelta:
        appendDelta(AgentPart::Kind::Text, chunk.id, chunk.text.value_or(QString()));
        break;
    case StreamChunk::TextEnd:
        endText(AgentPart::Kind::Text, chunk.id, chunk.value);
        break;
    case StreamChunk::ReasoningStart:
        openText(AgentPart::Kind::Reasoning, chunk.id, chunk.value);
        break;
    case StreamChunk::ReasoningDelta:
        appendDelta(AgentPart::Kind::Reasoning, chunk.id, chunk.text.value_or(QString()));
        break;
    case StreamChunk::ReasoningEnd:
        endText(AgentPart::Kind::Reasoning, chunk.id, chunk.value);
        break;
    case StreamChunk::ToolInputStart:
        // Input deltas are accepted only while this entry exists; a repeated start empties the
        // text gathered so far.
        m_partialInput.insert(chunk.id, QString());
        upsertTool(chunk, [](AgentToolPart &tool) {
            tool.state = StreamToolState::InputStreaming;
            tool.input.reset();
        });
        break;
    case StreamChunk::ToolInputDelta: {
        const auto partial = m_partialInput.find(chunk.id);
        const std::optional<qsizetype> index = toolIndex(chunk.id);
        if (partial == m_partialInput.end() || !index)
            break;
        *partial += chunk.text.value_or(QString());
        AgentToolPart &tool = *message.parts[*index].toolPart();
        tool.rawInput = *partial;
        // The whole text gathered so far is parsed anew on each delta. When parsing yields
        // nothing, the last input that did parse stays in place.
        if (std::optional<AgentJSON> parsed = AgentJSON::parse(partial->toUtf8()))
            tool.input = std::move(parsed);
        break;
    }
    case StreamChunk::ToolInputAvailable:
        // With the entry gone, a late input delta for this call is dropped instead of overwriting
        // the final input.
        m_partialInput.remove(chunk.id);
        upsertTool(chunk, [&chunk](AgentToolPart &tool) {
            tool.state = StreamToolState::InputAvailable;
            tool.input = chunk.value;
            tool.rawInput.reset();
        });
        break;
    case StreamChunk::ToolInputError:
        m_partialInput.remove(chunk.id);
        upsertTool(chunk, [&chunk](AgentToolPart &tool) {
            tool.state = StreamToolState::OutputError;
            // If the chunk has no input, the one parsed from the deltas remains beside the error.
            if (chunk.value)
                tool.input = chunk.value;
            tool.errorText = chunk.errorText;
            tool.rawInput.reset();
        });
        break;
    case StreamChunk::ToolApprovalRequest: {
        const std::optional<qsizetype> index = toolIndex(chunk.id);
        if (!index)
            break;
        AgentToolPart &tool = *message.parts[*index].toolPart();
        tool.state = StreamToolState::ApprovalRequested;
        AgentToolPart::Approval approval;
        approval.id = chunk.approvalId;
        const auto automatic = chunk.raw.constFind(u"isAutomatic"_s);
        approval.isAutomatic = automatic != chunk.raw.cend() && automatic->boolean() == true;
        const std::pair<QString, QString> kept[] = {
            { u"approvalDescriptor"_s, u"descriptor"_s },
            { u"reason"_s, u"requestReason"_s },
            { u"signature"_s, u"signature"_s },
            { u"inputSchemaInput"_s, u"inputSchemaInput"_s },
        };
        // Unlike in merge, a null value is copied too. The request's `reason` is stored as
        // `requestReason`, and `approvalDescriptor` as `descriptor`.
        for (const auto &[from, to] : kept) {
            const auto it = chunk.raw.constFind(from);
            if (it != chunk.raw.cend())
                approval.extras.insert(to, *it);
        }
        tool.approval = std::move(approval);
        break;
    }
    case StreamChunk::ToolApprovalResponse:
        // Matched by approval id, not by tool call id, so toolIndex plays no part here.
        message.answerApproval(chunk.approvalId, chunk.approved, chunk.reason);
        break;
    case StreamChunk::ToolOutputAvailable: {
        const std::optional<qsizetype> index = toolIndex(chunk.id);
        if (!index)
            break;
        AgentToolPart &tool = *message.parts[*index].toolPart();
        tool.state = StreamToolState::OutputAvailable;
        tool.output = chunk.value;
        tool.errorText.reset();
        const auto preliminary = chunk.raw.constFind(u"preliminary"_s);
        tool.preliminary = preliminary != chunk.raw.cend() && preliminary->boolean() == true;
        merge(chunk.raw, tool.extras, true);
        // A preliminary output updates the message but is not returned, so the caller gets the
        // part only once the output is final.
        if (!tool.preliminary)
            return tool;
        break;
    }
    case StreamChunk::ToolOutputError: {
        const std::optional<qsizetype> index = toolIndex(chunk.id);
        if (!index)
            break;
        AgentToolPart &tool = *message.parts[*index].toolPart();
        tool.state = StreamToolState::OutputError;
        tool.errorText = chunk.errorText;
        merge(chunk.raw, tool.extras, true);
        break;
    }
    case StreamChunk::ToolOutputDenied:
        // The pointer needs no check, as toolIndex returns only indexes of tool parts.
        if (const std::optional<qsizetype> index = toolIndex(chunk.id))
            message.parts[*index].toolPart()->state = StreamToolState::OutputDenied;
        break;
    case StreamChunk::Part:
        if (chunk.value)
            applyDataPart(*chunk.value);
        break;
    case StreamChunk::Finish:
        finished = true;
        // A finish without metadata keeps what earlier chunks set.
        if (chunk.value)
            message.metadata = chunk.value;
        break;
    case StreamChunk::Abort:
        aborted = true;
        break;
    case StreamChunk::MessageMetadata:
        message.metadata = chunk.value;
        break;
    case StreamChunk::Error:
        // Kept on the state, not in message.errorText.
        errorText = chunk.errorText;
        break;
    case StreamChunk::StartStep:
        message.parts.append(AgentPart::stepStart());
        break;
    case StreamChunk::ResetStep:
        // The StepStart marker itself stays. With five parts and the marker at index 2, the cut
        // starts at 3 and removes two parts. The maps must be emptied with it, or they would hold
        // indexes past the end.
        message.parts.remove(currentStepStart(), message.parts.size() - currentStepStart());
        m_activeText.clear();
        m_activeReasoning.clear();
        m_partialInput.clear();
        break;
    // These change nothing; in particular, the end of a step leaves open text parts open.
    case StreamChunk::FinishStep:
    case StreamChunk::Done:
    case StreamChunk::Unknown:
        break;
    }
    return std::nullopt;
}

// Meant for a stream that stops before its end chunks arrive. Clearing the maps makes a second
// call do nothing, and a later delta would open a new part.
void AgentStreamState::closeOpenParts()
{
    for (const QHash<Outside, qsizetype> *active : { &m_activeText, &m_activeReasoning }) {
        for (const qsizetype index : *active) {
            if (AgentTextPart *part = message.parts[index].textPart())
                part->isStreaming = false;
        }
    }
    m_activeText.clear();
    m_activeReasoning.clear();
}

} // namespace Pelorin
