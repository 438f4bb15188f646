#pragma once
// Workflow runs and their events as the runner reports them, decoded strictly: a run names its id,
// workflow and status; a member the runner may leave out is absent, never made up. Plain values;
// equality and hashing take every field (callers compare a reloaded run with the one they hold).
#include "RecordHash.h"
#include "Shared/JSONDecoder.h"
#include "Shared/JSONText.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace Pelorin {

struct WorkflowRun
{
    Outside id; // identity
    Outside workflowId;
    Outside workflowName { QStringLiteral("Workflow") };
    Outside status { QStringLiteral("pending") }; // as the runner sends it
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> completedAt;
    std::optional<qint64> currentStepIndex; // zero-based: the number of steps done
    qint64 totalSteps = 0; // 0 when the runner gave none: no progress shows
    std::optional<Outside> error;
    bool dryRun = false; // false when the runner gave none
    std::optional<qint64> resumedFromCheckpoint; // zero-based step; absent when not resumed
    std::optional<Outside> priority;

    // Required: "id" (a non-empty string, or a number as its text); what else is missing or
    // unreadable takes its default, so a run never fails on it.
    static WorkflowRun decode(JSONDecoder &decoder);
    QString identity() const { return id.wire(); }
    // "2/5"; the total for a completed run; "—" without steps.
    QString progressLabel() const;
    QDateTime startedSortKey() const;

    friend bool operator==(const WorkflowRun &, const WorkflowRun &) = default;
    friend size_t qHash(const WorkflowRun &r, size_t seed = 0) noexcept
    {
        return Internal::hashFields(seed, r.id, r.workflowId, r.workflowName, r.status, r.startedAt,
            r.completedAt, r.currentStepIndex, r.totalSteps, r.error, r.dryRun, r.resumedFromCheckpoint,
            r.priority);
    }
};

// One event of a run as a row of its event list.
struct WorkflowEventRow
{
    Outside id; // identity: "id", else made here from the event's content
    Outside type { QStringLiteral("event") };
    std::optional<qint64> stepIndex; // the event's own, not the payload's
    std::optional<Outside> stepType;
    std::optional<Outside> message; // error, message, reasoning, description, workflow name or duration
    Outside level { QStringLiteral("info") };
    std::optional<QDateTime> at;
    // Kept as text: a run holds thousands of rows and shows one payload at a time.
    JSONText payload;

    // Required: "type" (a string). "id" when present is a non-empty string; without one the row is
    // named by the event's content, so a listed event and the same event received live are one row.
    static WorkflowEventRow decode(JSONDecoder &decoder);
    // A live event's row, read leniently (a member of another kind is read as that kind, or left
    // out), its type given by the stream when known (else its own "type", else "event"); nothing
    // when the event isn't an object.
    static std::optional<WorkflowEventRow> live(const JSONValue &event, const std::optional<QString> &type);
    friend bool operator==(const WorkflowEventRow &, const WorkflowEventRow &) = default;

private:
    static WorkflowEventRow read(JSONDecoder &decoder, const std::optional<QString> &type);

public:
    friend size_t qHash(const WorkflowEventRow &r, size_t seed = 0) noexcept
    {
        return Internal::hashFields(
            seed, r.id, r.type, r.stepIndex, r.stepType, r.message, r.level, r.at, r.payload);
    }
};

} // namespace Pelorin

// Moved as bytes: a run's thousands of event rows shift by one copy when the oldest give way.
Q_DECLARE_TYPEINFO(Pelorin::WorkflowEventRow, Q_RELOCATABLE_TYPE);
