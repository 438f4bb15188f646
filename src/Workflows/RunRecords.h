#pragma once
// Workflow runs and their events as the runner reports them. Built from a JSON object with a default
// for every missing key, so an odd reply still gives a full record. Plain values; equality and
// hashing take every field (callers compare a reloaded run with the one they hold).
#include "RecordHash.h"
#include "Shared/JSONText.h"
#include "Shared/JSONValue.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace Pelorin {

struct WorkflowRun
{
    QString id; // identity; a new UUID when missing
    QString workflowId;
    QString workflowName = QStringLiteral("Workflow");
    QString status = QStringLiteral("pending"); // as the runner sends it
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> completedAt;
    std::optional<qint64> currentStepIndex; // zero-based: the number of steps done
    qint64 totalSteps = 0;
    std::optional<QString> error;
    bool dryRun = false;
    std::optional<qint64> resumedFromCheckpoint; // zero-based step; absent when not resumed
    std::optional<QString> priority;

    static WorkflowRun fromJSON(const JSONValue &json);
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
    QString id; // identity: "id", else the caller's fallback
    QString type = QStringLiteral("event");
    std::optional<qint64> stepIndex; // the event's own, not the payload's
    std::optional<QString> stepType;
    std::optional<QString> message; // error, message, reasoning, description, workflow name or duration
    QString level = QStringLiteral("info");
    std::optional<QDateTime> at;
    // Kept as text: a run holds thousands of rows and shows one payload at a time.
    JSONText payload;

    static WorkflowEventRow fromJSON(const JSONValue &json, const QString &fallbackID);
    // Same, with the event's "type" as string() reads it already at hand (a live event has it).
    static WorkflowEventRow fromJSON(
        const JSONValue &json, const QString &fallbackID, const std::optional<QString> &type);
    friend bool operator==(const WorkflowEventRow &, const WorkflowEventRow &) = default;
    friend size_t qHash(const WorkflowEventRow &r, size_t seed = 0) noexcept
    {
        return Internal::hashFields(
            seed, r.id, r.type, r.stepIndex, r.stepType, r.message, r.level, r.at, r.payload);
    }
};

} // namespace Pelorin

// Moved as bytes: a run's thousands of event rows shift by one copy when the oldest give way.
Q_DECLARE_TYPEINFO(Pelorin::WorkflowEventRow, Q_RELOCATABLE_TYPE);
