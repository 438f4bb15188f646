#include "LoadTesting/LoadTestingRecords.h"

#include "PelorinKit/Fmt.h"
#include "Shared/CountedWords.h"
#include "Shared/JSONRecord.h"
#include "Shared/OutsideText.h"
#include "Shared/RunStatus.h"

#include <QHashFunctions>
#include <QLocale>

namespace Pelorin {

namespace {

// A member the runner may leave out: its default when missing or null, its value when of its type;
// of another type it fails the record.
template<typename T> T orDefault(JSONDecoder &decoder, const char *key, T fallback)
{
    return decoder.optional<T>(key).value_or(std::move(fallback));
}

// A JSON value held as it came; null when missing.
JSONValue held(JSONDecoder &decoder, const char *key)
{
    return decoder.optional<JSONValue>(key).value_or(JSONValue());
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

QString LoadTesting::countText(std::optional<qint64> count)
{
    return count ? QString::number(*count) : QStringLiteral("\u2014");
}

// ---- project ----

LoadTestProject LoadTestProject::decode(JSONDecoder &d)
{
    LoadTestProject project;
    d.readMember("id", project.id, Wire::RowIdForm {});
    project.name = orDefault(d, "name", project.name);
    project.description = d.optional<Outside>("description");
    project.workingDir = orDefault(d, "workingDir", project.workingDir);
    project.testSuite = orDefault(d, "testSuite", project.testSuite);
    project.envVars = held(d, "envVars");
    project.archived = orDefault(d, "archived", false);
    project.targetUrl = d.optional<Outside>("targetUrl");
    project.testMode = orDefault(d, "testMode", project.testMode);
    d.readMember("createdAt", project.createdAt, Wire::RunnerDate {});
    d.readMember("lastRunAt", project.lastRunAt, Wire::RunnerDate {});
    project.totalRuns = orDefault<qint64>(d, "totalRuns", 0);
    return project;
}

ShownText LoadTestProject::modeLabel() const
{
    const std::optional<LoadTestMode> mode = LoadTestModes::fromRawValue(testMode.wire());
    return mode ? ShownText::ours(LoadTestModes::label(*mode)) : testMode.row();
}

// ---- configuration ----

StressEndpoint StressEndpoint::decode(JSONDecoder &d)
{
    StressEndpoint endpoint;
    endpoint.method = orDefault(d, "method", endpoint.method);
    endpoint.path = orDefault(d, "path", endpoint.path);
    endpoint.body = orDefault(d, "body", endpoint.body);
    endpoint.weight = orDefault(d, "weight", endpoint.weight);
    return endpoint;
}

LoadTestConfig LoadTestConfig::decode(JSONDecoder &d)
{
    LoadTestConfig config;
    d.readMember("id", config.id, Wire::RowIdForm {});
    config.projectId = orDefault(d, "projectId", config.projectId);
    config.name = orDefault(d, "name", config.name);
    config.description = d.optional<Outside>("description");
    config.source = orDefault(d, "source", config.source);
    config.targetUrl = orDefault(d, "targetUrl", config.targetUrl);
    config.endpoints = orDefault(d, "endpoints", QList<StressEndpoint>());
    config.concurrency = orDefault(d, "concurrency", config.concurrency);
    config.durationSeconds = orDefault(d, "durationSeconds", config.durationSeconds);
    config.rampPattern = orDefault(d, "rampPattern", config.rampPattern);
    config.rampSteps = d.optional<qint64>("rampSteps");
    config.headers = held(d, "headers");
    d.readMember("updatedAt", config.updatedAt, Wire::RunnerDate {});
    return config;
}

ShownText LoadTestConfig::summary() const
{
    // The pattern is the runner's word, isolated and bounded after ours.
    return OutsideText::sentence(QStringLiteral("%1 · %2 · %3s · %4"),
        OutsideText::Ours { counted(endpoints.size(), u"endpoint", u"endpoints") },
        OutsideText::Ours { counted(concurrency, u"connection", u"connections") }, durationSeconds,
        rampPattern);
}

// ---- run ----

LoadTestRun LoadTestRun::decode(JSONDecoder &d)
{
    LoadTestRun run;
    d.readMember("id", run.id, Wire::RowIdForm {});
    run.projectId = orDefault(d, "projectId", run.projectId);
    run.status = orDefault(d, "status", run.status);
    d.readMember("startedAt", run.startedAt, Wire::RunnerDate {});
    d.readMember("completedAt", run.completedAt, Wire::RunnerDate {});
    run.durationMs = d.optional<double>("durationMs");
    run.passed = d.optional<qint64>("passed");
    run.failed = d.optional<qint64>("failed");
    run.errors = d.optional<qint64>("errors");
    run.totalTests = d.optional<qint64>("totalTests");
    run.output = orDefault(d, "output", run.output);
    run.error = d.optional<Outside>("error");
    run.configId = d.optional<Outside>("configId");
    run.testMode = orDefault(d, "testMode", run.testMode);
    run.requestsTotal = d.optional<qint64>("requestsTotal");
    run.requestsFailed = d.optional<qint64>("requestsFailed");
    run.avgLatencyMs = d.optional<double>("avgLatencyMs");
    run.p95LatencyMs = d.optional<double>("p95LatencyMs");
    run.p99LatencyMs = d.optional<double>("p99LatencyMs");
    run.maxRps = d.optional<double>("maxRps");
    return run;
}

bool LoadTestRun::isActive() const
{
    return RunStatus::isActive(status.wire());
}

QString LoadTestRun::kindWord() const
{
    return isStress() ? QStringLiteral("Stress") : QStringLiteral("pytest");
}

QString LoadTestRun::summary() const
{
    if (!isStress())
        return !totalTests || *totalTests < 1
            ? QStringLiteral("—")
            : LoadTesting::countText(passed) + u'/' + QString::number(*totalTests);
    if (!requestsTotal)
        return QStringLiteral("—");
    return QLocale().toString(*requestsTotal) + u" req";
}

bool LoadTestRun::hasFailures() const
{
    return failed > 0 || errors > 0 || requestsFailed.value_or(0) > 0;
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

namespace {

std::optional<QDateTime> sampleTime(const JSONValue &value)
{
    if (!value.isString() && !value.isNumber())
        return std::nullopt;
    const std::optional<QDateTime> date = value.date();
    if (!date || !date->isValid())
        return std::nullopt;
    return date;
}

} // namespace

StressSample StressSample::decode(JSONDecoder &d)
{
    StressSample sample;
    const std::optional<QDateTime> time
        = sampleTime(d.optional<JSONValue>("timestamp").value_or(JSONValue()));
    if (!time) {
        d.fail(DecodingError::Kind::DataCorrupted, QStringLiteral("A sample without a date"));
        return sample;
    }
    sample.timestamp = *time;
    sample.rps = orDefault(d, "requestsPerSecond", 0.0);
    sample.p50 = orDefault(d, "latencyP50", 0.0);
    sample.p95 = orDefault(d, "latencyP95", 0.0);
    sample.p99 = orDefault(d, "latencyP99", 0.0);
    sample.errorRate = orDefault(d, "errorRate", 0.0);
    sample.connections = orDefault(d, "activeConnections", 0.0);
    return sample;
}

ListedStressSample ListedStressSample::decode(JSONDecoder &d)
{
    const JSONValue &row = d.value();
    if (!sampleTime(row["timestamp"]))
        return {};
    return { StressSample::decode(d) };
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
    seed = qHashMulti(seed, r.id, r.projectId, r.status, r.output, r.testMode);
    for (const auto &count : { r.passed, r.failed, r.errors, r.totalTests })
        seed = loadHash(count, seed);
    for (const auto &date : { r.startedAt, r.completedAt })
        seed = loadHash(date, seed);
    seed = loadHash(r.error, seed);
    seed = loadHash(r.configId, seed);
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
