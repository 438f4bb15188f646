#pragma once
// What the runner reports about App Testing: a project with its environments, a run, a scenario
// result with its executed steps, and one live step of a running scenario.
//
// Each record decodes as the runner writes it (JSONDecoder's runner mode): scalars leniently, and a
// member left out, null or unreadable shows as absent or as the record's own default below; a list
// holding anything but records of its kind fails the whole reply. A record without "id"
// keeps the empty id, so no request is sent for it; `key` names its row then (a random UUID, upper
// case). Plain values; any thread.
#include "Shared/JSONDecoder.h"
#include "Shared/JSONReply.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"
#include "Shared/RowId.h"
#include "TestingKit/TestingViewport.h"
#include "TestingKit/TestingWire.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace Pelorin {

namespace AppTestRecords {
QString newId(); // a random UUID, upper case, hyphenated, no braces
const QDateTime &distantPast(); // sorts before every real date
QString countText(std::optional<qint64> count); // "—" for a count the runner left out, never 0
} // namespace AppTestRecords

struct AppTestEnvironment
{
    Outside name; // its identity
    Outside url;
    static constexpr FieldTable fields {
        field("name", &AppTestEnvironment::name),
        field("url", &AppTestEnvironment::url),
    };
    friend bool operator==(const AppTestEnvironment &, const AppTestEnvironment &) = default;
};

// A project's environments: an array, or the project fails (read as none, an edit would save an
// empty list over the runner's). An element that is no object, or without the text of its name or
// its address, is none to run against and is left out, never saved back with an empty one.
struct EnvironmentList
{
    static constexpr bool keepsDefault = true; // left out or null: none
    bool decode(JSONDecoder &decoder, QList<AppTestEnvironment> &out) const
    {
        const JSONValue &value = decoder.value();
        if (value.isNull())
            return false;
        if (!value.isArray()) {
            decoder.fail(DecodingError::Kind::TypeMismatch, QStringLiteral("Environments that are no list"));
            return false;
        }
        out.clear();
        for (const JSONValue &element : value.elements()) {
            const std::optional<QString> name = element["name"].string();
            const std::optional<QString> url = element["url"].string();
            if (name && url)
                out.append({ Outside(*name), Outside(*url) });
        }
        return true;
    }
};

size_t qHash(const AppTestEnvironment &environment, size_t seed = 0);

struct AppTestProject
{
    RowId id; // wire(): empty when the runner gave none
    Outside name;
    std::optional<Outside> description;
    Outside githubRepo; // owner/name
    Outside defaultBranch = Outside(QStringLiteral("main"));
    QList<AppTestEnvironment> environments; // elements with both a name and a url, in order
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> lastTestedAt;
    qint64 totalRuns = 0;
    bool isPinned = false;
    bool archived = false;
    bool scheduleEnabled = false;
    std::optional<Outside> scheduleCron;
    bool notifyPrComment = false;
    QList<TestingViewport> defaultViewports;
    QMap<QString, Outside> envVars;
    // Alert channel addresses are credentials: never logged.
    std::optional<QString> slackWebhook;
    std::optional<QString> discordWebhook;
    std::optional<QString> teamsWebhook;
    QList<Outside> notifyEmails;
    bool notifyOnFailure = false;
    // Only whether a secret is stored; the secret itself never reaches the client.
    bool hasWebhookSecret = false; // "webhookSecretKey"
    bool hasGithubToken = false; // "githubTokenKey"
    qint64 savedScenarioCount = 0; // the length of "savedScenarios"
    std::optional<Outside> browserEngine;

    // Every member may be left out ("id" too); the name and repository are empty then.
    static AppTestProject decode(JSONDecoder &decoder);
    QDateTime lastTestedSortKey() const { return lastTestedAt.value_or(AppTestRecords::distantPast()); }

    friend bool operator==(const AppTestProject &, const AppTestProject &) = default;
};
size_t qHash(const AppTestProject &project, size_t seed = 0);

struct AppTestPlannedScenario
{
    Outside name = Outside(QStringLiteral("Scenario"));
    Outside priority = Outside(QStringLiteral("medium"));
    static constexpr FieldTable fields {
        field("name", &AppTestPlannedScenario::name, Wire::OrDefault {}),
        field("priority", &AppTestPlannedScenario::priority, Wire::OrDefault {}),
    };
    friend bool operator==(const AppTestPlannedScenario &, const AppTestPlannedScenario &) = default;
};

struct AppTestRun
{
    RowId id; // wire(): empty when the runner gave none
    Outside projectId; // empty when the runner gave none
    Outside environment = Outside(QStringLiteral("\u2014"));
    Outside environmentUrl; // shown, and opened when it is a URL
    Outside status = Outside(QStringLiteral("pending"));
    std::optional<Outside> phase;
    std::optional<Outside> phaseDetail;
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> completedAt;
    std::optional<double> durationMs;
    std::optional<Outside> error;
    std::optional<qint64> scenariosTotal; // each none when the runner left it out: unknown, never 0
    std::optional<qint64> scenariosPassed;
    std::optional<qint64> scenariosFailed;
    std::optional<qint64> prNumber;
    std::optional<Outside> branch;
    bool webhookTriggered = false;
    bool isDryRun = false;
    std::optional<Outside> browserEngine;
    std::optional<Outside> notes;
    std::optional<Outside> repoAnalysis;
    QList<AppTestPlannedScenario> plannedScenarios; // "scenarios"
    std::optional<Outside> parentRunId;
    std::optional<Outside> prTitle;
    std::optional<Outside> commitSha;
    QList<Outside> viewportNames; // "name" of each object in "viewports"
    QMap<QString, QString> videoPaths; // scenario name or result id to a video artifact path

    // Requires "status", and "id" and "projectId" unless they are left out.
    static AppTestRun decode(JSONDecoder &decoder);
    QString identity() const { return id.wire(); }

    // Merges an "app_test_progress" payload: each of its readable members replaces its field, the
    // others stay (a payload never clears phase, detail or error). Then a finished status stamps
    // `completedAt` with `now`, once: a later finished payload does not move it.
    void apply(const JSONValue &progress, const QDateTime &now);

    // `durationMs`, else the time from the start to the completion, each `now` when unset.
    double effectiveDurationMs(const QDateTime &now) const;
    QString trigger() const; // "Webhook", "Manual", "Dry run" or "PR #42"
    QDateTime startedSortKey() const { return startedAt.value_or(AppTestRecords::distantPast()); }
    // Passed over total scenarios; nothing before any scenario is counted.
    std::optional<double> passRate() const;

    // Equal on what a page shows changing: id, status, phase detail, the three counts, notes and
    // the completion. Hashed by id.
    friend bool operator==(const AppTestRun &a, const AppTestRun &b);
};
size_t qHash(const AppTestRun &run, size_t seed = 0);

struct AppTestStepResult
{
    qint64 id = 0; // the position in the result's "steps"
    Outside action = Outside(QStringLiteral("step"));
    Outside description;
    Outside status = Outside(QStringLiteral("skipped"));
    std::optional<Outside> errorMessage;
    std::optional<QString> screenshotPath;

    // Every member may be left out; `id` is set by the result from the step's position.
    static AppTestStepResult decode(JSONDecoder &decoder);
    friend bool operator==(const AppTestStepResult &, const AppTestStepResult &) = default;
};

struct AppTestNetworkError
{
    Outside method = Outside(QStringLiteral("GET"));
    Outside url;
    qint64 status = 0;
    static constexpr FieldTable fields {
        field("method", &AppTestNetworkError::method, Wire::OrDefault {}),
        field("url", &AppTestNetworkError::url, Wire::OrDefault {}),
        field("status", &AppTestNetworkError::status, Wire::OrDefault {}),
    };
    friend bool operator==(const AppTestNetworkError &, const AppTestNetworkError &) = default;
};

struct AppTestMetric
{
    QString label; // "TTFB", "FCP", "LCP", "DOM ready", "Load"
    double value = 0; // milliseconds
    friend bool operator==(const AppTestMetric &, const AppTestMetric &) = default;
};

struct AppTestResult
{
    RowId id; // wire(): empty when the runner gave none
    Outside scenarioName = Outside(QStringLiteral("Scenario")); // runs and videos go by it
    std::optional<Outside> scenarioDescription;
    Outside status = Outside(QStringLiteral("error"));
    std::optional<double> durationMs;
    std::optional<Outside> errorMessage;
    std::optional<QString> screenshotPath;
    QList<AppTestStepResult> steps;
    QList<Outside> consoleErrors;
    qint64 networkErrorCount = 0;
    std::optional<Outside> viewport;
    std::optional<Outside> aiExplanation;
    std::optional<Outside> aiSuggestedFix;
    std::optional<double> aiConfidence;
    qint64 retryCount = 0;
    QStringList stepScreenshots;
    std::optional<QDateTime> executedAt;
    qint64 flakyCount = 0;
    std::optional<Outside> aiReliabilityNote;
    QList<AppTestNetworkError> networkErrors;
    QList<AppTestMetric> perf; // "performanceMetrics", in the fixed label order

    // Requires "status" and "scenarioName", and "id" unless it is left out.
    static AppTestResult decode(JSONDecoder &decoder);

    // "failed" 0, "error" 1, "skipped" 2, "passed" 3, anything else 4 (exact words).
    int statusRank() const;
    double durationSortKey() const { return durationMs.value_or(0); }

    // Equal on id, status, the AI explanation and confidence, and the steps. Hashed by id.
    friend bool operator==(const AppTestResult &a, const AppTestResult &b);
};
size_t qHash(const AppTestResult &result, size_t seed = 0);

// GET /app-testing/projects.
using AppTestProjectList = ListUnder<"projects", AppTestProject>;

// GET /app-testing/projects/<id>/runs.
using AppTestRunList = ListUnder<"runs", AppTestRun>;

// GET /app-testing/runs/<id>: the run asked for.
using AppTestRunReply = RecordUnder<"run", AppTestRun>;

// GET /app-testing/runs/<id>/results.
using AppTestResultList = ListUnder<"results", AppTestResult>;

struct LiveStep
{
    qint64 scenarioIndex = 0;
    Outside scenarioName;
    qint64 stepIndex = 0;
    Outside action = Outside(QStringLiteral("step"));
    Outside description;
    Outside status = Outside(QStringLiteral("running"));
    std::optional<Outside> error;
    QDateTime at;

    // Nothing unless the payload is an object whose "scenarioIndex" and "stepIndex" are integers
    // and whose other members are of their types. `now` stands in for a missing "timestamp".
    static std::optional<LiveStep> fromPayload(const JSONValue &payload, const QDateTime &now);
    QString id() const { return QString::number(scenarioIndex) + u'-' + QString::number(stepIndex); }

    friend bool operator==(const LiveStep &, const LiveStep &) = default;
};

} // namespace Pelorin
