/*
 * Builds JSON bodies in memory and registers them as GET routes on the fake runner. feedListPages
 * is the way in: it calls the builders once with a single `now` while the routes are being set up,
 * so most requests are answered from finished bytes. Sparklines and recording pages are the
 * exceptions, computed per request. Values follow from loop indexes, constants and `now`, with no
 * random source, which keeps the load alike from run to run. Replies refer to each other by ids
 * such as "wf_7", "cmd_7" and "atp_7", so a count or id format changed in one builder can leave
 * references in another pointing at nothing.
 */
#pragma once
// The runner's replies that fill the list pages of bench_page_open at a heavy user's scale: 500
// projects on each testing page, 300 auto-testing sessions, 1,000 commands with their last 200
// executions, 2,000 recordings served a page at a time, and the analytics page's statistics over
// 1,000 workflows. Every reply has the shape the page's decoder reads; dates count back from `now`.
#include "FakeServer.h"
#include "Shared/JSONValue.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>

#include <algorithm>

namespace Pelorin::Bench {

using namespace Qt::StringLiterals;

// Must stay at least AutoSessionCount: session i names project "atp_i" as the one it created, and
// that id is in the app-testing list only while i is below this count.
constexpr int TestingProjectCount = 500;
constexpr int AutoSessionCount = 300;
// executionsReply takes its command ids modulo this count, so executions keep pointing at listed
// commands when it changes.
constexpr int CommandCount = 1'000;
constexpr int ExecutionCount = 200;
// Used in three places that have to agree: the end of the last page, the `total` sent with each
// page and the session count of the storage-usage reply.
constexpr int RecordingCount = 2'000;
// Must stay above 909, the highest workflow index written out by hand: the dormant table names
// "wf_900" to "wf_909", and the secrets' usage reaches "wf_399".
constexpr int AnalyticsWorkflowCount = 1'000;

// A positive `secondsBack` lies in the past. Qt::ISODate writes whole seconds, and marks the zone
// for a UTC time but not for a local one, so the time spec of `now` decides how a reader takes the
// text.
inline QString isoAt(const QDateTime &now, qint64 secondsBack)
{
    return now.addSecs(-secondsBack).toString(Qt::ISODate);
}

// Wraps a list as the one member of an object: replyOf("projects", list) gives {"projects":[…]},
// and an empty list gives an empty array. The result of serialize() is dereferenced unchecked, so
// the elements must be ones that can be serialised. Replies with more than one member are put
// together by their own builders instead.
inline QByteArray replyOf(const char *member, QList<JSONValue> elements)
{
    return *JSONValue::object({ { QString::fromLatin1(member), JSONValue::array(std::move(elements)) } })
                .serialize();
}

// The word repeats every six projects and the number keeps the name unique: 7 % 6 is 1, so project
// 7 is "Checkout 7". The index must not be negative, or it would read before the table. Sessions
// use this function for the project they created, so their names match the app-testing list's.
inline QString projectName(int i)
{
    static const char *words[] = { "Storefront", "Checkout", "Search", "Back office", "Billing", "Docs" };
    return QStringLiteral("%1 %2").arg(QLatin1String(words[i % 6])).arg(i);
}

// Lists are ordered from the most recently tested project to the oldest, and the flags repeat at
// different intervals so that filters and badges have something to show in any stretch of rows.
inline QByteArray appTestProjectsReply(const QDateTime &now)
{
    QList<JSONValue> list;
    // Pinned is one in 50 (10 projects) and archived one in 23 (22 projects); project 0 is both.
    // Tests are 3,700 s apart, so project 499 was last tested about 21 days back. Creation starts
    // 200 days back, which keeps each project older than its last test.
    for (int i = 0; i < TestingProjectCount; ++i)
        list.append(JSONValue::object({ { "id", QStringLiteral("atp_%1").arg(i) }, { "name", projectName(i) },
            { "description", "Smoke and regression scenarios for the customer journeys." },
            { "githubRepo", QStringLiteral("acme/shop-%1").arg(i % 40) }, { "defaultBranch", "main" },
            { "environments",
                JSONValue::array(
                    { JSONValue::object({ { "name", "staging" },
                          { "url", QStringLiteral("https://staging-%1.shop.example.test").arg(i) } }),
                        JSONValue::object(
                            { { "name", "production" }, { "url", "https://shop.example.test" } }) }) },
            { "createdAt", isoAt(now, 86'400 * 200 + i * 600) }, { "lastTestedAt", isoAt(now, i * 3'700) },
            { "totalRuns", 10 + i % 90 }, { "isPinned", i % 50 == 0 }, { "archived", i % 23 == 0 },
            { "scheduleEnabled", i % 4 == 0 }, { "scheduleCron", "0 9 * * 1-5" } }));
    return replyOf("projects", list);
}

// Shares its repository pattern with browserProjectsReply: "acme/web-" and the index modulo 30, so
// the same index gives the same repository in both lists.
inline QByteArray betaProjectsReply(const QDateTime &now)
{
    QList<JSONValue> list;
    // The reliability score runs from 60 to 99 and then starts again, and every fifth project has
    // its schedule on. The last project was tested about 24 days back, well after the newest
    // creation date of 150 days back.
    for (int i = 0; i < TestingProjectCount; ++i)
        list.append(JSONValue::object({ { "id", QStringLiteral("btp_%1").arg(i) }, { "name", projectName(i) },
            { "url", QStringLiteral("https://app-%1.example.test/login").arg(i) },
            { "description", "Explores the signed-in flows like a first-time user." },
            { "objective", "Find broken checkout steps" }, { "authType", "password" },
            { "createdAt", isoAt(now, 86'400 * 150 + i * 600) }, { "lastTestedAt", isoAt(now, i * 4'100) },
            { "totalRuns", 5 + i % 60 }, { "reliabilityScore", JSONValue::number(60 + i % 40) },
            { "scheduleEnabled", i % 5 == 0 }, { "scheduleCron", "0 6 * * *" },
            { "githubRepo", QStringLiteral("acme/web-%1").arg(i % 30) } }));
    return replyOf("projects", list);
}

// Ids start with "brp_" where the other testing lists use "atp_", "btp_" and "ldp_", so the same
// index in two lists is still two different ids.
inline QByteArray browserProjectsReply(const QDateTime &now)
{
    QList<JSONValue> list;
    // One in 60 is pinned (9 projects) and one in 19 archived (27 projects), with project 0 both.
    // Updates are 2,900 s apart and reach back about 17 days, while creation starts at 120 days
    // back.
    for (int i = 0; i < TestingProjectCount; ++i)
        list.append(JSONValue::object({ { "id", QStringLiteral("brp_%1").arg(i) }, { "name", projectName(i) },
            { "description", "Cross-browser checks of the storefront." },
            { "appUrl", QStringLiteral("https://web-%1.example.test").arg(i) },
            { "projectDir", QStringLiteral("/home/ada/src/web-%1").arg(i) }, { "mode", "local" },
            { "enabledRunners", JSONValue::strings({ QStringLiteral("playwright") }) },
            { "isPinned", i % 60 == 0 }, { "archived", i % 19 == 0 },
            { "githubRepo", QStringLiteral("acme/web-%1").arg(i % 30) }, { "githubBranch", "main" },
            { "createdAt", isoAt(now, 86'400 * 120 + i * 600) }, { "updatedAt", isoAt(now, i * 2'900) } }));
    return replyOf("projects", list);
}

inline QByteArray loadProjectsReply(const QDateTime &now)
{
    // Indexed with i % 4 below, so the modulo has to follow the number of entries.
    static const char *modes[] = { "load", "stress", "spike", "soak" };
    QList<JSONValue> list;
    // The last run of project 499 is about 31 days back and the newest creation date 100 days
    // back, so no project has run before it existed. Every 21st project is archived, 24 in all.
    for (int i = 0; i < TestingProjectCount; ++i)
        list.append(JSONValue::object({ { "id", QStringLiteral("ldp_%1").arg(i) }, { "name", projectName(i) },
            { "description", "Peak-hour traffic against the API." },
            { "workingDir", QStringLiteral("/home/ada/src/api-%1").arg(i) }, { "testSuite", "k6" },
            { "archived", i % 21 == 0 },
            { "targetUrl", QStringLiteral("https://api-%1.example.test").arg(i) },
            { "testMode", modes[i % 4] }, { "createdAt", isoAt(now, 86'400 * 100 + i * 600) },
            { "lastRunAt", isoAt(now, i * 5'300) }, { "totalRuns", 3 + i % 40 } }));
    return replyOf("projects", list);
}

inline QByteArray autoSessionsReply(const QDateTime &now)
{
    // "completed" stands three times to weight the mix: of 300 sessions 180 completed, 60 failed
    // and 60 stopped. The error text below is tied to index 2, the "failed" entry, so reordering
    // this table means changing that test too.
    static const char *statuses[] = { "completed", "completed", "failed", "stopped", "completed" };
    QList<JSONValue> list;
    for (int i = 0; i < AutoSessionCount; ++i) {
        const char *status = statuses[i % 5];
        // The created project has the id and name that appTestProjectsReply gives index i, so a
        // link from the session leads to a listed project. Sessions start two hours apart and end
        // 900 s after their start. Both arms of the error's conditional are JSONValue because a
        // conditional needs one common type.
        list.append(JSONValue::object({ { "id", QStringLiteral("ats_%1").arg(i) },
            { "inputUrl", QStringLiteral("https://github.com/acme/app-%1").arg(i) },
            { "inputType", "github" }, { "githubRepo", QStringLiteral("acme/app-%1").arg(i) },
            { "detectedUrl", QStringLiteral("https://app-%1.example.test").arg(i) }, { "status", status },
            { "phases",
                JSONValue::array({ JSONValue::object({ { "phase", "analyzing" }, { "status", "completed" } }),
                    JSONValue::object({ { "phase", "scanning" }, { "status", "completed" } }) }) },
            { "createdProjects",
                JSONValue::array({ JSONValue::object({ { "system", "app-testing" },
                    { "projectId", QStringLiteral("atp_%1").arg(i) }, { "projectName", projectName(i) },
                    { "runStatus", "completed" }, { "findingCount", i % 9 } }) }) },
            { "totalFindings", i % 17 }, { "criticalFindings", i % 3 },
            { "error", i % 5 == 2 ? JSONValue("The deployment did not answer in 30 s.") : JSONValue() },
            { "createdAt", isoAt(now, i * 7'200) }, { "completedAt", isoAt(now, i * 7'200 - 900) } }));
    }
    return replyOf("sessions", list);
}

inline QByteArray commandsReply(const QDateTime &now)
{
    // Indexed with i % 8, so each category gets 125 of the 1,000 commands; the modulo must follow
    // the table's length.
    static const char *categories[]
        = { "refactoring", "security", "testing", "code-quality", "maintenance", "docs", "a11y", "general" };
    QList<JSONValue> list;
    // The placeholder in the instruction names the command's one parameter, "path", and
    // executionsReply passes a value under the same name. The first 12 commands are built in;
    // every eleventh, beginning with command 0, is disabled, 91 in all. Updates are half an hour
    // apart, newest first.
    for (int i = 0; i < CommandCount; ++i)
        list.append(JSONValue::object(
            { { "id", QStringLiteral("cmd_%1").arg(i) }, { "name", QStringLiteral("Tidy module %1").arg(i) },
                { "slug", QStringLiteral("tidy-module-%1").arg(i) },
                { "description", "Finds dead code and unused imports, then opens a branch with the fixes." },
                { "instruction", "Look through {{path}} for dead code and remove it. Keep the public API." },
                { "category", categories[i % 8] },
                { "tags",
                    JSONValue::strings({ QStringLiteral("cleanup"), QStringLiteral("team-%1").arg(i % 7) }) },
                { "parameters",
                    JSONValue::array(
                        { JSONValue::object({ { "name", "path" }, { "description", "Folder to look in" },
                            { "type", "string" }, { "default", "src/" }, { "required", true } }) }) },
                { "builtin", i < 12 }, { "enabled", i % 11 != 0 }, { "updatedAt", isoAt(now, i * 1'800) } }));
    return replyOf("commands", list);
}

inline QByteArray executionsReply(const QDateTime &now)
{
    QList<JSONValue> list;
    // The command index steps by seven and wraps: execution 142 belongs to "cmd_994" and execution
    // 143, at 1,001 % 1,000, to "cmd_1". Seven shares no factor with 1,000, so the 200 executions
    // name 200 different commands. Status and error use the same i % 6 test, so an error text
    // comes with a failed status and with no other. Each execution lasts 60 s.
    for (int i = 0; i < ExecutionCount; ++i)
        list.append(JSONValue::object({ { "id", QStringLiteral("exe_%1").arg(i) },
            { "commandId", QStringLiteral("cmd_%1").arg(i * 7 % CommandCount) },
            { "status", i % 6 == 0 ? "failed" : "completed" },
            { "parameters", JSONValue::object({ { "path", "src/" } }) }, { "iterations", 1 + i % 3 },
            { "result", "Removed 12 unused imports in 4 files." },
            { "error", i % 6 == 0 ? JSONValue("The branch already exists.") : JSONValue() },
            { "startedAt", isoAt(now, i * 3'000 + 60) }, { "completedAt", isoAt(now, i * 3'000) } }));
    return replyOf("executions", list);
}

// A project's pass rate over its last 20 runs.
inline QByteArray sparklineReply(int seed)
{
    QList<JSONValue> points;
    // Rates lie between 60 and 99. With seed 3 the first three are 81, 94 and 67, from 21, 34 and
    // 47 modulo 40. Thirteen shares no factor with 40, so the 20 points of a series all differ.
    // Seeds 40 apart give the same series, and a negative seed could push a rate below 60.
    for (int i = 0; i < 20; ++i)
        points.append(
            JSONValue::object({ { "passRate", JSONValue::number(60 + (seed * 7 + i * 13) % 40) } }));
    return replyOf("sparkline", points);
}

// A recording's first frame as the runner stores it: a JPEG of a 1280 × 800 screen.
inline QByteArray thumbnailJpeg()
{
    // RGB32 has no alpha channel, and neither has JPEG. A new QImage holds undefined pixels until
    // the fill on the next line.
    QImage screen(1280, 800, QImage::Format_RGB32);
    screen.fill(QColor(236, 239, 244));
    QPainter painter(&screen);
    painter.fillRect(0, 0, 1280, 56, QColor(40, 44, 52));
    // Fourteen bars of uneven width, to look like lines of content. The last one ends at y = 752
    // and the widest stays left of x = 1,280, so none is cut off. Red grows by 9 a row up to 207;
    // past row 18 it would leave the range QColor accepts.
    for (int row = 0; row < 14; ++row)
        painter.fillRect(80, 100 + row * 48, 600 + (row * 97) % 500, 28, QColor(90 + row * 9, 120, 200));
    // The painter would otherwise stay active on the image until the function returns, and
    // painting has to be finished before save reads the pixels.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QBuffer writes straight into `bytes`, so the array is complete when save returns, with no
    // flush or close.
    buffer.open(QIODevice::WriteOnly);
    screen.save(&buffer, "JPEG", 80);
    return bytes;
}

// One page of the recordings, newest first, as the page and page size ask.
inline QByteArray recordingsPage(const QDateTime &now, int page, int pageSize)
{
    static const char *apps[] = { "Firefox", "Terminal", "Files", "Text Editor" };
    // A page size that is absent or not a number arrives as 0 from toInt and becomes 1; anything
    // above 500 is cut to 500. Pages are counted from 1, and page 0 or a negative one is taken as
    // the first.
    pageSize = std::clamp(pageSize, 1, 500);
    const int first = std::max(page - 1, 0) * pageSize;
    QList<JSONValue> list;
    // Page 3 at 50 a page covers indexes 100 to 149. Page 41 would start at 2,000, so the loop
    // does not run and the list is empty. Everything is derived from the absolute index, so a
    // recording looks the same whatever page size fetched it. Ids are padded to six digits, as in
    // "rec_000007". Recordings last 300 s and end 90 minutes apart.
    for (int i = first; i < std::min(first + pageSize, RecordingCount); ++i)
        list.append(JSONValue::object({ { "id", QStringLiteral("rec_%1").arg(i, 6, 10, QLatin1Char('0')) },
            { "name", QStringLiteral("Invoice upload walkthrough %1").arg(i) },
            { "tags", JSONValue::strings({ QStringLiteral("billing"), QStringLiteral("demo") }) },
            { "isFavorite", i % 13 == 0 }, { "mode", "screen" }, { "status", "completed" },
            { "startedAt", isoAt(now, i * 5'400 + 300) }, { "stoppedAt", isoAt(now, i * 5'400) },
            { "metadata",
                JSONValue::object({ { "totalEvents", 40 + i % 400 }, { "totalFrames", 300 + i % 900 },
                    { "apps", JSONValue::strings({ QString::fromLatin1(apps[i % 4]) }) } }) },
            { "settings",
                JSONValue::object({ { "frameRate", JSONValue::number(2) }, { "captureScreen", true },
                    { "autoAnalyze", false }, { "privacyMode", i % 9 == 0 } }) } }));
    // `total` counts the whole collection, not this page, and is sent even with an empty page.
    // This second member is why replyOf is not used.
    return *JSONValue::object(
        { { "sessions", JSONValue::array(std::move(list)) }, { "total", RecordingCount } })
                .serialize();
}

// The analytics page's statistics, by path below /api: a month of days, a week of hours, and the
// per-workflow tables over AnalyticsWorkflowCount workflows.
inline QList<std::pair<QString, QByteArray>> analyticsReplies(const QDateTime &now)
{
    // Pairs rather than a map, since they are walked through once, by feedListPages, which puts
    // "/api" before each path.
    QList<std::pair<QString, QByteArray>> out;
    QList<JSONValue> days;
    QList<JSONValue> quality;
    // Counts down so that the 30 days come out oldest first and end with today.
    for (int d = 29; d >= 0; --d) {
        const QString date = now.addDays(-d).date().toString(Qt::ISODate);
        // Runs lie between 300 and 419 and failures between 20 and 59, so completed runs cannot go
        // negative. For d = 29 that is 413 runs and 59 failures, 354 completed, a rate of about
        // 85.7. The 100.0 in the rate keeps the division from being done in integers.
        const int runs = 300 + (d * 37) % 120;
        const int failed = 20 + (d * 11) % 40;
        days.append(JSONValue::object({ { "date", date }, { "runs", runs }, { "completed", runs - failed },
            { "failed", failed }, { "successRate", JSONValue::number(100.0 * (runs - failed) / runs) } }));
        // The different moduli make the four scores rise and fall out of step, so their lines do
        // not lie on each other. All stay between 60 and 89.
        quality.append(JSONValue::object({ { "date", date }, { "composite", JSONValue::number(70 + d % 20) },
            { "workflowScore", JSONValue::number(75 + d % 15) },
            { "appScore", JSONValue::number(65 + d % 25) },
            { "betaScore", JSONValue::number(60 + d % 30) } }));
    }
    out.append({ QStringLiteral("/stats/timeseries"), replyOf("points", days) });
    out.append({ QStringLiteral("/stats/quality-trend"), replyOf("points", quality) });
    QList<JSONValue> cells;
    // One cell for each hour of the week, 168 in all, none left out. Counts run from 0 to 60: day
    // 1, hour 2 is hour 26 of the week, and 182 % 61 is 60. Day plus hour is at most 29, so the
    // success rate climbs from 70 to 99 without wrapping.
    for (int day = 0; day < 7; ++day)
        for (int hour = 0; hour < 24; ++hour)
            cells.append(
                JSONValue::object({ { "day", day }, { "hour", hour }, { "count", (day * 24 + hour) * 7 % 61 },
                    { "successRate", JSONValue::number(70 + (day + hour) % 30) } }));
    out.append({ QStringLiteral("/stats/weekly-heatmap"), replyOf("cells", cells) });
    QList<JSONValue> cards;
    // Type and severity vary separately: odd cards are warnings, while cards 0 and 3 are of high
    // severity, so both types occur with both severities.
    for (int i = 0; i < 6; ++i)
        cards.append(JSONValue::object(
            { { "type", i % 2 ? "warning" : "insight" }, { "severity", i % 3 ? "medium" : "high" },
                { "title", QStringLiteral("Nightly check %1 slowed down").arg(i) },
                { "body", "Its median run took 40% longer this week than the four weeks before." } }));
    out.append({ QStringLiteral("/insights/proactive"), replyOf("cards", cards) });
    // Filled side by side in the two loops below and sent as separate replies, which the reader
    // joins by workflow id or name.
    QList<JSONValue> workflows, health, topFailed, dormant, flaky, steps, correlated, anomalies;
    static const char *stepTypes[] = { "http", "click", "type", "navigate", "wait", "assert" };
    // "healthy" stands twice, so half of the workflows are healthy and a quarter each degraded and
    // failing.
    static const char *states[] = { "healthy", "healthy", "degraded", "failing" };
    // Both tables get a row for the same id in the same pass, so no workflow lacks a health state.
    // The average duration goes from 20,000 to 56,963 ms: 999 × 37 is 36,963, still below the
    // modulus.
    for (int i = 0; i < AnalyticsWorkflowCount; ++i) {
        const QString id = QStringLiteral("wf_%1").arg(i);
        const QString name = QStringLiteral("Nightly check %1").arg(i);
        workflows.append(JSONValue::object({ { "workflowId", id }, { "workflowName", name },
            { "totalRuns", 10 + i % 90 }, { "successRate", JSONValue::number(60 + i % 40) },
            { "avgDurationMs", 20'000 + i * 37 % 40'000 }, { "lastRunAt", isoAt(now, i * 900) } }));
        health.append(JSONValue::object({ { "workflowId", id }, { "status", states[i % 4] } }));
    }
    // The short ranking tables, ten rows each. Several values fall by a fixed step per row, so the
    // loop cannot simply be made longer: the flakiness rate 35 - 3i turns negative at i = 12, the
    // step duration at 13 and the failed runs at 14.
    for (int i = 0; i < 10; ++i) {
        const QString name = QStringLiteral("Nightly check %1").arg(i * 13);
        topFailed.append(JSONValue::object({ { "workflowId", QStringLiteral("wf_%1").arg(i * 13) },
            { "workflowName", name }, { "failedRuns", 40 - i * 3 }, { "totalRuns", 90 } }));
        // Last runs 31 to 40 days back, each more than a month old.
        dormant.append(JSONValue::object({ { "workflowId", QStringLiteral("wf_%1").arg(900 + i) },
            { "workflowName", QStringLiteral("Nightly check %1").arg(900 + i) },
            { "lastRunAt", isoAt(now, 86'400 * (31 + i)) } }));
        // The total is 100, so the failed count and the rate in percent are the same number.
        flaky.append(JSONValue::object(
            { { "stepType", stepTypes[i % 6] }, { "flakinessRate", JSONValue::number(35 - i * 3) },
                { "failedCount", 35 - i * 3 }, { "total", 100 } }));
        steps.append(JSONValue::object({ { "stepType", stepTypes[i % 6] },
            { "totalDurationMs", 900'000 - i * 70'000 }, { "count", 4'000 - i * 300 } }));
        // Pairs each workflow of this loop with its neighbour: names 0 and 1, then 13 and 14, up
        // to 117 and 118.
        correlated.append(JSONValue::object(
            { { "workflowNames",
                  JSONValue::strings({ name, QStringLiteral("Nightly check %1").arg(i * 13 + 1) }) },
                { "count", 12 - i } }));
        // Value and direction use the same i % 3 test so that they agree with the baseline of 95:
        // 99 is above it, and 60, 63, 66 and 69 are below.
        anomalies.append(JSONValue::object({ { "workflowName", name },
            { "value", JSONValue::number(i % 3 ? 99 : 60 + i) }, { "baseline", JSONValue::number(95) },
            { "deviation", JSONValue::number(2.5 + i * 0.1) }, { "direction", i % 3 ? "above" : "below" } }));
    }
    // The member name is part of what a page decodes: four of these replies call their list
    // "workflows", the others each have a name of their own.
    out.append({ QStringLiteral("/stats/workflows"), replyOf("workflows", workflows) });
    out.append({ QStringLiteral("/stats/health"), replyOf("workflows", health) });
    out.append({ QStringLiteral("/stats/top-failed"), replyOf("workflows", topFailed) });
    out.append({ QStringLiteral("/stats/dormant"), replyOf("workflows", dormant) });
    out.append({ QStringLiteral("/stats/flakiness"), replyOf("scores", flaky) });
    out.append({ QStringLiteral("/stats/step-breakdown"), replyOf("breakdown", steps) });
    out.append({ QStringLiteral("/stats/correlated-failures"), replyOf("correlations", correlated) });
    out.append({ QStringLiteral("/stats/anomalies"), replyOf("anomalies", anomalies) });
    static const char *buckets[] = { "<1s", "1-5s", "5-15s", "15-30s", "30-60s", "1-5m", ">5m" };
    QList<JSONValue> histogram;
    // Seven passes for the seven labels. Integer division gives a falling tail: 3,000, 1,500,
    // 1,000, 750, 600, 500 and 428.
    for (int i = 0; i < 7; ++i)
        histogram.append(JSONValue::object({ { "bucket", buckets[i] }, { "count", 3'000 / (i + 1) } }));
    out.append({ QStringLiteral("/stats/histogram"), replyOf("buckets", histogram) });
    out.append({ QStringLiteral("/stats/percentiles"), "{\"p50\":24000,\"p95\":61000,\"p99\":118000}" });
    // The figures fit each other: 1,200 of 10,000 runs is 12 percent.
    out.append({ QStringLiteral("/stats/intervention-rate"),
        "{\"interventionRate\":12,\"runsWithConfirmation\":1200,\"totalRuns\":10000}" });
    // 10,000 runs at 15 minutes each are 150,000 minutes, or 2,500 hours, and the dollar value is
    // 50 times that. Change one figure and the others have to follow.
    out.append({ QStringLiteral("/insights/roi"),
        "{\"estimatedHoursSaved\":2500,\"totalRuns\":10000,\"avgManualMinutes\":15,\"dollarValue\":"
        "125000}" });
    QList<JSONValue> topApps, patterns, insights;
    // The app's time falls by 300,000 a row and would reach zero at row 12. The hour in the
    // insight title stays between 9 and 16, then starts again at 9.
    for (int i = 0; i < 10; ++i) {
        topApps.append(JSONValue::object(
            { { "appName", QStringLiteral("App %1").arg(i) }, { "totalTime", 3'600'000 - i * 300'000 } }));
        patterns.append(
            JSONValue::object({ { "title", QStringLiteral("Copying rows into the invoice form %1").arg(i) },
                { "description", "Done 14 times this week, about 3 minutes each." } }));
        insights.append(
            JSONValue::object({ { "title", QStringLiteral("Most focused around %1:00").arg(9 + i % 8) } }));
    }
    // The three lists go in beside a summary object, so the body is assembled here instead of
    // through replyOf.
    out.append({ QStringLiteral("/insights/productivity"),
        *JSONValue::object(
            { { "summary",
                  JSONValue::object({ { "totalSessions", 214 }, { "totalActiveTime", 96'000'000 },
                      { "activePercentage", JSONValue::number(71) },
                      { "averageProductivityScore", JSONValue::number(78) },
                      { "totalTimeSavingsOpportunity", 14'400'000 } }) },
                { "topApps", JSONValue::array(topApps) }, { "patterns", JSONValue::array(patterns) },
                { "recentInsights", JSONValue::array(insights) } })
             .serialize() });
    return out;
}

// The settings panes' replies, by path below /api: a settled install with 200 secrets, 50 API
// tokens, 60 plugins and 120 skills, 300 prompt templates, 40 custom models and agent rules, and
// 100 backups.
inline QList<std::pair<QString, QByteArray>> settingsReplies(const QDateTime &now)
{
    QList<std::pair<QString, QByteArray>> out;
    // Serialises at once and appends to `out`, which it holds by reference. It takes any
    // JSONValue, not just an object, because three of the replies below are bare arrays. The
    // serialised result is dereferenced unchecked, as in replyOf.
    const auto add = [&out](const char *path, const JSONValue &reply) {
        out.append({ QString::fromLatin1(path), *reply.serialize() });
    };
    add("/settings",
        JSONValue::object({ { "maxConcurrentRuns", 3 }, { "screenshotFormat", "png" },
            { "screenshotQuality", 80 }, { "retentionDays", 30 },
            { "artifactsPath", "/home/ada/.pelorin/artifacts" }, { "defaultBrowser", "chromium" },
            { "browserProvider", "local" }, { "displayMode", "headless" }, { "xvfbDisplay", 99 },
            { "novncPort", 6080 }, { "allowPrivateUrls", false }, { "tunnelProvider", "cloudflare" } }));
    add("/config/safety",
        JSONValue::object({ { "confirmationTimeoutMs", 30000 }, { "maxActionsPerMinute", 10 },
            { "blockedDomains",
                JSONValue::strings({ u"bank.example.test"_s, u"*.payments.example.test"_s }) },
            { "requireConfirmationFor",
                JSONValue::strings({ u"purchase"_s, u"delete"_s, u"send_email"_s }) } }));
    add("/tunnels/providers",
        JSONValue::object({ { "providers",
            JSONValue::object({ { "cloudflare", true }, { "ngrok", false }, { "localtunnel", true } }) } }));
    // Three tunnels with local ports 3000 to 3002, all from the provider "cloudflare", which the
    // settings reply also names as the chosen one.
    QList<JSONValue> tunnels;
    for (int i = 0; i < 3; ++i)
        tunnels.append(JSONValue::object({ { "id", QStringLiteral("tun_%1").arg(i) },
            { "provider", "cloudflare" }, { "localPort", 3000 + i },
            { "publicUrl", QStringLiteral("https://shop-%1.tunnel.example.test").arg(i) },
            { "status", "active" } }));
    add("/tunnels/status", JSONValue::object({ { "tunnels", JSONValue::array(tunnels) } }));
    add("/config/notifications",
        JSONValue::object(
            { { "events",
                  JSONValue::object({ { "workflow_completed", false }, { "workflow_failed", true },
                      { "beta_test_completed", true }, { "performance_budget_breach", true } }) },
                { "doNotDisturb",
                    JSONValue::object({ { "enabled", true }, { "from", "22:00" }, { "to", "07:00" } }) },
                { "email",
                    JSONValue::object({ { "enabled", true }, { "to", "ada@example.test" },
                        { "smtp",
                            JSONValue::object({ { "host", "smtp.example.test" }, { "port", 587 },
                                { "secure", true }, { "user", "ada" }, { "password", "********" } }) } }) },
                { "discord", JSONValue::object({ { "enabled", false } }) },
                { "telegram", JSONValue::object({ { "enabled", false } }) } }));
    QList<JSONValue> backups;
    // One backup a day going back from today, which keeps the dated file names distinct. Each was
    // made an hour before the matching multiple of 24 hours, so the newest has the same time as
    // `lastBackupAt` below. The loop count equals the retention count sent with the list.
    for (int i = 0; i < 100; ++i)
        backups.append(JSONValue::object(
            { { "filename", QStringLiteral("pelorin-%1.db").arg(now.addDays(-i).toString(u"yyyyMMdd"_s)) },
                { "size", JSONValue::number(14.6e6 + i * 1e5) },
                { "createdAt", isoAt(now, qint64(i) * 86'400 + 3'600) } }));
    add("/backup",
        JSONValue::object({ { "backups", JSONValue::array(backups) }, { "warnNoBackup", false },
            { "settings",
                JSONValue::object({ { "schedule", "daily" }, { "retentionCount", 100 },
                    { "backupDir", "/home/ada/.pelorin/backups" },
                    { "lastBackupAt", isoAt(now, 3'600) } }) } }));
    // The four parts add up to the total: 9.4 + 48.3 + 3.1 + 1.3 is 62.1. The same figures return
    // in the database size of the health reply and the total of the disk warning, so change them
    // together. They are written as doubles because most do not fit a 32-bit int.
    add("/data/disk-usage",
        JSONValue::object({ { "total", JSONValue::number(62.1e9) },
            { "breakdown",
                JSONValue::object({ { "runs", JSONValue::number(9.4e9) },
                    { "recordings", JSONValue::number(48.3e9) }, { "betaTesting", JSONValue::number(3.1e9) },
                    { "database", JSONValue::number(1.3e9) } }) } }));
    add("/data/health",
        JSONValue::object({ { "status", "healthy" },
            { "database",
                JSONValue::object({ { "status", "ok" }, { "sizeBytes", JSONValue::number(1.3e9) },
                    { "totalRuns", 10000 } }) },
            { "lastSuccessfulRun", JSONValue::object({ { "completedAt", isoAt(now, 120) } }) } }));
    // The schema version is a string while the number of migrations is a number; the quotes are
    // part of the reply's shape.
    add("/data/schema-version",
        JSONValue::object({ { "schemaVersion", "42" }, { "totalMigrations", 42 },
            { "appliedAt", isoAt(now, 86'400 * 9) } }));
    // The total is a string and the threshold a number. 62.1 is under 100, which is why `exceeded`
    // is false.
    add("/data/disk-warning",
        JSONValue::object({ { "totalGb", "62.1" }, { "thresholdGb", 100 }, { "exceeded", false } }));
    add("/optikon/status",
        JSONValue::object({ { "healthy", true }, { "version", "1.2.0" },
            { "models", JSONValue::strings({ u"florence-2-base"_s, u"yolo-ui-s"_s }) },
            { "serve",
                JSONValue::object({ { "running", true }, { "model", "florence-2-base" }, { "port", 8101 },
                    { "pid", 4242 } }) } }));
    // Both model names chosen here are among the models the status reply lists, so the selection
    // can be matched to a model that is there.
    add("/optikon/config",
        JSONValue::object({ { "enabled", true }, { "host", "localhost" }, { "port", 8100 },
            { "timeoutMs", 30000 }, { "detectionModel", "yolo-ui-s" }, { "vlmModel", "florence-2-base" } }));
    QList<JSONValue> visionModels;
    // Odd entries are for detection and even ones for captioning; every third is downloaded, 10 of
    // 30. Sizes grow from 120 to 1,280 MB.
    for (int i = 0; i < 30; ++i)
        visionModels.append(JSONValue::object({ { "name", QStringLiteral("vision-model-%1").arg(i) },
            { "task", i % 2 ? "detection" : "captioning" },
            { "description", "Finds buttons, fields and links on a screen." }, { "sizeMb", 120 + i * 40 },
            { "downloaded", i % 3 == 0 } }));
    add("/optikon/models", JSONValue::object({ { "models", JSONValue::array(visionModels) } }));
    // Says whether a key is set for each provider, and carries no key itself.
    add("/config/ai",
        JSONValue::object({ { "enabled", true },
            { "primary", JSONValue::object({ { "provider", "openai" }, { "apiKeySet", true } }) },
            { "fallback", JSONValue::object({ { "provider", "claude" }, { "apiKeySet", true } }) },
            { "options",
                JSONValue::object({ { "maxRetries", 2 }, { "timeout", 30 }, { "cacheEnabled", true },
                    { "cacheTTL", 300 } }) } }));
    add("/config/ai/status",
        JSONValue::object({ { "available", true }, { "totalCost", JSONValue::number(412.37) } }));
    // Each of the three categories has a different action, so redact, warn and block all appear in
    // one reply.
    add("/ai-safety/config",
        JSONValue::object({ { "confidenceThreshold", JSONValue::number(0.7) },
            { "piiCategories",
                JSONValue::object({ { "email",
                                        JSONValue::object({ { "enabled", true }, { "action", "redact" } }) },
                    { "phone", JSONValue::object({ { "enabled", true }, { "action", "warn" } }) },
                    { "creditCard", JSONValue::object({ { "enabled", true }, { "action", "block" } }) } }) },
            { "outputValidation", JSONValue::object({ { "enabled", false } }) } }));
    QList<JSONValue> customModels;
    // Member names such as `model_id` and `created_at` are in snake case here, unlike the camel
    // case of most replies; they are keys to be matched exactly.
    for (int i = 0; i < 40; ++i)
        customModels.append(JSONValue::object({ { "id", QStringLiteral("cm_%1").arg(i) },
            { "nickname", QStringLiteral("Team model %1").arg(i) },
            { "provider", i % 2 ? "openai" : "ollama" },
            { "model_id", QStringLiteral("team-model-%1").arg(i) },
            { "notes", "Tuned on our support tickets." },
            { "created_at", isoAt(now, qint64(i) * 86'400) } }));
    // The array itself is the body, with no object around it. The prompt templates and the hourly
    // metrics history are sent the same way.
    add("/ai-models/custom", JSONValue::array(customModels));
    QList<JSONValue> templates;
    // `variables` lists exactly the two placeholders in the content, so an edit to one has to be
    // made in the other. Versions cycle from 1 to 4.
    for (int i = 0; i < 300; ++i)
        templates.append(JSONValue::object({ { "id", QStringLiteral("tpl_%1").arg(i) },
            { "name", QStringLiteral("Summarise run %1").arg(i) },
            { "description", "Turns a run's steps into a short report." },
            { "content", "Summarise the run {{runId}} of {{workflow}} for the team channel in three lines." },
            { "variables", JSONValue::strings({ u"runId"_s, u"workflow"_s }) }, { "version", 1 + i % 4 },
            { "updated_at", isoAt(now, qint64(i) * 7'200) } }));
    add("/prompt-library/templates", JSONValue::array(templates));
    static const char *ruleCategories[]
        = { "appBlocklist", "urlBlocklist", "actionRestriction", "keywordGuard" };
    QList<JSONValue> rules;
    // Ten rules for each of the four categories, with every fifth rule disabled, 8 in all. The
    // first pattern carries the index and the second is the same in every rule.
    for (int i = 0; i < 40; ++i)
        rules.append(JSONValue::object(
            { { "id", QStringLiteral("rule_%1").arg(i) }, { "category", ruleCategories[i % 4] },
                { "enabled", i % 5 != 0 }, { "name", QStringLiteral("Keep out of account %1").arg(i) },
                { "patterns",
                    JSONValue::strings({ QStringLiteral("*.bank-%1.example.test").arg(i), u"rm -rf"_s }) },
                { "actionTypes", JSONValue::strings({ u"click"_s, u"type"_s }) }, { "mode", "confirm" } }));
    add("/agent-rules/config",
        JSONValue::object({ { "globalEnabled", true }, { "rules", JSONValue::array(rules) } }));
    QList<JSONValue> secrets, usage;
    // Fills the secrets and their usage in one pass, because a usage entry refers to its secret by
    // name and not by id. Secret 5 is used by "wf_5" and "wf_205", so no two secrets share a
    // workflow. Every third secret has the scope "team", 67 of the 200.
    for (int i = 0; i < 200; ++i) {
        const QString name = QStringLiteral("SHOP_API_KEY_%1").arg(i);
        secrets.append(JSONValue::object({ { "id", QStringLiteral("sec_%1").arg(i) }, { "name", name },
            { "description", "Storefront API key for the nightly checks." },
            { "scope", i % 3 ? "personal" : "team" }, { "updated_at", isoAt(now, qint64(i) * 5'000) } }));
        usage.append(JSONValue::object({ { "secretName", name },
            { "workflowIds",
                JSONValue::strings(
                    { QStringLiteral("wf_%1").arg(i), QStringLiteral("wf_%1").arg(i + 200) }) } }));
    }
    add("/secrets", JSONValue::object({ { "secrets", JSONValue::array(secrets) } }));
    add("/secrets/usage", JSONValue::object({ { "usage", JSONValue::array(usage) } }));
    QList<JSONValue> tokens;
    // Expiry moves closer as the index grows, from 90 days ahead for token 0 to 41 for token 49,
    // so none has expired at `now`. Adding more than 40 tokens would bring in expired ones.
    for (int i = 0; i < 50; ++i)
        tokens.append(JSONValue::object(
            { { "id", QStringLiteral("tok_%1").arg(i) }, { "name", QStringLiteral("CI token %1").arg(i) },
                { "token_preview", QStringLiteral("pel_…%1").arg(1000 + i) },
                { "scopes", JSONValue::strings({ u"runs:read"_s, u"workflows:write"_s }) },
                { "created_at", isoAt(now, qint64(i) * 86'400 * 3) },
                { "last_used_at", isoAt(now, qint64(i) * 3'600) },
                { "expires_at", now.addDays(90 - i).toString(Qt::ISODate) } }));
    add("/developer/tokens", JSONValue::object({ { "tokens", JSONValue::array(tokens) } }));
    QList<JSONValue> plugins, skills;
    // Every seventh plugin, beginning with the first, is in error, 9 in all. Status and reason use
    // the same test, so a reason text comes with an error and not with a loaded plugin.
    for (int i = 0; i < 60; ++i)
        plugins.append(JSONValue::object({ { "id", QStringLiteral("plugin-%1").arg(i) },
            { "name", QStringLiteral("Shop steps %1").arg(i) }, { "version", "1.4.0" },
            { "status", i % 7 ? "loaded" : "error" },
            { "description", "Adds storefront steps to the workflow editor." },
            { "statusReason", i % 7 ? JSONValue() : JSONValue("Missing dependency: sharp") },
            { "stepTypes", JSONValue::strings({ u"shop.addToCart"_s, u"shop.checkout"_s }) },
            { "channels", JSONValue::strings({ u"slack"_s }) } }));
    // The modulo must equal the number of plugins above, so that each skill belongs to a listed
    // one. Every plugin gets two: skills 15 and 75 both belong to "plugin-15".
    for (int i = 0; i < 120; ++i)
        skills.append(JSONValue::object({ { "id", QStringLiteral("skill-%1").arg(i) },
            { "name", QStringLiteral("Refund order %1").arg(i) },
            { "description", "Finds an order and refunds it through the admin." },
            { "pluginId", QStringLiteral("plugin-%1").arg(i % 60) }, { "hasWorkflow", i % 2 == 0 } }));
    add("/plugins", JSONValue::object({ { "plugins", JSONValue::array(plugins) } }));
    add("/plugins/skills", JSONValue::object({ { "skills", JSONValue::array(skills) } }));
    // Services report `connected`, while the two storage entries "s3" and "gcs" report `enabled`.
    // On and off both occur, so a pane has entries in each state to draw.
    add("/integrations",
        JSONValue::object({ { "github",
                                JSONValue::object({ { "connected", true }, { "connectionMethod", "oauth" },
                                    { "oauthUser", "ada" } }) },
            { "slack", JSONValue::object({ { "connected", true }, { "workspaceName", "Acme" } }) },
            { "jira",
                JSONValue::object(
                    { { "connected", true }, { "baseUrl", "https://acme.atlassian.example.test" } }) },
            { "linear", JSONValue::object({ { "connected", false } }) },
            { "notion", JSONValue::object({ { "connected", false } }) },
            { "gitlab", JSONValue::object({ { "connected", false } }) },
            { "s3", JSONValue::object({ { "enabled", true } }) },
            { "gcs", JSONValue::object({ { "enabled", false } }) },
            { "oauthApps",
                JSONValue::array({ JSONValue::object({ { "name", "Acme SSO" }, { "clientId", "acme-desktop" },
                    { "tokenUrl", "https://sso.example.test/token" },
                    { "scopes", JSONValue::strings({ u"openid"_s, u"profile"_s }) } }) }) } }));
    add("/integrations/zapier/webhook-url",
        JSONValue::object({ { "urlTemplate", "http://localhost:3847/api/webhooks/zapier/{token}" },
            { "instructions",
                JSONValue::strings({ u"Create a token in Security settings."_s,
                    u"Paste the URL into a Zapier webhook step."_s }) } }));
    add("/analytics/metrics",
        JSONValue::object({ { "totalRuns", 412 }, { "activeRuns", 3 }, { "failedRuns", 37 },
            { "successRate", JSONValue::number(91) }, { "avgDurationMs", 31000 } }));
    QList<JSONValue> hours;
    // Counts down, so the 24 hours come out oldest first and end at `now`. Runs are at least 300
    // and failures at most 39, so failures stay below runs; for h = 23 they are 401 and 21.
    for (int h = 23; h >= 0; --h)
        hours.append(JSONValue::object({ { "hour", now.addSecs(-qint64(h) * 3'600).toString(Qt::ISODate) },
            { "runs", 300 + (h * 37) % 150 }, { "failures", 10 + (h * 7) % 30 } }));
    add("/analytics/metrics/history", JSONValue::array(hours));
    add("/version", JSONValue::object({ { "version", "1.4.2" } }));
    add("/cloud/connect",
        JSONValue::object({ { "connected", true },
            { "account",
                JSONValue::object(
                    { { "id", "acc_1" }, { "email", "ada@example.test" }, { "name", "Ada Lovelace" } }) },
            { "baseUrl", "https://cloud.example.test" },
            { "bridge", JSONValue::object({ { "state", "connected" } }) },
            { "sync",
                JSONValue::object({ { "state", "idle" }, { "lastSuccessAt", isoAt(now, 300) },
                    { "pendingArtifacts", 0 }, { "rowsSent", 10000 }, { "artifactsUploaded", 2400 } }) } }));
    return out;
}

// The runner's definitions of `count` library workflows "wf_0"…, each "Nightly check <n>".
inline QByteArray definitionsReply(int count)
{
    // Ids and names have the same form as in the analytics tables, so index i is the same workflow
    // in both as long as `count` covers it. A count of zero gives an empty array, not a missing
    // member.
    QList<JSONValue> definitions;
    for (int i = 0; i < count; ++i)
        definitions.append(JSONValue::object({ { "workflowId", QStringLiteral("wf_%1").arg(i) },
            { "name", QStringLiteral("Nightly check %1").arg(i) }, { "version", 3 } }));
    return JSONValue::object({ { "definitions", JSONValue::array(definitions) } }).serialize().value();
}

// The testing pages' project lists, Commands, Recordings, Profile, Terminal, Analytics and the
// runner-backed settings panes, dated from `now`; `fed` makes each reply's answer.
template<class Fed> void feedListPages(Test::FakeServer &runner, const QDateTime &now, const Fed &fed)
{
    // Must run before the server starts to answer. The bodies are built here, in the argument of
    // `fed`, so their cost falls on set-up and not on the first request. `fed` has to accept both
    // a QByteArray and a string literal.
    runner.route("GET", u"/api/app-testing/projects"_s, fed(Bench::appTestProjectsReply(now)));
    runner.routePrefix(
        "GET", u"/api/app-testing/analytics/sparklines/"_s, [](const Test::FakeRequest &request) {
            // The path stands in for a seed, so a project keeps its series from one request to the
            // next in a run. The modulo is taken on the unsigned hash, before the cast, which
            // keeps the seed between 0 and 96; casting first could make it negative.
            return Test::FakeResponse::json(Bench::sparklineReply(int(qHash(request.rawPath) % 97)));
        });
    runner.route("GET", u"/api/beta-testing/projects"_s, fed(Bench::betaProjectsReply(now)));
    runner.route("GET", u"/api/browser-testing/projects"_s, fed(Bench::browserProjectsReply(now)));
    runner.route("GET", u"/api/browser-testing/active"_s, fed("{\"activeRunIds\":[]}"));
    runner.route("GET", u"/api/load-testing/projects"_s, fed(Bench::loadProjectsReply(now)));
    runner.route("GET", u"/api/auto-testing/sessions"_s, fed(Bench::autoSessionsReply(now)));
    runner.route("GET", u"/api/commands"_s, fed(Bench::commandsReply(now)));
    runner.route("GET", u"/api/commands/executions"_s, fed(Bench::executionsReply(now)));
    // Computed per request because the answer depends on the query. `now` is captured by value:
    // the handler runs long after this function has returned, when a reference might be dangling.
    runner.route("GET", u"/api/recordings"_s, [now](const Test::FakeRequest &request) {
        return Test::FakeResponse::json(Bench::recordingsPage(
            now, request.queryValue(u"page"_s).toInt(), request.queryValue(u"pageSize"_s).toInt()));
    });
    // The init-capture encodes the picture once, at registration, and the handler keeps it. All
    // recordings share that one image, so no request pays for drawing or JPEG encoding.
    runner.routePrefix(
        "GET", u"/api/recordings/"_s, [jpeg = Bench::thumbnailJpeg()](const Test::FakeRequest &request) {
            // The prefix takes every path below the recordings, so what is not a thumbnail is
            // turned away here with a 404 instead of being sent an image.
            if (!request.rawPath.endsWith("/thumbnail"))
                return Test::FakeResponse::json("{\"error\":\"Not Found\"}", 404);
            return Test::FakeResponse::text(jpeg, 200, "image/jpeg");
        });
    // This path lies under the prefix above, whose handler would answer it with a 404, so it needs
    // a route of its own. The session count is put in from the constant to agree with the list's
    // total; the size is 45 GiB, close to the recordings' share in the disk-usage reply.
    runner.route("GET", u"/api/recordings/storage-usage"_s,
        fed(QByteArray("{\"totalBytes\":48318382080,\"sessionCount\":")
            + QByteArray::number(Bench::RecordingCount) + "}"));
    runner.route("GET", u"/api/auth/profile"_s,
        fed("{\"id\":\"u_1\",\"name\":\"Ada Lovelace\",\"email\":\"ada@example.test\","
            "\"createdAt\":\"2025-03-14T09:26:53Z\",\"hasPassword\":true}"));
    runner.route("GET", u"/api/security/mfa/status"_s, fed("{\"enabled\":true}"));
    runner.route("GET", u"/api/terminal/env"_s,
        fed("{\"shell\":\"/bin/bash\",\"claude\":{\"installed\":true,\"version\":\"1.0.0\"},"
            "\"npm\":{\"installed\":true}}"));
    // The joined list is a temporary that lives until the loop ends, so the references to path and
    // body stay valid through each pass. A reply added to either builder is served without a
    // change here: "/stats/health" becomes "/api/stats/health".
    for (const auto &[path, body] : Bench::analyticsReplies(now) + Bench::settingsReplies(now))
        runner.route("GET", u"/api"_s + path, fed(body));
}

} // namespace Pelorin::Bench
