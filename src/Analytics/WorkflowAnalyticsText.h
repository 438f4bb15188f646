#pragma once
// What a workflow's analytics page says: its subtitle and empty text, the four tiles, the per-day
// run counts (local days), the duration buckets, the step and correlation rows, the AI card and
// the recent-run rows. Colours are named; the views resolve them. Pure functions.
#include "Analytics/AnalyticsData.h"
#include "Analytics/AnalyticsOverviewText.h"
#include "Analytics/WorkflowAnalyticsRecords.h"
#include "Shared/NamedColor.h"
#include "Workflows/RunRecords.h"

#include <QDateTime>
#include <QUuid>

namespace Pelorin {

struct WorkflowAnalyticsDayCount
{
    QUuid id;
    QDateTime day; // local midnight
    QString outcome; // "Completed", "Failed", "Other"
    qint64 count = 0;
};

namespace WorkflowAnalyticsText {

// "Analytics · last 30 days", then " · 2 running" while runs are live.
ShownText subtitle(AnalyticsPeriod period, qint64 liveRuns);
ShownText emptyDescription(const Outside &workflowName, AnalyticsPeriod period);

using Tile = AnalyticsOverviewText::Tile;
// Health, Runs, Success rate, Avg duration.
// A figure the runner left out shows as "—".
QList<Tile> kpis(const std::optional<WorkflowStatsEntry> &stats,
    const std::optional<WorkflowHealthEntry> &health, const QDateTime &now);

// Three counts per local day that has runs, in the order the days first appear.
QList<WorkflowAnalyticsDayCount> dayCounts(const QList<WorkflowRun> &runs);
// The buckets' x labels (equal labels share one bar) and their counts added up.
QList<std::pair<QString, double>> durationBars(const QList<WorkflowDurationBucket> &distribution);

struct StepRow
{
    ShownText step; // "1"
    ShownText type;
    QString symbol;
    ShownText runs;
    double success = 0; // 0 … 100
    ShownText successText;
    bool successWarns = false; // below 80: red bar
    ShownText avg;
    ShownText p50;
    ShownText p95;
};
QList<StepRow> stepRows(const QList<WorkflowStepStat> &steps);

struct CorrelationRow
{
    ShownText title; // "Step 3 · Click"
    ShownText figures; // "3 of 12 failures · 25%"
    QList<Outside> errors; // distinct, at most three
};
QList<CorrelationRow> correlationRows(const QList<WorkflowCorrelation> &correlation);

// The AI card: the button's label, and its lines (reason, summary, top issue) when present.
QString analyzeLabel(bool loading, bool hasAnswer);
struct AISummary
{
    std::optional<Outside> reason;
    std::optional<Outside> summary;
    std::optional<Outside> topIssue;
};
AISummary aiSummary(const std::optional<WorkflowAIInsight> &ai);

struct RunRow
{
    QString id;
    Outside status;
    ShownText started; // "—" without a start
    ShownText error;
    ShownText duration; // "—" while the run is active
};
QList<RunRow> runRows(const QList<WorkflowRun> &runs, const QDateTime &now); // the first ten

} // namespace WorkflowAnalyticsText

} // namespace Pelorin
