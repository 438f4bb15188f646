/*
 * Checks the CSV written for exported runs, whether it is built from selected runs or fetched from
 * the runner. The data-driven tests pass single cells and whole documents to RunsCsv and compare
 * the text that comes back. The last two tests drive the model through RunsFixture: the fake
 * server supplies the runner's reply, saveTo is the path chosen for the file, and proposedNames
 * records the names offered. A fetched export ends later, so those tests wait for the model's
 * message before they read a file, while an export of selected runs has its message at once.
 */
#include "JsonFixture.h"
#include "Runs/RunsCsv.h"
#include "RunsFixture.h"
#include "TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimeZone>

using namespace Pelorin;
using Test::FakeRequest;
using Test::FakeResponse;

namespace {

// A fixed time keeps the expected durations exact: it stands in for a missing start or end of a
// run that is over.
const QDateTime exportNow(QDate(2025, 3, 10), QTime(14, 5, 9), Qt::UTC);

// Times, step counts and the error stay at their defaults, so a test sets only the fields its row
// is about.
WorkflowRun exportRun(const QString &status, const QString &name = QStringLiteral("Flow"))
{
    WorkflowRun run;
    run.id = Outside(QStringLiteral("r"));
    run.workflowId = Outside(QStringLiteral("w"));
    run.workflowName = Outside(name);
    run.status = Outside(status);
    return run;
}

// A file that can't be opened gives a marker instead of nothing, so a missing file can't pass for
// an empty one in a comparison.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The model asks the same server for runs and workflows too, so the export requests are picked out
// by path, in the order they came.
QList<FakeRequest> exportRequests(const Test::FakeServer &server)
{
    QList<FakeRequest> out;
    for (const FakeRequest &request : server.requests()) {
        if (request.path == u"/api/runs/export/csv")
            out.append(request);
    }
    return out;
}

} // namespace

class tst_RunsExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fields_data();
    void fields();
    void selectedRunsFile();
    void runnerCsvCellsAreNeutralised_data();
    void runnerCsvCellsAreNeutralised();
    void matchingExportSendsFiltersOnly();
    void failuresAndCancelLeaveFilesAlone();
};

// Two changes are tested, and both can hit one cell. A comma, quote or line break puts the cell in
// quotes with inner quotes doubled; a leading =, +, -, @, tab or carriage return gets an
// apostrophe, so a spreadsheet reads text and no formula. The apostrophe lands inside the quotes:
// =HYPERLINK("x") becomes "'=HYPERLINK(""x"")".
void tst_RunsExport::fields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "Nightly"
                           << "Nightly";
    QTest::newRow("comma") << "Build, test"
                           << "\"Build, test\"";
    QTest::newRow("quote") << "say \"hi\""
                           << "\"say \"\"hi\"\"\"";
    QTest::newRow("line feed") << "a\nb"
                               << "\"a\nb\"";
    QTest::newRow("carriage return") << "a\rb"
                                     << "\"a\rb\"";
    QTest::newRow("CRLF") << "a\r\nb"
                          << "\"a\r\nb\"";
    QTest::newRow("equals") << "=HYPERLINK(\"x\")"
                            << "\"'=HYPERLINK(\"\"x\"\")\"";
    QTest::newRow("plus") << "+1+1"
                          << "'+1+1";
    QTest::newRow("minus") << "-cmd"
                           << "'-cmd";
    QTest::newRow("at") << "@SUM(A1)"
                        << "'@SUM(A1)";
    // A tab needs the apostrophe but no quotes, while the leading carriage return below needs
    // both.
    QTest::newRow("tab") << "\tx"
                         << "'\tx";
    QTest::newRow("leading carriage return") << "\rx"
                                             << "\"'\rx\"";
    // A minus is left alone when the whole cell is a number, so negative durations stay numbers.
    // One letter after the digits, as in -1500x, makes it text again.
    QTest::newRow("negative number") << "-1500"
                                     << "-1500";
    QTest::newRow("negative decimal") << "-1.5"
                                      << "-1.5";
    QTest::newRow("minus then text") << "-1500x"
                                     << "'-1500x";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_RunsExport::fields()
{
    QFETCH(QString, text);
    QTEST(RunsCsv::field(text), "field");
}

void tst_RunsExport::selectedRunsFile()
{
    // No runs still give the header line, and no line break follows the last line.
    QCOMPARE(RunsCsv::selectedRuns({}, exportNow),
        "id,workflow_id,workflow_name,status,started_at,completed_at,duration_ms,steps,error");
    WorkflowRun done = exportRun("completed", "Build, test");
    // The duration keeps the milliseconds that the printed times drop: 14:00:01.999 less
    // 14:00:00.250 is 1749, though the cells read 14:00:00Z and 14:00:01Z.
    done.startedAt = QDateTime(QDate(2025, 3, 10), QTime(14, 0, 0, 250), Qt::UTC);
    done.completedAt = QDateTime(QDate(2025, 3, 10), QTime(14, 0, 1, 999), Qt::UTC);
    // The current step is left unset, yet 5/5 is expected, since a completed run counts all its
    // steps as done.
    done.totalSteps = 5;
    WorkflowRun failed = exportRun("failed");
    // With no start, the duration is counted from exportNow: 14:05:08 less 14:05:09 gives -1000.
    // The run with neither time gets 0 in the same way.
    failed.completedAt = QDateTime(QDate(2025, 3, 10), QTime(14, 5, 8), Qt::UTC);
    failed.error = Outside(QStringLiteral("=cmd|' /C calc'!A0\nline two"));
    WorkflowRun active = exportRun("running");
    // A run still active has an empty duration even though its start is known, and its steps cell
    // takes the current step index, here 2/4.
    active.startedAt = QDateTime(QDate(2025, 3, 10), QTime(13, 0), Qt::UTC);
    active.totalSteps = 4;
    active.currentStepIndex = 2;
    WorkflowRun bare = exportRun("stopped");
    const QByteArray expected
        = "id,workflow_id,workflow_name,status,started_at,completed_at,duration_ms,steps,error\n"
          "r,w,\"Build, test\",completed,2025-03-10T14:00:00Z,2025-03-10T14:00:01Z,1749,5/5,\n"
          "r,w,Flow,failed,,2025-03-10T14:05:08Z,-1000,—,\"'=cmd|' /C calc'!A0\nline two\"\n"
          "r,w,Flow,running,2025-03-10T13:00:00Z,,,2/4,\n"
          "r,w,Flow,stopped,,,0,—,";
    QCOMPARE(RunsCsv::selectedRuns({ done, failed, active, bare }, exportNow), expected);
    QCOMPARE(RunsCsv::matchingFileName(QDateTime(QDate(2025, 3, 10), QTime(23, 30), QTimeZone(3600 * 2))),
        "pelorin-runs-2025-03-10.csv");
}

// Here the input is finished CSV, so cells must be found first and all other bytes kept: line
// ends, quotes and a missing last line break. An empty pair of quotes followed by =x also counts
// as a formula.
void tst_RunsExport::runnerCsvCellsAreNeutralised_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("clean") << QByteArray("id,name\nr1,Flow\n") << QByteArray("id,name\nr1,Flow\n");
    QTest::newRow("bare formulas") << QByteArray("id,name\r\nr1,=1+1\r\nr2,@x,-5,-x")
                                   << QByteArray("id,name\r\nr1,'=1+1\r\nr2,'@x,-5,'-x");
    QTest::newRow("quoted formula keeps its quotes")
        << QByteArray("a,\"=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",b\n")
        << QByteArray("a,\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",b\n");
    // The apostrophe goes after the opening quote, where it is part of the cell. A quoted number
    // such as "-2.5" is left as it is.
    QTest::newRow("quoted line break and CR lead")
        << QByteArray("\"+a\nb\",\"\rc\",\"-2.5\"") << QByteArray("\"'+a\nb\",\"'\rc\",\"-2.5\"");
    QTest::newRow("empty cells") << QByteArray(",,\n,") << QByteArray(",,\n,");
    // A quote that never closes still gets its apostrophe, and no closing quote is added.
    QTest::newRow("unclosed quote") << QByteArray("\"=x,y") << QByteArray("\"'=x,y");
    // A reader that joins what follows the closing quote sees "-1+cmd…".
    QTest::newRow("quoted number with text after the quote")
        << QByteArray("a,\"-1\"+cmd|' /C calc'!A0,\"\"=x\n\"-1\",\"2\" ")
        << QByteArray("a,\"'-1\"+cmd|' /C calc'!A0,\"'\"=x\n\"-1\",\"2\" ");
    // The mark's three bytes are not part of the first cell, so the check starts after them and
    // the apostrophe follows them.
    QTest::newRow("byte-order mark stays first")
        << QByteArray("\xEF\xBB\xBF=1+1,x\n-y") << QByteArray("\xEF\xBB\xBF'=1+1,x\n'-y");
    QTest::newRow("byte-order mark before a quoted formula")
        << QByteArray("\xEF\xBB\xBF\"@a\",b") << QByteArray("\xEF\xBB\xBF\"'@a\",b");
    QTest::newRow("byte-order mark alone") << QByteArray("\xEF\xBB\xBF") << QByteArray("\xEF\xBB\xBF");
}

void tst_RunsExport::runnerCsvCellsAreNeutralised()
{
    QFETCH(QByteArray, csv);
    QTEST(RunsCsv::neutralised(csv), "expected");
}

void tst_RunsExport::matchingExportSendsFiltersOnly()
{
    Test::RunsFixture f;
    QVERIFY(f.start());
    QTemporaryDir dir;
    // The reply holds a formula, which must be changed before it is saved, and a two-byte UTF-8
    // letter, which must reach the file as the same bytes.
    f.runner.server.route("GET", "/api/runs/export/csv",
        FakeResponse::text("id,workflow_name\nr1,=SUM(A1)\nr2,Caf\xc3\xa9\n", 200, "text/csv"));
    RunsQuery query;
    // Page, sort column and a blank search are set only to show that they stay out of the export
    // request; status=failed is all that may arrive.
    query.page = 3;
    query.status = WFRunStatusFilter::Failed;
    query.search = QStringLiteral("  ");
    query.sortBy = QStringLiteral("status");
    f.model->setQuery(query);
    f.model->start();
    f.saveTo = dir.filePath(QStringLiteral("runs.csv"));
    f.model->startExportCSV();
    QTRY_VERIFY(f.model->message().has_value());
    // The two invisible marks isolate the file name, so a right-to-left name can't reorder the
    // sentence around it.
    QCOMPARE(f.model->message()->text, "Exported to \u2068runs.csv\u2069.");
    QVERIFY(!f.model->message()->isError);
    // value(0) gives a default request when none came, so the comparison fails without reading
    // past the list's end.
    const FakeRequest request = exportRequests(f.runner.server).value(0);
    QCOMPARE(request.path, "/api/runs/export/csv");
    QCOMPARE(request.query, (QList<std::pair<QString, QString>> { { "status", "failed" } }));
    QCOMPARE(f.proposedNames, QStringList { "pelorin-runs-2026-01-01.csv" });
    QCOMPARE(readAll(*f.saveTo), "id,workflow_name\nr1,'=SUM(A1)\nr2,Caf\xc3\xa9\n");

    // No filter: no query at all.
    f.model->setQuery(RunsQuery {});
    // Without this the wait below would be met at once by the first export's message.
    f.model->setMessage(std::nullopt);
    f.model->startExportCSV();
    QTRY_VERIFY(f.model->message().has_value());
    QCOMPARE(exportRequests(f.runner.server).size(), 2);
    QVERIFY(!exportRequests(f.runner.server).at(1).hasQuery);
}

void tst_RunsExport::failuresAndCancelLeaveFilesAlone()
{
    Test::RunsFixture f;
    QVERIFY(f.start([](const FakeRequest &) {
        return FakeResponse::json(Test::runsReply({ "a:completed", "b:failed" }));
    }));
    f.runner.server.route("GET", "/api/runs/export/csv", FakeResponse::json(R"({"error":"disk full"})", 500));
    f.model->start();
    QTRY_VERIFY(f.loaded());
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("old.csv"));
    // The old file is written and closed first, so its three bytes are on disk when the failed
    // exports are checked against them.
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();

    f.saveTo = target;
    f.model->startExportCSV();
    QTRY_VERIFY(f.model->message().has_value());
    QCOMPARE(f.model->message()->text, "Export failed: \u2068disk full\u2069");
    // The runner's reply is fetched before a file name is asked for, so a failed fetch never gets
    // that far.
    QVERIFY(f.proposedNames.isEmpty());

    // A folder in the way of the chosen name: the write fails, nothing else changes.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken.csv")));
    f.saveTo = dir.filePath(QStringLiteral("taken.csv"));
    f.model->exportSelected(f.model->runs());
    QVERIFY(f.model->message()->isError);
    QVERIFY(f.model->message()->text.text().startsWith("Export failed: "));
    QCOMPARE(f.proposedNames, QStringList { "pelorin-runs-selected.csv" });
    // Listing files only leaves out the folder taken.csv, so anything left behind by the failed
    // write would show here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { "old.csv" });
    QCOMPARE(readAll(target), "old");

    // Cancelled: no file, no new message.
    f.model->setMessage(std::nullopt);
    f.saveTo = std::nullopt;
    f.model->exportSelected(f.model->runs());
    QVERIFY(!f.model->message());

    // The same path that survived the failures is now replaced by an export of one run.
    f.saveTo = target;
    f.model->exportSelected(f.model->runs().mid(0, 1));
    QCOMPARE(f.model->message()->text, "Exported 1 runs to \u2068old.csv\u2069.");
    QVERIFY(readAll(target).startsWith("id,workflow_id,"));
}

PELORIN_TEST(tst_RunsExport)
#include "tst_RunsExport.moc"
