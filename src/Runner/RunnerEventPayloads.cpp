#include "Runner/RunnerEventPayloads.h"

#include "Shared/JSONRecord.h"

namespace Pelorin {

AppTestEndedPayload AppTestEndedPayload::decode(JSONDecoder &decoder)
{
    AppTestEndedPayload p;
    decoder.readMember("scenariosPassed", p.scenariosPassed);
    decoder.readMember("scenariosFailed", p.scenariosFailed);
    p.scenariosTotal = decoder.optional<qint64>("scenariosTotal");
    p.error = decoder.optional<Outside>("error");
    return p;
}

BetaTestEndedPayload BetaTestEndedPayload::decode(JSONDecoder &decoder)
{
    BetaTestEndedPayload p;
    decoder.readMember("findingsCount", p.findingsCount);
    decoder.readMember("criticalCount", p.criticalCount);
    decoder.readMember("pagesVisited", p.pagesVisited);
    p.error = decoder.optional<Outside>("error");
    p.phaseDetail = decoder.optional<Outside>("phaseDetail");
    return p;
}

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

AutoTestLogPayload AutoTestLogPayload::decode(JSONDecoder &decoder)
{
    AutoTestLogPayload p;
    decoder.readMember("sessionId", p.sessionId, Wire::Sent {});
    decoder.readMember("level", p.level);
    decoder.readMember("message", p.message);
    p.phase = decoder.optional<QString>("phase");
    p.timestamp = decoder.optional<QDateTime>("timestamp");
    return p;
}

LoadTestProgressPayload LoadTestProgressPayload::decode(JSONDecoder &decoder)
{
    LoadTestProgressPayload p;
    p.passed = decoder.optional<qint64>("passed");
    p.failed = decoder.optional<qint64>("failed");
    p.errors = decoder.optional<qint64>("errors");
    p.totalTests = decoder.optional<qint64>("totalTests");
    p.outputTail = decoder.optional<QString>("outputTail");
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

BetaTwoFAPayload BetaTwoFAPayload::decode(JSONDecoder &decoder)
{
    BetaTwoFAPayload p;
    decoder.readMember("codeType", p.codeType);
    p.screenshotPath = decoder.optional<QString>("screenshotPath");
    return p;
}

BetaScreenshotPayload BetaScreenshotPayload::decode(JSONDecoder &decoder)
{
    return { decoder.optional<QString>("data") };
}

AgentEventPayload AgentEventPayload::decode(JSONDecoder &decoder)
{
    AgentEventPayload p;
    decoder.readMember("conversationId", p.conversationId, Wire::Sent {});
    const JSONValue content = decoder.value()["content"];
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
    for (const std::optional<Outside> *text : { &error, &message, &reasoning, &description, &workflowName }) {
        if (*text)
            return *text;
    }
    return workflowName;
}

WorkflowEventPayload WorkflowEventPayload::decode(JSONDecoder &decoder)
{
    WorkflowEventPayload p;
    p.stepType = decoder.optional<Outside>("stepType");
    p.error = decoder.optional<Outside>("error");
    p.message = decoder.optional<Outside>("message");
    p.reasoning = decoder.optional<Outside>("reasoning");
    p.description = decoder.optional<Outside>("description");
    p.workflowName = decoder.optional<Outside>("workflowName");
    p.durationMs = decoder.optional<double>("durationMs");
    return p;
}

VariableSnapshotPayload VariableSnapshotPayload::decode(JSONDecoder &decoder)
{
    VariableSnapshotPayload p;
    p.afterStep = decoder.optional<qint64>("afterStep");
    p.variables = decoder.value()["variables"];
    return p;
}

WorkflowRunEventPayload WorkflowRunEventPayload::decode(JSONDecoder &decoder)
{
    WorkflowRunEventPayload p;
    p.workflowId = decoder.optional<QString>("workflowId");
    return p;
}

} // namespace Pelorin
