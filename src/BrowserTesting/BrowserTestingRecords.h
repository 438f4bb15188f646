#pragma once
// What the runner reports about Browser Testing: a project, a run, an AI suite with its scenarios
// and their steps, and one test result of a run; the three word lists the sheets offer; and the
// labels every Browser Testing page shows for them.
//
// Each is decoded as the runner writes it (JSONDecoder's runner mode): a scalar is read leniently
// (numbers and flags as text or words, texts from numbers) and a member missing or unreadable takes the
// default below, so a record never fails on one. What stays strict is the shape: a reply's list must
// be a list of records, a record an object. A record without "id" gets an id of ours for its row,
// which no request names (RowId). Words such as a status, mode or runner stay the text received.
// Plain values; equality and hashing take every field. Any thread.
#include "Shared/JSONDecoder.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"
#include "Shared/RowId.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Pelorin {

enum class BrowserTestKind { Smoke, Visual, Regression };
enum class BrowserRunnerKind { ClaudeCode, Playwright };
enum class BrowserProjectMode { BuiltIn, Project, Scaffold };

// Raw values as the runner spells them, and back (exact, case-sensitive; nothing for other text).
QString rawValue(BrowserTestKind kind); // "smoke-test", "visual-check", "full-regression"
QString rawValue(BrowserRunnerKind runner); // "claude-code", "playwright"
QString rawValue(BrowserProjectMode mode); // "built-in", "project", "scaffold"
std::optional<BrowserTestKind> browserTestKind(QStringView raw);
std::optional<BrowserRunnerKind> browserRunnerKind(QStringView raw);
std::optional<BrowserProjectMode> browserProjectMode(QStringView raw);
inline constexpr BrowserTestKind allBrowserTestKinds[] { BrowserTestKind::Smoke, BrowserTestKind::Visual,
    BrowserTestKind::Regression };
inline constexpr BrowserRunnerKind allBrowserRunnerKinds[] { BrowserRunnerKind::ClaudeCode,
    BrowserRunnerKind::Playwright };
inline constexpr BrowserProjectMode allBrowserProjectModes[] { BrowserProjectMode::BuiltIn,
    BrowserProjectMode::Project, BrowserProjectMode::Scaffold };

namespace BrowserLabels {
QString of(BrowserTestKind kind); // "Smoke Test", "Visual Check", "Full Regression"
QString description(BrowserTestKind kind);
QString of(BrowserRunnerKind runner); // "Claude Code", "Playwright"
QString of(BrowserProjectMode mode); // "Built-in", "Project", "Scaffold"
QString description(BrowserProjectMode mode);
// A runner word: the two known ones by name, any other as its bounded start.
ShownText runner(const Outside &raw);
// A mode word: the three known ones by name, any other as its bounded start.
ShownText mode(const Outside &raw);
// A test kind word: the three known ones by name; any other with "-" as spaces, each word
// capitalised ("custom-flow" -> "Custom Flow").
ShownText testKind(const Outside &raw);
} // namespace BrowserLabels

struct BrowserTestProject
{
    RowId id;
    Outside name = Outside(QStringLiteral("Untitled"));
    std::optional<Outside> description;
    Outside appUrl;
    std::optional<Outside> projectDir;
    Outside mode = Outside(QStringLiteral("built-in"));
    QList<Outside> enabledRunners;
    JSONValue envVars; // exactly as received
    bool isPinned = false;
    bool archived = false;
    std::optional<Outside> githubRepo;
    std::optional<Outside> githubBranch;
    std::optional<QDateTime> lastAiGenerationAt;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    static BrowserTestProject decode(JSONDecoder &decoder);

    // The known entries of enabledRunners in order (repeats kept); both kinds when none is known.
    QList<BrowserRunnerKind> runners() const;
    // updatedAt, else createdAt, else the distant past.
    QDateTime updatedSortKey() const;

    friend bool operator==(const BrowserTestProject &, const BrowserTestProject &) = default;
};
size_t qHash(const BrowserTestProject &project, size_t seed = 0);

struct BrowserTestRun
{
    RowId id;
    Outside projectId;
    Outside runner = Outside(QStringLiteral("playwright"));
    Outside testKind = Outside(QStringLiteral("smoke-test"));
    Outside status = Outside(QStringLiteral("pending"));
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> completedAt;
    std::optional<double> durationMs;
    Outside output; // shown only through the console view, which bounds its lines
    std::optional<qint64> exitCode;
    std::optional<qint64> totalTests;
    std::optional<qint64> passedTests;
    std::optional<qint64> failedTests;
    QStringList screenshotPaths;
    bool headed = false;
    std::optional<Outside> cliCommand;
    std::optional<Outside> suiteId;
    bool aiGenerated = false;

    static BrowserTestRun decode(JSONDecoder &decoder);

    // Merges a "browser_test_progress" payload: status, the three counts and the duration when they
    // read; a finished status without a completion time sets it to `now`, once.
    void apply(const JSONValue &progress, const QDateTime &now);

    // False once the status is one of the eight finished words.
    bool isActive() const;
    // "—" without tests; else passed (0 when absent) "/" total, unclamped.
    QString resultLabel() const;
    QDateTime startedSortKey() const;
    double durationSortKey() const { return durationMs.value_or(0); }
    // "Suite" for a run of a suite, else the test kind's label.
    ShownText kindLabel() const;

    friend bool operator==(const BrowserTestRun &, const BrowserTestRun &) = default;
};
size_t qHash(const BrowserTestRun &run, size_t seed = 0);

struct BrowserTestStep
{
    Outside action = Outside(QStringLiteral("step"));
    std::optional<Outside> selector;
    std::optional<Outside> value;
    std::optional<Outside> expected;
    Outside description;

    static BrowserTestStep decode(JSONDecoder &decoder);
    friend bool operator==(const BrowserTestStep &, const BrowserTestStep &) = default;
};
size_t qHash(const BrowserTestStep &step, size_t seed = 0);

struct BrowserTestScenario
{
    RowId id;
    Outside name = Outside(QStringLiteral("Scenario"));
    Outside description;
    Outside route = Outside(QStringLiteral("/"));
    Outside priority = Outside(QStringLiteral("medium"));
    QList<BrowserTestStep> steps;
    QList<Outside> tags;
    JSONValue raw; // the scenario exactly as received: what goes back when the list is rewritten

    static BrowserTestScenario decode(JSONDecoder &decoder);
    friend bool operator==(const BrowserTestScenario &, const BrowserTestScenario &) = default;
};
size_t qHash(const BrowserTestScenario &scenario, size_t seed = 0);

struct BrowserTestSuite
{
    RowId id;
    Outside projectId;
    Outside name = Outside(QStringLiteral("Suite"));
    std::optional<Outside> description;
    Outside source = Outside(QStringLiteral("ai"));
    Outside suiteType = Outside(QStringLiteral("smoke"));
    QList<BrowserTestScenario> scenarios;
    std::optional<Outside> aiModelUsed;
    qint64 version = 1;
    bool isActive = true;
    std::optional<QDateTime> updatedAt;

    static BrowserTestSuite decode(JSONDecoder &decoder);
    friend bool operator==(const BrowserTestSuite &, const BrowserTestSuite &) = default;
};
size_t qHash(const BrowserTestSuite &suite, size_t seed = 0);

struct BrowserTestResult
{
    RowId id;
    Outside testName = Outside(QStringLiteral("Test"));
    Outside status = Outside(QStringLiteral("skipped"));
    std::optional<double> durationMs;
    std::optional<Outside> errorMessage;
    std::optional<QString> screenshotPath;

    static BrowserTestResult decode(JSONDecoder &decoder);
    double durationSortKey() const { return durationMs.value_or(0); }
    friend bool operator==(const BrowserTestResult &, const BrowserTestResult &) = default;
};
size_t qHash(const BrowserTestResult &result, size_t seed = 0);

// The replies the pages read, each whole or not at all.
using BrowserProjectsReply = ListUnder<"projects", BrowserTestProject>;
using BrowserRunsReply = ListUnder<"runs", BrowserTestRun>;

// A run read for its id: it must name that id.
using BrowserRunReply = RecordUnder<"run", BrowserTestRun>;

using BrowserSuitesReply = ListUnder<"suites", BrowserTestSuite>;

// A suite written or regenerated: read for its id when the page asked about one.
using BrowserSuiteReply = RecordUnder<"suite", BrowserTestSuite>;

using BrowserResultsReply = ListUnder<"results", BrowserTestResult>;

// The ids of the runs now running: a list or the reply fails, never read as none running; a number
// id reads as its text.
struct BrowserActiveRunsReply
{
    struct IdList
    {
        bool decode(JSONDecoder &decoder, QList<Outside> &out) const { return decoder.readValue(out); }
        JSONValue encode(const QList<Outside> &ids) const { return JSONEncoder::value(ids); }
    };
    QList<Outside> items;
    PELORIN_JSON_READ_RECORD(BrowserActiveRunsReply)
    static constexpr FieldTable fields { field("activeRunIds", &BrowserActiveRunsReply::items, IdList {}) };
};

// What a scaffold wrote: only the number of its files is shown.
struct BrowserScaffoldReply
{
    QList<JSONValue> files;
    QList<Outside> warnings; // none when left out
    PELORIN_JSON_READ_RECORD(BrowserScaffoldReply)
    static constexpr FieldTable fields {
        field("files", &BrowserScaffoldReply::files),
        field("warnings", &BrowserScaffoldReply::warnings),
    };
};

// The distant past: what an absent date sorts as.
QDateTime browserDistantPast();

} // namespace Pelorin
