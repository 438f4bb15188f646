// Workflows, their runs, analytics, the agent log and notifications.
#include "RecordMembers.h"

using namespace Qt::StringLiterals;

namespace Pelorin::Test::RecordReadings {

using namespace Members;

QList<Record> workflowRecords()
{
    QList<Record> out;

    // A definition of the runner's workflow registry, as the library lists it: named by its id when
    // it has no name of its own.
    out.append({ u"WFDefinition"_s, { u"definitions"_s }, {},
        {
            { u"workflowId"_s, optional, Form::Id, u"w1"_s, std::nullopt,
                u"a definition read without one would be named by an id of ours, and opening it would "
                "fetch that id from the runner"_s },
            text("workflowName", u"Walk row"_s, u"w1"_s),
            when("updatedAt"),
        } });

    out.append({ u"WFProject"_s, { u"projects"_s }, {},
        {
            id("id", u"w1"_s),
            text("name", u"Walk row"_s, u"Project"_s),
            text("description", u"Walk row"_s),
        } });

    // The schedule of one workflow, named by the workflow's id.
    out.append({ u"WFSchedule"_s, { u"schedules"_s }, {},
        {
            { u"workflowId"_s, optional, Form::Id, u"w1"_s, u""_s,
                u"a schedule without one would be saved, switched and deleted under an empty workflow id"_s },
            text("workflowName", u"Walk row"_s, u"w1"_s),
            text("cronExpr", u"0 * * * *"_s, QString()),
            text("timezone", u"Europe/Berlin"_s, u"UTC"_s),
            flag("enabled", true),
            when("lastRunAt", earlier),
            when("nextRunAt"),
            shaped("workflowJson",
                QJsonObject {
                    { u"id"_s, u"w1"_s }, { u"name"_s, u"Walk row"_s }, { u"steps"_s, QJsonArray() } },
                none),
        } });

    // A saved version of a workflow: without an id it is named by its version number.
    out.append({ u"WFVersion"_s, { u"history"_s }, {},
        {
            integer("id", 12, 3),
            integer("version", 3, 0),
            when("savedAt"),
            text("label", u"Walk row"_s),
            shaped("workflowJson",
                QJsonObject {
                    { u"id"_s, u"w1"_s }, { u"name"_s, u"Walk row"_s }, { u"steps"_s, QJsonArray() } },
                none),
        } });

    // The run as its detail page asks for it: the whole reply is the run, with the names of its
    // artifacts (each its text form, or an object's "name"; none without a list).
    out.append({ u"DetailRunReply"_s, {}, {},
        workflowRunMembers()
            + QList<Member> { shaped("artifacts",
                array({ u"shot.png"_s, QJsonObject { { u"name"_s, u"page.html"_s } } }), QJsonArray()) } });

    // A suggestion of a run's analysis (its postmortem's too): the item's own text, or an object whose
    // title is the first of "title", "suggestion" and "message" it holds (else the object written
    // out), its detail the first of "description" and "detail".
    out.append({ u"Suggestion"_s, { u"suggestions"_s }, {},
        {
            text("title", u"Walk row"_s),
            { u"suggestion"_s, Reading::Unsaid, Form::Text, u"Walk suggestion"_s },
            { u"message"_s, Reading::Unsaid, Form::Text, u"Walk message"_s },
            text("description", u"Walk row"_s),
            { u"detail"_s, Reading::Unsaid, Form::Text, u"Walk detail"_s },
        } });

    // The version the runner recorded of a saved workflow, the whole reply: none when it says none.
    out.append({ u"RecordedVersion"_s, {}, {},
        {
            integer("version", 4),
        } });

    // The runs a schedule's expression gives next, the whole reply: each a date, those that read as
    // none skipped, and none without the list.
    out.append({ u"ScheduleNext"_s, {}, {},
        {
            shaped("nextExecutions", array({ u"2026-01-05T09:00:00Z"_s, 1767690000 }), QJsonArray()),
        } });

    // One step of a run's timeline; its type, when not given, is that of its configuration.
    out.append({ u"RunStepItem"_s, { u"timeline"_s }, {},
        {
            integer("stepIndex", 2, 0),
            text("stepType", u"log"_s, u"wait"_s),
            text("status", u"completed"_s, u"pending"_s),
            when("startedAt", earlier),
            when("completedAt"),
            real("durationMs", 1500),
            text("error", u"Walk row"_s),
            shaped("stepConfig", QJsonObject { { u"type"_s, u"wait"_s }, { u"ms"_s, 1 } }, none),
            shaped("result", QJsonObject { { u"message"_s, u"Walk row"_s } }, none),
            shaped("screenshots", array({ QJsonObject { { u"filePath"_s, u"/shots/w1.png"_s } } }),
                QJsonArray()),
            // Only how many there are is read.
            shaped("events", array({ QJsonObject() }), QJsonArray()),
        } });

    // A comment on a run, and a run tag: both come as a bare list.
    out.append({ u"RunCommentItem"_s, {}, {},
        {
            id("id", u"w1"_s),
            text("userId", u"walk-user"_s, QString()),
            text("content", u"Walk row"_s, QString()),
            when("createdAt", earlier),
            when("updatedAt"),
        } });

    out.append({ u"RunTagItem"_s, {}, {},
        {
            id("id", u"w1"_s),
            text("name", u"Walk row"_s, u"tag"_s),
            text("color", u"#FF8800"_s, u"#6366F1"_s),
        } });

    // The commands library: a command's loop settings, and one pass of a looping run (an execution
    // shows a pass left without a result as an empty one, and its condition as not met).
    out.append({ u"CommandLoop"_s, {}, { u"loopConfig"_s },
        {
            integer("maxIterations", 3),
            text("completionCondition", u"done"_s),
        } });

    out.append({ u"CommandPass"_s, { u"iterationLog"_s }, {},
        {
            integer("iteration", 1, 0),
            text("result", u"Walk row"_s),
            { u"conditionMet"_s, optional, Form::Flag, true },
            when("timestamp"),
        } });

    // What a save's answer says of the command saved: its id in its text form, the whole reply.
    out.append({ u"SavedCommand"_s, {}, {},
        {
            text("id", u"w1"_s),
        } });

    // A notification of the runner's history: nothing without its id; undated, it is dated when read.
    out.append({ u"RunnerNotification"_s, { u"notifications"_s }, {},
        {
            { u"id"_s, required, Form::Text, u"w1"_s },
            text("type", u"workflow_completed"_s, u"info"_s),
            text("title", u"Walk row"_s, u"Notification"_s),
            text("body", u"Walk row"_s, QString()),
            flag("read", false),
            when("createdAt"),
            shaped("metadata", QJsonObject { { u"runId"_s, u"w1"_s } }, none),
        } });

    out.append({ u"AgentLogEntry"_s, { u"logs"_s }, {},
        {
            id("id", u"w1"_s),
            text("sessionId", u"w1"_s),
            text("level", u"warn"_s, u"info"_s),
            text("source", u"walk-agent"_s, u"system"_s),
            text("message", u"Walk row"_s, QString()),
            shaped("meta", QJsonObject { { u"step"_s, 1 } }, none),
            when("createdAt"),
        } });

    // A run's variable as the runner extracted it; its id is its place in the list.
    out.append({ u"RunVariableRow"_s, { u"variables"_s }, {},
        {
            integer("stepIndex", 1),
            text("key", u"Walk row"_s, u"?"_s),
            shaped("value", u"Walk row"_s, none),
        } });

    // A network request a run made; its id is its place in the list.
    out.append({ u"RunNetworkRequest"_s, { u"requests"_s }, {},
        {
            integer("stepIndex", 1, 0),
            text("method", u"POST"_s, u"GET"_s),
            text("url", u"https://walk.example/a"_s, QString()),
            integer("status", 200, 0),
            { u"latencyMs"_s, optional, Form::Real, 120, 0 },
        } });

    // What a run reported of one step, as a comparison of runs shows it. (A step without a readable
    // "stepIndex" is left out of the comparison whole.)
    out.append({ u"RunCompareCell"_s, { u"steps"_s }, {},
        {
            text("status", u"completed"_s, u"\u2014"_s),
            real("durationMs", 1500),
            text("error", u"Walk row"_s),
        } });

    // A step of a run's steps reply, as a comparison of runs reads it: a step without a readable
    // index is left out.
    out.append({ u"CompareStep"_s, { u"steps"_s }, {},
        {
            { u"stepIndex"_s, required, Form::Integer, 2 },
            text("status", u"completed"_s, u"\u2014"_s),
            real("durationMs", 1500),
            text("error", u"Walk row"_s),
        } });

    // A window's figures of the runner's statistics: the whole reply.
    out.append({ u"AnalyticsStats"_s, {}, {},
        {
            integer("totalRuns", 12, 0),
            { u"successRate"_s, optional, Form::Real, 75, 0,
                u"unknown: as 0 its tile would say no run of the window succeeded"_s },
            { u"failedRuns"_s, optional, Form::Integer, 3, 0,
                u"unknown: as 0 its tile would say no run of the window failed"_s },
            { u"stoppedRuns"_s, optional, Form::Integer, 1, 0,
                u"unknown: as 0 its tile would say no run of the window was stopped"_s },
            real("avgDurationMs", 60000),
            { u"totalSteps"_s, optional, Form::Integer, 40, 0,
                u"unknown: as 0 its tile would say the window ran no step"_s },
        } });

    // The runner's health answer; the database's state is the "status" of its object.
    out.append({ u"RunnerHealth"_s, {}, {},
        {
            text("status", u"ok"_s, u"unknown"_s),
            integer("activeRuns", 2, 0),
            shaped("database", QJsonObject { { u"status"_s, u"ok"_s } }, QJsonObject()),
            when("timestamp"),
        } });

    // A workflow whose success share strayed from its usual one.
    out.append({ u"AnalyticsAnomaly"_s, { u"anomalies"_s }, {},
        {
            text("workflowName", u"Walk row"_s, QString()),
            text("direction", u"below"_s),
            { u"value"_s, optional, Form::Real, 40, 0,
                u"unknown: as 0 its row would say no run of the workflow succeeded"_s },
            { u"baseline"_s, optional, Form::Real, 90, 0,
                u"unknown: as 0 its row would say the workflow usually never succeeds"_s },
            { u"deviation"_s, optional, Form::Real, 2.5, 0,
                u"unknown: as 0 its row would say the share did not stray at all"_s },
        } });

    // A workflow's figures of the window, as the analytics' table of workflows shows them: named by
    // its id when it has no name of its own.
    out.append({ u"WorkflowStatsEntry"_s, { u"workflows"_s }, {},
        {
            { u"workflowId"_s, optional, Form::Id, u"w1"_s, u""_s,
                u"a row without it would open the analytics of a workflow of an empty id"_s },
            text("workflowName", u"Walk row"_s, u"w1"_s),
            { u"totalRuns"_s, optional, Form::Integer, 12, 0,
                u"unknown: as 0 its row would say the workflow never ran"_s },
            { u"successRate"_s, optional, Form::Real, 75, 0,
                u"unknown: as 0 its row would say no run of the workflow succeeded"_s },
            { u"avgDurationMs"_s, optional, Form::Real, 60000, 0 },
            when("lastRunAt", earlier),
        } });

    // A day of the quality trend: no point without its day, and a score left out is no point of its
    // series.
    out.append({ u"AnalyticsQualityDay"_s, { u"points"_s }, {},
        {
            // A calendar day, "yyyy-MM-dd".
            { u"date"_s, required, Form::Shaped, u"2026-01-01"_s },
            real("composite", 80),
            real("workflowScore", 70),
            real("appScore", 60),
            real("betaScore", 50),
        } });

    // A workflow of the most failures, opened by its id.
    out.append({ u"AnalyticsFailingWorkflow"_s, { u"workflows"_s }, {},
        {
            { u"workflowId"_s, optional, Form::Id, u"w1"_s, u""_s,
                u"an entry without it would open the analytics of a workflow of an empty id"_s },
            text("workflowName", u"Walk row"_s, QString()),
            { u"failedRuns"_s, optional, Form::Integer, 3, 0,
                u"unknown: as 0 the entry would say none of its runs failed"_s },
            { u"totalRuns"_s, optional, Form::Integer, 12, 0,
                u"unknown: as 0 the entry would say the workflow never ran"_s },
        } });

    // A workflow that has not run for long.
    out.append({ u"AnalyticsDormantWorkflow"_s, { u"workflows"_s }, {},
        {
            text("workflowName", u"Walk row"_s, QString()),
            when("lastRunAt", earlier),
        } });

    // What the runs saved, the whole reply.
    out.append({ u"AnalyticsROI"_s, {}, {},
        {
            { u"estimatedHoursSaved"_s, optional, Form::Real, 12.5, 0,
                u"unknown: as 0 its tile would say the runs saved no time"_s },
            { u"totalRuns"_s, optional, Form::Integer, 49, 0,
                u"unknown: as 0 its tile would count no successful run"_s },
            integer("avgManualMinutes", 20, 15),
            { u"dollarValue"_s, optional, Form::Real, 612.9, 0,
                u"unknown: as 0 its tile would say the saved time is worth nothing"_s },
        } });

    // A card of the runner's own insights: its severity, else its kind, picks its symbol.
    out.append({ u"AnalyticsInsightCard"_s, { u"cards"_s }, {},
        {
            text("severity", u"warning"_s),
            text("type", u"tip"_s),
            text("title", u"Walk row"_s, QString()),
            text("body", u"Walk row"_s, QString()),
        } });

    // A bucket of the run durations' histogram.
    out.append({ u"AnalyticsBucket"_s, { u"buckets"_s }, {},
        {
            text("bucket", u"<1s"_s, QString()),
            { u"count"_s, optional, Form::Real, 4, 0,
                u"unknown: as 0 the histogram would draw a bucket that no run fell in"_s },
        } });

    // The desktop agent's conversations and their messages.
    out.append({ u"RunnerConversation"_s, { u"conversations"_s }, { u"conversation"_s },
        {
            id("id", u"w1"_s),
            text("title", u"Walk row"_s, QString()),
            when("createdAt", earlier),
            when("updatedAt"),
        } });

    // A message: the moment of reading dates one without a date.
    out.append({ u"RunnerAgentMessage"_s, { u"messages"_s }, { u"message"_s },
        {
            id("id", u"w1"_s),
            // One of three words ("user", "assistant", "tool_result"); any other reads as left out.
            shaped("role", u"user"_s, u"assistant"_s),
            text("content", u"Walk row"_s, QString()),
            shaped("toolCall",
                QJsonObject { { u"tool"_s, u"click"_s }, { u"args"_s, QJsonObject { { u"x"_s, 1 } } } },
                none),
            shaped("toolResult", QJsonObject { { u"tool"_s, u"click"_s }, { u"result"_s, u"done"_s } }, none),
            when("createdAt"),
        } });

    // A message's call of a tool, and a tool's result: no call or result without the tool's name (the
    // message is read without it); a result read is JSON null when the runner left it out.
    out.append({ u"RunnerAgentToolCall"_s, {}, { u"toolCall"_s },
        {
            { u"tool"_s, required, Form::Text, u"click"_s },
            shaped("args", QJsonObject { { u"x"_s, 1 } }, none),
        } });

    out.append({ u"RunnerAgentToolResult"_s, {}, { u"toolResult"_s },
        {
            { u"tool"_s, required, Form::Text, u"click"_s },
            shaped("result", QJsonObject { { u"message"_s, u"Walk row"_s } }, none),
            text("error", u"Walk row"_s),
        } });

    // A template of the gallery: used by its id.
    out.append({ u"WFTemplate"_s, { u"templates"_s }, {},
        {
            { u"id"_s, optional, Form::Id, u"w1"_s, std::nullopt,
                u"a template read without one would be named by an id of ours, and using it would fetch "
                "that id from the runner"_s },
            text("name", u"Walk row"_s, u"Template"_s),
            text("description", u"Walk row"_s, QString()),
            text("category", u"testing"_s, u"Other"_s),
            texts("tags", array({ u"walk"_s })),
            { u"stepCount"_s, optional, Form::Integer, 3, 0,
                u"unknown: as 0 its card would say the template has no steps"_s },
            { u"inputCount"_s, optional, Form::Integer, 1, 0,
                u"unknown: as 0 its card would say the template asks for no inputs"_s },
            flag("hasSchedule", false),
        } });

    // A template of the gallery as its preview asks for it: its workflow document, null when left
    // out. Only the document is read of it.
    out.append({ u"PreviewTemplate"_s, {}, { u"template"_s },
        {
            { u"id"_s, Reading::Unsaid, Form::Id, u"w1"_s },
            { u"workflow"_s, optional, Form::Shaped,
                QJsonObject {
                    { u"id"_s, u"w1"_s }, { u"name"_s, u"Walk row"_s }, { u"steps"_s, QJsonArray() } },
                none,
                u"a template read without one would show no steps and be used as an empty workflow, as if "
                "the template held none"_s },
        } });

    // A desktop action waiting to be allowed: nothing without its token, which the answer sends back.
    out.append({ u"DesktopConfirmation"_s, { u"confirmations"_s }, {},
        {
            { u"token"_s, required, Form::Text, u"walk-token"_s },
            text("action", u"click"_s, u"action"_s),
            shaped("params", QJsonObject { { u"x"_s, 1 }, { u"y"_s, 2 } }, none),
            text("ruleId", u"w1"_s, QString()),
            text("ruleName", u"Walk row"_s, u"Agent rule"_s),
            text("reason", u"Walk row"_s, QString()),
            // When it was received, when left out.
            when("createdAt"),
            text("source", u"agent"_s, u"desktop"_s),
            text("label", u"Walk row"_s),
            text("summary", u"Walk row"_s),
        } });

    // A step of a run waiting for approval, as the runner lists them.
    out.append({ u"WFPendingRow"_s, { u"pendingConfirmations"_s }, {},
        {
            { u"stepIndex"_s, optional, Form::Integer, 2, 0,
                u"a row without it would be answered as the approval of the run's first step"_s },
            shaped("plan", QJsonObject { { u"next_action"_s, QJsonObject { { u"type"_s, u"click"_s } } } },
                none),
            text("planHash", u"9f2c"_s),
            // The time of reading when left out.
            when("timestamp", earlier),
            real("timeoutMs", 90000),
            // A deadline only as milliseconds since 1970; a date in any form for the timeout.
            { u"expiresAt"_s, optional, Form::Shaped, 1767225660000.0, none },
        } });

    // A run's steps waiting for approval, the whole reply.
    out.append({ u"PendingStepRows"_s, {}, {},
        {
            { u"pendingConfirmations"_s, optional, Form::Shaped,
                array({ QJsonObject { { u"stepIndex"_s, 2 }, { u"planHash"_s, u"9f2c"_s } } }), QJsonArray(),
                u"a reply without the list would say no step waits, and checking a plan before its "
                "approval would drop an approval still waiting"_s },
        } });

    // The run an approval belongs to, for its workflow's name; only the name is read of it.
    out.append({ u"NamedRun"_s, {}, {},
        {
            { u"id"_s, Reading::Unsaid, Form::Id, u"w1"_s },
            text("workflowName", u"Walk row"_s),
        } });

    // A day of the runs' time series: without a day it draws no bar.
    out.append({ u"AnalyticsDayStats"_s, { u"points"_s }, {},
        {
            // "yyyy-MM-dd"
            text("date", u"2026-01-01"_s),
            { u"runs"_s, optional, Form::Real, 10, 0,
                u"unknown: the day's other runs are drawn only from three known counts"_s },
            { u"completed"_s, optional, Form::Real, 6, 0,
                u"unknown: as 0 the day's completed runs would be drawn as of another status"_s },
            { u"failed"_s, optional, Form::Real, 3, 0,
                u"unknown: as 0 the day's failed runs would be drawn as of another status"_s },
            { u"successRate"_s, optional, Form::Real, 60, 0,
                u"unknown: as 0 the day would plot as one on which no run succeeded"_s },
        } });

    // A square of the weekly heatmap: one without its place lands on Sunday, hour 0.
    out.append({ u"AnalyticsHeatmapCell"_s, { u"cells"_s }, {},
        {
            integer("day", 3, 0),
            integer("hour", 14, 0),
            { u"count"_s, optional, Form::Real, 4, 0 },
            { u"successRate"_s, optional, Form::Real, 75, 0,
                u"unknown: as 0 its hover text would say none of its runs succeeded"_s },
        } });

    // The run durations' percentiles, the whole reply.
    out.append({ u"AnalyticsPercentiles"_s, {}, {},
        {
            real("p50", 1200),
            real("p95", 4800),
            real("p99", 9100),
        } });

    // How often the steps of one type failed; its label is the type's, empty without one.
    out.append({ u"AnalyticsFlakiness"_s, { u"scores"_s }, {},
        {
            text("stepType", u"click"_s),
            { u"flakinessRate"_s, optional, Form::Real, 25, 0,
                u"unknown: as 0% its line would say the step type never failed"_s },
            { u"failedCount"_s, optional, Form::Integer, 3, 0,
                u"unknown: as 0 its hover text would say none of its executions failed"_s },
            { u"total"_s, optional, Form::Integer, 12, 0,
                u"unknown: as 0 its hover text would say the step type never ran"_s },
        } });

    // Workflows that failed together, and how often.
    out.append({ u"AnalyticsCorrelatedFailure"_s, { u"correlations"_s }, {},
        {
            texts("workflowNames", array({ u"Walk row"_s, u"Other row"_s })),
            { u"count"_s, optional, Form::Integer, 4, 0,
                u"unknown: as 0 the group would read as never having failed together"_s },
        } });

    // The time the steps of one type took.
    out.append({ u"AnalyticsStepTime"_s, { u"breakdown"_s }, {},
        {
            text("stepType", u"click"_s),
            { u"totalDurationMs"_s, optional, Form::Real, 4500, 0,
                u"unknown: as 0 its bar would say the step type took no time"_s },
        } });

    // How many runs needed an approval, the whole reply.
    out.append({ u"AnalyticsIntervention"_s, {}, {},
        {
            { u"interventionRate"_s, optional, Form::Real, 25, 0,
                u"unknown: as 0 its tile would say no run needed an approval"_s },
            { u"runsWithConfirmation"_s, optional, Form::Integer, 3, 0,
                u"unknown: as 0 its tile would say no run needed an approval"_s },
            { u"totalRuns"_s, optional, Form::Integer, 12, 0,
                u"unknown: as 0 its tile would say the window had no runs"_s },
        } });

    // The overview's figures of the last hour, the whole reply.
    out.append({ u"OverviewStats"_s, {}, {},
        {
            integer("totalRuns", 5, 0),
            { u"successRate"_s, optional, Form::Real, 80, 0,
                u"unknown: as 0 its tile would say no run of the hour succeeded"_s },
            { u"failedRuns"_s, optional, Form::Integer, 1, 0,
                u"unknown: as 0 its tile would say no run of the hour failed"_s },
        } });

    // A workflow whose success share strayed, as the overview lists it.
    out.append({ u"OverviewAnomaly"_s, { u"anomalies"_s }, {},
        {
            text("workflowName", u"Walk row"_s, u"Workflow"_s),
            text("direction", u"below"_s),
            { u"value"_s, optional, Form::Real, 40, 0,
                u"unknown: as 0 its row would say no run of the workflow succeeded"_s },
            { u"baseline"_s, optional, Form::Real, 90, 0,
                u"unknown: as 0 its row would say the workflow usually never succeeds"_s },
            real("deviation", 2.5),
        } });

    // The desktop activity's summary of the productivity reply.
    out.append({ u"AnalyticsProductivitySummary"_s, {}, { u"summary"_s },
        {
            { u"totalSessions"_s, optional, Form::Integer, 4, 0,
                u"unknown: as 0 its tile would say no session was recorded"_s },
            real("totalActiveTime", 5400000),
            { u"activePercentage"_s, optional, Form::Real, 40, 0,
                u"unknown: as 0 its tile would say none of the tracked time was active"_s },
            { u"averageProductivityScore"_s, optional, Form::Real, 70, 0,
                u"unknown: as 0 its tile would give the lowest score"_s },
            real("totalTimeSavingsOpportunity", 600000),
        } });

    // An app of the productivity reply: its name the first of "appName", "name" and "app" it holds,
    // its time the first of "totalTime", "duration" and "time".
    out.append({ u"AnalyticsProductivityApp"_s, { u"topApps"_s }, {},
        {
            text("appName", u"Walk row"_s),
            { u"name"_s, Reading::Unsaid, Form::Text, u"Walk name"_s },
            { u"app"_s, Reading::Unsaid, Form::Text, u"Walk app"_s },
            real("totalTime", 60000),
            { u"duration"_s, Reading::Unsaid, Form::Real, 30000 },
            { u"time"_s, Reading::Unsaid, Form::Real, 20000 },
        } });

    // A pattern (titled by the first of "title", "name" and "pattern") or a recent insight (by the
    // first of "title" and "message"); one without a title is shown as itself written out.
    out.append({ u"AnalyticsProductivityNote"_s, { u"patterns"_s, u"recentInsights"_s }, {},
        {
            text("title", u"Walk row"_s),
            { u"name"_s, Reading::Unsaid, Form::Text, u"Walk name"_s },
            { u"pattern"_s, Reading::Unsaid, Form::Text, u"Walk pattern"_s },
            { u"message"_s, Reading::Unsaid, Form::Text, u"Walk message"_s },
            text("description", u"Walk row"_s),
        } });

    // The runner's answer to a question about runs, the whole reply.
    out.append({ u"AnalyticsAnswer"_s, {}, {},
        {
            text("answer", u"Walk row"_s, QString()),
            real("confidence", 0.87),
            texts("sources", array({ u"runs"_s })),
        } });

    // A workflow's health, joined to the analytics' rows by its id.
    out.append({ u"WorkflowHealthEntry"_s, { u"workflows"_s }, {},
        {
            { u"workflowId"_s, optional, Form::Id, u"w1"_s, u""_s },
            text("status", u"healthy"_s),
            integer("totalRunsLast7Days", 5),
        } });

    // One step's figures of a workflow's analytics.
    out.append({ u"WorkflowStepStat"_s, { u"steps"_s }, {},
        {
            { u"stepIndex"_s, optional, Form::Integer, 2, 0,
                u"unknown: as 0 the row would be named the workflow's first step"_s },
            text("stepType", u"click"_s),
            { u"totalExecutions"_s, optional, Form::Integer, 9, 0,
                u"unknown: as 0 the row would say the step never ran"_s },
            { u"successRate"_s, optional, Form::Real, 75, 0,
                u"unknown: as 0 the row would say the step never succeeded"_s },
            real("avgDurationMs", 800),
            real("p50DurationMs", 700),
            real("p95DurationMs", 1900),
        } });

    // A bucket of a workflow's run durations, by its upper bound.
    out.append({ u"WorkflowDurationBucket"_s, { u"buckets"_s }, {},
        {
            real("bucketEnd", 1000),
            { u"count"_s, optional, Form::Real, 4, 0 },
        } });

    // A step of a workflow where its runs fail.
    out.append({ u"WorkflowCorrelation"_s, { u"correlations"_s }, {},
        {
            { u"stepIndex"_s, optional, Form::Integer, 2, 0,
                u"unknown: as 0 the entry would be named the workflow's first step"_s },
            text("stepType", u"click"_s),
            { u"failureCount"_s, optional, Form::Integer, 3, 0,
                u"unknown: as 0 the entry would say the step never failed"_s },
            { u"totalRuns"_s, optional, Form::Integer, 12, 0,
                u"unknown: as 0 the entry would say the workflow never ran"_s },
            { u"correlationRate"_s, optional, Form::Real, 25, 0,
                u"unknown: as 0 the entry would say no failure of the runs was at the step"_s },
            texts("commonErrors", array({ u"Walk row"_s })),
        } });

    // The AI's look at a workflow, the whole reply: each line shown only when it is there.
    out.append({ u"WorkflowAIInsight"_s, {}, {},
        {
            text("reason", u"Walk row"_s),
            text("summary", u"Walk row"_s),
            text("topIssue", u"Walk row"_s),
        } });

    return out;
}

} // namespace Pelorin::Test::RecordReadings
