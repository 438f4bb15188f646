// The records of recordings, load, auto and browser testing, and the terminal, read by the program's own
// readings of them.
#include "AppTesting/StartAppTestModel.h"
#include "AutoTesting/AutoTestingRecords.h"
#include "BrowserTesting/BrowserTestingRecords.h"
#include "LoadTesting/LoadTestingRecords.h"
#include "ReadingChecks.h"
#include "Recordings/RecordingRecords.h"
#include "Terminal/TerminalEnvInfo.h"
#include "TestingKit/AppTestScenarios.h"
#include "TestingKit/AppTestStats.h"
#include "TestingKit/TestingRules.h"
#include "TestingKit/TestingViewport.h"

#include <tuple>

namespace Pelorin::Test::RecordReadings {

namespace {

// An endpoint's own id is made at each reading.
auto endpointFields(const StressEndpoint &e)
{
    // std::tuple copies the four members, so configFields can keep the result in a list. The id
    // stays out because two readings of one row would differ by it alone.
    return std::tuple(e.method, e.path, e.body, e.weight);
}

// What two readings of a load test configuration are compared by. The nested endpoints are turned
// into plain tuples first, so their fresh ids don't make equal configurations differ. Their order
// still counts, as the lists are compared element by element.
auto configFields(const LoadTestConfig &c)
{
    // decltype takes the element type from endpointFields without running it, so a member added to
    // that tuple changes this list's type with no edit here.
    QList<decltype(endpointFields(StressEndpoint {}))> endpoints;
    for (const StressEndpoint &e : c.endpoints)
        endpoints.append(endpointFields(e));
    // Built with std::tuple and not std::tie because `endpoints` is a local list: a reference to
    // it would dangle once the function returns.
    return std::tuple(c.id, c.projectId, c.name, c.description, c.source, c.targetUrl, endpoints,
        c.concurrency, c.durationSeconds, c.rampPattern, c.rampSteps, c.headers, c.updatedAt);
}

// A scenario's `raw` is the row itself, so every other reading of it differs there.
auto scenarioFields(const BrowserTestScenario &s)
{
    // std::tie holds references into `s`, with no copies, so the result must not outlive the
    // scenario. The comparison further down uses it within one expression, while both scenarios
    // are still there.
    return std::tie(s.id, s.name, s.description, s.route, s.priority, s.steps, s.tags);
}

// A step draft's own id is made at each reading.
auto draftFields(const AppTestStepDraft &d)
{
    // Copied for the same reason as an endpoint's fields: savedScenarioFields gathers these tuples
    // in a list of its own.
    return std::tuple(d.action, d.description, d.selector, d.value, d.expected, d.extra);
}

// Compares a saved scenario member by member, with its steps stripped of their ids. The members
// are named by hand, so one that is added to the struct goes uncompared until it is named here
// too.
auto savedScenarioFields(const AppTestSavedScenario &s)
{
    QList<decltype(draftFields(AppTestStepDraft {}))> steps;
    for (const AppTestStepDraft &d : s.steps)
        steps.append(draftFields(d));
    // `steps` here is the local list of tuples and not `s.steps`. Using the latter would bring the
    // drafts' ids back into the comparison.
    return std::tuple(s.id, s.name, s.description, s.route, s.priority, steps, s.tags, s.suiteName,
        s.isEnabled, s.isTemplate, s.isPinned, s.isArchived, s.createdAt, s.updatedAt, s.extra, s.fromRunner);
}

// An environment as a project's list reads it: none when the list leaves it out.
std::optional<AppTestEnvironment> listedEnvironment(const JSONValue &value)
{
    // The value is wrapped in an array of one and read through the list's own decoder, so the
    // list's rule for leaving rows out is what gets checked, and not just the reading of a single
    // environment.
    QList<AppTestEnvironment> environments;
    JSONDecoder decoder(JSONValue::array({ value }), JSONDecoder::Mode::Runner);
    // Two outcomes count as unread: the decoding fails, or it succeeds with the row left out. For
    // the second, the list has size 0 and constFirst() below would have no element to return.
    if (!EnvironmentList {}.decode(decoder, environments) || environments.size() != 1)
        return std::nullopt;
    return environments.constFirst();
}

// Reads the point through the wrapper its list uses, then unwraps it, so that comparisons see the
// plain point and a value the wrapper turns down comes back as nullopt.
std::optional<AppTestTrendPoint> listedPoint(const JSONValue &value)
{
    const auto listed = JSONDecoder::decode<ListedTrendPoint>(value, JSONDecoder::Mode::Runner);
    if (!listed)
        return std::nullopt;
    return listed->point;
}

// Works as listedPoint does, for a day of activity: the wrapper decides whether the value is read,
// and the day inside it is what gets compared.
std::optional<AppTestActivityDay> listedDay(const JSONValue &value)
{
    const auto listed = JSONDecoder::decode<ListedActivityDay>(value, JSONDecoder::Mode::Runner);
    if (!listed)
        return std::nullopt;
    return listed->day;
}

// References into `p`, good for a comparison made on the spot. A point that differs in one of the
// three members is unequal.
auto pointFields(const AppTestTrendPoint &p)
{
    return std::tie(p.runId, p.startedAt, p.passRate);
}

auto dayFields(const AppTestActivityDay &d)
{
    return std::tie(d.date, d.count, d.passRate);
}

// Unwraps a frame from its list's form. Its check below is given no comparison, unlike those of
// the trend point and the activity day.
std::optional<RecordingFrame> listedFrame(const JSONValue &value)
{
    const auto listed = JSONDecoder::decode<ListedRecordingFrame>(value, JSONDecoder::Mode::Runner);
    if (!listed)
        return std::nullopt;
    return listed->frame;
}

// The same unwrapping for a load test's sample, also used without a comparison of its own.
std::optional<StressSample> listedSample(const JSONValue &value)
{
    const auto listed = JSONDecoder::decode<ListedStressSample>(value, JSONDecoder::Mode::Runner);
    if (!listed)
        return std::nullopt;
    return listed->sample;
}

} // namespace

// Maps a record's name in the table to the reading that is checked against it. tst_RecordReadings
// looks readings up by that name and fails when it finds none, so a key must be spelled exactly as
// the table spells it. A reading is called with the table's record and returns its complaints; an
// empty list is a pass.
Checks testingChecks()
{
    // Entries come in three forms. check<T>() names just the type; a Reader with one function
    // replaces how the value is read; a Reader with two also says when two readings are equal. The
    // third form serves types where some members must stay out of the comparison or are compared
    // by name. One type may stand under two names, as RecordingAnnotation does for its dated and
    // undated records.
    return {
        { u"RecordingSession"_s, check<RecordingSession>() },
        { u"AppTestEnvironment"_s, check(Reader<AppTestEnvironment> { listedEnvironment }) },
        { u"NamedResult"_s, check<NamedResult>() },
        { u"RecordingEvent"_s, check<RecordingEvent>() },
        { u"RecordingTotals"_s, check<RecordingTotals>() },
        { u"RecordingSettings"_s, check<RecordingSettings>() },
        { u"RecordingEventData"_s, check<RecordingEventData>() },
        { u"RecordingSessions"_s, check<RecordingSessions>() },
        { u"ViewerSummary"_s, check<ViewerSummary>() },
        { u"ListedRecordingFrame"_s, check(Reader<RecordingFrame> { listedFrame }) },
        { u"RecordingAnnotation"_s, check<RecordingAnnotation>() },
        { u"UndatedRecordingAnnotation"_s, check<RecordingAnnotation>() },
        { u"RecordingSuggestion"_s, check<RecordingSuggestion>() },
        { u"LoadTestProject"_s, check<LoadTestProject>() },
        { u"LoadTestConfig"_s,
            check(Reader<LoadTestConfig> { asRunnerWrites<LoadTestConfig>,
                [](const LoadTestConfig &a, const LoadTestConfig &b) {
                    // Both tuples are built afresh for the comparison, and the endpoints' ids are
                    // already gone from them.
                    return configFields(a) == configFields(b);
                } }) },
        { u"StressEndpoint"_s,
            check(Reader<StressEndpoint> { asRunnerWrites<StressEndpoint>,
                [](const StressEndpoint &a, const StressEndpoint &b) {
                    return endpointFields(a) == endpointFields(b);
                } }) },
        { u"LoadTestRun"_s, check<LoadTestRun>() },
        { u"StressSample"_s, check(Reader<StressSample> { listedSample }) },
        { u"AutoTestSession"_s, check<AutoTestSession>() },
        { u"AutoTestPhaseDetail"_s, check<AutoTestPhaseDetail>() },
        { u"AutoTestCreatedProject"_s, check<AutoTestCreatedProject>() },
        { u"BrowserTestSuite"_s, check<BrowserTestSuite>() },
        { u"BrowserTestScenario"_s,
            check(Reader<BrowserTestScenario> { asRunnerWrites<BrowserTestScenario>,
                [](const BrowserTestScenario &a, const BrowserTestScenario &b) {
                    // Leaves `raw` out: a row with a member removed or respelled would otherwise
                    // never equal the plain row, even when everything read from it is the same.
                    return scenarioFields(a) == scenarioFields(b);
                } }) },
        { u"BrowserTestStep"_s, check<BrowserTestStep>() },
        { u"BrowserTestResult"_s, check<BrowserTestResult>() },
        { u"TerminalEnvInfo"_s, check<TerminalEnvInfo>() },
        { u"AppTestSavedScenario"_s,
            check(Reader<AppTestSavedScenario> { asRunnerWrites<AppTestSavedScenario>,
                [](const AppTestSavedScenario &a, const AppTestSavedScenario &b) {
                    // Goes through savedScenarioFields so that the ids of the nested drafts don't
                    // count.
                    return savedScenarioFields(a) == savedScenarioFields(b);
                } }) },
        { u"AppTestStepDraft"_s,
            check(Reader<AppTestStepDraft> { asRunnerWrites<AppTestStepDraft>,
                [](const AppTestStepDraft &a, const AppTestStepDraft &b) {
                    return draftFields(a) == draftFields(b);
                } }) },
        { u"AppTestFlakiness"_s, check<AppTestFlakiness>() },
        { u"AppTestCoverage"_s, check<AppTestCoverage>() },
        { u"AppTestCoverageRoute"_s, check<AppTestCoverage::Route>() },
        { u"TestingViewport"_s, check<TestingViewport>() },
        { u"RecordingStorage"_s,
            check(Reader<RecordingStorage> { asRunnerWrites<RecordingStorage>,
                [](const RecordingStorage &a, const RecordingStorage &b) {
                    // Ties both members, so a change in either the bytes or the count makes two
                    // readings unequal.
                    return std::tie(a.totalBytes, a.sessionCount) == std::tie(b.totalBytes, b.sessionCount);
                } }) },
        { u"CleanedUp"_s,
            check(Reader<CleanedUp> { asRunnerWrites<CleanedUp>,
                [](const CleanedUp &a, const CleanedUp &b) { return a.deleted == b.deleted; } }) },
        { u"WrotePytest"_s,
            check(Reader<WrotePytest> { asRunnerWrites<WrotePytest>,
                [](const WrotePytest &a, const WrotePytest &b) { return a.filePath == b.filePath; } }) },
        { u"StartedSession"_s,
            check(Reader<StartedSession> { asRunnerWrites<StartedSession>,
                [](const StartedSession &a, const StartedSession &b) {
                    return a.sessionId == b.sessionId;
                } }) },
        { u"AppTestSummary"_s,
            check(Reader<AppTestSummary> { asRunnerWrites<AppTestSummary>,
                [](const AppTestSummary &a, const AppTestSummary &b) {
                    // The two ties must name the same members in the same order, since they are
                    // compared position by position.
                    return std::tie(a.totalProjects, a.overallPassRate, a.runsToday, a.topFailingScenario)
                        == std::tie(b.totalProjects, b.overallPassRate, b.runsToday, b.topFailingScenario);
                } }) },
        { u"StartedRun"_s,
            check(Reader<TestingStart::StartedRun> { asRunnerWrites<TestingStart::StartedRun>,
                [](const TestingStart::StartedRun &a, const TestingStart::StartedRun &b) {
                    return a.runId == b.runId;
                } }) },
        { u"BrowserActiveRunsReply"_s,
            check(Reader<BrowserActiveRunsReply> { asRunnerWrites<BrowserActiveRunsReply>,
                [](const BrowserActiveRunsReply &a, const BrowserActiveRunsReply &b) {
                    return a.items == b.items;
                } }) },
        { u"BrowserScaffoldReply"_s,
            check(Reader<BrowserScaffoldReply> { asRunnerWrites<BrowserScaffoldReply>,
                // No warnings and none are shown alike.
                [](const BrowserScaffoldReply &a, const BrowserScaffoldReply &b) {
                    return a.files == b.files && a.warnings == b.warnings;
                } }) },
        { u"AppTestTrendPoint"_s,
            check(Reader<AppTestTrendPoint> { listedPoint,
                [](const AppTestTrendPoint &a, const AppTestTrendPoint &b) {
                    // The reader has already unwrapped the point, so this compares points and not
                    // the list's wrappers.
                    return pointFields(a) == pointFields(b);
                } }) },
        { u"AppTestActivityDay"_s,
            check(Reader<AppTestActivityDay> { listedDay,
                [](const AppTestActivityDay &a, const AppTestActivityDay &b) {
                    return dayFields(a) == dayFields(b);
                } }) },
    };
}

} // namespace Pelorin::Test::RecordReadings
