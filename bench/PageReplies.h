#pragma once
// The runner's replies that fill the list pages of bench_page_open at a heavy user's scale: 500
// projects on each testing page, 300 auto-testing sessions, 1,000 commands with their last 200
// executions, 2,000 recordings served a page at a time, and the analytics page's statistics over
// 1,000 workflows. Every reply has the shape the page's decoder reads; dates count back from `now`.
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

constexpr int TestingProjectCount = 500;
constexpr int AutoSessionCount = 300;
constexpr int CommandCount = 1'000;
constexpr int ExecutionCount = 200;
constexpr int RecordingCount = 2'000;
constexpr int AnalyticsWorkflowCount = 1'000;

inline QString isoAt(const QDateTime &now, qint64 secondsBack)
{
    return now.addSecs(-secondsBack).toString(Qt::ISODate);
}

inline QByteArray replyOf(const char *member, QList<JSONValue> elements)
{
    return *JSONValue::object({ { QString::fromLatin1(member), JSONValue::array(std::move(elements)) } })
                .serialize();
}

inline QString projectName(int i)
{
    static const char *words[] = { "Storefront", "Checkout", "Search", "Back office", "Billing", "Docs" };
    return QStringLiteral("%1 %2").arg(QLatin1String(words[i % 6])).arg(i);
}

inline QByteArray appTestProjectsReply(const QDateTime &now)
{
    QList<JSONValue> list;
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

inline QByteArray betaProjectsReply(const QDateTime &now)
{
    QList<JSONValue> list;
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

inline QByteArray browserProjectsReply(const QDateTime &now)
{
    QList<JSONValue> list;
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
    static const char *modes[] = { "load", "stress", "spike", "soak" };
    QList<JSONValue> list;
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
    static const char *statuses[] = { "completed", "completed", "failed", "stopped", "completed" };
    QList<JSONValue> list;
    for (int i = 0; i < AutoSessionCount; ++i) {
        const char *status = statuses[i % 5];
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
    static const char *categories[]
        = { "refactoring", "security", "testing", "code-quality", "maintenance", "docs", "a11y", "general" };
    QList<JSONValue> list;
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
    for (int i = 0; i < 20; ++i)
        points.append(
            JSONValue::object({ { "passRate", JSONValue::number(60 + (seed * 7 + i * 13) % 40) } }));
    return replyOf("sparkline", points);
}

// A recording's first frame as the runner stores it: a JPEG of a 1280 × 800 screen.
inline QByteArray thumbnailJpeg()
{
    QImage screen(1280, 800, QImage::Format_RGB32);
    screen.fill(QColor(236, 239, 244));
    QPainter painter(&screen);
    painter.fillRect(0, 0, 1280, 56, QColor(40, 44, 52));
    for (int row = 0; row < 14; ++row)
        painter.fillRect(80, 100 + row * 48, 600 + (row * 97) % 500, 28, QColor(90 + row * 9, 120, 200));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    screen.save(&buffer, "JPEG", 80);
    return bytes;
}

// One page of the recordings, newest first, as the page and page size ask.
inline QByteArray recordingsPage(const QDateTime &now, int page, int pageSize)
{
    static const char *apps[] = { "Firefox", "Terminal", "Files", "Text Editor" };
    pageSize = std::clamp(pageSize, 1, 500);
    const int first = std::max(page - 1, 0) * pageSize;
    QList<JSONValue> list;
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
    return *JSONValue::object(
        { { "sessions", JSONValue::array(std::move(list)) }, { "total", RecordingCount } })
                .serialize();
}

// The analytics page's statistics, by path below /api: a month of days, a week of hours, and the
// per-workflow tables over AnalyticsWorkflowCount workflows.
inline QList<std::pair<QString, QByteArray>> analyticsReplies(const QDateTime &now)
{
    QList<std::pair<QString, QByteArray>> out;
    QList<JSONValue> days;
    QList<JSONValue> quality;
    for (int d = 29; d >= 0; --d) {
        const QString date = now.addDays(-d).date().toString(Qt::ISODate);
        const int runs = 300 + (d * 37) % 120;
        const int failed = 20 + (d * 11) % 40;
        days.append(JSONValue::object({ { "date", date }, { "runs", runs }, { "completed", runs - failed },
            { "failed", failed }, { "successRate", JSONValue::number(100.0 * (runs - failed) / runs) } }));
        quality.append(JSONValue::object({ { "date", date }, { "composite", JSONValue::number(70 + d % 20) },
            { "workflowScore", JSONValue::number(75 + d % 15) },
            { "appScore", JSONValue::number(65 + d % 25) },
            { "betaScore", JSONValue::number(60 + d % 30) } }));
    }
    out.append({ QStringLiteral("/stats/timeseries"), replyOf("points", days) });
    out.append({ QStringLiteral("/stats/quality-trend"), replyOf("points", quality) });
    QList<JSONValue> cells;
    for (int day = 0; day < 7; ++day)
        for (int hour = 0; hour < 24; ++hour)
            cells.append(
                JSONValue::object({ { "day", day }, { "hour", hour }, { "count", (day * 24 + hour) * 7 % 61 },
                    { "successRate", JSONValue::number(70 + (day + hour) % 30) } }));
    out.append({ QStringLiteral("/stats/weekly-heatmap"), replyOf("cells", cells) });
    QList<JSONValue> cards;
    for (int i = 0; i < 6; ++i)
        cards.append(JSONValue::object(
            { { "type", i % 2 ? "warning" : "insight" }, { "severity", i % 3 ? "medium" : "high" },
                { "title", QStringLiteral("Nightly check %1 slowed down").arg(i) },
                { "body", "Its median run took 40% longer this week than the four weeks before." } }));
    out.append({ QStringLiteral("/insights/proactive"), replyOf("cards", cards) });
    QList<JSONValue> workflows, health, topFailed, dormant, flaky, steps, correlated, anomalies;
    static const char *stepTypes[] = { "http", "click", "type", "navigate", "wait", "assert" };
    static const char *states[] = { "healthy", "healthy", "degraded", "failing" };
    for (int i = 0; i < AnalyticsWorkflowCount; ++i) {
        const QString id = QStringLiteral("wf_%1").arg(i);
        const QString name = QStringLiteral("Nightly check %1").arg(i);
        workflows.append(JSONValue::object({ { "workflowId", id }, { "workflowName", name },
            { "totalRuns", 10 + i % 90 }, { "successRate", JSONValue::number(60 + i % 40) },
            { "avgDurationMs", 20'000 + i * 37 % 40'000 }, { "lastRunAt", isoAt(now, i * 900) } }));
        health.append(JSONValue::object({ { "workflowId", id }, { "status", states[i % 4] } }));
    }
    for (int i = 0; i < 10; ++i) {
        const QString name = QStringLiteral("Nightly check %1").arg(i * 13);
        topFailed.append(JSONValue::object({ { "workflowId", QStringLiteral("wf_%1").arg(i * 13) },
            { "workflowName", name }, { "failedRuns", 40 - i * 3 }, { "totalRuns", 90 } }));
        dormant.append(JSONValue::object({ { "workflowId", QStringLiteral("wf_%1").arg(900 + i) },
            { "workflowName", QStringLiteral("Nightly check %1").arg(900 + i) },
            { "lastRunAt", isoAt(now, 86'400 * (31 + i)) } }));
        flaky.append(JSONValue::object(
            { { "stepType", stepTypes[i % 6] }, { "flakinessRate", JSONValue::number(35 - i * 3) },
                { "failedCount", 35 - i * 3 }, { "total", 100 } }));
        steps.append(JSONValue::object({ { "stepType", stepTypes[i % 6] },
            { "totalDurationMs", 900'000 - i * 70'000 }, { "count", 4'000 - i * 300 } }));
        correlated.append(JSONValue::object(
            { { "workflowNames",
                  JSONValue::strings({ name, QStringLiteral("Nightly check %1").arg(i * 13 + 1) }) },
                { "count", 12 - i } }));
        anomalies.append(JSONValue::object({ { "workflowName", name },
            { "value", JSONValue::number(95'000 + i * 1'000) }, { "baseline", JSONValue::number(30'000) },
            { "deviation", JSONValue::number(2.5 + i * 0.1) }, { "direction", i % 3 ? "above" : "below" } }));
    }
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
    for (int i = 0; i < 7; ++i)
        histogram.append(JSONValue::object({ { "bucket", buckets[i] }, { "count", 3'000 / (i + 1) } }));
    out.append({ QStringLiteral("/stats/histogram"), replyOf("buckets", histogram) });
    out.append({ QStringLiteral("/stats/percentiles"), "{\"p50\":24000,\"p95\":61000,\"p99\":118000}" });
    out.append({ QStringLiteral("/stats/intervention-rate"),
        "{\"interventionRate\":12,\"runsWithConfirmation\":1200,\"totalRuns\":10000}" });
    out.append({ QStringLiteral("/insights/roi"),
        "{\"estimatedHoursSaved\":2500,\"totalRuns\":10000,\"avgManualMinutes\":15,\"dollarValue\":"
        "125000}" });
    QList<JSONValue> topApps, patterns, insights;
    for (int i = 0; i < 10; ++i) {
        topApps.append(JSONValue::object(
            { { "appName", QStringLiteral("App %1").arg(i) }, { "totalTime", 3'600'000 - i * 300'000 } }));
        patterns.append(
            JSONValue::object({ { "title", QStringLiteral("Copying rows into the invoice form %1").arg(i) },
                { "description", "Done 14 times this week, about 3 minutes each." } }));
        insights.append(
            JSONValue::object({ { "title", QStringLiteral("Most focused around %1:00").arg(9 + i % 8) } }));
    }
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

} // namespace Pelorin::Bench
