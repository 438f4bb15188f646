// The records of workflows, their runs, analytics, the agent log and notifications, read by the program's own
// readings of them.
#include "Logs/AgentLogEntry.h"
#include "Notifications/RunnerNotification.h"
#include "ReadingChecks.h"
#include "Workflows/LibraryRecords.h"
#include "Workflows/RunsModels.h"

namespace Pelorin::Test::RecordReadings {

namespace {

const QDateTime readAt(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC);

// A definition as the library lists it.
std::optional<WorkflowItem> asRegistryItem(const JSONValue &value)
{
    const std::optional<WFDefinition> definition = asRunnerWrites<WFDefinition>(value);
    if (!definition)
        return std::nullopt;
    return WorkflowItem::fromRegistry(*definition);
}

} // namespace

Checks workflowChecks()
{
    return {
        { u"WFDefinition"_s, check(Reader<WorkflowItem> { asRegistryItem }) },
        { u"WFProject"_s, check<WFProject>() },
        { u"WFSchedule"_s, check<WFSchedule>() },
        { u"WFVersion"_s, check<WFVersion>() },
        { u"RunStepItem"_s, check<RunStepItem>() },
        { u"RunCommentItem"_s, check<RunCommentItem>() },
        { u"RunTagItem"_s, check<RunTagItem>() },
        { u"RunnerNotification"_s, check(Reader<RunnerNotification> { [](const JSONValue &value) {
             return RunnerNotification::fromRunner(value, readAt);
         } }) },
        { u"AgentLogEntry"_s, check<AgentLogEntry>() },
    };
}

} // namespace Pelorin::Test::RecordReadings
