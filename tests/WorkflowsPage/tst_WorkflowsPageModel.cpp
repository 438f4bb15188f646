/*
 * Checks the model behind the workflows page: which events reload the library, how actions move
 * the route stack, what is sent to the runner and which message the user gets. Workflows,
 * definitions and routes are mostly put in place first, then show() loads the page, then an action
 * runs and its effects are read from the model and from the requests the fake server recorded.
 * Many actions return a task, and a test waits for it to be ready before looking at the result.
 * The load count works as a clock: show() makes it 1, and later reloads add to it.
 */
#include "PageFixture.h"
#include "TestRegistry.h"
#include "Widgets/NavStack.h"
#include "WorkflowsPage/WorkflowsPageModel.h"

#include "Runner/RunnerAuth.h"
#include "Workflows/TauriImportSheetModel.h"
#include "Workflows/WFFiles.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

using namespace Pelorin;
using Test::FakeResponse;

namespace {

// The stack keeps its routes as QVariant, so they are unpacked here to be compared by value, from
// the bottom of the stack to the top.
QList<WorkflowRoute> routes(WorkflowsPageModel &page)
{
    QList<WorkflowRoute> out;
    for (const QVariant &route : page.path().routes())
        out.append(route.value<WorkflowRoute>());
    return out;
}

// A page on screen whose first load has ended.
struct Page
{
    // The host is declared before the model because the model is built from it. Members are
    // created in this order and destroyed in reverse, so the host outlives the model.
    Test::PageFixture host;
    WorkflowsPageModel model { host };

    // True once the library is loaded. A load that fails doesn't end the wait early: it runs to
    // the timeout and returns false, so callers wrap this in QVERIFY.
    bool show()
    {
        model.appear();
        return QTest::qWaitFor(
            [&] { return model.library().state().kind == WorkflowLibrary::LoadState::Kind::Loaded; });
    }
    // Returns a copy, which stays valid when the library reloads. The id must be in the library,
    // as the result of the lookup is dereferenced unchecked.
    WorkflowItem item(const QString &id) const { return *const_cast<Page *>(this)->model.library().item(id); }
    std::optional<PageMessage> message() const { return const_cast<Page *>(this)->model.message(); }
};

} // namespace

class tst_WorkflowsPageModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A type reloads when it begins with "workflow_" or is one of the two run events listed as
    // true. "run_failed" shows that "run_" is no prefix rule.
    void eventsReloadTheLibrary_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("workflow_ prefix") << "workflow_updated" << true;
        QTest::newRow("run_started") << "run_started" << true;
        QTest::newRow("run_complete") << "run_complete" << true;
        QTest::newRow("step_started") << "step_started" << false;
        QTest::newRow("run_failed") << "run_failed" << false;
    }
    void eventsReloadTheLibrary()
    {
        QFETCH(QString, type);
        QFETCH(bool, reloads);
        Page page;
        // The event stream is connected before the page is shown, so that an event pushed later
        // has a way to arrive.
        QVERIFY(page.host.connectEvents());
        QVERIFY(page.show());
        QCOMPARE(page.host.loads(), 1);
        page.host.push(type);
        // The marker always reloads once; what came before it shows in the count.
        if (reloads)
            QTRY_COMPARE(page.host.loads(), 2);
        // A reload that doesn't happen can't be waited for, so a second event gives the wait
        // something to end on. For a reloading type, load 2 was awaited above; pushed earlier, the
        // marker could merge with that reload, as the next test shows.
        page.host.push("workflow_marker");
        QTRY_COMPARE(page.host.loads(), reloads ? 3 : 2);
    }

    // However many events arrive while a reload runs, they are answered by one further reload.
    // Without that, a busy runner would cause a request for each event.
    void eventsDuringAReloadGiveOneMoreReload()
    {
        Page page;
        QVERIFY(page.host.connectEvents());
        QVERIFY(page.show());
        // Holding the reply keeps the reload open while the events pour in.
        page.host.server().route("GET", "/api/workflow-definitions", FakeResponse::held());
        page.host.push("workflow_created");
        QTRY_COMPARE(page.host.server().heldCount(), 1);
        for (int i = 0; i < 300; ++i)
            page.host.push("workflow_updated");
        // The first event and the 300 after it. All must have arrived before the reply is
        // released, or the late ones would cause a reload of their own.
        QTRY_COMPARE(page.host.stream.eventCount(), 301);
        // Puts back a normal reply for the next load, which would otherwise be held as well.
        page.host.library(R"({"definitions":[]})");
        QVERIFY(page.host.server().release(0, FakeResponse::json(R"({"definitions":[]})")));
        // One load from show(), the held one, and one for all 300 events together.
        QTRY_COMPARE(page.host.loads(), 3);
        // The marker brings the count to 4 and no higher, which shows that no further reload was
        // waiting in line.
        page.host.push("workflow_marker");
        QTRY_COMPARE(page.host.loads(), 4);
    }

    void aRunDeepLinkReplacesTheStack()
    {
        Page page;
        // Set before the page appears, like a link that came first. The page has to pick it up
        // while appearing, and clear it so that it isn't opened twice.
        page.host.pendingRun = "early";
        QVERIFY(page.show());
        QCOMPARE(routes(page.model), QList<WorkflowRoute> { WorkflowRoute::run("early") });
        QVERIFY(!page.host.pendingRun);
        page.model.openWorkflow("w1");
        page.model.openRun("r1");
        // Two routes are on the stack by now. The link replaces them both, so going back from r9
        // leads to the list.
        page.host.setPendingRun("r9");
        QCOMPARE(routes(page.model), QList<WorkflowRoute> { WorkflowRoute::run("r9") });
        QVERIFY(!page.host.pendingRun);
    }

    void closingTheEditorPopsOneRouteAndReloads()
    {
        Page page;
        QVERIFY(page.show());
        page.model.openTemplates();
        page.model.openWorkflow("w1");
        // Takes off the workflow and leaves the templates beneath it. The reload picks up what the
        // editor may have saved.
        page.model.closeEditor();
        QCOMPARE(routes(page.model), QList<WorkflowRoute> { WorkflowRoute::templates() });
        QTRY_COMPARE(page.host.loads(), 2);
        page.model.closeEditor();
        // The call before took off the last route, so this one finds the stack empty. It must
        // leave it empty, yet it still reloads: two loads so far and two more make 4.
        page.model.closeEditor();
        QVERIFY(page.model.path().isEmpty());
        QTRY_COMPARE(page.host.loads(), 4);
    }

    void subtitleCountsEveryItemAndTheActiveRuns()
    {
        Page page;
        // Stored before show(), so the first load finds both.
        Test::putWorkflow("a");
        Test::putWorkflow("b", R"("projectId":"p")");
        QVERIFY(page.show());
        // The search hides both workflows, but the subtitle must still count 2.
        page.model.setSearch("nothing matches");
        QSignalSpy changed(&page.model, &WorkflowsPageModel::subtitleChanged);
        // A change of the active runs has to announce the new subtitle once, or the page would go
        // on showing the old count.
        page.host.setActive({ "r1" });
        QCOMPARE(changed.count(), 1);
        QCOMPARE(page.model.subtitle(), QStringLiteral("2 workflows · 1 running"));
    }

    // Each row gives the runner's reply to a start, the run that should open and the start of the
    // message. An empty column means that no run opens or no message is shown.
    void runOutcomes_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<FakeResponse>("reply");
        QTest::addColumn<QString>("top"); // the run pushed, or empty
        QTest::addColumn<QString>("message");

        QTest::newRow("run id pushes the run") << "w1" << FakeResponse::json(R"({"runId":"r1"})") << "r1"
                                               << "";
        // An id sent as a number is accepted and turned into text, so 42 opens the run "42".
        QTest::newRow("numeric run id") << "w1" << FakeResponse::json(R"({"runId":42})") << "42"
                                        << "";
        // The start succeeded but there is no run to open, so the page stays where it is and
        // reports no error. The array reply is treated the same way.
        QTest::newRow("no runId") << "w1" << FakeResponse::json(R"({"id":"r1"})") << ""
                                  << "";
        QTest::newRow("array reply") << "w1" << FakeResponse::json(R"(["r1"])") << ""
                                     << "";
        QTest::newRow("server error") << "w1" << FakeResponse::json(R"({"error":"busy"})", 503) << ""
                                      << QStringLiteral("Couldn't start \u201c\u2068w1\u2069\u201d: ");
        // This workflow is known to the runner by name but has an empty history, so there is no
        // document to send. The reply in this row isn't used.
        QTest::newRow("no stored definition")
            << "reg" << FakeResponse::json(R"({"runId":"r1"})") << ""
            << QStringLiteral("The runner has no stored definition for \u201c\u2068reg\u2069\u201d. Import "
                              "its JSON file "
                              "to run it.");
    }
    void runOutcomes()
    {
        QFETCH(QString, id);
        QFETCH(FakeResponse, reply);
        QFETCH(QString, top);
        QFETCH(QString, message);
        Page page;
        // The stored file holds a project, a review flag and version 0, so that the request can
        // show what becomes of them.
        Test::putWorkflow("w1", R"("projectId":"p1","version":0,"requiresReview":true)");
        page.host.library(R"({"definitions":[{"workflowId":"reg","name":"reg"}]})");
        page.host.server().route(
            "GET", "/api/workflows/reg/history", FakeResponse::json(R"({"history":[]})"));
        page.host.server().route("POST", "/api/runs", reply);
        QVERIFY(page.show());
        page.model.start(page.item(id));
        if (!message.isEmpty()) {
            QTRY_VERIFY(page.message().has_value());
            // Compares the start only, since the reason that follows is the runner's or the
            // client's own wording.
            QVERIFY2(
                page.message()->text.text().startsWith(message), qPrintable(page.message()->text.text()));
            QVERIFY(page.message()->warning);
        } else {
            QTRY_COMPARE(page.host.count("POST", "/api/runs"), 1);
            const auto body = Test::json(page.host.last("POST", "/api/runs")->body);
            // A workflow that asks for no inputs is sent without an "inputs" key, not with an
            // empty one.
            QCOMPARE(body.keys(), QStringList { "workflow" });
            // A key that isn't there reads as an empty JSONValue. The project and the review flag
            // stay behind, and version 0 is sent as 1.
            QCOMPARE(body["workflow"]["projectId"], JSONValue());
            QCOMPARE(body["workflow"]["requiresReview"], JSONValue());
            QCOMPARE(body["workflow"]["version"], JSONValue(1));
        }
        if (!top.isEmpty())
            QTRY_COMPARE(routes(page.model), QList<WorkflowRoute> { WorkflowRoute::run(top) });
        else
            QVERIFY(page.model.path().isEmpty());
        // Checked after the outcome is known: exactly one request for w1 whatever the reply, so a
        // failed start isn't repeated, and none for reg.
        QCOMPARE(page.host.count("POST", "/api/runs"), id == "reg" ? 0 : 1);
    }

    // start() only opens the question when a workflow has inputs; run() then sends the answers.
    void inputsAskFirstAndTravelAsAnObject()
    {
        Page page;
        Test::putWorkflow("w1", R"("inputs":[{"name":"email","default":"a@b"}])");
        page.host.server().route("POST", "/api/runs", FakeResponse::json(R"({"runId":"r1"})"));
        QVERIFY(page.show());
        page.model.start(page.item("w1"));
        QCOMPARE(page.model.inputsFor()->id, QStringLiteral("w1"));
        QCOMPARE(page.host.count("POST", "/api/runs"), 0);
        // The task is let go here instead of being kept, so the test waits for the request to turn
        // up at the server.
        detach(page.model.run(page.item("w1"), { { "email", JSONValue("x@y") } }));
        QTRY_COMPARE(page.host.count("POST", "/api/runs"), 1);
        // The typed value is sent, not the default "a@b", and the inputs form an object keyed by
        // name.
        QCOMPARE(Test::json(page.host.last("POST", "/api/runs")->body)["inputs"],
            Test::json(R"({"email":"x@y"})"));
    }

    // A 401 has two effects that must both happen: the message names the workflow that didn't
    // start, and the sign-in state changes to NeedsLogin.
    void anUnauthorisedStartSignsOutAndSaysSo()
    {
        Page page;
        Test::putWorkflow("w1");
        page.host.server().route("POST", "/api/runs", FakeResponse::json("{}", 401));
        QVERIFY(page.show());
        page.model.start(page.item("w1"));
        QTRY_VERIFY(page.message().has_value());
        QVERIFY(page.message()->text.text().startsWith(
            QStringLiteral("Couldn't start \u201c\u2068w1\u2069\u201d: ")));
        QCOMPARE(page.host.fake.auth.state().kind, RunnerAuth::State::Kind::NeedsLogin);
    }

    // The "sent" column holds method, path and body in one text, so a row pins down the whole
    // request.
    void savingAProject_data()
    {
        QTest::addColumn<bool>("rename");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<FakeResponse>("reply");
        QTest::addColumn<QString>("sent"); // the request, or empty for none
        QTest::addColumn<QString>("filter"); // the project filtered on afterwards, or empty for all
        QTest::addColumn<QString>("message");

        const auto ok = FakeResponse::json(R"({"projectId":"p7"})");
        // Blanks and tabs around the name are cut before it is sent. The id in the reply becomes
        // the project filter, so the user lands in the new project.
        QTest::newRow("create filters on the new project")
            << false << "  Ops team\t" << ok << R"(POST /api/projects {"name":"Ops team"})"
            << "p7"
            << "";
        // Without an id there is nothing to filter on, but the project was created, so this is no
        // error.
        QTest::newRow("create without a projectId keeps the filter")
            << false << "Ops" << FakeResponse::json("{}") << R"(POST /api/projects {"name":"Ops"})"
            << ""
            << "";
        QTest::newRow("blank name sends nothing") << false << " \t " << ok << ""
                                                  << ""
                                                  << "";
        // An unchanged name isn't treated as nothing to do. The slash in the id "a/b" is encoded,
        // so the id stays one path segment.
        QTest::newRow("rename to the same name still sends")
            << true << "Old" << FakeResponse::json("{}") << R"(PUT /api/projects/a%2Fb {"name":"Old"})"
            << ""
            << "";
        // The runner's text is shown as it is, and the filter stays on all projects.
        QTest::newRow("a refused create shows the runner's text")
            << false << "Ops" << FakeResponse::json(R"({"error":"Name taken"})", 400)
            << R"(POST /api/projects {"name":"Ops"})"
            << ""
            << "Name taken";
    }
    void savingAProject()
    {
        QFETCH(bool, rename);
        QFETCH(QString, typed);
        QFETCH(FakeResponse, reply);
        QFETCH(QString, sent);
        QFETCH(QString, filter);
        QFETCH(QString, message);
        Page page;
        page.host.server().route("POST", "/api/projects", reply);
        page.host.server().route("PUT", "/api/projects/a%2Fb", reply);
        QVERIFY(page.show());
        if (rename)
            page.model.renameProject(
                { RowId::given(QStringLiteral("a/b")), Outside(QStringLiteral("Old")), std::nullopt });
        else
            page.model.newProject();
        page.model.setProjectName(typed);
        // Showing the page asks for projects too, so the test looks at the difference from here
        // on.
        const qsizetype before = page.host.count("GET", "/api/projects");
        auto save = page.model.saveProject();
        // The sheet closes at once, before the runner has answered. A refusal is therefore shown
        // as a message on the page.
        QVERIFY(!page.model.projectSheet());
        QTRY_VERIFY(save.isReady());
        QStringList requests;
        // rawPath keeps the percent encoding, which a decoded path would lose: "a%2Fb" could not
        // be told from "a/b".
        for (const auto &r : page.host.server().requests()) {
            // GET requests come from loading and are left out. What remains must be the one
            // request of the row, or none.
            if (r.method != "GET")
                requests.append(QString::fromUtf8(r.method + ' ' + r.rawPath + ' ' + r.body));
        }
        QCOMPARE(requests, sent.isEmpty() ? QStringList() : QStringList { sent });
        QCOMPARE(page.model.projectFilter(),
            filter.isEmpty() ? WFProjectFilter::all() : WFProjectFilter::project(filter));
        // A save that worked fetches the projects once more; a blank name or a refusal changes
        // nothing, so it fetches nothing.
        QCOMPARE(
            page.host.count("GET", "/api/projects") - before, sent.isEmpty() || !message.isEmpty() ? 0 : 1);
        QCOMPARE(page.message() ? page.message()->text : QString(), message);
    }

    void deletingAProject_data()
    {
        QTest::addColumn<FakeResponse>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("cleared"); // workflows left without a project
        QTest::newRow("success clears its workflows only")
            << FakeResponse::json("{}") << "" << QStringList { "a", "c", "other", "loose" };
        // The runner's "Conflict" would tell the user little, so a 409 gets our own words with the
        // project's name in them. Other codes show the text they came with.
        QTest::newRow("409 names the project")
            << FakeResponse::json(R"({"error":"Conflict"})", 409)
            << QStringLiteral("\u201c\u2068Ops\u2069\u201d still has app or beta testing projects. Move or "
                              "delete them first.")
            << QStringList { "loose" };
        QTest::newRow("other errors show their text")
            << FakeResponse::json(R"({"error":"Broken"})", 500) << "Broken" << QStringList { "loose" };
    }
    void deletingAProject()
    {
        QFETCH(FakeResponse, reply);
        QFETCH(QString, message);
        QFETCH(QStringList, cleared);
        Page page;
        Test::putWorkflow("a", R"("projectId":"p1")");
        Test::putWorkflow("c", R"("projectId":"p1")");
        Test::putWorkflow("loose");
        Test::putWorkflow("other", R"("projectId":"p2")");
        page.host.server().route("DELETE", "/api/projects/p1", reply);
        QVERIFY(page.show());
        // The filter is set to the very project that is deleted, since that is the case in which
        // it has to change.
        page.model.setProjectFilter(WFProjectFilter::project("p1"));
        auto task = page.model.deleteProject(
            { RowId::given(QStringLiteral("p1")), Outside(QStringLiteral("Ops")), std::nullopt });
        QTRY_VERIFY(task.isReady());
        QStringList without;
        for (const WorkflowItem &item : page.model.library().items()) {
            if (!item.projectId)
                without.append(item.id);
        }
        if (message.isEmpty()) {
            // "other" keeps p2: only p1's workflows move.
            QCOMPARE(without, (QStringList { "a", "c", "loose" }));
            // The filter's project is gone, so keeping it would leave the page with an empty list.
            QCOMPARE(page.model.projectFilter(), WFProjectFilter::all());
            QVERIFY(!page.message());
        } else {
            // After a refusal the workflows keep their project; "loose" had none to begin with.
            // The filter stays as well.
            QCOMPARE(without, cleared);
            QCOMPARE(page.model.projectFilter(), WFProjectFilter::project("p1"));
            QCOMPARE(page.message()->text, message);
            QVERIFY(page.message()->warning);
        }
    }

    // A project the runner gave no id is shown under a key of ours: renaming or deleting it sends
    // nothing, and no workflow is filed under it.
    void aProjectWithoutAnIdSendsNothing()
    {
        Page page;
        Test::putWorkflow("a");
        QVERIFY(page.show());
        const qsizetype before = page.host.server().requests().size();
        // An empty RowId means the runner gave none, unlike the ids made with RowId::given() in
        // the tests above.
        const WFProject keyed { RowId(), Outside(QStringLiteral("Ops")), std::nullopt };
        auto deleted = page.model.deleteProject(keyed);
        QTRY_VERIFY(deleted.isReady());
        QVERIFY(page.message());
        QCOMPARE(page.message()->text, "This item has no ID, so the request wasn't sent.");
        page.model.renameProject(keyed);
        page.model.setProjectName(QStringLiteral("Ops 2"));
        auto saved = page.model.saveProject();
        QTRY_VERIFY(saved.isReady());
        QCOMPARE(page.message()->text, "This item has no ID, so the request wasn't sent.");
        // Counts requests of all methods, so a reload of the projects would be noticed here as
        // well.
        QCOMPARE(page.host.server().requests().size(), before);
    }

    void importOutcomes()
    {
        Page page;
        QVERIFY(page.show());
        const QString folder = page.host.config.path();
        // Writes a file into the host's own folder and returns its full path. A failed write stops
        // the run with qFatal, because the checks after it would mean nothing. The file is closed
        // when the function ends, before the import reads it.
        const auto write = [&](const QString &name, const QByteArray &bytes) {
            QFile file(QDir(folder).filePath(name));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                qFatal("cannot write %s", qPrintable(name));
            return file.fileName();
        };
        const QString good = write("good.json", R"({"id":"w1","name":"One","steps":[]})");
        const QString bad = write("notes.json", R"({"hello":1})");
        // step: one file with workflows, one without: the sheet, and a warning for the other
        auto task = page.model.importFiles({ good, bad });
        QTRY_VERIFY(task.isReady());
        QVERIFY(page.model.importSheet());
        // One document from the good file. The label still names both files, as it tells what the
        // user picked, while the message tells which one was left out.
        QCOMPARE(page.model.importSheet()->docs->size(), 1);
        QCOMPARE(*page.model.importSheet()->label, QStringLiteral("good.json, notes.json"));
        QCOMPARE(page.message()->text, QStringLiteral("Skipped: \u2068notes.json\u2069"));
        // Copied before the sheet is closed on the next line, because importFinished() below needs
        // the request.
        const WFImportRequest files = *page.model.importSheet();
        page.model.setImportSheet(std::nullopt);
        // step: nothing found
        auto none = page.model.importFiles({ bad });
        QTRY_VERIFY(none.isReady());
        // Nothing to import means no sheet at all, just the message.
        QVERIFY(!page.model.importSheet());
        QCOMPARE(page.message()->text,
            QStringLiteral("No workflows found in \u2068notes.json\u2069. A workflow is a JSON object with a "
                           "\"steps\" array."));
        // step: a files import keeps the banner; the old app's import hides it even with none imported
        page.model.setTauriFound(2);
        // A request made from files leaves the number found in the old app alone, so the banner
        // stays.
        page.model.importFinished(files, 1);
        QCOMPARE(page.message()->text, QStringLiteral("Imported 1 workflow."));
        QCOMPARE(page.model.tauriFound(), 2);
        QVERIFY(page.model.showsImportBanner());
        page.model.importFinished(WFImportRequest {}, 0);
        // With nothing imported the earlier message isn't replaced, so the text is still the one
        // from the files.
        QCOMPARE(page.message()->text, QStringLiteral("Imported 1 workflow."));
        QCOMPARE(page.model.tauriFound(), 0);
        // step: Not Now is remembered
        page.model.setTauriFound(3);
        page.model.dismissImportBanner();
        // Finding workflows again after Not Now must not bring the banner back. The choice is also
        // written to the defaults, as the last check shows.
        page.model.setTauriFound(3);
        QVERIFY(!page.model.showsImportBanner());
        QVERIFY(page.host.defaults().get(tauriWorkflowImportDismissed));
    }

    // A new workflow takes on the filters in force, so that it shows up in the list the user was
    // looking at. The keys are written in sorted order to match the sorted keys in the test.
    void newBlankSeeds_data()
    {
        QTest::addColumn<WFProjectFilter>("project");
        QTest::addColumn<std::optional<QString>>("tag");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("all and no tag") << WFProjectFilter::all() << std::optional<QString>()
                                        << QStringList { "id", "name", "steps", "version" };
        // "No project" is a filter without an id to pass on, so the seed looks the same as with no
        // filter.
        QTest::newRow("no project adds none") << WFProjectFilter::none() << std::optional<QString>()
                                              << QStringList { "id", "name", "steps", "version" };
        QTest::newRow("project and tag")
            << WFProjectFilter::project("p9") << std::optional<QString>("qa")
            << QStringList { "id", "name", "projectId", "steps", "tags", "version" };
    }
    void newBlankSeeds()
    {
        QFETCH(WFProjectFilter, project);
        QFETCH(std::optional<QString>, tag);
        QFETCH(QStringList, keys);
        Page page;
        page.model.setProjectFilter(project);
        page.model.setTagFilter(tag);
        page.model.newBlank();
        // The second call is there to compare the ids: two new workflows made one after the other
        // must not share one.
        page.model.newBlank();
        QCOMPARE(page.model.path().routes().size(), 2);
        const WFEditorSeed first = routes(page.model).at(0).seed;
        const WFEditorSeed second = routes(page.model).at(1).seed;
        QVERIFY(first.isNew);
        QVERIFY(first.id != second.id);
        // The prefix and twelve letters or digits, with nothing before or after.
        QVERIFY(QRegularExpression("^wf_[A-Za-z0-9]{12}$").match(first.id).hasMatch());
        QStringList got = first.json->keys();
        got.sort();
        QCOMPARE(got, keys);
        // The id stands in the seed and again in its document, and the two must agree.
        QCOMPARE((*first.json)["id"], JSONValue(first.id));
        QCOMPARE((*first.json)["name"], JSONValue("Untitled workflow"));
        if (tag)
            QCOMPARE((*first.json)["tags"], JSONValue::strings({ *tag }));
    }

    void exportNamesAndCounts()
    {
        // The names functions look at nothing but the name and the number of items, so the other
        // fields stay at their defaults.
        const auto named = [](QStringList names) {
            QList<WorkflowItem> items;
            for (const QString &name : names) {
                WorkflowItem item;
                item.name = Outside(name);
                items.append(item);
            }
            return items;
        };
        const QDate day(2026, 12, 15);
        // A run of characters that don't suit a file name becomes one underscore: the space and
        // the bracket before the 2 give one, the bracket after it another.
        QCOMPARE(WorkflowsPageModel::proposedExportName(named({ "Daily report (2)" }), day),
            "Daily_report_2_.zip");
        // A name made up of such characters still leaves one underscore, while an empty name has
        // nothing to keep and falls back to "workflow". Several items take the date instead of a
        // name.
        QCOMPARE(WorkflowsPageModel::proposedExportName(named({ "!!!" }), day), "_.zip");
        QCOMPARE(WorkflowsPageModel::proposedExportName(named({ "" }), day), "workflow.zip");
        QCOMPARE(WorkflowsPageModel::proposedExportName(named({ "a", "b" }), day),
            "pelorin-workflows-2026-12-15.zip");
        // One workflow is called by its name, several by their number.
        QCOMPARE(WorkflowsPageModel::trashTitle(named({ "Nightly" })),
            QStringLiteral("Move \u201c\u2068Nightly\u2069\u201d to the Trash?"));
        QCOMPARE(WorkflowsPageModel::trashTitle(named({ "a", "b" })),
            QStringLiteral("Move 2 workflows to the Trash?"));

        // Three asked for, one without a stored definition: the archive holds two, and says so.
        Page page;
        Test::putWorkflow("a");
        Test::putWorkflow("b");
        // Listed by the runner, but its history is empty, so there is no document to put in the
        // archive.
        page.host.library(R"({"definitions":[{"workflowId":"reg"}]})");
        page.host.server().route(
            "GET", "/api/workflows/reg/history", FakeResponse::json(R"({"history":[]})"));
        QVERIFY(page.show());
        // A name holding a placeholder is shown as the user typed it.
        const QString path = QDir(page.host.config.path()).filePath("out%1.zip");
        auto task
            = page.model.exportItems(page.model.library().items(), [&](const QString &) { return path; });
        QTRY_VERIFY(task.isReady());
        // Formatting the message in a second pass would take the %1 in the file name for a
        // placeholder and replace it.
        QCOMPARE(page.message()->text, QStringLiteral("Exported 2 workflows to \u2068out%1.zip\u2069."));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Reads the archive back, so the number in the message is checked against what was really
        // written.
        QCOMPARE(WFFiles::unzip(file.readAll())->size(), 2);
        // step: a cancelled panel leaves the message as it was
        page.model.setMessage(PageMessage { ShownText::ours(QStringLiteral("before")), false });
        // An empty path means the user closed the panel. That is neither a success nor an error,
        // so the message set above must survive.
        auto cancelled = page.model.exportItems(
            page.model.library().items(), [](const QString &) { return std::nullopt; });
        QTRY_VERIFY(cancelled.isReady());
        QCOMPARE(page.message()->text, QStringLiteral("before"));
    }

    void duplicateSelectsTheCopy()
    {
        Page page;
        Test::putWorkflow("nightly");
        QVERIFY(page.show());
        page.model.setSelection({ "nightly" });
        auto task = page.model.duplicate(page.item("nightly"));
        QTRY_VERIFY(task.isReady());
        // The copy replaces the original in the selection instead of joining it, so the one
        // selected id is the copy's.
        QCOMPARE(page.model.selection().size(), 1);
        const QString copy = *page.model.selection().begin();
        QCOMPARE(page.model.library().item(copy)->name.wire(), QStringLiteral("nightly (copy)"));
        QCOMPARE(page.message()->text, QStringLiteral("Duplicated \u201c\u2068nightly\u2069\u201d."));
    }

    void trashGoesOnAfterAFailure()
    {
        Page page;
        Test::putWorkflow("a");
        Test::putWorkflow("b");
        QVERIFY(page.show());
        page.model.setSelection({ "a", "b" });
        WorkflowItem missing = page.item("a");
        // The copy of the item points to a file in a folder that doesn't exist, so moving it to
        // the Trash must fail. The library's own item is unchanged.
        missing.fileURL = QUrl::fromLocalFile(QDir(page.host.config.path()).filePath("gone/a.json"));
        // The failing item comes first, so b can only go if the loop carries on after the failure.
        page.model.setConfirmTrash({ missing, page.item("b") });
        page.model.trashConfirmed();
        QVERIFY(page.message() && page.message()->warning);
        QVERIFY(!page.model.library().item("b"));
        // Selection and question are cleared even though one item failed. Otherwise the question
        // would still be open, with b in it, although b is gone.
        QVERIFY(page.model.selection().isEmpty());
        QVERIFY(page.model.confirmTrash().isEmpty());
    }

    void templatesCreateAWorkflowOnce()
    {
        Page page;
        // A prefix route, because the id is part of the path and the last step of this test
        // creates one that can't be known beforehand.
        page.host.server().routePrefix("PUT", "/api/workflows/", FakeResponse::json(R"({"version":1})"));
        QVERIFY(page.show());
        page.model.setProjectFilter(WFProjectFilter::project("p3"));
        page.model.openTemplates();
        const JSONValue doc = Test::json(R"({"id":"tpl_daily","name":"Daily","steps":[]})");
        auto first = page.model.create(doc, "Created from template");
        QTRY_VERIFY(first.isReady());
        // The editor takes the place of the templates page, so closing it leads to the list. The
        // seed carries the id without a document and isn't new, because the workflow is already
        // saved.
        QCOMPARE(routes(page.model),
            QList<WorkflowRoute> {
                WorkflowRoute::editor({ "tpl_daily", std::nullopt, false, std::nullopt }) });
        QCOMPARE(page.model.library().item("tpl_daily")->projectId, std::optional<QString>("p3"));
        // The template's id is now taken, so using it again is refused with a message and doesn't
        // overwrite the first workflow.
        auto second = page.model.create(doc, "Created from template");
        QTRY_VERIFY(second.isReady());
        QVERIFY(page.message()->text.text().startsWith(QStringLiteral("Couldn't create the workflow: ")));
        // step: a document without anything gets a name and a new id
        page.model.setProjectFilter(WFProjectFilter::all());
        // An empty value isn't refused: it becomes a workflow with the default name. The project
        // filter was lifted first, so it is filed under no project.
        auto empty = page.model.create(JSONValue(), "Created from template");
        QTRY_VERIFY(empty.isReady());
        const WFEditorSeed seed = routes(page.model).constLast().seed;
        QCOMPARE(page.model.library().item(seed.id)->name.wire(), QStringLiteral("Untitled workflow"));
        QVERIFY(!page.model.library().item(seed.id)->projectId);
    }

    // Unlike a template, a generated document isn't saved on the way: it opens in the editor as
    // new, with its document in the seed.
    void generatedDocumentsOpenAsNew()
    {
        Page page;
        page.model.setProjectFilter(WFProjectFilter::project("p1"));
        page.model.openGenerated(Test::json(R"({"id":"g1","description":"x"})"));
        const WFEditorSeed seed = routes(page.model).constLast().seed;
        // An id that came with the document is kept, and the project of the current filter is
        // added to it.
        QCOMPARE(seed.id, QStringLiteral("g1"));
        QVERIFY(seed.isNew);
        QCOMPARE((*seed.json)["projectId"], JSONValue("p1"));
        page.model.setProjectFilter(WFProjectFilter::none());
        page.model.openGenerated(Test::json(R"({"description":"y"})"));
        const WFEditorSeed fresh = routes(page.model).constLast().seed;
        QVERIFY(fresh.id.startsWith("wf_"));
        // The new id is given to the seed alone. The document stays as it was generated, without
        // an id or a project.
        QCOMPARE(*fresh.json, Test::json(R"({"description":"y"})"));
        // step: the editor's first save turns its route into the saved workflow's, and the editor
        // shown for it stays (its tab, its "Saved" line)
        int made = 0;
        // The function builds the widget for a route, and the counter shows whether the stack
        // asked for another one.
        NavStack stack(page.model.path(), new QWidget, [&](const QVariant &) {
            ++made;
            return new QWidget;
        });
        QWidget *editor = stack.currentWidget();
        const int before = made;
        // Saving changes the route in place: it is no longer new and drops its document. Taking it
        // off and pushing another would build a new editor and lose what the old one was showing.
        page.model.editorSaved(fresh.id);
        QCOMPARE(routes(page.model).constLast().seed,
            (WFEditorSeed { fresh.id, std::nullopt, false, std::nullopt }));
        QCOMPARE(stack.currentWidget(), editor);
        QCOMPARE(made, before);
    }
};

PELORIN_TEST(tst_WorkflowsPageModel)
#include "tst_WorkflowsPageModel.moc"
