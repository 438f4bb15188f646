#include "AppModel/DeepLinks.h"
#include "BrowserFixture.h"
#include "BrowserTesting/BrowserRunDetailModel.h"
#include "Shared/Graphemes.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

class tst_BrowserRunDetailModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void theConsoleKeepsItsLastCharactersPastTheCap()
    {
        BrowserConsoleText console;
        QVERIFY(!console.append(QString(BrowserConsoleText::outputCap, u'a')));
        QCOMPARE(console.text().size(), BrowserConsoleText::outputCap);
        QVERIFY(console.append(u"b"));
        QCOMPARE(console.text().size(), BrowserConsoleText::outputKeep);
        QVERIFY(console.text().endsWith(u"ab"));
        // Characters, not UTF-16 units: 400,000 emoji are 800,000 units but stay whole.
        BrowserConsoleText wide;
        const QString smile = u"😀"_s;
        QString many;
        for (int i = 0; i < 400'000; ++i)
            many += smile;
        QVERIFY(!wide.append(many));
        QCOMPARE(wide.text().size(), 800'000);
        QVERIFY(!wide.append(many.left(2 * 200'000)));
        QVERIFY(wide.append(u"x"));
        QCOMPARE(graphemeCount(wide.text()), BrowserConsoleText::outputKeep);
        QVERIFY(wide.text().endsWith(u"😀x"));
        // A load replaces the console only with text at least as long.
        BrowserConsoleText live;
        live.append(u"abcdef");
        QVERIFY(!live.replaceIfLonger(u"abc"_s));
        QVERIFY(live.replaceIfLonger(u"abcdefg"_s));
        QCOMPARE(live.text(), u"abcdefg"_s);
    }

    void eventsOfThisRunFillTheConsoleAndFinishingReloads()
    {
        Test::BrowserFixture f;
        const QString runKey = u"GET /api/browser-testing/runs/r%2F1"_s;
        f.reply(runKey, R"({"run":{"id":"r/1","status":"running","output":"ab"}})");
        f.reply(runKey + u"/results"_s, R"({"results":[{"id":"t1","testName":"b","status":"passed"},
            {"id":"t2","testName":"a","status":"Passed"},{"id":"t3","testName":"c","status":"failed","durationMs":5}]})");
        f.makeReady();
        BrowserRunDetailModel model(*f.model, u"r/1"_s);
        QCOMPARE(model.title(), u"Run"_s);
        model.start();
        QTRY_COMPARE(model.loadState(), LoadState::loaded());
        QCOMPARE(model.output(), u"ab"_s);
        QCOMPARE(model.title(), u"Smoke Test run"_s);
        QCOMPARE(model.passedValue(), u"1"_s); // "Passed" is another word
        QCOMPARE(model.failedValue(), u"1"_s);
        QCOMPARE(model.totalValue(), u"3"_s);
        QVERIFY(model.inProgress());
        QCOMPARE(model.emptyOutputText(), u"Waiting for output…"_s);

        for (const char *chunk : { "\"c\"", "42", "1.5", "true", "{\"x\":1}", "null", "[1]" })
            f.pushEvent(R"({"type":"browser_test_output","runId":"r/1","chunk":)" + QByteArray(chunk) + "}");
        f.pushEvent(R"({"type":"browser_test_output","runId":"other","chunk":"zz"})");
        f.pushEvent(R"({"type":"browser_test_output","chunk":"zz"})");
        f.pushEvent(R"({"type":"browser_test_output","runId":"r/1","chunk":"!"})");
        QTRY_COMPARE(model.output(), u"abc421.5true!"_s);

        f.runner.clearRequests();
        f.pushEvent(R"({"type":"browser_test_progress","runId":"r/1","status":"running","totalTests":9})");
        QTRY_COMPARE(model.totalValue(), u"9"_s);
        QCOMPARE(f.sent(), QStringList());
        // A finishing event reloads; the shorter stored output leaves the live console alone.
        f.reply(runKey,
            R"({"run":{"id":"r/1","status":"completed","output":"ab","exitCode":1,"durationMs":1500}})");
        f.pushEvent(R"({"type":"browser_test_progress","runId":"r/1","status":"completed"})");
        QTRY_COMPARE(f.count(runKey + u"/results"_s), 1);
        QTRY_COMPARE(model.loadState(), LoadState::loaded());
        QCOMPARE(f.count(runKey), 1);
        QCOMPARE(model.output(), u"abc421.5true!"_s);
        QCOMPARE(model.exitCodeText(), u"Exit code 1"_s);
        QCOMPARE(model.durationValue(QDateTime::currentDateTimeUtc()), u"1.5s"_s);
        QCOMPARE(model.emptyResultsTitle(), u"No Per-Test Results"_s);
        QCOMPARE(model.emptyOutputText(), u"This run produced no output."_s);
        QStringList names;
        for (const auto &r :
            model.sortedResults(BrowserRunDetailModel::ResultSort::TestName, Qt::AscendingOrder))
            names.append(r.testName.wire());
        QCOMPARE(names, (QStringList { u"a"_s, u"b"_s, u"c"_s }));
    }

    void eventsDroppedWhileBusyReloadOnce()
    {
        Test::BrowserFixture f;
        const QString runKey = u"GET /api/browser-testing/runs/r"_s;
        f.reply(runKey, R"({"run":{"id":"r","status":"running","output":"ab"}})");
        f.reply(runKey + u"/results"_s, R"({"results":[]})");
        f.makeReady();
        BrowserRunDetailModel model(*f.model, u"r"_s);
        model.start();
        QTRY_COMPARE(model.loadState(), LoadState::loaded());
        f.held.insert(runKey);
        f.pushEvent(R"({"type":"browser_test_progress","runId":"r","status":"completed"})");
        QTRY_VERIFY(f.isHeld(runKey)); // the listener waits for this reload
        const qint64 before = f.model->events().eventCount();
        for (int i = 0; i < 300; ++i)
            f.pushEvent(R"({"type":"browser_test_output","runId":"r","chunk":"x"})");
        QTRY_COMPARE(f.model->events().eventCount(), before + 300);
        f.held.clear();
        // The stored output has what the events past the subscription's 256 said.
        const QString stored = u"ab"_s + QString(400, u'y');
        f.reply(runKey, R"({"run":{"id":"r","status":"completed","output":")" + stored.toUtf8() + R"("}})");
        QVERIFY(f.release(runKey, R"({"run":{"id":"r","status":"completed","output":"ab"}})"));
        QTRY_COMPARE(model.output(), stored + QString(256, u'x'));
        QCOMPARE(f.count(runKey), 3); // the first load, the held one, and one for the dropped events
    }

    void aFailedLoadKeepsTheRun()
    {
        Test::BrowserFixture f;
        f.reply(u"GET /api/browser-testing/runs/r"_s, R"({"error":"Nope"})", 404);
        f.makeReady();
        BrowserRunDetailModel model(*f.model, u"r"_s);
        QCoro::waitFor(model.reload());
        QCOMPARE(model.loadState(), Test::failedShowing(u"Nope"_s));
        QVERIFY(!model.run());
        // With no run to show them under, its results are not asked for.
        QCOMPARE(f.count(u"GET /api/browser-testing/runs/r/results"_s), 0);
        // A progress event while no run is shown changes nothing and loads nothing.
        f.runner.clearRequests();
        QCoro::waitFor(model.handle(RunnerEvent::fromPayload(
            JSONValue::parse(R"({"type":"browser_test_progress","runId":"r","status":"completed"})").value(),
            {})));
        QVERIFY(f.sent().isEmpty());
        // A reply without "run" can't be read: no run of defaults shows.
        f.reply(u"GET /api/browser-testing/runs/r"_s, "{}");
        QCoro::waitFor(model.reload());
        QCOMPARE(model.loadState(), Test::failedShowing(u"The runner's reply couldn't be read."_s));
        QVERIFY(!model.run());
        // Failed results show the run and fail the load, so "No Per-Test Results" never says it alone;
        // results of a runner that reported only the summary load.
        f.reply(u"GET /api/browser-testing/runs/r"_s, R"({"run":{"id":"r","status":"completed"}})");
        QCoro::waitFor(model.reload());
        QCOMPARE(model.run()->status, u"completed"_s);
        QCOMPARE(model.loadState(), Test::failedShowing(u"Couldn't load: its results.\nNot Found"_s));
        QCOMPARE(model.totalValue(), u"—"_s);
        QVERIFY(!model.exitCodeText());
        // Nor does a results reply without its list; an empty list is a runner that reported only
        // the summary.
        f.reply(u"GET /api/browser-testing/runs/r/results"_s, "{}");
        QCoro::waitFor(model.reload());
        QCOMPARE(model.loadState(),
            Test::failedShowing(u"Couldn't load: its results.\nThe runner's reply couldn't be read."_s));
        f.reply(u"GET /api/browser-testing/runs/r/results"_s, R"({"results":[]})");
        QCoro::waitFor(model.reload());
        QCOMPARE(model.loadState(), LoadState::loaded());
        QVERIFY(model.results().isEmpty());
    }

    // The run asked for, as the runner writes it: a number id names its text, a status of another
    // form reads as its text and a status left out as pending.
    void theAskedRunReadsAsTheRunnerWritesIt_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("status");
        QTest::newRow("status of 5") << QByteArray(R"({"run":{"id":42,"status":5}})") << u"5"_s;
        QTest::newRow("status of false") << QByteArray(R"({"run":{"id":42,"status":false}})") << u"false"_s;
        QTest::newRow("no status") << QByteArray(R"({"run":{"id":"42","totalTests":"3"}})") << u"pending"_s;
    }
    void theAskedRunReadsAsTheRunnerWritesIt()
    {
        QFETCH(QByteArray, reply);
        Test::BrowserFixture f;
        const QString runKey = u"GET /api/browser-testing/runs/42"_s;
        f.reply(runKey, reply);
        f.reply(runKey + u"/results"_s, R"({"results":[{"id":1,"testName":"a"}]})");
        f.makeReady();
        BrowserRunDetailModel model(*f.model, u"42"_s);
        QCoro::waitFor(model.reload());
        QCOMPARE(model.loadState(), LoadState::loaded());
        QVERIFY(model.run());
        QCOMPARE(model.run()->id.wire(), u"42"_s);
        QTEST(model.run()->status.wire(), "status");
        QCOMPARE(model.results().size(), 1);
        QCOMPARE(model.results()[0].status, u"skipped"_s);
    }

    // What the page was asked for is the only run it shows: a record of another run, or one of the
    // wrong shape, is said over the run shown before and never replaces it.
    void onlyTheAskedRunShows_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("another run") << QByteArray(R"({"run":{"id":"r2","status":"failed"}})");
        QTest::newRow("id of true") << QByteArray(R"({"run":{"id":true,"status":"failed"}})");
        QTest::newRow("no id") << QByteArray(R"({"run":{"status":"failed"}})");
        QTest::newRow("another run by number") << QByteArray(R"({"run":{"id":42,"status":"failed"}})");
        QTest::newRow("the run itself") << QByteArray(R"({"id":"r","status":"failed"})");
    }
    void onlyTheAskedRunShows()
    {
        QFETCH(QByteArray, reply);
        Test::BrowserFixture f;
        const QString runKey = u"GET /api/browser-testing/runs/r"_s;
        f.reply(runKey, reply);
        f.reply(runKey + u"/results"_s, R"({"results":[{"id":"t1","testName":"a","status":"passed"}]})");
        f.makeReady();
        BrowserRunDetailModel model(*f.model, u"r"_s);
        QCoro::waitFor(model.reload());
        QVERIFY(!model.run());
        QCOMPARE(model.loadState(), Test::failedShowing(u"The runner's reply couldn't be read."_s));
        // Shown once, the run stays over a later reply of the same kind, and the page says so.
        f.reply(runKey, R"({"run":{"id":"r","status":"running"}})");
        QCoro::waitFor(model.reload());
        QCOMPARE(model.loadState(), LoadState::loaded());
        f.reply(runKey, reply);
        f.reply(runKey + u"/results"_s, R"({"results":[]})");
        QCoro::waitFor(model.reload());
        QVERIFY(model.run());
        QCOMPARE(model.run()->id.wire(), u"r"_s);
        QCOMPARE(model.run()->status, u"running"_s);
        QCOMPARE(model.loadState(),
            Test::failedShowing(u"Couldn't load: the run.\nThe runner's reply couldn't be read."_s));
        // Beside a run shown, the results are read on their own and show; with none shown, the
        // failed first load read none.
        QVERIFY(model.results().isEmpty());
        QCOMPARE(f.count(runKey + u"/results"_s), 2);
    }

    void resultsOfTheWrongItemsDontShow()
    {
        Test::BrowserFixture f;
        f.reply(u"GET /api/browser-testing/runs/r"_s, R"({"run":{"id":"r","status":"completed"}})");
        f.reply(u"GET /api/browser-testing/runs/r/results"_s, R"({"results":[1,"two",null]})");
        f.makeReady();
        BrowserRunDetailModel model(*f.model, u"r"_s);
        QCoro::waitFor(model.reload());
        QVERIFY(model.results().isEmpty());
        QCOMPARE(model.loadState(),
            Test::failedShowing(u"Couldn't load: its results.\nThe runner's reply couldn't be read."_s));
    }

    void stopAndTheTerminalHandOver()
    {
        Test::BrowserFixture f;
        f.reply(u"POST /api/browser-testing/runs/r/stop"_s, R"({"error":"Gone"})", 410);
        f.makeReady();
        BrowserRunDetailModel model(*f.model, u"r"_s);
        QCoro::waitFor(model.stop());
        QCOMPARE(model.actionError().value()->title, u"Couldn't stop the run"_s);
        QVERIFY(!model.stopping());
        model.runInTerminal(u"npx playwright test"_s);
        QCOMPARE(f.model->selection(), SidebarItem::Terminal);
        QCOMPARE(f.model->deepLinks().id(DeepLinks::Target::TerminalCommand), u"npx playwright test"_s);
    }
};

PELORIN_TEST(tst_BrowserRunDetailModel)
#include "tst_BrowserRunDetailModel.moc"
