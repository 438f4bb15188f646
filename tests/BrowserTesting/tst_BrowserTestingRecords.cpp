#include "BrowserTesting/BrowserTestingRecords.h"
#include "Runner/RunnerClient.h"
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

// A record as a page reads it; a test fails with words when it doesn't decode.
template<class T> std::optional<T> read(const char *json)
{
    auto record = JSONDecoder::decode<T>(parsed(json), JSONDecoder::Mode::Runner);
    if (!record)
        return std::nullopt;
    return std::move(*record);
}

} // namespace

class tst_BrowserTestingRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every reply a page reads, with each shape that must not show as the runner's records: a list
    // that is missing, no list or of things that aren't records, an id that is no id.
    void repliesOfTheWrongShapeDontDecode_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QByteArray>("json");
        const auto row = [](const char *reply, const char *name, QByteArray json) {
            QTest::addRow("%s: %s", reply, name) << QString::fromLatin1(reply) << json;
        };
        for (const char *reply : { "projects", "runs", "suites", "results" }) {
            const QByteArray key = QByteArray("{\"") + reply + "\":";
            row(reply, "empty object", "{}");
            row(reply, "wrong items", key + R"([1,"two",null]})");
            row(reply, "list as object", key + R"({"id":"x","status":"running"}})");
            row(reply, "a bare string", "\"list\"");
        }
        row("projects", "id of true", R"({"projects":[{"id":true,"isPinned":false,"archived":false}]})");
        row("projects", "empty id", R"({"projects":[{"id":"","isPinned":false,"archived":false}]})");
        row("run", "no run", R"({"id":"r","status":"running"})");
        row("suites", "scenarios as object",
            R"({"suites":[{"id":"s","isActive":true,"scenarios":{"a":1}}]})");
        row("suites", "a scenario not a record",
            R"({"suites":[{"id":"s","isActive":true,"scenarios":[7]}]})");
        row("suites", "a step not a record",
            R"({"suites":[{"id":"s","isActive":true,"scenarios":[{"id":"c","steps":[3]}]}]})");
        row("active", "ids as text", R"({"activeRunIds":"r1"})");
        row("active", "no ids", R"({})");
        row("scaffold", "no files", R"({"warnings":[]})");
        row("scaffold", "files as object", R"({"files":{"a":1}})");
    }
    void repliesOfTheWrongShapeDontDecode()
    {
        QFETCH(QString, reply);
        QFETCH(QByteArray, json);
        const JSONValue value = JSONValue::parse(json).value();
        const auto fails = [&]<class T>(std::type_identity<T>) {
            return !JSONDecoder::decode<T>(value, JSONDecoder::Mode::Runner).has_value();
        };
        bool failed = false;
        if (reply == u"projects")
            failed = fails(std::type_identity<BrowserProjectsReply>());
        else if (reply == u"runs")
            failed = fails(std::type_identity<BrowserRunsReply>());
        else if (reply == u"run")
            failed = fails(std::type_identity<BrowserRunReply>());
        else if (reply == u"suites")
            failed = fails(std::type_identity<BrowserSuitesReply>());
        else if (reply == u"results")
            failed = fails(std::type_identity<BrowserResultsReply>());
        else if (reply == u"active")
            failed = fails(std::type_identity<BrowserActiveRunsReply>());
        else
            failed = fails(std::type_identity<BrowserScaffoldReply>());
        QVERIFY2(failed, json.constData());
    }

    // An empty object is a project of every default, with a fresh id of ours each time it is read.
    void anEmptyObjectTakesEveryDefault()
    {
        const auto p = read<BrowserTestProject>("{}");
        QVERIFY(p);
        QCOMPARE(p->name, Outside(u"Untitled"_s));
        QCOMPARE(p->mode, u"built-in"_s);
        QVERIFY(p->appUrl.isEmpty());
        QVERIFY(p->enabledRunners.isEmpty());
        QCOMPARE(p->runners(), (QList { BrowserRunnerKind::ClaudeCode, BrowserRunnerKind::Playwright }));
        QVERIFY(p->envVars.isNull());
        QVERIFY(!p->isPinned && !p->archived);
        QVERIFY(p->id.isMade());
        QVERIFY(p->id.wire().isEmpty()); // never sent
        QCOMPARE(p->id.key().size(), 36);
        QCOMPARE(p->id.key(), p->id.key().toUpper());
        QVERIFY(read<BrowserTestProject>("{}")->id.key() != p->id.key());

        const auto run = read<BrowserTestRun>("{}");
        QVERIFY(run);
        QCOMPARE(run->status, u"pending"_s);
        QCOMPARE(run->runner, u"playwright"_s);
        QCOMPARE(run->testKind, u"smoke-test"_s);
        const auto suite = read<BrowserTestSuite>("{}");
        QVERIFY(suite);
        QCOMPARE(suite->name, Outside(u"Suite"_s));
        QCOMPARE(suite->version, 1);
        QVERIFY(suite->isActive);
        QCOMPARE(read<BrowserTestResult>("{}")->status, u"skipped"_s);
        // A list of such records reads as rows; a list of other things does not (above).
        const auto projects = JSONDecoder::decode<BrowserProjectsReply>(
            parsed(R"({"projects":[{},{"id":"p2"}]})"), JSONDecoder::Mode::Runner);
        QVERIFY(projects);
        QCOMPARE(projects->items.size(), 2);
    }

    void scalarsReadAsTheRunnerWritesThem_data()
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
            << QByteArray(R"({"id":"p","isPinned":2,"isActive":[],"version":"abc"})") << u"p"_s << true
            << true << qint64(1);
        QTest::newRow("no, text false") << QByteArray(R"({"id":"p","isPinned":"no","isActive":"false"})")
                                        << u"p"_s << false << false << qint64(1);
        QTest::newRow("zero, text no") << QByteArray(R"({"id":"p","isPinned":0,"isActive":"no"})") << u"p"_s
                                       << false << false << qint64(1);
        QTest::newRow("null, number 0") << QByteArray(R"({"id":"p","isPinned":null,"isActive":0})") << u"p"_s
                                        << false << false << qint64(1);
    }
    void scalarsReadAsTheRunnerWritesThem()
    {
        QFETCH(QByteArray, json);
        const auto p = read<BrowserTestProject>(json.constData());
        QVERIFY(p);
        QTEST(p->id.wire(), "id");
        QTEST(p->isPinned, "pinned");
        const auto s = read<BrowserTestSuite>(json.constData());
        QVERIFY(s);
        QTEST(s->isActive, "suiteActive");
        QTEST(s->version, "version");
    }

    // Members of the runner's other forms read as their values, never failing the list.
    void membersOfOtherFormsReadAsTheirValues()
    {
        const auto p = read<BrowserTestProject>(R"({"id":"p","name":3,"archived":"no"})");
        QVERIFY(p);
        QCOMPARE(p->name, Outside(u"3"_s));
        QVERIFY(!p->archived);
        const auto runs = JSONDecoder::decode<BrowserRunsReply>(parsed(R"({"runs":[
            {"id":5,"status":5,"totalTests":"10","passedTests":"7","startedAt":"last tuesday"},
            {"id":"r2","status":false}]})"),
            JSONDecoder::Mode::Runner);
        QVERIFY(runs);
        QCOMPARE(runs->items.size(), 2);
        const BrowserTestRun &run = runs->items[0];
        QCOMPARE(run.id.wire(), u"5"_s);
        QCOMPARE(run.status, u"5"_s);
        QCOMPARE(run.totalTests, 10);
        QCOMPARE(run.resultLabel(), u"7/10"_s);
        QVERIFY(!run.startedAt);
        QCOMPARE(runs->items[1].status, u"false"_s);
        const auto active = JSONDecoder::decode<BrowserActiveRunsReply>(
            parsed(R"({"activeRunIds":[1,"r2"]})"), JSONDecoder::Mode::Runner);
        QVERIFY(active);
        QCOMPARE(active->items, (QList { Outside(u"1"_s), Outside(u"r2"_s) }));
        const auto result = read<BrowserTestResult>(R"({"id":"t","testName":"Login"})");
        QVERIFY(result);
        QCOMPARE(result->status, u"skipped"_s);
    }

    // What the runner may leave out takes its default; an element without an id gets a key of ours
    // that no request may name.
    void leftOutMembersTakeTheirDefaults()
    {
        const auto p = read<BrowserTestProject>(R"({"isPinned":false,"archived":true})");
        QVERIFY(p);
        QCOMPARE(p->name, Outside(u"Untitled"_s));
        QCOMPARE(p->mode, u"built-in"_s);
        QVERIFY(p->appUrl.isEmpty());
        QCOMPARE(p->runners(), (QList { BrowserRunnerKind::ClaudeCode, BrowserRunnerKind::Playwright }));
        QVERIFY(p->envVars.isNull());
        QVERIFY(!p->isPinned && p->archived);
        QVERIFY(p->id.isMade());
        QVERIFY(p->id.wire().isEmpty());
        QCOMPARE(p->id.key().size(), 36);
        QCOMPARE(p->updatedSortKey(), browserDistantPast());

        const auto run = read<BrowserTestRun>(R"({"id":"r1","status":"running"})");
        QVERIFY(run);
        QCOMPARE(run->id.wire(), u"r1"_s);
        QCOMPARE(run->runner, u"playwright"_s);
        QCOMPARE(run->testKind, u"smoke-test"_s);
        QVERIFY(!run->totalTests && !run->exitCode && !run->startedAt);
        const auto suite = read<BrowserTestSuite>(R"({"id":null,"isActive":false})");
        QVERIFY(suite);
        QVERIFY(suite->id.isMade());
        QCOMPARE(suite->name, Outside(u"Suite"_s));
        QCOMPARE(suite->version, 1);
        QVERIFY(!suite->isActive);
        const auto result = read<BrowserTestResult>(R"({"status":"passed"})");
        QVERIFY(result);
        QCOMPARE(result->testName, Outside(u"Test"_s));
        QVERIFY(result->id.isMade());
    }

    // A run read for its id must name it.
    void aRunReadForAnIdMustNameIt()
    {
        const JSONValue other = parsed(R"({"run":{"id":"r2","status":"running"}})");
        QVERIFY(!RunnerClient::decode<BrowserRunReply>(other, u"r1"_s));
        QVERIFY(RunnerClient::decode<BrowserRunReply>(other, u"r2"_s));
        const JSONValue unnamed = parsed(R"({"run":{"status":"running"}})");
        QVERIFY(!RunnerClient::decode<BrowserRunReply>(unnamed, u"r1"_s));
        const JSONValue suite = parsed(R"({"suite":{"id":"s9","isActive":true}})");
        QVERIFY(!RunnerClient::decode<BrowserSuiteReply>(suite, u"s1"_s));
    }

    void datesReadSecondsMillisecondsAndISOText()
    {
        const auto date = [](const char *json) {
            return read<BrowserTestProject>(json).value_or(BrowserTestProject()).createdAt;
        };
        const auto seconds = date(R"({"createdAt":1700000000,"isPinned":false,"archived":false})");
        QVERIFY(seconds);
        QCOMPARE(date(R"({"createdAt":1700000000000,"isPinned":false,"archived":false})"), seconds);
        QCOMPARE(date(R"({"createdAt":"2023-11-14T22:13:20Z","isPinned":false,"archived":false})"), seconds);
        QCOMPARE(
            date(R"({"createdAt":"2023-11-14T22:13:20.000Z","isPinned":false,"archived":false})"), seconds);
        QCOMPARE(date(R"({"createdAt":"1700000000"})"), seconds);
        QVERIFY(!date(R"({"createdAt":"last tuesday"})"));
        // The sort key falls back from updatedAt to createdAt.
        const auto created
            = read<BrowserTestProject>(R"({"createdAt":1700000000,"isPinned":false,"archived":false})");
        QVERIFY(created);
        QCOMPARE(created->updatedSortKey(), *seconds);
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
    }
    void runnersKeepKnownNamesOnly()
    {
        QFETCH(QByteArray, json);
        const JSONValue project = JSONValue::object({ { u"enabledRunners"_s, JSONValue::parse(json).value() },
            { u"isPinned"_s, false }, { u"archived"_s, false } });
        const auto decoded = JSONDecoder::decode<BrowserTestProject>(project, JSONDecoder::Mode::Runner);
        QVERIFY(decoded);
        QTEST(decoded->runners(), "runners");
    }

    void scenariosKeepTheirRawValue()
    {
        const auto suite = read<BrowserTestSuite>(
            R"({"id":"s","isActive":true,"scenarios":[{},{"id":"s1","name":"Login","steps":[{"selector":"button.go"},{}],"extra":{"k":1}}]})");
        QVERIFY(suite);
        QCOMPARE(suite->scenarios.size(), 2);
        const BrowserTestScenario &bare = suite->scenarios[0];
        QCOMPARE(bare.name, Outside(u"Scenario"_s));
        QCOMPARE(bare.route, Outside(u"/"_s));
        QCOMPARE(bare.priority, u"medium"_s);
        QVERIFY(bare.steps.isEmpty());
        QVERIFY(bare.id.isMade());
        QCOMPARE(bare.raw, JSONValue::emptyObject()); // written back as it came: no id of ours
        const BrowserTestScenario &login = suite->scenarios[1];
        QCOMPARE(login.steps.size(), 2);
        QCOMPARE(login.steps[0].action, Outside(u"step"_s));
        QCOMPARE(login.steps[0].selector, Outside(u"button.go"_s));
        QCOMPARE(login.raw["extra"]["k"].intValue(), 1); // unmodelled members survive
    }

    void resultLabelShowsPassedOverTotal_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("label");
        QTest::newRow("no tests") << QByteArray(R"({"status":"running"})") << u"—"_s;
        QTest::newRow("zero tests") << QByteArray(R"({"status":"running","totalTests":0,"passedTests":0})")
                                    << u"—"_s;
        QTest::newRow("passes absent") << QByteArray(R"({"status":"running","totalTests":10})") << u"0/10"_s;
        QTest::newRow("not clamped") << QByteArray(R"({"status":"running","totalTests":10,"passedTests":12})")
                                     << u"12/10"_s;
        QTest::newRow("seven of ten") << QByteArray(R"({"totalTests":"10","passedTests":7})") << u"7/10"_s;
    }
    void resultLabelShowsPassedOverTotal()
    {
        QFETCH(QByteArray, json);
        const auto run
            = JSONDecoder::decode<BrowserTestRun>(JSONValue::parse(json).value(), JSONDecoder::Mode::Runner);
        QVERIFY(run);
        QTEST(run->resultLabel(), "label");
    }

    void progressMergesOnlyWhatItCarries()
    {
        const QDateTime first = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
        const QDateTime later = first.addSecs(60);
        BrowserTestRun run = read<BrowserTestRun>(R"({"id":"r","status":"running","output":"x"})").value();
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
        QCOMPARE(run.output.wire(), u"x"_s);
        // A non-object payload only completes a finished run without a time.
        BrowserTestRun done = read<BrowserTestRun>(R"({"status":"timed_out"})").value();
        done.apply(JSONValue(3), later);
        QCOMPARE(done.completedAt, later);
        BrowserTestRun capital = read<BrowserTestRun>(R"({"status":"Completed"})").value();
        capital.apply(JSONValue(), later);
        QVERIFY(capital.isActive()); // words compare exactly
        QVERIFY(!capital.completedAt);
    }

    void labelsOfKnownAndUnknownWords()
    {
        QCOMPARE(BrowserLabels::testKind(Outside(u"visual-check"_s)), u"Visual Check"_s);
        QCOMPARE(BrowserLabels::testKind(Outside(u"accessibility-audit"_s)), u"Accessibility Audit"_s);
        QCOMPARE(BrowserLabels::testKind(Outside(u"CUSTOM-flow"_s)), u"Custom Flow"_s);
        QCOMPARE(BrowserLabels::runner(Outside(u"selenium"_s)), u"selenium"_s);
        QCOMPARE(BrowserLabels::runner(Outside(u"claude-code"_s)), u"Claude Code"_s);
        QCOMPARE(BrowserLabels::mode(Outside(u"hybrid"_s)), u"hybrid"_s);
        BrowserTestRun run;
        run.testKind = Outside(u"full-regression"_s);
        QCOMPARE(run.kindLabel(), u"Full Regression"_s);
        run.suiteId = Outside(u"s"_s);
        QCOMPARE(run.kindLabel(), u"Suite"_s);
        QCOMPARE(browserProjectMode(u"Project"_s), std::nullopt);
        QCOMPARE(browserTestKind(u"smoke-test"_s), BrowserTestKind::Smoke);
        // A word of the runner's own, a megabyte long: the cell or label shows its bounded start.
        const Outside word(QString(1 << 20, u'k'));
        for (const QString &shown :
            { BrowserLabels::testKind(word), BrowserLabels::runner(word), BrowserLabels::mode(word) })
            QVERIFY2(
                shown.startsWith(u"kkk", Qt::CaseInsensitive) && shown.size() <= OutsideText::rowLimit + 1,
                qPrintable(QString::number(shown.size())));
    }

    void equalityTakesEveryField()
    {
        const char *json
            = R"({"id":"p","name":"A","updatedAt":1700000000,"isPinned":false,"archived":false})";
        BrowserTestProject a = read<BrowserTestProject>(json).value_or(BrowserTestProject());
        BrowserTestProject b = read<BrowserTestProject>(json).value_or(BrowserTestProject());
        QVERIFY(a.updatedAt);
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        b.updatedAt = b.updatedAt->addSecs(1);
        QVERIFY(a != b);
        QVERIFY(qHash(a) != qHash(b));
    }
};

PELORIN_TEST(tst_BrowserTestingRecords)
#include "tst_BrowserTestingRecords.moc"
