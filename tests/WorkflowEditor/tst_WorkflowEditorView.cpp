#include "EditorFixture.h"
#include "TestRegistry.h"
#include "Widgets/Theme.h"
#include "WorkflowEditor/WFAddStepMenu.h"
#include "WorkflowEditor/WFEditorPanes.h"
#include "WorkflowEditor/WFStepForm.h"
#include "WorkflowEditor/WFStepOutline.h"
#include "WorkflowEditor/WorkflowEditorView.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QUndoGroup>

using namespace Pelorin;
using Test::FakeResponse;
using Test::json;

namespace {

const QByteArray viewFixture = R"({"id":"demo","name":"Checkout smoke test","version":3,"steps":[
  {"type":"openUrl","url":"https:\/\/shop.example.com"},
  {"type":"ifCondition","condition":"vars.loggedIn","thenSteps":[{"type":"click","selector":"#cart"},{"type":"wait","ms":500}],
   "elseSteps":[{"type":"type","text":"ada@example.com"}]},
  {"type":"parallel","branches":[[{"type":"screenshot","name":"a"}],[{"type":"runShell","command":"ls"}]]},
  {"type":"wait"},
  {"type":"aiPrompt","prompt":"Summarise the page","optional":true,"stepId":"sum"}]})";

void viewGrab(QWidget &widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("PELORIN_GRAB");
    QCoreApplication::processEvents();
    if (!folder.isEmpty())
        widget.grab().save(QDir(folder).filePath(name + ".png"));
}

struct ViewHost
{
    Test::EditorFixture f;
    QMainWindow window;
    QUndoGroup *group = new QUndoGroup(&window);
    WorkflowEditorView *view = nullptr;

    explicit ViewHost(const QByteArray &doc, bool isNew = false)
    {
        f.runner.server.routePrefix("GET", "/api/workflows/", FakeResponse::json(R"({"history":[
            {"id":3,"version":3,"savedAt":"2026-01-02T10:00:00Z","label":"Before AI","workflowJson":{"id":"demo","name":"Checkout smoke test","steps":[{"type":"wait","ms":1}]}},
            {"id":2,"version":2,"savedAt":"2026-01-01T09:00:00Z","workflowJson":{"id":"demo","steps":[]}}]})"));
        f.runner.server.route("GET", "/api/workflow-schedules", FakeResponse::json(R"({"schedules":[
            {"workflowId":"demo","workflowName":"Checkout smoke test","cronExpr":"0 9 * * 1-5","timezone":"UTC","enabled":true}]})"));
        f.runner.server.route("POST", "/api/schedule-next",
            FakeResponse::json(R"({"nextExecutions":["2026-01-05T09:00:00Z","2026-01-06T09:00:00Z"]})"));
        WorkflowEditorModel::Callbacks callbacks;
        callbacks.onClose = [this] { f.closed.append(QStringLiteral("close")); };
        view = new WorkflowEditorView(f.library, f.runner.link(),
            { QStringLiteral("demo"), json(doc), isNew, std::nullopt }, callbacks, &window);
        window.setCentralWidget(view);
        window.resize(1280, 820);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("window not active");
        if (!QTest::qWaitFor([this] { return view->model().loaded(); }))
            qWarning("editor did not load");
    }
};

} // namespace

class tst_WorkflowEditorView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toolbarFollowsTheState();
    void undoGroupFollowsTheEditorOnScreen();
    void closeConfirmation();
    void outlineRowsUnderTheTester();
    void outlineDropsAndMenu();
    void inspectorShowsTheSelection();
    void look();
};

void tst_WorkflowEditorView::toolbarFollowsTheState()
{
    ViewHost host(viewFixture);
    auto &model = host.view->model();
    QVERIFY(!host.view->saveButton()->isEnabled()); // saved and clean
    QVERIFY(host.view->runButton()->isEnabled());
    model.setSelection({ QStringLiteral("0") });
    model.deleteSelected();
    QVERIFY(host.view->saveButton()->isEnabled());
    QVERIFY(host.view->windowTitleText().endsWith(u" — Edited"));
    QVERIFY(model.errorCount() >= 1); // the wait without ms, at least
    QCOMPARE(host.view->issuesButton()->text(), QStringLiteral("%1 Issues").arg(model.errorCount()));
    model.setTab(WFEditorTab::JSON);
    QVERIFY(!host.view->addStepMenu()->isVisible());
    QVERIFY(!host.view->inspectorButton()->isVisible());
    model.setJsonDraft(QStringLiteral("{"));
    model.setTab(WFEditorTab::Inputs);
    QVERIFY(host.view->bannerTexts().contains(u"The JSON tab has edits that aren't applied yet."));
    // Ctrl+S with a bad draft: the JSON tab and the refusal.
    QTest::keyClick(host.view->tabContent(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(model.tab(), WFEditorTab::JSON);
    QVERIFY(host.view->bannerTexts().contains(u"Not saved — the JSON tab has a problem:"));

    ViewHost empty(R"({"id":"e","name":"E","steps":[]})", true);
    QVERIFY(!empty.view->runButton()->isEnabled());
    QVERIFY(empty.view->saveButton()->isEnabled()); // never saved
}

void tst_WorkflowEditorView::undoGroupFollowsTheEditorOnScreen()
{
    ViewHost host(viewFixture);
    QCOMPARE(host.group->activeStack(), host.view->model().undoStack());
    host.view->model().setSelection({ QStringLiteral("1") });
    host.view->model().duplicateSelected();
    QCOMPARE(host.group->undoText(), QStringLiteral("Duplicate"));
    host.view->hide();
    QVERIFY(!host.group->activeStack());
}

void tst_WorkflowEditorView::closeConfirmation()
{
    ViewHost host(viewFixture);
    auto &model = host.view->model();
    int asked = 0;
    host.view->askClose = [&] {
        ++asked;
        return WorkflowEditorView::CloseChoice::DontSave;
    };
    model.back();
    QCOMPARE(host.f.closed.size(), 1); // clean: leaves at once
    model.setSelection({ QStringLiteral("0") });
    model.deleteSelected();
    model.back();
    QCOMPARE(asked, 1);
    QCOMPARE(host.f.closed.size(), 2);
    QVERIFY(!model.dirty());
    host.view->hide();
    QVERIFY(WFEditorDrafts::docs().isEmpty());
}

void tst_WorkflowEditorView::outlineRowsUnderTheTester()
{
    WFOutlineModel rows;
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
    rows.setDocument(json(viewFixture), {});
    QStringList ids;
    for (const auto &row : rows.rows())
        ids.append(row.id);
    QCOMPARE(ids,
        (QStringList { "0", "1", "slot|1|thenSteps", "1/thenSteps:0", "1/thenSteps:1", "slot|1|elseSteps",
            "1/elseSteps:0", "2", "slot|2|branches#0", "2/branches#0:0", "slot|2|branches#1",
            "2/branches#1:0", "3", "4", "end|root|steps" }));
    QCOMPARE(rows.rows().at(2).depth, 1);
    rows.setDocument(json(R"({"steps":"no"})"), {});
    QCOMPARE(rows.rowCount(), 1);
    QCOMPARE(rows.rows().first().id, QStringLiteral("end|root|steps"));
    // A parallel step with no branches still shows branch 0.
    rows.setDocument(json(R"({"steps":[{"type":"parallel","branches":[]}]})"), {});
    QCOMPARE(rows.rows().at(1).id, QStringLiteral("slot|0|branches#0"));
}

void tst_WorkflowEditorView::outlineDropsAndMenu()
{
    ViewHost host(viewFixture);
    auto &model = host.view->model();
    auto *outline = host.view->findChild<WFStepOutline *>();
    QVERIFY(outline);
    WFOutlineModel *rows = outline->rowsModel();
    QVERIFY(!rows->drop(QStringLiteral("not a key"), 0)); // refused, nothing changes
    QCOMPARE(model.undoStack()->count(), 0);
    QVERIFY(rows->drop(QStringLiteral("4"), rows->rowOf(QStringLiteral("slot|1|elseSteps"))));
    QCOMPARE(model.doc()["steps"].at(1)["elseSteps"].count(), 2);
    QCOMPARE(model.selection(), QSet<QString> { QStringLiteral("1/elseSteps:1") });
    QVERIFY(rows->drop(QStringLiteral("1"), rows->rowOf(QStringLiteral("1/thenSteps:0")))); // into itself
    QCOMPARE(model.undoStack()->count(), 1);

    std::unique_ptr<QMenu> many(outline->selectionMenu({ "0", "2", "3" }));
    QStringList titles;
    for (QAction *action : many->actions())
        titles.append(action->text());
    QCOMPARE(titles.first(), QStringLiteral("Duplicate 3 Steps"));
    QCOMPARE(titles.last(), QStringLiteral("Delete 3 Steps"));
    QVERIFY(
        !titles.contains(QStringLiteral("Move Up")) && !titles.contains(QStringLiteral("Copy Step JSON")));
    std::unique_ptr<QMenu> one(outline->selectionMenu({ "0" }));
    titles.clear();
    for (QAction *action : one->actions())
        titles.append(action->text());
    QVERIFY(titles.contains(QStringLiteral("Insert Before")) && titles.contains(QStringLiteral("Move Up")));
}

void tst_WorkflowEditorView::inspectorShowsTheSelection()
{
    ViewHost host(viewFixture);
    auto &model = host.view->model();
    auto *inspector = host.view->findChild<WFInspector *>();
    model.setSelection({});
    QCOMPARE(inspector->emptyTitle(), QStringLiteral("No Step Selected"));
    model.setSelection({ "0", "1", "2" });
    QCOMPARE(inspector->emptyTitle(), QStringLiteral("3 Steps Selected"));
    model.setSelection({ "1/thenSteps:1" });
    WFStepForm *form = inspector->form();
    QVERIFY(form);
    auto *ms = qobject_cast<QLineEdit *>(form->field(QStringLiteral("ms")));
    QVERIFY(ms);
    ms->setFocus();
    QTest::keyClicks(ms, "0");
    QCOMPARE(model.doc()["steps"].at(1)["thenSteps"].at(1)["ms"], JSONValue(5000));
    QCOMPARE(inspector->form(), form); // the same form, updated in place
    QCOMPARE(ms->text(), QStringLiteral("5000"));
    ms->clear();
    QTest::keyClick(ms, Qt::Key_Backspace);
    ms->textEdited(QString());
    QVERIFY(!model.doc()["steps"].at(1)["thenSteps"].at(1).contains(u"ms"));
    // Converting to the same kind writes nothing.
    const int entries = model.undoStack()->count();
    form->convertTo(QStringLiteral("wait"));
    QCOMPARE(model.undoStack()->count(), entries);
}

void tst_WorkflowEditorView::look()
{
    if (qEnvironmentVariableIsEmpty("PELORIN_GRAB"))
        QSKIP("set PELORIN_GRAB to a folder to save the pictures");
    for (const bool dark : { false, true }) {
        Theme::apply(dark);
        const QString scheme = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        ViewHost host(viewFixture);
        auto &model = host.view->model();
        QCoro::waitFor(model.validateOnServer());
        model.setSelection({ QStringLiteral("3") });
        if (auto *form = host.view->findChild<WFInspector *>()->form()) {
            for (auto *toggle : form->findChildren<QToolButton *>()) {
                if (toggle->text() == u"Execution options")
                    toggle->setChecked(true);
            }
        }
        viewGrab(host.window, QStringLiteral("steps") + scheme);
        model.setTab(WFEditorTab::History);
        QTRY_VERIFY(!host.view->findChild<WFHistoryPane *>()->model().versions().isEmpty());
        host.view->findChild<WFHistoryPane *>()->model().setSelection(3);
        QTest::qWait(300);
        viewGrab(host.window, QStringLiteral("history") + scheme);
        model.setTab(WFEditorTab::Schedule);
        QTest::qWait(800);
        viewGrab(host.window, QStringLiteral("schedule") + scheme);
        model.setTab(WFEditorTab::Settings);
        viewGrab(host.window, QStringLiteral("settings") + scheme);
        model.setTab(WFEditorTab::Inputs);
        viewGrab(host.window, QStringLiteral("inputs") + scheme);
        model.setTab(WFEditorTab::JSON);
        viewGrab(host.window, QStringLiteral("json") + scheme);
        WorkflowSchedulesView schedules(host.f.library, host.f.runner.link(), {});
        schedules.resize(1000, 500);
        schedules.show();
        QTest::qWait(300);
        viewGrab(schedules, QStringLiteral("schedules") + scheme);
    }
    Theme::apply(false);
}

PELORIN_TEST(tst_WorkflowEditorView)
#include "tst_WorkflowEditorView.moc"
