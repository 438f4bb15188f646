/*
 * Reads the runner's JSON into project, run, suite and result records and turns its words into
 * labels. Each decode() starts from a default record and fills in the members it finds. Kind,
 * runner and mode words stay in the records as the runner sent them and are matched against the
 * enums only when a label or a list of choices is asked for, so an unknown word survives. Runs
 * also change after decoding, when apply() merges live progress into them.
 */
#include "BrowserTesting/BrowserTestingRecords.h"

#include "Shared/JSONRecord.h"
#include "Shared/RunStatus.h"
#include "Shared/TitleCase.h"

namespace Pelorin {

namespace {

// A member the runner may leave out: its value when it reads, else the fallback.
template<typename T> T orDefault(JSONDecoder &decoder, const char *key, T fallback)
{
    return decoder.optional<T>(key).value_or(std::move(fallback));
}

} // namespace

QDateTime browserDistantPast()
{
    // Stands in for a missing date in the sort keys, so that those can be plain QDateTime values.
    // Midnight UTC on 1 January of year 1 sorts before the dates a runner would report.
    static const QDateTime past(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return past;
}

// ---- word lists ----

QString rawValue(BrowserTestKind kind)
{
    // These words are the ones exchanged with the runner, and browserTestKind() matches against
    // them, so changing one changes what is recognised. An enumerator without a case here yields
    // an empty string.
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
    // Everything other than ClaudeCode comes out as playwright, so a third runner would need a
    // case of its own.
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
    // Reads by comparing with what rawValue() writes, so the two directions can't drift apart. A
    // new enumerator must also be in allBrowserTestKinds to be found. The match is exact:
    // "smoke-test" gives Smoke, "Smoke-Test" gives nothing.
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

ShownText runner(const Outside &raw)
{
    // A known word is replaced by our own label, marked as ours; an unknown one is shown as the
    // runner's text. So "claude-code" becomes "Claude Code", while a runner added later still
    // appears under its own word.
    const auto kind = browserRunnerKind(raw.wire());
    return kind ? ShownText::ours(of(*kind)) : raw.row();
}

ShownText mode(const Outside &raw)
{
    const auto known = browserProjectMode(raw.wire());
    return known ? ShownText::ours(of(*known)) : raw.row();
}

ShownText testKind(const Outside &raw)
{
    const auto kind = browserTestKind(raw.wire());
    if (kind)
        return ShownText::ours(of(*kind));
    // The runner's word, recased only when it is a word of its vocabulary: still the runner's.
    return Outside(titleCased(raw, u'-')).row();
}

} // namespace BrowserLabels

// ---- project ----

BrowserTestProject BrowserTestProject::decode(JSONDecoder &d)
{
    BrowserTestProject p;
    d.readMember("id", p.id, Wire::RowIdForm {});
    // The fallback is the field's own initial value, so a default is stated once, in the record,
    // and not repeated here. Members read as optional stay empty instead, which keeps "not given"
    // apart from a default.
    p.name = orDefault(d, "name", p.name);
    p.description = d.optional<Outside>("description");
    p.appUrl = orDefault(d, "appUrl", p.appUrl);
    p.projectDir = d.optional<Outside>("projectDir");
    p.mode = orDefault(d, "mode", p.mode);
    p.enabledRunners = orDefault(d, "enabledRunners", QList<Outside>());
    p.envVars = d.optional<JSONValue>("envVars").value_or(JSONValue());
    d.readMember("isPinned", p.isPinned);
    d.readMember("archived", p.archived);
    p.githubRepo = d.optional<Outside>("githubRepo");
    p.githubBranch = d.optional<Outside>("githubBranch");
    d.readMember("lastAiGenerationAt", p.lastAiGenerationAt, Wire::RunnerDate {});
    d.readMember("createdAt", p.createdAt, Wire::RunnerDate {});
    d.readMember("updatedAt", p.updatedAt, Wire::RunnerDate {});
    return p;
}

QList<BrowserRunnerKind> BrowserTestProject::runners() const
{
    QList<BrowserRunnerKind> kinds;
    // Unknown words are skipped. If none is left, whether the list was absent, empty or all
    // unfamiliar, both runners are offered: "playwright" with an unknown word gives Playwright
    // alone, while the unknown word by itself gives both.
    for (const Outside &raw : enabledRunners)
        if (const auto kind = browserRunnerKind(raw.wire()))
            kinds.append(*kind);
    if (kinds.isEmpty())
        kinds = { BrowserRunnerKind::ClaudeCode, BrowserRunnerKind::Playwright };
    return kinds;
}

QDateTime BrowserTestProject::updatedSortKey() const
{
    // The update time if there is one, else the creation time, else the distant past. A project
    // with neither date counts as the oldest and so comes last among its group in the default
    // descending sort.
    return updatedAt.value_or(createdAt.value_or(browserDistantPast()));
}

size_t qHash(const BrowserTestProject &p, size_t seed)
{
    // Equal records must hash equal, so a member that equality ignores must not be added here. The
    // same holds for the other hash functions below.
    Internal::RecordHasher h(seed);
    h.add(p.id).add(p.name).add(p.description).add(p.appUrl).add(p.projectDir).add(p.mode);
    h.add(p.enabledRunners).add(p.envVars).add(p.isPinned).add(p.archived).add(p.githubRepo);
    h.add(p.githubBranch).add(p.lastAiGenerationAt).add(p.createdAt).add(p.updatedAt);
    return h.result();
}

// ---- run ----

BrowserTestRun BrowserTestRun::decode(JSONDecoder &d)
{
    BrowserTestRun r;
    d.readMember("id", r.id, Wire::RowIdForm {});
    r.projectId = orDefault(d, "projectId", r.projectId);
    r.runner = orDefault(d, "runner", r.runner);
    r.testKind = orDefault(d, "testKind", r.testKind);
    r.status = orDefault(d, "status", r.status);
    d.readMember("startedAt", r.startedAt, Wire::RunnerDate {});
    d.readMember("completedAt", r.completedAt, Wire::RunnerDate {});
    r.durationMs = d.optional<double>("durationMs");
    r.output = orDefault(d, "output", r.output);
    // The exit code and the counts are optional so that a number not reported differs from a
    // reported 0; resultLabel() depends on that for the total.
    r.exitCode = d.optional<qint64>("exitCode");
    r.totalTests = d.optional<qint64>("totalTests");
    r.passedTests = d.optional<qint64>("passedTests");
    r.failedTests = d.optional<qint64>("failedTests");
    r.screenshotPaths = orDefault(d, "screenshotPaths", QStringList());
    r.headed = orDefault(d, "headed", false);
    r.cliCommand = d.optional<Outside>("cliCommand");
    r.suiteId = d.optional<Outside>("suiteId");
    r.aiGenerated = orDefault(d, "aiGenerated", false);
    return r;
}

void BrowserTestRun::apply(const JSONValue &progress, const QDateTime &now)
{
    // A payload may carry just some of the members; one that is absent leaves the earlier value in
    // place. With 4 of 10 passed so far, an event holding only passedTests 5 makes the label
    // "5/10".
    if (const auto text = progress["status"].string())
        status = Outside(*text);
    if (const auto n = progress["totalTests"].intValue())
        totalTests = n;
    if (const auto n = progress["passedTests"].intValue())
        passedTests = n;
    if (const auto n = progress["failedTests"].intValue())
        failedTests = n;
    if (const auto ms = progress["durationMs"].doubleValue())
        durationMs = ms;
    // Must follow the status update, which decides whether the run has ended. A completion time
    // already held is kept, so a second final event doesn't move it. The time is the caller's
    // clock, not one sent by the runner.
    if (!isActive() && !completedAt)
        completedAt = now;
}

bool BrowserTestRun::isActive() const
{
    return RunStatus::isActive(status.wire());
}

QString BrowserTestRun::resultLabel() const
{
    // Without a total of at least 1 there is no ratio to show. A total of 12 with no passed count
    // yet reads "0/12".
    if (!totalTests || *totalTests < 1)
        return QStringLiteral("—");
    return QString::number(passedTests.value_or(0)) + u'/' + QString::number(*totalTests);
}

QDateTime BrowserTestRun::startedSortKey() const
{
    // A run with no start time sorts as the oldest.
    return startedAt.value_or(browserDistantPast());
}

ShownText BrowserTestRun::kindLabel() const
{
    // The presence of a suite id outweighs the test kind, whatever that says.
    return suiteId ? ShownText::ours(QStringLiteral("Suite")) : BrowserLabels::testKind(testKind);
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

BrowserTestStep BrowserTestStep::decode(JSONDecoder &d)
{
    BrowserTestStep s;
    s.action = orDefault(d, "action", s.action);
    s.selector = d.optional<Outside>("selector");
    s.value = d.optional<Outside>("value");
    // Left empty when absent, unlike action and description, which fall back to the record's
    // defaults.
    s.expected = d.optional<Outside>("expected");
    s.description = orDefault(d, "description", s.description);
    return s;
}

size_t qHash(const BrowserTestStep &s, size_t seed)
{
    Internal::RecordHasher h(seed);
    h.add(s.action).add(s.selector).add(s.value).add(s.expected).add(s.description);
    return h.result();
}

BrowserTestScenario BrowserTestScenario::decode(JSONDecoder &d)
{
    BrowserTestScenario s;
    // Keeps the whole JSON value beside the decoded members, so members that aren't read below are
    // still held.
    s.raw = d.value();
    d.readMember("id", s.id, Wire::RowIdForm {});
    s.name = orDefault(d, "name", s.name);
    s.description = orDefault(d, "description", s.description);
    s.route = orDefault(d, "route", s.route);
    s.priority = orDefault(d, "priority", s.priority);
    s.steps = orDefault(d, "steps", QList<BrowserTestStep>());
    s.tags = orDefault(d, "tags", QList<Outside>());
    return s;
}

size_t qHash(const BrowserTestScenario &s, size_t seed)
{
    Internal::RecordHasher h(seed);
    h.add(s.id).add(s.name).add(s.description).add(s.route).add(s.priority).add(s.steps).add(s.tags);
    // With raw included, scenarios that differ just in a member not decoded normally hash apart as
    // well.
    h.add(s.raw);
    return h.result();
}

BrowserTestSuite BrowserTestSuite::decode(JSONDecoder &d)
{
    BrowserTestSuite s;
    d.readMember("id", s.id, Wire::RowIdForm {});
    s.projectId = orDefault(d, "projectId", s.projectId);
    s.name = orDefault(d, "name", s.name);
    s.description = d.optional<Outside>("description");
    s.source = orDefault(d, "source", s.source);
    s.suiteType = orDefault(d, "suiteType", s.suiteType);
    // What a removal writes back, so the list decodes whole or the suite fails.
    s.scenarios = orDefault(d, "scenarios", QList<BrowserTestScenario>());
    s.aiModelUsed = d.optional<Outside>("aiModelUsed");
    // The type is named outright, so the number is read as a 64-bit integer whatever type the
    // field has.
    s.version = orDefault<qint64>(d, "version", s.version);
    // A flag stored with the suite, unlike BrowserTestRun::isActive(), which is worked out from
    // the status.
    d.readMember("isActive", s.isActive);
    d.readMember("updatedAt", s.updatedAt, Wire::RunnerDate {});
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

BrowserTestResult BrowserTestResult::decode(JSONDecoder &d)
{
    BrowserTestResult r;
    d.readMember("id", r.id, Wire::RowIdForm {});
    r.testName = orDefault(d, "testName", r.testName);
    r.status = orDefault(d, "status", r.status);
    r.durationMs = d.optional<double>("durationMs");
    r.errorMessage = d.optional<Outside>("errorMessage");
    r.screenshotPath = d.optional<QString>("screenshotPath");
    return r;
}

size_t qHash(const BrowserTestResult &r, size_t seed)
{
    // Covers the same six members that decode() fills.
    Internal::RecordHasher h(seed);
    h.add(r.id).add(r.testName).add(r.status).add(r.durationMs).add(r.errorMessage).add(r.screenshotPath);
    return h.result();
}

} // namespace Pelorin
