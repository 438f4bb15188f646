/*
 * Drives BetaFlowsModel against a fake runner that answers from a table of canned replies keyed by
 * method and path. FlowsReady fills the table, readies the model and loads the tab, so a test
 * begins with two flows, no selection and an empty request log. A test then swaps a reply in
 * actions or parks a request through held, calls the tab, and checks what it shows and what it
 * sent. A reply has to be in the table before the call that fetches it. QCoro::waitFor covers
 * tasks that can be awaited, the QTRY macros work that goes on after a call has returned.
 */
#include "BetaTesting/BetaFlowEditorModel.h"
#include "BetaTesting/BetaFlowsModel.h"
#include "BetaTesting/BetaTestingModel.h"
#include "BetaTestingFixture.h"
#include "JsonFixture.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "TestingKit/TestingToastText.h"

#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// The ids "w/1" and "f/1" hold a slash on purpose. It must reach the runner as %2F, inside one
// path segment; sent raw, the request would not match its key here.
const QString flowListKey = u"GET /api/beta-testing/projects/w%2F1/concurrent-flows"_s;
const QString flowRunsA = u"GET /api/beta-testing/concurrent-flows/f%2F1/runs"_s;
const QString flowRunsB = u"GET /api/beta-testing/concurrent-flows/f2/runs"_s;

// The tab is built on the base fixture's model. As a member of the derived struct it is destroyed
// before the base, so it goes first.
struct FlowsReady : Test::BetaTestingFixture
{
    std::unique_ptr<BetaFlowsModel> tab;
    FlowsReady()
    {
        // The second flow leaves out its users and actions, so the list loads only if missing
        // parts are accepted.
        actions.insert(flowListKey, FakeResponse::json(R"({"flows":[
            {"id":"f/1","name":"Race","userProfiles":[{"id":"u1"},{"id":"u2"}],"actions":[{}]},
            {"id":"f2","name":"Admin edits"}]})"));
        // The runs are listed out of order and one has no start time, so the order a test sees is
        // the tab's sorting and not the reply's.
        actions.insert(flowRunsA, FakeResponse::json(R"({"runs":[
            {"status":"completed","startedAt":"2026-03-01T10:00:00Z","runId":"r1"},
            {"status":"running"},
            {"status":"failed","startedAt":"2026-03-01T11:00:00Z","userResults":[{"userId":"u1","actions":[{"success":false,"error":"Sold out"}]}]}]})"));
        actions.insert(flowRunsB, FakeResponse::json(R"({"runs":[{"status":"passed"}]})"));
        // The replies above have to be in place by now, because start() sends the first list
        // request.
        makeReady();
        tab = std::make_unique<BetaFlowsModel>(
            *model, Test::decoded<BetaProject>(Test::json(R"({"id":"w/1","name":"Shop"})")));
        tab->start();
        QTRY_COMPARE(tab->loadState(), LoadState::loaded());
        // Forgets the requests of the start-up, so that a count of 0 in a test means nothing was
        // sent since.
        runner.clearRequests();
    }
    // Splits a table key at its first space, so "GET /api/x" is counted as method "GET" and path
    // "/api/x". The key must contain that space.
    int requests(const QString &key) const
    {
        const qsizetype space = key.indexOf(u' ');
        return count(key.left(space).toLatin1(), key.mid(space + 1).toLatin1());
    }
    // Gives the statuses in the tab's own order, so one comparison checks content, sorting and
    // number of runs.
    QStringList runStatuses() const
    {
        QStringList statuses;
        for (const BetaFlowRun &run : tab->flowRuns())
            statuses.append(run.status.wire());
        return statuses;
    }
};

} // namespace

class tst_BetaFlowsModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A failed load changes the load state and leaves the flows as they were; only a reply that
    // reads replaces them.
    void loadsFlowsAndKeepsThemOnFailure()
    {
        FlowsReady f;
        QCOMPARE(f.tab->flows().size(), 2);
        QCOMPARE(f.tab->flows()[0].users.size(), 2);
        QCOMPARE(f.tab->flows()[1].name.wire(), u"Admin edits"_s);
        QVERIFY(!f.tab->selection() && f.tab->flowRuns().isEmpty());

        // insert() replaces the earlier entry, so the next load gets the 500. The text in its
        // "error" field becomes the failure shown.
        f.actions.insert(flowListKey, FakeResponse::json(R"({"error":"flows broke"})", 500));
        QCoro::waitFor(f.tab->load());
        QCOMPARE(f.tab->loadState(), LoadState::failed(Outside(u"flows broke"_s).shown()));
        QCOMPARE(f.tab->flows().size(), 2);

        // A reply without its list fails the same way: read as none, it would say "No Concurrent Flows".
        f.actions.insert(flowListKey, FakeResponse::json(R"({"flows":{"id":"f9"}})"));
        QCoro::waitFor(f.tab->load());
        QCOMPARE(f.tab->loadState(),
            LoadState::failed(ShownText::ours(u"The runner's reply couldn't be read."_s)));
        QCOMPARE(f.tab->flows().size(), 2);
        // A list that is present but empty is a real answer: the two kept flows go and the state
        // is loaded again.
        f.actions.insert(flowListKey, FakeResponse::json(R"({"flows":[]})"));
        QCoro::waitFor(f.tab->load());
        QCOMPARE(f.tab->loadState(), LoadState::loaded());
        QVERIFY(f.tab->flows().isEmpty());
    }

    // setSelection() returns before the runs are there, so two selections can overlap. The later
    // one decides what is shown, whichever answer comes last.
    void selectionLoadsItsRunsNewestFirstAndTheNewestSelectionWins()
    {
        FlowsReady f;
        f.held.insert(flowRunsA);
        f.tab->setSelection(u"f/1"_s);
        // Waits until the first request has reached the runner. Otherwise the second selection
        // could come before it was sent, and there would be nothing to supersede or to release.
        QTRY_COMPARE(f.runner.heldCount(), 1);
        f.tab->setSelection(u"f2"_s); // while the first flow's runs are on their way
        QTRY_COMPARE(f.runStatuses(), QStringList({ u"passed"_s }));
        // The superseded request was cancelled: its late answer has nowhere to go.
        f.runner.release(0, FakeResponse::json(R"({"runs":[{"status":"stale"}]})"));
        QCoro::waitFor(f.tab->loadRuns());
        QCOMPARE(f.runStatuses(), QStringList({ u"passed"_s }));

        f.held.clear();
        f.tab->setSelection(u"f/1"_s);
        // Started at 11:00, then 10:00, then the run without a start time, which sorts last.
        QTRY_COMPARE(f.runStatuses(), QStringList({ u"failed"_s, u"completed"_s, u"running"_s }));
        const BetaFlowRun failed = f.tab->flowRuns().first();
        // User u1 has one action and it did not succeed, hence 0/1, followed by that action's
        // error. The user id and the error come from the reply and are isolated; the words between
        // are the app's own.
        QCOMPARE(failed.users.value(0).text,
            OutsideText::isolated(u"u1") + u": 0/1 actions ok — "_s + OutsideText::isolated(u"Sold out"));
        QVERIFY(!failed.runId);
        QCOMPARE(f.tab->flowRuns()[1].runId, u"r1"_s);

        // A failed reload keeps the flow's runs and says so in their state, never in the action
        // banner; another flow's never stay, and a reply without its list is a failure too.
        QCOMPARE(f.tab->runsState(), LoadState::loaded());
        f.actions.insert(flowRunsA, FakeResponse::json(R"({"error":"x"})", 500));
        QCoro::waitFor(f.tab->loadRuns());
        QCOMPARE(f.runStatuses(), QStringList({ u"failed"_s, u"completed"_s, u"running"_s }));
        QCOMPARE(f.tab->runsState(), LoadState::failed(Outside(u"x"_s).shown()));
        QVERIFY(!f.tab->error());
        f.actions.insert(flowRunsB, FakeResponse::json(R"({"ok":true})"));
        f.tab->setSelection(u"f2"_s);
        QTRY_COMPARE(f.tab->runsState(),
            LoadState::failed(ShownText::ours(u"The runner's reply couldn't be read."_s)));
        QVERIFY(f.tab->flowRuns().isEmpty());
        QVERIFY(!f.tab->error());
        // No selection, no runs.
        f.actions.insert(flowRunsB, FakeResponse::json(R"({"runs":[{"status":"passed"}]})"));
        // Puts one run back first, so that the empty list below can only come from clearing the
        // selection.
        QCoro::waitFor(f.tab->loadRuns());
        QCOMPARE(f.tab->flowRuns().size(), 1);
        QCOMPARE(f.tab->runsState(), LoadState::loaded());
        f.tab->setSelection(std::nullopt);
        QTRY_VERIFY(f.tab->flowRuns().isEmpty());
    }

    // The clear and the new selection follow each other with no event loop between them. A clear
    // that took effect late would wipe the runs of the newer selection.
    void clearingASelectionAndSettingItAgainShowsTheNewestRuns()
    {
        FlowsReady f;
        f.held.insert(flowRunsA);
        f.tab->setSelection(u"f/1"_s);
        QTRY_COMPARE(f.runner.heldCount(), 1);
        f.tab->setSelection(std::nullopt); // cleared while the runs are on their way...
        f.tab->setSelection(u"f2"_s); // ...and set again at once
        QTRY_COMPARE(f.runStatuses(), QStringList({ u"passed"_s }));
        f.runner.release(0, FakeResponse::json(R"({"runs":[{"status":"stale"}]})"));
        // The same again for a flow whose runs are already shown: dropping it and choosing it
        // again must end with its runs, not with an empty list.
        f.tab->setSelection(std::nullopt);
        f.tab->setSelection(u"f2"_s);
        QCoro::waitFor(f.tab->loadRuns());
        QCOMPARE(f.tab->selection(), u"f2"_s);
        QCOMPARE(f.runStatuses(), QStringList({ u"passed"_s }));
    }

    // run() finishes only after the selection has moved and the runs of the started flow are
    // loaded, which is why plain QCOMPARE is enough after the wait.
    void startingARunSelectsItsFlowAndShowsItsRuns()
    {
        FlowsReady f;
        f.tab->setSelection(u"f2"_s);
        QTRY_COMPARE(f.tab->flowRuns().size(), 1);
        // Drops the requests made by the selection, so that request 0 below is the first one run()
        // sends.
        f.runner.clearRequests();
        QCoro::waitFor(f.tab->run(f.tab->flows().first()));
        const Test::FakeRequest start = f.runner.requests().value(0);
        QCOMPARE(start.method + ' ' + start.rawPath,
            QByteArray("POST /api/beta-testing/concurrent-flows/f%2F1/run"));
        // Both sides are parsed first, so key order and spacing do not matter.
        QCOMPARE(Test::json(start.body), Test::json(R"({"config":{"liveViewMode":"off"}})"));
        QCOMPARE(f.tab->toast().text(), u"Started \u2068Race\u2069"_s);
        QCOMPARE(f.tab->selection(), u"f/1"_s);
        QCOMPARE(f.tab->flowRuns().size(), 3);

        // With the runner closed, starting f2 fails and the selection stays on f/1: it moves only
        // once a start has succeeded.
        f.runner.close();
        QCoro::waitFor(f.tab->run(f.tab->flows().last()));
        QCOMPARE(f.tab->error(), BetaTesting::unreachableText);
        QCOMPARE(f.tab->selection(), u"f/1"_s);
    }

    void runSelectedDoesNothingForAFlowThatIsGone()
    {
        FlowsReady f;
        // A selection need not name a listed flow. The tab still asks for its runs, but
        // runSelected() finds no flow to start.
        f.tab->setSelection(u"gone"_s);
        QTRY_COMPARE(f.requests(u"GET /api/beta-testing/concurrent-flows/gone/runs"_s), 1);
        f.tab->runSelected();
        f.tab->setSelection(u"f2"_s); // a marker: its runs come after anything sent before
        QTRY_COMPARE(f.tab->flowRuns().size(), 1);
        QCOMPARE(f.count("POST", "/api/beta-testing/concurrent-flows/gone/run"), 0);
    }

    // remove() reloads the flows only when the runner accepted the delete. A refusal, here a 409,
    // puts the runner's text in error() and sends no list request.
    void deleteReloadsAndAFailureStaysUntilCleared()
    {
        FlowsReady f;
        f.tab->setSelection(u"f/1"_s);
        QTRY_COMPARE(f.tab->flowRuns().size(), 3);
        const QString deleteKey = u"DELETE /api/beta-testing/concurrent-flows/f%2F1"_s;
        f.actions.insert(deleteKey, FakeResponse::json(R"({"error":"Flow is running"})", 409));
        QCoro::waitFor(f.tab->remove(f.tab->flows().first()));
        QCOMPARE(f.tab->error(), u"Flow is running"_s);
        QCOMPARE(f.requests(flowListKey), 0);

        // Without an entry the fake runner accepts the delete.
        f.actions.remove(deleteKey);
        f.actions.insert(flowListKey, FakeResponse::json(R"({"flows":[{"id":"f2","name":"Admin edits"}]})"));
        QCoro::waitFor(f.tab->remove(f.tab->flows().first()));
        QCOMPARE(f.tab->flows().size(), 1);
        QCOMPARE(f.tab->error(), u"Flow is running"_s); // a later success does not clear it
        // The deleted flow was the selected one, yet its id and its three runs stay. The selection
        // can therefore name a flow that flows() no longer holds.
        QCOMPARE(f.tab->selection(), u"f/1"_s);
        QCOMPARE(f.tab->flowRuns().size(), 3);
        f.tab->clearError();
        QVERIFY(!f.tab->error());
    }

    // An event counts only if both its type and its project match. The first three pushed here
    // fail on another project, a missing project and another type.
    void progressOfThisWebappReloadsTheSelectedRuns()
    {
        FlowsReady f;
        f.tab->setSelection(u"f2"_s);
        QTRY_COMPARE(f.tab->flowRuns().size(), 1);
        f.runner.clearRequests();
        f.pushEvent(R"({"type":"beta_test_concurrent_progress","projectId":"other"})");
        f.pushEvent(R"({"type":"beta_test_concurrent_progress"})");
        f.pushEvent(R"({"type":"beta_test_progress","projectId":"w/1"})");
        f.actions.insert(
            flowRunsB, FakeResponse::json(R"({"runs":[{"status":"running"},{"status":"passed"}]})"));
        // The run id matches none of f2's runs, which carry no id, and the reload still happens:
        // the project decides, not the run.
        f.pushEvent(R"({"type":"beta_test_concurrent_progress","projectId":"w/1","runId":"x"})");
        QTRY_COMPARE(f.tab->flowRuns().size(), 2);
        // One request in total shows that the three events before it asked for nothing.
        QCOMPARE(f.requests(flowRunsB), 1);
        QCOMPARE(f.requests(flowListKey), 0); // the flows are not reloaded
    }

    // The tab makes the editor and hands out a plain pointer, which the test uses but does not
    // delete. No flow given means a new one.
    void aSaveInTheEditorShowsFlowSavedAndReloads()
    {
        FlowsReady f;
        BetaFlowEditorModel *editor = f.tab->edit(std::nullopt);
        QVERIFY(editor->isNew());
        QCOMPARE(editor->flow().users.size(), 2); // the blank flow
        editor->setName(u"Checkout race"_s);
        f.actions.insert(flowListKey, FakeResponse::json(R"({"flows":[{"id":"f3"}]})"));
        QCoro::waitFor(editor->save());
        QCOMPARE(f.tab->toast().text(), u"Flow saved"_s);
        // The toast is there when save() finishes, but the reload it sets off may still be
        // running, so the list is waited for.
        QTRY_COMPARE(f.tab->flows().size(), 1);
        QCOMPARE(f.count("POST", "/api/beta-testing/projects/w%2F1/concurrent-flows"), 1);
    }
};

PELORIN_TEST(tst_BetaFlowsModel)
#include "tst_BetaFlowsModel.moc"
