/*
 * Exercises the application's commands in two ways: by reading the menus that createMenuBar()
 * builds, and by triggering single actions looked up by id. The effects are then read from the
 * model, the settings store and the windows. The tests call make() but not launch(), so there is
 * no main window until a command or the test itself opens it.
 */
#include "App/MainWindow.h"
#include "AppModel/AppModel.h"
#include "AppModel/SidebarItem.h"
#include "Panes/RunnerPane.h"
#include "ShellHarness.h"
#include "TestRegistry.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// Matches a top-level menu by its title without the mnemonic mark, so "&Go" is found as "Go".
// text() returns a copy, and removing the "&" leaves the action itself unchanged.
QMenu *menuTitled(QMenuBar *bar, const QString &title)
{
    for (QAction *action : bar->actions()) {
        if (action->menu() && action->text().remove(u'&') == title)
            return action->menu();
    }
    return nullptr;
}

// Flattens a menu to one list with "-" for each separator, so a single comparison covers wording,
// order and grouping. The texts are taken as they are, and a mnemonic "&" would show up as a
// difference.
QStringList titles(QMenu *menu)
{
    QStringList result;
    for (QAction *action : menu->actions())
        result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return result;
}

} // namespace

class tst_PelorinCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void goMenuListsEveryPageWithTheFirstNineOnCtrlDigits()
    {
        Test::ShellHarness h;
        auto &app = h.make();
        // Built without a parent, so the unique_ptr is the sole owner. It is declared after the
        // harness and is therefore destroyed before the application whose actions it shows.
        std::unique_ptr<QMenuBar> bar(app.commands().createMenuBar(nullptr));
        QMenu *go = menuTitled(bar.get(), QStringLiteral("Go"));
        QVERIFY(go);
        const auto actions = go->actions();
        // A failed comparison returns from the test, so the indexing of actions in the loop below
        // stays in range.
        QCOMPARE(actions.size(), 27);
        const auto &pages = SidebarItems::all();
        for (int i = 0; i < 27; ++i) {
            // Shown as titled: an "&" in a title ("Users & revenue") is no mnemonic.
            QCOMPARE(QKeySequence::mnemonic(actions[i]->text()), QKeySequence());
            QCOMPARE(QString(actions[i]->text()).replace(QStringLiteral("&&"), QStringLiteral("&")),
                SidebarItems::title(pages[i]));
            // Adding i to Key_1 walks the digit keys: i = 0 gives Ctrl+1 and i = 8 gives Ctrl+9.
            // From i = 9 on the expected sequence is empty, which means no shortcut at all.
            const QKeySequence expected
                = i < 9 ? QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)) : QKeySequence();
            QCOMPARE(actions[i]->shortcut(), expected);
        }
        // The loop compares the menu with SidebarItems::all(), so reordering both together would
        // pass it. This literal title pins the last page that has a digit.
        QCOMPARE(actions[8]->text(), QStringLiteral("Metric explorer"));
    }

    void menusHoldTheApplicationCommands()
    {
        Test::ShellHarness h;
        auto &app = h.make();
        std::unique_ptr<QMenuBar> bar(app.commands().createMenuBar(nullptr));
        QStringList menus;
        for (QAction *action : bar->actions())
            menus.append(action->text().remove(u'&'));
        QCOMPARE(menus, QStringList({ "Pelorin", "View", "Go", "Help" }));
        QCOMPARE(titles(menuTitled(bar.get(), QStringLiteral("Pelorin"))),
            QStringList({ "About Pelorin", "-", "Check for Updates…", "Restart Runner", "-", "Settings…", "-",
                "Quit Pelorin" }));
        QCOMPARE(titles(menuTitled(bar.get(), QStringLiteral("Help"))),
            QStringList({ "Pelorin Documentation", "-", "Export Diagnostics…", "Contact Support…" }));
        auto &commands = app.commands();
        QCOMPARE(commands.action(QStringLiteral("App.RestartRunner"))->shortcut(),
            QKeySequence(QStringLiteral("Ctrl+Alt+R")));
        QCOMPARE(commands.action(QStringLiteral("App.Settings"))->shortcut(),
            QKeySequence(QStringLiteral("Ctrl+,")));
        QCOMPARE(
            commands.action(QStringLiteral("App.Quit"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
        // shortcuts() is compared as an ordered list. The first entry is the primary one, which
        // shortcut() alone would return, so swapping the two keys fails here.
        QCOMPARE(commands.action(QStringLiteral("Help.Documentation"))->shortcuts(),
            QList<QKeySequence>({ QKeySequence(Qt::CTRL | Qt::Key_Question), QKeySequence(Qt::Key_F1) }));
        // A build without an update feed cannot check.
        QVERIFY(!commands.action(QStringLiteral("App.CheckForUpdates"))->isEnabled());
    }

    void goCommandOpensTheClosedMainWindowOnItsPage()
    {
        Test::ShellHarness h;
        auto &app = h.make();
        // Starting on a page other than Overview makes the command's change of selection visible.
        app.model().setSelection(SidebarItem::Runs);
        QVERIFY(!app.mainWindowWidget());
        app.commands().action(QStringLiteral("Go.overview"))->trigger();
        QVERIFY(app.mainWindowWidget());
        QVERIFY(app.mainWindowWidget()->isVisible());
        QCOMPARE(app.model().selection(), SidebarItem::Overview);

        // "Settings" in the Go menu is the page, not the settings window.
        app.commands().action(QStringLiteral("Go.settings"))->trigger();
        QCOMPARE(app.model().selection(), SidebarItem::Settings);
        QVERIFY(!app.settingsWindow());
    }

    // trigger() does not return while the modal panel is open, so the timer that closes the panel
    // has to be running before the command is triggered.
    void helpExportDiagnosticsOpensTheSavePanel()
    {
        Test::ShellHarness h;
        auto &app = h.make();
        app.openMainWindow();
        QString shown;
        // The panel runs its own event loop: look at it from inside, then cancel it.
        QTimer poll;
        connect(&poll, &QTimer::timeout, &poll, [&] {
            // Ticks that come before the panel is up, or while another modal widget is active,
            // fail the cast and do nothing; the timer simply tries again 10 ms later.
            if (auto *panel = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                shown = panel->windowTitle();
                panel->reject();
            }
        });
        poll.start(10);
        app.commands().action(QStringLiteral("Help.ExportDiagnostics"))->trigger();
        // The retrying comparison keeps the event loop going, so a panel that appears only after
        // trigger() has returned is still seen and rejected.
        QTRY_COMPARE(shown, QStringLiteral("Export Diagnostics"));
    }

    void toggleCommandsFlipAndPersist()
    {
        Test::ShellHarness h;
        auto &app = h.make();
        auto &model = app.model();
        app.commands().action(QStringLiteral("View.CommandPalette"))->trigger();
        QVERIFY(model.paletteOpen());
        app.commands().action(QStringLiteral("View.CommandPalette"))->trigger();
        QVERIFY(!model.paletteOpen());
        // Nothing in this test opens the main window directly: the palette command did, and
        // closing the palette again leaves the window up.
        QVERIFY(app.mainWindowWidget() && app.mainWindowWidget()->isVisible());

        app.commands().action(QStringLiteral("View.ToggleAgent"))->trigger();
        QVERIFY(model.agentOpen());
        // Read straight after the trigger with no events processed in between, so the setting has
        // to be stored at once and not by a later save.
        QCOMPARE(h.defaults->get(AppSettings::agentOpen), true);

        auto *dark = app.commands().action(QStringLiteral("View.Appearance.dark"));
        QVERIFY(app.commands().action(QStringLiteral("View.Appearance.system"))->isChecked());
        dark->trigger();
        QCOMPARE(model.appearance(), Appearance::Dark);
        QCOMPARE(h.defaults->get(AppSettings::appearance), QStringLiteral("dark"));
        // The picker follows a change made elsewhere.
        model.setAppearance(Appearance::Light);
        // This direction runs from the model to the actions. Checking Light must also uncheck
        // Dark, since the three appearance actions act as one choice.
        QVERIFY(app.commands().action(QStringLiteral("View.Appearance.light"))->isChecked());
        QVERIFY(!dark->isChecked());
    }

    void everyWindowCarriesTheMenuBar()
    {
        Test::ShellHarness h;
        auto &app = h.make();
        app.openMainWindow();
        app.openSettings();
        // The casts give both pointers one element type, which the braced list needs for its
        // deduction.
        for (QMainWindow *window : { static_cast<QMainWindow *>(app.mainWindowWidget()),
                 static_cast<QMainWindow *>(app.settingsWindow()) }) {
            QVERIFY(window->menuBar());
            QVERIFY(menuTitled(window->menuBar(), QStringLiteral("Go")));
        }
        // The main window carries the page's navigation title; Settings its own.
        QCOMPARE(app.mainWindowWidget()->windowTitle(), QStringLiteral("Overview"));
        QCOMPARE(app.settingsWindow()->windowTitle(), QStringLiteral("Settings"));
        // The minimum is set on the central widget and not on the window, so the menu bar's height
        // does not eat into it.
        QCOMPARE(app.mainWindowWidget()->centralWidget()->minimumSize(), MainWindow::minimumContentSize);
        QCOMPARE(app.settingsWindow()->centralWidget()->minimumSize(), SettingsWindow::minimumContentSize);
    }

    // Signed out of the runner, a runner pane sends the user where signing in is: from the
    // settings' own window to the main window, from Settings as a page of the main window to a
    // runner page there (where "Open Pelorin" did nothing, the window being open already).
    void runnerPanesSayWhereToSignIn()
    {
        Test::ShellHarness h;
        // Stored before the application is made, so that the settings open on the tab whose pane
        // needs the runner.
        h.defaults->set(AppSettings::settingsTab, u"storage"_s);
        auto &app = h.make();
        app.openMainWindow();
        app.openSettings();
        // Returns the button of the first visible RunnerPane. Panes on other tabs exist but are
        // hidden, and taking one of those would test the wrong text. Null means no pane is showing
        // yet, and QTRY_VERIFY asks again.
        const auto signIn = [](QWidget *window) -> QPushButton * {
            for (auto *pane : window->findChildren<RunnerPane *>())
                if (pane->isVisible())
                    return pane->signInButton();
            return nullptr;
        };
        QPushButton *own = nullptr;
        QTRY_VERIFY((own = signIn(app.settingsWindow())));
        QCOMPARE(own->text(), u"Open Pelorin"_s);
        QVERIFY(
            app.settingsWindow()->findChild<QLabel *>(u"signedOutText"_s)->text().contains(u"main window"_s));

        app.model().setSelection(SidebarItem::Settings);
        QPushButton *page = nullptr;
        QTRY_VERIFY((page = signIn(app.mainWindowWidget())));
        QCOMPARE(page->text(), u"Sign In"_s);
        page->click();
        // Overview is the runner page the button leads to; the selection left the Settings page
        // set above.
        QCOMPARE(app.model().selection(), SidebarItem::Overview);
    }
};

PELORIN_TEST(tst_PelorinCommands)
#include "tst_PelorinCommands.moc"
