#include "TestingKit/AppTestRecords.h"

#include "Shared/JSONRecord.h"
#include "Shared/RunStatus.h"

#include <QUuid>
#include <limits>

namespace Pelorin {

namespace {

using Wire::OrDefault;

// Whether a secret's key is stored: a non-empty text.
bool readStored(JSONDecoder &decoder, const char *key)
{
    std::optional<QString> text;
    decoder.readMember(key, text);
    return text && !text->isEmpty();
}

struct NamedViewport
{
    std::optional<Outside> name;
    static constexpr FieldTable fields { field("name", &NamedViewport::name) };
};

struct PerformanceMetrics
{
    std::optional<double> ttfb, fcp, lcp, domContentLoaded, loadTime;
    static constexpr FieldTable fields {
        field("ttfb", &PerformanceMetrics::ttfb),
        field("fcp", &PerformanceMetrics::fcp),
        field("lcp", &PerformanceMetrics::lcp),
        field("domContentLoaded", &PerformanceMetrics::domContentLoaded),
        field("loadTime", &PerformanceMetrics::loadTime),
    };
};

QList<AppTestMetric> metricsOf(const PerformanceMetrics &metrics)
{
    const std::pair<const char *, const std::optional<double> *> table[] = {
        { "TTFB", &metrics.ttfb },
        { "FCP", &metrics.fcp },
        { "LCP", &metrics.lcp },
        { "DOM ready", &metrics.domContentLoaded },
        { "Load", &metrics.loadTime },
    };
    QList<AppTestMetric> list;
    for (const auto &[label, value] : table) {
        if (*value)
            list.append({ QString::fromLatin1(label), **value });
    }
    return list;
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

QString AppTestRecords::countText(std::optional<qint64> count)
{
    return count ? QString::number(*count) : QStringLiteral("\u2014");
}

size_t qHash(const AppTestEnvironment &environment, size_t seed)
{
    return Internal::RecordHasher(seed).add(environment.name).add(environment.url).result();
}

// ---- project ----

AppTestProject AppTestProject::decode(JSONDecoder &decoder)
{
    AppTestProject p;
    decoder.readMember("id", p.id, Wire::RowIdForm {});
    // The editor asks for a name and a repository before it saves, so neither is saved made up.
    decoder.readMember("name", p.name, OrDefault {});
    decoder.readMember("description", p.description);
    decoder.readMember("githubRepo", p.githubRepo, OrDefault {});
    decoder.readMember("defaultBranch", p.defaultBranch, OrDefault {});
    decoder.readMember("environments", p.environments, EnvironmentList {});
    decoder.readMember("createdAt", p.createdAt, Wire::RunnerDate {});
    decoder.readMember("lastTestedAt", p.lastTestedAt, Wire::RunnerDate {});
    decoder.readMember("totalRuns", p.totalRuns, OrDefault {});
    decoder.readMember("isPinned", p.isPinned, OrDefault {});
    decoder.readMember("archived", p.archived, OrDefault {});
    decoder.readMember("scheduleEnabled", p.scheduleEnabled, OrDefault {});
    decoder.readMember("scheduleCron", p.scheduleCron);
    decoder.readMember("notifyPrComment", p.notifyPrComment, OrDefault {});
    decoder.readMember("defaultViewports", p.defaultViewports, Wire::ViewportList {});
    decoder.readMember("envVars", p.envVars, OrDefault {});
    decoder.readMember("slackWebhook", p.slackWebhook);
    decoder.readMember("discordWebhook", p.discordWebhook);
    decoder.readMember("teamsWebhook", p.teamsWebhook);
    decoder.readMember("notifyEmails", p.notifyEmails, OrDefault {});
    decoder.readMember("notifyOnFailure", p.notifyOnFailure, OrDefault {});
    p.hasWebhookSecret = readStored(decoder, "webhookSecretKey");
    p.hasGithubToken = readStored(decoder, "githubTokenKey");
    std::optional<QList<JSONValue>> saved;
    decoder.readMember("savedScenarios", saved);
    p.savedScenarioCount = saved ? saved->size() : 0;
    decoder.readMember("browserEngine", p.browserEngine);
    return p;
}

size_t qHash(const AppTestProject &p, size_t seed)
{
    Internal::RecordHasher h(seed);
    h.add(p.id.key())
        .add(p.id.isMade())
        .add(p.name)
        .add(p.description)
        .add(p.githubRepo)
        .add(p.defaultBranch);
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

AppTestRun AppTestRun::decode(JSONDecoder &decoder)
{
    AppTestRun r;
    decoder.readMember("id", r.id, Wire::RowIdForm {});
    decoder.readMember("projectId", r.projectId, TestingWire::GivenId {});
    decoder.readMember("environment", r.environment, OrDefault {});
    decoder.readMember("environmentUrl", r.environmentUrl, OrDefault {});
    decoder.readMember("status", r.status, OrDefault {});
    decoder.readMember("phase", r.phase);
    decoder.readMember("phaseDetail", r.phaseDetail);
    decoder.readMember("startedAt", r.startedAt, Wire::RunnerDate {});
    decoder.readMember("completedAt", r.completedAt, Wire::RunnerDate {});
    decoder.readMember("durationMs", r.durationMs);
    decoder.readMember("error", r.error);
    decoder.readMember("scenariosTotal", r.scenariosTotal);
    decoder.readMember("scenariosPassed", r.scenariosPassed);
    decoder.readMember("scenariosFailed", r.scenariosFailed);
    decoder.readMember("prNumber", r.prNumber);
    decoder.readMember("branch", r.branch);
    decoder.readMember("webhookTriggered", r.webhookTriggered, OrDefault {});
    decoder.readMember("isDryRun", r.isDryRun, OrDefault {});
    decoder.readMember("browserEngine", r.browserEngine);
    decoder.readMember("notes", r.notes);
    decoder.readMember("repoAnalysis", r.repoAnalysis);
    decoder.readMember("scenarios", r.plannedScenarios, OrDefault {});
    decoder.readMember("parentRunId", r.parentRunId);
    decoder.readMember("prTitle", r.prTitle);
    decoder.readMember("commitSha", r.commitSha);
    QList<NamedViewport> viewports;
    decoder.readMember("viewports", viewports, OrDefault {});
    for (const NamedViewport &viewport : viewports) {
        if (viewport.name)
            r.viewportNames.append(*viewport.name);
    }
    decoder.readMember("videoPaths", r.videoPaths, OrDefault {});
    return r;
}

void AppTestRun::apply(const JSONValue &progress, const QDateTime &now)
{
    if (std::optional<QString> value = progress["status"].string())
        status = Outside(std::move(*value));
    if (std::optional<QString> value = progress["phase"].string())
        phase = Outside(std::move(*value));
    if (std::optional<QString> value = progress["phaseDetail"].string())
        phaseDetail = Outside(std::move(*value));
    if (std::optional<qint64> value = progress["scenariosTotal"].intValue())
        scenariosTotal = *value;
    if (std::optional<qint64> value = progress["scenariosPassed"].intValue())
        scenariosPassed = *value;
    if (std::optional<qint64> value = progress["scenariosFailed"].intValue())
        scenariosFailed = *value;
    if (std::optional<QString> value = progress["error"].string())
        error = Outside(std::move(*value));
    // Every finished word stops the clock, so a cancelled or timed-out run's duration stops too.
    if (!RunStatus::isActive(status.wire()) && !completedAt)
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
    // Unknown without both counts: a count the runner left out is not 0.
    if (!scenariosTotal || *scenariosTotal <= 0 || !scenariosPassed)
        return std::nullopt;
    return double(*scenariosPassed) / double(*scenariosTotal);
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

AppTestStepResult AppTestStepResult::decode(JSONDecoder &decoder)
{
    AppTestStepResult s;
    decoder.readMember("action", s.action, OrDefault {});
    decoder.readMember("description", s.description, OrDefault {});
    decoder.readMember("status", s.status, OrDefault {});
    decoder.readMember("errorMessage", s.errorMessage);
    decoder.readMember("screenshotPath", s.screenshotPath);
    return s;
}

AppTestResult AppTestResult::decode(JSONDecoder &decoder)
{
    AppTestResult r;
    decoder.readMember("id", r.id, Wire::RowIdForm {});
    decoder.readMember("scenarioName", r.scenarioName);
    decoder.readMember("scenarioDescription", r.scenarioDescription);
    decoder.readMember("status", r.status, OrDefault {});
    decoder.readMember("durationMs", r.durationMs);
    decoder.readMember("errorMessage", r.errorMessage);
    decoder.readMember("screenshotPath", r.screenshotPath);
    decoder.readMember("steps", r.steps, OrDefault {});
    for (qsizetype i = 0; i < r.steps.size(); ++i)
        r.steps[i].id = i;
    decoder.readMember("consoleErrors", r.consoleErrors, OrDefault {});
    decoder.readMember("networkErrors", r.networkErrors, OrDefault {});
    r.networkErrorCount = r.networkErrors.size();
    decoder.readMember("viewport", r.viewport);
    decoder.readMember("aiExplanation", r.aiExplanation);
    decoder.readMember("aiSuggestedFix", r.aiSuggestedFix);
    decoder.readMember("aiConfidence", r.aiConfidence);
    decoder.readMember("retryCount", r.retryCount, OrDefault {});
    decoder.readMember("stepScreenshots", r.stepScreenshots, OrDefault {});
    decoder.readMember("executedAt", r.executedAt, Wire::RunnerDate {});
    decoder.readMember("flakyCount", r.flakyCount, OrDefault {});
    decoder.readMember("aiReliabilityNote", r.aiReliabilityNote);
    std::optional<PerformanceMetrics> metrics;
    decoder.readMember("performanceMetrics", metrics);
    if (metrics)
        r.perf = metricsOf(*metrics);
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

namespace {

struct StepPayload
{
    qint64 scenarioIndex = 0;
    qint64 stepIndex = 0;
    std::optional<Outside> scenarioName, stepAction, stepDescription, errorMessage;
    std::optional<Outside> stepStatus;
    std::optional<QDateTime> timestamp;
    static constexpr FieldTable fields {
        // Never defaulted: a step without its places is no step. Read in the runner's forms ("2", 1.9).
        field("scenarioIndex", &StepPayload::scenarioIndex, Wire::Sent {}),
        field("stepIndex", &StepPayload::stepIndex, Wire::Sent {}),
        field("scenarioName", &StepPayload::scenarioName),
        field("stepAction", &StepPayload::stepAction),
        field("stepDescription", &StepPayload::stepDescription),
        field("stepStatus", &StepPayload::stepStatus),
        field("errorMessage", &StepPayload::errorMessage),
        field("timestamp", &StepPayload::timestamp, Wire::RunnerDate {}),
    };
};

} // namespace

std::optional<LiveStep> LiveStep::fromPayload(const JSONValue &payload, const QDateTime &now)
{
    const auto read = JSONDecoder::decode<StepPayload>(payload, JSONDecoder::Mode::Runner);
    if (!read)
        return std::nullopt;
    LiveStep s;
    s.scenarioIndex = read->scenarioIndex;
    s.stepIndex = read->stepIndex;
    // The one index no qint64 can follow is named by its unsigned successor.
    const QString number = s.scenarioIndex == std::numeric_limits<qint64>::max()
        ? QString::number(quint64(s.scenarioIndex) + 1)
        : QString::number(s.scenarioIndex + 1);
    s.scenarioName = read->scenarioName.value_or(Outside(u"Scenario " + number));
    s.action = read->stepAction.value_or(s.action);
    s.description = read->stepDescription.value_or(Outside());
    s.status = read->stepStatus.value_or(s.status);
    s.error = read->errorMessage;
    s.at = read->timestamp.value_or(now);
    return s;
}

} // namespace Pelorin
