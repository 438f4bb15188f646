#include "JsonFixture.h"
#include "LoadTesting/LoadTestingRecords.h"
#include "Shared/JSONDecoder.h"
#include "Shared/OutsideText.h"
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

// The record `text` decodes to; a record of defaults, with a warning that the comparisons after it
// then explain, when it does not decode.
template<class T> T read(const QByteArray &text)
{
    auto record = JSONDecoder::decode<T>(json(text));
    if (!record) {
        qWarning("not decoded: %s", text.constData());
        return T {};
    }
    return std::move(*record);
}

} // namespace

class tst_LoadTestingRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // As the runner writes them: a scalar in another form reads as its own (a number as text, a flag as
    // a word, an unreadable date as none); a record that isn't an object, an id that names nothing, or a
    // list that isn't one fails the record (and so its reply) rather than showing as nothing.
    void readsTheRunnersFormsNotOtherShapes_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("reads");
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("array") << QByteArray(R"([{"id":"x","name":"n"}])") << false;
        QTest::newRow("text") << QByteArray(R"("project")") << false;
        QTest::newRow("id of true") << QByteArray(R"({"id":true,"status":"running"})") << false;
        QTest::newRow("empty id") << QByteArray(R"({"id":"","status":"running"})") << false;
        QTest::newRow("id of 42") << QByteArray(R"({"id":42,"status":"running"})") << true;
        QTest::newRow("name of 5") << QByteArray(R"({"id":"x","status":"running","name":5,"output":5})")
                                   << true;
        QTest::newRow("count as text")
            << QByteArray(R"({"id":"x","status":"running","totalRuns":"7","passed":"7","concurrency":"7"})")
            << true;
        QTest::newRow("fraction") << QByteArray(
            R"({"id":"x","status":"running","totalRuns":7.9,"passed":7.9,"concurrency":7.9})")
                                  << true;
        QTest::newRow("flag as text")
            << QByteArray(R"({"id":"x","status":"running","archived":"YES","durationMs":"1500"})") << true;
        QTest::newRow("bad date") << QByteArray(
            R"({"id":"x","status":"running","lastRunAt":"soon","startedAt":"soon","updatedAt":"soon"})")
                                  << true;
    }
    void readsTheRunnersFormsNotOtherShapes()
    {
        QFETCH(QByteArray, input);
        QFETCH(bool, reads);
        constexpr auto runner = JSONDecoder::Mode::Runner;
        QCOMPARE(JSONDecoder::decode<LoadTestProject>(json(input), runner).has_value(), reads);
        QCOMPARE(JSONDecoder::decode<LoadTestConfig>(json(input), runner).has_value(), reads);
        QCOMPARE(JSONDecoder::decode<LoadTestRun>(json(input), runner).has_value(), reads);
        QCOMPARE(JSONDecoder::decode<LoadTestProjectsReply>(json(R"({"projects":[)" + input + "]}"), runner)
                     .has_value(),
            reads);
    }

    // What the runner's other forms read as, against their plain forms.
    void lenientFormsReadAsTheirOwn()
    {
        constexpr auto runner = JSONDecoder::Mode::Runner;
        const auto project = JSONDecoder::decode<LoadTestProject>(
            json(R"({"id":42,"name":5,"archived":"YES","totalRuns":"7","lastRunAt":"soon"})"), runner);
        QVERIFY(project);
        QCOMPARE(project->id.wire(), u"42"_s);
        QCOMPARE(project->name, Outside(u"5"_s));
        QVERIFY(project->archived);
        QCOMPARE(project->totalRuns, 7);
        QVERIFY(!project->lastRunAt);
        QCOMPARE(JSONDecoder::decode<LoadTestProject>(json(R"({"totalRuns":7.9})"), runner)->totalRuns, 7);
        QCOMPARE(JSONDecoder::decode<LoadTestProject>(json(R"({"totalRuns":"abc"})"), runner)->totalRuns, 0);
        QVERIFY(!JSONDecoder::decode<LoadTestProject>(json(R"({"archived":"no"})"), runner)->archived);
        const auto run = JSONDecoder::decode<LoadTestRun>(json(R"({"id":"r","durationMs":"1500"})"), runner);
        QVERIFY(run);
        QCOMPARE(run->durationMs, 1500.0);
    }

    void leftOutMembersTakeTheirDefaults()
    {
        const auto project = JSONDecoder::decode<LoadTestProject>(json("{}"));
        QVERIFY(project);
        QVERIFY(project->id.isMade() && isFreshId(project->id.key()) && project->id.wire().isEmpty());
        QCOMPARE(project->name, Outside(u"Untitled"_s));
        QCOMPARE(project->testSuite, u"both"_s);
        QCOMPARE(project->testMode, u"pytest"_s);
        QVERIFY(
            !project->archived && project->envVars.isNull() && !project->lastRunAt && !project->targetUrl);
        QCOMPARE(project->totalRuns, 0);
        // Each read of a record without an id is a row of its own.
        QVERIFY(JSONDecoder::decode<LoadTestProject>(json("{}"))->id != project->id);

        const auto config = JSONDecoder::decode<LoadTestConfig>(json("{}"));
        QVERIFY(config);
        QVERIFY(config->id.isMade());
        QCOMPARE(config->name, Outside(u"Stress config"_s));
        QCOMPARE(config->concurrency, 10);
        QCOMPARE(config->durationSeconds, 30);
        QVERIFY(config->endpoints.isEmpty() && !config->rampSteps && config->headers.isNull());

        // A run without its status is pending; a status of a number is its text.
        constexpr auto runner = JSONDecoder::Mode::Runner;
        QCOMPARE(JSONDecoder::decode<LoadTestRun>(json("{}"), runner)->status, u"pending"_s);
        QCOMPARE(JSONDecoder::decode<LoadTestRun>(json(R"({"id":"r","status":5})"), runner)->status, u"5"_s);
        const auto run = JSONDecoder::decode<LoadTestRun>(json(R"({"status":"running"})"));
        QVERIFY(run);
        QVERIFY(run->id.isMade() && run->isActive());
        QCOMPARE(run->testMode, u"pytest"_s);

        const auto given = JSONDecoder::decode<LoadTestRun>(json(
            R"({"id":"r1","status":"completed","durationMs":1500,"passed":3,"requestsTotal":12345,"startedAt":1700000000})"));
        QVERIFY(given);
        QCOMPARE(given->id.wire(), u"r1"_s);
        QCOMPARE(given->durationMs, 1500.0);
        QCOMPARE(given->passed, 3);
        QCOMPARE(given->requestsTotal, 12345);
        QCOMPARE(given->startedAt, QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC));
        QCOMPARE(JSONDecoder::decode<LoadTestProject>(json(R"({"testMode":"builtin"})"))->modeLabel(),
            u"Built-in stress"_s);
    }

    void endpointsGetRowsOfTheirOwn()
    {
        const auto config = JSONDecoder::decode<LoadTestConfig>(json(R"({"endpoints":[{},{"path":"/a"}]})"));
        QVERIFY(config);
        QCOMPARE(config->endpoints.size(), 2);
        QCOMPARE(config->endpoints[0].method.wire(), u"GET"_s);
        QCOMPARE(config->endpoints[0].path.wire(), u"/"_s);
        QCOMPARE(config->endpoints[0].weight, 1);
        QVERIFY(config->endpoints[0].id != config->endpoints[1].id);
        // Endpoints of another shape are no endpoints, not none: the editor would open the config
        // without them and save what was added over the runner's.
        for (const char *other : { R"({"endpoints":[{},5]})", R"({"endpoints":{"method":"POST"}})" })
            QVERIFY(!JSONDecoder::decode<LoadTestConfig>(json(other), JSONDecoder::Mode::Runner));
    }

    void configSummary_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("summary");
        QTest::newRow("three") << QByteArray(
            R"({"endpoints":[{},{},{}],"concurrency":50,"durationSeconds":60,"rampPattern":"linear"})")
                               << u"3 endpoints · 50 connections · 60s · \u2068linear\u2069"_s;
        QTest::newRow("one") << QByteArray(R"({"endpoints":[{}],"concurrency":1000,"rampPattern":"step"})")
                             << u"1 endpoint · 1,000 connections · 30s · \u2068step\u2069"_s;
        QTest::newRow("none") << QByteArray("{}")
                              << u"0 endpoints · 10 connections · 30s · \u2068linear\u2069"_s;
    }
    void configSummary()
    {
        QFETCH(QByteArray, config);
        QFETCH(QString, summary);
        QCOMPARE(read<LoadTestConfig>(config).summary(), summary);
    }
    // The summary line holds the start of a pattern the runner sent a megabyte of, not the whole.
    void configSummaryBoundsThePattern()
    {
        const QString mega(1 << 20, u'r');
        const QString summary
            = read<LoadTestConfig>(u"{\"rampPattern\":\"%1\"}"_s.arg(mega).toUtf8()).summary();
        QVERIFY(summary.startsWith(u"0 endpoints · 10 connections · 30s · \u2068rrr"_s));
        QVERIFY2(summary.size() <= OutsideText::shownLimit + 64, qPrintable(QString::number(summary.size())));
    }

    // A mode of the runner's own names the project by its bounded start in its cell and header.
    void unknownModeLabelIsBounded()
    {
        const QString mega(1 << 20, u'm');
        const QString label
            = read<LoadTestProject>(u"{\"testMode\":\"%1\"}"_s.arg(mega).toUtf8()).modeLabel();
        QVERIFY(label.startsWith(u"mmm"_s));
        QVERIFY2(label.size() <= OutsideText::shownLimit + 8, qPrintable(QString::number(label.size())));
        QCOMPARE(read<LoadTestProject>(R"({"testMode":"nightly"})").modeLabel(), u"nightly"_s);
    }

    void runSummaryByKind_data()
    {
        QTest::addColumn<QByteArray>("run");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<bool>("stress");
        QTest::newRow("pytest without tests")
            << QByteArray(R"({"status":"completed","passed":3})") << u"—"_s << false;
        QTest::newRow("pytest") << QByteArray(R"({"status":"completed","passed":8,"totalTests":10})")
                                << u"8/10"_s << false;
        QTest::newRow("both without config is pytest")
            << QByteArray(R"({"status":"completed","testMode":"both","passed":1,"totalTests":2})") << u"1/2"_s
            << false;
        QTest::newRow("config in pytest mode is stress")
            << QByteArray(R"({"status":"completed","configId":"c","requestsTotal":12345,"totalTests":9})")
            << u"12,345 req"_s << true;
        QTest::newRow("builtin without requests")
            << QByteArray(R"({"status":"completed","testMode":"builtin"})") << u"—"_s << true;
    }
    void runSummaryByKind()
    {
        QFETCH(QByteArray, run);
        QFETCH(QString, summary);
        QFETCH(bool, stress);
        const LoadTestRun r = read<LoadTestRun>(run);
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
        // As the runner writes it too, where the other members may come as text.
        for (const JSONDecoder::Mode mode : { JSONDecoder::Mode::Strict, JSONDecoder::Mode::Runner })
            QCOMPARE(JSONDecoder::decode<StressSample>(json(sample), mode).has_value(), built);
    }

    void sampleFieldsAndIdentity()
    {
        const auto ms = JSONDecoder::decode<StressSample>(json(
            R"({"timestamp":1700000000000,"requestsPerSecond":120.5,"latencyP50":12,"latencyP95":40,"latencyP99":90,"errorRate":0.02,"activeConnections":25})"));
        const auto s = JSONDecoder::decode<StressSample>(json(R"({"timestamp":1700000000})"));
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
        QList<LoadTestProject> projects { read<LoadTestProject>(R"({"id":"never"})"),
            read<LoadTestProject>(R"({"id":"old","lastRunAt":"2020-01-01T00:00:00Z"})"),
            read<LoadTestProject>(R"({"id":"new","lastRunAt":"2026-01-01T00:00:00Z"})") };
        std::sort(projects.begin(), projects.end(),
            [](const auto &a, const auto &b) { return a.lastRunSortKey() > b.lastRunSortKey(); });
        QCOMPARE(projects.last().id.key(), u"never"_s);
        std::sort(projects.begin(), projects.end(),
            [](const auto &a, const auto &b) { return a.lastRunSortKey() < b.lastRunSortKey(); });
        QCOMPARE(projects.first().id.key(), u"never"_s);
        QCOMPARE(read<LoadTestRun>(R"({"status":"pending"})").durationSortKey(), 0.0);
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
        QCOMPARE(read<LoadTestRun>(run).durationText(now), text);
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
