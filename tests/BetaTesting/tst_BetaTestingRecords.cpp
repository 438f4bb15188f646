#include "BetaTesting/BetaTestRecord.h"
#include "BetaTesting/BetaTestingRecords.h"
#include "JsonFixture.h"
#include "TestRegistry.h"

#include <QRegularExpression>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::json;

namespace {

bool isFreshId(const QString &id)
{
    static const QRegularExpression uuid(u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s);
    return uuid.match(id).hasMatch();
}

const QDateTime now(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

} // namespace

class tst_BetaTestingRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptyObjectsGiveDefaults()
    {
        const BetaProject a = BetaProject::fromJSON(json("{}"));
        const BetaProject b = BetaProject::fromJSON(json("{}"));
        QVERIFY(isFreshId(a.id) && a.id != b.id);
        QCOMPARE(a.name, u"Untitled"_s);
        QCOMPARE(a.url, QString());
        QCOMPARE(a.totalRuns, 0);
        QVERIFY(!a.scheduleEnabled && a.notifyOnCritical);
        QVERIFY(!a.hasSlackWebhook && !a.hasGithubToken && !a.hasCredentials && !a.hasWebhookSecret);
        QVERIFY(a.includePatterns.isEmpty() && a.envVars.isEmpty());

        const BetaProject text = BetaProject::fromJSON(json(R"("webapp")"));
        QCOMPARE(text.raw, json(R"("webapp")")); // kept also when no object

        const BetaRun run = BetaRun::fromJSON(json("{}"));
        QVERIFY(isFreshId(run.id));
        QCOMPARE(run.status, u"pending"_s);

        const BetaFinding finding = BetaFinding::fromJSON(json("[]"));
        QVERIFY(isFreshId(finding.id));
        QCOMPARE(finding.severity, u"info"_s);
        QCOMPARE(finding.category, u"functional"_s);
        QCOMPARE(finding.title, u"Finding"_s);
        QCOMPARE(finding.workflowStatus, u"open"_s);
        QVERIFY(
            finding.confirmed == 0 && finding.upvotes == 0 && !finding.isRegression && !finding.slaBreached);
        QVERIFY(!finding.discoveredAt && !finding.githubIssueNumber && finding.labels.isEmpty());

        const BetaComment comment = BetaComment::fromJSON(json("{}"));
        QVERIFY(isFreshId(comment.id));
        QCOMPARE(comment.userName, u"Someone"_s);

        const BetaTest test = BetaTest::fromJSON(json("{}"));
        QCOMPARE(test.id, QString()); // unsaved, not a fresh UUID
        QCOMPARE(test.name, u"Test"_s);
        QVERIFY(
            test.testEdgeCases && test.testAccessibility && test.testPerformance && test.notifyOnCritical);
        QVERIFY(!test.scheduleEnabled);
        QCOMPARE(BetaTest::fromJSON(json(R"({"name":""})")).name, QString());
    }

    void flagsCountsAndPresence_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("notify");
        QTest::addColumn<qint64>("runs");
        QTest::addColumn<bool>("slack");
        QTest::newRow("false, text runs")
            << QByteArray(R"({"notifyOnCritical":false,"totalRuns":"12"})") << false << qint64(12) << false;
        QTest::newRow("zero, fraction")
            << QByteArray(R"({"notifyOnCritical":0,"totalRuns":12.9})") << false << qint64(12) << false;
        QTest::newRow("other text, not a number")
            << QByteArray(R"({"notifyOnCritical":"nope","totalRuns":"many","slackWebhook":""})") << false
            << qint64(0) << false;
        QTest::newRow("capital yes, too large")
            << QByteArray(R"({"notifyOnCritical":"YES","totalRuns":1e30,"slackWebhook":"https:\/\/h"})")
            << true << qint64(0) << true;
        QTest::newRow("2.5, number secret")
            << QByteArray(R"({"notifyOnCritical":2.5,"slackWebhook":7})") << true << qint64(0) << true;
        QTest::newRow("null, boolean secret")
            << QByteArray(R"({"notifyOnCritical":null,"slackWebhook":false})") << true << qint64(0) << true;
        QTest::newRow("array") << QByteArray(R"({"notifyOnCritical":[]})") << true << qint64(0) << false;
    }
    void flagsCountsAndPresence()
    {
        QFETCH(QByteArray, value);
        const BetaProject p = BetaProject::fromJSON(json(value));
        QTEST(p.notifyOnCritical, "notify");
        QTEST(p.totalRuns, "runs");
        QTEST(p.hasSlackWebhook, "slack");
    }

    void envVarsKeepTextForms()
    {
        const BetaProject p
            = BetaProject::fromJSON(json(R"({"envVars":{"A":"x","B":3,"C":true,"D":{"n":1},"E":null}})"));
        QCOMPARE(p.envVars,
            (QMap<QString, QString> { { u"A"_s, u"x"_s }, { u"B"_s, u"3"_s }, { u"C"_s, u"true"_s } }));
        QVERIFY(BetaProject::fromJSON(json(R"({"envVars":["A"]})")).envVars.isEmpty());
    }

    void datesReadSecondsMillisecondsAndIso()
    {
        const QDateTime expected = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC);
        for (const QByteArray &value :
            { QByteArray("1767225600"), QByteArray("1767225600000"), QByteArray(R"("1767225600")"),
                QByteArray(R"("2026-01-01T00:00:00Z")"), QByteArray(R"("2026-01-01T00:00:00.000Z")") })
            QCOMPARE(BetaProject::fromJSON(json(R"({"createdAt":)" + value + "}")).createdAt, expected);
        QVERIFY(!BetaProject::fromJSON(json(R"({"createdAt":"soon"})")).createdAt);
    }

    void authLabels_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("label");
        QTest::newRow("no credentials") << QByteArray(R"({"authType":"sso"})") << u"None"_s;
        QTest::newRow("no method") << QByteArray(R"({"credentialKey":"k"})") << u"Username & password"_s;
        QTest::newRow("sso") << QByteArray(R"({"credentialKey":"k","authType":"sso"})") << u"SSO provider"_s;
        QTest::newRow("storage") << QByteArray(R"({"credentialKey":"k","authType":"storage_state"})")
                                 << u"Playwright storage state"_s;
        QTest::newRow("capitals") << QByteArray(R"({"credentialKey":"k","authType":"SSO"})") << u"Password"_s;
        QTest::newRow("empty") << QByteArray(R"({"credentialKey":"k","authType":""})") << u"Password"_s;
    }
    void authLabels()
    {
        QFETCH(QByteArray, value);
        QTEST(BetaProject::fromJSON(json(value)).authLabel(), "label");
    }

    void webappsDifferingOnlyInRawAreUnequal()
    {
        const BetaProject a = BetaProject::fromJSON(json(R"({"id":"w","extra":1})"));
        const BetaProject b = BetaProject::fromJSON(json(R"({"id":"w","extra":2})"));
        QVERIFY(a != b);
        QVERIFY(qHash(a) != qHash(b));
        QCOMPARE(a, BetaProject::fromJSON(json(R"({"id":"w","extra":1})")));
    }

    void runFieldsAndConfig()
    {
        QCOMPARE(BetaRun::fromJSON(json(R"({"phase":"Crawling"})")).phaseDetail, u"Crawling"_s);
        QCOMPARE(BetaRun::fromJSON(json(R"({"phase":"a","phaseDetail":"b"})")).phaseDetail, u"b"_s);
        QCOMPARE(BetaRun::fromJSON(json(R"({"config":{"liveViewMode":"cdp"}})")).liveViewMode, u"cdp"_s);
        QVERIFY(!BetaRun::fromJSON(json(R"({"config":"liveViewMode cdp"})")).liveViewMode);
    }

    void applyProgressMergesOnlyWhatItGives()
    {
        BetaRun run
            = BetaRun::fromJSON(json(R"({"id":"r","status":"running","findingsCount":4,"branch":"main"})"));
        run.applyProgress(json(R"({"findingsCount":null,"phase":"Testing forms","pagesVisited":"7"})"), now);
        QCOMPARE(run.findingsCount, 4);
        QCOMPARE(run.phaseDetail, u"Testing forms"_s);
        QCOMPARE(run.pagesVisited, 7);
        QVERIFY(!run.completedAt);
        run.applyProgress(json(R"({"status":"running","error":"slow"})"), now);
        QVERIFY(!run.completedAt);
        run.applyProgress(json(R"({"status":"completed","highCount":2})"), now);
        QCOMPARE(run.completedAt, now);
        QCOMPARE(run.error, u"slow"_s); // kept without a new one
        run.applyProgress(
            json(R"({"status":"completed","branch":"other","projectId":"x"})"), now.addSecs(60));
        QCOMPARE(run.completedAt, now); // never moved
        QCOMPARE(run.branch, u"main"_s);
        QCOMPARE(run.projectId, QString());

        BetaRun stopped = BetaRun::fromJSON(json(R"({"status":"stopped"})"));
        stopped.applyProgress(json("[]"), now); // no object: only the end is filled
        QCOMPARE(stopped.completedAt, now);
        BetaRun capital = BetaRun::fromJSON(json(R"({"status":"running"})"));
        capital.applyProgress(json(R"({"status":"Completed"})"), now);
        QVERIFY(!capital.completedAt);
    }

    void durationAndWorstSeverity()
    {
        BetaRun run = BetaRun::fromJSON(json(R"({"durationMs":1500,"startedAt":"2026-03-01T11:00:00Z"})"));
        run.completedAt = now;
        QCOMPARE(run.effectiveDurationMs(now), 1500.0);
        run.durationMs.reset();
        QCOMPARE(run.effectiveDurationMs(now), 3600000.0);
        run.completedAt.reset();
        run.startedAt = now.addSecs(-10);
        QCOMPARE(run.effectiveDurationMs(now), 10000.0);
        QCOMPARE(BetaRun().effectiveDurationMs(now), 0.0);

        QCOMPARE(
            BetaRun::fromJSON(json(R"({"criticalCount":0,"highCount":2,"mediumCount":5})")).worstSeverity(),
            u"high"_s);
        QVERIFY(!BetaRun::fromJSON(json(R"({"criticalCount":-1})")).worstSeverity());
    }

    void findingEntriesAndEquality()
    {
        const BetaFinding f = BetaFinding::fromJSON(json(R"({"id":"f","networkErrors":[{"url":"/a"},"x"],)"
                                                         R"("axeViolations":[{"id":"color","nodes":"3"}]})"));
        QCOMPARE(f.networkErrors.size(), 2);
        QCOMPARE(f.networkErrors[0], (BetaNetworkError { u"GET"_s, u"/a"_s, 0 }));
        QCOMPARE(f.networkErrors[1], BetaNetworkError {});
        QCOMPARE(f.axeViolations.value(0).nodes, 3);
        QCOMPARE(f.axeViolations.value(0).impact, QString());
        QVERIFY(BetaFinding::fromJSON(json(R"({"networkErrors":{"url":"/a"}})")).networkErrors.isEmpty());

        const BetaFinding a = BetaFinding::fromJSON(json(R"({"id":"f","severity":"high","labels":["ui"]})"));
        BetaFinding b
            = BetaFinding::fromJSON(json(R"({"id":"f","severity":"low","description":"d","labels":["ui"]})"));
        QCOMPARE(a, b);
        QCOMPARE(qHash(a), qHash(b));
        b.labels = { u"api"_s };
        QVERIFY(a != b);
        QCOMPARE(qHash(a), qHash(b));
    }

    void findingDerivedTexts_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("label");
        QTest::newRow("words") << u"broken_link"_s << u"Broken Link"_s;
        QTest::newRow("js") << u"js_error"_s << u"JS Error"_s;
        QTest::newRow("double underscore") << u"api__security"_s << u"API Security"_s;
        QTest::newRow("csrf") << u"csrf"_s << u"CSRF"_s;
        QTest::newRow("upper piece") << u"UI_glitch"_s << u"Ui Glitch"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void findingDerivedTexts()
    {
        QFETCH(QString, category);
        BetaFinding f;
        f.category = category;
        QTEST(f.categoryLabel(), "label");
    }

    void findingPathsAndAges()
    {
        const auto path = [](const char *url) {
            BetaFinding f;
            f.url = QString::fromUtf8(url);
            return f.path();
        };
        QCOMPARE(path("https://shop.example.com"), u"/"_s);
        QCOMPARE(path("https://shop.example.com/cart?id=3"), u"/cart"_s);
        QCOMPARE(path("https://shop.example.com/my%20cart"), u"/my%20cart"_s);
        QCOMPARE(path(""), u"/"_s);
        QCOMPARE(path("/relative/page"), u"/relative/page"_s);
        QCOMPARE(path("http://[::1"), u"/"_s); // does not parse

        BetaFinding f;
        QCOMPARE(f.ageDays(now), 0);
        f.discoveredAt = now.addSecs(-3600);
        QCOMPARE(f.ageDays(now), 0);
        f.discoveredAt = now.addSecs(-30 * 3600);
        QCOMPARE(f.ageDays(now), 1);
        f.discoveredAt = QDateTime(QDate(-4000, 1, 1), QTime(0, 0), Qt::UTC); // absurd, but no crash
        QVERIFY(f.ageDays(now) > 0);

        QStringList order { u"other"_s, u"info"_s, u"Critical"_s, u"low"_s, u"critical"_s, u"medium"_s,
            u"high"_s };
        std::stable_sort(order.begin(), order.end(), [](const QString &a, const QString &b) {
            BetaFinding x, y;
            x.severity = a;
            y.severity = b;
            return x.severityRank() < y.severityRank();
        });
        QCOMPARE(order,
            (QStringList {
                u"critical"_s, u"high"_s, u"medium"_s, u"low"_s, u"info"_s, u"other"_s, u"Critical"_s }));
    }

    void testReadingAndBody()
    {
        const BetaTest read = BetaTest::fromJSON(
            json(R"({"testPerformance":"false",)"
                 R"("viewports":[{"width":390,"height":844,"name":"phone","isMobile":true},{"width":10}]})"));
        QVERIFY(!read.testPerformance);
        QCOMPARE(read.viewports.size(), 1);

        BetaTest test = BetaTest::fromJSON(json(R"({"id":"t","webappId":"w","totalRuns":3})"));
        test.name = u" \tCheckout\t "_s;
        test.testScenarios = { u"Buy"_s, QString(), u"  "_s };
        test.maxPages.reset();
        const JSONValue body = test.json();
        QCOMPARE(body["name"], JSONValue(u"Checkout"_s));
        QCOMPARE(body["testScenarios"], JSONValue::strings({ u"Buy"_s, u"  "_s }));
        QVERIFY(body.contains(u"maxPages") && body["maxPages"].isNull());
        QVERIFY(body.contains(u"viewports") && body["viewports"].isNull());
        for (const char *absent : { "id", "webappId", "createdAt", "lastRunAt", "totalRuns" })
            QVERIFY2(!body.contains(QString::fromLatin1(absent)), absent);

        test.name = u"Checkout\n"_s;
        test.viewports = read.viewports;
        test.viewports.append(TestingViewport { u"desktop"_s, 1280, 720, false });
        const JSONValue second = test.json();
        QCOMPARE(second["name"], JSONValue(u"Checkout\n"_s));
        QCOMPARE(second["viewports"].at(0)["hasTouch"], JSONValue(true));
        QVERIFY(!second["viewports"].at(1).contains(u"isMobile"));

        const BetaTest blank = BetaTest::blank(u"w/1"_s);
        QCOMPARE(blank.webappId, u"w/1"_s);
        QCOMPARE(blank.name, QString());
        QVERIFY(blank.id.isEmpty());
        QCOMPARE(blank.json()["maxPages"], JSONValue(20));
        QCOMPARE(blank.json()["maxInteractions"], JSONValue(50));
        QVERIFY(blank.json()["viewports"].isNull());
    }

    void workflowColours()
    {
        QCOMPARE(BetaWorkflow::statuses().size(), 6);
        QCOMPARE(BetaWorkflow::color(u"fixed"_s), NamedColor::Green);
        QCOMPARE(BetaWorkflow::color(u"verified"_s), NamedColor::Teal);
        QCOMPARE(BetaWorkflow::color(u"in-progress"_s), NamedColor::Blue);
        QCOMPARE(BetaWorkflow::color(u"duplicate"_s), NamedColor::Secondary);
        for (const QString &orange : { u"open"_s, QString(), u"Fixed"_s })
            QCOMPARE(BetaWorkflow::color(orange), NamedColor::Orange);
    }
};

PELORIN_TEST(tst_BetaTestingRecords)
#include "tst_BetaTestingRecords.moc"
