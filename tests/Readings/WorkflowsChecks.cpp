// The records of workflows, their runs, analytics, the agent log and notifications, read by the program's own
// readings of them.
#include "Analytics/AnalyticsData.h"
#include "Analytics/AnalyticsOverviewText.h"
#include "Analytics/AnalyticsQualityText.h"
#include "Analytics/AnalyticsRecords.h"
#include "Analytics/AnalyticsWorkflowsText.h"
#include "Analytics/WorkflowAnalyticsRecords.h"
#include "Approvals/DesktopConfirmation.h"
#include "Approvals/WFPendingConfirmation.h"
#include "Approvals/WorkflowConfirmationReplies.h"
#include "Commands/CommandEditorModel.h"
#include "Logs/AgentLogEntry.h"
#include "Notifications/RunnerNotification.h"
#include "Overview/OverviewText.h"
#include "Overview/TestingProjects.h"
#include "ReadingChecks.h"
#include "RunDetail/RunAIModel.h"
#include "RunDetail/RunDetailReplies.h"
#include "RunDetail/RunTabModels.h"
#include "Runner/RunnerAgentRecords.h"
#include "Runner/RunnerHealth.h"
#include "Runs/RunCompareModel.h"
#include "WorkflowEditor/WFScheduleModels.h"
#include "Workflows/LibraryRecords.h"
#include "Workflows/RunsModels.h"
#include "WorkflowsPage/WFTemplatePreviewModel.h"
#include "WorkflowsPage/WorkflowTemplatesModel.h"

#include <tuple>

namespace Pelorin::Test::RecordReadings {

namespace {

// One fixed instant, handed to the readings below that need a time from outside the row. With the
// clock in its place, two readings of the same undated row would get different times and compare
// unequal.
const QDateTime readAt(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC);

// A definition as the library lists it.
std::optional<WorkflowItem> asRegistryItem(const JSONValue &value)
{
    // Reads in two steps, first the definition and then the list's item made from it. The check
    // therefore sees what the item keeps: a member of the definition that doesn't reach the item
    // makes no difference between two readings.
    const std::optional<WFDefinition> definition = asRunnerWrites<WFDefinition>(value);
    if (!definition)
        return std::nullopt;
    return WorkflowItem::fromRegistry(*definition);
}

// A row of the runner's pending list as the approval it becomes.
std::optional<WFPendingConfirmation> asPendingStep(const JSONValue &value)
{
    // A row that can't be read ends here, so the approval is made just from rows that were.
    const std::optional<WFPendingRow> row = asRunnerWrites<WFPendingRow>(value);
    if (!row)
        return std::nullopt;
    // The workflow's id and the time are passed in beside the row. Both are constant, so two
    // approvals made here can differ only through their rows.
    return WFPendingConfirmation::fromRow(u"w1"_s, *row, readAt);
}

// A desktop action as the runner's pending list gives it: undated, it is dated when listed.
std::optional<DesktopConfirmation> asListedConfirmation(const JSONValue &value)
{
    std::optional<DesktopConfirmation> record = asRunnerWrites<DesktopConfirmation>(value);
    // Fills in a missing time and leaves one the row gave as it is. Without this, an undated
    // action would be compared with an invalid time, which is not how the list holds it.
    if (record && !record->createdAt.isValid())
        record->createdAt = readAt;
    return record;
}

// One element of a tab's list, as the tab's rows read it.
template<class Row>
std::optional<Row> asOnlyRow(const JSONValue &value, const char *list,
    std::expected<QList<Row>, RunnerError> (*rows)(const std::expected<JSONValue, RunnerError> &))
{
    // Wraps the value as the reply a tab receives: for "variables" it becomes
    // {"variables":[value]}. `rows` takes an std::expected because the tab hands it a failed
    // request too; here it is given a successful one. Row is deduced from that function's type, so
    // callers needn't name it.
    const auto read = rows(JSONValue::object({ { QString::fromLatin1(list), JSONValue::array({ value }) } }));
    // An error and a list without the row both count as unread. The size is tested before
    // constFirst(), which needs an element.
    if (!read || read->size() != 1)
        return std::nullopt;
    return read->constFirst();
}

// A workflow's figures as the analytics' table of workflows shows them.
std::optional<AnalyticsWorkflowRow> asWorkflowsTableRow(const JSONValue &value)
{
    // The entry is read first, and a failure stops there, before the table's text is made from it.
    std::optional<WorkflowStatsEntry> entry = asRunnerWrites<WorkflowStatsEntry>(value);
    if (!entry)
        return std::nullopt;
    // The data holds this one workflow and defaults elsewhere, so the table has at most this entry
    // to show.
    AnalyticsData data;
    data.workflows = { *entry };
    // value(0) gives a default row when the list is empty, where at(0) would assert. An entry the
    // table left out would thus be read as a default row and not as nullopt.
    return AnalyticsWorkflowsText::rows(data).value(0);
}

// A message as the transcript holds it, undated ones dated when read; its own == takes three fields.
std::optional<RunnerAgentMessage> asTranscriptMessage(const JSONValue &value)
{
    std::optional<RunnerAgentMessage> message = asRunnerWrites<RunnerAgentMessage>(value);
    // The same treatment as a listed desktop action: a time in the message wins, and readAt stands
    // in just when there is none.
    if (message && !message->createdAt.isValid())
        message->createdAt = readAt;
    return message;
}

// Spreads a message into a tuple so that every member named here counts, the tool's call and
// result included. The comparison in the table below uses this in place of the message's own ==.
auto fields(const RunnerAgentMessage &m)
{
    using Call = std::tuple<Outside, JSONValue>;
    using Result = std::tuple<Outside, JSONValue, std::optional<Outside>>;
    // The call and the result stay optional inside the tuple, so a message without a call differs
    // from one whose call is empty. They are temporaries made here, which is why the tuple holds
    // values and not references.
    return std::tuple(m.id, m.role, m.content,
        m.toolCall ? std::optional(Call(m.toolCall->tool, m.toolCall->args)) : std::nullopt,
        m.toolResult ? std::optional(Result(m.toolResult->tool, m.toolResult->result, m.toolResult->error))
                     : std::nullopt,
        m.createdAt, m.isPending);
}

// A note written out changes with each member; it is shown only in the place of a title.
auto fields(const AnalyticsProductivityNote &n)
{
    // Ties the five members a title may come from, so a change in one shows even when another
    // would have been displayed. The references last as long as `n` does.
    return std::tie(n.title, n.name, n.pattern, n.message, n.description);
}

// A day of the quality trend as the points it draws (a point's own id is made at each reading).
using QualityPoints = QList<std::tuple<QDateTime, QString, double>>;
// Turns a day into day, series and value for the points it draws. The tuples leave the id out, so
// two readings of one day are equal when they draw the same points in the same order.
std::optional<QualityPoints> asQualityPoints(const JSONValue &value)
{
    const std::optional<AnalyticsQualityDay> day = asRunnerWrites<AnalyticsQualityDay>(value);
    if (!day)
        return std::nullopt;
    QualityPoints out;
    // points() takes a list of days, so this one is passed as a list of one.
    for (const AnalyticsQualityPoint &point : AnalyticsQualityText::points({ *day }))
        out.append({ point.day, point.series, point.value });
    // A day that can be read but draws nothing is treated as unread, since the trend would show no
    // trace of it.
    if (out.isEmpty())
        return std::nullopt;
    return out;
}

// The runner's answer as the Overview tab shows it: its text and the caption of its confidence and
// sources.
std::optional<std::pair<QString, QString>> asShownAnswer(const JSONValue &value)
{
    // Only the two shown texts are compared: answers that differ in a member which changes neither
    // text are equal here.
    const std::optional<AnalyticsAnswer> answer = asRunnerWrites<AnalyticsAnswer>(value);
    if (!answer)
        return std::nullopt;
    return std::pair(
        AnalyticsOverviewText::answerText(*answer), AnalyticsOverviewText::answerCaption(*answer));
}

// An anomaly as the overview's card shows it (a nameless one is "Workflow"), with its direction's word.
using OverviewAnomalyShown = std::tuple<QString, std::optional<Outside>, QString>;
std::optional<OverviewAnomalyShown> asOverviewAnomalyRow(const JSONValue &value)
{
    // Read first as the record, then as the card's row, because the direction is taken from the
    // record while the name and caption come from the row.
    const std::optional<OverviewAnomaly> anomaly = asRunnerWrites<OverviewAnomaly>(value);
    if (!anomaly)
        return std::nullopt;
    const OverviewText::AnomalyRow row = OverviewText::anomalyRow(*anomaly);
    // The direction stands beside the texts, so two anomalies with the same name and caption still
    // differ by it. A missing name and the name "Workflow" give the same first element.
    return std::tuple(row.workflowName.text(), anomaly->direction, row.caption.text());
}

} // namespace

// The counterpart of testingChecks for these records, with the same rule for keys. Many entries
// read a record as far as a page shows it, so the type in Reader<> is often not the one in the
// key: WFDefinition is checked as a WorkflowItem, and WFPendingRow as a WFPendingConfirmation.
Checks workflowChecks()
{
    return {
        { u"WFDefinition"_s, check(Reader<WorkflowItem> { asRegistryItem }) },
        { u"WFProject"_s, check<WFProject>() },
        { u"WFSchedule"_s, check<WFSchedule>() },
        { u"WFVersion"_s, check<WFVersion>() },
        { u"RecordedVersion"_s, check<RecordedVersion>() },
        { u"ScheduleNext"_s, check<ScheduleNext>() },
        { u"DetailRunReply"_s, check<DetailRunReply>() },
        { u"Suggestion"_s, check<RunAI::Suggestion>() },
        { u"RunStepItem"_s, check<RunStepItem>() },
        { u"RunCommentItem"_s, check<RunCommentItem>() },
        { u"RunTagItem"_s, check<RunTagItem>() },
        { u"RunnerNotification"_s, check(Reader<RunnerNotification> { [](const JSONValue &value) {
             // A lambda, since a reader is called with the value alone and fromRunner also needs
             // the time.
             return RunnerNotification::fromRunner(value, readAt);
         } }) },
        { u"AgentLogEntry"_s, check<AgentLogEntry>() },
        { u"CommandLoop"_s, check<CommandLoop>() },
        { u"CommandPass"_s, check<CommandPass>() },
        { u"SavedCommand"_s, check<SavedCommand>() },
        { u"WFTemplate"_s, check<WFTemplate>() },
        { u"AnalyticsStats"_s, check<AnalyticsStats>() },
        { u"AnalyticsROI"_s, check<AnalyticsROI>() },
        { u"AnalyticsQualityDay"_s, check(Reader<QualityPoints> { asQualityPoints }) },
        { u"RunnerConversation"_s, check<RunnerConversation>() },
        { u"RunnerAgentMessage"_s,
            check(Reader<RunnerAgentMessage> { asTranscriptMessage,
                [](const RunnerAgentMessage &a, const RunnerAgentMessage &b) {
                    return fields(a) == fields(b);
                } }) },
        { u"RunnerAgentToolCall"_s, check<RunnerAgentToolCall>() },
        { u"RunnerAgentToolResult"_s, check<RunnerAgentToolResult>() },
        { u"AnalyticsAnomaly"_s, check<AnalyticsAnomaly>() },
        { u"AnalyticsFailingWorkflow"_s, check<AnalyticsFailingWorkflow>() },
        { u"AnalyticsDormantWorkflow"_s, check<AnalyticsDormantWorkflow>() },
        { u"WorkflowStatsEntry"_s, check(Reader<AnalyticsWorkflowRow> { asWorkflowsTableRow }) },
        { u"AnalyticsInsightCard"_s, check<AnalyticsInsightCard>() },
        { u"AnalyticsBucket"_s, check<AnalyticsBucket>() },
        { u"RunnerHealth"_s, check(Reader<RunnerHealth> { [](const JSONValue &value) {
             // The result is put in an optional to fit what a Reader returns. This lambda has no
             // branch that turns a value down.
             return std::optional(RunnerHealth::fromJSON(value));
         } }) },
        { u"RunCompareCell"_s, check<RunCompareCell>() },
        { u"CompareStep"_s,
            check(Reader<CompareStep> { [](const JSONValue &value) -> std::optional<CompareStep> {
                // Decoding alone isn't enough for a step to count as read, so its result is looked
                // at once more before it is returned.
                std::optional<CompareStep> step = asRunnerWrites<CompareStep>(value);
                // A step whose stepIndex tests as false is dropped although it decoded.
                if (step && !step->stepIndex)
                    return std::nullopt;
                return step;
            } }) },
        { u"PreviewTemplate"_s, check<PreviewTemplate>() },
        { u"RunVariableRow"_s, check(Reader<RunVariableRow> { [](const JSONValue &value) {
             // The name must be the key that RunVariables::extracted looks under. Under another
             // name the row would not be found, and a good value would seem unread.
             return asOnlyRow(value, "variables", RunVariables::extracted);
         } }) },
        { u"RunNetworkRequest"_s, check(Reader<RunNetworkRequest> { [](const JSONValue &value) {
             // The same wrapping for the network tab, whose rows stand under "requests".
             return asOnlyRow(value, "requests", RunNetwork::requests);
         } }) },
        { u"DesktopConfirmation"_s, check(Reader<DesktopConfirmation> { asListedConfirmation }) },
        { u"WFPendingRow"_s, check(Reader<WFPendingConfirmation> { asPendingStep }) },
        { u"PendingStepRows"_s, check<PendingStepRows>() },
        { u"NamedRun"_s, check<NamedRun>() },
        { u"AnalyticsDayStats"_s, check<AnalyticsDayStats>() },
        { u"AnalyticsHeatmapCell"_s, check<AnalyticsHeatmapCell>() },
        { u"AnalyticsPercentiles"_s, check<AnalyticsPercentiles>() },
        { u"AnalyticsFlakiness"_s, check<AnalyticsFlakiness>() },
        { u"AnalyticsCorrelatedFailure"_s, check<AnalyticsCorrelatedFailure>() },
        { u"AnalyticsStepTime"_s, check<AnalyticsStepTime>() },
        { u"AnalyticsIntervention"_s, check<AnalyticsIntervention>() },
        { u"OverviewStats"_s, check<OverviewStats>() },
        { u"OverviewAnomaly"_s, check(Reader<OverviewAnomalyShown> { asOverviewAnomalyRow }) },
        { u"AnalyticsProductivitySummary"_s, check<AnalyticsProductivitySummary>() },
        { u"AnalyticsProductivityApp"_s, check<AnalyticsProductivityApp>() },
        { u"AnalyticsProductivityNote"_s,
            check(Reader<AnalyticsProductivityNote> { asRunnerWrites<AnalyticsProductivityNote>,
                [](const AnalyticsProductivityNote &a, const AnalyticsProductivityNote &b) {
                    // Compares the members themselves and not the shown title, so a change in one
                    // that isn't displayed is still noticed.
                    return fields(a) == fields(b);
                } }) },
        { u"WorkflowHealthEntry"_s, check<WorkflowHealthEntry>() },
        { u"WorkflowStepStat"_s, check<WorkflowStepStat>() },
        { u"WorkflowDurationBucket"_s, check<WorkflowDurationBucket>() },
        { u"WorkflowCorrelation"_s, check<WorkflowCorrelation>() },
        { u"WorkflowAIInsight"_s, check<WorkflowAIInsight>() },
        { u"AnalyticsAnswer"_s, check(Reader<std::pair<QString, QString>> { asShownAnswer }) },
    };
}

} // namespace Pelorin::Test::RecordReadings
