/*
 * Builds a real application over ShellHarness and checks that its menu bar label and panel follow
 * the model, and that the panel's commands reach the model and the main window. The tests set
 * state through the AppModel setters and read it back from the widgets, or click a row and read
 * the selection and window. Each test that needs an app makes its own harness, so nothing carries
 * over between slots. running() gives an app attached to a runner, make() one still idle, and
 * launch() must come before a test can use the main window it starts with.
 */
#include "App/MainWindow.h"
#include "App/MenuBarContent.h"
#include "App/MenuBarLabel.h"
#include "ShellHarness.h"
#include "TestRegistry.h"

#include <QEnterEvent>

using namespace Pelorin;
using Kind = RunnerSupervisor::Phase::Kind;

class tst_MenuBar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The job count matters only while running: 3 jobs fill the eye and 0 leave it bare, yet
    // Stopped with 4 still expects eye.slash and Starting with 2 the dotted circle.
    void labelSymbolFollowsPhaseAndJobs_data()
    {
        // QFETCH finds these columns by name and checks their type at run time, so a rename or
        // type change on one side alone compiles and then aborts the test.
        QTest::addColumn<Kind>("phase");
        QTest::addColumn<int>("jobs");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("running with jobs") << Kind::Running << 3 << QStringLiteral("eye.circle.fill");
        QTest::newRow("running idle") << Kind::Running << 0 << QStringLiteral("eye.circle");
        QTest::newRow("starting") << Kind::Starting << 2 << QStringLiteral("circle.dotted");
        QTest::newRow("unhealthy") << Kind::Unhealthy << 0 << QStringLiteral("circle.dotted");
        QTest::newRow("restarting") << Kind::Restarting << 0 << QStringLiteral("circle.dotted");
        QTest::newRow("failed") << Kind::Failed << 1 << QStringLiteral("exclamationmark.triangle");
        QTest::newRow("idle") << Kind::Idle << 0 << QStringLiteral("eye.slash");
        QTest::newRow("stopped") << Kind::Stopped << 4 << QStringLiteral("eye.slash");
    }
    void labelSymbolFollowsPhaseAndJobs()
    {
        QFETCH(Kind, phase);
        QFETCH(int, jobs);
        QTEST(MenuBarLabel::symbol(phase, jobs), "symbol");
    }

    void panelShowsTheRunnerAndItsJobs()
    {
        Test::ShellHarness h;
        auto &app = h.running();
        auto &model = app.model();
        auto *panel = app.panelContent();
        QCOMPARE(panel->width(), 280);
        QCOMPARE(panel->headerTitle(), QStringLiteral("Runner running"));
        QCOMPARE(panel->headerAddress(), QStringLiteral("127.0.0.1:%1 · attached").arg(h.port));

        // Running with no active run: zeros in the secondary style, the bare symbol.
        QCOMPARE(app.label().symbol(), QStringLiteral("eye.circle"));
        // An empty and a null QString compare equal here, so the label may return either.
        QCOMPARE(app.label().text(), QString());
        QCOMPARE(panel->runningTotal(), QStringLiteral("0"));
        for (auto page : { SidebarItem::Workflows, SidebarItem::AppTesting, SidebarItem::BetaTesting }) {
            QCOMPARE(panel->jobRow(page)->count(), 0);
            QVERIFY(!panel->jobRow(page)->countIsPrimary());
        }

        // One workflow run and two beta runs make the total of 3 expected below, while the app
        // testing row, left untouched, must stay at 0 in the secondary style.
        model.setActiveWorkflowRuns({ QStringLiteral("w1") });
        model.setActiveBetaTestRuns({ QStringLiteral("b1"), QStringLiteral("b2") });
        // No event loop turn lies between the setters and these checks, so label and panel must be
        // up to date as soon as a setter returns; a queued update would fail here.
        QCOMPARE(app.label().symbol(), QStringLiteral("eye.circle.fill"));
        QCOMPARE(app.label().text(), QStringLiteral("3"));
        QCOMPARE(panel->runningTotal(), QStringLiteral("3"));
        QCOMPARE(panel->jobRow(SidebarItem::Workflows)->count(), 1);
        QVERIFY(panel->jobRow(SidebarItem::Workflows)->countIsPrimary());
        QCOMPARE(panel->jobRow(SidebarItem::BetaTesting)->count(), 2);
        QCOMPARE(panel->jobRow(SidebarItem::AppTesting)->count(), 0);
        QVERIFY(!panel->jobRow(SidebarItem::AppTesting)->countIsPrimary());

        // Leaves a picture of the filled panel for viewing; nothing is compared with it, and a
        // failed save does not fail the test.
        app.panel()->show();
        app.panel()->grab().save(QStringLiteral("/tmp/pelorin-panel-running.png"));
    }

    void unreadRowAndSignInHintAppearOnlyWhenTheyApply()
    {
        Test::ShellHarness h;
        auto &app = h.running();
        auto &model = app.model();
        auto *panel = app.panelContent();
        // isHidden() reads the row's own flag, which holds even while the panel is off screen;
        // isVisible() would then be false for every row.
        QVERIFY(panel->unreadRow()->isHidden());
        model.setUnreadNotifications(4);
        QVERIFY(!panel->unreadRow()->isHidden());
        QCOMPARE(panel->unreadRow()->count(), 4);

        QVERIFY(!panel->signInHintShown());
        // A default-constructed auth state is enough to bring up the hint.
        model.auth().setState(RunnerAuth::State {});
        QVERIFY(panel->signInHintShown());

        // The unread row opens the notifications page in a main window, even a closed one.
        QVERIFY(!app.mainWindowWidget() || app.mainWindowWidget()->close());
        // Runs the event loop until the old window is gone; otherwise the click below could reuse
        // it and prove nothing about opening a new one.
        QTRY_VERIFY(!app.mainWindowWidget());
        panel->unreadRow()->click();
        QCOMPARE(model.selection(), SidebarItem::Notifications);
        QVERIFY(app.mainWindowWidget() && app.mainWindowWidget()->isVisible());
    }

    void idlePanelSaysNotConnected()
    {
        Test::ShellHarness h;
        auto &app = h.make();
        QCOMPARE(app.panelContent()->headerTitle(), QStringLiteral("Runner idle"));
        // Only the ending is compared, so the address before the separator is left open.
        QVERIFY(app.panelContent()->headerAddress().endsWith(QStringLiteral(" · not connected")));
        QCOMPARE(app.label().symbol(), QStringLiteral("eye.slash"));
        QVERIFY(!app.panelContent()->signInHintShown());
        // Without an update feed the row is absent, not disabled.
        QVERIFY(!app.panelContent()->commandRow(QStringLiteral("CheckForUpdates")));
        // Finding Quit shows that lookup by name works in this panel, so the null above does mean
        // a missing row.
        QVERIFY(app.panelContent()->commandRow(QStringLiteral("Quit")));
    }

    void commandRowHighlightsUnderThePointer()
    {
        Test::ShellHarness h;
        auto &app = h.make();
        auto *row = app.panelContent()->commandRow(QStringLiteral("Open"));
        // The events go straight to the row, so neither a real pointer nor a visible panel is
        // needed. sendEvent() delivers at once and takes no ownership, which is why both events
        // can live on the stack.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(row, &enter);
        QVERIFY(row->hovering());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(row, &leave);
        QVERIFY(!row->hovering());
        QCOMPARE(row->cursor().shape(), Qt::PointingHandCursor);
    }

    void ctrlOInThePanelOpensOverviewInAClosedMainWindow()
    {
        Test::ShellHarness h;
        auto &app = h.make();
        app.model().setSelection(SidebarItem::Runs);
        QWidget *panel = app.panel();
        panel->show();
        panel->activateWindow();
        // Window shortcuts match only in the active window, so the key press has to wait for
        // activation.
        QVERIFY(QTest::qWaitForWindowActive(panel));
        QTest::keyClick(panel, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(app.model().selection(), SidebarItem::Overview);
        QVERIFY(app.mainWindowWidget() && app.mainWindowWidget()->isVisible());
    }

    // Closed during this run, the window comes back where, as large and on the page it was.
    void openPelorinBringsBackAClosedWindowAsItWas()
    {
        Test::ShellHarness h;
        auto &app = h.make();
        app.launch();
        // The QPointer turns null when the window is deleted, which the wait after close() relies
        // on; a raw pointer would dangle.
        QPointer<QWidget> main = app.mainWindowWidget();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        main->setGeometry(QRect(QPoint(160, 90), main->size() + QSize(80, 30)));
        QTRY_COMPARE(main->geometry().topLeft(), QPoint(160, 90));
        // Read only after the move has arrived, so the later comparison uses the geometry the
        // window really got, not the one requested.
        const QRect before = main->geometry();
        // A page other than Overview tells the two outcomes of Open apart: with the window closed
        // it restores Runs, with it open it switches to Overview.
        app.model().setSelection(SidebarItem::Runs);
        main->close();
        QTRY_VERIFY(!main);
        app.panelContent()->commandRow(QStringLiteral("Open"))->click();
        QVERIFY(app.mainWindowWidget() && QTest::qWaitForWindowExposed(app.mainWindowWidget()));
        QCOMPARE(app.mainWindowWidget()->geometry(), before);
        QCOMPARE(app.model().selection(), SidebarItem::Runs);
        // Once open, the command goes to the overview.
        app.panelContent()->commandRow(QStringLiteral("Open"))->click();
        QCOMPARE(app.model().selection(), SidebarItem::Overview);
    }
};

PELORIN_TEST(tst_MenuBar)
#include "tst_MenuBar.moc"
