#include "JsonFixture.h"
#include "LoadTesting/LoadTestingRecords.h"
#include "TestRegistry.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::json;

namespace {

bool isFreshId(const QString &id)
{
    static const QRegularExpression uuid(u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s);
    return uuid.match(id).hasMatch();
}

} // namespace

class tst_LoadTestingRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void nonObjectsGiveRecordsOfDefaults_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("array") << QByteArray(R"([{"id":"x","name":"n"}])");
        QTest::newRow("text") << QByteArray(R"("project")");
    }
    void nonObjectsGiveRecordsOfDefaults()
    {
        QFETCH(QByteArray, input);
        const LoadTestProject project = LoadTestProject::fromJSON(json(input));
        QVERIFY(isFreshId(project.id));
        QCOMPARE(project.name, u"Untitled"_s);
        QCOMPARE(project.workingDir, QString());
        QCOMPARE(project.testSuite, u"both"_s);
        QCOMPARE(project.testMode, u"pytest"_s);
        QVERIFY(!project.archived);
        QVERIFY(project.envVars.isNull());
        QVERIFY(!project.createdAt && !project.lastRunAt && !project.targetUrl && !project.description);
        QCOMPARE(project.totalRuns, 0);

        const LoadTestConfig config = LoadTestConfig::fromJSON(json(input));
        QVERIFY(isFreshId(config.id));
        QCOMPARE(config.name, u"Stress config"_s);
        QCOMPARE(config.source, u"manual"_s);
        QCOMPARE(config.concurrency, 10);
        QCOMPARE(config.durationSeconds, 30);
        QCOMPARE(config.rampPattern, u"linear"_s);
        QVERIFY(config.endpoints.isEmpty() && !config.rampSteps && config.headers.isNull());

        const LoadTestRun run = LoadTestRun::fromJSON(json(input));
        QVERIFY(isFreshId(run.id));
        QCOMPARE(run.status, u"pending"_s);
        QCOMPARE(run.testMode, u"pytest"_s);
        QVERIFY(run.isActive());
        QVERIFY(!StressSample::fromJSON(json(input)));
    }

    void fieldsReadLeniently()
    {
        const LoadTestProject project = LoadTestProject::fromJSON(json(
            R"({"id":42,"name":"","totalRuns":"7","testMode":"soak","envVars":{"A":1},"lastRunAt":1700000000})"));
        QCOMPARE(project.id, u"42"_s);
        QCOMPARE(project.name, QString()); // only a missing name becomes "Untitled"
        QCOMPARE(project.totalRuns, 7);
        QCOMPARE(project.modeLabel(), u"soak"_s);
        QCOMPARE(project.envVars, json(R"({"A":1})"));
        QCOMPARE(project.lastRunAt, QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC));
        QCOMPARE(LoadTestProject::fromJSON(json(R"({"totalRuns":7.9})")).totalRuns, 7);
        QCOMPARE(LoadTestProject::fromJSON(json(R"({"totalRuns":"abc"})")).totalRuns, 0);
        QCOMPARE(
            LoadTestProject::fromJSON(json(R"({"testMode":"builtin"})")).modeLabel(), u"Built-in stress"_s);

        const LoadTestRun run = LoadTestRun::fromJSON(
            json(R"({"durationMs":"1500","passed":true,"requestsTotal":"12345","maxRps":"NaN?"})"));
        QCOMPARE(run.durationMs, 1500.0);
        QCOMPARE(run.passed, 1);
        QCOMPARE(run.requestsTotal, 12345);
        QVERIFY(!run.maxRps);
    }

    void archivedFlag_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("archived");
        QTest::newRow("YES") << QByteArray(R"("YES")") << true;
        QTest::newRow("2") << QByteArray("2") << true;
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("no") << QByteArray(R"("no")") << false;
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("null") << QByteArray("null") << false;
    }
    void archivedFlag()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, archived);
        QCOMPARE(LoadTestProject::fromJSON(json(R"({"archived":)" + value + "}")).archived, archived);
        QVERIFY(!LoadTestProject::fromJSON(json("{}")).archived);
    }

    void endpointsOnlyFromArrays()
    {
        QVERIFY(LoadTestConfig::fromJSON(json(R"({"endpoints":{"method":"POST"}})")).endpoints.isEmpty());
        const LoadTestConfig config = LoadTestConfig::fromJSON(json(R"({"endpoints":[{},5]})"));
        QCOMPARE(config.endpoints.size(), 2);
        for (const StressEndpoint &endpoint : config.endpoints) {
            QCOMPARE(endpoint.method, u"GET"_s);
            QCOMPARE(endpoint.path, u"/"_s);
            QCOMPARE(endpoint.body, QString());
            QCOMPARE(endpoint.weight, 1);
        }
        QVERIFY(config.endpoints[0].id != config.endpoints[1].id);
        // Endpoints get new identities each time, so the same reply read twice is not equal.
        const JSONValue reply = json(R"({"id":"c","endpoints":[{"path":"/a"}]})");
        QVERIFY(LoadTestConfig::fromJSON(reply) != LoadTestConfig::fromJSON(reply));
        QCOMPARE(
            LoadTestConfig::fromJSON(json(R"({"id":"c"})")), LoadTestConfig::fromJSON(json(R"({"id":"c"})")));
    }

    void configSummary_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("summary");
        QTest::newRow("three") << QByteArray(
            R"({"endpoints":[{},{},{}],"concurrency":50,"durationSeconds":60,"rampPattern":"linear"})")
                               << u"3 endpoints · 50 connections · 60s · linear"_s;
        QTest::newRow("one") << QByteArray(R"({"endpoints":[{}],"concurrency":1000,"rampPattern":"step"})")
                             << u"1 endpoint · 1,000 connections · 30s · step"_s;
        QTest::newRow("none") << QByteArray("{}") << u"0 endpoints · 10 connections · 30s · linear"_s;
    }
    void configSummary()
    {
        QFETCH(QByteArray, config);
        QFETCH(QString, summary);
        QCOMPARE(LoadTestConfig::fromJSON(json(config)).summary(), summary);
    }

    void runSummaryByKind_data()
    {
        QTest::addColumn<QByteArray>("run");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<bool>("stress");
        QTest::newRow("pytest without tests") << QByteArray(R"({"passed":3})") << u"—"_s << false;
        QTest::newRow("pytest") << QByteArray(R"({"passed":8,"totalTests":10})") << u"8/10"_s << false;
        QTest::newRow("both without config is pytest")
            << QByteArray(R"({"testMode":"both","passed":1,"totalTests":2})") << u"1/2"_s << false;
        QTest::newRow("config in pytest mode is stress")
            << QByteArray(R"({"configId":"c","requestsTotal":12345,"totalTests":9})") << u"12,345 req"_s
            << true;
        QTest::newRow("builtin without requests")
            << QByteArray(R"({"testMode":"builtin"})") << u"—"_s << true;
    }
    void runSummaryByKind()
    {
        QFETCH(QByteArray, run);
        QFETCH(QString, summary);
        QFETCH(bool, stress);
        const LoadTestRun r = LoadTestRun::fromJSON(json(run));
        QCOMPARE(r.summary(), summary);
        QCOMPARE(r.isStress(), stress);
        QCOMPARE(r.kindWord(), stress ? u"Stress"_s : u"pytest"_s);
    }

    void samplesNeedADate_data()
    {
        QTest::addColumn<QByteArray>("sample");
        QTest::addColumn<bool>("built");
        QTest::newRow("no timestamp") << QByteArray(R"({"requestsPerSecond":3})") << false;
        QTest::newRow("word") << QByteArray(R"({"timestamp":"soon"})") << false;
        QTest::newRow("boolean") << QByteArray(R"({"timestamp":true})") << false;
        QTest::newRow("iso") << QByteArray(R"({"timestamp":"2026-01-02T03:04:05.250Z"})") << true;
        QTest::newRow("seconds text") << QByteArray(R"({"timestamp":"1700000000"})") << true;
    }
    void samplesNeedADate()
    {
        QFETCH(QByteArray, sample);
        QFETCH(bool, built);
        QCOMPARE(StressSample::fromJSON(json(sample)).has_value(), built);
    }

    void sampleFieldsAndIdentity()
    {
        const auto ms = StressSample::fromJSON(json(
            R"({"timestamp":1700000000000,"requestsPerSecond":120.5,"latencyP50":"12","latencyP95":40,"latencyP99":90,"errorRate":0.02,"activeConnections":25})"));
        const auto s = StressSample::fromJSON(json(R"({"timestamp":1700000000})"));
        QVERIFY(ms && s);
        QCOMPARE(ms->timestamp, s->timestamp); // milliseconds above 10^10
        QCOMPARE(ms->key(), s->key());
        QCOMPARE(ms->rps, 120.5);
        QCOMPARE(ms->p50, 12.0);
        QCOMPARE(ms->p99, 90.0);
        QCOMPARE(ms->errorRate, 0.02);
        QCOMPARE(ms->connections, 25.0);
        QCOMPARE(s->rps, 0.0);
    }

    void neverRunProjectsSortOldest()
    {
        QList<LoadTestProject> projects { LoadTestProject::fromJSON(json(R"({"id":"never"})")),
            LoadTestProject::fromJSON(json(R"({"id":"old","lastRunAt":"2020-01-01T00:00:00Z"})")),
            LoadTestProject::fromJSON(json(R"({"id":"new","lastRunAt":"2026-01-01T00:00:00Z"})")) };
        std::sort(projects.begin(), projects.end(),
            [](const auto &a, const auto &b) { return a.lastRunSortKey() > b.lastRunSortKey(); });
        QCOMPARE(projects.last().id, u"never"_s);
        std::sort(projects.begin(), projects.end(),
            [](const auto &a, const auto &b) { return a.lastRunSortKey() < b.lastRunSortKey(); });
        QCOMPARE(projects.first().id, u"never"_s);
        QCOMPARE(LoadTestRun::fromJSON(json("{}")).durationSortKey(), 0.0);
    }

    void runDurationText_data()
    {
        QTest::addColumn<QByteArray>("run");
        QTest::addColumn<QString>("text");
        QTest::newRow("450ms") << QByteArray(R"({"status":"completed","durationMs":450})") << u"450ms"_s;
        QTest::newRow("1.5s") << QByteArray(R"({"status":"failed","durationMs":1500})") << u"1.5s"_s;
        QTest::newRow("2m 5s") << QByteArray(R"({"status":"stopped","durationMs":125000})") << u"2m 5s"_s;
        QTest::newRow("2h 5m") << QByteArray(R"({"status":"passed","durationMs":7500000})") << u"2h 5m"_s;
        QTest::newRow("finished without") << QByteArray(R"({"status":"completed"})") << u"—"_s;
        QTest::newRow("active without start")
            << QByteArray(R"({"status":"pending","durationMs":5})") << u"—"_s;
        QTest::newRow("active since start")
            << QByteArray(R"({"status":"running","startedAt":"2026-01-01T00:00:00Z","durationMs":5})")
            << u"12.0s"_s;
    }
    void runDurationText()
    {
        QFETCH(QByteArray, run);
        QFETCH(QString, text);
        const QDateTime now = QDateTime(QDate(2026, 1, 1), QTime(0, 0, 12), Qt::UTC);
        QCOMPARE(LoadTestRun::fromJSON(json(run)).durationText(now), text);
    }

    void enumerationsRoundTrip()
    {
        for (LoadTestMode mode : LoadTestModes::all())
            QCOMPARE(LoadTestModes::fromRawValue(LoadTestModes::rawValue(mode)), mode);
        for (LoadTestSuiteKind kind : LoadTestSuiteKinds::all())
            QCOMPARE(LoadTestSuiteKinds::fromRawValue(LoadTestSuiteKinds::rawValue(kind)), kind);
        QVERIFY(!LoadTestModes::fromRawValue(u"Pytest"_s));
        QVERIFY(!LoadTestSuiteKinds::fromRawValue(u"all"_s));
    }
};

PELORIN_TEST(tst_LoadTestingRecords)
#include "tst_LoadTestingRecords.moc"
