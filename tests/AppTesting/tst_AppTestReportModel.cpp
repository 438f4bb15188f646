/*
 * Drives the report model against a fake runner whose replies are registered under "METHOD path"
 * keys, and checks the state it ends in after each load, export or share. A request with no
 * registered reply is answered 404, so leaving a key out is how a test makes one part fail.
 * Replies can be swapped between loads of one model, which shows what a failed reload keeps from
 * the load before. The static functions for grade, priority rows and CSV are tested on decoded
 * records without a runner. Saved files and copied text go through callbacks that the harness
 * supplies, so the tests read real bytes back from a temporary directory.
 */
#include "AppTesting/AppTestReportModel.h"
#include "AppTestingFixture.h"
#include "JsonFixture.h"
#include "TestRegistry.h"
#include "TestingKit/TestingFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::json;

namespace {

// The keys hold the path as it goes over the wire, percent-encoding included: a project "p/1" has
// to be registered as "p%2F1" or the request misses it and gets a 404.
const QString runKey = u"GET /api/app-testing/runs/r1"_s;
const QString resultsKey = u"GET /api/app-testing/runs/r1/results"_s;
const QString runnerDown = u"The runner isn't responding. It may be restarting; try again in a moment."_s;

// Holds a model together with the places its callbacks write to. The callbacks capture this, so a
// Report must stay where it was built. The model is declared last and is therefore destroyed
// first, while the directory, path and list its callbacks use still exist.
struct Report
{
    QTemporaryDir dir;
    // Stays unset until a save has been given a path, and a cancelled save leaves the earlier path
    // in place.
    std::optional<QString> savedTo;
    // Read at the moment of each save, so a test can switch it between two exports of the same
    // report.
    bool cancelSave = false;
    QStringList copied;
    std::unique_ptr<AppTestReportModel> model;

    // The default id matches runKey and resultsKey. Another id needs its own replies registered.
    Report(Test::AppTestingFixture &f, const QString &runId = u"r1"_s)
    {
        AppTestFiles files;
        // Stands in for the file dialog only: the chooser answers with a path in the temporary
        // directory under the suggested name, and TestingDownload::save still handles the bytes
        // and the outcome.
        files.save = [this](const QByteArray &data, const QString &name) {
            return TestingDownload::save(nullptr, data, name,
                [this](QWidget *, const QString &suggested, const QStringList &) -> std::optional<QString> {
                    // Returns before savedTo is touched, so a cancelled save can't look like one
                    // that chose a path.
                    if (cancelSave)
                        return std::nullopt;
                    savedTo = dir.filePath(suggested);
                    return savedTo;
                });
        };
        files.copyText = [this](const QString &text) { copied.append(text); };
        model = std::make_unique<AppTestReportModel>(WFRunnerLink { f.model->supervisor(), f.model->auth() },
            f.clock, runId, std::nullopt, std::move(files));
    }
    // Splits the two in the tests: "report->" reaches the model, "report." reaches the harness, as
    // in report->exportCSV() followed by report.written().
    AppTestReportModel *operator->() { return model.get(); }
    // Reads the file back from disk. One that can't be opened gives the marker text, so a save
    // that never happened can't compare equal to an export that came out empty.
    QByteArray written() const
    {
        QFile file(savedTo.value_or(QString()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(nothing)");
    }
};

// Goes through the JSON decoding rather than setting fields, so a test can leave a field out and
// cover how the gap is handled, such as a result without a duration.
AppTestResult result(const QByteArray &object)
{
    return Test::decoded<AppTestResult>(json(object));
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot of the same name
// ending in _data. A test that needs the runner makes its own fixture and declares it before the
// Report, so the fixture outlives the model that uses its supervisor, auth and clock.
class tst_AppTestReportModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadReadsTheRunItsResultsThenTheTrend()
    {
        Test::AppTestingFixture f;
        // The trend's address is built from the projectId in this reply, so the run has to be read
        // before the trend can be asked for. The slash in "p/1" shows that the id is escaped into
        // a single path segment.
        f.reply(runKey,
            R"({"run":{"scenarioName":"S","id":"r1","status":"passed","projectId":"p/1","scenariosTotal":10,"scenariosPassed":9}})");
        f.reply(resultsKey,
            R"({"results":[{"id":"1","scenarioName":"S1","status":"passed"},{"id":"2","scenarioName":"S2","status":"skipped"},
            {"id":"3","scenarioName":"S3","status":"Passed"}]})");
        f.reply(u"GET /api/app-testing/analytics/sparklines/p%2F1"_s,
            R"({"sparkline":[{"passRate":0.75},{"passRate":1},{"passRate":0.5}]})");
        f.makeReady();
        Report report(f);
        QCoro::waitFor(report->load());
        QCOMPARE(report->loadState(), LoadState::loaded());
        // 9 of 10 passed is 90 percent, which is an A.
        QCOMPARE(AppTestReportModel::grade(*report->run()), u"A"_s);
        QCOMPARE(report->results().size(), 3);
        QCOMPARE(report->failures().size(), 2); // "skipped" and "Passed" are not "passed"
        // The rates keep the order of the reply; nothing sorts them.
        QCOMPARE(report->sparkline(), (QList<double> { 0.75, 1.0, 0.5 }));
        QCOMPARE(report->subtitle(), u"r1"_s);
        QVERIFY(!report->coverage()); // only on request
    }

    // A reply the report can't stand on fails its part of the load, named, and keeps what was shown
    // of it; the other part is taken: a run or results of the wrong shape, or a run that counts
    // finished scenarios without any results.
    void repliesOfTheWrongShapeFailTheLoad_data()
    {
        QTest::addColumn<QByteArray>("run");
        QTest::addColumn<QByteArray>("results");
        QTest::addColumn<QString>("message");
        // The first load's run counts 1 scenario and a good second run counts 2, so 1 means the
        // old run was kept and 2 that the new one was taken.
        QTest::addColumn<int>("total");
        // The first load shows 1 result. A row expecting 1 wants it kept; 0 or 2 is the size of
        // the newly taken list.
        QTest::addColumn<int>("shownResults");
        const QByteArray run
            = R"({"run":{"scenarioName":"S","id":"r1","status":"passed","scenariosTotal":2,"scenariosPassed":2}})";
        const QString unreadable = u"The runner's reply couldn't be read."_s;
        const QString results = u"Couldn't load: its results.\n"_s;
        // The empty list is taken here although the run still shown counts a scenario: the check
        // for missing results goes by the run of the same load, and that one failed.
        QTest::newRow("run not a record") << QByteArray("[1]") << QByteArray(R"({"results":[]})")
                                          << u"Couldn't load: the run.\n"_s + unreadable << 1 << 0;
        // A list around an otherwise valid run is refused rather than unwrapped, while the two
        // results beside it are still taken.
        QTest::newRow("run as a list")
            << QByteArray(R"({"run":[{"scenarioName":"S","id":"r1","status":"passed"}]})")
            << QByteArray(
                   R"({"results":[{"id":"1","scenarioName":"A","status":"passed"},{"id":"2","scenarioName":"B","status":"passed"}]})")
            << u"Couldn't load: the run.\n"_s + unreadable << 1 << 2;
        QTest::newRow("results not a list")
            << run << QByteArray(R"({"results":{"a":1}})") << results + unreadable << 2 << 1;
        // The list is well formed, but this run counts 2 scenarios, so an empty one is treated as
        // a failed part with a message of its own and the earlier result stays.
        QTest::newRow("no results of a run that counts them")
            << run << QByteArray(R"({"results":[]})")
            << results + u"The runner didn't return the run's results."_s << 2 << 1;
    }
    void repliesOfTheWrongShapeFailTheLoad()
    {
        QFETCH(QByteArray, run);
        QFETCH(QByteArray, results);
        QFETCH(QString, message);
        QFETCH(int, total);
        QFETCH(int, shownResults);
        Test::AppTestingFixture f;
        f.reply(runKey,
            R"({"run":{"scenarioName":"S","id":"r1","status":"passed","scenariosTotal":1,"scenariosPassed":1}})");
        f.reply(resultsKey, R"({"results":[{"id":"1","scenarioName":"S1","status":"passed"}]})");
        f.makeReady();
        // One model makes both loads. With a fresh one there would be no earlier report to keep.
        Report report(f);
        QCoro::waitFor(report->load());
        QCOMPARE(report->loadState(), LoadState::loaded());
        f.reply(runKey, run);
        f.reply(resultsKey, results);
        QCoro::waitFor(report->load());
        QCOMPARE(report->loadState(), LoadState::failed(Outside(message).shown()));
        // The run is dereferenced without a check because the first load left one, and a failed
        // part doesn't clear it.
        QCOMPARE(report->run()->scenariosTotal, total);
        QCOMPARE(report->results().size(), shownResults);
    }

    void aFailedLoadFailsTheStateAndKeepsAShownReport()
    {
        Test::AppTestingFixture f;
        // Only the results are registered, so the run's request is answered 404 and its "Not
        // Found" becomes the second line of the message.
        f.reply(resultsKey, R"({"results":[]})");
        f.makeReady();
        Report report(f);
        QCoro::waitFor(report->load()); // the run answers 404
        QCOMPARE(report->loadState(),
            LoadState::failed(OutsideText::lines(
                { ShownText::ours(u"Couldn't load: the run."_s), Outside(u"Not Found"_s).shown() })));
        // No run had been read before, so there is none to fall back on.
        QVERIFY(!report->run());
        f.reply(runKey, R"({"run":{"scenarioName":"S","id":"r1","status":"passed"}})");
        QCoro::waitFor(report->load());
        QCOMPARE(report->run()->status, u"passed"_s);
        // With the runner closed both requests fail for the same reason. The message names both
        // parts in one line and gives the reason once.
        f.runner.close();
        QCoro::waitFor(report->load());
        QCOMPARE(report->loadState(),
            LoadState::failed(
                OutsideText::lines({ ShownText::ours(u"Couldn't load: the run and its results."_s),
                    ShownText::ours(runnerDown) })));
        QCOMPARE(report->run()->status, u"passed"_s);
    }

    void resultsThatAreNotJSONFailTheLoad()
    {
        Test::AppTestingFixture f;
        f.reply(runKey, R"({"run":{"scenarioName":"S","id":"r1","status":"passed","scenariosTotal":2}})");
        f.reply(resultsKey, R"({"results":[{"id":"1","scenarioName":"S1","status":"passed"}]})");
        f.makeReady();
        Report report(f);
        QCoro::waitFor(report->load());
        QCOMPARE(report->results().size(), 1);
        // A body that doesn't parse gives the same line as JSON of the wrong shape, so the user
        // sees one wording for both.
        f.reply(resultsKey, "<html>Bad Gateway</html>");
        QCoro::waitFor(report->load());
        QCOMPARE(report->loadState(),
            LoadState::failed(OutsideText::lines({ ShownText::ours(u"Couldn't load: its results."_s),
                ShownText::ours(u"The runner's reply couldn't be read."_s) })));
        QCOMPARE(report->results().size(), 1); // what was shown stays
    }

    // A trend that fails, or comes of the wrong shape, keeps the trend shown and fails the state over
    // the report; a project the runner has no trend for (404) shows none, and a refused session
    // leaves the telling to the sign-in.
    void aFailedTrendKeepsTheShownOneAndSaysSo_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("trend");
        QTest::addColumn<QString>("message"); // empty: the load stays loaded
        // The first load shows 2 rates, so a failing row expects those 2 to remain, while a row
        // that reads the new trend expects the number of usable rates in it.
        QTest::addColumn<int>("values");
        QTest::newRow("500") << 500 << QByteArray(R"({"error":"trend down"})") << u"trend down"_s << 2;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>Bad Gateway</html>")
                                  << u"The runner's reply couldn't be read."_s << 2;
        QTest::newRow("not an object")
            << 200 << QByteArray(R"("walk")") << u"The runner's reply couldn't be read."_s << 2;
        // Items that aren't objects make the whole trend unreadable, unlike an object that merely
        // lacks its rate, which is skipped below.
        QTest::newRow("a sparkline of the wrong items")
            << 200 << QByteArray(R"({"sparkline":[1,"two",null]})")
            << u"The runner's reply couldn't be read."_s << 2;
        // A rate as text is the runner's number: the trend reads.
        QTest::newRow("a rate of text")
            << 200 << QByteArray(R"({"sparkline":[{"passRate":"0.5"}]})") << QString() << 1;
        // A run without its rate is left out, not drawn as one that failed.
        QTest::newRow("a run without its rate")
            << 200 << QByteArray(R"({"sparkline":[{"passRate":0.5},{"runId":"r2"},{"passRate":1}]})")
            << QString() << 2;
        QTest::newRow("a sparkline that isn't a list")
            << 200 << QByteArray(R"({"sparkline":"no"})") << u"The runner's reply couldn't be read."_s << 2;
        // The one error status that clears the trend: the runner has answered that there is none,
        // so the 2 rates shown before would be wrong to keep.
        QTest::newRow("no trend for the project")
            << 404 << QByteArray(R"({"error":"Not Found"})") << QString() << 0;
        // A reply without its list is unreadable, never a project without a trend.
        QTest::newRow("none in the reply")
            << 200 << QByteArray("{}") << u"The runner's reply couldn't be read."_s << 2;
        // The state stays loaded and the 2 rates stay, so a refused session isn't reported a
        // second time by the report.
        QTest::newRow("refused session")
            << 401 << QByteArray(R"({"error":"Unauthorized"})") << QString() << 2;
    }
    void aFailedTrendKeepsTheShownOneAndSaysSo()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, trend);
        QFETCH(QString, message);
        QFETCH(int, values);
        const QString trendKey = u"GET /api/app-testing/analytics/sparklines/p1"_s;
        Test::AppTestingFixture f;
        // The run gives no scenariosTotal, so the empty results list counts as loaded and the
        // final state depends on the trend alone.
        f.reply(runKey, R"({"run":{"scenarioName":"S","id":"r1","projectId":"p1","status":"passed"}})");
        f.reply(resultsKey, R"({"results":[]})");
        f.reply(trendKey, R"({"sparkline":[{"passRate":0.5},{"passRate":1}]})");
        f.makeReady();
        Report report(f);
        QCoro::waitFor(report->load());
        QCOMPARE(report->sparkline().size(), 2);
        f.reply(trendKey, trend, status);
        QCoro::waitFor(report->load());
        // A failed trend shows its reason by itself, without the "Couldn't load:" line that the
        // run and the results get.
        QCOMPARE(report->loadState(),
            message.isEmpty() ? LoadState::loaded() : LoadState::failed(Outside(message).shown()));
        QCOMPARE(report->sparkline().size(), values);
        QCOMPARE(report->run()->projectId, u"p1"_s);
    }

    // Two loads overlap and their replies arrive in the reverse order. The late reply of the older
    // load must be dropped, or it would put stale data over the newer run.
    void theNewestStartedLoadWins()
    {
        Test::AppTestingFixture f;
        // Requests for this key wait in the fake runner until release() answers them by index.
        f.held.insert(runKey);
        f.reply(resultsKey, R"({"results":[]})");
        f.makeReady();
        Report report(f);
        QCoro::Task<> older = report->load();
        // The second load may start only once the first request is held. This fixes the indexes: 0
        // is the older request and 1 the newer.
        QTRY_COMPARE(f.runner.heldCount(), 1);
        QCoro::Task<> newer = report->load();
        QTRY_COMPARE(f.runner.heldCount(), 2);
        QVERIFY(f.runner.release(
            1, Test::FakeResponse::json(R"({"run":{"scenarioName":"S","id":"r1","status":"new"}})")));
        QCoro::waitFor(std::move(newer));
        QVERIFY(f.runner.release(
            0, Test::FakeResponse::json(R"({"run":{"scenarioName":"S","id":"r1","status":"old"}})")));
        // The older load has to run to its end before the status is compared, or the test would
        // pass without its reply ever being handled.
        QCoro::waitFor(std::move(older));
        QCOMPARE(report->run()->status, u"new"_s);
    }

    void gradeFollowsTheCounts_data()
    {
        QTest::addColumn<int>("passed");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("grade");
        QTest::newRow("9 of 10") << 9 << 10 << u"A"_s;
        QTest::newRow("59 of 100") << 59 << 100 << u"F"_s;
        // A total of zero or less gives a dash in place of a letter, so the count of passed
        // scenarios is never divided by it.
        QTest::newRow("no scenarios") << 3 << 0 << u"\u2014"_s;
        QTest::newRow("negative total") << 3 << -2 << u"\u2014"_s;
    }

    void gradeFollowsTheCounts()
    {
        QFETCH(int, passed);
        QFETCH(int, total);
        QFETCH(QString, grade);
        AppTestRun run;
        run.scenariosPassed = passed;
        run.scenariosTotal = total;
        QCOMPARE(AppTestReportModel::grade(run), grade);
    }

    // Results are matched to the run's planned scenarios by name to find their priority. A row
    // holds the priority, the number passed and the number of results.
    void priorityRowsFollowThePlannedScenarios()
    {
        // "Dup" is planned twice, and the first entry decides: both of its results count as high.
        // "Critical" and "p0" aren't known priorities, as the match is exact in case.
        const AppTestRun run = Test::decoded<AppTestRun>(json(R"({"status":"passed","scenarios":[
            {"name":"Dup","priority":"high"},{"name":"Dup","priority":"low"},
            {"name":"Cap","priority":"Critical"},{"name":"Crit","priority":"critical"},{"name":"Odd","priority":"p0"}]})"));
        const QList<AppTestResult> results { result(R"({"scenarioName":"Dup","status":"passed"})"),
            result(R"({"scenarioName":"Dup","status":"failed"})"),
            result(R"({"scenarioName":"Cap","status":"passed"})"),
            result(R"({"scenarioName":"Odd","status":"passed"})"),
            result(R"({"scenarioName":"Crit","status":"passed"})"),
            result(R"({"scenarioName":"Unplanned","status":"skipped"})") };
        using Row = AppTestReportModel::PriorityRow;
        // High is 1 of 2 from the two "Dup" results, and critical is 1 of 1 from "Crit" alone.
        // "Unplanned" has no plan, so it falls to medium, 0 of 1 because it was skipped. "Cap" and
        // "Odd" appear in no row: counting them as medium would have made that 2 of 3.
        QCOMPARE(AppTestReportModel::priorityBreakdown(run, results),
            (QList<Row> { { u"critical"_s, 1, 1 }, { u"high"_s, 1, 2 }, { u"medium"_s, 0, 1 } }));
    }

    // Rows are compared as whole byte strings, which also fixes the line ends: a bare newline
    // between rows and none after the last.
    void resultsCsvByteForByte_data()
    {
        QTest::addColumn<QList<QByteArray>>("results");
        QTest::addColumn<QByteArray>("csv");
        const QByteArray header = "scenario,status,viewport,durationMs,retries,error";
        QTest::newRow("no results: the header alone") << QList<QByteArray> {} << header;
        // Missing fields differ by column. Text cells come out as a quoted empty string, a missing
        // duration as nothing between its commas, and a missing retry count as 0. The line break
        // inside the error stays as it is, held by the quotes.
        QTest::newRow("quotes doubled, empty quoted cells, truncated duration") << QList<
            QByteArray> { "{\"scenarioName\":\"Say \\\"hi\\\"\",\"status\":\"failed\",\"durationMs\":1234.9}",
            R"({"scenarioName":"B","status":"passed","viewport":"mobile","retryCount":2,
                       "errorMessage":"line one\nline, two"})" }
                                                                                << header
                + "\n\"Say \"\"hi\"\"\",failed,\"\",1234,0,\"\"\n\"B\",passed,\"mobile\",,2,\"line "
                  "one\nline, two\"";
        // A spreadsheet would run a cell starting with "=" or "@" as a formula, so a leading
        // apostrophe turns it into text. The duration is cut toward zero, -3.5 to -3, and the
        // status gets quotes only because it contains a comma.
        QTest::newRow("formula cells neutralised, a status with a comma quoted") << QList<QByteArray> {
            "{\"scenarioName\":\"=SUM(A1)\",\"status\":\"a,b\",\"errorMessage\":\"@x\","
            "\"viewport\":\"-1\",\"durationMs\":-3.5}"
        } << header + "\n\"'=SUM(A1)\",\"a,b\",\"-1\",-3,0,\"'@x\"";
    }

    void resultsCsvByteForByte()
    {
        QFETCH(QList<QByteArray>, results);
        QFETCH(QByteArray, csv);
        QList<AppTestResult> decoded;
        for (const QByteArray &object : results)
            decoded.append(result(object));
        QCOMPARE(AppTestReportModel::resultsCSV(decoded), csv);
    }

    void exportsSaveUnderTheRunsNames()
    {
        Test::AppTestingFixture f;
        // The file names below use the first eight characters of this requested id. The reply
        // gives the run another id, "r", which must not reach them.
        const QString id = u"0123456789abcdef-0123-4567-89ab-cdef01234567"_s.left(36);
        f.reply(u"GET /api/app-testing/runs/"_s + id,
            R"({"run":{"scenarioName":"S","id":"r","status":"passed"}})");
        f.reply(u"GET /api/app-testing/runs/"_s + id + u"/results"_s,
            R"({"results":[{"scenarioName":"A","status":"passed"}]})");
        // Inserted directly because this reply is plain text, not JSON. The last three bytes are
        // one UTF-8 character, which shows whether the report is saved byte for byte.
        f.replies.insert(u"GET /api/app-testing/runs/"_s + id + u"/report/markdown"_s,
            Test::FakeResponse::text("# Report\n\xE2\x9C\x93"));
        f.makeReady();
        Report report(f, id);
        QCoro::waitFor(report->load());
        // Writes the results already loaded and is finished when it returns. The Markdown report
        // is fetched from the runner, so that call has to be awaited.
        report->exportCSV();
        QCOMPARE(report.savedTo, std::optional(report.dir.filePath(u"app-test-01234567.csv"_s)));
        QCOMPARE(report.written(), AppTestReportModel::resultsCSV(report->results()));
        QCOMPARE(report->toast().text(), std::optional<QString>(u"CSV saved"_s));
        QCoro::waitFor(report->exportMarkdown());
        QCOMPARE(report.savedTo, std::optional(report.dir.filePath(u"app-test-report-01234567.md"_s)));
        QCOMPARE(report.written(), QByteArray("# Report\n\xE2\x9C\x93"));
        QCOMPARE(report->toast().text(), std::optional<QString>(u"Report saved"_s));
    }

    // No load is made here, which shows that both exports work from the run id alone.
    void exportFailuresShowTheirLineAndAShortIdIsUsedWholeWithoutSlashes()
    {
        Test::AppTestingFixture f;
        f.makeReady();
        Report report(f, u"ab/.."_s);
        QCoro::waitFor(report->exportMarkdown());
        // The slash in the id is escaped, so it can't add a path segment. No reply is registered
        // for this request, and the 404 supplies the error checked next.
        QCOMPARE(f.sent(), QStringList { u"GET /api/app-testing/runs/ab%2F../report/markdown"_s });
        QCOMPARE(report->actionError(), std::optional<QString>(u"Not Found"_s));
        report.cancelSave = true;
        report->exportCSV(); // cancelled: nothing
        QVERIFY(!report->toast().text());
        report.cancelSave = false;
        report->exportCSV(); // a later success keeps the banner
        // The id is shorter than eight characters, so all of it is used, with the slash turned
        // into a dash: "ab/.." becomes "ab-..", and ".csv" follows. A slash left in would point
        // into another directory.
        QCOMPARE(report.savedTo, std::optional(report.dir.filePath(u"app-test-ab-...csv"_s)));
        QCOMPARE(report->actionError(), std::optional<QString>(u"Not Found"_s));
    }

    void shareCopiesTheTokenText_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("copied");
        QTest::addColumn<QString>("error");
        QTest::newRow("text") << QByteArray(R"({"token":"t-1"})") << QStringList { u"t-1"_s } << QString();
        // A token sent as a number is copied as its digits. Null, an object or a missing token
        // counts as none, and then nothing reaches the clipboard callback.
        QTest::newRow("number") << QByteArray(R"({"token":42})") << QStringList { u"42"_s } << QString();
        const QString none = u"The runner didn't return a share token."_s;
        QTest::newRow("missing") << QByteArray("{}") << QStringList {} << none;
        QTest::newRow("null") << QByteArray(R"({"token":null})") << QStringList {} << none;
        QTest::newRow("object") << QByteArray(R"({"token":{}})") << QStringList {} << none;
        QTest::newRow("not an object") << QByteArray(R"(["t"])") << QStringList {} << none;
    }

    void shareCopiesTheTokenText()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, copied);
        QFETCH(QString, error);
        Test::AppTestingFixture f;
        f.reply(u"GET /api/app-testing/runs/r1/report/share-token"_s, reply);
        f.makeReady();
        Report report(f);
        QCoro::waitFor(report->share());
        QCOMPARE(report.copied, copied);
        // Success and failure exclude each other: either the toast shows or the error does, and
        // the other stays empty.
        if (error.isEmpty()) {
            QCOMPARE(report->toast().text(), std::optional<QString>(u"Share token copied (valid 7 days)"_s));
            QVERIFY(!report->actionError());
        } else {
            QCOMPARE(report->actionError(), std::optional(error));
            QVERIFY(!report->toast().text());
        }
    }

    // Coverage has a state apart from the report's own and takes the project id as an argument, so
    // it can be loaded here without any run.
    void coverageLoadsOnRequestAndAFailureCanBeRetried()
    {
        Test::AppTestingFixture f;
        const QString key = u"GET /api/app-testing/analytics/coverage/p1"_s;
        f.reply(key, R"({"error":"nope"})", 500);
        f.makeReady();
        Report report(f);
        QCoro::waitFor(report->loadCoverage(u"p1"_s));
        QCOMPARE(report->coverageState(), LoadState::failed(Outside(u"nope"_s).shown()));
        QVERIFY(!report->coverage());
        // Replacing the reply and calling again is the whole retry: the earlier failure leaves
        // nothing that blocks a second request.
        f.reply(key, R"({"coverage":{"routes":[{"path":"/a"}],"coveragePercent":50}})");
        QCoro::waitFor(report->loadCoverage(u"p1"_s));
        QCOMPARE(report->coverageState(), LoadState::loaded());
        QCOMPARE(report->coverage()->routes.size(), 1);
        // The runner sends a percentage and the model holds a fraction, so 50 becomes 0.5.
        QCOMPARE(report->coverage()->percent, 0.5);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc file named after it has to be included
// below the class; without it the meta-object would be missing at link time.
PELORIN_TEST(tst_AppTestReportModel)
#include "tst_AppTestReportModel.moc"
