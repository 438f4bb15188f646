#include "TestingKit/AppTestRecords.h"

#include "Shared/JSONRecord.h"
#include "Shared/RunStatus.h"

#include <QUuid>
#include <limits>

namespace Pelorin {

namespace {

QString text(const JSONValue &json, const char *key, const QString &fallback)
{
    return json[key].string().value_or(fallback);
}

qint64 integer(const JSONValue &json, const char *key)
{
    return json[key].intValue().value_or(0);
}

bool flag(const JSONValue &json, const char *key, bool fallback = false)
{
    return json[key].boolValue().value_or(fallback);
}

qint64 length(const JSONValue &value)
{
    return value.isArray() ? value.count() : 0;
}

bool hasText(const JSONValue &value)
{
    const std::optional<QString> text = value.string();
    return text && !text->isEmpty();
}

QList<AppTestEnvironment> environmentsOf(const JSONValue &value)
{
    QList<AppTestEnvironment> environments;
    for (const JSONValue &element : value.elements()) {
        if (!element.isObject())
            continue;
        std::optional<QString> name = element["name"].string();
        std::optional<QString> url = element["url"].string();
        if (name && url)
            environments.append({ std::move(*name), std::move(*url) });
    }
    return environments;
}

QList<AppTestMetric> metricsOf(const JSONValue &value)
{
    static const std::pair<const char *, const char *> table[] = {
        { "TTFB", "ttfb" },
        { "FCP", "fcp" },
        { "LCP", "lcp" },
        { "DOM ready", "domContentLoaded" },
        { "Load", "loadTime" },
    };
    QList<AppTestMetric> metrics;
    if (!value.isObject())
        return metrics;
    for (const auto &[label, key] : table) {
        if (const std::optional<double> number = value[key].doubleValue())
            metrics.append({ QString::fromLatin1(label), *number });
    }
    return metrics;
}

} // namespace

QString AppTestRecords::newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

const QDateTime &AppTestRecords::distantPast()
{
    static const QDateTime past(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return past;
}

size_t qHash(const AppTestEnvironment &environment, size_t seed)
{
    return Internal::RecordHasher(seed).add(environment.name).add(environment.url).result();
}

// ---- project ----

AppTestProject AppTestProject::fromJSON(const JSONValue &json)
{
    AppTestProject p;
    p.id = json["id"].string().value_or(AppTestRecords::newId());
    p.name = text(json, "name", p.name);
    p.description = json["description"].string();
    p.githubRepo = text(json, "githubRepo", {});
    p.defaultBranch = text(json, "defaultBranch", p.defaultBranch);
    p.environments = environmentsOf(json["environments"]);
    p.createdAt = json["createdAt"].date();
    p.lastTestedAt = json["lastTestedAt"].date();
    p.totalRuns = integer(json, "totalRuns");
    p.isPinned = flag(json, "isPinned");
    p.archived = flag(json, "archived");
    p.scheduleEnabled = flag(json, "scheduleEnabled");
    p.scheduleCron = json["scheduleCron"].string();
    p.notifyPrComment = flag(json, "notifyPrComment");
    p.defaultViewports = TestingViewport::listFromJSON(json["defaultViewports"]);
    p.envVars = json["envVars"].stringDictionary();
    p.slackWebhook = json["slackWebhook"].string();
    p.discordWebhook = json["discordWebhook"].string();
    p.teamsWebhook = json["teamsWebhook"].string();
    p.notifyEmails = json["notifyEmails"].stringArray();
    p.notifyOnFailure = flag(json, "notifyOnFailure");
    p.hasWebhookSecret = hasText(json["webhookSecretKey"]);
    p.hasGithubToken = hasText(json["githubTokenKey"]);
    p.savedScenarioCount = length(json["savedScenarios"]);
    p.browserEngine = json["browserEngine"].string();
    return p;
}

size_t qHash(const AppTestProject &p, size_t seed)
{
    Internal::RecordHasher h(seed);
    h.add(p.id).add(p.name).add(p.description).add(p.githubRepo).add(p.defaultBranch);
    h.add(p.environments.size());
    for (const AppTestEnvironment &environment : p.environments)
        h.add(qHash(environment));
    h.add(p.createdAt).add(p.lastTestedAt).add(p.totalRuns).add(p.isPinned).add(p.archived);
    h.add(p.scheduleEnabled).add(p.scheduleCron).add(p.notifyPrComment);
    h.add(p.defaultViewports.size());
    for (const TestingViewport &viewport : p.defaultViewports)
        h.add(qHash(viewport));
    h.add(p.envVars).add(p.slackWebhook).add(p.discordWebhook).add(p.teamsWebhook).add(p.notifyEmails);
    h.add(p.notifyOnFailure).add(p.hasWebhookSecret).add(p.hasGithubToken).add(p.savedScenarioCount);
    h.add(p.browserEngine);
    return h.result();
}

// ---- run ----

AppTestRun AppTestRun::fromJSON(const JSONValue &json)
{
    AppTestRun r;
    r.id = json["id"].string().value_or(AppTestRecords::newId());
    r.projectId = text(json, "projectId", {});
    r.environment = text(json, "environment", r.environment);
    r.environmentUrl = text(json, "environmentUrl", {});
    r.status = text(json, "status", r.status);
    r.phase = json["phase"].string();
    r.phaseDetail = json["phaseDetail"].string();
    r.startedAt = json["startedAt"].date();
    r.completedAt = json["completedAt"].date();
    r.durationMs = json["durationMs"].doubleValue();
    r.error = json["error"].string();
    r.scenariosTotal = integer(json, "scenariosTotal");
    r.scenariosPassed = integer(json, "scenariosPassed");
    r.scenariosFailed = integer(json, "scenariosFailed");
    r.prNumber = json["prNumber"].intValue();
    r.branch = json["branch"].string();
    r.webhookTriggered = flag(json, "webhookTriggered");
    r.isDryRun = flag(json, "isDryRun");
    r.browserEngine = json["browserEngine"].string();
    r.notes = json["notes"].string();
    r.repoAnalysis = json["repoAnalysis"].string();
    for (const JSONValue &element : json["scenarios"].elements()) {
        AppTestPlannedScenario planned;
        planned.name = text(element, "name", planned.name);
        planned.priority = text(element, "priority", planned.priority);
        r.plannedScenarios.append(std::move(planned));
    }
    r.parentRunId = json["parentRunId"].string();
    r.prTitle = json["prTitle"].string();
    r.commitSha = json["commitSha"].string();
    for (const JSONValue &element : json["viewports"].elements()) {
        if (std::optional<QString> name = element["name"].string())
            r.viewportNames.append(std::move(*name));
    }
    r.videoPaths = json["videoPaths"].stringDictionary();
    return r;
}

void AppTestRun::apply(const JSONValue &progress, const QDateTime &now)
{
    if (std::optional<QString> value = progress["status"].string())
        status = std::move(*value);
    if (std::optional<QString> value = progress["phase"].string())
        phase = std::move(value);
    if (std::optional<QString> value = progress["phaseDetail"].string())
        phaseDetail = std::move(value);
    if (std::optional<qint64> value = progress["scenariosTotal"].intValue())
        scenariosTotal = *value;
    if (std::optional<qint64> value = progress["scenariosPassed"].intValue())
        scenariosPassed = *value;
    if (std::optional<qint64> value = progress["scenariosFailed"].intValue())
        scenariosFailed = *value;
    if (std::optional<QString> value = progress["error"].string())
        error = std::move(value);
    // Every finished word stops the clock, so a cancelled or timed-out run's duration stops too.
    if (!RunStatus::isActive(status) && !completedAt)
        completedAt = now;
}

double AppTestRun::effectiveDurationMs(const QDateTime &now) const
{
    if (durationMs)
        return *durationMs;
    return double(startedAt.value_or(now).msecsTo(completedAt.value_or(now)));
}

QString AppTestRun::trigger() const
{
    if (webhookTriggered)
        return QStringLiteral("Webhook");
    if (!prNumber)
        return isDryRun ? QStringLiteral("Dry run") : QStringLiteral("Manual");
    return u"PR #" + QString::number(*prNumber);
}

std::optional<double> AppTestRun::passRate() const
{
    if (scenariosTotal <= 0)
        return std::nullopt;
    return double(scenariosPassed) / double(scenariosTotal);
}

bool operator==(const AppTestRun &a, const AppTestRun &b)
{
    return a.id == b.id && a.status == b.status && a.phaseDetail == b.phaseDetail
        && a.scenariosPassed == b.scenariosPassed && a.scenariosFailed == b.scenariosFailed
        && a.scenariosTotal == b.scenariosTotal && a.notes == b.notes && a.completedAt == b.completedAt;
}

size_t qHash(const AppTestRun &run, size_t seed)
{
    return qHash(run.id, seed);
}

// ---- result ----

AppTestStepResult AppTestStepResult::fromJSON(qint64 index, const JSONValue &json)
{
    AppTestStepResult s;
    s.id = index;
    s.action = text(json, "action", s.action);
    s.description = text(json, "description", {});
    s.status = text(json, "status", s.status);
    s.errorMessage = json["errorMessage"].string();
    s.screenshotPath = json["screenshotPath"].string();
    return s;
}

AppTestResult AppTestResult::fromJSON(const JSONValue &json)
{
    AppTestResult r;
    r.id = json["id"].string().value_or(AppTestRecords::newId());
    r.scenarioName = text(json, "scenarioName", r.scenarioName);
    r.scenarioDescription = json["scenarioDescription"].string();
    r.status = text(json, "status", r.status);
    r.durationMs = json["durationMs"].doubleValue();
    r.errorMessage = json["errorMessage"].string();
    r.screenshotPath = json["screenshotPath"].string();
    const QList<JSONValue> steps = json["steps"].elements();
    for (qsizetype i = 0; i < steps.size(); ++i)
        r.steps.append(AppTestStepResult::fromJSON(i, steps[i]));
    r.consoleErrors = json["consoleErrors"].stringArray();
    const JSONValue network = json["networkErrors"];
    r.networkErrorCount = length(network);
    for (const JSONValue &element : network.elements()) {
        AppTestNetworkError e;
        e.method = text(element, "method", e.method);
        e.url = text(element, "url", {});
        e.status = integer(element, "status");
        r.networkErrors.append(std::move(e));
    }
    r.viewport = json["viewport"].string();
    r.aiExplanation = json["aiExplanation"].string();
    r.aiSuggestedFix = json["aiSuggestedFix"].string();
    r.aiConfidence = json["aiConfidence"].doubleValue();
    r.retryCount = integer(json, "retryCount");
    r.stepScreenshots = json["stepScreenshots"].stringArray();
    r.executedAt = json["executedAt"].date();
    r.flakyCount = integer(json, "flakyCount");
    r.aiReliabilityNote = json["aiReliabilityNote"].string();
    r.perf = metricsOf(json["performanceMetrics"]);
    return r;
}

int AppTestResult::statusRank() const
{
    if (status == u"failed")
        return 0;
    if (status == u"error")
        return 1;
    if (status == u"skipped")
        return 2;
    if (status == u"passed")
        return 3;
    return 4;
}

bool operator==(const AppTestResult &a, const AppTestResult &b)
{
    return a.id == b.id && a.status == b.status && a.aiExplanation == b.aiExplanation
        && a.aiConfidence == b.aiConfidence && a.steps == b.steps;
}

size_t qHash(const AppTestResult &result, size_t seed)
{
    return qHash(result.id, seed);
}

// ---- live step ----

std::optional<LiveStep> LiveStep::fromJSON(const JSONValue &json, const QDateTime &now)
{
    const std::optional<qint64> scenario = json["scenarioIndex"].intValue();
    const std::optional<qint64> step = json["stepIndex"].intValue();
    if (!json.isObject() || !scenario || !step)
        return std::nullopt;
    LiveStep s;
    s.scenarioIndex = *scenario;
    s.stepIndex = *step;
    // The one index no qint64 can follow is named by its unsigned successor.
    const QString number = *scenario == std::numeric_limits<qint64>::max()
        ? QString::number(quint64(*scenario) + 1)
        : QString::number(*scenario + 1);
    s.scenarioName = text(json, "scenarioName", u"Scenario " + number);
    s.action = text(json, "stepAction", s.action);
    s.description = text(json, "stepDescription", {});
    s.status = text(json, "stepStatus", s.status);
    s.error = json["errorMessage"].string();
    s.at = json["timestamp"].date().value_or(now);
    return s;
}

} // namespace Pelorin
