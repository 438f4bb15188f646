/*
 * Turns one event payload into an AgentChunk, or into nothing when the text is not a JSON object
 * or lacks a member its type requires. parse() trims the payload, tests for the end marker, then
 * tries a fast path that scans flat, all-string delta objects in place without building a JSON
 * tree. What that path declines goes to the full JSON reader, where the type is looked up in a
 * table and a switch picks the members to keep. Both paths handle deltas, so a change to what a
 * delta requires belongs in both. No state is kept between calls.
 */
#include "PelorinKit/AgentChunk.h"

#include <array>

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

using ChunkKind = AgentChunk::Kind;

// Members are read straight from the parsed text: only the members a chunk keeps become AgentJSON.
std::optional<QString> chunkText(const JSONValue &object, std::string_view key)
{
    // A number under the key gives nothing rather than its digits, so a tool call id sent as 5 is
    // refused where "5" is accepted. An empty string still counts as text.
    const JSONValue value = object.member(key);
    if (!value.isString())
        return std::nullopt;
    return value.string();
}

std::optional<Outside> chunkOutside(const JSONValue &object, std::string_view key)
{
    // Same rule as chunkText(); the result is wrapped as Outside so that the chunk's fields keep
    // marking it as the cloud's word.
    std::optional<QString> text = chunkText(object, key);
    if (!text)
        return std::nullopt;
    return Outside(std::move(*text));
}

std::optional<AgentJSON> chunkValue(const JSONValue &object, QStringView key)
{
    // Presence is tested first, so an absent member stays nothing and the caller can choose its
    // own default; a present one is converted whatever its type.
    if (!object.contains(key))
        return std::nullopt;
    return AgentJSON::fromJSONValue(object[key]);
}

AgentJSON::Object chunkObject(const JSONValue &object)
{
    // The fallback covers a value that is not an object. parse() checks for an object before it
    // calls this, so there it only unwraps the optional.
    return AgentJSON::fromJSONValue(object).object().value_or(AgentJSON::Object());
}

// One row of the type table. Several types may share a kind, as "file" and "custom" both give
// Part, so a kind does not lead back to its type; a Part chunk keeps the whole object for that
// reason.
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
    // A linear scan over whole, case-sensitive matches: "text-start" is found, while "Text-start"
    // and "data-x" are not, and the caller decides what those become.
    for (const ChunkKindName &entry : chunkKindNames) {
        if (type == entry.type)
            return entry.kind;
    }
    return std::nullopt;
}

// The code of a \u escape's four hex digits; nothing when they are not that.
std::optional<char16_t> chunkHexCode(QStringView digits)
{
    // Each digit shifts the code by four bits: "00e9" runs through 0, 0, 14 and 14 * 16 + 9 = 233.
    // The length is not checked here, so callers must pass exactly four digits; a fifth would
    // overflow the 16 bits.
    char16_t code = 0;
    for (const QChar c : digits) {
        const char16_t d = c.unicode();
        const int value = d >= u'0' && d <= u'9' ? d - u'0'
            : d >= u'a' && d <= u'f'             ? d - u'a' + 10
            : d >= u'A' && d <= u'F'             ? d - u'A' + 10
                                                 : -1;
        if (value < 0)
            return std::nullopt;
        code = char16_t(code * 16 + value);
    }
    return code;
}

// One string member of a flat chunk, as it stands in the text between its quotes.
struct ChunkFlatString
{
    // A view into the text given to ChunkFlatObject::read(), not a copy: it is valid only as long
    // as that text is.
    QStringView raw;
    // Set when raw holds at least one backslash escape. Raw then differs from the member's real
    // value, so it must not be compared with a name directly.
    bool escaped = false;

    // Undoes the escapes without checking bounds or digits, because read() has already accepted
    // each of them. Calling it on a view that did not pass through read() could index past the
    // end.
    QString text() const
    {
        if (!escaped)
            return raw.toString();
        QString out;
        out.reserve(raw.size());
        for (qsizetype index = 0; index < raw.size(); ++index) {
            const QChar c = raw[index];
            if (c != u'\\') {
                out.append(c);
                continue;
            }
            const char16_t code = raw[++index].unicode();
            if (code == u'u') {
                // The index stands on the u, so the digits are the next four units. Adding 4
                // leaves it on the last digit, and the loop's own step moves past it.
                out.append(QChar(chunkHexCode(raw.sliced(index + 1, 4)).value_or(0)));
                index += 4;
                continue;
            }
            // b f n r t stand for control characters; " \ / for themselves.
            const qsizetype control = QStringView(u"bfnrt").indexOf(QChar(code));
            out.append(control >= 0 ? QChar(u"\b\f\n\r\t"[control]) : QChar(code));
        }
        return out;
    }
};

// A chunk object whose members are all strings, read straight from the event's text: the shape of
// every delta, the chunks that come by the thousand. Anything else (other values, escapes of
// surrogates or NUL, a lone surrogate, text after the object) is left to the full reader.
class ChunkFlatObject
{
public:
    // A single forward pass with one cursor, shared by the two lambdas below. Nothing is copied or
    // decoded; a refusal says only that the text is not flat, not that it is invalid JSON, since
    // the full reader still gets its turn.
    static std::optional<ChunkFlatObject> read(QStringView text)
    {
        ChunkFlatObject object;
        const char16_t *at = text.utf16();
        const char16_t *const end = at + text.size();
        const auto space = [&] {
            while (at < end && (*at == u' ' || *at == u'\t' || *at == u'\n' || *at == u'\r'))
                ++at;
        };
        // Reads one quoted string at the cursor and leaves the cursor after the closing quote.
        // After false the cursor may stand anywhere, which does no harm because both callers give
        // up at once.
        const auto string = [&](ChunkFlatString &out) {
            if (at == end || *at != u'"')
                return false;
            const char16_t *const start = ++at;
            while (at < end) {
                const char16_t c = *at;
                // The common case first: a plain character.
                if (c >= 0x20 && c != u'"' && c != u'\\' && !QChar::isSurrogate(c)) {
                    ++at;
                    continue;
                }
                if (c == u'"') {
                    out.raw = QStringView(start, at++);
                    return true;
                }
                if (c < 0x20 || QChar::isLowSurrogate(c))
                    return false;
                // A literal pair is stepped over as a whole; otherwise its low half would be met
                // alone on the next turn and refused.
                if (QChar::isHighSurrogate(c)) {
                    if (at + 1 == end || !QChar::isLowSurrogate(at[1]))
                        return false;
                    at += 2;
                    continue;
                }
                out.escaped = true;
                if (++at == end)
                    return false;
                if (*at == u'u') {
                    // The cursor is on the u, so four digits need at least five units before the
                    // end. Testing this first keeps the view below inside the text.
                    if (end - at <= 4)
                        return false;
                    const std::optional<char16_t> code = chunkHexCode(QStringView(at + 1, 4));
                    if (!code || *code == 0 || QChar::isSurrogate(*code))
                        return false;
                    at += 5;
                    continue;
                }
                if (!QStringView(u"\"\\/bfnrt").contains(QChar(*at)))
                    return false;
                ++at;
            }
            return false;
        };
        space();
        if (at == end || *at != u'{')
            return std::nullopt;
        ++at;
        while (true) {
            space();
            ChunkFlatString key;
            ChunkFlatString value;
            // Keys are later compared by their raw text, so an escaped key could hide a name that
            // find() looks for. An empty object also ends here, since "}" is no string, and so
            // does a trailing comma.
            if (!string(key) || key.escaped)
                return std::nullopt;
            space();
            if (at == end || *at != u':')
                return std::nullopt;
            ++at;
            space();
            if (!string(value))
                return std::nullopt;
            // Tested before the write, so a ninth member leaves the array untouched and sends the
            // text to the full reader. Repeated keys each take a slot.
            if (object.m_count == MaxMembers)
                return std::nullopt;
            object.m_members[object.m_count++] = { key.raw, value };
            space();
            if (at != end && *at == u',') {
                ++at;
                continue;
            }
            if (at != end && *at == u'}')
                break;
            return std::nullopt;
        }
        ++at;
        space();
        if (at != end)
            return std::nullopt;
        return object;
    }

    // The member's last value, as the full reader keeps repeated keys.
    const ChunkFlatString *find(QLatin1StringView key) const
    {
        // Walks backwards so that the last of several equal keys is met first: with "id":"a" and
        // then "id":"b" the result is "b".
        for (qsizetype index = m_count - 1; index >= 0; --index) {
            const QStringView name = m_members[index].first;
            if (name.size() == key.size()
                && std::equal(name.utf16(), name.utf16() + name.size(), key.data(),
                    [](char16_t a, char b) { return a == char16_t(uchar(b)); }))
                return &m_members[index].second;
        }
        return nullptr;
    }

private:
    // Deltas have three members; a chunk with many more is not one.
    static constexpr qsizetype MaxMembers = 8;
    // Fixed storage keeps the scan free of heap allocation. Only the first m_count entries have
    // been filled.
    std::array<std::pair<QStringView, ChunkFlatString>, MaxMembers> m_members;
    qsizetype m_count = 0;
};

// NotFlat means try the full reader; Invalid means a delta was recognised but lacks a member, so
// no further reading would help.
enum class ChunkFlatRead { NotFlat, Invalid, Read };

// A delta chunk read from a flat object; NotFlat leaves the text to the full reader.
ChunkFlatRead chunkFlatDelta(QStringView text, AgentChunk &chunk)
{
    const std::optional<ChunkFlatObject> object = ChunkFlatObject::read(text);
    const ChunkFlatString *type = object ? object->find("type"_L1) : nullptr;
    if (!type || type->escaped)
        return ChunkFlatRead::NotFlat;
    QLatin1StringView idKey;
    QLatin1StringView textKey;
    if (type->raw == "text-delta"_L1 || type->raw == "reasoning-delta"_L1) {
        chunk.kind = type->raw == "text-delta"_L1 ? ChunkKind::TextDelta : ChunkKind::ReasoningDelta;
        idKey = "id"_L1;
        textKey = "delta"_L1;
    } else if (type->raw == "tool-input-delta"_L1) {
        chunk.kind = ChunkKind::ToolInputDelta;
        idKey = "toolCallId"_L1;
        textKey = "inputTextDelta"_L1;
    } else {
        // The chunk has not been touched at this point, so parse() can go on filling the same one.
        return ChunkFlatRead::NotFlat;
    }
    const ChunkFlatString *id = object->find(idKey);
    const ChunkFlatString *delta = object->find(textKey);
    // Every member of a flat object is a string, so one not found here is really absent.
    // {"type":"text-delta","id":"a"} is therefore refused without a second parse, with the same
    // outcome the full reader would give.
    if (!id || !delta)
        return ChunkFlatRead::Invalid;
    // text() makes owned copies, so the chunk does not depend on the payload's lifetime.
    chunk.id = Outside(id->text());
    chunk.text = delta->text();
    return ChunkFlatRead::Read;
}

} // namespace

std::optional<AgentChunk> AgentChunk::parse(QStringView payload)
{
    const QStringView trimmed = payload.trimmed();
    AgentChunk chunk;
    // Must come before any JSON reading: the marker is an array-like text, not an object, and
    // would be refused below.
    if (trimmed == u"[DONE]") {
        chunk.kind = Kind::Done;
        return chunk;
    }
    switch (chunkFlatDelta(trimmed, chunk)) {
    case ChunkFlatRead::Read:
        return chunk;
    case ChunkFlatRead::Invalid:
        // The chunk's kind is already set here, but the half-filled chunk is dropped.
        return std::nullopt;
    case ChunkFlatRead::NotFlat:
        break;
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
        // The prefix alone decides, whatever follows it. Such a chunk must have a "data" member;
        // the whole object, type included, becomes the part's value.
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
    // Stores the member and reports whether it was there as text; on failure the target keeps its
    // old value. The cases below join calls with ||, so the first missing member ends the check.
    const auto required = [&](std::string_view key, Outside &into) {
        const std::optional<QString> text = chunkText(object, key);
        if (text)
            into = Outside(*text);
        return text.has_value();
    };
    switch (chunk.kind) {
    case Kind::Start:
        // Optional, unlike the ids below: a start without a message id is still a start.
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
        // Deltas that also carry a non-string member, or an escaped surrogate pair, are not flat
        // and arrive here.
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
        // An absent input becomes an empty object, so this kind always has a value; ToolInputError
        // below leaves it empty instead.
        chunk.value = chunkValue(object, u"input").value_or(AgentJSON(AgentJSON::Object()));
        chunk.raw = chunkObject(object);
        return chunk;
    case Kind::ToolInputError:
        if (!required("toolCallId", chunk.id) || !required("toolName", chunk.toolName))
            return std::nullopt;
        chunk.value = chunkValue(object, u"input");
        chunk.errorText = Outside(chunkText(object, "errorText").value_or(u"Invalid tool input"_s));
        chunk.raw = chunkObject(object);
        return chunk;
    case Kind::ToolApprovalRequest:
        if (!required("approvalId", chunk.approvalId) || !required("toolCallId", chunk.id))
            return std::nullopt;
        chunk.raw = chunkObject(object);
        return chunk;
    case Kind::ToolApprovalResponse: {
        const std::optional<AgentJSON> approved = chunkValue(object, u"approved");
        // Only a JSON boolean is an answer. The text "true" or a missing member refuses the chunk
        // rather than passing for a denial through the field's default of false.
        const std::optional<bool> answer = approved ? approved->boolean() : std::nullopt;
        if (!required("approvalId", chunk.approvalId) || !answer)
            return std::nullopt;
        chunk.approved = *answer;
        chunk.reason = chunkOutside(object, "reason");
        return chunk;
    }
    case Kind::ToolOutputAvailable:
        if (!required("toolCallId", chunk.id))
            return std::nullopt;
        // An absent output becomes JSON null, so a finished call always has a value.
        chunk.value = chunkValue(object, u"output").value_or(AgentJSON());
        chunk.raw = chunkObject(object);
        return chunk;
    case Kind::ToolOutputError:
        if (!required("toolCallId", chunk.id))
            return std::nullopt;
        chunk.errorText = Outside(chunkText(object, "errorText").value_or(u"Tool failed"_s));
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
        chunk.reason = chunkOutside(object, "finishReason");
        chunk.value = chunkValue(object, u"messageMetadata");
        return chunk;
    case Kind::Abort:
        chunk.reason = chunkOutside(object, "reason");
        return chunk;
    case Kind::MessageMetadata:
        chunk.value = chunkValue(object, u"messageMetadata");
        // Metadata is the whole content of this kind, so its absence refuses the chunk, while
        // Start and Finish go on without it.
        if (!chunk.value)
            return std::nullopt;
        return chunk;
    case Kind::Error:
        chunk.errorText = Outside(chunkText(object, "errorText").value_or(u"The agent hit an error."_s));
        return chunk;
    // The step kinds carry nothing but their kind. Unknown and Done are listed to complete the
    // switch; the table yields neither.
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
