#pragma once
// What the App Testing analytics and report read: how flaky each scenario is, which routes the
// scenarios cover, and the runner's "yyyy-MM-dd" day keys. Decoded as AppTestRecords.h says.
// Plain values; any thread.
#include "Shared/JSONDecoder.h"
#include "Shared/JSONReply.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"
#include "TestingKit/TestingWire.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Pelorin {

struct AppTestFlakiness
{
    Outside scenarioName = Outside(QStringLiteral("Scenario")); // its identity
    qint64 totalRuns = 0;
    qint64 passCount = 0;
    qint64 failCount = 0;
    qint64 flipCount = 0;
    double score = 0; // a fraction; "flakinessScore" above 1 is a percentage

    static AppTestFlakiness decode(JSONDecoder &decoder);
    friend bool operator==(const AppTestFlakiness &, const AppTestFlakiness &) = default;
};

struct AppTestCoverage
{
    struct Route
    {
        Outside path = Outside(QStringLiteral("/"));
        Outside sourceFile;
        bool pelorinCovered = false; // our scenarios cover it
        bool nativeCovered = false; // the app's own tests do ("nativeTestCovered")
        QList<Outside> scenarios; // "pelorinScenarios"

        static Route decode(JSONDecoder &decoder);
        // The path and the source file, one text without separator: "/a" in "b" and "/ab" in no file
        // share it. Tables key their rows by the pair (key()) instead.
        QString id() const { return path.wire() + sourceFile.wire(); } // not shown: a key
        std::pair<QString, QString> key() const { return { path.wire(), sourceFile.wire() }; }
        friend bool operator==(const Route &, const Route &) = default;
    };

    QList<Route> routes;
    double percent = 0; // "coveragePercent" / 100, always
    Outside framework = Outside(QStringLiteral("unknown"));
    qint64 total = 0; // "totalRoutes", else the number of routes

    // A coverage without "routes" has none; routes that are no list of routes fail it.
    static AppTestCoverage decode(JSONDecoder &decoder);
    friend bool operator==(const AppTestCoverage &, const AppTestCoverage &) = default;
};

// GET /app-testing/analytics/flakiness/<project>.
using AppTestFlakinessList = ListUnder<"flakiness", AppTestFlakiness>;

// GET /app-testing/projects/<project>/coverage (and the analytics page's).
using AppTestCoverageReply = RecordUnder<"coverage", AppTestCoverage>;

// One run of a project's pass-rate trend.
struct AppTestTrendPoint
{
    std::optional<Outside> runId;
    std::optional<QDateTime> startedAt; // the analytics chart needs it; a sparkline does not
    double passRate = 0; // a percentage
    static constexpr FieldTable fields {
        field("runId", &AppTestTrendPoint::runId, Wire::Id {}),
        field("startedAt", &AppTestTrendPoint::startedAt, Wire::RunnerDate {}),
        field("passRate", &AppTestTrendPoint::passRate),
    };
};

// One element of a trend: none without a pass rate (drawn as 0 it would be a run that failed), and
// the trend goes on without it.
struct ListedTrendPoint
{
    std::optional<AppTestTrendPoint> point;

    static ListedTrendPoint decode(JSONDecoder &decoder);
};

// GET /app-testing/analytics/sparklines/<project>.
using AppTestTrend = ListUnder<"sparkline", ListedTrendPoint>;

// One day of a project's activity.
struct AppTestActivityDay
{
    QDateTime date; // "date": a day key or an instant (AppTestDay::parse)
    qint64 count = 0;
    std::optional<double> passRate;
    static AppTestActivityDay decode(JSONDecoder &decoder);
};

// One element of the activity: none when its "date" is missing or names no day, and the activity
// goes on without it.
struct ListedActivityDay
{
    std::optional<AppTestActivityDay> day;
    bool undated = false; // no "date" at all

    static ListedActivityDay decode(JSONDecoder &decoder);
};

// GET /app-testing/analytics/heatmap/<project>.
using AppTestActivity = ListUnder<"heatmap", ListedActivityDay>;

// GET /app-testing/analytics/summary: each figure may be left out, and shows as "—" then.
struct AppTestSummary
{
    std::optional<qint64> totalProjects;
    std::optional<double> overallPassRate; // a percentage
    std::optional<qint64> runsToday;
    std::optional<Outside> topFailingScenario;
    static constexpr FieldTable fields {
        field("totalProjects", &AppTestSummary::totalProjects),
        field("overallPassRate", &AppTestSummary::overallPassRate),
        field("runsToday", &AppTestSummary::runsToday),
        field("topFailingScenario", &AppTestSummary::topFailingScenario),
    };
};

namespace AppTestDay {
// A day key gives local midnight of that calendar day, wherever the user is; any other text is
// read as an ISO 8601 instant, unchanged; nothing else (and no text) gives nothing.
std::optional<QDateTime> parse(const std::optional<QString> &text);
} // namespace AppTestDay

} // namespace Pelorin
