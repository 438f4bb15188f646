#pragma once
// The runner's events of workflow runs, steps, the workflow registry and AI-step approvals: their
// type names, the members of their event objects, and the readings every consumer shares (the
// application model, the approval queue, the workflows, run and overview pages, analytics).
#include "Shared/JSONValue.h"

#include <QString>
#include <optional>

namespace Pelorin::WorkflowEvents {

// Event types.
inline constexpr char RunStarted[] = "run_started";
inline constexpr char RunComplete[] = "run_complete"; // outcome in "status"
inline constexpr char RunCompleted[] = "run_completed";
inline constexpr char RunFailed[] = "run_failed";
inline constexpr char RunStopped[] = "run_stopped";
inline constexpr char RunTimedOut[] = "run_timed_out";
inline constexpr char StepStarted[] = "step_started";
inline constexpr char StepCompleted[] = "step_completed";
inline constexpr char StepFailed[] = "step_failed";
inline constexpr char AIConfirmationRequired[] = "ai_confirmation_required";
inline constexpr char RunPrefix[] = "run_";
inline constexpr char StepPrefix[] = "step_";
inline constexpr char WorkflowPrefix[] = "workflow_"; // a change of the runner's workflow registry

// Members of the event object.
namespace Member {
inline constexpr char Type[] = "type";
inline constexpr char RunId[] = "runId";
inline constexpr char StepIndex[] = "stepIndex";
inline constexpr char Status[] = "status";
inline constexpr char Error[] = "error";
inline constexpr char WorkflowId[] = "workflowId";
inline constexpr char Timestamp[] = "timestamp";
inline constexpr char Level[] = "level";
inline constexpr char Id[] = "id";
inline constexpr char Payload[] = "payload";
} // namespace Member

// Members of the event's "payload" object.
namespace Payload {
inline constexpr char StepType[] = "stepType";
inline constexpr char DurationMs[] = "durationMs"; // step_completed
inline constexpr char Error[] = "error"; // step_failed; run events without a top-level error
inline constexpr char Message[] = "message";
inline constexpr char Reasoning[] = "reasoning";
inline constexpr char Description[] = "description";
inline constexpr char WorkflowName[] = "workflowName";
// ai_confirmation_required
inline constexpr char Step[] = "step"; // when the top level has no stepIndex
inline constexpr char Plan[] = "plan"; // may carry its own "risks"
inline constexpr char PlanHash[] = "planHash";
inline constexpr char Goal[] = "goal"; // when there is no description
inline constexpr char Risks[] = "risks"; // when empty or absent, the plan's
inline constexpr char Target[] = "target";
inline constexpr char ExpiresAt[] = "expiresAt";
} // namespace Payload

bool isRunEvent(QStringView type); // begins "run_"
bool isStepEvent(QStringView type); // begins "step_"
bool isWorkflowEvent(QStringView type); // begins "workflow_"

// The step an event concerns; nothing when "stepIndex" reads as no whole number.
std::optional<qint64> stepIndex(const JSONValue &event);
// The step an approval concerns: "stepIndex", else the payload's "step", else 0.
qint64 approvalStepIndex(const JSONValue &event);
// The outcome of a run that ended: the type after "run_"; for "run_complete" the event's status,
// "completed" when it has none. Nothing for the other types.
std::optional<QString> runOutcome(QStringView type, const JSONValue &event);
// The failure text of a run event: "error", else the payload's "error".
std::optional<QString> runError(const JSONValue &event);

} // namespace Pelorin::WorkflowEvents
