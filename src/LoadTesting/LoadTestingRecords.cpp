#include "LoadTesting/LoadTestingRecords.h"

#include "PelorinKit/Fmt.h"
#include "Shared/CountedWords.h"
#include "Shared/RunStatus.h"

#include <QHashFunctions>
#include <QLocale>

namespace Pelorin {

namespace {

QString loadText(const JSONValue &json, const char *key, const QString &fallback)
{
    return json[key].string().value_or(fallback);
}

QString loadId(const JSONValue &json)
{
    return json["id"].string().value_or(LoadTesting::newId());
}

template<typename T> size_t loadHash(const std::optional<T> &value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : ::qHash(false, seed);
}

} // namespace

// ---- enumerations ----

const QList<LoadTestMode> &LoadTestModes::all()
{
    static const QList<LoadTestMode> modes { LoadTestMode::Pytest, LoadTestMode::Builtin,
        LoadTestMode::Both };
    return modes;
}

QString LoadTestModes::rawValue(LoadTestMode mode)
{
    switch (mode) {
    case LoadTestMode::Pytest:
        return QStringLiteral("pytest");
    case LoadTestMode::Builtin:
        return QStringLiteral("builtin");
    case LoadTestMode::Both:
        break;
    }
    return QStringLiteral("both");
}

std::optional<LoadTestMode> LoadTestModes::fromRawValue(const QString &raw)
{
    for (LoadTestMode mode : all())
        if (rawValue(mode) == raw)
            return mode;
    return std::nullopt;
}

QString LoadTestModes::label(LoadTestMode mode)
{
    switch (mode) {
    case LoadTestMode::Pytest:
        return QStringLiteral("pytest suites");
    case LoadTestMode::Builtin:
        return QStringLiteral("Built-in stress");
    case LoadTestMode::Both:
        break;
    }
    return QStringLiteral("pytest + stress");
}

const QList<LoadTestSuiteKind> &LoadTestSuiteKinds::all()
{
    static const QList<LoadTestSuiteKind> kinds { LoadTestSuiteKind::Scale, LoadTestSuiteKind::Additional,
        LoadTestSuiteKind::Both };
    return kinds;
}

QString LoadTestSuiteKinds::rawValue(LoadTestSuiteKind kind)
{
    switch (kind) {
    case LoadTestSuiteKind::Scale:
        return QStringLiteral("scale");
    case LoadTestSuiteKind::Additional:
        return QStringLiteral("additional");
    case LoadTestSuiteKind::Both:
        break;
    }
    return QStringLiteral("both");
}

std::optional<LoadTestSuiteKind> LoadTestSuiteKinds::fromRawValue(const QString &raw)
{
    for (LoadTestSuiteKind kind : all())
        if (rawValue(kind) == raw)
            return kind;
    return std::nullopt;
}

QString LoadTestSuiteKinds::label(LoadTestSuiteKind kind)
{
    switch (kind) {
    case LoadTestSuiteKind::Scale:
        return QStringLiteral("Scale (test_150k_scale.py)");
    case LoadTestSuiteKind::Additional:
        return QStringLiteral("Additional (test_150k_additional.py)");
    case LoadTestSuiteKind::Both:
        break;
    }
    return QStringLiteral("Both");
}

QDateTime LoadTesting::distantPast()
{
    static const QDateTime past(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return past;
}

QString LoadTesting::newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// ---- project ----

LoadTestProject LoadTestProject::fromJSON(const JSONValue &json)
{
    LoadTestProject project;
    project.id = loadId(json);
    project.name = loadText(json, "name", project.name);
    project.description = json["description"].string();
    project.workingDir = loadText(json, "workingDir", project.workingDir);
    project.testSuite = loadText(json, "testSuite", project.testSuite);
    project.envVars = json["envVars"];
    project.archived = json["archived"].boolValue().value_or(false);
    project.targetUrl = json["targetUrl"].string();
    project.testMode = loadText(json, "testMode", project.testMode);
    project.createdAt = json["createdAt"].date();
    project.lastRunAt = json["lastRunAt"].date();
    project.totalRuns = json["totalRuns"].intValue().value_or(0);
    return project;
}

QString LoadTestProject::modeLabel() const
{
    const std::optional<LoadTestMode> mode = LoadTestModes::fromRawValue(testMode);
    return mode ? LoadTestModes::label(*mode) : testMode;
}

// ---- configuration ----

StressEndpoint StressEndpoint::fromJSON(const JSONValue &json)
{
    StressEndpoint endpoint;
    endpoint.method = loadText(json, "method", endpoint.method);
    endpoint.path = loadText(json, "path", endpoint.path);
    endpoint.body = loadText(json, "body", endpoint.body);
    endpoint.weight = json["weight"].intValue().value_or(endpoint.weight);
    return endpoint;
}

LoadTestConfig LoadTestConfig::fromJSON(const JSONValue &json)
{
    LoadTestConfig config;
    config.id = loadId(json);
    config.projectId = loadText(json, "projectId", config.projectId);
    config.name = loadText(json, "name", config.name);
    config.description = json["description"].string();
    config.source = loadText(json, "source", config.source);
    config.targetUrl = loadText(json, "targetUrl", config.targetUrl);
    const JSONValue endpoints = json["endpoints"];
    if (endpoints.isArray()) {
        config.endpoints.reserve(endpoints.count());
        for (const JSONValue &element : endpoints.elements())
            config.endpoints.append(StressEndpoint::fromJSON(element));
    }
    config.concurrency = json["concurrency"].intValue().value_or(config.concurrency);
    config.durationSeconds = json["durationSeconds"].intValue().value_or(config.durationSeconds);
    config.rampPattern = loadText(json, "rampPattern", config.rampPattern);
    config.rampSteps = json["rampSteps"].intValue();
    config.headers = json["headers"];
    config.updatedAt = json["updatedAt"].date();
    return config;
}

QString LoadTestConfig::summary() const
{
    const qsizetype count = endpoints.size();
    return counted(count, u"endpoint", u"endpoints") + u" · "
        + counted(concurrency, u"connection", u"connections") + u" · " + QString::number(durationSeconds)
        + u"s · " + rampPattern;
}

// ---- run ----

LoadTestRun LoadTestRun::fromJSON(const JSONValue &json)
{
    LoadTestRun run;
    run.id = loadId(json);
    run.projectId = loadText(json, "projectId", run.projectId);
    run.status = loadText(json, "status", run.status);
    run.startedAt = json["startedAt"].date();
    run.completedAt = json["completedAt"].date();
    run.durationMs = json["durationMs"].doubleValue();
    run.passed = json["passed"].intValue().value_or(0);
    run.failed = json["failed"].intValue().value_or(0);
    run.errors = json["errors"].intValue().value_or(0);
    run.totalTests = json["totalTests"].intValue().value_or(0);
    run.output = loadText(json, "output", run.output);
    run.error = json["error"].string();
    run.configId = json["configId"].string();
    run.testMode = loadText(json, "testMode", run.testMode);
    run.requestsTotal = json["requestsTotal"].intValue();
    run.requestsFailed = json["requestsFailed"].intValue();
    run.avgLatencyMs = json["avgLatencyMs"].doubleValue();
    run.p95LatencyMs = json["p95LatencyMs"].doubleValue();
    run.p99LatencyMs = json["p99LatencyMs"].doubleValue();
    run.maxRps = json["maxRps"].doubleValue();
    return run;
}

bool LoadTestRun::isActive() const
{
    return RunStatus::isActive(status);
}

QString LoadTestRun::kindWord() const
{
    return isStress() ? QStringLiteral("Stress") : QStringLiteral("pytest");
}

QString LoadTestRun::summary() const
{
    if (!isStress())
        return totalTests < 1 ? QStringLiteral("—")
                              : QString::number(passed) + u'/' + QString::number(totalTests);
    if (!requestsTotal)
        return QStringLiteral("—");
    return QLocale().toString(*requestsTotal) + u" req";
}

bool LoadTestRun::hasFailures() const
{
    return failed + errors > 0 || requestsFailed.value_or(0) > 0;
}

QString LoadTestRun::durationText(const QDateTime &now) const
{
    if (!isActive())
        return Fmt::duration(durationMs);
    if (!startedAt)
        return QStringLiteral("—");
    return Fmt::duration(double(startedAt->msecsTo(now)));
}

// ---- sample ----

std::optional<StressSample> StressSample::fromJSON(const JSONValue &json)
{
    const std::optional<QDateTime> timestamp = json["timestamp"].date();
    if (!timestamp || !timestamp->isValid())
        return std::nullopt;
    StressSample sample;
    sample.timestamp = *timestamp;
    sample.rps = json["requestsPerSecond"].doubleValue().value_or(0);
    sample.p50 = json["latencyP50"].doubleValue().value_or(0);
    sample.p95 = json["latencyP95"].doubleValue().value_or(0);
    sample.p99 = json["latencyP99"].doubleValue().value_or(0);
    sample.errorRate = json["errorRate"].doubleValue().value_or(0);
    sample.connections = json["activeConnections"].doubleValue().value_or(0);
    return sample;
}

// ---- hashing ----

size_t qHash(const LoadTestProject &p, size_t seed)
{
    seed = qHashMulti(
        seed, p.id, p.name, p.workingDir, p.testSuite, p.envVars, p.archived, p.testMode, p.totalRuns);
    seed = loadHash(p.description, seed);
    seed = loadHash(p.targetUrl, seed);
    seed = loadHash(p.createdAt, seed);
    return loadHash(p.lastRunAt, seed);
}

size_t qHash(const StressEndpoint &e, size_t seed)
{
    return qHashMulti(seed, e.id, e.method, e.path, e.body, e.weight);
}

size_t qHash(const LoadTestConfig &c, size_t seed)
{
    seed = qHashMulti(seed, c.id, c.projectId, c.name, c.source, c.targetUrl, c.concurrency,
        c.durationSeconds, c.rampPattern, c.headers);
    seed = qHashRange(c.endpoints.begin(), c.endpoints.end(), seed);
    seed = loadHash(c.description, seed);
    seed = loadHash(c.rampSteps, seed);
    return loadHash(c.updatedAt, seed);
}

size_t qHash(const LoadTestRun &r, size_t seed)
{
    seed = qHashMulti(
        seed, r.id, r.projectId, r.status, r.passed, r.failed, r.errors, r.totalTests, r.output, r.testMode);
    for (const auto &date : { r.startedAt, r.completedAt })
        seed = loadHash(date, seed);
    for (const auto &text : { r.error, r.configId })
        seed = loadHash(text, seed);
    for (const auto &count : { r.requestsTotal, r.requestsFailed })
        seed = loadHash(count, seed);
    for (const auto &figure : { r.durationMs, r.avgLatencyMs, r.p95LatencyMs, r.p99LatencyMs, r.maxRps })
        seed = loadHash(figure, seed);
    return seed;
}

size_t qHash(const StressSample &s, size_t seed)
{
    return qHashMulti(seed, s.timestamp, s.rps, s.p50, s.p95, s.p99, s.errorRate, s.connections);
}

} // namespace Pelorin
