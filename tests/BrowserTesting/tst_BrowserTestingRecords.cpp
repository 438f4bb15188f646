#include "BrowserTesting/BrowserTestingRecords.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(Pelorin::BrowserRunnerKind)

namespace {

JSONValue parsed(const char *text)
{
    return JSONValue::parse(QByteArray(text)).value();
}

} // namespace

class tst_BrowserTestingRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aProjectOfNothingTakesEveryDefault_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty object") << QByteArray("{}");
        QTest::newRow("array") << QByteArray("[1,2]");
        QTest::newRow("string") << QByteArray("\"project\"");
    }
    void aProjectOfNothingTakesEveryDefault()
    {
        QFETCH(QByteArray, json);
        const JSONValue value = JSONValue::parse(json).value();
        const BrowserTestProject p = BrowserTestProject::fromJSON(value);
        QCOMPARE(p.name, u"Untitled"_s);
        QCOMPARE(p.mode, u"built-in"_s);
        QVERIFY(p.appUrl.isEmpty());
        QVERIFY(p.enabledRunners.isEmpty());
        QCOMPARE(p.runners(), (QList { BrowserRunnerKind::ClaudeCode, BrowserRunnerKind::Playwright }));
        QVERIFY(p.envVars.isNull());
        QVERIFY(!p.isPinned && !p.archived);
        QCOMPARE(p.id.size(), 36);
        QCOMPARE(p.id, p.id.toUpper());
        QVERIFY(BrowserTestProject::fromJSON(value).id != p.id);
        QCOMPARE(p.updatedSortKey(), browserDistantPast());

        const BrowserTestRun run = BrowserTestRun::fromJSON(value);
        QCOMPARE(run.status, u"pending"_s);
        QCOMPARE(run.runner, u"playwright"_s);
        QCOMPARE(run.testKind, u"smoke-test"_s);
        const BrowserTestSuite suite = BrowserTestSuite::fromJSON(value);
        QCOMPARE(suite.name, u"Suite"_s);
        QCOMPARE(suite.version, 1);
        QVERIFY(suite.isActive);
        QCOMPARE(BrowserTestResult::fromJSON(value).status, u"skipped"_s);
    }

    void lenientScalarsFollowTheJSONAccessors_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<bool>("suiteActive");
        QTest::addColumn<qint64>("version");
        QTest::newRow("capital TRUE, text 3") << QByteArray(R"({"id":42,"isPinned":"TRUE","version":"3"})")
                                              << u"42"_s << true << true << qint64(3);
        QTest::newRow("yes, 2.9") << QByteArray(
            R"({"id":4.5,"isPinned":"yes","version":2.9,"isActive":null})")
                                  << u"4.5"_s << true << true << qint64(2);
        QTest::newRow("number 2, array active")
            << QByteArray(R"({"id":true,"isPinned":2,"isActive":[],"version":"abc"})") << u"true"_s << true
            << true << qint64(1);
        QTest::newRow("no, text false") << QByteArray(R"({"id":"p","isPinned":"no","isActive":"false"})")
                                        << u"p"_s << false << false << qint64(1);
        QTest::newRow("zero, text no") << QByteArray(R"({"id":"p","isPinned":0,"isActive":"no"})") << u"p"_s
                                       << false << false << qint64(1);
        QTest::newRow("null, number 0") << QByteArray(R"({"id":"p","isPinned":null,"isActive":0})") << u"p"_s
                                        << false << false << qint64(1);
    }
    void lenientScalarsFollowTheJSONAccessors()
    {
        QFETCH(QByteArray, json);
        const JSONValue value = JSONValue::parse(json).value();
        const BrowserTestProject p = BrowserTestProject::fromJSON(value);
        QTEST(p.id, "id");
        QTEST(p.isPinned, "pinned");
        const BrowserTestSuite s = BrowserTestSuite::fromJSON(value);
        QTEST(s.isActive, "suiteActive");
        QTEST(s.version, "version");
    }

    void datesReadSecondsMillisecondsAndISOText()
    {
        const auto date
            = [](const char *json) { return BrowserTestProject::fromJSON(parsed(json)).createdAt; };
        const auto seconds = date(R"({"createdAt":1700000000})");
        QVERIFY(seconds);
        QCOMPARE(date(R"({"createdAt":1700000000000})"), seconds);
        QCOMPARE(date(R"({"createdAt":"2023-11-14T22:13:20Z"})"), seconds);
        QCOMPARE(date(R"({"createdAt":"2023-11-14T22:13:20.000Z"})"), seconds);
        QVERIFY(!date(R"({"createdAt":"last tuesday"})"));
        // The sort key falls back from updatedAt to createdAt.
        QCOMPARE(
            BrowserTestProject::fromJSON(parsed(R"({"createdAt":1700000000})")).updatedSortKey(), *seconds);
    }

    void runnersKeepKnownNamesOnly_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QList<BrowserRunnerKind>>("runners");
        const auto both = QList { BrowserRunnerKind::ClaudeCode, BrowserRunnerKind::Playwright };
        QTest::newRow("playwright and unknown")
            << QByteArray(R"(["playwright","selenium"])") << QList { BrowserRunnerKind::Playwright };
        QTest::newRow("only unknown") << QByteArray(R"(["selenium","Playwright"])") << both;
        QTest::newRow("twice") << QByteArray(R"(["playwright","playwright"])")
                               << QList { BrowserRunnerKind::Playwright, BrowserRunnerKind::Playwright };
        QTest::newRow("not an array") << QByteArray(R"("playwright")") << both;
    }
    void runnersKeepKnownNamesOnly()
    {
        QFETCH(QByteArray, json);
        const JSONValue project
            = JSONValue::object({ { u"enabledRunners"_s, JSONValue::parse(json).value() } });
        QTEST(BrowserTestProject::fromJSON(project).runners(), "runners");
    }

    void scenariosKeepTheirRawValue()
    {
        QVERIFY(BrowserTestSuite::fromJSON(parsed(R"({"scenarios":{"a":1}})")).scenarios.isEmpty());
        QVERIFY(BrowserTestSuite::fromJSON(parsed(R"({"scenarios":"x"})")).scenarios.isEmpty());
        const BrowserTestSuite suite = BrowserTestSuite::fromJSON(parsed(
            R"({"scenarios":[7,{"id":"s1","name":"Login","steps":[{"selector":"button.go"},3],"extra":{"k":1}}]})"));
        QCOMPARE(suite.scenarios.size(), 2);
        const BrowserTestScenario &odd = suite.scenarios[0];
        QCOMPARE(odd.name, u"Scenario"_s);
        QCOMPARE(odd.route, u"/"_s);
        QCOMPARE(odd.priority, u"medium"_s);
        QVERIFY(odd.steps.isEmpty());
        QCOMPARE(odd.raw, JSONValue(7));
        const BrowserTestScenario &login = suite.scenarios[1];
        QCOMPARE(login.steps.size(), 2);
        QCOMPARE(login.steps[0].action, u"step"_s);
        QCOMPARE(login.steps[0].selector, u"button.go"_s);
        QCOMPARE(login.raw["extra"]["k"].intValue(), 1); // unmodelled members survive
    }

    void resultLabelShowsPassedOverTotal_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("label");
        QTest::newRow("no tests") << QByteArray("{}") << u"—"_s;
        QTest::newRow("zero tests") << QByteArray(R"({"totalTests":0,"passedTests":0})") << u"—"_s;
        QTest::newRow("passes absent") << QByteArray(R"({"totalTests":10})") << u"0/10"_s;
        QTest::newRow("not clamped") << QByteArray(R"({"totalTests":10,"passedTests":12})") << u"12/10"_s;
        QTest::newRow("seven of ten") << QByteArray(R"({"totalTests":"10","passedTests":7})") << u"7/10"_s;
    }
    void resultLabelShowsPassedOverTotal()
    {
        QFETCH(QByteArray, json);
        QTEST(BrowserTestRun::fromJSON(JSONValue::parse(json).value()).resultLabel(), "label");
    }

    void progressMergesOnlyWhatItCarries()
    {
        const QDateTime first = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
        const QDateTime later = first.addSecs(60);
        BrowserTestRun run
            = BrowserTestRun::fromJSON(parsed(R"({"id":"r","status":"running","output":"x"})"));
        run.apply(parsed(R"({"totalTests":5,"passedTests":"many"})"), first);
        QCOMPARE(run.status, u"running"_s); // no status: kept
        QCOMPARE(run.totalTests, 5);
        QVERIFY(!run.passedTests); // unreadable: kept absent
        QVERIFY(!run.completedAt);
        run.apply(parsed(R"({"status":"running","passedTests":2,"durationMs":1500.5})"), first);
        QCOMPARE(run.passedTests, 2);
        QCOMPARE(run.durationMs, 1500.5);
        run.apply(parsed(R"({"status":"completed","passedTests":null})"), first);
        QCOMPARE(run.passedTests, 2);
        QCOMPARE(run.completedAt, first);
        run.apply(parsed(R"({"status":"failed"})"), later);
        QCOMPARE(run.status, u"failed"_s);
        QCOMPARE(run.completedAt, first); // never moved
        QCOMPARE(run.output, u"x"_s);
        // A non-object payload only completes a finished run without a time.
        BrowserTestRun done = BrowserTestRun::fromJSON(parsed(R"({"status":"timed_out"})"));
        done.apply(JSONValue(3), later);
        QCOMPARE(done.completedAt, later);
        BrowserTestRun capital = BrowserTestRun::fromJSON(parsed(R"({"status":"Completed"})"));
        capital.apply(JSONValue(), later);
        QVERIFY(capital.isActive()); // words compare exactly
        QVERIFY(!capital.completedAt);
    }

    void labelsOfKnownAndUnknownWords()
    {
        QCOMPARE(BrowserLabels::testKind(u"visual-check"_s), u"Visual Check"_s);
        QCOMPARE(BrowserLabels::testKind(u"accessibility-audit"_s), u"Accessibility Audit"_s);
        QCOMPARE(BrowserLabels::testKind(u"CUSTOM-flow"_s), u"Custom Flow"_s);
        QCOMPARE(BrowserLabels::runner(u"selenium"_s), u"selenium"_s);
        QCOMPARE(BrowserLabels::runner(u"claude-code"_s), u"Claude Code"_s);
        QCOMPARE(BrowserLabels::mode(u"hybrid"_s), u"hybrid"_s);
        BrowserTestRun run;
        run.testKind = u"full-regression"_s;
        QCOMPARE(run.kindLabel(), u"Full Regression"_s);
        run.suiteId = u"s"_s;
        QCOMPARE(run.kindLabel(), u"Suite"_s);
        QCOMPARE(browserProjectMode(u"Project"_s), std::nullopt);
        QCOMPARE(browserTestKind(u"smoke-test"_s), BrowserTestKind::Smoke);
    }

    void equalityTakesEveryField()
    {
        const JSONValue json = parsed(R"({"id":"p","name":"A","updatedAt":1700000000})");
        BrowserTestProject a = BrowserTestProject::fromJSON(json);
        BrowserTestProject b = BrowserTestProject::fromJSON(json);
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        b.updatedAt = b.updatedAt->addSecs(1);
        QVERIFY(a != b);
        QVERIFY(qHash(a) != qHash(b));
    }
};

PELORIN_TEST(tst_BrowserTestingRecords)
#include "tst_BrowserTestingRecords.moc"
