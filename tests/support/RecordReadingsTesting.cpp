// Recordings, load, auto and browser testing, and the terminal.
#include "RecordMembers.h"

using namespace Qt::StringLiterals;

namespace Pelorin::Test::RecordReadings {

namespace {

using namespace Members;

Member realOr(const char *key, double value, double missingAs)
{
    return { QString::fromLatin1(key), optional, Form::Real, value, missingAs };
}

// A load run the runner gave no figures for would show as one with nothing passed and nothing failed.
const QString unknownLoadCount = u"unknown: as 0 a run without figures would read as one with no failures"_s;

QList<Record> recordings()
{
    QList<Record> out;

    // A recording session: it always reads, its counts and settings from two objects of their own.
    out.append({ u"RecordingSession"_s, { u"sessions"_s }, { u"session"_s },
        {
            id("id", u"w1"_s),
            text("name", u"Walk row"_s),
            texts("tags", array({ u"walk"_s })),
            flag("isFavorite", false),
            text("mode", u"background"_s, u"manual"_s),
            text("status", u"stopped"_s, u"stopped"_s),
            when("startedAt", earlier),
            when("stoppedAt"),
            // Neither an object: every member of it as left out.
            shaped("metadata",
                QJsonObject {
                    { u"totalEvents"_s, 3 }, { u"totalFrames"_s, 2 }, { u"apps"_s, array({ u"Finder"_s }) } },
                QJsonObject()),
            shaped("settings",
                QJsonObject { { u"frameRate"_s, 2 }, { u"captureScreen"_s, false },
                    { u"autoAnalyze"_s, true }, { u"privacyMode"_s, true } },
                QJsonObject()),
        } });

    // A session's counts and settings, and an event's payload, each of its own object; the session
    // and the event give what is left out its default (0 counts, no apps, screen captured, the other
    // flags off, no payload).
    out.append({ u"RecordingTotals"_s, {}, { u"metadata"_s },
        {
            integer("totalEvents", 3),
            integer("totalFrames", 2),
            { u"apps"_s, optional, Form::TextList, array({ u"Finder"_s }) },
        } });

    out.append({ u"RecordingSettings"_s, {}, { u"settings"_s },
        {
            real("frameRate", 2),
            { u"captureScreen"_s, optional, Form::Flag, false },
            { u"autoAnalyze"_s, optional, Form::Flag, true },
            { u"privacyMode"_s, optional, Form::Flag, true },
        } });

    out.append({ u"RecordingEventData"_s, {}, { u"data"_s },
        {
            real("x", 10),
            real("y", 20),
            text("button", u"left"_s),
            text("key", u"c"_s),
            { u"modifiers"_s, optional, Form::TextList, array({ u"cmd"_s }) },
            text("window", u"Walk row"_s),
            text("app", u"Finder"_s),
        } });

    // A page of sessions: how many there are in all, when the runner says (else as many as came).
    out.append({ u"RecordingSessions"_s, {}, {},
        {
            { u"sessions"_s, optional, Form::Shaped, array({ QJsonObject { { u"id"_s, u"w1"_s } } }),
                QJsonArray(), u"a reply without the list would show the recordings as none recorded"_s },
            integer("total", 1),
        } });

    // A recording's summary, absent until one is made.
    out.append({ u"ViewerSummary"_s, {}, {},
        {
            text("summary", u"Walk row"_s),
        } });

    // The disk the recordings take, and a clean-up's count.
    out.append({ u"RecordingStorage"_s, {}, {},
        {
            realOr("totalBytes", 2048, 0),
            integer("sessionCount", 2, 0),
        } });
    // Left out or 0, there was nothing to clean up.
    out.append({ u"CleanedUp"_s, {}, {},
        {
            integer("deleted", 4),
        } });

    // A captured event: its id is its place in the whole list, its payload only from "data".
    out.append({ u"RecordingEvent"_s, { u"events"_s }, {},
        {
            when("timestamp"),
            text("type", u"mouse_click"_s, u"event"_s),
            shaped("data",
                QJsonObject { { u"x"_s, 10 }, { u"y"_s, 20 }, { u"button"_s, u"left"_s },
                    { u"modifiers"_s, array({ u"cmd"_s }) } },
                QJsonObject()),
            integer("frameIndex", 1),
        } });

    // A listed frame: its index is the key of its image, so no frame without one.
    out.append({ u"ListedRecordingFrame"_s, { u"frames"_s }, {},
        {
            { u"index"_s, required, Form::Integer, 1 },
            when("timestamp"),
        } });

    out.append({ u"RecordingAnnotation"_s, { u"annotations"_s }, {},
        {
            id("id", u"w1"_s),
            integer("frameIndex", 1, 0),
            text("text", u"Walk row"_s, QString()),
            when("timestamp"),
        } });

    // A note without a time of its own takes the time it was made.
    out.append({ u"UndatedRecordingAnnotation"_s, { u"annotations"_s }, {},
        {
            id("id", u"w1"_s),
            integer("frameIndex", 1, 0),
            when("createdAt", earlier),
        } });

    out.append({ u"RecordingSuggestion"_s, { u"suggestions"_s }, {},
        {
            id("id", u"w1"_s),
            text("sessionId", u"w1"_s, QString()),
            text("title", u"Walk row"_s, u"Suggested workflow"_s),
            text("description", u"Walk row"_s, QString()),
            text("reasoning", u"Walk row"_s, QString()),
            realOr("confidence", 0.8, 0),
            text("status", u"pending"_s, u"pending"_s),
            // Only "detectedSteps" gives the steps, each kept as it comes.
            shaped("detectedSteps", array({ QJsonObject { { u"type"_s, u"wait"_s }, { u"ms"_s, 500 } } }),
                QJsonArray()),
            shaped("stepConfidences", array({ 0.9 }), QJsonArray()),
            when("createdAt", earlier),
        } });

    return out;
}

QList<Record> loadTesting()
{
    QList<Record> out;

    out.append({ u"LoadTestProject"_s, { u"projects"_s }, { u"project"_s },
        {
            id("id", u"w1"_s),
            text("name", u"Walk row"_s, u"Untitled"_s),
            text("description", u"Walk row"_s),
            text("workingDir", u"/walk/row"_s, QString()),
            text("testSuite", u"scale"_s, u"both"_s),
            // Kept as it comes, of any kind.
            shaped("envVars", QJsonObject { { u"WALK"_s, u"1"_s } }, none),
            flag("archived", false),
            text("targetUrl", u"https://walk.example"_s),
            text("testMode", u"both"_s, u"pytest"_s),
            when("createdAt", earlier),
            when("lastRunAt"),
            integer("totalRuns", 2, 0),
        } });

    out.append({ u"LoadTestConfig"_s, { u"configs"_s }, { u"config"_s },
        {
            id("id", u"w1"_s),
            text("projectId", u"w1"_s, QString()),
            text("name", u"Walk row"_s, u"Stress config"_s),
            text("description", u"Walk row"_s),
            text("source", u"ai"_s, u"manual"_s),
            text("targetUrl", u"https://walk.example"_s, QString()),
            shaped("endpoints",
                array({ QJsonObject {
                    { u"method"_s, u"POST"_s }, { u"path"_s, u"/walk"_s }, { u"weight"_s, 2 } } }),
                QJsonArray()),
            integer("concurrency", 50, 10),
            integer("durationSeconds", 60, 30),
            text("rampPattern", u"step"_s, u"linear"_s),
            integer("rampSteps", 3),
            shaped("headers", QJsonObject { { u"X-Walk"_s, u"1"_s } }, none),
            when("updatedAt"),
        } });

    // A pytest file written: without its path, "a pytest file".
    out.append({ u"WrotePytest"_s, {}, {},
        {
            text("filePath", u"/walk/test_load.py"_s),
        } });

    // One weighted request of a configuration; its id is made at each reading.
    out.append({ u"StressEndpoint"_s, { u"endpoints"_s }, {},
        {
            text("method", u"POST"_s, u"GET"_s),
            text("path", u"/walk"_s, u"/"_s),
            text("body", u"Walk row"_s, QString()),
            integer("weight", 2, 1),
        } });

    out.append({ u"LoadTestRun"_s, { u"runs"_s }, { u"run"_s },
        {
            id("id", u"w1"_s),
            text("projectId", u"w1"_s, QString()),
            text("status", u"completed"_s, u"pending"_s),
            when("startedAt", earlier),
            when("completedAt"),
            real("durationMs", 60000),
            { u"passed"_s, optional, Form::Integer, 2, 0, unknownLoadCount },
            { u"failed"_s, optional, Form::Integer, 0, 0, unknownLoadCount },
            { u"errors"_s, optional, Form::Integer, 0, 0, unknownLoadCount },
            { u"totalTests"_s, optional, Form::Integer, 2, 0, unknownLoadCount },
            text("output", u"Walk row"_s, QString()),
            text("error", u"Walk row"_s),
            text("configId", u"w1"_s),
            text("testMode", u"builtin"_s, u"pytest"_s),
            integer("requestsTotal", 1200),
            integer("requestsFailed", 3),
            real("avgLatencyMs", 42),
            real("p95LatencyMs", 90),
            real("p99LatencyMs", 120),
            real("maxRps", 300),
        } });

    // A point of a stress run's series, named by its time: no sample without one.
    out.append({ u"StressSample"_s, { u"metrics"_s }, {},
        {
            { u"timestamp"_s, required, Form::Date, date },
            realOr("requestsPerSecond", 120, 0),
            realOr("latencyP50", 20, 0),
            realOr("latencyP95", 80, 0),
            realOr("latencyP99", 110, 0),
            realOr("errorRate", 0.01, 0),
            realOr("activeConnections", 50, 0),
        } });

    return out;
}

QList<Record> autoTesting()
{
    QList<Record> out;

    out.append({ u"AutoTestSession"_s, { u"sessions"_s }, { u"session"_s },
        {
            id("id", u"w1"_s),
            text("inputUrl", u"https://walk.example"_s, QString()),
            text("inputType", u"github"_s, u"app"_s),
            text("githubRepo", u"walk/row"_s),
            text("detectedUrl", u"https://walk.example"_s),
            text("status", u"completed"_s, u"analyzing"_s),
            shaped("phases",
                array({ QJsonObject { { u"phase"_s, u"scanning"_s }, { u"status"_s, u"done"_s } } }),
                QJsonArray()),
            shaped("createdProjects",
                array({ QJsonObject { { u"system"_s, u"app-testing"_s }, { u"projectId"_s, u"w1"_s },
                    { u"projectName"_s, u"Walk row"_s } } }),
                QJsonArray()),
            integer("totalFindings", 2, 0),
            integer("criticalFindings", 1, 0),
            text("error", u"Walk row"_s),
            when("createdAt", earlier),
            when("completedAt"),
        } });

    // A start's answer: without the session's id the page stays on the list.
    out.append({ u"StartedSession"_s, {}, {},
        {
            text("sessionId", u"w1"_s),
        } });

    out.append({ u"AutoTestPhaseDetail"_s, { u"phases"_s }, {},
        {
            text("phase", u"scanning"_s, u"analyzing"_s),
            text("status", u"done"_s, u"pending"_s),
            when("startedAt", earlier),
            when("completedAt"),
            text("message", u"Walk row"_s),
        } });

    out.append({ u"AutoTestCreatedProject"_s, { u"createdProjects"_s }, {},
        {
            text("system", u"browser-testing"_s, u"app-testing"_s),
            text("projectId", u"w1"_s, QString()),
            text("projectName", u"Walk row"_s, u"Project"_s),
            text("runId", u"w1"_s),
            text("runStatus", u"completed"_s),
            integer("findingCount", 2),
        } });

    return out;
}

QList<Record> browserTesting()
{
    QList<Record> out;

    out.append({ u"BrowserTestSuite"_s, { u"suites"_s }, { u"suite"_s },
        {
            id("id", u"w1"_s),
            text("projectId", u"w1"_s, QString()),
            text("name", u"Walk row"_s, u"Suite"_s),
            text("description", u"Walk row"_s),
            text("source", u"ai"_s, u"ai"_s),
            text("suiteType", u"regression"_s, u"smoke"_s),
            shaped("scenarios", array({ QJsonObject { { u"id"_s, u"w1"_s }, { u"name"_s, u"Walk row"_s } } }),
                QJsonArray()),
            text("aiModelUsed", u"walk-model"_s),
            integer("version", 2, 1),
            flag("isActive", true, true),
            when("updatedAt"),
        } });

    // A scenario of a suite, also kept whole as it came, to be sent back so.
    out.append({ u"BrowserTestScenario"_s, { u"scenarios"_s }, {},
        {
            id("id", u"w1"_s),
            text("name", u"Walk row"_s, u"Scenario"_s),
            text("description", u"Walk row"_s, QString()),
            text("route", u"/walk"_s, u"/"_s),
            text("priority", u"high"_s, u"medium"_s),
            shaped("steps", array({ QJsonObject { { u"action"_s, u"click"_s } } }), QJsonArray()),
            texts("tags", array({ u"walk"_s })),
        } });

    out.append({ u"BrowserTestStep"_s, { u"steps"_s }, {},
        {
            text("action", u"click"_s, u"step"_s),
            text("selector", u"#go"_s),
            text("value", u"Walk row"_s),
            text("expected", u"Walk row"_s),
            text("description", u"Walk row"_s, QString()),
        } });

    // The runs now running, by id.
    out.append({ u"BrowserActiveRunsReply"_s, {}, {},
        {
            { u"activeRunIds"_s, optional, Form::TextList, array({ u"w1"_s }), QJsonArray(),
                u"required: read as none running, the runs that are would show as none, with no stop"_s },
        } });

    // What a scaffold wrote: only how many files is shown.
    out.append({ u"BrowserScaffoldReply"_s, {}, {},
        {
            { u"files"_s, optional, Form::Shaped, array({ u"playwright.config.ts"_s }), QJsonArray(),
                u"required: a scaffold whose reply names none would be said to have written 0 files"_s },
            texts("warnings", array({ u"Walk row"_s })),
        } });

    out.append({ u"BrowserTestResult"_s, { u"results"_s }, {},
        {
            id("id", u"w1"_s),
            text("testName", u"Walk row"_s, u"Test"_s),
            text("status", u"passed"_s, u"skipped"_s),
            real("durationMs", 1500),
            text("errorMessage", u"Walk row"_s),
            text("screenshotPath", u"/shots/w1.png"_s),
        } });

    return out;
}

// App Testing's library of saved scenarios, and its analytics.
QList<Record> appTesting()
{
    QList<Record> out;

    // A project's environment to run against: no environment without the text of both.
    out.append({ u"AppTestEnvironment"_s, { u"environments"_s }, {},
        {
            { u"name"_s, required, Form::Text, u"production"_s },
            { u"url"_s, required, Form::Text, u"https://walk.example"_s },
        } });

    // A result of the last run, read for its scenario's name: one without a name offers none.
    out.append({ u"NamedResult"_s, { u"results"_s }, {},
        {
            text("scenarioName", u"Walk row"_s),
        } });

    out.append({ u"AppTestSavedScenario"_s, { u"scenarios"_s }, { u"scenario"_s },
        {
            // Without one it is named by none: no request is sent for it.
            id("id", u"w1"_s),
            { u"name"_s, optional, Form::Text, u"Walk row"_s, u"Scenario"_s,
                u"required: the editor would save a name of ours over the runner's"_s },
            text("description", u"Walk row"_s, QString()),
            text("route", u"/walk"_s, u"/"_s),
            text("priority", u"high"_s, u"medium"_s),
            shaped("steps",
                array({ QJsonObject { { u"action"_s, u"click"_s }, { u"selector"_s, u"#go"_s } } }),
                QJsonArray()),
            texts("tags", array({ u"walk"_s })),
            text("suiteName", u"Walk row"_s, QString()),
            flag("isEnabled", true, true),
            flag("isTemplate", false),
            flag("isPinned", false),
            flag("isArchived", false),
            when("createdAt", earlier),
            when("updatedAt"),
        } });

    // A step of a saved scenario; its own id is made at each reading.
    out.append({ u"AppTestStepDraft"_s, { u"steps"_s }, {},
        {
            text("action", u"click"_s, u"navigate"_s),
            text("description", u"Walk row"_s, QString()),
            text("selector", u"#go"_s, QString()),
            text("value", u"Walk row"_s, QString()),
            text("expected", u"Walk row"_s, QString()),
        } });

    out.append({ u"AppTestFlakiness"_s, { u"flakiness"_s }, {},
        {
            text("scenarioName", u"Walk row"_s, u"Scenario"_s),
            integer("totalRuns", 5, 0),
            integer("passCount", 3, 0),
            integer("failCount", 2, 0),
            integer("flipCount", 1, 0),
            // Above 1 it is a percentage.
            realOr("flakinessScore", 0.4, 0),
        } });

    out.append({ u"AppTestCoverage"_s, {}, { u"coverage"_s },
        {
            shaped("routes",
                array({ QJsonObject { { u"path"_s, u"/cart"_s }, { u"pelorinCovered"_s, true } } }),
                QJsonArray()),
            realOr("coveragePercent", 62.5, 0),
            text("framework", u"nextjs"_s, u"unknown"_s),
            // Left out, the number of routes: the one of the row.
            integer("totalRoutes", 40, 1),
        } });

    out.append({ u"AppTestCoverageRoute"_s, { u"routes"_s }, {},
        {
            text("path", u"/cart"_s, u"/"_s),
            text("sourceFile", u"app/cart.tsx"_s, QString()),
            flag("pelorinCovered", true),
            flag("nativeTestCovered", true),
            texts("pelorinScenarios", array({ u"Walk row"_s })),
        } });

    // One run of a project's pass-rate trend: no point without its rate. (The analytics chart leaves
    // out one without its start too; the projects' and a report's trends don't need it.)
    out.append({ u"AppTestTrendPoint"_s, { u"sparkline"_s }, {},
        {
            // Without one the point is named by an id made on reading.
            id("runId", u"w1"_s),
            when("startedAt", earlier),
            { u"passRate"_s, required, Form::Real, 0.5 },
        } });

    // One day of a project's activity: no day without its key. A key is a "yyyy-MM-dd" day or an
    // instant, whose text no other form gives.
    out.append({ u"AppTestActivityDay"_s, { u"heatmap"_s }, {},
        {
            { u"date"_s, required, Form::Shaped, u"2026-01-01"_s },
            integer("count", 3, 0),
            real("passRate", 0.5),
        } });

    // The analytics' figures: each one left out shows as unknown.
    out.append({ u"AppTestSummary"_s, {}, {},
        {
            integer("totalProjects", 3),
            real("overallPassRate", 95),
            integer("runsToday", 2),
            text("topFailingScenario", u"Walk row"_s),
        } });

    // What a start of a run answers: without its id nothing opens.
    out.append({ u"StartedRun"_s, {}, {},
        {
            id("runId", u"w1"_s),
        } });

    // A browser viewport of a run or a project: no viewport without its two sizes.
    out.append({ u"TestingViewport"_s, { u"viewports"_s, u"defaultViewports"_s }, {},
        {
            // Left out, the sizes joined by "×".
            text("name", u"desktop"_s, u"1280\u00d7720"_s),
            { u"width"_s, required, Form::Integer, 1280 },
            { u"height"_s, required, Form::Integer, 720 },
            flag("isMobile", false),
        } });

    return out;
}

} // namespace

QList<Record> testingRecords()
{
    QList<Record> out = recordings() + loadTesting() + autoTesting() + browserTesting() + appTesting();

    // What the terminal's runner offers: a reply of its own, its tools each an object.
    out.append({ u"TerminalEnvInfo"_s, {}, {},
        {
            text("shell", u"/bin/bash"_s, u"/bin/zsh"_s),
            shaped("claude", QJsonObject { { u"installed"_s, true }, { u"version"_s, u"1.0.0"_s } },
                QJsonObject()),
            shaped("npm", QJsonObject { { u"installed"_s, true } }, QJsonObject()),
        } });

    return out;
}

} // namespace Pelorin::Test::RecordReadings
