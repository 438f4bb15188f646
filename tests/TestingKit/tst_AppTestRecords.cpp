/*
 * Decodes small JSON bodies into the app-testing records and checks what each reading keeps,
 * defaults or refuses, then how the records merge progress, compare, hash, rank and write
 * themselves back as JSON. Cases that expect a refusal call `JSONDecoder::decode` and test its
 * result as a bool, while cases that need the record itself mostly go through `Test::decoded`.
 * Time-dependent code is handed `recordsNow` instead of the clock. The slots share no record and
 * can run in any order; the one piece of process-wide state they touch is the time zone, which the
 * day-key test changes and puts back.
 */
#include "JsonFixture.h"
#include "Runner/RunnerClient.h"
#include "TestRegistry.h"
#include "TestingKit/AppTestRecords.h"
#include "TestingKit/AppTestScenarios.h"
#include "TestingKit/AppTestStats.h"

#include <QTest>
#include <QTimeZone>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::json;

namespace {

// The fixed "now" for stamps and durations, so that results can be compared exactly: a run started
// at 11:59:00 on this day has lasted 60000 ms.
const QDateTime recordsNow(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC);

// Changes the zone of the whole process: `tzset()` makes the C library read TZ again after it is
// set. The caller has to save the old value and restore it.
void setZone(const QByteArray &zone)
{
    qputenv("TZ", zone);
    tzset();
}

} // namespace

class tst_AppTestRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A reply whose list is missing, not an array or not of records fails whole, and so does an id that
    // is no id; a scalar reads as the runner writes it, and one left out or unreadable keeps its default.
    void recordsReadScalarsButRefuseBodiesOfTheWrongShape_data()
    {
        // One body for each of the three list types, and in `read` one flag for each body in the
        // same order: projects, runs, results.
        QTest::addColumn<QByteArray>("projects");
        QTest::addColumn<QByteArray>("runs");
        QTest::addColumn<QByteArray>("results");
        QTest::addColumn<QList<bool>>("read");
        const QByteArray project = R"({"id":"p1","name":"Shop","githubRepo":"o/r"})";
        const QByteArray run = R"({"id":"r1","status":"running"})";
        const QByteArray result = R"({"id":"x1","status":"passed","scenarioName":"Login"})";
        // Pastes `items` unparsed between the brackets, so `1,"two",null` becomes a real array of
        // three elements that are no records.
        const auto list = [](const char *key, const QByteArray &items) -> QByteArray {
            return "{\"" + QByteArray(key) + "\":[" + items + "]}";
        };
        const QList<bool> all { true, true, true };
        const QList<bool> none { false, false, false };
        QTest::newRow("whole") << list("projects", project) << list("runs", run) << list("results", result)
                               << all;
        QTest::newRow("empty lists") << list("projects", {}) << list("runs", {}) << list("results", {})
                                     << all;
        QTest::newRow("list of the wrong items")
            << list("projects", "1,\"two\",null") << list("runs", "1,\"two\",null")
            << list("results", "1,\"two\",null") << none;
        QTest::newRow("empty object") << QByteArray("{}") << QByteArray("{}") << QByteArray("{}") << none;
        QTest::newRow("list as an object") << QByteArray(R"({"projects":{}})") << QByteArray(R"({"runs":{}})")
                                           << QByteArray(R"({"results":{}})") << none;
        // `true` is refused as an id although other texts may be given as booleans; a number is
        // accepted, as the id 42 in recordsLeftBareReadTheirDefaults shows.
        QTest::newRow("id of true") << list("projects", R"({"id":true,"name":"Shop","githubRepo":"o/r"})")
                                    << list("runs", R"({"id":true,"status":"running"})")
                                    << list("results", R"({"id":true,"status":"passed","scenarioName":"L"})")
                                    << none;
        QTest::newRow("texts as numbers and booleans")
            << list("projects", R"({"id":"p1","name":5,"githubRepo":"o/r"})")
            << list("runs", R"({"id":"r1","status":5})")
            << list("results", R"({"id":"x1","status":false,"scenarioName":"L"})") << all;
        QTest::newRow("members left out")
            << list("projects", R"({"id":"p1"})") << list("runs", R"({"id":"r1"})")
            << list("results", R"({"id":"x1"})") << all;
        // The flags differ here: "7" and "3" are read as numbers, but the step 4 is no object, and
        // that one element fails the whole results list. A project's environments are treated
        // otherwise: there a bad element is just left out.
        QTest::newRow("numbers as text, a step that is no record")
            << list("projects", R"({"id":"p1","name":"Shop","githubRepo":"o/r","totalRuns":"7"})")
            << list("runs", R"({"id":"r1","status":"done","scenariosTotal":"3"})")
            << list("results", R"({"id":"x1","status":"passed","scenarioName":"L","steps":[4]})")
            << QList<bool> { true, true, false };
        // None of the three dates can be read, yet each list is: an unreadable date stays unset
        // and does not cost the record.
        QTest::newRow("a date that is none")
            << list("projects", R"({"id":"p1","name":"S","githubRepo":"o/r","createdAt":"yesterday"})")
            << list("runs", R"({"id":"r1","status":"done","startedAt":true})")
            << list("results", R"({"id":"x1","status":"passed","scenarioName":"L","executedAt":"x"})") << all;
    }
    void recordsReadScalarsButRefuseBodiesOfTheWrongShape()
    {
        QFETCH(QByteArray, projects);
        QFETCH(QByteArray, runs);
        QFETCH(QByteArray, results);
        QFETCH(QList<bool>, read);
        constexpr auto runner = JSONDecoder::Mode::Runner;
        // Runner mode is the lenient reading. Without it a boolean given as text is refused, as
        // scenarioFlagsStepsAndBlank checks with `"isEnabled":"no"`.
        QCOMPARE(bool(JSONDecoder::decode<AppTestProjectList>(json(projects), runner)), read[0]);
        QCOMPARE(bool(JSONDecoder::decode<AppTestRunList>(json(runs), runner)), read[1]);
        QCOMPARE(bool(JSONDecoder::decode<AppTestResultList>(json(results), runner)), read[2]);
    }

    void recordsLeftBareReadTheirDefaults()
    {
        constexpr auto runner = JSONDecoder::Mode::Runner;
        // Each member is of the wrong kind on purpose: "7" becomes 7 and "yes" becomes true, while
        // "yesterday" is no date and leaves `createdAt` unset.
        const auto project = JSONDecoder::decode<AppTestProject>(json(R"({"id":"p1","totalRuns":"7",
            "isPinned":"yes","createdAt":"yesterday"})"),
            runner);
        QVERIFY(project);
        QCOMPARE(project->totalRuns, 7);
        QVERIFY(project->isPinned);
        QVERIFY(!project->createdAt);
        // The numeric id is kept as the text "42", and the status left out reads as "pending".
        const auto run = JSONDecoder::decode<AppTestRun>(json(R"({"id":42,"scenariosTotal":"3"})"), runner);
        QVERIFY(run);
        QCOMPARE(run->id.wire(), u"42"_s);
        QCOMPARE(run->status.wire(), u"pending"_s);
        QCOMPARE(run->scenariosTotal, std::optional<qint64>(3));
        // A result that does not say how it ended reads as "error", so it cannot pass for a passed
        // one.
        const auto result
            = JSONDecoder::decode<AppTestResult>(json(R"({"id":"x1","retryCount":"2"})"), runner);
        QVERIFY(result);
        QCOMPARE(result->scenarioName.wire(), u"Scenario"_s);
        QCOMPARE(result->status.wire(), u"error"_s);
        QCOMPARE(result->retryCount, 2);
    }

    void aRecordWithoutIdKeepsNoneAndARowKey()
    {
        // A missing id and a null one are handled alike: the wire text stays empty and a key of 36
        // characters is made up for the row. Both runs have the same empty wire text and must
        // still differ, so that two such rows are not taken for one.
        const auto a = Test::decoded<AppTestRun>(json(R"({"status":"running"})"));
        const auto b = Test::decoded<AppTestRun>(json(R"({"status":"running","id":null})"));
        QVERIFY(a.id.isMade() && a.id.wire().isEmpty());
        QCOMPARE(a.id.key().size(), 36);
        QCOMPARE(a.id.key(), a.id.key().toUpper());
        QVERIFY(a.id != b.id);
        QCOMPARE(Test::decoded<AppTestRun>(json(R"({"status":"running","id":"r1"})")).id.key(), u"r1"_s);
        QVERIFY(!JSONDecoder::decode<AppTestRun>(json(R"({"status":"running","id":""})")));
        // The run asked for must be the one read.
        const auto reply = json(R"({"run":{"id":"r2","status":"running"}})");
        QVERIFY(!RunnerClient::decode<AppTestRunReply>(reply, u"r1"_s));
        QVERIFY(RunnerClient::decode<AppTestRunReply>(reply, u"r2"_s));
        // The same record decodes on its own, but its id is a made one and cannot answer for "r1",
        // so as a reply it is refused.
        QVERIFY(!RunnerClient::decode<AppTestRunReply>(json(R"({"run":{"status":"running"}})"), u"r1"_s));
    }

    void projectReadsItsListsAndSecrets()
    {
        const auto p = Test::decoded<AppTestProject>(json(R"({"id":"p1","name":"Shop","githubRepo":"o/r",
            "environments": [{"name": "prod", "url": "u"}],
            "defaultViewports": [{"width": 1280, "height": 720}],
            "envVars": {"A": "1"}, "webhookSecretKey": "", "githubTokenKey": "k",
            "savedScenarios": [{}, {}], "notifyEmails": ["a@b"], "createdAt": 1714557600})"));
        QCOMPARE(p.environments, (QList<AppTestEnvironment> { { Outside(u"prod"_s), Outside(u"u"_s) } }));
        // A viewport without a name is labelled with its size, here 1280×720.
        QCOMPARE(
            p.defaultViewports, (QList<TestingViewport> { { Outside(u"1280×720"_s), 1280, 720, false } }));
        QCOMPARE(p.envVars, (QMap<QString, Outside> { { u"A"_s, Outside(u"1"_s) } }));
        QVERIFY(!p.hasWebhookSecret);
        QVERIFY(p.hasGithubToken);
        // The entries are only counted: two empty objects give 2, although an object without a
        // name does not decode as an `AppTestSavedScenario`.
        QCOMPARE(p.savedScenarioCount, 2);
        QCOMPARE(p.defaultBranch.wire(), u"main"_s);
        // A bare number is read as seconds since the epoch: 1714557600 is 10:00 UTC on 1 May 2024.
        QCOMPARE(p.createdAt, QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
        // A project without a last test still gets a date to sort by, the distant past, so callers
        // need not handle an unset one.
        QCOMPARE(p.lastTestedSortKey(), AppTestRecords::distantPast());
        // An environment without its address is no environment to run against: it is left out.
        const auto some = Test::decoded<AppTestProject>(R"({"id":"p1","environments":[{"name":"staging"},
            {"url":"u"},{"name":"prod","url":7}]})");
        // The entry that has only a url goes too, and the url 7 is read as the text "7", which
        // leaves one environment of three.
        QCOMPARE(some.environments, (QList<AppTestEnvironment> { { Outside(u"prod"_s), Outside(u"7"_s) } }));
        // So is an element that is no object; environments that are no list fail the project, whose
        // edit would save an empty list over them.
        const auto listed = JSONDecoder::decode<AppTestProject>(
            json(R"({"id":"p1","environments":[{"name":"e","url":"u"},3,null]})"), JSONDecoder::Mode::Runner);
        QVERIFY(listed);
        QCOMPARE(listed->environments, (QList<AppTestEnvironment> { { Outside(u"e"_s), Outside(u"u"_s) } }));
        QVERIFY(!JSONDecoder::decode<AppTestProject>(
            json(R"({"id":"p1","environments":{"e":"u"}})"), JSONDecoder::Mode::Runner));
    }

    void projectsCompareEveryField()
    {
        const auto a = Test::decoded<AppTestProject>(
            json("{\"id\":\"p\",\"name\":\"n\",\"githubRepo\":\"o/r\",\"slackWebhook\":\"https://s\"}"));
        // `b` starts as a copy, so the webhook is the only difference when the two are compared
        // again. The hash has to follow that field as well, unlike the hash of a run, which
        // ignores its counts of passed scenarios.
        AppTestProject b = a;
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        b.slackWebhook = u"https://t"_s;
        QVERIFY(a != b);
        QVERIFY(qHash(a) != qHash(b));
    }

    void runReadsItsListsAndDefaults()
    {
        const auto run = Test::decoded<AppTestRun>(json(R"({"id":"r","status":"pending",
            "scenarios": [{"name": "Login"}, {"priority": "high"}],
            "viewports": [{"name": "mobile"}, {"width": 390}],
            "videoPaths": {"Login": "runs/r/v.webm"}})"));
        QCOMPARE(run.environment, Outside(u"—"_s));
        QVERIFY(run.projectId.isEmpty());
        // Each planned scenario fills its own gaps: a missing priority becomes "medium" and a
        // missing name "Scenario".
        const QList<AppTestPlannedScenario> planned { { Outside(u"Login"_s), Outside(u"medium"_s) },
            { Outside(u"Scenario"_s), Outside(u"high"_s) } };
        QCOMPARE(run.plannedScenarios, planned);
        // The viewport that has only a width is skipped, since a run keeps names alone; it gets no
        // label made from its size as a project's viewport does.
        QCOMPARE(run.viewportNames, QList<Outside> { Outside(u"mobile"_s) });
        QCOMPARE(run.videoPaths.size(), 1);
    }

    void progressMergesOnlyWhatItCarries_data()
    {
        // The run starts out as "running" with 1 scenario passed, so a row that expects those
        // values says that the payload left them alone.
        QTest::addColumn<QByteArray>("progress");
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("passed");
        QTest::addColumn<bool>("completed");
        QTest::newRow("passed stamps completion")
            << QByteArray(R"({"status":"passed"})") << u"passed"_s << 1LL << true;
        QTest::newRow("running keeps it unset")
            << QByteArray(R"({"status":"running"})") << u"running"_s << 1LL << false;
        QTest::newRow("count as text, status kept")
            << QByteArray(R"({"scenariosPassed":"3"})") << u"running"_s << 3LL << false;
        QTest::newRow("empty payload") << QByteArray("{}") << u"running"_s << 1LL << false;
        // The array holds a status word but is no object, so nothing is merged from it.
        QTest::newRow("not an object") << QByteArray("[\"failed\"]") << u"running"_s << 1LL << false;
        // Every finished word stops the duration, not only the three that reload a page.
        QTest::newRow("cancelled stamps completion")
            << QByteArray(R"({"status":"cancelled"})") << u"cancelled"_s << 1LL << true;
        QTest::newRow("timed out stamps completion")
            << QByteArray(R"({"status":"timed_out"})") << u"timed_out"_s << 1LL << true;
    }
    void progressMergesOnlyWhatItCarries()
    {
        QFETCH(QByteArray, progress);
        // No payload carries the phase, its detail or the error. They are set here so that the
        // last three checks can show that `apply` does not clear what a payload leaves out.
        AppTestRun run = Test::decoded<AppTestRun>(json(
            R"({"id":"r","status":"running","phase":"p","phaseDetail":"d","error":"e","scenariosPassed":1})"));
        run.apply(json(progress), recordsNow);
        QTEST(run.status.wire(), "status");
        QTEST(run.scenariosPassed.value_or(-1), "passed");
        QFETCH(bool, completed);
        // The payloads bring no completion time, so a finished status takes the `now` handed to
        // `apply`, and any other status must leave the field unset.
        QCOMPARE(run.completedAt, completed ? std::optional(recordsNow) : std::nullopt);
        QCOMPARE(run.phase, u"p"_s);
        QCOMPARE(run.phaseDetail, Outside(u"d"_s));
        QCOMPARE(run.error, Outside(u"e"_s));
    }

    void aLaterFinishedStatusKeepsTheFirstCompletion()
    {
        AppTestRun run
            = Test::decoded<AppTestRun>(json(R"({"status":"done","completedAt":"2024-05-01T10:00:00Z"})"));
        // The second finished word comes long after the first. If it stamped again, `completedAt`
        // would jump from 2024 to `recordsNow` and the run's duration would grow with it.
        run.apply(json(R"({"status":"completed"})"), recordsNow);
        QCOMPARE(*run.completedAt, QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
    }

    void triggerAndDuration()
    {
        // `members` is pasted straight after the status, so it has to begin with a comma.
        const auto run = [](const QByteArray &members) {
            return Test::decoded<AppTestRun>(json("{\"status\":\"done\"" + members + "}"));
        };
        // When several causes are given, one wins: the webhook comes before the pull request, the
        // pull request before the dry run, and "Manual" is what remains. Here the webhook hides
        // `prNumber` 7.
        QCOMPARE(run(R"(,"webhookTriggered":true,"prNumber":7)").trigger(), u"Webhook"_s);
        QCOMPARE(run(R"(,"isDryRun":true)").trigger(), u"Dry run"_s);
        QCOMPARE(run("").trigger(), u"Manual"_s);
        QCOMPARE(run(R"(,"isDryRun":true,"prNumber":7)").trigger(), u"PR #7"_s);

        // The duration is taken from the first source there is. A reported `durationMs` wins even
        // over a start years ago; next comes completion minus start, 2.5 s giving 2500; a run
        // still open is measured up to `now`.
        QCOMPARE(
            run(R"(,"durationMs":1500,"startedAt":"2020-01-01T00:00:00Z")").effectiveDurationMs(recordsNow),
            1500.0);
        QCOMPARE(run(R"(,"startedAt":"2024-05-01T10:00:00Z","completedAt":"2024-05-01T10:00:02.500Z")")
                     .effectiveDurationMs(recordsNow),
            2500.0);
        QCOMPARE(run(R"(,"startedAt":"2026-03-04T11:59:00Z")").effectiveDurationMs(recordsNow), 60000.0);
    }

    void runsAndResultsCompareOnWhatPagesShow()
    {
        const auto a = Test::decoded<AppTestRun>(json(R"({"id":"r","status":"running","branch":"a"})"));
        auto b = Test::decoded<AppTestRun>(json(R"({"id":"r","status":"running","branch":"b"})"));
        // The branches differ and the runs are still equal, as equality leaves the branch out.
        // Code that skips an update when two runs are equal will therefore not notice a changed
        // branch.
        QCOMPARE(a, b);
        b.scenariosPassed = 1;
        QVERIFY(a != b);
        // Unequal runs may share a hash; what must hold is that equal runs have equal hashes.
        // Adding the branch to the hash would break that rule, because equality ignores it.
        QCOMPARE(qHash(a), qHash(b));

        const auto x = Test::decoded<AppTestResult>(
            json(R"({"id":"x","status":"failed","scenarioName":"L","steps":[{"action":"click"}]})"));
        auto y = Test::decoded<AppTestResult>(json(
            R"({"id":"x","status":"failed","scenarioName":"L","viewport":"mobile","steps":[{"action":"click"}]})"));
        // The viewport is left out of equality, but the steps are compared with their contents, so
        // a changed step status alone makes the results differ.
        QCOMPARE(x, y);
        y.steps[0].status = Outside(u"passed"_s);
        QVERIFY(x != y);
    }

    void resultReadsMetricsNetworkErrorsAndSteps()
    {
        const auto r = Test::decoded<AppTestResult>(json(R"({"id":"x","status":"error","scenarioName":"L",
            "performanceMetrics": {"lcp": 1200, "ttfb": 80, "fcp": null, "cls": 0.1},
            "networkErrors": [{"url": "/api", "status": 500}, {}],
            "steps": [{"action": "click", "status": "passed"}, {}]})"));
        // The metrics come in a fixed order, not that of the JSON: TTFB precedes LCP although it
        // is sent after it. The null `fcp` is dropped, and `cls` is not listed here.
        const QList<AppTestMetric> perf { { u"TTFB"_s, 80 }, { u"LCP"_s, 1200 } };
        QCOMPARE(r.perf, perf);
        QCOMPARE(r.networkErrorCount, 2);
        // An empty entry still counts as an error and is filled up: the method becomes GET, the
        // status 0 and the address stays empty.
        const QList<AppTestNetworkError> errors { { Outside(u"GET"_s), Outside(u"/api"_s), 500 },
            { Outside(u"GET"_s), Outside(), 0 } };
        QCOMPARE(r.networkErrors, errors);
        QCOMPARE(r.steps.size(), 2);
        // The id of a step is its position in the list, so reading the same result twice gives
        // equal steps. A step draft gets a new id at each reading instead.
        QCOMPARE(r.steps[1].id, 1);
        QCOMPARE(r.steps[1].action, Outside(u"step"_s));
        QCOMPARE(r.steps[1].status, u"skipped"_s);
        const auto ranked = [](const char *status) {
            return Test::decoded<AppTestResult>(
                json("{\"status\":\"" + QByteArray(status) + "\",\"scenarioName\":\"L\"}"))
                .statusRank();
        };
        // Status words are matched with their case: "failed" has rank 0, while "Failed" is not
        // recognised and falls to 4.
        QCOMPARE(ranked("Failed"), 4);
        QCOMPARE(ranked("failed"), 0);
    }

    void liveStepNeedsBothIndices()
    {
        const auto step = LiveStep::fromPayload(json(R"({"scenarioIndex":1,"stepIndex":0})"), recordsNow);
        QVERIFY(step);
        // The indices count from 0 and the made-up name from 1, so `scenarioIndex` 1 is shown as
        // "Scenario 2", while `id()` keeps the raw pair, "1-0".
        QCOMPARE(step->scenarioName, Outside(u"Scenario 2"_s));
        QCOMPARE(step->action, Outside(u"step"_s));
        QCOMPARE(step->status, u"running"_s);
        QCOMPARE(step->at, recordsNow);
        QCOMPARE(step->id(), u"1-0"_s);
        QVERIFY(!LiveStep::fromPayload(json(R"({"stepIndex":0})"), recordsNow));
        QVERIFY(!LiveStep::fromPayload(json("[1]"), recordsNow));
        // An index may come as text or with a fraction, which is cut off and not rounded: "2" and
        // 1.9 give "2-1". A text that is no number refuses the step.
        const auto lenient
            = LiveStep::fromPayload(json(R"({"scenarioIndex":"2","stepIndex":1.9})"), recordsNow);
        QVERIFY(lenient);
        QCOMPARE(lenient->id(), u"2-1"_s);
        QVERIFY(!LiveStep::fromPayload(json(R"({"scenarioIndex":"two","stepIndex":1})"), recordsNow));
    }

    void scenarioRoundTripKeepsWhatItDoesNotModel()
    {
        const auto s = Test::decoded<AppTestSavedScenario>(json(R"({
            "id": "s1", "name": "  Login  ", "route": "", "priority": "high",
            "steps": [{"action": "click", "selector": "button.go", "value": "", "timeout": 5000}],
            "tags": ["smoke", "1"], "suiteName": "", "owner": "qa", "createdAt": "2024-05-01T10:00:00Z"})"));
        QCOMPARE(s.id, u"s1"_s);
        const JSONValue written = s.json();
        // `owner` comes back although the record has no use for it, so saving does not lose what
        // the runner stores beside the known members. The id and `createdAt` are not written, the
        // name is trimmed, and flags that were never sent are written with their defaults.
        QCOMPARE(written, json(R"({"name": "Login", "description": "", "route": "/", "priority": "high",
            "steps": [{"action": "click", "description": "", "selector": "button.go", "timeout": 5000}],
            "tags": ["smoke", "1"], "isEnabled": true, "isTemplate": false, "isPinned": false,
            "isArchived": false, "owner": "qa"})"));
    }

    void scenarioNamesTrimOnlyBlanks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::newRow("spaces and tabs") << u" \tLogin\t "_s << u"Login"_s;
        // Only spaces and tabs are cut, so the final line break also protects the two spaces
        // before it. `QString::trimmed()` would remove all three characters.
        QTest::newRow("line break stops trimming") << u"Login  \n"_s << u"Login  \n"_s;
        QTest::newRow("only spaces") << u"   "_s << QString();
    }
    void scenarioNamesTrimOnlyBlanks()
    {
        QFETCH(QString, name);
        AppTestSavedScenario s = AppTestSavedScenario::blank();
        // The name is assigned directly and not decoded, so the trimming checked here is done by
        // `json()`.
        s.name = Outside(name);
        QTEST(s.json()["name"].string().value(), "written");
    }

    void scenarioFlagsStepsAndBlank()
    {
        // Returns the decoder's result and not the scenario, because several of the cases below
        // expect a refusal.
        const auto scenario = [](const QByteArray &members) {
            return JSONDecoder::decode<AppTestSavedScenario>(json("{\"name\":\"n\"" + members + "}"));
        };
        QVERIFY(!scenario(R"(,"isEnabled":false)")->isEnabled);
        QVERIFY(scenario("")->isEnabled);
        QVERIFY(!scenario(R"(,"isEnabled":"no")"));
        QVERIFY(!scenario(R"(,"steps":{})"));
        QVERIFY(!scenario(R"(,"tags":["a",1])"));
        QVERIFY(!JSONDecoder::decode<AppTestSavedScenario>(json(R"({"id":"s1"})")));
        QVERIFY(scenario("")->id.isEmpty());
        QVERIFY(scenario("")->fromRunner);
        AppTestSavedScenario cleared = *scenario(R"(,"suiteName":"s")");
        QCOMPARE(cleared.json()["suiteName"].string(), u"s"_s);
        // Members the record does not know are carried over to the JSON it writes. A known one
        // that has been cleared must not return that way with its old value, so its key has to be
        // gone altogether.
        cleared.suiteName = {};
        QVERIFY(!cleared.json().contains(u"suiteName"));

        auto verify = Test::decoded<AppTestStepDraft>(json(R"({"action":"verify_url","value":"v"})"));
        verify.value = {};
        QCOMPARE(verify.json(), json(R"({"action":"verify_url","description":""})"));

        const AppTestSavedScenario blank = AppTestSavedScenario::blank();
        QVERIFY(blank.id.isEmpty());
        // An empty id does not mark a new scenario, since one read from the runner can lack its id
        // as well; `fromRunner` is what tells them apart.
        QVERIFY(!blank.fromRunner);
        QCOMPARE(blank.json(), json(R"({"name": "", "description": "", "route": "/", "priority": "medium",
            "steps": [{"action": "navigate", "description": "Open the page"}], "tags": [],
            "isEnabled": true, "isTemplate": false, "isPinned": false, "isArchived": false})"));
        // Step ids are fresh at every reading, so two readings differ.
        QVERIFY(Test::decoded<AppTestStepDraft>(json("{}")) != Test::decoded<AppTestStepDraft>(json("{}")));
    }

    void stepVocabulary()
    {
        // Priorities are matched with their case too: "High" is not recognised and ranks 4, behind
        // "low" at 3.
        QCOMPARE(
            Test::decoded<AppTestSavedScenario>(json(R"({"name":"n","priority":"High"})")).priorityRank(), 4);
        QCOMPARE(
            Test::decoded<AppTestSavedScenario>(json(R"({"name":"n","priority":"low"})")).priorityRank(), 3);
        using F = AppTestStepDraft::Fields;
        QCOMPARE(AppTestStepDraft::inputsOf(Outside(u"type"_s)), (F { true, true, false }));
        QCOMPARE(AppTestStepDraft::inputsOf(Outside(u"verify_text"_s)), (F { true, false, true }));
        QCOMPARE(AppTestStepDraft::inputsOf(Outside(u"close_tab"_s)), F {});
        // An unknown action gives the same empty `Fields` as "close_tab", so an empty answer does
        // not show whether an action exists.
        QCOMPARE(AppTestStepDraft::inputsOf(Outside(u"unknown"_s)), F {});
        QCOMPARE(AppTestStepDraft::valuePrompt(Outside(u"click"_s)), u"Value (supports ${VAR})"_s);
        QCOMPARE(AppTestStepDraft::valuePrompt(Outside(u"open_tab"_s)), u"/path or https://…"_s);
        // The total runs over all groups, so moving an action between groups keeps it, while
        // adding or removing one means changing the number below.
        qsizetype count = 0;
        for (const auto &group : AppTestStepDraft::actions())
            count += group.items.size();
        QCOMPARE(count, 31);
    }

    void flakinessAndCoverage()
    {
        const auto score
            = [](const char *text) { return Test::decoded<AppTestFlakiness>(QByteArray(text)).score; };
        // The score may come as a percentage or as a fraction. Only a value above 1 is divided by
        // 100: 40 gives 0.4, 0.4 stays as it is, and exactly 1 means 1.0, not one percent.
        QCOMPARE(score(R"({"scenarioName":"L","flakinessScore":40})"), 0.4);
        QCOMPARE(score(R"({"scenarioName":"L","flakinessScore":0.4})"), 0.4);
        QCOMPARE(score(R"({"scenarioName":"L","flakinessScore":1})"), 1.0);
        QCOMPARE(score(R"({"scenarioName":"L","flakinessScore":"40"})"), 0.4);
        QCOMPARE(score(R"({"scenarioName":"L"})"), 0.0);
        QVERIFY(!JSONDecoder::decode<AppTestFlakinessList>(
            json(R"({"flakiness":[1,"two",null]})"), JSONDecoder::Mode::Runner));

        const auto c = Test::decoded<AppTestCoverage>(json(R"({"routes": [
            {"path": "/cart", "sourceFile": "cart.tsx", "pelorinCovered": true, "pelorinScenarios": ["Cart"]},
            {"path": "/"}], "coveragePercent": 62.5})"));
        QCOMPARE(c.routes.size(), 2);
        QVERIFY(c.routes[0].pelorinCovered);
        QCOMPARE(c.routes[0].scenarios, QList<Outside>({ Outside(u"Cart"_s) }));
        // No `totalRoutes` was sent, so the total is the number of routes read.
        QCOMPARE(c.total, 2);
        QCOMPARE(c.framework, Outside(u"unknown"_s));
        QCOMPARE(c.percent, 0.625);
        // Coverage is always a percentage, so even 0.5 is divided by 100 and gives 0.005. The rule
        // for flakiness scores, which leaves small values alone, must not be applied here.
        QCOMPARE(
            Test::decoded<AppTestCoverage>(json(R"({"routes":[],"totalRoutes":40,"coveragePercent":0.5})"))
                .percent,
            0.005);
        // Without routes, or with their percent as text, it reads as the runner says.
        const auto percentOnly
            = Test::decoded<AppTestCoverage>(QByteArray(R"({"coveragePercent":"62.5","totalRoutes":40})"));
        QVERIFY(percentOnly.routes.isEmpty());
        QCOMPARE(percentOnly.percent, 0.625);
        QCOMPARE(percentOnly.total, 40);
        QVERIFY(Test::decoded<AppTestCoverage>(QByteArray(R"({"routes":null})")).routes.isEmpty());
        // Routes of junk are no "/" routes at 0 %.
        for (const char *bad : { R"({"routes":[1,"two",null],"coveragePercent":0})",
                 R"({"routes":{},"coveragePercent":0})", R"({"routes":"all","coveragePercent":0})" })
            QVERIFY2(!JSONDecoder::decode<AppTestCoverage>(json(bad), JSONDecoder::Mode::Runner), bad);

        // Path and source file run together in `id()`: "/a" with "b" and "/ab" with nothing both
        // give "/ab". `key()` keeps the two routes apart, so it is the one to use where routes
        // must be unique.
        AppTestCoverage::Route a, b;
        a.path = Outside(u"/a"_s);
        a.sourceFile = Outside(u"b"_s);
        b.path = Outside(u"/ab"_s);
        QCOMPARE(a.id(), b.id());
        QVERIFY(a.key() != b.key());
    }

    void dayKeysAreLocalMidnight_data()
    {
        // The zones lie on both sides of UTC, so a day wrongly read as UTC midnight shows up:
        // midnight of 1 May is 07:00 UTC in Los Angeles, but 14:00 UTC on 30 April in Brisbane.
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("UTC-8") << QByteArray("America/Los_Angeles");
        QTest::newRow("UTC+10") << QByteArray("Australia/Brisbane");
        QTest::newRow("UTC") << QByteArray("UTC");
    }
    void dayKeysAreLocalMidnight()
    {
        QFETCH(QByteArray, zone);
        const QByteArray saved = qgetenv("TZ");
        setZone(zone);
        const auto day = AppTestDay::parse(u"2024-05-01"_s);
        const auto instant = AppTestDay::parse(u"2024-05-01T10:00:00Z"_s);
        const auto fraction = AppTestDay::parse(u"2024-05-01T10:00:00.250Z"_s);
        // The conversion to local time has to happen while the tested zone is still set. The day
        // is not checked until later, hence the fallback for a failed parse.
        const QDateTime local = day ? day->toLocalTime() : QDateTime();
        // Built from the named zone itself and not from TZ, so it does not depend on the setting
        // under test.
        const QDateTime expected(QDate(2024, 5, 1), QTime(0, 0), QTimeZone(zone));
        // Restored before the first check: a failing `QVERIFY` or `QCOMPARE` returns from the slot
        // at once and would leave the wrong zone to the tests that follow.
        setZone(saved);
        QVERIFY(day);
        QCOMPARE(day->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
        QCOMPARE(local.date(), QDate(2024, 5, 1));
        QCOMPARE(local.time(), QTime(0, 0));
        // A text with a time and a Z names an instant, so the local zone must not shift it, and
        // the fraction is kept to the millisecond.
        QCOMPARE(*instant, QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
        QCOMPARE(*fraction, QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 250), Qt::UTC));
    }

    void dayKeysRejectOtherTexts()
    {
        QVERIFY(!AppTestDay::parse(u"May 1"_s));
        QVERIFY(!AppTestDay::parse(std::nullopt));
        // Month and day need two digits each. The next text has the right form but names a day
        // that does not exist, and it must be refused, not rolled over into March.
        QVERIFY(!AppTestDay::parse(u"2024-5-1"_s));
        QVERIFY(!AppTestDay::parse(u"2024-02-30"_s));
    }
};

PELORIN_TEST(tst_AppTestRecords)
#include "tst_AppTestRecords.moc"
