#pragma once
// What the runner reports about load testing: projects, stress configurations with their weighted
// endpoints, pytest and stress runs, and the samples of a stress run. Each is decoded as the runner
// writes it (JSONDecoder's runner mode): a value that is not an object fails the record and so its
// whole reply; a scalar left out, null or unreadable takes the default below. A record without
// "id" gets an id of ours for its row, which no request names (RowId).
// Plain values; equality and hashing take every field. Nothing here is written back to JSON: the
// sheets build their own request bodies.
#include "Shared/JSONDecoder.h"
#include "Shared/JSONRecord.h"
#include "Shared/JSONReply.h"
#include "Shared/JSONValue.h"
#include "Shared/Outside.h"
#include "Shared/RowId.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace Pelorin {

enum class LoadTestMode { Pytest, Builtin, Both };
enum class LoadTestSuiteKind { Scale, Additional, Both };

namespace LoadTestModes {
const QList<LoadTestMode> &all(); // in picker order
QString rawValue(LoadTestMode mode); // "pytest", "builtin", "both"
std::optional<LoadTestMode> fromRawValue(const QString &raw);
QString label(LoadTestMode mode); // "pytest suites", "Built-in stress", "pytest + stress"
} // namespace LoadTestModes

namespace LoadTestSuiteKinds {
const QList<LoadTestSuiteKind> &all();
QString rawValue(LoadTestSuiteKind kind); // "scale", "additional", "both"
std::optional<LoadTestSuiteKind> fromRawValue(const QString &raw);
QString label(LoadTestSuiteKind kind); // "Scale (test_150k_scale.py)", …
} // namespace LoadTestSuiteKinds

namespace LoadTesting {
// The date every undated record sorts by: before any real date.
QDateTime distantPast();
// A fresh id for a record without one.
QString newId();
// A count as shown: "—" for one the runner left out, never 0.
QString countText(std::optional<qint64> count);
} // namespace LoadTesting

struct LoadTestProject
{
    RowId id;
    Outside name = Outside(QStringLiteral("Untitled"));
    std::optional<Outside> description;
    Outside workingDir;
    Outside testSuite = Outside(QStringLiteral("both"));
    JSONValue envVars;
    bool archived = false;
    std::optional<Outside> targetUrl;
    Outside testMode = Outside(QStringLiteral("pytest"));
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> lastRunAt;
    qint64 totalRuns = 0;

    static LoadTestProject decode(JSONDecoder &decoder);
    // The mode's label; an unknown mode as its bounded start.
    ShownText modeLabel() const;
    QDateTime lastRunSortKey() const { return lastRunAt.value_or(LoadTesting::distantPast()); }

    friend bool operator==(const LoadTestProject &, const LoadTestProject &) = default;
};

struct StressEndpoint
{
    QUuid id = QUuid::createUuid(); // new for every endpoint built; never read or sent
    Outside method = Outside(QStringLiteral("GET"));
    Outside path = Outside(QStringLiteral("/"));
    Outside body;
    qint64 weight = 1;

    static StressEndpoint decode(JSONDecoder &decoder);
    friend bool operator==(const StressEndpoint &, const StressEndpoint &) = default;
};

struct LoadTestConfig
{
    RowId id;
    Outside projectId;
    Outside name = Outside(QStringLiteral("Stress config"));
    std::optional<Outside> description;
    Outside source = Outside(QStringLiteral("manual"));
    Outside targetUrl;
    QList<StressEndpoint> endpoints;
    qint64 concurrency = 10;
    qint64 durationSeconds = 30;
    Outside rampPattern = Outside(QStringLiteral("linear"));
    std::optional<qint64> rampSteps;
    JSONValue headers;
    std::optional<QDateTime> updatedAt;

    static LoadTestConfig decode(JSONDecoder &decoder);
    // "3 endpoints · 50 connections · 60s · linear"
    ShownText summary() const;

    friend bool operator==(const LoadTestConfig &, const LoadTestConfig &) = default;
};

struct LoadTestRun
{
    RowId id;
    Outside projectId;
    Outside status = Outside(QStringLiteral("pending")); // what the page offers (Stop) follows it
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> completedAt;
    std::optional<double> durationMs;
    std::optional<qint64> passed; // each none when the runner left it out: unknown, never 0
    std::optional<qint64> failed;
    std::optional<qint64> errors;
    std::optional<qint64> totalTests;
    Outside output; // shown only through the console view, which bounds its lines
    std::optional<Outside> error;
    std::optional<Outside> configId;
    Outside testMode = Outside(QStringLiteral("pytest"));
    std::optional<qint64> requestsTotal;
    std::optional<qint64> requestsFailed;
    std::optional<double> avgLatencyMs;
    std::optional<double> p95LatencyMs;
    std::optional<double> p99LatencyMs;
    std::optional<double> maxRps;

    static LoadTestRun decode(JSONDecoder &decoder);
    // A stress run has a configuration or runs in "builtin" mode; every other run is a pytest run.
    bool isStress() const { return configId.has_value() || testMode == u"builtin"; }
    bool isActive() const;
    // "Stress" or "pytest".
    QString kindWord() const;
    // "8/10" for a pytest run, "12,345 req" for a stress run; "—" without figures.
    QString summary() const;
    QDateTime startedSortKey() const { return startedAt.value_or(LoadTesting::distantPast()); }
    double durationSortKey() const { return durationMs.value_or(0); }
    // Red in the Result column: failed tests or errors, or failed requests.
    bool hasFailures() const;
    // The stored duration once finished; while active, the time since the start ("—" without one).
    QString durationText(const QDateTime &now) const;

    friend bool operator==(const LoadTestRun &, const LoadTestRun &) = default;
};

struct StressSample
{
    QDateTime timestamp;
    double rps = 0; // "requestsPerSecond"
    double p50 = 0; // "latencyP50"
    double p95 = 0; // "latencyP95"
    double p99 = 0; // "latencyP99"
    double errorRate = 0; // a fraction
    double connections = 0; // "activeConnections"

    // No sample without a "timestamp" that reads as a date: a point of a made time would be drawn
    // where it never was.
    static StressSample decode(JSONDecoder &decoder);
    // The sample's identity: its timestamp in seconds since 1970.
    double key() const { return double(timestamp.toMSecsSinceEpoch()) / 1000.0; }

    friend bool operator==(const StressSample &, const StressSample &) = default;
};

// The replies the pages read, each whole or not at all.
using LoadTestProjectsReply = ListUnder<"projects", LoadTestProject>;
using LoadTestConfigsReply = ListUnder<"configs", LoadTestConfig>;
using LoadTestConfigReply = RecordUnder<"config", LoadTestConfig>;
using LoadTestRunsReply = ListUnder<"runs", LoadTestRun>;

// A run read for its id: it must name that id.
using LoadTestRunReply = RecordUnder<"run", LoadTestRun>;

// One element of a run's sample list: none when it has no date, and the list goes on without it.
struct ListedStressSample
{
    std::optional<StressSample> sample;

    static ListedStressSample decode(JSONDecoder &decoder);
};

using StressSamplesReply = ListUnder<"metrics", ListedStressSample>;

// A pytest file written: the runner names the file, if it says.
struct WrotePytest
{
    std::optional<QString> filePath;

    static constexpr FieldTable fields { field("filePath", &WrotePytest::filePath) };
};

size_t qHash(const LoadTestProject &project, size_t seed = 0);
size_t qHash(const StressEndpoint &endpoint, size_t seed = 0);
size_t qHash(const LoadTestConfig &config, size_t seed = 0);
size_t qHash(const LoadTestRun &run, size_t seed = 0);
size_t qHash(const StressSample &sample, size_t seed = 0);

} // namespace Pelorin
