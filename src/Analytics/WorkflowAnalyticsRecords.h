#pragma once
// What the runner reports about one workflow's analytics, decoded strictly: a list holding
// anything but its records fails whole, and a member of the wrong type fails its record. Figures
// the runner may leave out are absent and show as none. The workflow's entries of the statistics
// and health lists name it by its id, which is required.
#include "Shared/JSONDecoder.h"
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Pelorin {

struct WorkflowStatsEntry
{
    Outside workflowId;
    std::optional<Outside> workflowName;
    std::optional<qint64> totalRuns;
    std::optional<qint64> failedRuns;
    std::optional<double> successRate; // percent
    std::optional<double> avgDurationMs;
    std::optional<QDateTime> lastRunAt;

    PELORIN_JSON_READ_RECORD(WorkflowStatsEntry)
    static constexpr FieldTable fields {
        field("workflowId", &WorkflowStatsEntry::workflowId, Wire::Id {}),
        field("workflowName", &WorkflowStatsEntry::workflowName),
        field("totalRuns", &WorkflowStatsEntry::totalRuns),
        field("failedRuns", &WorkflowStatsEntry::failedRuns),
        field("successRate", &WorkflowStatsEntry::successRate),
        field("avgDurationMs", &WorkflowStatsEntry::avgDurationMs),
        field("lastRunAt", &WorkflowStatsEntry::lastRunAt, Wire::RunnerDate {}),
    };
};

// A workflow's health: one without an id joins no row, so it is read all the same.
struct WorkflowHealthEntry
{
    Outside workflowId; // empty when the runner gave none
    std::optional<Outside> status; // "healthy", "critical", …
    std::optional<qint64> totalRunsLast7Days;

    PELORIN_JSON_READ_RECORD(WorkflowHealthEntry)
    static constexpr FieldTable fields {
        field("workflowId", &WorkflowHealthEntry::workflowId),
        field("status", &WorkflowHealthEntry::status),
        field("totalRunsLast7Days", &WorkflowHealthEntry::totalRunsLast7Days),
    };
};

struct WorkflowStepStat
{
    std::optional<qint64> stepIndex; // zero-based
    std::optional<Outside> stepType;
    std::optional<qint64> totalExecutions;
    std::optional<double> successRate; // percent
    std::optional<double> avgDurationMs;
    std::optional<double> p50DurationMs;
    std::optional<double> p95DurationMs;

    PELORIN_JSON_READ_RECORD(WorkflowStepStat)
    static constexpr FieldTable fields {
        field("stepIndex", &WorkflowStepStat::stepIndex),
        field("stepType", &WorkflowStepStat::stepType),
        field("totalExecutions", &WorkflowStepStat::totalExecutions),
        field("successRate", &WorkflowStepStat::successRate),
        field("avgDurationMs", &WorkflowStepStat::avgDurationMs),
        field("p50DurationMs", &WorkflowStepStat::p50DurationMs),
        field("p95DurationMs", &WorkflowStepStat::p95DurationMs),
    };
};

struct WorkflowDurationBucket
{
    std::optional<double> bucketEnd; // ms
    double count = 0; // runs; none when left out

    PELORIN_JSON_READ_RECORD(WorkflowDurationBucket)
    static constexpr FieldTable fields {
        field("bucketEnd", &WorkflowDurationBucket::bucketEnd),
        field("count", &WorkflowDurationBucket::count),
    };
};

struct WorkflowCorrelation
{
    std::optional<qint64> stepIndex; // zero-based
    std::optional<Outside> stepType;
    std::optional<qint64> failureCount;
    std::optional<qint64> totalRuns;
    std::optional<double> correlationRate; // percent
    QList<Outside> commonErrors; // none when left out or no list

    PELORIN_JSON_READ_RECORD(WorkflowCorrelation)
    static constexpr FieldTable fields {
        field("stepIndex", &WorkflowCorrelation::stepIndex),
        field("stepType", &WorkflowCorrelation::stepType),
        field("failureCount", &WorkflowCorrelation::failureCount),
        field("totalRuns", &WorkflowCorrelation::totalRuns),
        field("correlationRate", &WorkflowCorrelation::correlationRate),
        field("commonErrors", &WorkflowCorrelation::commonErrors),
    };
};

// The AI's look at the workflows: a reason when it gave none, else its summary and top issue.
struct WorkflowAIInsight
{
    std::optional<Outside> reason;
    std::optional<Outside> summary;
    std::optional<Outside> topIssue;

    PELORIN_JSON_READ_RECORD(WorkflowAIInsight)
    static constexpr FieldTable fields {
        field("reason", &WorkflowAIInsight::reason),
        field("summary", &WorkflowAIInsight::summary),
        field("topIssue", &WorkflowAIInsight::topIssue),
    };
};

} // namespace Pelorin
