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

    return out;
}

} // namespace Pelorin::Test::RecordReadings
