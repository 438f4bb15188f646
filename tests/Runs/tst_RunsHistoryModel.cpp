/*
 * Drives RunsHistoryModel against a fake runner and checks both the requests it sends and the
 * state it ends in. Where the first request matters, the query or the pending navigation request
 * is set before the model starts. Replies and pushed events arrive through the event loop, so they
 * are awaited with the QTRY macros, while the model's own pauses run on the fixture's clock and
 * pass only when a test advances it. Requests are compared as text with their parameters in
 * alphabetical order.
 */
#include "JsonFixture.h"
#include "ListReplies.h"
#include "RunsFixture.h"
#include "TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeRequest;
using Test::FakeResponse;
using Test::runsReply;

namespace {

// What an untouched query sends: fifty runs a page, the latest start first.
const QString firstPage = QStringLiteral("limit=50&order=desc&page=1&sortBy=startedAt");

} // namespace

class tst_RunsHistoryModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replyShapes_data();
    void replyShapes();
    void pageBeyondTheLastIsClamped();
    void replyForAnOlderQueryIsDropped();
    void failureWithAndWithoutRows();
    void selectionKeepsOnlyListedRuns();
    void navigationRequestBeforeDefinitions();
    void navigationRequestForOneRun();
    void searchReachesQueryAfterPause();
    void runEventsReloadAtMostOncePerSecond();
    void stepEventsMoveTheCurrentStep();
    void filtersAndPagerGoBackToFirstPage();
    void datesBoundTheLocalDays();
    void pagerAndSubtitle_data();
    void pagerAndSubtitle();
    void unknownViewModeShowsTable();
};

// A row whose name ends in " fails" is expected to end in a failed load, since the test picks its
// check by that ending. Such rows expect no runs, a total of 0 and one page.
void tst_RunsHistoryModel::replyShapes_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("runs");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("pages");
    const QByteArray a = R"({"id":"a","workflowId":"w","workflowName":"W","status":"completed"})";
    // replace() changes the array it is called on, so it works on a copy and a stays usable for
    // the other rows.
    const QByteArray b = QByteArray(a).replace(R"("id":"a")", R"("id":"b")");
    // Without pagination the total is the number of runs received and there is one page.
    QTest::newRow("no pagination") << "{\"runs\":[" + a + "," + b + "]}" << QStringList { "a", "b" }
                                   << qint64(2) << 1;
    // The runner's total of 7 is kept although one run came, but a page count of 0 is raised to 1.
    QTest::newRow("zero pages") << "{\"runs\":[" + a + R"(],"pagination":{"total":7,"totalPages":0}})"
                                << QStringList { "a" } << qint64(7) << 1;
    // Read as none, these would say "No runs".
    QTest::newRow("runs not an array fails")
        << QByteArray(R"({"runs":{"id":"a"},"pagination":{"total":3,"totalPages":2}})") << QStringList {}
        << qint64(0) << 1;
    QTest::newRow("not JSON fails") << QByteArray("<html>") << QStringList {} << qint64(0) << 1;
    // Nor does a list of the wrong items show as rows with Stop, or a run of the wrong kinds.
    QTest::newRow("wrong items fails")
        << QByteArray(R"({"runs":[1,"two",null]})") << QStringList {} << qint64(0) << 1;
    QTest::newRow("an id of true fails")
        << "{\"runs\":[" + QByteArray(a).replace(R"("id":"a")", R"("id":true)") + "]}" << QStringList {}
        << qint64(0) << 1;
    // Read as the runner writes them: a status of 5 is "5", a run without one is pending, and a
    // total as text is that number.
    QTest::newRow("a status of 5") << "{\"runs\":["
            + QByteArray(a).replace(R"("status":"completed")", R"("status":5)") + "]}"
                                   << QStringList { "a" } << qint64(1) << 1;
    // Each piece is taken out together with its comma, so what is left is still valid JSON.
    QTest::newRow("a run without its status or workflow") << "{\"runs\":["
            + QByteArray(a).replace(R"(,"status":"completed")", "").replace(R"("workflowId":"w",)", "")
            + "]}" << QStringList { "a" } << qint64(1) << 1;
    QTest::newRow("a total and pages as text")
        << "{\"runs\":[" + a + R"(],"pagination":{"total":"7","totalPages":"3"}})" << QStringList { "a" }
        << qint64(7) << 3;
    // A number is accepted as an id and becomes its text, 42 to "42", unlike the true above.
    QTest::newRow("a number id") << "{\"runs\":[" + QByteArray(a).replace(R"("id":"a")", R"("id":42)") + "]}"
                                 << QStringList { "42" } << qint64(1) << 1;
}

void tst_RunsHistoryModel::replyShapes()
{
    QFETCH(QByteArray, reply);
    Test::RunsFixture f;
    QVERIFY(f.start([reply](const FakeRequest &) { return FakeResponse::json(reply); }));
    f.model->start();
    // Failing rows wait for the exact failed state, and the others for a finished load; the three
    // comparisons below hold for both.
    if (QByteArray(QTest::currentDataTag()).endsWith(" fails"))
        QTRY_COMPARE(f.model->state(),
            LoadState::failed(ShownText::ours(QStringLiteral("The runner's reply couldn't be read."))));
    else
        QTRY_VERIFY(f.loaded());
    QTEST(Test::idsOf(f.model->runs()), "runs");
    QTEST(f.model->total(), "total");
    QTEST(f.model->totalPages(), "pages");
    // The columns don't carry a status, so the two rows about it are checked here by name.
    const QByteArray tag = QTest::currentDataTag();
    if (tag == "a status of 5")
        QCOMPARE(f.model->runs().first().status.wire(), u"5"_s);
    else if (tag == "a run without its status or workflow")
        QCOMPARE(f.model->runs().first().status.wire(), u"pending"_s);
}

void tst_RunsHistoryModel::pageBeyondTheLastIsClamped()
{
    Test::RunsFixture f;
    QVERIFY(f.start([](const FakeRequest &request) {
        // The id repeats the page that was asked for, so the rows on show tell which request they
        // came from.
        return FakeResponse::json(runsReply({ "p" + request.queryValue("page") }, 120, 3));
    }));
    RunsQuery query;
    query.page = 5;
    f.model->setQuery(query);
    f.model->start();
    // Page 5 is asked for first; the reply says there are 3 pages, so the model asks once more for
    // page 3 and shows those rows.
    QTRY_COMPARE(f.runRequests().size(), 2);
    QTRY_COMPARE(Test::idsOf(f.model->runs()), QStringList { "p3" });
    QCOMPARE(f.runRequests(),
        (QStringList {
            "limit=50&order=desc&page=5&sortBy=startedAt", "limit=50&order=desc&page=3&sortBy=startedAt" }));
    // The query itself moves to the clamped page, so the pager and later reloads start from there.
    QCOMPARE(f.model->query().page, 3);
    QTRY_VERIFY(f.loaded());
}

void tst_RunsHistoryModel::replyForAnOlderQueryIsDropped()
{
    Test::RunsFixture f;
    // Held requests stay unanswered until the test releases them, which lets it choose the order
    // of the replies.
    QVERIFY(f.start([](const FakeRequest &) { return FakeResponse::held(); }));
    f.model->start();
    QTRY_COMPARE(f.runner.server.heldCount(), 1);
    // The new filter sends its request at once, without waiting for the one still open.
    f.model->setStatusFilter(WFRunStatusFilter::Failed);
    QTRY_COMPARE(f.runner.server.heldCount(), 2);
    // The newer reply first, then the older one: only the newer applies.
    QVERIFY(f.runner.server.release(1, FakeResponse::json(runsReply({ "new:failed" }))));
    QTRY_VERIFY(f.loaded());
    // The result isn't checked, so the test holds whether or not the older request is still there
    // to answer.
    f.runner.server.release(0, FakeResponse::json(runsReply({ "old" })));
    QTest::qWait(50); // the stale reply changes nothing meanwhile
    QCOMPARE(Test::idsOf(f.model->runs()), QStringList { "new" });
    QCOMPARE(f.runRequests().last(), "limit=50&order=desc&page=1&sortBy=startedAt&status=failed");
}

void tst_RunsHistoryModel::failureWithAndWithoutRows()
{
    Test::RunsFixture f;
    // The handler reads this flag by reference, so the test can turn the runner's failure on and
    // off between loads.
    bool up = false;
    QVERIFY(f.start([&up](const FakeRequest &) {
        return up ? FakeResponse::json(runsReply({ "a" }))
                  : FakeResponse::json(R"({"error":"db locked"})", 500);
    }));
    f.model->start();
    QTRY_VERIFY(f.model->state().isFailed());
    QVERIFY(f.model->state().message.text().contains("db locked"));
    // With no rows to keep, the failure is told by the state alone and no message is set.
    QVERIFY(!f.model->message());
    QVERIFY(f.model->runs().isEmpty());

    up = true;
    f.model->reload();
    QTRY_VERIFY(f.loaded());
    up = false;
    f.model->reload();
    QTRY_VERIFY(f.model->state().isFailed());
    // A failed refresh keeps the rows already shown. The state is failed here too, and a message
    // that offers a retry says why.
    QCOMPARE(Test::idsOf(f.model->runs()), QStringList { "a" });
    QVERIFY(f.model->message() && f.model->message()->isError);
    QVERIFY(f.model->message()->text.text().startsWith("Couldn't refresh: "));
    QVERIFY(f.model->message()->text.text().contains("db locked"));
    QVERIFY(f.model->message()->retry);
    // The next load that succeeds ends what the line told of.
    up = true;
    f.model->reload();
    QTRY_VERIFY(f.loaded());
    QVERIFY(!f.model->message());
}

void tst_RunsHistoryModel::selectionKeepsOnlyListedRuns()
{
    Test::RunsFixture f;
    // Captured by reference below, so changing the list changes what the next load returns.
    QStringList page { "a", "b" };
    QVERIFY(f.start([&page](const FakeRequest &) { return FakeResponse::json(runsReply(page)); }));
    f.model->start();
    QTRY_VERIFY(f.loaded());
    f.model->setSelection({ "a", "b" });
    page = { "b", "c" };
    f.model->reload();
    QTRY_COMPARE(Test::idsOf(f.model->runs()), (QStringList { "b", "c" }));
    // Run a is no longer listed and drops out of the selection; c is new and isn't added, which
    // leaves b.
    QCOMPARE(f.model->selection(), QSet<QString> { "b" });
}

void tst_RunsHistoryModel::navigationRequestBeforeDefinitions()
{
    Test::RunsFixture f;
    QVERIFY(f.start());
    // The list of definitions is held back, so the filter has to be shown before the workflow's
    // real name is known.
    f.runner.server.route("GET", "/api/workflow-definitions", FakeResponse::held());
    // Set before start(), so the first request for runs already carries the filters; there is no
    // unfiltered load before it.
    f.navigation.setPending(RunsNavigation::Request { .workflowId = QStringLiteral("W"),
        .workflowName = Outside(QStringLiteral("N")),
        .status = QStringLiteral("failed") });
    f.model->setSearchText(QStringLiteral("old"));
    f.model->start();
    // Checked without waiting: start() takes the request at once, so it can't be applied a second
    // time.
    QVERIFY(!f.navigation.pending());
    QCOMPARE(f.model->searchText(), QString());
    // Until the definitions come, the request's own name makes the single choice, so the filter
    // has something to show.
    QCOMPARE(f.model->workflows(), (QList<WorkflowChoice> { { "W", Outside(QStringLiteral("N")) } }));
    QTRY_VERIFY(f.loaded());
    QCOMPARE(f.runRequests(), QStringList { firstPage + "&status=failed&workflowId=W" });

    QTRY_COMPARE(f.runner.server.heldCount(), 1);
    // The reply is out of order and one definition has no name. The choices are sorted by name, W
    // takes its listed name Alpha in place of N, and q is shown by its id.
    f.runner.server.release(0,
        FakeResponse::json(R"({"definitions":[{"workflowId":"z","workflowName":"beta"},{"workflowId":"W",)"
                           R"("workflowName":"Alpha"},{"workflowId":"q"}]})"));
    QTRY_COMPARE(f.model->workflows().size(), 3);
    QCOMPARE(f.model->workflows(),
        (QList<WorkflowChoice> { { "W", Outside(QStringLiteral("Alpha")) },
            { "z", Outside(QStringLiteral("beta")) }, { "q", Outside(QStringLiteral("q")) } }));

    // A request with an unknown status filters by workflow alone.
    f.navigation.setPending(
        RunsNavigation::Request { .workflowId = QStringLiteral("z"), .status = QStringLiteral("Failed") });
    // Status words are matched with their case: "failed" was accepted above, "Failed" is unknown
    // and leaves the status at All. The model has started by now, so the request is applied as
    // soon as it is set.
    QCOMPARE(f.model->query().status, WFRunStatusFilter::All);
    QCOMPARE(f.model->query().workflowId, QStringLiteral("z"));
}

void tst_RunsHistoryModel::navigationRequestForOneRun()
{
    Test::RunsFixture f;
    QVERIFY(f.start());
    f.model->start();
    QTRY_VERIFY(f.loaded());
    // A page is already open, to show that the request replaces the whole path instead of adding
    // to it.
    f.model->path().push(RunsRoute::compare({ "a", "b" }).toVariant());
    f.navigation.setPending(
        RunsNavigation::Request { .workflowId = QStringLiteral("W"), .runId = QStringLiteral("r/1") });
    QCOMPARE(f.model->path().routes(), QVariantList { RunsRoute::run("r/1").toVariant() });
    // When a run id is given, the workflow id beside it doesn't become a filter.
    QCOMPARE(f.model->query(), RunsQuery {});
    QVERIFY(!f.navigation.pending());
}

void tst_RunsHistoryModel::searchReachesQueryAfterPause()
{
    Test::RunsFixture f;
    QVERIFY(f.start());
    RunsQuery query;
    query.page = 4;
    f.model->setQuery(query);
    f.model->start();
    QTRY_VERIFY(f.loaded());
    // Created after the load, so changes of the query made before it aren't counted.
    QSignalSpy changes(f.model.get(), &RunsHistoryModel::queryChanged);
    // Each new text starts the 300 ms pause again. The texts come 200 ms apart, so 600 ms pass
    // without a change, and the last 100 ms complete the pause after "nig".
    for (const QString text : { "n", "ni", "nig" }) {
        f.model->setSearchText(text);
        f.clock.advance(200);
    }
    QCOMPARE(changes.count(), 0);
    f.clock.advance(100);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(f.model->query().search, "nig");
    // A new search starts at the first page, since page 4 of the old list means nothing in the new
    // one.
    QCOMPARE(f.model->query().page, 1);
    QTRY_COMPARE(f.runRequests().size(), 3);
    QCOMPARE(f.runRequests().last(), "limit=50&order=desc&page=1&search=nig&sortBy=startedAt");
}

// The first event reloads at once. Events within a second of a reload share one reload at the end
// of that second, so a burst costs the runner one request instead of many.
void tst_RunsHistoryModel::runEventsReloadAtMostOncePerSecond()
{
    Test::RunsFixture f;
    QVERIFY(f.start());
    f.model->start();
    QTRY_VERIFY(f.loaded());
    const auto runEvent = [&f](const char *type) {
        f.push(QStringLiteral(R"({"type":"%1","runId":"x"})").arg(QLatin1String(type)));
    };
    runEvent("run_started"); // t = 0
    QTRY_COMPARE(f.model->reloadTick(), 1);
    f.clock.advance(500);
    runEvent("run_completed"); // t = 0.5: one reload at the end of that second
    f.push(QStringLiteral(R"({"type":"workflow_saved"})"));
    runEvent("run_step"); // t = 0.5 again: no second one
    // Real time passes here, not the fixture's, so the pushed events have arrived before the clock
    // moves on.
    QTest::qWait(50); // no reload before the second ends
    QCOMPARE(f.model->reloadTick(), 1);
    // 500 and 499 ms make 999, one short of the second, and the next millisecond brings the
    // reload.
    f.clock.advance(499);
    QCOMPARE(f.model->reloadTick(), 1);
    f.clock.advance(1);
    QCOMPARE(f.model->reloadTick(), 2); // t = 1.0
    f.clock.advance(1500);
    runEvent("run_started"); // t = 2.5: over a second since the last reload
    QTRY_COMPARE(f.model->reloadTick(), 3);
    QCOMPARE(f.clock.pendingTimers() > 0, true); // the duration ticks of running rows
    // The first load and three reloads.
    QTRY_COMPARE(f.runRequests().size(), 4);
}

void tst_RunsHistoryModel::stepEventsMoveTheCurrentStep()
{
    Test::RunsFixture f;
    QVERIFY(f.start());
    f.model->start();
    QTRY_VERIFY(f.loaded());
    // Completing step 2 moves the run on to step 3, while starting step 2 sets 2 itself. The index
    // may also come as text.
    f.push(R"({"type":"step_completed","runId":"a","stepIndex":2})");
    QTRY_COMPARE(f.model->runs().at(0).currentStepIndex, 3);
    f.push(R"({"type":"step_started","runId":"a","stepIndex":"2"})");
    QTRY_COMPARE(f.model->runs().at(0).currentStepIndex, 2);
    // An unknown run and a missing index must both be ignored.
    f.push(R"({"type":"step_started","runId":"zz","stepIndex":4})");
    f.push(R"({"type":"step_started","runId":"b"})");
    f.push(R"({"type":"step_completed","runId":"b","stepIndex":0})");
    // This event was pushed last, so once it shows, the two before it have been handled and what
    // they left alone can be checked.
    QTRY_COMPARE(f.model->runs().at(1).currentStepIndex, 1);
    QCOMPARE(f.model->runs().at(0).currentStepIndex, 2);
    // Step events change the rows in place and cost no request for the list.
    QCOMPARE(f.model->reloadTick(), 0);
    QCOMPARE(f.runRequests().size(), 1);
}

void tst_RunsHistoryModel::filtersAndPagerGoBackToFirstPage()
{
    Test::RunsFixture f;
    // Ten pages make pages 3 to 5 valid, so a change of page comes from the call under test and
    // not from clamping.
    QVERIFY(f.start([](const FakeRequest &) { return FakeResponse::json(runsReply({ "a" }, 500, 10)); }));
    RunsQuery query;
    query.page = 4;
    f.model->setQuery(query);
    f.model->start();
    QTRY_VERIFY(f.loaded());
    // Goes back to page 4 before each change, so a result of 1 can't be left over from the change
    // before. The page is read straight after the call, without waiting for a reply.
    const auto pageAfter = [&f](auto change) {
        RunsQuery q = f.model->query();
        q.page = 4;
        f.model->setQuery(q);
        change();
        return f.model->query().page;
    };
    QCOMPARE(pageAfter([&] { f.model->setStatusFilter(WFRunStatusFilter::Stopped); }), 1);
    QCOMPARE(pageAfter([&] { f.model->setWorkflowFilter(QStringLiteral("w")); }), 1);
    QCOMPARE(f.model->query().workflowId, QStringLiteral("w"));
    // An empty id removes the filter altogether, so the query holds no value instead of an empty
    // one.
    QCOMPARE(pageAfter([&] { f.model->setWorkflowFilter(QString()); }), 1);
    QCOMPARE(f.model->query().workflowId, std::nullopt);
    QCOMPARE(pageAfter([&] { f.model->setUseDates(true); }), 1);
    QCOMPARE(pageAfter([&] { QVERIFY(f.model->setSortOrder(RunsTableModel::Workflow, true)); }), 1);
    QCOMPARE(f.model->query().sortBy, "workflowName");
    QVERIFY(f.model->query().ascending);
    QCOMPARE(pageAfter([&] { f.model->nextPage(); }), 5);
    QCOMPARE(pageAfter([&] { f.model->previousPage(); }), 3);
    // Steps is not sortable: nothing changes.
    const RunsQuery before = f.model->query();
    QVERIFY(!f.model->setSortOrder(RunsTableModel::Steps, false));
    QCOMPARE(f.model->query(), before);
    QVERIFY(f.model->setSortOrder(RunsTableModel::Started, false));
    QCOMPARE(f.model->query().sortBy, "startedAt");

    f.model->setSearchText(QStringLiteral("  "));
    f.clock.advance(300);
    // The status and dates set above still filter here, besides the blank search text.
    QVERIFY(f.model->query().isFiltered());
    f.model->clearFilters();
    RunsQuery cleared;
    // Clearing gives back a default query, and the search field and the dates box follow it.
    QCOMPARE(f.model->query(), cleared);
    QCOMPARE(f.model->searchText(), QString());
    QVERIFY(!f.model->useDates());
    // The head keeps the column last clicked.
    QCOMPARE(f.model->sortColumn(), int(RunsTableModel::Started));
}

void tst_RunsHistoryModel::datesBoundTheLocalDays()
{
    // The zone applies to the whole process, and tzset() makes the C library read it again. The
    // old value is put back after the block below, once the fixture in it is gone.
    const QByteArray savedTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    {
        Test::RunsFixture f;
        QVERIFY(f.start());
        // The default range reaches from seven days ago to today by the fixture's clock.
        QCOMPARE(f.model->fromDate(), QDate(2025, 12, 25));
        QCOMPARE(f.model->toDate(), QDate(2026, 1, 1));
        // Dates can be chosen while they are switched off; they reach the query only once
        // setUseDates(true) is called.
        f.model->setFromDate(QDate(2025, 3, 10));
        QVERIFY(!f.model->query().from);
        f.model->setToDate(QDate(2025, 3, 30)); // the day summer time starts
        f.model->setUseDates(true);
        // Midnight on 10 March is at UTC+1, so the range starts at 23:00 UTC on the 9th. The end
        // is the last second of 30 March, by then at UTC+2, which gives 21:59:59 UTC. A single
        // offset for both would be an hour out.
        QCOMPARE(f.model->query().from, QDateTime(QDate(2025, 3, 9), QTime(23, 0), Qt::UTC));
        QCOMPARE(f.model->query().to, QDateTime(QDate(2025, 3, 30), QTime(21, 59, 59), Qt::UTC));
        f.model->setUseDates(false);
        QVERIFY(!f.model->query().from && !f.model->query().to);
        // Switching the dates off empties the query but keeps the chosen days for the next time.
        QCOMPARE(f.model->fromDate(), QDate(2025, 3, 10));
    }
    qputenv("TZ", savedTz);
    tzset();
}

void tst_RunsHistoryModel::pagerAndSubtitle_data()
{
    QTest::addColumn<QStringList>("runs");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("pageText");
    QTest::addColumn<QString>("subtitle");
    // Even with 0 pages from the runner, the text reads page 1 of 1 and the range starts at 0.
    QTest::newRow("empty") << QStringList {} << qint64(0) << 0 << 1 << false << "0–0 of 0"
                           << "Page 1 of 1"
                           << "0 runs";
    QTest::newRow("one") << QStringList { "a:completed" } << qint64(1) << 1 << 1 << false << "1–1 of 1"
                         << "Page 1 of 1"
                         << "1 run";
    // Page 3 at fifty a page starts at 101, and its end is cut to the total of 120. The range goes
    // by page and total, not by the three rows received. The pending run counts among the two
    // running.
    QTest::newRow("last page, filtered, two running")
        << QStringList { "a", "b:pending", "c:failed" } << qint64(120) << 3 << 3 << true << "101–120 of 120"
        << "Page 3 of 3"
        << "120 runs matching · 2 running";
}

void tst_RunsHistoryModel::pagerAndSubtitle()
{
    QFETCH(QStringList, runs);
    QFETCH(qint64, total);
    QFETCH(int, pages);
    QFETCH(int, page);
    QFETCH(bool, filtered);
    Test::RunsFixture f;
    QVERIFY(f.start([=](const FakeRequest &) { return FakeResponse::json(runsReply(runs, total, pages)); }));
    RunsQuery query;
    query.page = page;
    // Any status filter would do to bring "matching" into the subtitle; the fake runner returns
    // the same rows regardless.
    if (filtered)
        query.status = WFRunStatusFilter::Running;
    f.model->setQuery(query);
    f.model->start();
    QTRY_VERIFY(f.loaded());
    const RunsPager pager = f.model->pager();
    QTEST(pager.rangeText(), "range");
    QTEST(pager.pageText(), "pageText");
    QTEST(f.model->subtitle().text(), "subtitle");
    QCOMPARE(pager.canGoBack(), page >= 2);
    // Each row of data is on its last page, so there is nowhere to go forward.
    QVERIFY(!pager.canGoForward());
}

void tst_RunsHistoryModel::unknownViewModeShowsTable()
{
    Test::RunsFixture f;
    QVERIFY(f.start());
    // The stored word for the board is "Board", so the enum's own name is unknown here and falls
    // back to the table.
    f.defaults->set(RunsSettings::viewMode, QStringLiteral("Kanban"));
    QCOMPARE(f.model->mode(), RunsViewMode::Table);
    f.model->setMode(RunsViewMode::Kanban);
    QCOMPARE(f.defaults->get(RunsSettings::viewMode), "Board");
    QCOMPARE(f.model->mode(), RunsViewMode::Kanban);
}

PELORIN_TEST(tst_RunsHistoryModel)
#include "tst_RunsHistoryModel.moc"
