#include "BrowserTesting/BrowserTestingRecords.h"

#include "Shared/JSONRecord.h"
#include "Shared/RunStatus.h"
#include "Shared/TitleCase.h"

#include <QUuid>

namespace Pelorin {

namespace {

QString browserText(const JSONValue &json, const char *key, const QString &fallback = {})
{
    return json[key].string().value_or(fallback);
}

QString browserId(const JSONValue &json)
{
    return json["id"].string().value_or(browserNewId());
}

} // namespace

QString browserNewId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QDateTime browserDistantPast()
{
    static const QDateTime past(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return past;
}

// ---- word lists ----

QString rawValue(BrowserTestKind kind)
{
    switch (kind) {
    case BrowserTestKind::Smoke:
        return QStringLiteral("smoke-test");
    case BrowserTestKind::Visual:
        return QStringLiteral("visual-check");
    case BrowserTestKind::Regression:
        return QStringLiteral("full-regression");
    }
    return {};
}

QString rawValue(BrowserRunnerKind runner)
{
    return runner == BrowserRunnerKind::ClaudeCode ? QStringLiteral("claude-code")
                                                   : QStringLiteral("playwright");
}

QString rawValue(BrowserProjectMode mode)
{
    switch (mode) {
    case BrowserProjectMode::BuiltIn:
        return QStringLiteral("built-in");
    case BrowserProjectMode::Project:
        return QStringLiteral("project");
    case BrowserProjectMode::Scaffold:
        return QStringLiteral("scaffold");
    }
    return {};
}

std::optional<BrowserTestKind> browserTestKind(QStringView raw)
{
    for (BrowserTestKind kind : allBrowserTestKinds)
        if (rawValue(kind) == raw)
            return kind;
    return std::nullopt;
}

std::optional<BrowserRunnerKind> browserRunnerKind(QStringView raw)
{
    for (BrowserRunnerKind runner : allBrowserRunnerKinds)
        if (rawValue(runner) == raw)
            return runner;
    return std::nullopt;
}

std::optional<BrowserProjectMode> browserProjectMode(QStringView raw)
{
    for (BrowserProjectMode mode : allBrowserProjectModes)
        if (rawValue(mode) == raw)
            return mode;
    return std::nullopt;
}

namespace BrowserLabels {

QString of(BrowserTestKind kind)
{
    switch (kind) {
    case BrowserTestKind::Smoke:
        return QStringLiteral("Smoke Test");
    case BrowserTestKind::Visual:
        return QStringLiteral("Visual Check");
    case BrowserTestKind::Regression:
        return QStringLiteral("Full Regression");
    }
    return {};
}

QString description(BrowserTestKind kind)
{
    switch (kind) {
    case BrowserTestKind::Smoke:
        return QStringLiteral("Quick check: the page loads, navigation and core actions work.");
    case BrowserTestKind::Visual:
        return QStringLiteral("Screenshots at desktop, tablet and mobile sizes.");
    case BrowserTestKind::Regression:
        return QStringLiteral("A seven-phase deep test of all major features.");
    }
    return {};
}

QString of(BrowserRunnerKind runner)
{
    return runner == BrowserRunnerKind::ClaudeCode ? QStringLiteral("Claude Code")
                                                   : QStringLiteral("Playwright");
}

QString of(BrowserProjectMode mode)
{
    switch (mode) {
    case BrowserProjectMode::BuiltIn:
        return QStringLiteral("Built-in");
    case BrowserProjectMode::Project:
        return QStringLiteral("Project");
    case BrowserProjectMode::Scaffold:
        return QStringLiteral("Scaffold");
    }
    return {};
}

QString description(BrowserProjectMode mode)
{
    switch (mode) {
    case BrowserProjectMode::BuiltIn:
        return QStringLiteral("Pelorin's own browser runs the tests. No project folder needed.");
    case BrowserProjectMode::Project:
        return QStringLiteral(
            "Use the Claude Code skills or Playwright specs already in your project folder.");
    case BrowserProjectMode::Scaffold:
        return QStringLiteral(
            "Copy template skills and specs into your project, then switch to Project mode.");
    }
    return {};
}

QString runner(const QString &raw)
{
    const auto kind = browserRunnerKind(raw);
    return kind ? of(*kind) : raw;
}

QString mode(const QString &raw)
{
    const auto known = browserProjectMode(raw);
    return known ? of(*known) : raw;
}

QString testKind(const QString &raw)
{
    const auto kind = browserTestKind(raw);
    if (kind)
        return of(*kind);
    return titleCased(raw, u'-');
}

} // namespace BrowserLabels

// ---- project ----

BrowserTestProject BrowserTestProject::fromJSON(const JSONValue &json)
{
    BrowserTestProject p;
    p.id = browserId(json);
    p.name = browserText(json, "name", p.name);
    p.description = json["description"].string();
    p.appUrl = browserText(json, "appUrl");
    p.projectDir = json["projectDir"].string();
    p.mode = browserText(json, "mode", p.mode);
    p.enabledRunners = json["enabledRunners"].stringArray();
    p.envVars = json["envVars"];
    p.isPinned = json["isPinned"].boolValue().value_or(false);
    p.archived = json["archived"].boolValue().value_or(false);
    p.githubRepo = json["githubRepo"].string();
    p.githubBranch = json["githubBranch"].string();
    p.lastAiGenerationAt = json["lastAiGenerationAt"].date();
    p.createdAt = json["createdAt"].date();
    p.updatedAt = json["updatedAt"].date();
    return p;
}

QList<BrowserRunnerKind> BrowserTestProject::runners() const
{
    QList<BrowserRunnerKind> kinds;
    for (const QString &raw : enabledRunners)
        if (const auto kind = browserRunnerKind(raw))
            kinds.append(*kind);
    if (kinds.isEmpty())
        kinds = { BrowserRunnerKind::ClaudeCode, BrowserRunnerKind::Playwright };
    return kinds;
}

QDateTime BrowserTestProject::updatedSortKey() const
{
    return updatedAt.value_or(createdAt.value_or(browserDistantPast()));
}

size_t qHash(const BrowserTestProject &p, size_t seed)
{
    Internal::RecordHasher h(seed);
    h.add(p.id).add(p.name).add(p.description).add(p.appUrl).add(p.projectDir).add(p.mode);
    h.add(p.enabledRunners).add(p.envVars).add(p.isPinned).add(p.archived).add(p.githubRepo);
    h.add(p.githubBranch).add(p.lastAiGenerationAt).add(p.createdAt).add(p.updatedAt);
    return h.result();
}

// ---- run ----

BrowserTestRun BrowserTestRun::fromJSON(const JSONValue &json)
{
    BrowserTestRun r;
    r.id = browserId(json);
    r.projectId = browserText(json, "projectId");
    r.runner = browserText(json, "runner", r.runner);
    r.testKind = browserText(json, "testKind", r.testKind);
    r.status = browserText(json, "status", r.status);
    r.startedAt = json["startedAt"].date();
    r.completedAt = json["completedAt"].date();
    r.durationMs = json["durationMs"].doubleValue();
    r.output = browserText(json, "output");
    r.exitCode = json["exitCode"].intValue();
    r.totalTests = json["totalTests"].intValue();
    r.passedTests = json["passedTests"].intValue();
    r.failedTests = json["failedTests"].intValue();
    r.screenshotPaths = json["screenshotPaths"].stringArray();
    r.headed = json["headed"].boolValue().value_or(false);
    r.cliCommand = json["cliCommand"].string();
    r.suiteId = json["suiteId"].string();
    r.aiGenerated = json["aiGenerated"].boolValue().value_or(false);
    return r;
}

void BrowserTestRun::apply(const JSONValue &progress, const QDateTime &now)
{
    if (const auto text = progress["status"].string())
        status = *text;
    if (const auto n = progress["totalTests"].intValue())
        totalTests = n;
    if (const auto n = progress["passedTests"].intValue())
        passedTests = n;
    if (const auto n = progress["failedTests"].intValue())
        failedTests = n;
    if (const auto ms = progress["durationMs"].doubleValue())
        durationMs = ms;
    if (!isActive() && !completedAt)
        completedAt = now;
}

bool BrowserTestRun::isActive() const
{
    return RunStatus::isActive(status);
}

QString BrowserTestRun::resultLabel() const
{
    if (!totalTests || *totalTests < 1)
        return QStringLiteral("—");
    return QString::number(passedTests.value_or(0)) + u'/' + QString::number(*totalTests);
}

QDateTime BrowserTestRun::startedSortKey() const
{
    return startedAt.value_or(browserDistantPast());
}

QString BrowserTestRun::kindLabel() const
{
    return suiteId ? QStringLiteral("Suite") : BrowserLabels::testKind(testKind);
}

size_t qHash(const BrowserTestRun &r, size_t seed)
{
    Internal::RecordHasher h(seed);
    h.add(r.id).add(r.projectId).add(r.runner).add(r.testKind).add(r.status).add(r.startedAt);
    h.add(r.completedAt).add(r.durationMs).add(r.output).add(r.exitCode).add(r.totalTests);
    h.add(r.passedTests).add(r.failedTests).add(r.screenshotPaths).add(r.headed).add(r.cliCommand);
    h.add(r.suiteId).add(r.aiGenerated);
    return h.result();
}

// ---- suites ----

BrowserTestStep BrowserTestStep::fromJSON(const JSONValue &json)
{
    BrowserTestStep s;
    s.action = browserText(json, "action", s.action);
    s.selector = json["selector"].string();
    s.value = json["value"].string();
    s.expected = json["expected"].string();
    s.description = browserText(json, "description");
    return s;
}

size_t qHash(const BrowserTestStep &s, size_t seed)
{
    Internal::RecordHasher h(seed);
    h.add(s.action).add(s.selector).add(s.value).add(s.expected).add(s.description);
    return h.result();
}

BrowserTestScenario BrowserTestScenario::fromJSON(const JSONValue &json)
{
    BrowserTestScenario s;
    s.id = browserId(json);
    s.name = browserText(json, "name", s.name);
    s.description = browserText(json, "description");
    s.route = browserText(json, "route", s.route);
    s.priority = browserText(json, "priority", s.priority);
    s.steps = browserRecordsOf<BrowserTestStep>(json, "steps");
    s.tags = json["tags"].stringArray();
    s.raw = json;
    return s;
}

size_t qHash(const BrowserTestScenario &s, size_t seed)
{
    Internal::RecordHasher h(seed);
    h.add(s.id).add(s.name).add(s.description).add(s.route).add(s.priority).add(s.steps).add(s.tags);
    h.add(s.raw);
    return h.result();
}

BrowserTestSuite BrowserTestSuite::fromJSON(const JSONValue &json)
{
    BrowserTestSuite s;
    s.id = browserId(json);
    s.projectId = browserText(json, "projectId");
    s.name = browserText(json, "name", s.name);
    s.description = json["description"].string();
    s.source = browserText(json, "source", s.source);
    s.suiteType = browserText(json, "suiteType", s.suiteType);
    s.scenarios = browserRecordsOf<BrowserTestScenario>(json, "scenarios");
    s.aiModelUsed = json["aiModelUsed"].string();
    s.version = json["version"].intValue().value_or(1);
    s.isActive = json["isActive"].boolValue().value_or(true);
    s.updatedAt = json["updatedAt"].date();
    return s;
}

size_t qHash(const BrowserTestSuite &s, size_t seed)
{
    Internal::RecordHasher h(seed);
    h.add(s.id).add(s.projectId).add(s.name).add(s.description).add(s.source).add(s.suiteType);
    h.add(s.scenarios).add(s.aiModelUsed).add(s.version).add(s.isActive).add(s.updatedAt);
    return h.result();
}

// ---- results ----

BrowserTestResult BrowserTestResult::fromJSON(const JSONValue &json)
{
    BrowserTestResult r;
    r.id = browserId(json);
    r.testName = browserText(json, "testName", r.testName);
    r.status = browserText(json, "status", r.status);
    r.durationMs = json["durationMs"].doubleValue();
    r.errorMessage = json["errorMessage"].string();
    r.screenshotPath = json["screenshotPath"].string();
    return r;
}

size_t qHash(const BrowserTestResult &r, size_t seed)
{
    Internal::RecordHasher h(seed);
    h.add(r.id).add(r.testName).add(r.status).add(r.durationMs).add(r.errorMessage).add(r.screenshotPath);
    return h.result();
}

} // namespace Pelorin
