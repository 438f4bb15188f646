#pragma once
// The payloads of the runner's live events that pages read, each as one record, decoded once where
// the event arrives (readPayload). The runner's forms read as everywhere else: numbers as text,
// booleans as words, a missing or unreadable member as its default.
#include "Shared/JSONDecoder.h"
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

    static AppTestEndedPayload decode(JSONDecoder &decoder);
    friend bool operator==(const AppTestEndedPayload &, const AppTestEndedPayload &) = default;
};

// "beta_test_progress" of a run that ended, as its notice reads it.
struct BetaTestEndedPayload
{
    qint64 findingsCount = 0;
    qint64 criticalCount = 0;
    qint64 pagesVisited = 0;
    std::optional<Outside> error;
    std::optional<Outside> phaseDetail;

    static BetaTestEndedPayload decode(JSONDecoder &decoder);
    friend bool operator==(const BetaTestEndedPayload &, const BetaTestEndedPayload &) = default;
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

    static AutoTestLogPayload decode(JSONDecoder &decoder);
    friend bool operator==(const AutoTestLogPayload &, const AutoTestLogPayload &) = default;
};

// "load_test_progress": each count left out leaves the run's own as it was.
struct LoadTestProgressPayload
{
    std::optional<qint64> passed;
    std::optional<qint64> failed;
    std::optional<qint64> errors;
    std::optional<qint64> totalTests;
    std::optional<QString> outputTail;

    static LoadTestProgressPayload decode(JSONDecoder &decoder);
    friend bool operator==(const LoadTestProgressPayload &, const LoadTestProgressPayload &) = default;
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

    static BetaTwoFAPayload decode(JSONDecoder &decoder);
    friend bool operator==(const BetaTwoFAPayload &, const BetaTwoFAPayload &) = default;
};

// "beta_test_screenshot": a live frame, as Base64 text.
struct BetaScreenshotPayload
{
    std::optional<QString> data;

    static BetaScreenshotPayload decode(JSONDecoder &decoder);
    friend bool operator==(const BetaScreenshotPayload &, const BetaScreenshotPayload &) = default;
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

    static WorkflowEventPayload decode(JSONDecoder &decoder);
    friend bool operator==(const WorkflowEventPayload &, const WorkflowEventPayload &) = default;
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

    static WorkflowRunEventPayload decode(JSONDecoder &decoder);
    friend bool operator==(const WorkflowRunEventPayload &, const WorkflowRunEventPayload &) = default;
};

} // namespace Pelorin
