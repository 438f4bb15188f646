#include "BetaTesting/BetaFlowEditorModel.h"
#include "BetaTesting/BetaTestingModel.h"
#include "BetaTestingFixture.h"
#include "JsonFixture.h"
#include "TestRegistry.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

const BetaProject flowWebapp = Test::decoded<BetaProject>(Test::json(R"({"id":"w/1","name":"Shop"})"));

QStringList flowKeys(const BetaFlowEditorModel &editor)
{
    QStringList result;
    for (const BetaFlow::User &user : editor.flow().users)
        result.append(user.key.wire());
    return result;
}

QStringList flowActionValues(const BetaFlowEditorModel &editor)
{
    QStringList result;
    for (const BetaFlow::Action &action : editor.flow().actions)
        result.append(action.value.wire());
    return result;
}

// One step of an edit script on a named blank flow.
using FlowStep = std::function<void(BetaFlowEditorModel &)>;

} // namespace

Q_DECLARE_METATYPE(FlowStep)

class tst_BetaFlowEditorModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void saveRule_data()
    {
        QTest::addColumn<FlowStep>("step");
        QTest::addColumn<bool>("savable");
        const auto named = [](const QString &name) {
            return FlowStep([name](BetaFlowEditorModel &e) { e.setName(name); });
        };
        QTest::newRow("a name") << named(u"Race"_s) << true;
        QTest::newRow("no name") << named(QString()) << false;
        QTest::newRow("spaces and tabs") << named(u" \t "_s) << false;
        QTest::newRow("a line break counts") << named(u"\n"_s) << true;
        QTest::newRow("one user") << FlowStep([](BetaFlowEditorModel &e) {
            e.addUser();
            e.removeUser(e.flow().users[0].uid);
            e.removeUser(e.flow().users[0].uid); // refused: two users are the least
        }) << true;
        QTest::newRow("no actions") << FlowStep([](BetaFlowEditorModel &e) {
            while (!e.flow().actions.isEmpty())
                e.removeAction(e.flow().actions.first().uid);
        }) << false;
        QTest::newRow("equal keys") << FlowStep([](BetaFlowEditorModel &e) {
            e.editUser(e.flow().users[1].uid, [](BetaFlow::User &u) { u.key = Outside(u"u1"_s); });
        }) << false;
        QTest::newRow("empty key") << FlowStep([](BetaFlowEditorModel &e) {
            e.editUser(e.flow().users[0].uid, [](BetaFlow::User &u) { u.key = Outside(); });
        }) << false;
        QTest::newRow("actions naming nobody") << FlowStep([](BetaFlowEditorModel &e) {
            e.addUser();
            e.removeUser(e.flow().users[0].uid);
            e.actions()->setData(e.actions()->index(0), u"sync"_s, BetaFlowActionsModel::Kind);
        }) << true;
    }
    void saveRule()
    {
        QFETCH(FlowStep, step);
        QFETCH(bool, savable);
        Test::BetaTestingFixture f;
        BetaFlowEditorModel editor(*f.model, flowWebapp, BetaFlow::blank(), {});
        QVERIFY(!editor.canSave()); // the blank flow has no name
        editor.setName(u"Race"_s);
        step(editor);
        QCOMPARE(editor.canSave(), savable);
    }

    void usersAndSyncPointsAddAndRemoveByIdentity()
    {
        Test::BetaTestingFixture f;
        BetaFlowEditorModel editor(*f.model, flowWebapp, BetaFlow::blank(), {});
        editor.setName(u"Race"_s);
        QVERIFY(!editor.canRemoveUsers());
        editor.addUser();
        QCOMPARE(flowKeys(editor), QStringList({ u"u1"_s, u"u2"_s, u"u3"_s }));
        QVERIFY(editor.canRemoveUsers());
        editor.removeUser(editor.flow().users[0].uid);
        editor.addUser(); // the count plus one: a second "u3"
        QCOMPARE(flowKeys(editor), QStringList({ u"u2"_s, u"u3"_s, u"u3"_s }));
        QVERIFY(!editor.canSave());
        editor.editUser(editor.flow().users[2].uid, [](BetaFlow::User &u) { u.key = Outside(u"u4"_s); });
        QVERIFY(editor.canSave());
        // The removed user's actions keep naming it.
        QCOMPARE(editor.flow().actions[0].userId, u"u1"_s);

        editor.addAction();
        QCOMPARE(editor.flow().actions.last().userId, u"u2"_s);
        QCOMPARE(editor.flow().actions.last().action, u"click"_s);

        editor.addSyncPoint();
        const BetaFlow::SyncPoint first = editor.flow().syncPoints.first();
        QCOMPARE(first.id, u"s1"_s);
        QCOMPARE(first.name.wire(), u"Together"_s);
        QCOMPARE(BetaFlowEditing::waitsFor(first),
            u"waits for \u2068\u2068u2\u2069, \u2068u3\u2069, \u2068u4\u2069\u2069"_s);
        QCOMPARE(BetaFlowEditing::waitsFor({ Outside(u"s9"_s), Outside(u"Meet"_s), {} }),
            u"waits for all users"_s);
        editor.addSyncPoint();
        editor.addSyncPoint();
        editor.removeSyncPoint(u"s1"_s);
        editor.addSyncPoint(); // "s3" is taken: the next free one
        QStringList ids;
        for (const BetaFlow::SyncPoint &point : editor.flow().syncPoints)
            ids.append(point.id.wire());
        QCOMPARE(ids, QStringList({ u"s2"_s, u"s3"_s, u"s4"_s }));
        editor.removeSyncPoint(u"s3"_s);
        QCOMPARE(editor.flow().syncPoints.size(), 2);
        editor.renameSyncPoint(u"s4"_s, u"Checkout"_s);
        QCOMPARE(editor.flow().syncPoints.last().name.wire(), u"Checkout"_s);

        // A flow the runner holds with one user is saved only once a second one is added.
        BetaFlowEditorModel single(*f.model, flowWebapp,
            Test::decoded<BetaFlow>(
                Test::json(R"({"id":"f1","name":"Solo","userProfiles":[{"id":"u1"}],"actions":[{}]})")),
            {});
        QVERIFY(!single.canSave() && !single.canRemoveUsers());
        single.addUser();
        QCOMPARE(flowKeys(single), QStringList({ u"u1"_s, u"u2"_s }));
        QVERIFY(single.canSave());
    }

    void actionsMoveAsAnInternalDragMovesThem()
    {
        Test::BetaTestingFixture f;
        BetaFlow flow = BetaFlow::blank();
        for (const QString &value : { u"c"_s, u"d"_s })
            flow.actions.append(BetaFlow::Action { .value = Outside(value) });
        flow.actions[0].value = Outside(u"a"_s);
        flow.actions[1].value = Outside(u"b"_s);
        BetaFlowEditorModel editor(*f.model, flowWebapp, flow, {});
        BetaFlowActionsModel &actions = *editor.actions();
        QAbstractItemModelTester tester(&actions, QAbstractItemModelTester::FailureReportingMode::QtTest);

        QVERIFY(actions.moveRows({}, 0, 1, {}, 4)); // to the end
        QCOMPARE(flowActionValues(editor), QStringList({ u"b"_s, u"c"_s, u"d"_s, u"a"_s }));
        QVERIFY(actions.moveRows({}, 2, 2, {}, 0)); // two rows to the front
        QCOMPARE(flowActionValues(editor), QStringList({ u"d"_s, u"a"_s, u"b"_s, u"c"_s }));
        QVERIFY(actions.moveRow({}, 1, {}, 3));
        QCOMPARE(flowActionValues(editor), QStringList({ u"d"_s, u"b"_s, u"a"_s, u"c"_s }));
        for (const auto &[row, count, destination] : { std::tuple(1, 1, 1), std::tuple(1, 1, 2),
                 std::tuple(3, 2, 0), std::tuple(0, 1, 5), std::tuple(-1, 1, 0) })
            QVERIFY2(
                !actions.moveRows({}, row, count, {}, destination), "a move onto itself or out of range");
        QCOMPARE(flowActionValues(editor), QStringList({ u"d"_s, u"b"_s, u"a"_s, u"c"_s }));

        // Editing a row through the model and choosing another kind keeps the hidden fields.
        const QModelIndex row = actions.index(0);
        QVERIFY(actions.setData(row, u"#buy"_s, BetaFlowActionsModel::Selector));
        QVERIFY(actions.setData(row, u"sync"_s, BetaFlowActionsModel::Kind));
        QCOMPARE(editor.flow().actions[0].selector.wire(), u"#buy"_s);
        QCOMPARE(editor.flow().json()["actions"].at(0)["selector"].string(), u"#buy"_s);
        editor.removeAction(editor.flow().actions[0].uid);
        QCOMPARE(actions.rowCount(), 3);
        editor.addAction();
        QCOMPARE(actions.rowCount(), 4);
    }

    // An action of a kind we don't know shows the runner's word as its bounded start and keeps
    // it whole for Save.
    void anUnknownKindShowsItsStart()
    {
        Test::BetaTestingFixture f;
        BetaFlow flow = BetaFlow::blank();
        const QString kind(1 << 20, u'h');
        flow.actions.append(BetaFlow::Action { .action = Outside(kind) });
        BetaFlowEditorModel editor(*f.model, flowWebapp, flow, {});
        const QModelIndex row = editor.actions()->index(editor.actions()->rowCount() - 1);
        const QString shown = row.data(Qt::DisplayRole).toString();
        QVERIFY2(shown.startsWith(u"hhh") && shown.size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(shown.size())));
        QCOMPARE(row.data(BetaFlowActionsModel::Kind).toString(), kind);
    }

    void kindsTellWhichInputsARowShows()
    {
        QStringList shown;
        for (const BetaFlowEditing::Kind &kind : BetaFlowEditing::kinds())
            shown.append(kind.label + u':' + (kind.selector ? u"S"_s : QString())
                + (kind.value ? kind.valueTitle : QString()) + (kind.syncPoint ? u"P"_s : QString()));
        QCOMPARE(shown,
            QStringList({ u"Navigate:Value"_s, u"Click:S"_s, u"Type:SValue"_s, u"Wait:ms"_s,
                u"Assert:SValue"_s, u"Sync:P"_s }));
        QVERIFY(!BetaFlowEditing::kind(u"hover"_s));
    }

    void titleAndTimeoutFollowTheFlow()
    {
        Test::BetaTestingFixture f;
        BetaFlowEditorModel created(*f.model, flowWebapp, BetaFlow::blank(), {});
        created.setName(u"Race"_s);
        QCOMPARE(created.title(), u"New Concurrent Flow"_s);
        QCOMPARE(created.timeoutLabel(), u"Timeout 60s"_s);

        BetaFlow stored
            = Test::decoded<BetaFlow>(Test::json(R"({"id":"f1","name":"Race","timeoutMs":5500})"));
        BetaFlowEditorModel editor(*f.model, flowWebapp, stored, {});
        QCOMPARE(editor.title(), u"Edit \u2068Race\u2069"_s);
        editor.setName(QString());
        QCOMPARE(editor.title(), u"Edit \u2068\u2069"_s);
        QCOMPARE(editor.timeoutLabel(), u"Timeout 5s"_s);
        editor.stepTimeout(-1);
        QCOMPARE(editor.flow().timeoutMs, 5000);
        QVERIFY(!editor.canStepTimeout(-1));
        editor.stepTimeout(-1);
        QCOMPARE(editor.flow().timeoutMs, 5000);
        editor.stepTimeout(+1);
        QCOMPARE(editor.flow().timeoutMs, 10000);
        while (editor.canStepTimeout(+1))
            editor.stepTimeout(+1);
        QCOMPARE(editor.timeoutLabel(), u"Timeout 600s"_s);
    }

    void savesCreateOrReplaceAndAFailureKeepsTheEdits()
    {
        Test::BetaTestingFixture f;
        f.makeReady();
        int saved = 0;
        BetaFlowEditorModel created(*f.model, flowWebapp, BetaFlow::blank(), [&] { ++saved; });
        created.setName(u"Race"_s);
        QSignalSpy closed(&created, &BetaFlowEditorModel::closeRequested);
        QCoro::waitFor(created.save());
        QCOMPARE(
            f.runner.lastRequest().rawPath, QByteArray("/api/beta-testing/projects/w%2F1/concurrent-flows"));
        QCOMPARE(f.runner.lastRequest().method, QByteArray("POST"));
        QCOMPARE(Test::json(f.runner.lastRequest().body), created.flow().json());
        QVERIFY(closed.size() == 1 && saved == 1 && !created.isSaving());

        BetaFlow stored = Test::decoded<BetaFlow>(Test::json(R"({"id":"f/1","name":"Race",
            "userProfiles":[{"id":"u1"},{"id":"u2"}],"actions":[{"userId":"u1"}]})"));
        BetaFlowEditorModel editor(*f.model, flowWebapp, stored, [&] { ++saved; });
        editor.setDescription(u"Two buyers"_s);
        const QString putKey = u"PUT /api/beta-testing/concurrent-flows/f%2F1"_s;
        f.actions.insert(putKey, FakeResponse::json(R"({"error":"Flow is running"})", 409));
        QCoro::waitFor(editor.save());
        QCOMPARE(editor.error(), u"Flow is running"_s);
        QVERIFY(editor.canSave() && saved == 1);
        QCOMPARE(editor.flow().description.wire(), u"Two buyers"_s);

        f.runner.close();
        QCoro::waitFor(editor.save());
        QCOMPARE(editor.error(), BetaTesting::unreachableText);
        editor.clearError();
        QVERIFY(!editor.error());
    }

    void aSaveRunningWhenTheSheetClosesStillReportsBack()
    {
        Test::BetaTestingFixture f;
        f.makeReady();
        int saved = 0;
        BetaFlowEditorModel editor(*f.model, flowWebapp, BetaFlow::blank(), [&] { ++saved; });
        editor.setName(u"Race"_s);
        f.held.insert(u"POST /api/beta-testing/projects/w%2F1/concurrent-flows"_s);
        auto saving = editor.save();
        QTRY_COMPARE(f.runner.heldCount(), 1);
        QVERIFY(editor.isSaving() && !editor.canSave());
        QCoro::waitFor(editor.save()); // refused while one runs
        QCOMPARE(f.runner.heldCount(), 1);
        f.runner.release(0, FakeResponse::json("{}"));
        QCoro::waitFor(std::move(saving));
        QCOMPARE(saved, 1);
    }

    void aClosedSheetsModelLivesUntilItsSaveEnds()
    {
        Test::BetaTestingFixture f;
        f.makeReady();
        int saved = 0;
        QPointer editor = new BetaFlowEditorModel(*f.model, flowWebapp, BetaFlow::blank(), [&] { ++saved; });
        editor->setName(u"Race"_s);
        f.held.insert(u"POST /api/beta-testing/projects/w%2F1/concurrent-flows"_s);
        detach(editor->save());
        QTRY_COMPARE(f.runner.heldCount(), 1);
        editor->sheetClosed(); // Cancel while the request is out
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(editor);
        f.runner.release(0, FakeResponse::json("{}"));
        QTRY_VERIFY(!editor);
        QCOMPARE(saved, 1);

        QPointer idle = new BetaFlowEditorModel(*f.model, flowWebapp, BetaFlow::blank(), {});
        idle->sheetClosed();
        QTRY_VERIFY(!idle);
    }
};

PELORIN_TEST(tst_BetaFlowEditorModel)
#include "tst_BetaFlowEditorModel.moc"
