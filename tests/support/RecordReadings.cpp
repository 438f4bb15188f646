#include "RecordMembers.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace Pelorin::Test::RecordReadings {

namespace {

using namespace Members;

QList<Record> build()
{
    QList<Record> out;

    // An App Testing project: every member has a default, so no project fails on one.
    out.append({ u"AppTestProject"_s, { u"projects"_s }, { u"project"_s },
        {
            id("id", u"w1"_s),
            { u"name"_s, optional, Form::Text, u"Walk row"_s, u"Untitled"_s,
                u"left empty: the editor would save a name of ours over the runner's"_s },
            text("description", u"Walk row"_s),
            text("githubRepo", u"walk/row"_s, QString()),
            text("defaultBranch", u"develop"_s, u"main"_s),
            shaped("environments",
                array({ QJsonObject {
                    { u"name"_s, u"production"_s }, { u"url"_s, u"https://walk.example"_s } } }),
                QJsonArray()),
            when("createdAt", earlier),
            when("lastTestedAt"),
            integer("totalRuns", 2, 0),
            flag("isPinned", false),
            flag("archived", false),
            flag("scheduleEnabled", false),
            text("scheduleCron", u"0 * * * *"_s),
            flag("notifyPrComment", false),
            shaped("defaultViewports", QJsonArray(), QJsonArray()),
            { u"envVars"_s, optional, Form::TextMap, QJsonObject { { u"WALK"_s, u"1"_s } }, QJsonObject() },
            text("slackWebhook", u"https://hooks.walk.example/slack"_s),
            text("discordWebhook", u"https://hooks.walk.example/discord"_s),
            text("teamsWebhook", u"https://hooks.walk.example/teams"_s),
            { u"notifyEmails"_s, optional, Form::TextList, array({ u"qa@walk.example"_s }), QJsonArray() },
            flag("notifyOnFailure", false),
            // Only whether a secret is stored is read: an empty text is none.
            text("webhookSecretKey", u"walk-secret"_s, QString()),
            text("githubTokenKey", u"walk-token"_s, QString()),
            // Only how many are saved is read.
            shaped("savedScenarios", array({ QJsonObject() }), QJsonArray()),
            text("browserEngine", u"chromium"_s),
        } });

    out.append({ u"AppTestRun"_s, { u"runs"_s }, { u"run"_s },
        {
            id("id", u"w1"_s),
            // An empty text when left out, which is no project's id.
            id("projectId", u"w1"_s),
            text("environment", u"production"_s, u"\u2014"_s),
            text("environmentUrl", u"https://walk.example"_s, QString()),
            text("status", u"completed"_s, u"pending"_s),
            text("phase", u"Walk row"_s),
            text("phaseDetail", u"Walk row"_s),
            when("startedAt", earlier),
            when("completedAt"),
            real("durationMs", 60000),
            text("error", u"Walk row"_s),
            { u"scenariosTotal"_s, optional, Form::Integer, 2, 0, unknownCount },
            { u"scenariosPassed"_s, optional, Form::Integer, 2, 0, unknownCount },
            { u"scenariosFailed"_s, optional, Form::Integer, 0, 0, unknownCount },
            integer("prNumber", 7),
            text("branch", u"main"_s),
            flag("webhookTriggered", false),
            flag("isDryRun", false),
            text("browserEngine", u"chromium"_s),
            text("notes", u"Walk row"_s),
            text("repoAnalysis", u"Walk row"_s),
            shaped("scenarios",
                array({ QJsonObject { { u"name"_s, u"Walk row"_s }, { u"priority"_s, u"high"_s } } }),
                QJsonArray()),
            text("parentRunId", u"w2"_s),
            text("prTitle", u"Walk row"_s),
            text("commitSha", u"abc123"_s),
            shaped("viewports", array({ QJsonObject { { u"name"_s, u"desktop"_s } } }), QJsonArray()),
            { u"videoPaths"_s, optional, Form::TextMap,
                QJsonObject { { u"Walk row"_s, u"/videos/w1.webm"_s } }, QJsonObject() },
        } });

    out.append({ u"AppTestResult"_s, { u"results"_s }, { u"result"_s },
        {
            id("id", u"w1"_s),
            text("scenarioName", u"Walk row"_s, u"Scenario"_s),
            text("scenarioDescription", u"Walk row"_s),
            text("status", u"passed"_s, u"error"_s),
            real("durationMs", 1500),
            text("errorMessage", u"Walk row"_s),
            text("screenshotPath", u"/shots/w1.png"_s),
            shaped("steps",
                array({ QJsonObject { { u"action"_s, u"click"_s }, { u"description"_s, u"Walk row"_s },
                    { u"status"_s, u"passed"_s } } }),
                QJsonArray()),
            { u"consoleErrors"_s, optional, Form::TextList, array({ u"Walk row"_s }), QJsonArray() },
            // Both the list of failed requests and their count.
            shaped("networkErrors",
                array({ QJsonObject { { u"method"_s, u"GET"_s }, { u"url"_s, u"https://walk.example/a"_s },
                    { u"status"_s, 500 } } }),
                QJsonArray()),
            text("viewport", u"desktop"_s),
            text("aiExplanation", u"Walk row"_s),
            text("aiSuggestedFix", u"Walk row"_s),
            real("aiConfidence", 0.8),
            integer("retryCount", 1, 0),
            { u"stepScreenshots"_s, optional, Form::TextList, array({ u"/shots/s1.png"_s }), QJsonArray() },
            when("executedAt"),
            integer("flakyCount", 1, 0),
            text("aiReliabilityNote", u"Walk row"_s),
            shaped("performanceMetrics", QJsonObject { { u"ttfb"_s, 120 }, { u"loadTime"_s, 900 } },
                QJsonObject()),
        } });

    // One executed step of a result; its id is its place in the result's list.
    out.append({ u"AppTestStepResult"_s, { u"steps"_s }, {},
        {
            text("action", u"click"_s, u"step"_s),
            text("description", u"Walk row"_s, QString()),
            text("status", u"passed"_s, u"skipped"_s),
            text("errorMessage", u"Walk row"_s),
            text("screenshotPath", u"/shots/s1.png"_s),
        } });

    // A step of a running scenario, from a step progress event: no step without its two places.
    out.append({ u"LiveStep"_s, {}, {},
        {
            { u"scenarioIndex"_s, required, Form::Integer, 0 },
            { u"stepIndex"_s, required, Form::Integer, 2 },
            // "Scenario " and the scenario's place from 1.
            text("scenarioName", u"Walk row"_s, u"Scenario 1"_s),
            text("stepAction", u"click"_s, u"step"_s),
            text("stepDescription", u"Walk row"_s, QString()),
            text("stepStatus", u"passed"_s, u"running"_s),
            text("errorMessage", u"Walk row"_s),
            // The time of reading when left out.
            when("timestamp"),
        } });

    out.append({ u"WorkflowRun"_s, { u"runs"_s }, { u"run"_s }, workflowRunMembers() });

    // One event of a run: without an id it is named by the caller.
    out.append({ u"WorkflowEventRow"_s, { u"events"_s }, {},
        {
            id("id", u"w1"_s),
            text("type", u"step_completed"_s, u"event"_s),
            integer("stepIndex", 0),
            shaped("payload", QJsonObject { { u"stepType"_s, u"wait"_s }, { u"message"_s, u"Walk row"_s } },
                none),
            text("level", u"info"_s, u"info"_s),
            when("timestamp"),
        } });

    // Browser Testing: a project, its runs.
    out.append({ u"BrowserTestProject"_s, { u"projects"_s }, { u"project"_s },
        {
            id("id", u"w1"_s),
            text("name", u"Walk row"_s, u"Untitled"_s),
            text("description", u"Walk row"_s),
            text("appUrl", u"https://walk.example"_s, QString()),
            text("projectDir", u"/walk/row"_s),
            text("mode", u"built-in"_s, u"built-in"_s),
            texts("enabledRunners", array({ u"playwright"_s })),
            // Kept as it comes, of any kind.
            shaped("envVars", QJsonObject { { u"WALK"_s, u"1"_s } }, none),
            flag("isPinned", false),
            flag("archived", false),
            text("githubRepo", u"walk/row"_s),
            text("githubBranch", u"main"_s),
            when("lastAiGenerationAt"),
            when("createdAt", earlier),
            when("updatedAt"),
        } });

    out.append({ u"BrowserTestRun"_s, { u"runs"_s }, { u"run"_s },
        {
            id("id", u"w1"_s),
            id("projectId", u"w1"_s),
            text("runner", u"playwright"_s, u"playwright"_s),
            text("testKind", u"smoke-test"_s, u"smoke-test"_s),
            text("status", u"completed"_s, u"pending"_s),
            when("startedAt", earlier),
            when("completedAt"),
            real("durationMs", 60000),
            text("output", u"Walk row"_s, QString()),
            integer("exitCode", 0),
            integer("totalTests", 2),
            integer("passedTests", 2),
            integer("failedTests", 0),
            texts("screenshotPaths", array({ u"/shots/w1.png"_s })),
            flag("headed", false),
            text("cliCommand", u"npx walk test"_s),
            text("suiteId", u"w1"_s),
            flag("aiGenerated", false),
        } });

    // Commands: a command, and one run of it.
    out.append({ u"RunnerCommand"_s, { u"commands"_s }, { u"command"_s },
        {
            id("id", u"w1"_s),
            text("name", u"Walk row"_s, u"Command"_s),
            text("slug", u"walk-row"_s, QString()),
            text("description", u"Walk row"_s, QString()),
            text("instruction", u"Walk row"_s, QString()),
            text("category", u"testing"_s, u"general"_s),
            texts("tags", array({ u"walk"_s })),
            shaped("parameters",
                array({ QJsonObject { { u"name"_s, u"target"_s }, { u"type"_s, u"string"_s },
                    { u"default"_s, u"a"_s }, { u"required"_s, false } } }),
                QJsonArray()),
            // Its loop settings: a missing or empty object is no loop.
            shaped("loopConfig",
                QJsonObject { { u"maxIterations"_s, 3 }, { u"completionCondition"_s, u"done"_s } },
                QJsonObject()),
            flag("builtin", false),
            flag("enabled", true, true),
            when("updatedAt"),
        } });

    out.append({ u"CommandExecution"_s, { u"executions"_s }, { u"execution"_s },
        {
            id("id", u"w1"_s),
            { u"commandId"_s, optional, Form::Id, u"w1"_s, std::nullopt,
                u"an execution without it would belong to no command, and its command would show \"Not run "
                "yet\" over a run it had"_s },
            { u"status"_s, optional, Form::Text, u"completed"_s, u"running"_s,
                u"a run we called running would be offered a stop and watched as live; read as the runner's "
                "own word (a text or a number)"_s },
            // Both kept whole, of any kind.
            shaped("parameters", QJsonObject { { u"target"_s, u"a"_s } }, none),
            integer("iterations", 1, 0),
            integer("maxIterations", 3),
            shaped("iterationLog",
                array({ QJsonObject { { u"iteration"_s, 1 }, { u"result"_s, u"Walk row"_s },
                    { u"conditionMet"_s, true }, { u"timestamp"_s, date } } }),
                QJsonArray()),
            shaped("result", u"Walk row"_s, none),
            text("error", u"Walk row"_s),
            when("startedAt", earlier),
            when("completedAt"),
        } });

    return out;
}

} // namespace

const QList<Record> &records()
{
    static const QList<Record> table = build() + betaTestingRecords() + testingRecords() + workflowRecords()
        + settingsRecords() + eventRecords();
    return table;
}

const Record *record(const QString &type)
{
    for (const Record &entry : records()) {
        if (entry.type == type)
            return &entry;
    }
    return nullptr;
}

QJsonObject fullRow(const Record &record)
{
    QJsonObject row;
    for (const Member &member : record.members)
        row.insert(member.key, member.value);
    return row;
}

QList<LenientForm> lenientForms(Form form)
{
    switch (form) {
    case Form::Text:
        return { { u"a number"_s, u"42"_s, 42 }, { u"a fraction"_s, u"1.5"_s, 1.5 },
            { u"true"_s, u"true"_s, true }, { u"false"_s, u"false"_s, false } };
    case Form::Id:
        return { { u"a number id"_s, u"42"_s, 42 } };
    case Form::Integer:
        return { { u"numeric text"_s, 7, u"7"_s }, { u"a fraction"_s, 7, 7.9 },
            { u"a fraction as text"_s, 7, u"7.9"_s }, { u"a negative fraction"_s, -7, -7.9 },
            { u"true"_s, 1, true }, { u"false"_s, 0, false } };
    case Form::Real:
        return { { u"numeric text"_s, 2.5, u"2.5"_s }, { u"an exponent as text"_s, 1500, u"1.5e3"_s },
            { u"true"_s, 1, true } };
    case Form::Flag:
        return { { u"yes"_s, true, u"yes"_s }, { u"Yes"_s, true, u"Yes"_s }, { u"TRUE"_s, true, u"TRUE"_s },
            { u"1 as text"_s, true, u"1"_s }, { u"no"_s, false, u"no"_s },
            { u"another word"_s, false, u"on"_s }, { u"a number"_s, true, 2 }, { u"zero"_s, false, 0 } };
    case Form::Date:
        return { { u"epoch seconds"_s, date, 1767225660 }, { u"epoch milliseconds"_s, date, 1767225660000.0 },
            { u"epoch seconds as text"_s, date, u"1767225660"_s },
            { u"fractional seconds"_s, date, u"2026-01-01T00:01:00.000Z"_s } };
    case Form::TextList:
        return { { u"numbers and booleans"_s, array({ u"a"_s, u"1"_s, u"true"_s }),
                     array({ u"a"_s, 1, true }) },
            { u"other elements"_s, array({ u"a"_s }), array({ u"a"_s, none, QJsonObject() }) } };
    case Form::TextMap:
        return { { u"numbers and booleans"_s, QJsonObject { { u"A"_s, u"1"_s }, { u"B"_s, u"true"_s } },
                     QJsonObject { { u"A"_s, 1 }, { u"B"_s, true } } },
            { u"other members"_s, QJsonObject { { u"A"_s, u"1"_s } },
                QJsonObject { { u"A"_s, u"1"_s }, { u"C"_s, none }, { u"D"_s, array({ 1 }) } } } };
    case Form::Shaped:
        return {};
    }
    return {};
}

} // namespace Pelorin::Test::RecordReadings
