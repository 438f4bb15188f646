/*
 * Decodes short JSON texts into the records for webapps, runs, findings, comments and tests, and
 * checks what comes out: defaults, lenient scalars, refused shapes and the labels, ages and
 * durations derived from them. Texts that should decode go through the shared test helper; those
 * that may fail go through a local template that reports only success or failure. Methods that
 * depend on the time are handed one fixed moment, so no result follows the clock. The tests build
 * their own records and need no runner or page.
 */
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

// Accepts a UUID in upper-case hex digits and without braces, which is the form of the ids made
// here for records that came without one.
bool isFreshId(const QString &id)
{
    static const QRegularExpression uuid(u"^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s);
    return uuid.match(id).hasMatch();
}

// Noon on 1 March 2026, UTC. The dates and offsets in the tests below are chosen against it.
const QDateTime now(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// Decodes in Runner mode and keeps only whether it worked, for texts whose failure is the point.
template<class T> bool reads(const QByteArray &text)
{
    return JSONDecoder::decode<T>(json(text), JSONDecoder::Mode::Runner).has_value();
}

} // namespace

class tst_BetaTestingRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each record is read from next to nothing, which pins the value every checked member falls
    // back to.
    void leftOutMembersGiveDefaults()
    {
        const auto a = Test::decoded<BetaProject>("{}");
        // The same text a second time, to show that the id is made afresh for each record and not
        // shared by all that lack one.
        const auto b = Test::decoded<BetaProject>("{}");
        // A webapp without the runner's id shows under an id of ours, which no request names.
        QVERIFY(isFreshId(a.id.key()) && a.id != b.id);
        QVERIFY(a.id.isMade() && a.id.wire().isEmpty());
        QCOMPARE(a.name, Outside(u"Untitled"_s));
        QVERIFY(a.url.isEmpty());
        QCOMPARE(a.totalRuns, 0);
        // The two flags have opposite defaults: alerts on critical findings are on unless turned
        // off, the schedule is off unless turned on.
        QVERIFY(!a.scheduleEnabled && a.notifyOnCritical);
        QVERIFY(!a.hasSlackWebhook && !a.hasGithubToken && !a.hasCredentials && !a.hasWebhookSecret);
        QVERIFY(a.includePatterns.isEmpty() && a.envVars.isEmpty());
        // A given id is passed on as the runner wrote it, where a made one has an empty wire text.
        QCOMPARE(Test::decoded<BetaProject>(R"({"id":"w1"})").id.wire(), u"w1"_s);

        const auto run = Test::decoded<BetaRun>(R"({"status":"running"})");
        QVERIFY(isFreshId(run.id.key()) && run.id.wire().isEmpty());
        QCOMPARE(run.findingsCount, std::nullopt); // unknown: a page shows "—", never 0

        const auto finding = Test::decoded<BetaFinding>("{}");
        QVERIFY(isFreshId(finding.id.key()) && finding.id.isMade());
        QCOMPARE(finding.severity, u"info"_s);
        QCOMPARE(finding.category, u"functional"_s);
        QCOMPARE(finding.title, Outside(u"Finding"_s));
        QCOMPARE(finding.workflowStatus, u"open"_s);
        // A count that is left out is 0 here, unlike a run's number of findings, which stays
        // unknown.
        QVERIFY(
            finding.confirmed == 0 && finding.upvotes == 0 && !finding.isRegression && !finding.slaBreached);
        QVERIFY(!finding.discoveredAt && !finding.githubIssueNumber && finding.labels.isEmpty());

        const auto comment = Test::decoded<BetaComment>("{}");
        QVERIFY(isFreshId(comment.id.key()) && comment.id.isMade());
        QCOMPARE(comment.userName, Outside(u"Someone"_s));

        const auto test = Test::decoded<BetaTest>("{}");
        QCOMPARE(test.id, QString()); // unsaved, not a fresh UUID
        QCOMPARE(test.name, Outside(u"Test"_s));
        QVERIFY(
            test.testEdgeCases && test.testAccessibility && test.testPerformance && test.notifyOnCritical);
        QVERIFY(!test.scheduleEnabled);
        // An empty name is a given one and stays empty; only a missing name becomes "Test".
        QCOMPARE(Test::decoded<BetaTest>(R"({"name":""})").name, Outside(QString()));
    }

    // Scalars read as the runner writes them: numbers and flags as text or of another kind, a
    // number id as its text, a date that is none as no date.
    void scalarsReadAsTheRunnerWritesThem()
    {
        // Puts the members between braces, so each line below shows just the member it is about.
        const auto project
            = [](const char *members) { return Test::decoded<BetaProject>(QByteArray("{") + members + "}"); };
        QCOMPARE(project(R"("id":5)").id.wire(), u"5"_s);
        QCOMPARE(project(R"("totalRuns":"12")").totalRuns, 12);
        // The fraction is cut off, not rounded: 12.9 gives 12. Text that is no number, and a
        // number too large for an int such as 1e30, both give 0.
        QCOMPARE(project(R"("totalRuns":12.9)").totalRuns, 12);
        QCOMPARE(project(R"("totalRuns":"twelve")").totalRuns, 0);
        QCOMPARE(project(R"("totalRuns":1e30)").totalRuns, 0);
        // Any case of "yes" and a number other than 0 turn the flag on; 0 and an unknown word turn
        // it off. A list leaves it on, as leaving the member out does.
        QVERIFY(project(R"("notifyOnCritical":"YES")").notifyOnCritical);
        QVERIFY(project(R"("notifyOnCritical":2.5)").notifyOnCritical);
        QVERIFY(project(R"("notifyOnCritical":[])").notifyOnCritical);
        QVERIFY(!project(R"("notifyOnCritical":0)").notifyOnCritical);
        QVERIFY(!project(R"("notifyOnCritical":"nope")").notifyOnCritical);
        // Only the presence of a webhook is kept: the number 7 counts as one, an empty text
        // doesn't.
        QVERIFY(project(R"("slackWebhook":7)").hasSlackWebhook);
        QVERIFY(!project(R"("slackWebhook":"")").hasSlackWebhook);
        // Three of the five members remain. The object and the null are the two that have no text
        // to give.
        QCOMPARE(project(R"("envVars":{"A":"x","B":3,"C":true,"D":{},"E":null})").envVars.size(), 3);
        QVERIFY(!project(R"("createdAt":"soon")").createdAt);
        // Seconds written as text and milliseconds written as a number name the same moment.
        QCOMPARE(project(R"("createdAt":"1700000000")").createdAt,
            project(R"("createdAt":1700000000000)").createdAt);

        // A run with an id but no status is pending; a status that is a number is kept as its
        // text.
        QCOMPARE(Test::decoded<BetaRun>(R"({"id":"r"})").status, u"pending"_s);
        QCOMPARE(Test::decoded<BetaRun>(R"({"id":"r","status":5})").status, u"5"_s);
        QCOMPARE(Test::decoded<BetaRun>(R"({"status":"running","criticalCount":"2"})").criticalCount, 2);

        const auto finding = Test::decoded<BetaFinding>(
            R"({"id":3,"labels":[1],"confirmed":true,"axeViolations":[{"id":"color","nodes":"3"}]})");
        QCOMPARE(finding.id.wire(), u"3"_s);
        QCOMPARE(BetaTesting::wireTexts(finding.labels), QStringList { u"1"_s });
        // Confirmed is a count, so a plain true reads as 1.
        QCOMPARE(finding.confirmed, 1);
        QCOMPARE(finding.axeViolations.value(0).nodes, 3);
        QCOMPARE(Test::decoded<BetaComment>(R"({"body":5})").body.wire(), u"5"_s);

        QCOMPARE(Test::decoded<BetaTest>(R"({"id":5})").id, u"5"_s);
        // The text "false" is read as a flag; taken as merely present it would turn the check on.
        QVERIFY(!Test::decoded<BetaTest>(R"({"testPerformance":"false"})").testPerformance);
        // A viewport without its height describes none: it is left out, never sent back as 0 high.
        const auto test
            = Test::decoded<BetaTest>(R"({"viewports":[{"width":10,"height":"5"},{"width":10}]})");
        QCOMPARE(test.viewports.size(), 1);
        // The height given as text is read as the number 5.
        QCOMPARE(test.viewports[0].height, 5);
    }

    // A record of the wrong shape fails, and with it the list it is in: nothing of it shows as the
    // runner's, nor as a row an action could name.
    void recordsOfTheWrongShapeFail_data()
    {
        // The kind chooses which record and list types the body is tried against; the body is one
        // record on its own.
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QByteArray>("body");
        const auto row = [](const char *kind, const char *name, const char *body) {
            QTest::newRow(name) << QByteArray(kind) << QByteArray(body);
        };
        row("project", "webapp not an object", R"("webapp")");
        row("project", "webapp id of true", R"({"id":true})");
        // An empty id fails, though a missing one is replaced by a made id: the runner has given
        // an id here, and it names nothing.
        row("project", "webapp empty id", R"({"id":""})");
        row("project", "env vars as a list", R"({"envVars":["A"]})");
        row("run", "run id of true", R"({"id":true,"status":"running"})");
        row("finding", "finding not an object", "[]");
        row("test", "a viewport that is no record", R"({"viewports":[7]})");
        row("test", "viewports as an object", R"({"viewports":{"width":10,"height":5}})");
        row("comment", "comment id of true", R"({"id":true})");
    }
    void recordsOfTheWrongShapeFail()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QByteArray, body);
        // Wraps the body as the only item of a list under the given key, so a failure of the list
        // can come only from that item.
        const auto list = [&body](const char *key) -> QByteArray {
            return "{\"" + QByteArray(key) + "\":[" + body + "]}";
        };
        if (kind == "project") {
            QVERIFY(!reads<BetaProject>(body));
            QVERIFY(!reads<BetaProjectsReply>(list("projects")));
        } else if (kind == "run") {
            QVERIFY(!reads<BetaRun>(body));
            QVERIFY(!reads<BetaRunsReply>(list("runs")));
            // A single run also arrives in a reply of its own, which must fail the same way.
            QVERIFY(!reads<BetaRunReply>("{\"run\":" + body + "}"));
        } else if (kind == "finding") {
            QVERIFY(!reads<BetaFinding>(body));
            QVERIFY(!reads<BetaFindingsReply>(list("findings")));
        } else if (kind == "comment") {
            QVERIFY(!reads<BetaComment>(body));
            QVERIFY(!reads<BetaCommentsReply>(list("comments")));
        } else {
            // Takes each kind not named above; among the rows that is "test".
            QVERIFY(!reads<BetaTest>(body));
            QVERIFY(!reads<BetaTestsReply>(list("tests")));
        }
    }

    // The lists as the pages read them: a list of the wrong items, or no list, is no list.
    void listsDecodeWholeOrNotAtAll()
    {
        // In turn: items that are no records, a missing key, an object in place of the list, a
        // bare list and a bare text. The text itself is the failure message, so the log names the
        // one that was accepted.
        for (const char *bad :
            { R"({"findings":[1,"two",null]})", "{}", R"({"findings":{}})", R"([])", R"("findings")" })
            QVERIFY2(!reads<BetaFindingsReply>(bad), bad);
        // The second text holds one well-formed run under "runs", but not in a list, and it must
        // not be taken for a list of one.
        for (const char *bad : { R"({"runs":[1,"two",null]})", R"({"runs":{"id":"r","status":"running"}})" })
            QVERIFY2(!reads<BetaRunsReply>(bad), bad);
        QCOMPARE(Test::decoded<BetaFindingsReply>(R"({"findings":[{"id":"a"},{"id":"b"}]})").items.size(), 2);
        // An empty list is a good reply, unlike a missing one.
        QVERIFY(Test::decoded<BetaProjectsReply>(R"({"projects":[]})").items.isEmpty());
    }

    void presenceAndCounts()
    {
        const auto p = Test::decoded<BetaProject>(
            R"({"notifyOnCritical":false,"totalRuns":12,"slackWebhook":"https:\/\/h","githubToken":""})");
        QVERIFY(!p.notifyOnCritical);
        QCOMPARE(p.totalRuns, 12);
        QVERIFY(p.hasSlackWebhook && !p.hasGithubToken);
        // Null counts as left out and leaves the flag on; only the false above turns it off.
        QVERIFY(Test::decoded<BetaProject>(R"({"notifyOnCritical":null})").notifyOnCritical);
        QCOMPARE(Test::decoded<BetaProject>(R"({"envVars":{"A":"x"}})").envVars,
            (QMap<QString, Outside> { { u"A"_s, Outside(u"x"_s) } }));
    }

    void datesReadSecondsMillisecondsAndIso()
    {
        // 1767225600 is midnight UTC on 1 January 2026. The same moment is then written as
        // seconds, as milliseconds and as ISO text with and without a fraction, and all four must
        // agree.
        const QDateTime expected = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC);
        for (const QByteArray &value : { QByteArray("1767225600"), QByteArray("1767225600000"),
                 QByteArray(R"("2026-01-01T00:00:00Z")"), QByteArray(R"("2026-01-01T00:00:00.000Z")") })
            QCOMPARE(Test::decoded<BetaProject>(R"({"createdAt":)" + value + "}").createdAt, expected);
        QVERIFY(!Test::decoded<BetaProject>(R"({"createdAt":null})").createdAt);
    }

    void authLabels_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("label");
        // Without a credential key the method isn't looked at, so "sso" still gives "None".
        QTest::newRow("no credentials") << QByteArray(R"({"authType":"sso"})") << u"None"_s;
        // A missing method means username and password, while a method that is given but not known
        // gives plain "Password". The rows "capitals" and "empty" take that second way, as the
        // match is exact.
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
        // QTEST compares with the row's value in the "label" column.
        QTEST(Test::decoded<BetaProject>(value).authLabel(), "label");
    }

    void runFieldsAndConfig()
    {
        // Each run gets a status here, and the member under test is added after it.
        const auto run = [](const char *members) {
            return Test::decoded<BetaRun>(R"({"status":"running",)" + QByteArray(members) + "}");
        };
        QCOMPARE(run(R"("phase":"Crawling")").phaseDetail, Outside(u"Crawling"_s));
        // The detail wins when both are given; the phase stands in for it only when it is missing.
        QCOMPARE(run(R"("phase":"a","phaseDetail":"b")").phaseDetail, Outside(u"b"_s));
        // The mode is lifted out of the nested configuration into a member of the run.
        QCOMPARE(run(R"("config":{"liveViewMode":"cdp"})").liveViewMode, u"cdp"_s);
        QVERIFY(!run(R"("config":{})").liveViewMode);
        // A configuration that is no object holds no mode, and the run still reads.
        QVERIFY(!run(R"("config":"liveViewMode cdp")").liveViewMode);
        QVERIFY(!run(R"("config":[{"liveViewMode":"cdp"}])").liveViewMode);
    }

    void applyProgressMergesOnlyWhatItGives()
    {
        BetaRun run
            = Test::decoded<BetaRun>(R"({"id":"r","status":"running","findingsCount":4,"branch":"main"})");
        // A null leaves the count at 4, the phase lands in the detail, and the "7" is read as a
        // number. The run hasn't ended, so no end time is set.
        run.applyProgress(json(R"({"findingsCount":null,"phase":"Testing forms","pagesVisited":"7"})"), now);
        QCOMPARE(run.findingsCount, 4);
        QCOMPARE(run.phaseDetail, Outside(u"Testing forms"_s));
        QCOMPARE(run.pagesVisited, 7);
        QVERIFY(!run.completedAt);
        // A repeated "running" sets no end either; the error it brings is stored for the later
        // steps.
        run.applyProgress(json(R"({"status":"running","error":"slow"})"), now);
        QVERIFY(!run.completedAt);
        // The first status that ends the run stamps it with the time passed in.
        run.applyProgress(json(R"({"status":"completed","highCount":2})"), now);
        QCOMPARE(run.completedAt, now);
        QCOMPARE(run.error, Outside(u"slow"_s)); // kept without a new one
        // The same end reported a minute later. Besides keeping the first end time, progress must
        // not change which branch or project the run belongs to, even when the event names them.
        run.applyProgress(
            json(R"({"status":"completed","branch":"other","projectId":"x"})"), now.addSecs(60));
        QCOMPARE(run.completedAt, now); // never moved
        QCOMPARE(run.branch, Outside(u"main"_s));
        QCOMPARE(run.projectId, QString());

        // A run read as already ended has no end time yet, and the next progress event supplies it
        // whatever the event holds.
        BetaRun stopped = Test::decoded<BetaRun>(R"({"status":"stopped"})");
        stopped.applyProgress(json("[]"), now); // no object: only the end is filled
        QCOMPARE(stopped.completedAt, now);
        BetaRun capital = Test::decoded<BetaRun>(R"({"status":"running"})");
        // The status word is matched by case, so "Completed" doesn't end the run.
        capital.applyProgress(json(R"({"status":"Completed"})"), now);
        QVERIFY(!capital.completedAt);
    }

    void durationAndWorstSeverity()
    {
        BetaRun run = Test::decoded<BetaRun>(
            R"({"status":"completed","durationMs":1500,"startedAt":"2026-03-01T11:00:00Z"})");
        // Start and end are an hour apart, yet the runner's own 1500 ms wins while it is there.
        run.completedAt = now;
        QCOMPARE(run.effectiveDurationMs(now), 1500.0);
        run.durationMs.reset();
        // From 11:00 to 12:00 is 3,600,000 ms, taken from the two times once the duration is gone.
        QCOMPARE(run.effectiveDurationMs(now), 3600000.0);
        // With no end the time runs up to the moment passed in, here 10 seconds. A run without a
        // start, as in the last check, gives 0.
        run.completedAt.reset();
        run.startedAt = now.addSecs(-10);
        QCOMPARE(run.effectiveDurationMs(now), 10000.0);
        QCOMPARE(BetaRun().effectiveDurationMs(now), 0.0);

        // Goes from critical downwards and stops at the first count above 0: critical has 0, high
        // has 2, so the 5 medium ones aren't reached. A negative count is treated as no finding.
        QCOMPARE(Test::decoded<BetaRun>(
                     R"({"status":"completed","criticalCount":0,"highCount":2,"mediumCount":5})")
                     .worstSeverity(),
            u"high"_s);
        QVERIFY(!Test::decoded<BetaRun>(R"({"status":"completed","criticalCount":-1})").worstSeverity());
    }

    void findingEntriesAndEquality()
    {
        // Every element is an entry, one that is no object of every default; a list that is no list
        // is none.
        const auto f
            = Test::decoded<BetaFinding>(R"({"id":"f","networkErrors":[{"url":"/a"},{"status":{}},"x",7],)"
                                         R"("axeViolations":[{"id":"color","nodes":3},null]})");
        QCOMPARE(f.networkErrors.size(), 4);
        // An object without a method is taken for a GET, and a missing status is 0.
        QCOMPARE(f.networkErrors[0], (BetaNetworkError { Outside(u"GET"_s), Outside(u"/a"_s), 0 }));
        // A status that is itself an object is unreadable, but it spoils neither its entry nor the
        // finding.
        QCOMPARE(f.networkErrors[1], BetaNetworkError {});
        QCOMPARE(f.networkErrors[2], BetaNetworkError {});
        QCOMPARE(f.networkErrors[3], BetaNetworkError {});
        QCOMPARE(f.axeViolations.size(), 2);
        QCOMPARE(f.axeViolations[1], BetaAxeViolation {});
        const auto none = Test::decoded<BetaFinding>(
            R"({"id":"f","networkErrors":{"url":"/a"},"axeViolations":"color"})");
        QVERIFY(none.networkErrors.isEmpty() && none.axeViolations.isEmpty());
        // Seen through the list as well: a bad entry inside a finding doesn't fail the finding,
        // whereas a bad finding fails its list.
        QCOMPARE(Test::decoded<BetaFindingsReply>(R"({"findings":[{"id":"f","networkErrors":["x"]}]})")
                     .items.size(),
            1);
        QCOMPARE(f.axeViolations.value(0).nodes, 3);
        QCOMPARE(f.axeViolations.value(0).impact, QString());

        // These two differ in severity and description and still compare equal; the labels do
        // count, as the change further down shows.
        const auto a = Test::decoded<BetaFinding>(R"({"id":"f","severity":"high","labels":["ui"]})");
        auto b
            = Test::decoded<BetaFinding>(R"({"id":"f","severity":"low","description":"d","labels":["ui"]})");
        QCOMPARE(a, b);
        // Equal findings must have equal hashes, or a hash container would lose them.
        QCOMPARE(qHash(a), qHash(b));
        b.labels = { Outside(u"api"_s) };
        QVERIFY(a != b);
        // The hash leaves the labels out. That is allowed: unequal values may share a hash, at the
        // cost of one more comparison.
        QCOMPARE(qHash(a), qHash(b));
    }

    void findingDerivedTexts_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("label");
        // The category is split at underscores, empty pieces are dropped, and each piece gets one
        // capital with the rest in lower case.
        QTest::newRow("words") << u"broken_link"_s << u"Broken Link"_s;
        // Some short words, here js, api and csrf, are written in capitals throughout. UI isn't
        // among them, so the row "upper piece" comes out as "Ui".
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
        f.category = Outside(category);
        QTEST(f.categoryLabel(), "label");
    }

    void findingPathsAndAges()
    {
        // Reads the path from a finding that has nothing but an address.
        const auto path = [](const char *url) {
            BetaFinding f;
            f.url = Outside(QString::fromUtf8(url));
            return f.path();
        };
        QCOMPARE(path("https://shop.example.com"), u"/"_s);
        // The query is cut off, and in the next line the escape %20 stays escaped. An address with
        // no path, an empty one and one that doesn't parse all give "/".
        QCOMPARE(path("https://shop.example.com/cart?id=3"), u"/cart"_s);
        QCOMPARE(path("https://shop.example.com/my%20cart"), u"/my%20cart"_s);
        QCOMPARE(path(""), u"/"_s);
        QCOMPARE(path("/relative/page"), u"/relative/page"_s);
        QCOMPARE(path("http://[::1"), u"/"_s); // does not parse

        BetaFinding f;
        // Without a date the age is 0.
        QCOMPARE(f.ageDays(now), 0);
        f.discoveredAt = now.addSecs(-3600);
        QCOMPARE(f.ageDays(now), 0);
        // 30 hours is one whole day and 6 hours over, and only whole days count.
        f.discoveredAt = now.addSecs(-30 * 3600);
        QCOMPARE(f.ageDays(now), 1);
        // Roughly 2.2 million days back, or 190 billion seconds, more than 32 bits can hold; the
        // age must still come out positive.
        f.discoveredAt = QDateTime(QDate(-4000, 1, 1), QTime(0, 0), Qt::UTC); // absurd, but no crash
        QVERIFY(f.ageDays(now) > 0);

        // "other" comes before "Critical" on purpose. Neither is a known severity, as the match is
        // by case, so both share the last rank and must keep this order.
        QStringList order { u"other"_s, u"info"_s, u"Critical"_s, u"low"_s, u"critical"_s, u"medium"_s,
            u"high"_s };
        // A stable sort is needed for that: std::sort may swap items of equal rank, and the
        // expected list would then hold only by luck.
        std::stable_sort(order.begin(), order.end(), [](const QString &a, const QString &b) {
            BetaFinding x, y;
            x.severity = Outside(a);
            y.severity = Outside(b);
            return x.severityRank() < y.severityRank();
        });
        QCOMPARE(order,
            (QStringList {
                u"critical"_s, u"high"_s, u"medium"_s, u"low"_s, u"info"_s, u"other"_s, u"Critical"_s }));
    }

    void testReadingAndBody()
    {
        const auto read = Test::decoded<BetaTest>(
            R"({"testPerformance":false,)"
            R"("viewports":[{"width":390,"height":844,"name":"phone","isMobile":true}]})");
        QVERIFY(!read.testPerformance);
        QCOMPARE(read.viewports.size(), 1);

        auto test = Test::decoded<BetaTest>(R"({"id":"t","webappId":"w","totalRuns":3})");
        // The three fields are set to edge cases on purpose: blanks around the name, an unset and
        // a blank scenario, and no page limit.
        test.name = Outside(u" \tCheckout\t "_s);
        test.testScenarios = { Outside(u"Buy"_s), Outside(), Outside(u"  "_s) };
        test.maxPages.reset();
        const JSONValue body = test.json();
        // Spaces and tabs are trimmed from the ends of the name. A line break is not, as
        // "Checkout\n" shows below.
        QCOMPARE(body["name"], JSONValue(u"Checkout"_s));
        // The unset scenario is left out, while the one made of two spaces is sent as it is.
        QCOMPARE(body["testScenarios"], JSONValue::strings({ u"Buy"_s, u"  "_s }));
        // An unset limit and an empty viewport list are sent as null, not left out, so the body
        // still names both members.
        QVERIFY(body.contains(u"maxPages") && body["maxPages"].isNull());
        QVERIFY(body.contains(u"viewports") && body["viewports"].isNull());
        // These are read from the runner but not sent back in the body.
        for (const char *absent : { "id", "webappId", "createdAt", "lastRunAt", "totalRuns" })
            QVERIFY2(!body.contains(QString::fromLatin1(absent)), absent);

        test.name = Outside(u"Checkout\n"_s);
        test.viewports = read.viewports;
        test.viewports.append(TestingViewport { Outside(u"desktop"_s), 1280, 720, false });
        const JSONValue second = test.json();
        QCOMPARE(second["name"], JSONValue(u"Checkout\n"_s));
        // The viewport read above says only that it is mobile; touch is added from that when it is
        // written.
        QCOMPARE(second["viewports"].at(0)["hasTouch"], JSONValue(true));
        // For a desktop viewport the mobile flag is left out instead of being sent as false.
        QVERIFY(!second["viewports"].at(1).contains(u"isMobile"));

        // A new test belongs to its webapp but has no id of its own yet, and its name is empty
        // instead of the "Test" a decoded one falls back to. Its limits begin at 20 pages and 50
        // interactions.
        const BetaTest blank = BetaTest::blank(u"w/1"_s);
        QCOMPARE(blank.webappId, u"w/1"_s);
        QCOMPARE(blank.name, Outside(QString()));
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
        // This status is spelled with a hyphen.
        QCOMPARE(BetaWorkflow::color(u"in-progress"_s), NamedColor::Blue);
        QCOMPARE(BetaWorkflow::color(u"duplicate"_s), NamedColor::Secondary);
        // Orange is the colour of "open" and also of whatever isn't matched: an empty status, or
        // "Fixed" with a capital.
        for (const QString &orange : { u"open"_s, QString(), u"Fixed"_s })
            QCOMPARE(BetaWorkflow::color(orange), NamedColor::Orange);
        // A status of the runner's own is titled from its word: the findings cell shows its start.
        const QString shown = BetaWorkflow::label(QString(1 << 20, u'w'));
        // The title begins with a capital and is cut to the row limit, with room for one character
        // more. On failure the length is printed in place of the text.
        QVERIFY2(shown.startsWith(u"Www") && shown.size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(shown.size())));
    }
};

PELORIN_TEST(tst_BetaTestingRecords)
#include "tst_BetaTestingRecords.moc"
