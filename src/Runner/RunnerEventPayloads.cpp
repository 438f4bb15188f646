/*
 * Reads the event payloads that a plain field table does not cover: raw JSON members, a nested
 * object, one member read in two ways. Each decode starts from a record holding its defaults and
 * overwrites what it finds, so an optional member that was left out stays empty. The callers go
 * through readPayload, which turns a failed decoding into nothing.
 */
#include "Runner/RunnerEventPayloads.h"

#include "Shared/JSONRecord.h"

namespace Pelorin {

WorkflowEndedPayload WorkflowEndedPayload::decode(JSONDecoder &decoder)
{
    WorkflowEndedPayload p;
    p.error = decoder.optional<Outside>("error");
    // Free in form: only an object's "error" is read, anything else is passed over.
    const JSONValue inner = decoder.value()["payload"];
    if (inner.isObject())
        p.innerError = inner["error"].text();
    return p;
}

StressTestProgressPayload StressTestProgressPayload::decode(JSONDecoder &decoder)
{
    StressTestProgressPayload p;
    p.metrics = decoder.value()["metrics"];
    p.elapsedSeconds = decoder.optional<qint64>("elapsedSeconds");
    decoder.readMember("totalSeconds", p.totalSeconds);
    p.status = decoder.optional<Outside>("status");
    return p;
}

AgentEventPayload AgentEventPayload::decode(JSONDecoder &decoder)
{
    AgentEventPayload p;
    // Wire::Sent makes this the one member the record cannot go without: when it is missing the
    // decoding fails, whatever else was sent.
    decoder.readMember("conversationId", p.conversationId, Wire::Sent {});
    const JSONValue content = decoder.value()["content"];
    // A string keeps its JSON value; the number 3 becomes the text "3". Null, an array or an
    // object has no text and leaves the default.
    if (content.isString())
        p.content = content;
    else if (std::optional<QString> text = content.string())
        p.content = JSONValue(std::move(*text));
    p.iteration = decoder.optional<qint64>("iteration");
    decoder.readMember("maxIterations", p.maxIterations);
    p.message = decoder.value()["message"];
    return p;
}

AIConfirmationPayload AIConfirmationPayload::decode(JSONDecoder &decoder)
{
    AIConfirmationPayload p;
    const JSONValue &value = decoder.value();
    p.step = decoder.optional<qint64>("step");
    p.plan = value["plan"];
    p.planHash = decoder.optional<QString>("planHash");
    if (p.planHash && p.planHash->isEmpty())
        p.planHash.reset();
    p.description = decoder.optional<QString>("description");
    p.goal = decoder.optional<QString>("goal");
    p.risks = value["risks"].stringArray();
    p.target = value["target"];
    p.timeoutMs = decoder.optional<double>("timeoutMs");
    p.expiresAt = value["expiresAt"].date();
    p.expiresAtMs = value["expiresAt"].doubleValue();
    return p;
}

const std::optional<Outside> &WorkflowEventPayload::shownText() const
{
    // Pointers avoid copying the texts and let the result refer to the record itself. Only an
    // absent text is passed over; an empty one that was sent ends the search.
    for (const std::optional<Outside> *text : { &error, &message, &reasoning, &description, &workflowName }) {
        if (*text)
            return *text;
    }
    return workflowName;
}

VariableSnapshotPayload VariableSnapshotPayload::decode(JSONDecoder &decoder)
{
    VariableSnapshotPayload p;
    p.afterStep = decoder.optional<qint64>("afterStep");
    p.variables = decoder.value()["variables"];
    return p;
}

} // namespace Pelorin
