// The payloads of the runner's events, each read as one record.
#include "RecordMembers.h"

using namespace Qt::StringLiterals;

namespace Pelorin::Test::RecordReadings {

using namespace Members;

QList<Record> eventRecords()
{
    QList<Record> out;

    // An App Testing run that ended, as its notice counts it: the total is passed plus failed when left
    // out, so it has no default of its own.
    out.append({ u"AppTestEndedPayload"_s, {}, {},
        {
            integer("scenariosPassed", 8, 0),
            integer("scenariosFailed", 2, 0),
            integer("scenariosTotal", 10),
            text("error", u"Walk row"_s),
        } });

    // A Beta Testing run that ended: its counts, else why it did not complete.
    out.append({ u"BetaTestEndedPayload"_s, {}, {},
        {
            integer("findingsCount", 3, 0),
            integer("criticalCount", 1, 0),
            integer("pagesVisited", 4, 0),
            text("error", u"Walk row"_s),
            text("phaseDetail", u"Walk row"_s),
        } });

    // A workflow run that ended: its error, else the error of the object under "payload".
    out.append({ u"WorkflowEndedPayload"_s, {}, {},
        {
            text("error", u"Walk row"_s),
            shaped("payload", QJsonObject { { u"error"_s, u"Walk row"_s } }, none),
        } });

    // One Auto Testing log line: dropped without the text of its session; the time of arrival stands
    // in for a timestamp left out or unreadable.
    out.append({ u"AutoTestLogPayload"_s, {}, {},
        {
            { u"sessionId"_s, required, Form::Text, u"w1"_s },
            text("level", u"warning"_s, u"info"_s),
            text("message", u"Walk row"_s, QString()),
            text("phase", u"Walk row"_s),
            when("timestamp"),
        } });

    // A pytest run's progress: a count left out leaves the run's own, so none has a default; an empty
    // or missing tail leaves the one shown.
    out.append({ u"LoadTestProgressPayload"_s, {}, {},
        {
            integer("passed", 3),
            integer("failed", 1),
            integer("errors", 0),
            integer("totalTests", 4),
            text("outputTail", u"Walk row"_s),
        } });

    // A stress run's progress: one sample (null when left out), how far it is, its status.
    out.append({ u"StressTestProgressPayload"_s, {}, {},
        {
            shaped("metrics",
                QJsonObject {
                    { u"timestamp"_s, date }, { u"activeUsers"_s, 5 }, { u"requestsPerSecond"_s, 2 } },
                none),
            // Left out, how far the run is stays as it was shown.
            integer("elapsedSeconds", 12),
            integer("totalSeconds", 60, 0),
            text("status", u"running"_s),
        } });

    // A Beta Testing run waiting for a two-factor code.
    out.append({ u"BetaTwoFAPayload"_s, {}, {},
        {
            text("codeType", u"sms"_s, u"verification"_s),
            text("screenshotPath", u"/shots/w1.png"_s),
        } });

    // A live frame of a Beta Testing run: its Base64 text, read as text.
    out.append({ u"BetaScreenshotPayload"_s, {}, {},
        {
            text("data", u"aGk="_s),
        } });

    // The desktop agent's events: passed over without the text of their conversation. The live text
    // is empty, so taken away, when left out; a progress without its iteration is passed over.
    out.append({ u"AgentEventPayload"_s, {}, {},
        {
            { u"conversationId"_s, required, Form::Text, u"w1"_s },
            text("content", u"Walk row"_s, QString()),
            integer("iteration", 2),
            integer("maxIterations", 5, 0),
            // A message object, read as the transcript's messages are.
            shaped("message",
                QJsonObject {
                    { u"id"_s, u"w1"_s }, { u"role"_s, u"assistant"_s }, { u"content"_s, u"Walk row"_s } },
                none),
        } });

    // The "payload" object of an AI action waiting for approval.
    out.append({ u"AIConfirmationPayload"_s, {}, {},
        {
            // Where the event itself names no step.
            integer("step", 2),
            shaped("plan", QJsonObject { { u"next_action"_s, QJsonObject { { u"type"_s, u"click"_s } } } },
                none),
            // An empty text is no hash.
            text("planHash", u"9f2c"_s, QString()),
            text("description", u"Walk row"_s),
            text("goal", u"Walk row"_s),
            texts("risks", array({ u"Walk row"_s })),
            // As sent, of any kind.
            shaped("target", QJsonObject { { u"label"_s, u"Save"_s } }, none),
            real("timeoutMs", 90000),
            // Read both as a date (how long the approval waits) and as milliseconds, text dates passed
            // over (its deadline): only its presence is tested.
            shaped("expiresAt", 1893456000000.0, none),
        } });

    // The "payload" object of a workflow run's event: what it shows is the first text of error,
    // message, reasoning, description and workflow name, else the step's duration.
    out.append({ u"WorkflowEventPayload"_s, {}, {},
        {
            text("stepType", u"wait"_s),
            text("error", u"Walk row"_s),
            text("message", u"Walk row"_s),
            text("reasoning", u"Walk row"_s),
            text("description", u"Walk row"_s),
            text("workflowName", u"Walk row"_s),
            real("durationMs", 1500),
        } });

    // A snapshot of a run's variables: without "afterStep" its rows take the event's own step.
    out.append({ u"VariableSnapshotPayload"_s, {}, {},
        {
            integer("afterStep", 2),
            shaped("variables", QJsonObject { { u"walk"_s, u"row"_s } }, none),
        } });

    // A workflow run's event, followed by that workflow's analytics: one of no workflow is skipped.
    out.append({ u"WorkflowRunEventPayload"_s, {}, {},
        {
            text("workflowId", u"w1"_s),
        } });

    return out;
}

} // namespace Pelorin::Test::RecordReadings
