/*
 * Drives a runs model through its row menu and its stop, resume and rerun calls against a fake
 * HTTP server, then checks the query, path, selection, message and requests that result. Each test
 * builds its own fixture, starts the server side before the model, and waits until the first page
 * is loaded, because the menus are built from the rows of that page. Replies arrive
 * asynchronously, so their effects are awaited with the QTRY macros. The search test instead moves
 * the fixture's clock by hand, so it needs no real delay.
 */
#include "JsonFixture.h"
#include "RunsFixture.h"
#include "TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using Test::FakeRequest;
using Test::FakeResponse;
using Test::runsReply;

namespace {

// Flattens a menu to strings so that one comparison covers order, wording, enabled state and
// dividers. A disabled item gains "(off) " in front and an item with a divider below it gains " |"
// behind, as in "Run Again |".
QStringList labels(const QList<RunsMenuItem> &items)
{
    QStringList out;
    for (const RunsMenuItem &item : items)
        out.append((item.enabled ? QString() : QStringLiteral("(off) ")) + item.label
            + (item.dividerAfter ? QStringLiteral(" |") : QString()));
    return out;
}

// Looks an item up by its id, so a test doesn't depend on label or position. The first match wins,
// and an id that isn't in the menu gives a default-constructed item.
RunsMenuItem itemNamed(const QList<RunsMenuItem> &items, const QString &id)
{
    for (const RunsMenuItem &item : items) {
        if (item.id == id)
            return item;
    }
    return {};
}

// Lists the paths requested with one method, in the order the server holds them. It reads the raw
// path so that percent-encoding stays visible to the comparison.
QStringList paths(const Test::FakeServer &server, const QByteArray &method)
{
    QStringList out;
    for (const FakeRequest &request : server.requests()) {
        if (request.method == method)
            out.append(QString::fromLatin1(request.rawPath));
    }
    return out;
}

} // namespace

class tst_RunsActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowMenuByStatusAndCount_data();
    void rowMenuByStatusAndCount();
    void showRunsOfTheWorkflowStartsAFreshQuery();
    void copyAndTagItems();
    void stopGoesOnAfterAFailureAndReloadsOnce();
    void resumeOpensTheRunTheReplyNames();
    void runAgainSendsTheStoredDefinition();
};

// Each row pairs the ids passed to the menu with the flattened labels expected for them. The page
// is the same in all rows, so only the choice of ids changes the result.
void tst_RunsActions::rowMenuByStatusAndCount_data()
{
    QTest::addColumn<QStringList>("page");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("menu");
    const QStringList page { "a:completed", "b:failed", "c:stopped", "d:running", "e:pending", "f:weird" };
    // U+2068 and U+2069 are invisible Unicode isolates that keep a name's text direction from
    // disturbing the label around it. They are part of the expected string, and a comparison
    // without them fails.
    const QString showRuns = QStringLiteral("Show Runs of “\u2068Flow %1\u2069”");
    QTest::newRow("nothing") << page << QStringList {} << QStringList {};
    // Ids that match no loaded row give the same empty menu as no ids at all.
    QTest::newRow("not on the page") << page << QStringList { "x", "y" } << QStringList {};
    QTest::newRow("completed") << page << QStringList { "a" }
                               << QStringList { "Open Run", "Run Again |", showRuns.arg("a"),
                                      "Workflow Analytics", "Add Tag… |", "Copy Run ID" };
    QTest::newRow("failed") << page << QStringList { "b" }
                            << QStringList { "Open Run", "Resume from Failed Step", "Run Again |",
                                   showRuns.arg("b"), "Workflow Analytics", "Add Tag… |", "Copy Run ID" };
    QTest::newRow("stopped") << page << QStringList { "c" }
                             << QStringList { "Open Run", "Resume from Failed Step", "Run Again |",
                                    showRuns.arg("c"), "Workflow Analytics", "Add Tag… |", "Copy Run ID" };
    // A status outside the known words counts as active: "weird" is offered Stop Run and no
    // resume.
    QTest::newRow("unknown word is active")
        << page << QStringList { "f" }
        << QStringList { "Open Run", "Stop Run", "Run Again |", showRuns.arg("f"), "Workflow Analytics",
               "Add Tag… |", "Copy Run ID" };
    // "zz" isn't on the page, so three ids still give labels that count 2. Both matched runs have
    // ended, which leaves out the stop item.
    QTest::newRow("two finished: no stop")
        << page << QStringList { "a", "b", "zz" }
        << QStringList { "Compare 2 Runs", "Add Tag to 2 Runs…", "Export 2 as CSV…", "Copy Run IDs" };
    // Stop counts only the active runs, here just d, while the other labels count all three.
    QTest::newRow("one active among three") << page << QStringList { "d", "a", "b" }
                                            << QStringList { "Compare 3 Runs", "Stop 1 Running",
                                                   "Add Tag to 3 Runs…", "Export 3 as CSV…", "Copy Run IDs" };
    // With five runs Compare stays in the menu but is disabled. Running d and pending e both count
    // as active, hence "Stop 2 Running".
    QTest::newRow("five: compare off") << page << QStringList { "a", "b", "c", "d", "e" }
                                       << QStringList { "(off) Compare 5 Runs", "Stop 2 Running",
                                              "Add Tag to 5 Runs…", "Export 5 as CSV…", "Copy Run IDs" };
}

void tst_RunsActions::rowMenuByStatusAndCount()
{
    QFETCH(QStringList, page);
    QFETCH(QStringList, ids);
    Test::RunsFixture f;
    QVERIFY(f.start([page](const FakeRequest &) { return FakeResponse::json(runsReply(page)); }));
    f.model->start();
    QTRY_VERIFY(f.loaded());
    QTEST(labels(f.model->rowMenu(QSet<QString>(ids.cbegin(), ids.cend()))), "menu");
}

// Page, status, sort order and search text are all set away from their defaults first, so the
// comparison with a query that holds only a workflow id shows that none of them survives.
void tst_RunsActions::showRunsOfTheWorkflowStartsAFreshQuery()
{
    Test::RunsFixture f;
    QVERIFY(
        f.start([](const FakeRequest &) { return FakeResponse::json(runsReply({ "a:failed" }, 300, 6)); }));
    RunsQuery query;
    query.page = 3;
    query.status = WFRunStatusFilter::Failed;
    query.sortBy = QStringLiteral("status");
    f.model->setQuery(query);
    f.model->start();
    f.model->setSearchText(QStringLiteral("nightly"));
    f.clock.advance(300);
    QTRY_VERIFY(f.loaded());
    itemNamed(f.model->rowMenu({ "a" }), "Runs.ShowRuns").action();
    RunsQuery expected;
    expected.workflowId = QStringLiteral("wf-a");
    QCOMPARE(f.model->query(), expected);
    QCOMPARE(f.model->searchText(), QString());
    // Moves the clock on once more, so that a search still waiting on it would run now and show up
    // as a changed query.
    f.clock.advance(300);
    QCOMPARE(f.model->query(), expected);

    itemNamed(f.model->rowMenu({ "a" }), "Runs.Analytics").action();
    QCOMPARE(f.model->path().routes(),
        QVariantList { RunsRoute::analytics("wf-a", Outside(QStringLiteral("Flow a"))).toVariant() });
}

void tst_RunsActions::copyAndTagItems()
{
    Test::RunsFixture f;
    QVERIFY(f.start([](const FakeRequest &) { return FakeResponse::json(runsReply({ "a", "b", "c" })); }));
    f.model->start();
    QTRY_VERIFY(f.loaded());
    // The ids go in as a set, which has no order of its own, yet the copied text must follow the
    // rows of the reply: a, b, c, joined by newlines.
    itemNamed(f.model->rowMenu({ "c", "a", "b" }), "Runs.CopyRunIDs").action();
    itemNamed(f.model->rowMenu({ "b" }), "Runs.CopyRunID").action();
    QCOMPARE(f.copied, (QStringList { "a\nb\nc", "b" }));

    // Row b lies outside the selection of a and c, so tagging from its menu must replace the
    // selection with b alone.
    f.model->setSelection({ "a", "c" });
    itemNamed(f.model->rowMenu({ "b" }), "Runs.AddTag").action();
    QCOMPARE(f.model->selection(), QSet<QString> { "b" });
    QVERIFY(f.model->tagging());
    // Tagging is switched off again so that the later check can only pass if the second action
    // turns it on.
    f.model->setTagging(false);
    f.model->setSelection({ "a", "c" });
    itemNamed(f.model->rowMenu({ "a", "c" }), "Runs.AddTags").action();
    QCOMPARE(f.model->selection(), (QSet<QString> { "a", "c" }));
    QVERIFY(f.model->tagging());

    itemNamed(f.model->rowMenu({ "c", "a" }), "Runs.Compare").action();
    QCOMPARE(f.model->path().routes(), QVariantList { RunsRoute::compare({ "a", "c" }).toVariant() });
}

// Stops three runs where the server refuses the second. The third must still be requested, and the
// whole batch must end in a single reload.
void tst_RunsActions::stopGoesOnAfterAFailureAndReloadsOnce()
{
    Test::RunsFixture f;
    QVERIFY(f.start());
    // The prefix route answers for all the ids, including the one whose path is percent-encoded.
    f.runner.server.routePrefix("POST", "/api/runs/", [](const FakeRequest &request) {
        if (request.rawPath.contains("second"))
            return FakeResponse::json(R"({"error":"Run is not running"})", 409);
        return FakeResponse::json("{}");
    });
    f.model->start();
    QTRY_VERIFY(f.loaded());
    QSignalSpy ticks(f.model.get(), &RunsHistoryModel::reloadTickChanged);
    f.model->startStop({ "first", "second", "../third?x" });
    QTRY_COMPARE(ticks.count(), 1);
    // The slash and the question mark in the third id are encoded, so the id stays one path
    // segment and can't start a query string.
    QCOMPARE(paths(f.runner.server, "POST"),
        (QStringList { "/api/runs/first/stop", "/api/runs/second/stop", "/api/runs/..%2Fthird%3Fx/stop" }));
    for (const FakeRequest &request : f.runner.server.requests()) {
        if (request.method == "POST")
            QCOMPARE(request.body, "{}");
    }
    QVERIFY(f.model->message() && f.model->message()->isError);
    QVERIFY(f.model->message()->text.text().contains("Run is not running"));
    // The refusal must appear without the "Couldn't" opening that failed resumes and reruns have.
    QVERIFY(!f.model->message()->text.text().startsWith("Couldn't"));
    // One request comes from the initial load and one from the reload after the batch.
    QTRY_COMPARE(f.runRequests().size(), 2);

    // An empty list reloads at once.
    f.model->startStop({});
    QTRY_COMPARE(ticks.count(), 2);
}

void tst_RunsActions::resumeOpensTheRunTheReplyNames()
{
    Test::RunsFixture f;
    QVERIFY(f.start());
    int calls = 0;
    // The counter makes the same route give three replies in turn: a numeric run id, a success
    // without an id, and an error.
    f.runner.server.route("POST", "/api/runs/r1/resume", [&calls](const FakeRequest &) {
        ++calls;
        if (calls == 1)
            return FakeResponse::json(R"({"runId":42})");
        if (calls == 2)
            return FakeResponse::json(R"({"ok":true})");
        return FakeResponse::json(R"({"error":"no checkpoint"})", 400);
    });
    f.model->start();
    QTRY_VERIFY(f.loaded());
    f.model->startResume("r1");
    // The reply holds 42 as a JSON number, and the route must carry it as the string "42".
    QTRY_COMPARE(f.model->path().routes(), QVariantList { RunsRoute::run("42").toVariant() });
    // Empties the path, so that it can only be non-empty later if the second reply navigates.
    f.model->path().popToRoot();
    f.model->startResume("r1");
    // This shows only that the request reached the server. The reply may still be on its way,
    // hence the short wait before the path is checked.
    QTRY_COMPARE(calls, 2);
    QTest::qWait(20); // no navigation comes meanwhile
    QVERIFY(f.model->path().isEmpty());
    f.model->startResume("r1");
    QTRY_VERIFY(f.model->message().has_value());
    QCOMPARE(f.model->message()->text.text().left(17), "Couldn't resume: ");
    QVERIFY(f.model->message()->text.text().contains("no checkpoint"));
    // None of the three outcomes may trigger a reload.
    QCOMPARE(f.model->reloadTick(), 0);
}

// A rerun first fetches the workflow's history and then posts the definition found there. Three
// workflows cover an empty history, a failing request and a usable version.
void tst_RunsActions::runAgainSendsTheStoredDefinition()
{
    Test::RunsFixture f;
    QVERIFY(f.start());
    f.runner.server.route("GET", "/api/workflows/wf-none/history", FakeResponse::json(R"({"history":[]})"));
    f.runner.server.route("GET", "/api/workflows/wf-a/history",
        FakeResponse::json(
            R"({"history":[{"version":3,"workflowJson":{"id":"wf-a","name":"A","version":3,"projectId":"p",)"
            R"("steps":[{"type":"click","requiresReview":true}]}}]})"));
    f.runner.server.route(
        "GET", "/api/workflows/wf-down/history", FakeResponse::json(R"({"error":"boom"})", 500));
    f.runner.server.route("POST", "/api/runs", FakeResponse::json(R"({"runId":"new-run"})"));
    f.model->start();
    QTRY_VERIFY(f.loaded());

    WorkflowRun none;
    none.workflowId = Outside(QStringLiteral("wf-none"));
    none.workflowName = Outside(QStringLiteral("Ghost"));
    f.model->startRerun(none);
    QTRY_VERIFY(f.model->message().has_value());
    QCOMPARE(f.model->message()->text,
        "No stored definition for “\u2068Ghost\u2069”. Import its JSON to run it again.");
    // Without a stored definition the rerun must end before it posts anything.
    QVERIFY(paths(f.runner.server, "POST").isEmpty());

    WorkflowRun down;
    down.workflowId = Outside(QStringLiteral("wf-down"));
    f.model->startRerun(down);
    // The message from the previous rerun is still set, so the wait is for its text to change and
    // not merely for a message to exist.
    QTRY_VERIFY(f.model->message()->text.text().startsWith("Couldn't start: "));

    WorkflowRun run;
    run.workflowId = Outside(QStringLiteral("wf-a"));
    f.model->startRerun(run);
    QTRY_COMPARE(f.model->path().routes(), QVariantList { RunsRoute::run("new-run").toVariant() });
    // The awaited route takes its id from the reply to the POST, so that request has been recorded
    // by now.
    const FakeRequest post = f.runner.server.lastRequest();
    const JSONValue body = Test::json(post.body);
    // The definition is wrapped in a single "workflow" key. The stored projectId and the step's
    // requiresReview must both be gone from what is sent.
    QCOMPARE(body.keys(), QStringList { "workflow" });
    QCOMPARE(body["workflow"]["name"].string(), "A");
    QVERIFY(!body["workflow"].contains(u"projectId"));
    QVERIFY(!body["workflow"]["steps"].at(0).contains(u"requiresReview"));
}

PELORIN_TEST(tst_RunsActions)
#include "tst_RunsActions.moc"
