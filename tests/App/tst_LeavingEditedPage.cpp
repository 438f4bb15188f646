// Every way out of a page with unsaved edits asks the page's own question first: Cancel stays with
// the edits, "Discard Changes" goes where the user asked. The page: App Testing's scenarios with a
// scenario renamed in its editor, in the main window of a running shell. The runner's restart, stop
// and sign-out throw the page away, so they ask too, and happen only once the user agrees. And the
// editor's footer, with its Save, stays in the window.
#include "App/CommandPalette.h"
#include "App/MainWindow.h"
#include "App/MenuBarContent.h"
#include "App/NavRail.h"
#include "App/RootView.h"
#include "App/SidebarPanel.h"
#include "AppFixture.h"
#include "AppModel/Notifier.h"
#include "AppTesting/AppTestScenarioRows.h"
#include "AppTesting/AppTestScenariosModel.h"
#include "AppTesting/AppTestScenariosView.h"
#include "AppTesting/AppTestingView.h"
#include "AppTesting/ScenarioEditor.h"
#include "Approvals/ApprovalHost.h"
#include "JsonFixture.h"
#include "LayoutChecks.h"
#include "Runner/EventStream.h"
#include "Runner/RunnerAuth.h"
#include "Settings/SettingsPane.h"
#include "Settings/SettingsView.h"
#include "Shared/NavPath.h"
#include "Shared/TokenBox.h"
#include "ShellHarness.h"
#include "TestRegistry.h"
#include "Widgets/FitSplitter.h"
#include "Widgets/PageFrame.h"
#include "WorkflowEditor/WFEditorDrafts.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTableView>
#include <QToolButton>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

struct EditedScenario
{
    Test::ShellHarness h;
    PelorinApp *app = nullptr;
    QPointer<MainWindow> main;
    QPointer<AppTestingView> page;
    QPointer<AppTestScenariosView> view;

    explicit EditedScenario(PelorinApp::Options options = {})
    {
        h.runner.route("GET", u"/api/auth/status"_s, Test::FakeResponse::json(R"({"hasUser":true})"));
        h.runner.route("GET", u"/api/app-testing/projects"_s, Test::FakeResponse::json(R"({"projects":[]})"));
        h.runner.route("GET", u"/api/app-testing/projects/p1/scenarios"_s,
            Test::FakeResponse::json(R"({"scenarios":[{"id":"s1","name":"Checkout"}]})"));
        app = &h.running(std::move(options));
        main = app->mainWindowWidget();
    }

    // Signed in again after the launch's check of the session, which finds none, and connected.
    bool signIn()
    {
        RunnerAuth &auth = model().auth();
        if (!QTest::qWaitFor([&] { return auth.state().kind == RunnerAuth::State::Kind::NeedsLogin; }))
            return false;
        auth.tokenBox()->setValue(u"session-token"_s);
        auth.setState(RunnerAuth::State::signedIn(u"Ada"_s));
        return QTest::qWaitFor([&] { return model().events().state() == EventStream::State::connected; });
    }

    RootView *root() const { return main->findChild<RootView *>(); }
    AppModel &model() const { return app->model(); }

    // App Testing with the project's scenarios on top, "Checkout" selected and, when `edited`,
    // renamed "Checkout 2" in the editor.
    bool open(bool edited)
    {
        if (!main || !QTest::qWaitForWindowExposed(main) || !signIn())
            return false;
        model().setSelection(SidebarItem::AppTesting);
        if (!QTest::qWaitFor([&] { return (page = root()->findChild<AppTestingView *>()); }))
            return false;
        AppTestProject project = Test::decoded<AppTestProject>(Test::json("{}"));
        project.id = RowId::given(u"p1"_s);
        project.name = Outside(u"Web Shop"_s);
        page->model().push(AppTestRoute::scenarios(project));
        if (!QTest::qWaitFor([&] {
                return (view = page->findChild<AppTestScenariosView *>()) && view->isVisible()
                    && view->rows()->rowCount() == 1;
            }))
            return false;
        const QTableView *table = view->table();
        QTest::mouseClick(
            table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 0)).center());
        if (!QTest::qWaitFor([&] { return view->model().draft() && view->model().draft()->id == u"s1"; }))
            return false;
        if (edited)
            QTest::keyClicks(view->editor()->nameField(), u" 2"_s);
        return focusTable();
    }

    // The window active again (a closed question may leave none) and the list focused, for the keys.
    bool focusTable() const
    {
        main->activateWindow();
        if (!QTest::qWaitForWindowActive(main))
            return false;
        view->table()->setFocus();
        return QTest::qWaitFor([&] { return view->table()->hasFocus(); });
    }

    // Still on the scenarios, with the edits as typed, the runner running and signed in.
    bool stayed() const
    {
        return view && view->isVisible() && model().selection() == SidebarItem::AppTesting
            && view->model().draft() && view->model().draft()->name.wire() == u"Checkout 2" && main
            && main->isVisible() && !app->isTerminating() && shutdowns() == 0 && !signedOut();
    }

    void choose(const QString &button) const
    {
        for (QAbstractButton *candidate : view->question()->buttons()) {
            if (candidate->text() == button)
                candidate->click();
        }
    }

    void sidebarPick(SidebarItem item) const
    {
        QListWidget *list = root()->sidebar()->list();
        const int row = root()->sidebar()->rowOfPage(item);
        QVERIFY(row >= 0);
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }

    void keys(QKeyCombination keys) const
    {
        QTest::keyClick(view->table(), keys.key(), keys.keyboardModifiers());
    }

    void trigger(const char *command) const { app->commands().action(QLatin1String(command))->trigger(); }

    void palette(const QString &command) const
    {
        keys(Qt::CTRL | Qt::Key_K);
        QLineEdit *field = root()->paletteOverlay()->palette()->searchField();
        QTest::keyClicks(field, command);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // The button of that text on a pane of the settings window, which opens for it.
    void clickInSettings(SettingsPane pane, const QString &text) const
    {
        app->openSettings();
        auto *view = app->settingsWindow()->findChild<SettingsView *>();
        QListWidget *list = view->paneList();
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->data(SettingsView::paneRole) == SettingsCatalog::rawValue(pane))
                list->setCurrentRow(row);
        }
        for (QAbstractButton *button : view->currentPaneView()->findChildren<QAbstractButton *>()) {
            if (button->text() == text && button->isVisible())
                return button->click();
        }
        QFAIL(qPrintable(u"no button "_s + text));
    }

    // The runner was asked to shut down (a restart or a stop of a runner we attached to).
    qsizetype shutdowns() const
    {
        const QList<Test::FakeRequest> requests = h.runner.requests();
        return std::count_if(requests.begin(), requests.end(),
            [](const Test::FakeRequest &r) { return r.method == "POST" && r.path == u"/api/shutdown"; });
    }
    bool signedOut() const { return model().auth().state().kind == RunnerAuth::State::Kind::NeedsLogin; }

    QAction *accountMenuItem(const QString &text) const
    {
        for (QAction *action : root()->rail()->accountButton()->accountMenu()->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    bool onPage(SidebarItem item) const { return model().selection() == item && !view; }
    bool onScenariosRoot() const
    {
        return model().selection() == SidebarItem::AppTesting && page->model().path().isEmpty();
    }
};

struct WayOut
{
    const char *name;
    std::function<void(EditedScenario &)> leave;
    std::function<bool(EditedScenario &)> arrived;
};

const QList<WayOut> &waysOut()
{
    using S = SidebarItem;
    const auto on = [](SidebarItem item) { return [item](EditedScenario &f) { return f.onPage(item); }; };
    static const QList<WayOut> all = {
        { "sidebar", [](EditedScenario &f) { f.sidebarPick(S::LoadTesting); }, on(S::LoadTesting) },
        { "sidebar, the page's own row", [](EditedScenario &f) { f.sidebarPick(S::AppTesting); },
            [](EditedScenario &f) { return f.onScenariosRoot() && !f.view; } },
        { "back chevron", [](EditedScenario &f) { f.view->findChild<PageFrame *>()->backButton()->click(); },
            [](EditedScenario &f) { return f.onScenariosRoot(); } },
        { "Alt+Left", [](EditedScenario &f) { f.keys(Qt::ALT | Qt::Key_Left); },
            [](EditedScenario &f) { return f.onScenariosRoot(); } },
        { "Go menu", [](EditedScenario &f) { f.trigger("Go.runs"); }, on(S::Runs) },
        { "Ctrl+3", [](EditedScenario &f) { f.keys(Qt::CTRL | Qt::Key_3); }, on(S::BetaTesting) },
        { "command palette",
            [](EditedScenario &f) {
                f.keys(Qt::CTRL | Qt::Key_K);
                QLineEdit *field = f.root()->paletteOverlay()->palette()->searchField();
                QTest::keyClicks(field, u"Load Testing"_s);
                QTest::keyClick(field, Qt::Key_Return);
            },
            on(S::LoadTesting) },
        { "account menu", [](EditedScenario &f) { f.accountMenuItem(u"Settings"_s)->trigger(); },
            on(S::Settings) },
        { "tray panel",
            [](EditedScenario &f) {
                f.app->panelContent()->findChild<QAbstractButton *>(u"job.workflows"_s)->click();
            },
            on(S::Workflows) },
        { "link to a page", [](EditedScenario &f) { f.model().open(QUrl(u"pelorin://open/logs"_s)); },
            on(S::Logs) },
        // The page stays; its stack gives way to the run.
        { "link to a run on the page",
            [](EditedScenario &f) { f.model().open(QUrl(u"pelorin://run/app/r9"_s)); },
            [](EditedScenario &f) {
                return f.model().selection() == S::AppTesting && !f.view
                    && f.page->model().path().routes()
                    == QVariantList { AppTestRoute::run(u"r9"_s).toVariant() };
            } },
        { "notification",
            [](EditedScenario &f) {
                f.model().notifier().opened(
                    NotificationRoute { NotificationRoute::Kind::Workflow, u"w1"_s }.encoded());
            },
            on(S::Workflows) },
        { "agent link", [](EditedScenario &f) { f.model().navigate(u"/runs"_s); }, on(S::Runs) },
        { "approval's run", [](EditedScenario &f) { f.model().approvalHost().openRun(u"w1"_s); },
            on(S::Runs) },
        { "quit", [](EditedScenario &f) { f.trigger("App.Quit"); },
            [](EditedScenario &f) { return f.app->isTerminating() && f.h.log.contains(u"exit"_s); } },
        { "window close", [](EditedScenario &f) { f.main->close(); },
            [](EditedScenario &f) { return !f.main && !f.app->isTerminating(); } },
        // The gate throws the page away once the runner stops or the account signs out.
        { "Restart Runner command", [](EditedScenario &f) { f.trigger("App.RestartRunner"); },
            [](EditedScenario &f) { return !f.view && f.shutdowns() == 1; } },
        { "Restart Runner in the palette", [](EditedScenario &f) { f.palette(u"Restart Runner"_s); },
            [](EditedScenario &f) { return !f.view && f.shutdowns() == 1; } },
        { "Restart Runner in the tray panel",
            [](EditedScenario &f) {
                f.app->panelContent()->findChild<QAbstractButton *>(u"command.RestartRunner"_s)->click();
            },
            [](EditedScenario &f) { return !f.view && f.shutdowns() == 1; } },
        { "Runner pane's Restart",
            [](EditedScenario &f) { f.clickInSettings(SettingsPane::Runner, u"Restart"_s); },
            [](EditedScenario &f) { return !f.view && f.shutdowns() == 1; } },
        { "Runner pane's Stop", [](EditedScenario &f) { f.clickInSettings(SettingsPane::Runner, u"Stop"_s); },
            [](EditedScenario &f) { return !f.view && f.shutdowns() == 1; } },
        { "Sign Out of Runner in the palette", [](EditedScenario &f) { f.palette(u"Sign Out of Runner"_s); },
            [](EditedScenario &f) { return !f.view && f.signedOut(); } },
        { "Accounts pane's Sign Out of Runner",
            [](EditedScenario &f) { f.clickInSettings(SettingsPane::Accounts, u"Sign Out of Runner"_s); },
            [](EditedScenario &f) { return !f.view && f.signedOut(); } },
    };
    return all;
}

} // namespace

class tst_LeavingEditedPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyWayOutAsksThePagesQuestion_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<bool>("edited");
        for (int i = 0; i < waysOut().size(); ++i) {
            QTest::addRow("%s, no edits: leaves at once", waysOut()[i].name) << i << false;
            QTest::addRow("%s, edits: asks", waysOut()[i].name) << i << true;
        }
    }
    void everyWayOutAsksThePagesQuestion()
    {
        QFETCH(int, way);
        QFETCH(bool, edited);
        const WayOut &w = waysOut()[way];
        EditedScenario f;
        QVERIFY(f.open(edited));
        if (!edited) {
            w.leave(f);
            QTRY_VERIFY(w.arrived(f));
            return;
        }

        w.leave(f);
        QTRY_VERIFY(f.view && f.view->question());
        QCOMPARE(f.view->question()->text(), u"Discard unsaved changes?"_s);
        QVERIFY(f.stayed());
        f.choose(u"Cancel"_s);
        QTRY_VERIFY(!f.view->question());
        QVERIFY(f.stayed());
        QVERIFY(f.focusTable());

        w.leave(f);
        QTRY_VERIFY(f.view && f.view->question());
        QVERIFY(f.stayed());
        f.choose(u"Discard Changes"_s);
        QTRY_VERIFY(w.arrived(f));
    }

    // "Discard Changes" for a link to a run the runner doesn't have: the page stays, with the list's
    // notice, and shows the stored scenario; the next way out asks nothing.
    void aDiscardThatKeepsThePageDropsTheEdits()
    {
        EditedScenario f;
        QVERIFY(f.open(true));
        f.model().navigate(u"/runs/app_test/r404"_s);
        QTRY_VERIFY(f.view->question());
        f.choose(u"Discard Changes"_s);
        QTRY_VERIFY(f.model().navigationNotice());
        QVERIFY(f.view && f.view->isVisible() && !f.view->question());
        QCOMPARE(f.view->model().draft()->name.wire(), u"Checkout"_s);
        f.trigger("Go.betaTesting");
        QTRY_VERIFY(f.onPage(SidebarItem::BetaTesting));
    }

    // With a workflow draft besides, quitting asks the page first, then the unsaved-workflow alert,
    // whose Cancel shows the Workflows page and keeps the application running.
    void quitAsksThePageThenTheWorkflowAlert()
    {
        QList<QuitPrompt> alerts;
        PelorinApp::Options options;
        options.askQuit = [&](const QuitPrompt &prompt) {
            alerts.append(prompt);
            return QuitPrompt::Outcome::Cancel;
        };
        EditedScenario f(options);
        QVERIFY(f.open(true));
        WFEditorDrafts::of(f.model().auth())
            ->docs()
            .insert(u"wf1"_s, Test::json(R"({"id":"wf1","name":"Nightly"})"));
        f.trigger("App.Quit");
        QTRY_VERIFY(f.view->question());
        QVERIFY(alerts.isEmpty());
        f.choose(u"Discard Changes"_s);
        QTRY_COMPARE(alerts.size(), 1);
        QVERIFY(alerts[0].message.text().contains(u"Nightly"));
        QTRY_VERIFY(f.onPage(SidebarItem::Workflows));
        QVERIFY(!f.app->isTerminating());
    }

    // A way to the page already on screen replaces nothing: no question, the edits stay.
    void aWayToThePageShownKeepsTheEdits_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("Ctrl+2") << 0;
        QTest::newRow("Go menu") << 1;
        QTest::newRow("link to the page") << 2;
    }
    void aWayToThePageShownKeepsTheEdits()
    {
        QFETCH(int, way);
        EditedScenario f;
        QVERIFY(f.open(true));
        if (way == 0)
            f.keys(Qt::CTRL | Qt::Key_2);
        else if (way == 1)
            f.trigger("Go.appTesting");
        else
            f.model().open(QUrl(u"pelorin://open/appTesting"_s));
        QCoreApplication::processEvents();
        QVERIFY(!f.view->question());
        QVERIFY(f.stayed());
    }

    // At 1280 × 820 the editor's footer stays in the window, beside the agent too, where the editor
    // stacks under the list: the page asks for no more height than it has.
    void theEditorsFooterStaysInTheWindow()
    {
        EditedScenario f;
        QVERIFY(f.open(false));
        for (const bool agent : { false, true }) {
            f.model().setAgentOpen(agent);
            f.main->resize(1280, 820);
            // Beside the agent the list and the editor stand one above the other.
            const auto *split = f.view->findChild<FitSplitter *>();
            QTRY_COMPARE(split->orientation(), agent ? Qt::Vertical : Qt::Horizontal);
            Test::Layout::settleLayouts();
            const QString frame = agent ? u"beside the agent"_s : u"alone"_s;
            // Nor does the window's content, the agent column beside the page included.
            QVERIFY2(f.root()->minimumSizeHint().height() <= f.root()->height(), qPrintable(frame));
            QVERIFY2(f.view->minimumSizeHint().height() <= f.view->height(), qPrintable(frame));
            for (const QWidget *button : { f.view->revertButton(), f.view->saveButton() }) {
                QVERIFY2(button->isVisible(), qPrintable(frame));
                QVERIFY2(f.main->rect().contains(QRect(button->mapTo(f.main, QPoint()), button->size())),
                    qPrintable(frame));
            }
            Test::saveShots(*f.main, u"scenario editor "_s + frame);
        }
    }
};

PELORIN_TEST(tst_LeavingEditedPage)
#include "tst_LeavingEditedPage.moc"
