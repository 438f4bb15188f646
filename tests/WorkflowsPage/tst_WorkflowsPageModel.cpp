#include "PageFixture.h"
#include "TestRegistry.h"
#include "WorkflowsPage/WorkflowsPageModel.h"

#include "Runner/RunnerAuth.h"
#include "Workflows/TauriImportSheetModel.h"

#include <QTest>

using namespace Pelorin;
using Test::FakeResponse;

namespace {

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
    Test::PageFixture host;
    WorkflowsPageModel model { host };

    bool show()
    {
        model.appear();
        return QTest::qWaitFor(
            [&] { return model.library().state().kind == WorkflowLibrary::LoadState::Kind::Loaded; });
    }
    WorkflowItem item(const QString &id) const { return *const_cast<Page *>(this)->model.library().item(id); }
    std::optional<PageMessage> message() const { return const_cast<Page *>(this)->model.message(); }
};

} // namespace

class tst_WorkflowsPageModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        QVERIFY(page.host.connectEvents());
        QVERIFY(page.show());
        QCOMPARE(page.host.loads(), 1);
        page.host.push(type);
        // The marker always reloads once; what came before it shows in the count.
        if (reloads)
            QTRY_COMPARE(page.host.loads(), 2);
        page.host.push("workflow_marker");
        QTRY_COMPARE(page.host.loads(), reloads ? 3 : 2);
    }

    void eventsDuringAReloadGiveOneMoreReload()
    {
        Page page;
        QVERIFY(page.host.connectEvents());
        QVERIFY(page.show());
        page.host.server().route("GET", "/api/workflow-definitions", FakeResponse::held());
        page.host.push("workflow_created");
        QTRY_COMPARE(page.host.server().heldCount(), 1);
        for (int i = 0; i < 300; ++i)
            page.host.push("workflow_updated");
        QTRY_COMPARE(page.host.stream.eventCount(), 301);
        page.host.library(R"({"definitions":[]})");
        QVERIFY(page.host.server().release(0, FakeResponse::json(R"({"definitions":[]})")));
        QTRY_COMPARE(page.host.loads(), 3);
        page.host.push("workflow_marker");
        QTRY_COMPARE(page.host.loads(), 4);
    }

    void aRunDeepLinkReplacesTheStack()
    {
        Page page;
        page.host.pendingRun = "early";
        QVERIFY(page.show());
        QCOMPARE(routes(page.model), QList<WorkflowRoute> { WorkflowRoute::run("early") });
        QVERIFY(!page.host.pendingRun);
        page.model.openWorkflow("w1");
        page.model.openRun("r1");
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
        page.model.closeEditor();
        QCOMPARE(routes(page.model), QList<WorkflowRoute> { WorkflowRoute::templates() });
        QTRY_COMPARE(page.host.loads(), 2);
        page.model.closeEditor();
        page.model.closeEditor();
        QVERIFY(page.model.path().isEmpty());
        QTRY_COMPARE(page.host.loads(), 4);
    }

    void subtitleCountsEveryItemAndTheActiveRuns()
    {
        Page page;
        Test::putWorkflow("a");
        Test::putWorkflow("b", R"("projectId":"p")");
        QVERIFY(page.show());
        page.model.setSearch("nothing matches");
        QSignalSpy changed(&page.model, &WorkflowsPageModel::subtitleChanged);
        page.host.setActive({ "r1" });
        QCOMPARE(changed.count(), 1);
        QCOMPARE(page.model.subtitle(), QStringLiteral("2 workflows · 1 running"));
    }

    void runOutcomes_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<FakeResponse>("reply");
        QTest::addColumn<QString>("top"); // the run pushed, or empty
        QTest::addColumn<QString>("message");

        QTest::newRow("run id pushes the run") << "w1" << FakeResponse::json(R"({"runId":"r1"})") << "r1"
                                               << "";
        QTest::newRow("numeric run id") << "w1" << FakeResponse::json(R"({"runId":42})") << "42"
                                        << "";
        QTest::newRow("no runId") << "w1" << FakeResponse::json(R"({"id":"r1"})") << ""
                                  << "";
        QTest::newRow("array reply") << "w1" << FakeResponse::json(R"(["r1"])") << ""
                                     << "";
        QTest::newRow("server error") << "w1" << FakeResponse::json(R"({"error":"busy"})", 503) << ""
                                      << QStringLiteral("Couldn't start \u201cw1\u201d: ");
        QTest::newRow("no stored definition")
            << "reg" << FakeResponse::json(R"({"runId":"r1"})") << ""
            << QStringLiteral("The runner has no stored definition for \u201creg\u201d. Import its JSON file "
                              "to run it.");
    }
    void runOutcomes()
    {
        QFETCH(QString, id);
        QFETCH(FakeResponse, reply);
        QFETCH(QString, top);
        QFETCH(QString, message);
        Page page;
        Test::putWorkflow("w1", R"("projectId":"p1","version":0,"requiresReview":true)");
        page.host.library(R"({"definitions":[{"workflowId":"reg","name":"reg"}]})");
        page.host.server().route(
            "GET", "/api/workflows/reg/history", FakeResponse::json(R"({"history":[]})"));
        page.host.server().route("POST", "/api/runs", reply);
        QVERIFY(page.show());
        page.model.start(page.item(id));
        if (!message.isEmpty()) {
            QTRY_VERIFY(page.message().has_value());
            QVERIFY2(page.message()->text.startsWith(message), qPrintable(page.message()->text));
            QVERIFY(page.message()->warning);
        } else {
            QTRY_COMPARE(page.host.count("POST", "/api/runs"), 1);
            const auto body = Test::json(page.host.last("POST", "/api/runs")->body);
            QCOMPARE(body.keys(), QStringList { "workflow" });
            QCOMPARE(body["workflow"]["projectId"], JSONValue());
            QCOMPARE(body["workflow"]["requiresReview"], JSONValue());
            QCOMPARE(body["workflow"]["version"], JSONValue(1));
        }
        if (!top.isEmpty())
            QTRY_COMPARE(routes(page.model), QList<WorkflowRoute> { WorkflowRoute::run(top) });
        else
            QVERIFY(page.model.path().isEmpty());
        QCOMPARE(page.host.count("POST", "/api/runs"), id == "reg" ? 0 : 1);
    }

    void inputsAskFirstAndTravelAsAnObject()
    {
        Page page;
        Test::putWorkflow("w1", R"("inputs":[{"name":"email","default":"a@b"}])");
        page.host.server().route("POST", "/api/runs", FakeResponse::json(R"({"runId":"r1"})"));
        QVERIFY(page.show());
        page.model.start(page.item("w1"));
        QCOMPARE(page.model.inputsFor()->id, QStringLiteral("w1"));
        QCOMPARE(page.host.count("POST", "/api/runs"), 0);
        detach(page.model.run(page.item("w1"), { { "email", JSONValue("x@y") } }));
        QTRY_COMPARE(page.host.count("POST", "/api/runs"), 1);
        QCOMPARE(Test::json(page.host.last("POST", "/api/runs")->body)["inputs"],
            Test::json(R"({"email":"x@y"})"));
    }

    void anUnauthorisedStartSignsOutAndSaysSo()
    {
        Page page;
        Test::putWorkflow("w1");
        page.host.server().route("POST", "/api/runs", FakeResponse::json("{}", 401));
        QVERIFY(page.show());
        page.model.start(page.item("w1"));
        QTRY_VERIFY(page.message().has_value());
        QVERIFY(page.message()->text.startsWith(QStringLiteral("Couldn't start \u201cw1\u201d: ")));
        QCOMPARE(page.host.fake.auth.state().kind, RunnerAuth::State::Kind::NeedsLogin);
    }
};

PELORIN_TEST(tst_WorkflowsPageModel)
#include "tst_WorkflowsPageModel.moc"
