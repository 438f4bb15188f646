#include "JsonFixture.h"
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

const QDateTime recordsNow(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC);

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
    void projectFieldsReadLeniently_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("totalRuns");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<QString>("name");
        QTest::newRow("numeric text, Yes, number name")
            << QByteArray(R"({"id":"p1","totalRuns":"7","isPinned":"Yes","name":42})") << 7LL << true
            << u"42"_s;
        QTest::newRow("fraction truncates, no, fraction name")
            << QByteArray(R"({"totalRuns":7.9,"isPinned":"no","name":1.5})") << 7LL << false << u"1.5"_s;
        QTest::newRow("true counts one, 2 is true, empty name")
            << QByteArray(R"({"totalRuns":true,"isPinned":2,"name":""})") << 1LL << true << QString();
        QTest::newRow("word, zero, null name")
            << QByteArray(R"({"totalRuns":"seven","isPinned":0,"name":null})") << 0LL << false
            << u"Untitled"_s;
        QTest::newRow("not an object") << QByteArray(R"([1,2])") << 0LL << false << u"Untitled"_s;
    }
    void projectFieldsReadLeniently()
    {
        QFETCH(QByteArray, reply);
        const AppTestProject p = AppTestProject::fromJSON(json(reply));
        QTEST(p.totalRuns, "totalRuns");
        QTEST(p.isPinned, "pinned");
        QTEST(p.name, "name");
        QCOMPARE(p.defaultBranch, u"main"_s);
    }

    void projectWithoutIdGetsAFreshUpperCaseId()
    {
        const AppTestProject a = AppTestProject::fromJSON(json("[]"));
        const AppTestProject b = AppTestProject::fromJSON(json("[]"));
        QCOMPARE(a.id.size(), 36);
        QCOMPARE(a.id, a.id.toUpper());
        QVERIFY(a.id != b.id);
        QCOMPARE(a.lastTestedSortKey(), AppTestRecords::distantPast());
        QVERIFY(AppTestRecords::distantPast() < QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    }

    void projectListsAndSecretsKeepOnlyWhatTheyMay()
    {
        const AppTestProject p = AppTestProject::fromJSON(json(R"({
            "environments": [{"name": "staging"}, {"name": "prod", "url": "u"}, "x", {"name": 3, "url": "v"}],
            "defaultViewports": [{"width": "1280", "height": 720.9}, {"width": 5}, 7],
            "envVars": {"A": 1, "B": true, "C": null, "D": [1]},
            "webhookSecretKey": "", "githubTokenKey": 5,
            "savedScenarios": {}, "notifyEmails": ["a@b", 2, null]})"));
        const QList<AppTestEnvironment> environments { { u"prod"_s, u"u"_s }, { u"3"_s, u"v"_s } };
        QCOMPARE(p.environments, environments);
        QCOMPARE(p.defaultViewports.size(), 1);
        QCOMPARE(p.defaultViewports[0].name, u"1280×720"_s);
        QCOMPARE(p.defaultViewports[0].height, 720);
        const QMap<QString, QString> vars { { u"A"_s, u"1"_s }, { u"B"_s, u"true"_s } };
        QCOMPARE(p.envVars, vars);
        QVERIFY(!p.hasWebhookSecret);
        QVERIFY(p.hasGithubToken);
        QCOMPARE(p.savedScenarioCount, 0);
        QCOMPARE(p.notifyEmails, QStringList({ u"a@b"_s, u"2"_s }));
        QCOMPARE(AppTestProject::fromJSON(json(R"({"savedScenarios":[{},{}],"webhookSecretKey":" "})"))
                     .savedScenarioCount,
            2);
        QVERIFY(AppTestProject::fromJSON(json(R"({"webhookSecretKey":" "})")).hasWebhookSecret);
    }

    void datesReadInEveryForm_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("set");
        QTest::newRow("epoch seconds") << QByteArray("1714557600") << true;
        QTest::newRow("epoch milliseconds") << QByteArray("1714557600000") << true;
        QTest::newRow("numeric text") << QByteArray("\"1714557600\"") << true;
        QTest::newRow("ISO") << QByteArray("\"2024-05-01T10:00:00Z\"") << true;
        QTest::newRow("ISO with fraction") << QByteArray("\"2024-05-01T10:00:00.000Z\"") << true;
        QTest::newRow("a word") << QByteArray("\"yesterday\"") << false;
    }
    void datesReadInEveryForm()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, set);
        const AppTestProject p = AppTestProject::fromJSON(json("{\"createdAt\":" + value + "}"));
        QCOMPARE(p.createdAt.has_value(), set);
        if (set)
            QCOMPARE(*p.createdAt, QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
    }

    void projectsCompareEveryField()
    {
        const AppTestProject a
            = AppTestProject::fromJSON(json("{\"id\":\"p\",\"slackWebhook\":\"https://s\"}"));
        AppTestProject b = a;
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        b.slackWebhook = u"https://t"_s;
        QVERIFY(a != b);
        QVERIFY(qHash(a) != qHash(b));
    }

    void runReadsItsListsAndDefaults()
    {
        const AppTestRun run = AppTestRun::fromJSON(json(R"({
            "scenarios": [{"name": "Login"}, 3, {"priority": "high"}],
            "viewports": ["desktop", {"name": "mobile"}, {"width": 390}],
            "videoPaths": {"Login": "runs/r/v.webm", "x": {}}})"));
        QCOMPARE(run.status, u"pending"_s);
        QCOMPARE(run.environment, u"—"_s);
        const QList<AppTestPlannedScenario> planned { { u"Login"_s, u"medium"_s },
            { u"Scenario"_s, u"medium"_s }, { u"Scenario"_s, u"high"_s } };
        QCOMPARE(run.plannedScenarios, planned);
        QCOMPARE(run.viewportNames, QStringList { u"mobile"_s });
        QCOMPARE(run.videoPaths.size(), 1);
    }

    void progressMergesOnlyWhatItCarries_data()
    {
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
        AppTestRun run = AppTestRun::fromJSON(json(
            R"({"id":"r","status":"running","phase":"p","phaseDetail":"d","error":"e","scenariosPassed":1})"));
        run.apply(json(progress), recordsNow);
        QTEST(run.status, "status");
        QTEST(run.scenariosPassed, "passed");
        QFETCH(bool, completed);
        QCOMPARE(run.completedAt, completed ? std::optional(recordsNow) : std::nullopt);
        QCOMPARE(run.phase, u"p"_s);
        QCOMPARE(run.phaseDetail, u"d"_s);
        QCOMPARE(run.error, u"e"_s);
    }

    void aLaterFinishedStatusKeepsTheFirstCompletion()
    {
        AppTestRun run = AppTestRun::fromJSON(json(R"({"completedAt":"2024-05-01T10:00:00Z"})"));
        run.apply(json(R"({"status":"completed"})"), recordsNow);
        QCOMPARE(*run.completedAt, QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
    }

    void triggerAndDuration()
    {
        const auto trigger = [](const char *text) { return AppTestRun::fromJSON(json(text)).trigger(); };
        QCOMPARE(trigger(R"({"webhookTriggered":true,"prNumber":7})"), u"Webhook"_s);
        QCOMPARE(trigger(R"({"isDryRun":true})"), u"Dry run"_s);
        QCOMPARE(trigger("{}"), u"Manual"_s);
        QCOMPARE(trigger(R"({"isDryRun":true,"prNumber":7})"), u"PR #7"_s);

        const auto duration = [](const char *text) {
            return AppTestRun::fromJSON(json(text)).effectiveDurationMs(recordsNow);
        };
        QCOMPARE(duration(R"({"durationMs":1500,"startedAt":"2020-01-01T00:00:00Z"})"), 1500.0);
        QCOMPARE(duration(R"({"startedAt":"2024-05-01T10:00:00Z","completedAt":"2024-05-01T10:00:02.500Z"})"),
            2500.0);
        QCOMPARE(duration(R"({"startedAt":"2026-03-04T11:59:00Z"})"), 60000.0);
    }

    void runsAndResultsCompareOnWhatPagesShow()
    {
        const AppTestRun a = AppTestRun::fromJSON(json(R"({"id":"r","status":"running","branch":"a"})"));
        AppTestRun b = AppTestRun::fromJSON(json(R"({"id":"r","status":"running","branch":"b"})"));
        QCOMPARE(a, b);
        b.scenariosPassed = 1;
        QVERIFY(a != b);
        QCOMPARE(qHash(a), qHash(b));

        const AppTestResult x = AppTestResult::fromJSON(json(R"({"id":"x","steps":[{"action":"click"}]})"));
        AppTestResult y
            = AppTestResult::fromJSON(json(R"({"id":"x","viewport":"mobile","steps":[{"action":"click"}]})"));
        QCOMPARE(x, y);
        y.steps[0].status = u"passed"_s;
        QVERIFY(x != y);
    }

    void resultReadsMetricsNetworkErrorsAndSteps()
    {
        const AppTestResult r = AppTestResult::fromJSON(json(R"({
            "performanceMetrics": {"lcp": "1200", "ttfb": 80, "fcp": null, "cls": 0.1},
            "networkErrors": [{"url": "/api", "status": "500"}, "x"],
            "steps": [{"action": "click", "status": "passed"}, 4]})"));
        const QList<AppTestMetric> perf { { u"TTFB"_s, 80 }, { u"LCP"_s, 1200 } };
        QCOMPARE(r.perf, perf);
        QCOMPARE(r.networkErrorCount, 2);
        const QList<AppTestNetworkError> errors { { u"GET"_s, u"/api"_s, 500 }, { u"GET"_s, QString(), 0 } };
        QCOMPARE(r.networkErrors, errors);
        QCOMPARE(r.steps.size(), 2);
        QCOMPARE(r.steps[1].id, 1);
        QCOMPARE(r.steps[1].action, u"step"_s);
        QCOMPARE(r.steps[1].status, u"skipped"_s);
        QCOMPARE(r.status, u"error"_s);
        QCOMPARE(AppTestResult::fromJSON(json(R"({"status":"Failed"})")).statusRank(), 4);
        QCOMPARE(AppTestResult::fromJSON(json(R"({"status":"failed"})")).statusRank(), 0);
    }

    void liveStepNeedsBothIndices()
    {
        const auto step = LiveStep::fromJSON(json(R"({"scenarioIndex":1,"stepIndex":0})"), recordsNow);
        QVERIFY(step);
        QCOMPARE(step->scenarioName, u"Scenario 2"_s);
        QCOMPARE(step->action, u"step"_s);
        QCOMPARE(step->status, u"running"_s);
        QCOMPARE(step->at, recordsNow);
        QCOMPARE(step->id(), u"1-0"_s);
        QVERIFY(!LiveStep::fromJSON(json(R"({"stepIndex":0})"), recordsNow));
        QVERIFY(!LiveStep::fromJSON(json("[1]"), recordsNow));
        const auto lenient = LiveStep::fromJSON(json(R"({"scenarioIndex":"2","stepIndex":1.9})"), recordsNow);
        QCOMPARE(lenient->id(), u"2-1"_s);
    }

    void scenarioRoundTripKeepsWhatItDoesNotModel()
    {
        const AppTestSavedScenario s = AppTestSavedScenario::fromJSON(json(R"({
            "id": "s1", "name": "  Login  ", "route": "", "priority": "high",
            "steps": [{"action": "click", "selector": "button.go", "value": "", "timeout": 5000}],
            "tags": ["smoke", 1, null], "suiteName": "", "owner": "qa", "createdAt": "2024-05-01T10:00:00Z"})"));
        QCOMPARE(s.id, u"s1"_s);
        const JSONValue written = s.json();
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
        QTest::newRow("line break stops trimming") << u"Login  \n"_s << u"Login  \n"_s;
        QTest::newRow("only spaces") << u"   "_s << QString();
    }
    void scenarioNamesTrimOnlyBlanks()
    {
        QFETCH(QString, name);
        AppTestSavedScenario s = AppTestSavedScenario::blank();
        s.name = name;
        QTEST(s.json()["name"].string().value(), "written");
    }

    void scenarioFlagsStepsAndBlank()
    {
        QVERIFY(!AppTestSavedScenario::fromJSON(json(R"({"isEnabled":"no"})")).isEnabled);
        QVERIFY(AppTestSavedScenario::fromJSON(json(R"({"isEnabled":[]})")).isEnabled);
        const AppTestSavedScenario odd
            = AppTestSavedScenario::fromJSON(json(R"({"steps":{},"tags":"x","suiteName":"s"})"));
        AppTestSavedScenario cleared = odd;
        cleared.suiteName.clear();
        QCOMPARE(cleared.json()["steps"], JSONValue::array(QList<JSONValue>()));
        QCOMPARE(cleared.json()["tags"], JSONValue::array(QList<JSONValue>()));
        QVERIFY(!cleared.json().contains(u"suiteName"));
        QCOMPARE(odd.json()["suiteName"].string(), u"s"_s);

        AppTestStepDraft verify = AppTestStepDraft::fromJSON(json(R"({"action":"verify_url","value":"v"})"));
        verify.value.clear();
        QCOMPARE(verify.json(), json(R"({"action":"verify_url","description":""})"));

        const AppTestSavedScenario blank = AppTestSavedScenario::blank();
        QVERIFY(blank.id.isEmpty());
        QCOMPARE(blank.json(), json(R"({"name": "", "description": "", "route": "/", "priority": "medium",
            "steps": [{"action": "navigate", "description": "Open the page"}], "tags": [],
            "isEnabled": true, "isTemplate": false, "isPinned": false, "isArchived": false})"));
        // Step ids are fresh at every reading, so two readings differ.
        QVERIFY(AppTestStepDraft::fromJSON(json("{}")) != AppTestStepDraft::fromJSON(json("{}")));
    }

    void stepVocabulary()
    {
        QCOMPARE(AppTestSavedScenario::fromJSON(json(R"({"priority":"High"})")).priorityRank(), 4);
        QCOMPARE(AppTestSavedScenario::fromJSON(json(R"({"priority":"low"})")).priorityRank(), 3);
        using F = AppTestStepDraft::Fields;
        QCOMPARE(AppTestStepDraft::fields(u"type"_s), (F { true, true, false }));
        QCOMPARE(AppTestStepDraft::fields(u"verify_text"_s), (F { true, false, true }));
        QCOMPARE(AppTestStepDraft::fields(u"close_tab"_s), F {});
        QCOMPARE(AppTestStepDraft::fields(u"unknown"_s), F {});
        QCOMPARE(AppTestStepDraft::valuePrompt(u"click"_s), u"Value (supports ${VAR})"_s);
        QCOMPARE(AppTestStepDraft::valuePrompt(u"open_tab"_s), u"/path or https://…"_s);
        qsizetype count = 0;
        for (const auto &group : AppTestStepDraft::actions())
            count += group.items.size();
        QCOMPARE(count, 31);
    }

    void flakinessAndCoverage()
    {
        const auto score = [](const char *text) { return AppTestFlakiness::fromJSON(json(text)).score; };
        QCOMPARE(score(R"({"flakinessScore":40})"), 0.4);
        QCOMPARE(score(R"({"flakinessScore":0.4})"), 0.4);
        QCOMPARE(score(R"({"flakinessScore":"40"})"), 0.4);
        QCOMPARE(score(R"({"flakinessScore":1})"), 1.0);
        QCOMPARE(score("{}"), 0.0);

        const AppTestCoverage c = AppTestCoverage::fromJSON(json(R"({"routes": [
            {"path": "/cart", "sourceFile": "cart.tsx", "pelorinCovered": "yes", "pelorinScenarios": ["Cart", 2]},
            "plain"], "coveragePercent": "62.5"})"));
        QCOMPARE(c.routes.size(), 2);
        QVERIFY(c.routes[0].pelorinCovered);
        QCOMPARE(c.routes[0].scenarios, QStringList({ u"Cart"_s, u"2"_s }));
        QCOMPARE(c.routes[1], AppTestCoverage::Route {});
        QCOMPARE(c.total, 2);
        QCOMPARE(c.framework, u"unknown"_s);
        QCOMPARE(c.percent, 0.625);
        QCOMPARE(AppTestCoverage::fromJSON(json(R"({"totalRoutes":40,"coveragePercent":0.5})")).total, 40);
        QCOMPARE(AppTestCoverage::fromJSON(json(R"({"coveragePercent":0.5})")).percent, 0.005);

        AppTestCoverage::Route a, b;
        a.path = u"/a"_s;
        a.sourceFile = u"b"_s;
        b.path = u"/ab"_s;
        QCOMPARE(a.id(), b.id());
        QVERIFY(a.key() != b.key());
    }

    void dayKeysAreLocalMidnight_data()
    {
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
        const QDateTime local = day ? day->toLocalTime() : QDateTime();
        const QDateTime expected(QDate(2024, 5, 1), QTime(0, 0), QTimeZone(zone));
        setZone(saved);
        QVERIFY(day);
        QCOMPARE(day->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
        QCOMPARE(local.date(), QDate(2024, 5, 1));
        QCOMPARE(local.time(), QTime(0, 0));
        QCOMPARE(*instant, QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
        QCOMPARE(*fraction, QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 250), Qt::UTC));
    }

    void dayKeysRejectOtherTexts()
    {
        QVERIFY(!AppTestDay::parse(u"May 1"_s));
        QVERIFY(!AppTestDay::parse(std::nullopt));
        QVERIFY(!AppTestDay::parse(u"2024-5-1"_s));
        QVERIFY(!AppTestDay::parse(u"2024-02-30"_s));
    }
};

PELORIN_TEST(tst_AppTestRecords)
#include "tst_AppTestRecords.moc"
