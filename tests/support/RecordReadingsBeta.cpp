// Beta Testing: webapps, runs, findings, tests, flows and regions, the overview and a run's report.
#include "RecordMembers.h"

namespace Pelorin::Test::RecordReadings {

using namespace Members;

namespace {

// A finding count the runner left out reads as unknown: as 0 it would tell of a run, a flow run or a
// region that found nothing.
const QString unknownFindings = u"unknown: as 0 it would show a run that found nothing"_s;

// A row the editor saves by its id: one read without it would be saved as a new row beside the
// runner's, and its delete would name none.
const QString savedById = u"one without it would be saved as a new one and its delete would name none"_s;

// A total the runner left out reads as unknown: as 0 it would tell of a runner with no runs.
const QString unknownTotal = u"unknown: as 0 it would show a runner that ran nothing"_s;

Member count(const char *key, qint64 value)
{
    return { QString::fromLatin1(key), optional, Form::Integer, value, 0, unknownFindings };
}

} // namespace

QList<Record> betaTestingRecords()
{
    QList<Record> out;

    // A webapp. Its secrets are read only for whether the runner holds one: an empty text is none.
    out.append({ u"BetaProject"_s, { u"projects"_s }, {},
        {
            id("id", u"w1"_s),
            text("name", u"Walk row"_s, u"Untitled"_s),
            text("url", u"https://walk.example"_s, QString()),
            text("description", u"Walk row"_s),
            text("objective", u"Walk row"_s),
            text("authType", u"password"_s),
            when("createdAt", earlier),
            when("lastTestedAt"),
            integer("totalRuns", 2, 0),
            real("reliabilityScore", 87.5),
            flag("scheduleEnabled", false),
            text("scheduleCron", u"0 * * * *"_s),
            flag("notifyOnCritical", false, true),
            text("slackWebhook", u"https://hooks.walk.example/slack"_s, QString()),
            text("githubRepo", u"walk/row"_s),
            text("githubToken", u"walk-token"_s, QString()),
            text("credentialKey", u"walk-credential"_s, QString()),
            text("webhookSecretKey", u"walk-secret"_s, QString()),
            texts("includePatterns", array({ u"/app/*"_s })),
            texts("excludePatterns", array({ u"/admin/*"_s })),
            texts("testScenarios", array({ u"Walk row"_s })),
            { u"envVars"_s, optional, Form::TextMap, QJsonObject { { u"WALK"_s, u"1"_s } }, QJsonObject() },
            // The board the tracker files to, read from the webapp as it came.
            text("githubProjectOwner", u"walk"_s),
            integer("githubProjectNumber", 3),
        } });

    out.append({ u"BetaRun"_s, { u"runs"_s }, { u"run"_s },
        {
            id("id", u"w1"_s),
            text("projectId", u"w1"_s, QString()),
            text("status", u"completed"_s, u"pending"_s),
            text("phaseDetail", u"Walk row"_s),
            // Read only when "phaseDetail" gives none, which a row holding both never shows.
            { u"phase"_s, Reading::Unsaid, Form::Text, u"crawling"_s },
            when("startedAt", earlier),
            when("completedAt"),
            real("durationMs", 60000),
            text("error", u"Walk row"_s),
            integer("pagesVisited", 4, 0),
            integer("interactionsTested", 9, 0),
            count("findingsCount", 3),
            count("criticalCount", 1),
            count("highCount", 1),
            count("mediumCount", 1),
            count("lowCount", 1),
            text("browserEngine", u"chromium"_s),
            text("branch", u"main"_s),
            text("testId", u"w1"_s),
            text("parentRunId", u"w2"_s),
            // Only its "liveViewMode"; one that is no object, or an empty one, gives none.
            shaped("config", QJsonObject { { u"liveViewMode"_s, u"cdp"_s } }, QJsonObject()),
        } });

    out.append({ u"BetaFinding"_s, { u"findings"_s }, { u"finding"_s },
        {
            id("id", u"w1"_s),
            text("severity", u"high"_s, u"info"_s),
            text("category", u"broken_link"_s, u"functional"_s),
            text("title", u"Walk row"_s, u"Finding"_s),
            text("description", u"Walk row"_s, QString()),
            text("url", u"https://walk.example/a"_s, QString()),
            texts("reproductionSteps", array({ u"Open the page"_s })),
            text("screenshotPath", u"/shots/w1.png"_s),
            text("visualDiffPath", u"/shots/w1-diff.png"_s),
            texts("consoleErrors", array({ u"Walk row"_s })),
            when("discoveredAt"),
            text("aiReasoning", u"Walk row"_s),
            flag("isRegression", false),
            integer("recurrenceCount", 2, 0),
            text("workflowStatus", u"in-progress"_s, u"open"_s),
            text("pageContext", u"Walk row"_s),
            text("reproductionScript", u"Walk row"_s),
            text("runId", u"w1"_s, QString()),
            text("projectId", u"w1"_s, QString()),
            // 1 confirmed, -1 a false positive, 0 not reviewed.
            integer("confirmed", 1, 0),
            text("assigneeId", u"w1"_s),
            text("prLink", u"https://walk.example/pr/1"_s),
            integer("upvotes", 2, 0),
            texts("labels", array({ u"walk"_s })),
            flag("slaBreached", false),
            when("resolvedAt"),
            integer("githubIssueNumber", 12),
            text("elementContext", u"Walk row"_s),
            // Every element an entry, one that is no object of all defaults.
            shaped("networkErrors",
                array({ QJsonObject { { u"method"_s, u"POST"_s }, { u"url"_s, u"https://walk.example/api"_s },
                    { u"status"_s, 500 } } }),
                QJsonArray()),
            shaped("axeViolations",
                array({ QJsonObject { { u"id"_s, u"color-contrast"_s }, { u"impact"_s, u"serious"_s },
                    { u"description"_s, u"Walk row"_s }, { u"nodes"_s, 3 } } }),
                QJsonArray()),
        } });

    out.append({ u"BetaNetworkError"_s, { u"networkErrors"_s }, {},
        {
            text("method", u"POST"_s, u"GET"_s),
            text("url", u"https://walk.example/api"_s, QString()),
            integer("status", 500, 0),
        } });

    out.append({ u"BetaAxeViolation"_s, { u"axeViolations"_s }, {},
        {
            text("id", u"color-contrast"_s, QString()),
            text("impact", u"serious"_s, QString()),
            text("description", u"Walk row"_s, QString()),
            integer("nodes", 3, 0),
        } });

    // A named test: an empty id is one the runner has not stored yet.
    out.append({ u"BetaTest"_s, { u"tests"_s }, {},
        {
            text("id", u"w1"_s, QString()),
            text("webappId", u"w1"_s, QString()),
            text("name", u"Walk row"_s, u"Test"_s),
            text("description", u"Walk row"_s, QString()),
            text("objective", u"Walk row"_s, QString()),
            texts("testScenarios", array({ u"Walk row"_s })),
            texts("includePatterns", array({ u"/app/*"_s })),
            texts("excludePatterns", array({ u"/admin/*"_s })),
            integer("maxPages", 20),
            integer("maxInteractions", 50),
            flag("testEdgeCases", false, true),
            flag("testAccessibility", false, true),
            flag("testPerformance", false, true),
            // Elements without a numeric width and height are skipped.
            shaped("viewports",
                array({ QJsonObject {
                    { u"name"_s, u"desktop"_s }, { u"width"_s, 1280 }, { u"height"_s, 800 } } }),
                QJsonArray()),
            text("scheduleCron", u"0 * * * *"_s, QString()),
            flag("scheduleEnabled", true),
            flag("notifyOnCritical", false, true),
            text("slackWebhook", u"https://hooks.walk.example/slack"_s, QString()),
            when("createdAt", earlier),
            when("lastRunAt"),
            integer("totalRuns", 2, 0),
        } });

    out.append({ u"BetaComment"_s, { u"comments"_s }, { u"comment"_s },
        {
            id("id", u"w1"_s),
            text("userName", u"Walk row"_s, u"Someone"_s),
            text("body", u"Walk row"_s, QString()),
            when("createdAt", earlier),
        } });

    // A concurrent flow: its users, actions and sync points are records of their own below.
    out.append({ u"BetaFlow"_s, { u"flows"_s }, {},
        {
            { u"id"_s, optional, Form::Text, u"w1"_s, QString(), u"a flow "_s + savedById },
            text("name", u"Walk row"_s, QString()),
            text("description", u"Walk row"_s, QString()),
            shaped("userProfiles",
                array({ QJsonObject {
                    { u"id"_s, u"u1"_s }, { u"name"_s, u"Alice"_s }, { u"role"_s, u"buyer"_s } } }),
                QJsonArray()),
            shaped("actions",
                array({ QJsonObject {
                    { u"userId"_s, u"u1"_s }, { u"action"_s, u"navigate"_s }, { u"value"_s, u"/"_s } } }),
                QJsonArray()),
            shaped("syncPoints",
                array({ QJsonObject { { u"id"_s, u"s1"_s }, { u"name"_s, u"Checkout"_s },
                    { u"requiredUsers"_s, array({ u"u1"_s }) } } }),
                QJsonArray()),
            integer("timeoutMs", 30000, 60000),
        } });

    // A user of a flow: without an id, its key is made on reading (and saved with the flow).
    out.append({ u"BetaFlowUser"_s, { u"userProfiles"_s }, {},
        {
            id("id", u"u1"_s),
            text("name", u"Alice"_s, u"User"_s),
            text("role", u"buyer"_s, QString()),
        } });

    out.append({ u"BetaFlowAction"_s, { u"actions"_s }, {},
        {
            text("userId", u"u1"_s, QString()),
            text("action", u"click"_s, u"navigate"_s),
            text("selector", u"#buy"_s, QString()),
            text("value", u"/"_s, QString()),
            text("syncPointId", u"s1"_s, QString()),
        } });

    out.append({ u"BetaFlowSyncPoint"_s, { u"syncPoints"_s }, {},
        {
            id("id", u"s1"_s),
            text("name", u"Checkout"_s, u"Sync"_s),
            texts("requiredUsers", array({ u"u1"_s })),
        } });

    // A run of a flow, as its row shows it.
    out.append({ u"BetaFlowRun"_s, { u"runs"_s }, {},
        {
            text("status", u"completed"_s, u"pending"_s),
            when("startedAt", earlier),
            count("findingsCount", 3),
            // The beta-test run behind it: without one the row offers no "Open".
            text("runId", u"w1"_s),
            text("error", u"Walk row"_s),
            shaped("userResults",
                array({ QJsonObject { { u"userId"_s, u"u1"_s },
                    { u"actions"_s, array({ QJsonObject { { u"success"_s, true } } }) } } }),
                QJsonArray()),
        } });

    // One simulated user's part of a flow run, as its result line reads it.
    out.append({ u"BetaFlowUserResult"_s, { u"userResults"_s }, {},
        {
            text("userId", u"u1"_s, u"user"_s),
            shaped("actions",
                array({ QJsonObject { { u"success"_s, false }, { u"error"_s, u"Timeout"_s } } }),
                QJsonArray()),
        } });

    // One action of a user's result: a missing "success" counts as succeeded.
    out.append({ u"BetaFlowStepResult"_s, { u"actions"_s }, {},
        {
            flag("success", false, true),
            // Shown only after an action that failed.
            text("error", u"Timeout"_s),
        } });

    // A region of a webapp; the proxy password itself never comes back.
    out.append({ u"BetaGeoRegion"_s, { u"regions"_s }, {},
        {
            { u"id"_s, optional, Form::Text, u"w1"_s, QString(), u"a region "_s + savedById },
            text("name", u"Walk row"_s, QString()),
            text("countryCode", u"de"_s, QString()),
            text("proxyUrl", u"http://proxy.walk.example:8080"_s, QString()),
            text("proxyUsername", u"walk"_s, QString()),
            text("proxyPasswordKey", u"walk-proxy"_s, QString()),
            text("timezone", u"Europe/Berlin"_s, QString()),
            text("locale", u"de-DE"_s, QString()),
            // Kept as the decimal text of the number.
            real("latitude", 52.52),
            real("longitude", 13.405),
        } });

    // A region's row of a run's comparison.
    out.append({ u"BetaGeoComparisonRow"_s, { u"regions"_s }, {},
        {
            text("regionName", u"Walk row"_s, u"\u2014"_s),
            count("findingsCount", 3),
            // Shown as a duration; "—" when missing or negative.
            real("avgLoadMs", 1500),
        } });

    // The figures across every webapp, the whole of their reply.
    out.append({ u"BetaAnalytics"_s, {}, {},
        {
            // The number of webapps the page holds when left out, which no row could say.
            integer("totalProjects", 7),
            { u"totalRuns"_s, optional, Form::Integer, 12, 0, unknownTotal },
            { u"totalFindings"_s, optional, Form::Integer, 5, 0, unknownTotal },
            // A whole number, the fraction cut off; "—" when left out.
            integer("avgReliabilityScore", 87),
        } });

    // The webapps' totals, the whole of their reply: of them only the critical count is read.
    out.append({ u"BetaProjectTotals"_s, {}, {},
        {
            { u"criticalCount"_s, optional, Form::Integer, 3, 0,
                u"a reply without it would show a Critical tile of 0 over findings it never counted"_s },
        } });

    // A webapp's grade, the whole of its reply.
    out.append({ u"BetaReliability"_s, {}, {},
        {
            text("grade", u"B"_s, u"\u2014"_s),
            // The grade's tooltip; none when empty.
            text("details", u"Walk row"_s, QString()),
        } });

    // A run's report: its comparison with the previous run, the whole of its reply.
    out.append({ u"BetaReportDiff"_s, {}, {},
        {
            // Only false is a first run: one left out shows the counts, as true does.
            flag("hasPrevious", true, true),
            id("previousRunId", u"w2"_s),
            // Four lists, of which only the lengths show.
            { u"diff"_s, optional, Form::Shaped,
                QJsonObject { { u"newFindings"_s, array({ QJsonObject() }) },
                    { u"resolvedFindings"_s, QJsonArray() }, { u"recurringFindings"_s, QJsonArray() },
                    { u"regressions"_s, QJsonArray() } },
                QJsonObject(),
                u"unknown: four counts of 0 would tell of a run that changed nothing since the last"_s },
        } });

    // The webapp's reliability as the report's tile shows it, the whole of its reply.
    out.append({ u"BetaReportReliability"_s, {}, {},
        {
            text("grade", u"B"_s, u"\u2014"_s),
            // A whole number, the fraction cut off; no detail without one.
            integer("score", 87),
        } });

    out.append({ u"BetaReportPage"_s, { u"pages"_s }, {},
        {
            text("url", u"https://walk.example/a"_s, QString()),
            // The page's url when left out.
            text("pageTitle", u"Walk row"_s),
            integer("interactionCount", 4, 0),
        } });

    // A page's coverage: the reply is the list itself.
    out.append({ u"BetaReportCoverage"_s, {}, {},
        {
            text("pageUrl", u"https://walk.example/a"_s, QString()),
            // A fraction, or a percentage above 1; no gauge without one.
            real("score", 0.5),
        } });

    out.append({ u"BetaReportStability"_s, { u"scores"_s }, {},
        {
            text("url", u"https://walk.example/a"_s, QString()),
            flag("isStable", true),
            integer("findingsTotal", 2, 0),
            integer("totalVisits", 5, 0),
        } });

    out.append({ u"BetaReportApiFinding"_s, { u"findings"_s }, {},
        {
            text("severity", u"high"_s, u"info"_s),
            text("title", u"Walk row"_s, QString()),
            text("probeType", u"auth_bypass"_s, QString()),
            text("description", u"Walk row"_s, QString()),
        } });

    out.append({ u"BetaReportEndpoint"_s, { u"endpoints"_s }, {},
        {
            text("method", u"POST"_s, u"GET"_s),
            text("urlPattern", u"/api/items/:id"_s, QString()),
            flag("authRequired", true),
            // Nothing shown without one.
            integer("responseStatus", 200),
        } });

    // One run of a report's severity trend: the reply is the list itself.
    out.append({ u"BetaReportTrendPoint"_s, {}, {},
        {
            // The time of drawing when left out.
            when("date"),
            integer("critical", 1, 0),
            integer("high", 2, 0),
            integer("medium", 3, 0),
            integer("low", 4, 0),
        } });

    // A run's live view, the whole of its reply.
    out.append({ u"BetaLiveInfo"_s, {}, {},
        {
            text("mode", u"cdp"_s),
            text("devtoolsFrontendUrl", u"https://walk.example/devtools"_s),
            text("targetUrl", u"https://walk.example"_s),
            text("videoPath", u"/videos/w1.webm"_s),
        } });

    // The AI's root cause of a finding, the whole of its reply; sent back as it came for a fix.
    out.append({ u"BetaRootCause"_s, {}, {},
        {
            text("explanation", u"Walk row"_s, QString()),
            shaped("files",
                array({ QJsonObject {
                    { u"path"_s, u"src/cart.js"_s }, { u"line"_s, 42 }, { u"reason"_s, u"Walk row"_s } } }),
                QJsonArray()),
        } });

    out.append({ u"BetaRootCauseFile"_s, { u"files"_s }, {},
        {
            text("path", u"src/cart.js"_s, QString()),
            // ":" and the number after the path; the path alone without one.
            integer("line", 42),
            text("reason", u"Walk row"_s, QString()),
        } });

    // A suggested fix, the whole of its reply.
    out.append({ u"BetaFix"_s, {}, {},
        {
            text("explanation", u"Walk row"_s, QString()),
            // Shown only when not empty.
            text("patch", u"--- a/src/cart.js"_s, QString()),
            // A fraction, or a percentage above 1; no caption without one.
            real("confidence", 0.85),
        } });

    // A cluster of a run's findings.
    out.append({ u"BetaFindingCluster"_s, { u"clusters"_s }, {},
        {
            text("label", u"Walk row"_s, u"Cluster"_s),
            // Only how many there are.
            shaped("findingIds", array({ u"w1"_s, u"w2"_s }), QJsonArray()),
            // A fraction, or a percentage above 1; nothing shown without one.
            real("confidence", 0.85),
            text("rootCauseSummary", u"Walk row"_s, QString()),
        } });

    // A finding's chat: the session a chat opens (none: no chat could be started), and an answer
    // (shown as an empty message without its text).
    out.append({ u"BetaChatSession"_s, {}, {},
        {
            id("sessionId", u"w1"_s),
        } });

    out.append({ u"BetaChatAnswer"_s, {}, {},
        {
            text("reply", u"Walk row"_s),
        } });

    // A run's postmortem, and draft release notes (a structure of them shown as its JSON): a reply
    // without its text takes away the one shown.
    out.append({ u"BetaPostmortemReply"_s, {}, {},
        {
            text("postmortem", u"Walk row"_s),
        } });

    out.append({ u"BetaNotesReply"_s, {}, {},
        {
            text("notes", u"Walk row"_s),
        } });

    // A scenario the AI suggests, as an object: its description, else its name. The reply's list
    // holds texts too.
    out.append({ u"ScenarioText"_s, { u"scenarios"_s }, {},
        {
            text("description", u"Walk row"_s),
            text("name", u"Walk name"_s),
        } });

    out.append({ u"ScenariosReply"_s, {}, {},
        {
            { u"scenarios"_s, optional, Form::Shaped, array({ u"Walk row"_s }), QJsonArray(),
                u"a reply without the list would be taken for the AI suggesting nothing, and tell to "
                "set up an AI provider"_s },
        } });

    // A new webapp's id: its "projectId", else its "id" (the empty text without either).
    out.append({ u"CreatedProject"_s, {}, {},
        {
            id("projectId", u"w1"_s),
            id("id", u"w1"_s),
        } });

    // A new webhook's secret, shown once, and the address it signs for.
    out.append({ u"GeneratedWebhook"_s, {}, {},
        {
            text("secret", u"walk-secret"_s),
            text("webhookUrl", u"https://walk.example/hook"_s),
        } });

    // What filing a finding elsewhere says: an issue's number and link, another tracker's link and
    // name, or Sentry's match.
    out.append({ u"BetaFiled"_s, {}, {},
        {
            integer("issueNumber", 42),
            text("issueUrl", u"https://walk.example/issues/42"_s),
            text("sentryIssueUrl", u"https://walk.example/sentry/1"_s),
            { u"matched"_s, optional, Form::Flag, true },
            integer("occurrences", 12),
            text("url", u"https://walk.example/a"_s),
            text("incidentUrl", u"https://walk.example/incident"_s),
            text("identifier", u"WALK-1"_s),
            text("issueKey", u"WALK-2"_s),
        } });

    // A report's share link: its URL, else its token.
    out.append({ u"ShareReply"_s, {}, {},
        {
            text("shareUrl", u"https://walk.example/share"_s),
            text("token", u"walk-token"_s),
        } });

    return out;
}

} // namespace Pelorin::Test::RecordReadings
