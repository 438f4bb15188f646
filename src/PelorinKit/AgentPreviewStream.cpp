// The canned answers of the preview stream, in the agent stream's own wire format.
#include "PelorinKit/AgentChat.h"

using namespace Qt::StringLiterals;

namespace Pelorin {

namespace {

using PreviewObject = AgentJSON::Object;

AgentJSON previewText(const QString &text)
{
    return AgentJSON(text);
}

// Appends one server-sent event as two lines: the "data: " line and the empty line that ends the
// event. The type is inserted last, so it wins over a "type" among the members.
void previewEvent(QStringList &lines, const QString &type, PreviewObject members = {})
{
    members.insert(u"type"_s, previewText(type));
    const std::optional<QByteArray> json = AgentJSON(members).toJSONValue().serialize();
    lines.append(u"data: "_s + (json ? QString::fromUtf8(*json) : u"{}"_s));
    lines.append(QString());
}

// Streams the text as a start, one delta per word and an end, all under the same id so that the
// deltas can be joined again.
void previewTextEvents(QStringList &lines, const QString &text, const QString &id)
{
    previewEvent(lines, u"text-start"_s, { { u"id"_s, previewText(id) } });
    const QStringList pieces = text.split(u' ');
    for (qsizetype index = 0; index < pieces.size(); ++index) {
        // split() removes the spaces, so each piece but the last gets its own back: "left it as"
        // becomes "left ", "it " and "as". Line breaks stay inside the pieces, and the joined
        // deltas equal the original text.
        const QString delta = index + 1 < pieces.size() ? pieces[index] + u' ' : pieces[index];
        previewEvent(
            lines, u"text-delta"_s, { { u"id"_s, previewText(id) }, { u"delta"_s, previewText(delta) } });
    }
    previewEvent(lines, u"text-end"_s, { { u"id"_s, previewText(id) } });
}

const QString previewOverviewText = u"Traffic looks **healthy** over the last 24h.\n\n"
                                    u"- Requests: **128.4k** (+6.2% vs previous day)\n"
                                    u"- Error rate: **0.42%**, p95 latency **312 ms**\n"
                                    u"- Busiest app: `Storefront`\n\n"
                                    u"Want me to dig into the [top errors](/errors)?"_s;

// The last part of the last message in state approval-responded, when it has a string call id.
std::optional<AgentJSON> previewAnsweredPart(const std::optional<AgentJSON> &last)
{
    if (!last)
        return std::nullopt;
    // An answer to an approval lives in the assistant's message; when the last message is the
    // user's, the turn is a new question.
    const std::optional<AgentJSON> role = (*last)[u"role"];
    if (!role || role->string() != u"assistant"_s)
        return std::nullopt;
    const std::optional<AgentJSON> parts = (*last)[u"parts"];
    const std::optional<AgentJSON::Array> array = parts ? parts->array() : std::nullopt;
    if (!array)
        return std::nullopt;
    // Searching from the end finds the latest answer. If that part has no string call id the
    // search stops there and does not fall back to an older answer, which would be reported a
    // second time.
    for (qsizetype index = array->size() - 1; index >= 0; --index) {
        const AgentJSON &part = array->at(index);
        const std::optional<AgentJSON> state = part[u"state"];
        if (!part.object() || !state || state->string() != u"approval-responded"_s)
            continue;
        const std::optional<AgentJSON> callId = part[u"toolCallId"];
        if (callId && callId->string())
            return part;
        return std::nullopt;
    }
    return std::nullopt;
}

// Joins the string "text" members of the message and lowercases them, so that "Resolve" matches
// the keyword too. Without a message or parts the result is empty, which leads to the traffic
// overview.
QString previewRequestText(const std::optional<AgentJSON> &last)
{
    if (!last)
        return {};
    const std::optional<AgentJSON> parts = (*last)[u"parts"];
    const std::optional<AgentJSON::Array> array = parts ? parts->array() : std::nullopt;
    QStringList texts;
    for (const AgentJSON &part : array.value_or(AgentJSON::Array())) {
        const std::optional<AgentJSON> text = part[u"text"];
        if (text && text->string())
            texts.append(*text->string());
    }
    return texts.join(u' ').toLower();
}

void previewAnswered(QStringList &lines, const AgentJSON &part)
{
    // Relies on previewAnsweredPart() having checked that the call id is there.
    const AgentJSON callId = *part[u"toolCallId"];
    const std::optional<AgentJSON> approval = part[u"approval"];
    const std::optional<AgentJSON> approved = approval ? (*approval)[u"approved"] : std::nullopt;
    previewEvent(lines, u"start-step"_s);
    // Only an explicit true runs the call; a missing approval or decision is treated as a refusal.
    if (approved && approved->boolean() == true) {
        const AgentJSON input = part[u"input"].value_or(AgentJSON());
        const std::optional<AgentJSON> id = input[u"id"];
        const std::optional<AgentJSON> status = input[u"status"];
        // Echoes the id and status of the approved input. The fallbacks, 42 and "resolved", are
        // the values previewApprovalRequested() proposes.
        const PreviewObject output {
            { u"id"_s, id.value_or(AgentJSON(42.0)) },
            { u"status"_s, status.value_or(previewText(u"resolved"_s)) },
        };
        previewEvent(lines, u"tool-output-available"_s,
            { { u"toolCallId"_s, callId }, { u"output"_s, AgentJSON(output) } });
        // A status that is not a string still goes into the output unchanged, but the sentence
        // then says "resolved".
        const QString statusText = status && status->string() ? *status->string() : u"resolved"_s;
        previewTextEvents(lines, u"Done — the error is now **"_s + statusText + u"**."_s, u"t2"_s);
    } else {
        previewEvent(lines, u"tool-output-denied"_s, { { u"toolCallId"_s, callId } });
        previewTextEvents(lines, u"Okay, I left it as is."_s, u"t2"_s);
    }
    previewEvent(lines, u"finish-step"_s);
    previewEvent(lines, u"finish"_s);
}

// Plays a call up to its approval request and ends the turn there, with no output. The call
// finishes in the next turn, when the request returns this part as approval-responded and
// previewAnswered() takes over.
void previewApprovalRequested(QStringList &lines)
{
    const AgentJSON callId = previewText(u"call_resolve"_s);
    const AgentJSON toolName = previewText(u"updateErrorStatus"_s);
    previewEvent(lines, u"start-step"_s);
    previewEvent(lines, u"tool-input-start"_s, { { u"toolCallId"_s, callId }, { u"toolName"_s, toolName } });
    const PreviewObject input { { u"id"_s, AgentJSON(42.0) }, { u"status"_s, previewText(u"resolved"_s) } };
    previewEvent(lines, u"tool-input-available"_s,
        { { u"toolCallId"_s, callId }, { u"toolName"_s, toolName }, { u"input"_s, AgentJSON(input) } });
    // The approval id is made anew each time while the call id is fixed, so an answer can be told
    // apart from one to an earlier preview request.
    previewEvent(lines, u"tool-approval-request"_s,
        { { u"approvalId"_s, previewText(u"approval_"_s + AgentChat::makeId()) },
            { u"toolCallId"_s, callId } });
    previewEvent(lines, u"finish-step"_s);
    previewEvent(lines, u"finish"_s);
}

// Two steps, as in a real turn: the tool call with its result first, then the text that draws on
// it.
void previewTrafficOverview(QStringList &lines)
{
    const AgentJSON callId = previewText(u"call_overview"_s);
    const AgentJSON range { PreviewObject { { u"range"_s, previewText(u"24h"_s) } } };
    previewEvent(lines, u"start-step"_s);
    previewEvent(lines, u"tool-input-available"_s,
        { { u"toolCallId"_s, callId }, { u"toolName"_s, previewText(u"getOverview"_s) },
            { u"input"_s, range } });
    previewEvent(lines, u"tool-output-available"_s, { { u"toolCallId"_s, callId }, { u"output"_s, range } });
    previewEvent(lines, u"finish-step"_s);
    previewEvent(lines, u"start-step"_s);
    previewTextEvents(lines, previewOverviewText, u"t1"_s);
    previewEvent(lines, u"finish-step"_s);
    previewEvent(lines, u"finish"_s);
}

} // namespace

// Picks the answer from the last message alone: an answered approval comes first, then the word
// "resolve", and otherwise the traffic overview.
QStringList AgentChat::previewStream(const AgentRequest &request)
{
    const std::optional<AgentJSON> last
        = request.messages.isEmpty() ? std::nullopt : std::optional<AgentJSON>(request.messages.last());
    const std::optional<AgentJSON> role = last ? (*last)[u"role"] : std::nullopt;
    AgentJSON messageId;
    // When the last message is the assistant's, the stream continues it under its own id, so the
    // outcome of an approved call joins the message that asked. Otherwise a new id starts a new
    // message.
    if (role && role->string() == u"assistant"_s)
        messageId = (*last)[u"id"].value_or(previewText(u"preview"_s));
    else
        messageId = previewText(u"msg_"_s + makeId());

    QStringList lines;
    previewEvent(lines, u"start"_s, { { u"messageId"_s, messageId } });
    if (const std::optional<AgentJSON> answered = previewAnsweredPart(last))
        previewAnswered(lines, *answered);
    else if (previewRequestText(last).contains(u"resolve"_s))
        previewApprovalRequested(lines);
    else
        previewTrafficOverview(lines);
    // The end marker is plain text, not JSON, so it bypasses previewEvent() but still needs its
    // closing empty line.
    lines.append(u"data: [DONE]"_s);
    lines.append(QString());
    return lines;
}

} // namespace Pelorin
