/*
 * Drives the beta testing widgets through Qt Test, with HTTP replies canned by the fixture, so a
 * click or key press can be followed into the model, the route stack and the requests sent. Most
 * tests start from ViewReady, a shown and loaded BetaTestingView, while the rest build a fixture
 * and one widget by hand. Replies have to be registered before the action that asks for them.
 * Effects that follow a reply or a posted event are awaited with the QTRY macros, which run the
 * event loop, and direct model edits are checked at once. Each test builds its own fixture, so
 * routes, selection and replies do not carry over.
 */
#include "AppModel/AppModel.h"
#include "BetaTesting/BetaReportView.h"
#include "BetaTesting/BetaRunDetailModel.h"
#include "BetaTesting/BetaRunDetailView.h"
#include "BetaTesting/BetaRunsModel.h"
#include "BetaTesting/BetaRunsView.h"
#include "BetaTesting/BetaStartRunSheet.h"
#include "BetaTesting/BetaTestingTables.h"
#include "BetaTesting/BetaTestingView.h"
#include "BetaTesting/BetaTwoFAPanel.h"
#include "BetaTesting/BetaWebappEditor.h"
#include "BetaTesting/BetaWebappEditorModel.h"
#include "BetaTestingFixture.h"
#include "Shared/OutsideText.h"
#include "ShownTitle.h"
#include "TestRegistry.h"
#include "Widgets/Cards.h"
#include "Widgets/EmptyState.h"
#include "Widgets/LoadingOverlay.h"
#include "Widgets/NavStack.h"
#include "Widgets/SegmentedControl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// The two webapps differ on purpose: the first has a url and a stored login, the second has an
// empty url and markup in its name. Tests address them by id, or take the first project where they
// need "Pet shop". In the raw string the `\/` reaches the JSON parser as written, and parses to a
// plain slash.
const QByteArray viewWebapps = R"({"projects":[
  {"id":"pet","name":"Pet shop","url":"https:\/\/pets.example.com","objective":"Checkout works","credentialKey":"k","authType":"sso","totalRuns":12,"reliabilityScore":0.87,"scheduleEnabled":true,"scheduleCron":"0 9 * * 1","lastTestedAt":"2026-02-01T00:00:00Z"},
  {"id":"docs","name":"<b>Docs</b>","url":"","description":"Reference pages","totalRuns":1}
]})";

// Flattens a menu to its labels with "-" for each separator, so a single comparison checks
// wording, order and grouping. A null menu gives an empty list. The menu stays with the caller.
QStringList actionTexts(QMenu *menu)
{
    QStringList texts;
    if (!menu)
        return texts;
    for (QAction *action : menu->actions())
        texts.append(action->isSeparator() ? u"-"_s : action->text());
    return texts;
}

// The check in the constructor returns only from the constructor when it fails, so the test body
// would still run with nothing loaded. That is why tests verify that projects() is not empty
// before calling first().
struct ViewReady : Test::BetaTestingFixture
{
    // Declared in the derived struct, so it is destroyed before the fixture members, including the
    // model it refers to.
    std::unique_ptr<BetaTestingView> view;
    ViewReady()
    {
        // The reply is set before the view is created and shown, so the first load already finds
        // these two webapps.
        projects = FakeResponse::json(viewWebapps);
        makeReady();
        view = std::make_unique<BetaTestingView>(*model);
        view->resize(1280, 820);
        view->show();
        QTRY_COMPARE(view->model().loadState(), LoadState::loaded());
    }
};

} // namespace

class tst_BetaTestingViews : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Checks that the pane shown, the picker's index and the route stack stay in step, whether the
    // change comes from the keyboard or the picker.
    void panesSwitchByPickerAndKeysAndKeepTheStack()
    {
        ViewReady f;
        QCOMPARE(f.view->picker()->currentIndex(), 0);
        QCOMPARE(f.view->paneRoot(), f.view->webapps());
        QVERIFY(!f.view->model().projects().isEmpty());
        f.view->model().openProject(f.view->model().projects().first());
        QCOMPARE(f.view->stack()->depth(), 1);
        // Qt matches window shortcuts against the active window, so activation is requested before
        // the key is sent.
        f.view->activateWindow();
        // The digit counts from one and the picker from zero: Ctrl+Alt+3 selects index 2, the
        // Knowledge pane.
        QTest::keyClick(f.view.get(), Qt::Key_3, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(f.view->model().pane(), BetaPane::Knowledge);
        QCOMPARE(f.view->picker()->currentIndex(), 2);
        QCOMPARE(f.view->stack()->depth(), 1); // the open route stays
        // Emitting the signal stands in for a user's choice and tests what the view does with it,
        // without depending on the picker's geometry.
        Q_EMIT f.view->picker()->activated(0);
        QCOMPARE(f.view->paneRoot(), f.view->webapps());
    }

    // Quick Run needs exactly one selected webapp: the button is off with none, on with one, and
    // off again once both rows are selected.
    void menuQuickRunAndDelete()
    {
        ViewReady f;
        BetaWebappsList *list = f.view->webapps();
        QVERIFY(!list->quickRunButton()->isEnabled());
        // The menus are made without a parent, so the unique_ptr owns and deletes them. An empty
        // selection yields no menu at all.
        std::unique_ptr<QMenu> none(list->menuFor({}, nullptr));
        QVERIFY(!none);
        std::unique_ptr<QMenu> pet(list->menuFor({ u"pet"_s }, nullptr));
        QVERIFY(pet);
        QCOMPARE(actionTexts(pet.get()),
            (QStringList { u"Open Webapp"_s, u"Quick Run…"_s, u"Edit Webapp…"_s, u"-"_s, u"Open in Browser"_s,
                u"Copy Webapp ID"_s, u"-"_s, u"Delete Webapp…"_s }));
        std::unique_ptr<QMenu> docs(list->menuFor({ u"docs"_s }, nullptr));
        QVERIFY(docs);
        QVERIFY(!actionTexts(docs.get()).contains(u"Open in Browser"_s)); // no url
        QVERIFY(docs->actions().size() > 4);
        // Without "Open in Browser" the entries are Open, Quick Run, Edit, separator, Copy Webapp
        // ID, so index 4 is the copy action. In the menu for "pet" the same index would open the
        // browser. The size check above keeps at(4) in range.
        docs->actions().at(4)->trigger();
        QCOMPARE(QApplication::clipboard()->text(), u"docs"_s);

        // The row is looked up by id, so the test does not depend on how the table sorts.
        list->table()->selectRow(list->tableModel()->rowOf(u"pet"_s));
        QCOMPARE(f.view->model().selection(), QSet<QString> { u"pet"_s });
        QVERIFY(list->quickRunButton()->isEnabled());
        BetaProject asked;
        // A connection to a plain lambda without a context object runs directly during the emit,
        // so `asked` is filled by the time click() returns.
        QObject::connect(list, &BetaWebappsList::quickRunRequested, [&](const BetaProject &p) { asked = p; });
        // A compare route is left open first. The routes expected after the start hold only the
        // webapp's page and the run, which shows that starting a run replaces what was open
        // instead of stacking on top of it.
        f.view->model().path().push(BetaRoute::compare(u"pet"_s).toVariant());
        f.actions.insert(
            u"POST /api/beta-testing/projects/pet/runs"_s, FakeResponse::json(R"({"runId":"r1"})"));
        list->quickRunButton()->click();
        QCOMPARE(asked.id.key(), u"pet"_s);
        QVERIFY(!f.view->model().projects().isEmpty());
        // The sheet offers the webapp's tests it loads itself; a started run sits over the webapp's page.
        auto *sheet = f.view->findChild<BetaStartRunSheet *>();
        QVERIFY(sheet);
        QTRY_COMPARE(f.count("GET", "/api/beta-testing/projects/pet/tests"), 1);
        sheet->startButton()->click();
        QTRY_COMPARE(f.view->model().path().routes(),
            QVariantList({ BetaRoute::forProject(f.view->model().projects().first()).toVariant(),
                BetaRoute::run(u"r1"_s, Outside(u"Pet shop"_s)).toVariant() }));
        f.view->model().path().popToRoot();
        list->table()->selectAll();
        QVERIFY(!list->quickRunButton()->isEnabled());
    }

    // Holds the projects reply back so the time before loading ends can be observed: the overlay
    // must show the spinner then, and the empty state only after an empty list has arrived.
    void emptyListOffersToAddOnlyOnceLoaded()
    {
        Test::BetaTestingFixture f;
        f.makeReady();
        f.held.insert(u"projects"_s);
        BetaTestingView view(*f.model);
        view.show();
        // Waits until the request is really pending, since release(0) answers the first held one.
        QTRY_COMPARE(f.runner.heldCount(), 1);
        QCOMPARE(view.webapps()->overlay()->showing(), LoadingOverlay::Showing::Spinner);
        f.runner.release(0, FakeResponse::json(R"({"projects":[]})"));
        QTRY_COMPARE(view.webapps()->overlay()->showing(), LoadingOverlay::Showing::Empty);
        view.resize(1280, 820);
        Test::saveShots(view, u"beta-webapps-empty"_s);
        view.resize(960, 619);
        Test::saveShots(view, u"beta-webapps-empty-small"_s);
    }

    // Walks the sheet through adding a webapp and then through editing a stored one, because the
    // login tab shows a different group in each case.
    void editorSheetFollowsTheForm()
    {
        ViewReady f;
        BetaWebappEditor *sheet = f.view->openEditor(std::nullopt);
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        QCOMPARE(sheet->issueLabel()->text(), u"Name is required."_s);
        QVERIFY(!sheet->saveButton()->isEnabled());
        QCOMPARE(sheet->saveButton()->text(), u"Add"_s);
        Q_EMIT sheet->tabs()->activated(1);
        auto *newLogin = sheet->findChild<QGroupBox *>(u"savedLogin"_s);
        auto *newMethod = sheet->findChild<QGroupBox *>(u"loginMethod"_s);
        QVERIFY(newLogin && newMethod);
        // isVisibleTo asks whether the group would show if the sheet did, so the answer depends on
        // the form's own hiding and not on whether the window is on screen. A new webapp has no
        // saved login, so only the method choice appears.
        QVERIFY(!newLogin->isVisibleTo(sheet));
        QVERIFY(newMethod->isVisibleTo(sheet));
        // The edit goes through the model and not the fields. The button and the issue label must
        // follow before edit() returns, as nothing here waits for the event loop.
        sheet->model().edit([](BetaWebappForm &form) {
            form.name = u"Shop"_s;
            form.url = u"https://shop.example.com"_s;
        });
        QVERIFY(sheet->saveButton()->isEnabled());
        QVERIFY(sheet->issueLabel()->text().isEmpty());
        sheet->reject();

        QVERIFY(!f.view->model().projects().isEmpty());
        BetaProject pet = f.view->model().projects().first();
        // Declared before the sheet that refers to it, so it outlives the sheet when the test
        // ends.
        BetaWebappEditorModel editing(*f.model, pet, {});
        bool chose = false;
        // The file chooser is passed in as a function, so the test answers with a fixed path and
        // no modal dialog blocks it.
        BetaWebappEditor edit(editing, [&](QWidget *) {
            chose = true;
            return std::optional<QString>(u"/tmp/state.json"_s);
        });
        edit.show();
        QCOMPARE(editing.form().name, u"Pet shop"_s); // filled when shown
        auto *title = edit.findChild<QLabel *>(u"sheetTitle"_s);
        QVERIFY(title);
        // U+2068 and U+2069 isolate the name's text direction, so a right-to-left name cannot
        // reorder the rest of the title.
        QCOMPARE(title->text(), u"Edit \u2068Pet shop\u2069"_s);
        Q_EMIT edit.tabs()->activated(1);
        auto *method = edit.findChild<QGroupBox *>(u"loginMethod"_s);
        auto *savedLogin = edit.findChild<QGroupBox *>(u"savedLogin"_s);
        QVERIFY(method && savedLogin);
        QVERIFY(savedLogin->isVisibleTo(&edit));
        QVERIFY(!method->isVisibleTo(&edit)); // a saved login, not being replaced
        // Replacing the login swaps the two groups, and the storage state method needs a file: the
        // issue appears with this edit and clears once the chooser has supplied a path.
        editing.edit([](BetaWebappForm &form) {
            form.changeLogin = true, form.authType = BetaAuthType::StorageState;
        });
        QVERIFY(method->isVisibleTo(&edit));
        QCOMPARE(edit.issueLabel()->text(), u"Choose a storage state file."_s);
        auto *choose = edit.findChild<QPushButton *>(u"chooseState"_s);
        QVERIFY(choose);
        choose->click();
        QVERIFY(chose);
        QCOMPARE(editing.form().storageStatePath, u"/tmp/state.json"_s);
        QVERIFY(edit.issueLabel()->text().isEmpty());
    }

    // A webapp stored with a megabyte name, description and scenario opens each field's start,
    // read-only; another edit leaves them so, and what Save sends holds them whole.
    void editorOpensLongStoredTextsReadOnlyAndSavesThemWhole()
    {
        ViewReady f;
        QVERIFY(!f.view->model().projects().isEmpty());
        BetaProject stored = f.view->model().projects().first();
        // 1 << 20 is 1,048,576 characters, far past the limits checked below.
        const QString mega(1 << 20, u'm');
        stored.name = Outside(mega);
        stored.description = Outside(mega);
        stored.testScenarios = { Outside(mega) };
        BetaWebappEditorModel editing(*f.model, stored, {});
        BetaWebappEditor edit(editing, [](QWidget *) { return std::optional<QString>(); });
        edit.show();
        QVERIFY(editing.isLoaded());
        // A failing check inside the lambda returns from the lambda only: the failure is recorded
        // and the test goes on. It runs before and after an unrelated edit, because refilling the
        // fields must not lift the read-only state.
        const auto check = [&] {
            int longOnes = 0;
            for (QLineEdit *field : edit.findChildren<QLineEdit *>()) {
                // The bound leaves room for one character beyond the limit.
                QVERIFY(field->text().size() <= OutsideText::shownLimit + 1);
                if (field->text().startsWith(u"mmm"_s)) {
                    QVERIFY(field->isReadOnly());
                    ++longOnes;
                }
            }
            for (QPlainTextEdit *editor : edit.findChildren<QPlainTextEdit *>()) {
                QVERIFY(editor->toPlainText().size() <= OutsideText::detailLimit + 1);
                if (editor->toPlainText().startsWith(u"mmm"_s)) {
                    QVERIFY(editor->isReadOnly());
                    ++longOnes;
                }
            }
            // Name, description and the single scenario make three. The count catches a field that
            // was left empty or missing, which the loops alone would pass over.
            QCOMPARE(longOnes, 3);
        };
        check();
        editing.edit([](BetaWebappForm &form) { form.objective = u"Checkout"_s; });
        check();
        // The body comes from the model, so it must carry the full texts even though the widgets
        // hold only their start.
        const JSONValue body = editing.body();
        QCOMPARE(body["name"].string(), std::optional(mega));
        QCOMPARE(body["description"].string(), std::optional(mega));
        QCOMPARE(body["objective"].string(), std::optional(u"Checkout"_s));
    }

    // A save that failed leaves the typed description in the sheet; Escape asks before it goes,
    // Cancel keeps the sheet with it, and the window's page asks too while the sheet holds it.
    void aFailedSaveThenEscapeKeepsTheEdit()
    {
        ViewReady f;
        f.actions.insert(
            u"PUT /api/beta-testing/projects/pet"_s, FakeResponse::json(R"({"error":"down"})", 500));
        f.model->edits().addPlace(EditGuard::Place::Page, f.view.get()); // as the window's page
        QVERIFY(!f.view->model().projects().isEmpty());
        // A QPointer, because the sheet is deleted while the test still looks at it. It turns null
        // then, which the last check waits for, and the waits in between test it before use.
        QPointer<BetaWebappEditor> sheet = f.view->openEditor(f.view->model().projects().first());
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        QPlainTextEdit *description = nullptr;
        for (QPlainTextEdit *field : sheet->findChildren<QPlainTextEdit *>()) {
            if (field->placeholderText() == u"Optional")
                description = field;
        }
        QVERIFY(description);
        // Typed key by key like a user, so the field's own change handling runs. The first webapp
        // has no description, so the field ends up with exactly this text.
        QTest::keyClicks(description, u"EDITED-DESC"_s);
        sheet->saveButton()->click();
        QTRY_VERIFY(sheet && sheet->model().error());
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(sheet && sheet->question());
        sheet->question()->reject(); // Cancel
        QTRY_VERIFY(sheet && !sheet->question());
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(sheet->model().form().description, u"EDITED-DESC"_s);
        QCOMPARE(description->toPlainText(), u"EDITED-DESC"_s);

        bool left = false;
        // leavePage returns false while an unsaved edit stands in the way and keeps the callback
        // for later. It runs only after Discard Changes is chosen, and the sheet goes away with
        // it.
        QVERIFY(!f.model->leavePage([&] { left = true; }));
        QTRY_VERIFY(sheet && sheet->question());
        QVERIFY(!left);
        for (QAbstractButton *button : sheet->question()->buttons()) {
            if (button->text() == u"Discard Changes")
                button->click();
        }
        QTRY_VERIFY(left);
        QTRY_VERIFY(!sheet);
    }

    // Follows a webapp's page from its loaded runs to a run's own page. The stack counts opened
    // pages without the root, so the webapp is page 0 and the run page 1.
    void webappPageListsRunsAndOpensOne()
    {
        ViewReady f;
        f.actions.insert(u"GET /api/beta-testing/projects/pet/runs"_s,
            FakeResponse::json(
                R"({"runs":[{"id":"r1","status":"completed","startedAt":"2026-01-01T00:00:00Z"},{"id":"r2","status":"running","startedAt":"2026-02-01T00:00:00Z"}]})"));
        f.actions.insert(u"GET /api/beta-testing/projects/pet/tests"_s,
            FakeResponse::json(R"({"tests":[{"id":"t","name":"Checkout"}]})"));
        QVERIFY(!f.view->model().projects().isEmpty());
        f.view->model().openProject(f.view->model().projects().first());
        QVERIFY(f.view->stack()->page(0));
        auto *page = f.view->stack()->page(0)->findChild<BetaRunsView *>();
        QVERIFY(page);
        QTRY_COMPARE(page->runsTable()->model()->rowCount(), 2);
        QCOMPARE(page->runsTable()->model()->index(0, 0).data().toString(), u"Running"_s); // newest first
        QCOMPARE(page->testsTable()->model()->rowCount(), 1);
        // The reply lists r1 first, but the newer r2 is shown in row 0, so row 1 opens r1.
        Q_EMIT page->runsTable()->doubleClicked(page->runsTable()->model()->index(1, 0));
        QCOMPARE(f.view->stack()->depth(), 2);
        QVERIFY(f.view->stack()->page(1));
        QVERIFY(f.view->stack()->page(1)->findChild<BetaRunDetailView *>());
    }

    // A webapp's name rides the run's route and the report's as it came: each page's header shows
    // it with its ampersand and bounded, and Report carries the same characters on.
    void theRoutesTitleShowsAsItCameAndBounded_data() { Test::addShownTitleRows(); }
    // Runs once for each row of the data function: `name` is the title as it came, `shown` the
    // form expected on screen.
    void theRoutesTitleShowsAsItCameAndBounded()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        ViewReady f;
        f.actions.insert(u"GET /api/beta-testing/runs/r1"_s,
            FakeResponse::json(R"({"run":{"id":"r1","projectId":"pet","status":"completed"}})"));
        f.actions.insert(
            u"GET /api/beta-testing/runs/r1/findings"_s, FakeResponse::json(R"({"findings":[]})"));
        const auto check = [&](const QString &text) { return Test::showsTitle(text, name, shown); };
        f.view->model().path().push(BetaRoute::run(u"r1"_s, Outside(name)).toVariant());
        QCOMPARE(f.view->stack()->depth(), 1);
        auto *run = f.view->stack()->page(0)->findChild<BetaRunDetailView *>();
        QVERIFY(run);
        // Checked once straight after the push, when only the route can supply the title, and
        // again when the report button is enabled, so that the loaded run does not change the
        // heading.
        QVERIFY2(check(run->headingLabel()->text()), qPrintable(run->headingLabel()->text()));
        QTRY_VERIFY(run->reportButton()->isEnabled());
        QVERIFY2(check(run->headingLabel()->text()), qPrintable(run->headingLabel()->text()));

        run->reportButton()->click();
        QCOMPARE(BetaRoute::fromVariant(f.view->model().path().routes().last()),
            BetaRoute::report(u"r1"_s, Outside(name)));
        QCOMPARE(f.view->stack()->depth(), 2);
        auto *report = f.view->stack()->page(1)->findChild<BetaReportView *>();
        QVERIFY(report);
        QVERIFY2(check(report->subtitleLabel()->text()), qPrintable(report->subtitleLabel()->text()));
    }

    // Builds the run page alone, without the surrounding view, for a run that waits for a
    // two-factor code.
    void runPageShowsCountsPromptAndSelection()
    {
        Test::BetaTestingFixture f;
        f.actions.insert(u"GET /api/beta-testing/runs/r1"_s,
            FakeResponse::json(
                R"({"run":{"id":"r1","projectId":"pet","status":"twofa_pending","criticalCount":1,"highCount":2,"pagesVisited":14}})"));
        f.actions.insert(u"GET /api/beta-testing/runs/r1/findings"_s,
            FakeResponse::json(
                R"({"findings":[{"id":"a","severity":"low","title":"<i>Typo</i>"},{"id":"b","severity":"critical","title":"Cart breaks"}]})"));
        f.projects = FakeResponse::json(viewWebapps);
        f.makeReady();
        BetaRunDetailView view(*f.model, u"r1"_s, std::nullopt, u"a"_s);
        view.resize(1280, 820);
        view.show();
        QTRY_VERIFY(view.model().project().has_value());
        QStringList values;
        for (StatTile *tile : view.tiles())
            values.append(tile->valueLabel()->text());
        // The two counts absent from the reply show a dash and not 0, so an unknown count can be
        // told from a real zero.
        QCOMPARE(values, (QStringList { u"1"_s, u"2"_s, u"\u2014"_s, u"\u2014"_s, u"14"_s }));
        QVERIFY(view.twoFAPanel()->isVisible());
        QCOMPARE(view.twoFAPanel()->countdownLabel()->text(), u"The run waits 5:00 more, then fails."_s);
        // The fixture's clock moves by 61,000 ms, which is 1:01, and 5:00 less 1:01 leaves 3:59.
        // No real minute passes, but the label needs the event loop to refresh, hence the wait.
        f.clock.advance(61000);
        QTRY_COMPARE(view.twoFAPanel()->countdownLabel()->text(), u"The run waits 3:59 more, then fails."_s);
        QVERIFY(!view.twoFAPanel()->submitButton()->isEnabled());
        // An empty field keeps Submit off, and a code with spaces around it is accepted.
        view.twoFAPanel()->codeField()->setText(u" 42 "_s);
        QVERIFY(view.twoFAPanel()->submitButton()->isEnabled());
        QVERIFY(view.stopButton()->isEnabled());
        // The preselected finding stays selected by id, below the critical one.
        const QModelIndexList selected = view.table()->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        // Critical sorts above low, so "b" takes row 0 and the preselected "a" moves to row 1,
        // although the reply lists it first.
        QCOMPARE(selected.first().row(), 1);
        // Saves a picture only when the variable is set, so ordinary runs write no file here.
        if (qEnvironmentVariableIsSet("BETA_SHOTS"))
            view.grab().save(u"/tmp/beta-run.png"_s);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file, and
// it has to come after the class.
PELORIN_TEST(tst_BetaTestingViews)
#include "tst_BetaTestingViews.moc"
