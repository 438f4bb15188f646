#pragma once
// What the runner's statistics replies of the Analytics page hold, read as the runner writes them: a
// list holding anything but its records fails whole; a scalar left out or unreadable takes its
// default. Figures the runner may leave out are absent and show as "—"; what a row opens (a
// workflow's id) is required.
#include "Shared/JSONDecoder.h"
#include "Shared/JSONRecord.h"
#include "Shared/Outside.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Pelorin {

// "/stats" of a window: without its run total the other figures would read as a window of none.
struct AnalyticsStats
{
    qint64 totalRuns = 0;
    std::optional<double> successRate; // percent
    std::optional<qint64> failedRuns;
    std::optional<qint64> stoppedRuns;
    std::optional<double> avgDurationMs;
    std::optional<qint64> totalSteps;

    PELORIN_JSON_READ_RECORD(AnalyticsStats)
    static constexpr FieldTable fields {
        field("totalRuns", &AnalyticsStats::totalRuns),
        field("successRate", &AnalyticsStats::successRate),
        field("failedRuns", &AnalyticsStats::failedRuns),
        field("stoppedRuns", &AnalyticsStats::stoppedRuns),
        field("avgDurationMs", &AnalyticsStats::avgDurationMs),
        field("totalSteps", &AnalyticsStats::totalSteps),
    };
};

// One day of "/stats/timeseries"; a point without a readable day is not plotted.
struct AnalyticsDayStats
{
    std::optional<Outside> date; // "yyyy-MM-dd"
    std::optional<double> runs;
    std::optional<double> completed;
    std::optional<double> failed;
    std::optional<double> successRate; // percent

    PELORIN_JSON_READ_RECORD(AnalyticsDayStats)
    static constexpr FieldTable fields {
        field("date", &AnalyticsDayStats::date),
        field("runs", &AnalyticsDayStats::runs),
        field("completed", &AnalyticsDayStats::completed),
        field("failed", &AnalyticsDayStats::failed),
        field("successRate", &AnalyticsDayStats::successRate),
    };
};

struct AnalyticsHeatmapCell
{
    qint64 day = 0; // 0 Sunday … 6 Saturday
    qint64 hour = 0; // UTC
    double count = 0; // runs; none when left out
    std::optional<double> successRate; // percent

    PELORIN_JSON_READ_RECORD(AnalyticsHeatmapCell)
    static constexpr FieldTable fields {
        field("day", &AnalyticsHeatmapCell::day),
        field("hour", &AnalyticsHeatmapCell::hour),
        field("count", &AnalyticsHeatmapCell::count),
        field("successRate", &AnalyticsHeatmapCell::successRate),
    };
};

struct AnalyticsAnomaly
{
    Outside workflowName; // empty when the runner gave none
    std::optional<Outside> direction; // "below", "above"
    std::optional<double> value; // percent
    std::optional<double> baseline; // percent
    std::optional<double> deviation; // sigmas

    PELORIN_JSON_READ_RECORD(AnalyticsAnomaly)
    static constexpr FieldTable fields {
        field("workflowName", &AnalyticsAnomaly::workflowName),
        field("direction", &AnalyticsAnomaly::direction),
        field("value", &AnalyticsAnomaly::value),
        field("baseline", &AnalyticsAnomaly::baseline),
        field("deviation", &AnalyticsAnomaly::deviation),
    };
};

struct AnalyticsInsightCard
{
    std::optional<Outside> severity;
    std::optional<Outside> type;
    Outside title; // empty when the runner gave none
    Outside body;

    PELORIN_JSON_READ_RECORD(AnalyticsInsightCard)
    static constexpr FieldTable fields {
        field("severity", &AnalyticsInsightCard::severity),
        field("type", &AnalyticsInsightCard::type),
        field("title", &AnalyticsInsightCard::title),
        field("body", &AnalyticsInsightCard::body),
    };
};

struct AnalyticsFlakiness
{
    std::optional<Outside> stepType;
    std::optional<double> flakinessRate; // percent
    std::optional<qint64> failedCount;
    std::optional<qint64> total;

    PELORIN_JSON_READ_RECORD(AnalyticsFlakiness)
    static constexpr FieldTable fields {
        field("stepType", &AnalyticsFlakiness::stepType),
        field("flakinessRate", &AnalyticsFlakiness::flakinessRate),
        field("failedCount", &AnalyticsFlakiness::failedCount),
        field("total", &AnalyticsFlakiness::total),
    };
};

struct AnalyticsPercentiles
{
    std::optional<double> p50; // ms
    std::optional<double> p95;
    std::optional<double> p99;

    PELORIN_JSON_READ_RECORD(AnalyticsPercentiles)
    static constexpr FieldTable fields {
        field("p50", &AnalyticsPercentiles::p50),
        field("p95", &AnalyticsPercentiles::p95),
        field("p99", &AnalyticsPercentiles::p99),
    };
};

struct AnalyticsBucket
{
    Outside bucket; // "<1s"; empty when the runner gave none
    std::optional<double> count;

    PELORIN_JSON_READ_RECORD(AnalyticsBucket)
    static constexpr FieldTable fields {
        field("bucket", &AnalyticsBucket::bucket),
        field("count", &AnalyticsBucket::count),
    };
};

// A workflow of "/stats/dormant" or "/stats/top-failed"; the latter opens its workflow by id.
struct AnalyticsDormantWorkflow
{
    Outside workflowName; // empty when the runner gave none
    std::optional<QDateTime> lastRunAt;

    PELORIN_JSON_READ_RECORD(AnalyticsDormantWorkflow)
    static constexpr FieldTable fields {
        field("workflowName", &AnalyticsDormantWorkflow::workflowName),
        field("lastRunAt", &AnalyticsDormantWorkflow::lastRunAt, Wire::RunnerDate {}),
    };
};

struct AnalyticsFailingWorkflow
{
    Outside workflowId;
    Outside workflowName; // empty when the runner gave none
    std::optional<qint64> failedRuns;
    std::optional<qint64> totalRuns;

    PELORIN_JSON_READ_RECORD(AnalyticsFailingWorkflow)
    static constexpr FieldTable fields {
        field("workflowId", &AnalyticsFailingWorkflow::workflowId, Wire::Id {}),
        field("workflowName", &AnalyticsFailingWorkflow::workflowName),
        field("failedRuns", &AnalyticsFailingWorkflow::failedRuns),
        field("totalRuns", &AnalyticsFailingWorkflow::totalRuns),
    };
};

struct AnalyticsCorrelatedFailure
{
    QList<Outside> workflowNames; // none when left out or no list
    std::optional<qint64> count;

    PELORIN_JSON_READ_RECORD(AnalyticsCorrelatedFailure)
    static constexpr FieldTable fields {
        field("workflowNames", &AnalyticsCorrelatedFailure::workflowNames),
        field("count", &AnalyticsCorrelatedFailure::count),
    };
};

struct AnalyticsStepTime
{
    std::optional<Outside> stepType;
    std::optional<double> totalDurationMs;

    PELORIN_JSON_READ_RECORD(AnalyticsStepTime)
    static constexpr FieldTable fields {
        field("stepType", &AnalyticsStepTime::stepType),
        field("totalDurationMs", &AnalyticsStepTime::totalDurationMs),
    };
};

struct AnalyticsIntervention
{
    std::optional<double> interventionRate; // percent
    std::optional<qint64> runsWithConfirmation;
    std::optional<qint64> totalRuns;

    PELORIN_JSON_READ_RECORD(AnalyticsIntervention)
    static constexpr FieldTable fields {
        field("interventionRate", &AnalyticsIntervention::interventionRate),
        field("runsWithConfirmation", &AnalyticsIntervention::runsWithConfirmation),
        field("totalRuns", &AnalyticsIntervention::totalRuns),
    };
};

struct AnalyticsQualityDay
{
    std::optional<Outside> date; // "yyyy-MM-dd"
    std::optional<double> composite;
    std::optional<double> workflowScore;
    std::optional<double> appScore;
    std::optional<double> betaScore;

    PELORIN_JSON_READ_RECORD(AnalyticsQualityDay)
    static constexpr FieldTable fields {
        field("date", &AnalyticsQualityDay::date),
        field("composite", &AnalyticsQualityDay::composite),
        field("workflowScore", &AnalyticsQualityDay::workflowScore),
        field("appScore", &AnalyticsQualityDay::appScore),
        field("betaScore", &AnalyticsQualityDay::betaScore),
    };
};

struct AnalyticsROI
{
    std::optional<double> estimatedHoursSaved;
    std::optional<qint64> totalRuns;
    qint64 avgManualMinutes = 15; // a run's manual minutes, 15 unless the runner says
    std::optional<double> dollarValue;

    PELORIN_JSON_READ_RECORD(AnalyticsROI)
    static constexpr FieldTable fields {
        field("estimatedHoursSaved", &AnalyticsROI::estimatedHoursSaved),
        field("totalRuns", &AnalyticsROI::totalRuns),
        field("avgManualMinutes", &AnalyticsROI::avgManualMinutes),
        field("dollarValue", &AnalyticsROI::dollarValue),
    };
};

struct AnalyticsProductivitySummary
{
    std::optional<qint64> totalSessions;
    std::optional<double> totalActiveTime; // ms
    std::optional<double> activePercentage; // percent
    std::optional<double> averageProductivityScore;
    std::optional<double> totalTimeSavingsOpportunity; // ms

    PELORIN_JSON_READ_RECORD(AnalyticsProductivitySummary)
    static constexpr FieldTable fields {
        field("totalSessions", &AnalyticsProductivitySummary::totalSessions),
        field("totalActiveTime", &AnalyticsProductivitySummary::totalActiveTime),
        field("activePercentage", &AnalyticsProductivitySummary::activePercentage),
        field("averageProductivityScore", &AnalyticsProductivitySummary::averageProductivityScore),
        field("totalTimeSavingsOpportunity", &AnalyticsProductivitySummary::totalTimeSavingsOpportunity),
    };
};

// An app of the productivity reply: its name and time under the first of their keys that is there.
struct AnalyticsProductivityApp
{
    std::optional<Outside> name;
    std::optional<double> time; // ms

    static AnalyticsProductivityApp decode(JSONDecoder &decoder);
    friend bool operator==(const AnalyticsProductivityApp &, const AnalyticsProductivityApp &) = default;
};

// A pattern or a recent insight, with the element's one-line JSON for one that has no title.
struct AnalyticsProductivityNote
{
    std::optional<Outside> title;
    std::optional<Outside> name;
    std::optional<Outside> pattern;
    std::optional<Outside> message;
    std::optional<Outside> description;
    Outside inlineText;

    static AnalyticsProductivityNote decode(JSONDecoder &decoder);
    friend bool operator==(const AnalyticsProductivityNote &, const AnalyticsProductivityNote &) = default;
};

struct AnalyticsProductivity
{
    std::optional<AnalyticsProductivitySummary> summary;
    std::optional<QList<AnalyticsProductivityApp>> topApps;
    std::optional<QList<AnalyticsProductivityNote>> patterns;
    std::optional<QList<AnalyticsProductivityNote>> recentInsights;

    PELORIN_JSON_READ_RECORD(AnalyticsProductivity)
    static constexpr FieldTable fields {
        field("summary", &AnalyticsProductivity::summary),
        // Each missing or of another kind than a list is an empty one.
        field("topApps", &AnalyticsProductivity::topApps, Wire::NoneIfOtherKind {}),
        field("patterns", &AnalyticsProductivity::patterns, Wire::NoneIfOtherKind {}),
        field("recentInsights", &AnalyticsProductivity::recentInsights, Wire::NoneIfOtherKind {}),
    };
};

// The runner's answer to a question about runs.
struct AnalyticsAnswer
{
    std::optional<Outside> answer;
    std::optional<double> confidence; // 0 … 1
    std::optional<QList<Outside>> sources;

    PELORIN_JSON_READ_RECORD(AnalyticsAnswer)
    static constexpr FieldTable fields {
        field("answer", &AnalyticsAnswer::answer),
        field("confidence", &AnalyticsAnswer::confidence),
        field("sources", &AnalyticsAnswer::sources),
    };
};

} // namespace Pelorin
