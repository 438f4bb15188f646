#pragma once
// The payloads of the runner's live events that pages read, each as one record, decoded once where
// the event arrives (readPayload). The runner's forms read as everywhere else: numbers as text,
// booleans as words, a missing or unreadable member as its default.
#include "Shared/JSONDecoder.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"

#include <QDateTime>
#include <QStringList>
#include <optional>

namespace Pelorin {

// Nothing when the payload is no object or lacks a member its record cannot go without.
template<class T> std::optional<T> readPayload(const JSONValue &payload)
{
    auto read = JSONDecoder::decode<T>(payload, JSONDecoder::Mode::Runner);
    if (!read)
        return std::nullopt;
    return std::move(*read);
}

// "app_test_progress" of a run that ended, as its notice reads it.
struct AppTestEndedPayload
{
    qint64 scenariosPassed = 0;
    qint64 scenariosFailed = 0;
    std::optional<qint64> scenariosTotal; // passed + failed when left out
    std::optional<Outside> error;

    PELORIN_JSON_READ_RECORD(AppTestEndedPayload)
    static constexpr FieldTable fields {
        field("scenariosPassed", &AppTestEndedPayload::scenariosPassed),
        field("scenariosFailed", &AppTestEndedPayload::scenariosFailed),
        field("scenariosTotal", &AppTestEndedPayload::scenariosTotal),
        field("error", &AppTestEndedPayload::error),
    };
};

// "beta_test_progress" of a run that ended, as its notice reads it.
struct BetaTestEndedPayload
{
    qint64 findingsCount = 0;
    qint64 criticalCount = 0;
    qint64 pagesVisited = 0;
    std::optional<Outside> error;
    std::optional<Outside> phaseDetail;

    PELORIN_JSON_READ_RECORD(BetaTestEndedPayload)
    static constexpr FieldTable fields {
        field("findingsCount", &BetaTestEndedPayload::findingsCount),
        field("criticalCount", &BetaTestEndedPayload::criticalCount),
        field("pagesVisited", &BetaTestEndedPayload::pagesVisited),
        field("error", &BetaTestEndedPayload::error),
        field("phaseDetail", &BetaTestEndedPayload::phaseDetail),
    };
};

// One of the workflow run endings ("run_completed", "run_failed", ...), as its notice reads it.
struct WorkflowEndedPayload
{
    std::optional<Outside> error;
    // The "error" of the nested "payload" object, when there is one.
    std::optional<Outside> innerError;

    static WorkflowEndedPayload decode(JSONDecoder &decoder);
    friend bool operator==(const WorkflowEndedPayload &, const WorkflowEndedPayload &) = default;
};

// One "auto_test_log" line: no line without the session it belongs to.
struct AutoTestLogPayload
{
    QString sessionId;
    QString level = QStringLiteral("info");
    QString message;
    std::optional<QString> phase;
    std::optional<QDateTime> timestamp; // the time of arrival when left out

    PELORIN_JSON_READ_RECORD(AutoTestLogPayload)
    static constexpr FieldTable fields {
        field("sessionId", &AutoTestLogPayload::sessionId, Wire::Sent {}),
        field("level", &AutoTestLogPayload::level),
        field("message", &AutoTestLogPayload::message),
        field("phase", &AutoTestLogPayload::phase),
        field("timestamp", &AutoTestLogPayload::timestamp),
    };
};

// "load_test_progress": each count left out leaves the run's own as it was.
struct LoadTestProgressPayload
{
    std::optional<qint64> passed;
    std::optional<qint64> failed;
    std::optional<qint64> errors;
    std::optional<qint64> totalTests;
    std::optional<QString> outputTail;

    PELORIN_JSON_READ_RECORD(LoadTestProgressPayload)
    static constexpr FieldTable fields {
        field("passed", &LoadTestProgressPayload::passed),
        field("failed", &LoadTestProgressPayload::failed),
        field("errors", &LoadTestProgressPayload::errors),
        field("totalTests", &LoadTestProgressPayload::totalTests),
        field("outputTail", &LoadTestProgressPayload::outputTail),
    };
};

// "stress_test_progress": one sample, how far the run is, and its status.
struct StressTestProgressPayload
{
    JSONValue metrics; // the sample, read as its own record; null when left out
    std::optional<qint64> elapsedSeconds;
    qint64 totalSeconds = 0;
    std::optional<Outside> status;

    static StressTestProgressPayload decode(JSONDecoder &decoder);
    friend bool operator==(const StressTestProgressPayload &, const StressTestProgressPayload &) = default;
};

// "beta_test_2fa_required": the kind of code the tested webapp asks for.
struct BetaTwoFAPayload
{
    Outside codeType = Outside(QStringLiteral("verification"));
    std::optional<QString> screenshotPath;

    PELORIN_JSON_READ_RECORD(BetaTwoFAPayload)
    static constexpr FieldTable fields {
        field("codeType", &BetaTwoFAPayload::codeType),
        field("screenshotPath", &BetaTwoFAPayload::screenshotPath),
    };
};

// "beta_test_screenshot": a live frame, as Base64 text.
struct BetaScreenshotPayload
{
    std::optional<QString> data;

    PELORIN_JSON_READ_RECORD(BetaScreenshotPayload)
    static constexpr FieldTable fields {
        field("data", &BetaScreenshotPayload::data),
    };
};

// "agent_message", "agent_stream_delta" and "agent_turn_progress": no event without its conversation.
struct AgentEventPayload
{
    QString conversationId;
    // The live reply written so far, kept in the event's document when it is a text: a copy of the
    // whole reply at each event would cost what the reply is long. A number or a flag reads as its text.
    JSONValue content = JSONValue(QString());
    std::optional<qint64> iteration; // a progress without one is passed over
    qint64 maxIterations = 0;
    JSONValue message; // the finished message, read as its own record

    static AgentEventPayload decode(JSONDecoder &decoder);
    friend bool operator==(const AgentEventPayload &, const AgentEventPayload &) = default;
};

// The "payload" object of "ai_confirmation_required": the AI action that waits for approval.
struct AIConfirmationPayload
{
    std::optional<qint64> step; // where the event itself names no step
    JSONValue plan;
    std::optional<QString> planHash; // an empty text is none
    std::optional<QString> description;
    std::optional<QString> goal;
    QStringList risks;
    JSONValue target; // as sent
    std::optional<double> timeoutMs;
    // Read twice: as a date for how long the approval waits, as milliseconds for its deadline.
    std::optional<QDateTime> expiresAt;
    std::optional<double> expiresAtMs;

    static AIConfirmationPayload decode(JSONDecoder &decoder);
    friend bool operator==(const AIConfirmationPayload &, const AIConfirmationPayload &) = default;
};

// The "payload" object of a workflow run's event: free in form, only what reads as text shows.
struct WorkflowEventPayload
{
    std::optional<Outside> stepType;
    std::optional<Outside> error;
    std::optional<Outside> message;
    std::optional<Outside> reasoning;
    std::optional<Outside> description;
    std::optional<Outside> workflowName;
    std::optional<double> durationMs;

    // The first of the texts an event shows, in that order.
    const std::optional<Outside> &shownText() const;

    PELORIN_JSON_READ_RECORD(WorkflowEventPayload)
    static constexpr FieldTable fields {
        field("stepType", &WorkflowEventPayload::stepType),
        field("error", &WorkflowEventPayload::error),
        field("message", &WorkflowEventPayload::message),
        field("reasoning", &WorkflowEventPayload::reasoning),
        field("description", &WorkflowEventPayload::description),
        field("workflowName", &WorkflowEventPayload::workflowName),
        field("durationMs", &WorkflowEventPayload::durationMs),
    };
};

// "variable_snapshot": the run's variables after a step.
struct VariableSnapshotPayload
{
    std::optional<qint64> afterStep; // the event's own step when left out
    JSONValue variables; // by name, each value as it came; used only when an object

    static VariableSnapshotPayload decode(JSONDecoder &decoder);
    friend bool operator==(const VariableSnapshotPayload &, const VariableSnapshotPayload &) = default;
};

// A workflow run's event as the workflow's analytics follow it.
struct WorkflowRunEventPayload
{
    std::optional<QString> workflowId; // an event of no workflow is none of ours

    PELORIN_JSON_READ_RECORD(WorkflowRunEventPayload)
    static constexpr FieldTable fields {
        field("workflowId", &WorkflowRunEventPayload::workflowId),
    };
};

} // namespace Pelorin
