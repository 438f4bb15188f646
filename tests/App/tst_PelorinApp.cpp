#include "App/MainWindow.h"
#include "App/RootView.h"
#include "AppModel/SidebarItem.h"
#include "Runner/EventStream.h"
#include "ShellHarness.h"
#include "TestRegistry.h"

#include <QDir>
#include <QLabel>
#include <QScopeGuard>

using namespace Pelorin;
using Reply = PelorinApp::QuitReply;
using Source = PelorinApp::QuitSource;

class tst_PelorinApp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void quitStopsTheRunnerLinkBeforeExiting()
    {
        Test::ShellHarness h;
        auto &app = h.running();
        auto &events = app.model().events();
        QVERIFY(h.runUntil([&] { return events.state() == EventStream::State::connected; }));
        h.shell->connect(h.shell.get(), &PelorinApp::exiting, [&] {
            h.log.append(events.state() == EventStream::State::disconnected
                    ? QStringLiteral("events disconnected")
                    : QStringLiteral("events still connected"));
        });
        QCOMPARE(app.requestQuit(Source::User), Reply::Later);
        QVERIFY(app.isTerminating());
        QVERIFY(h.runUntil([&] { return h.log.contains(QStringLiteral("exit")); }));
        QCOMPARE(h.log, QStringList({ "events disconnected", "exit" }));
        // An attached runner is not ours to stop.
        for (const auto &request : h.runner.requests())
            QVERIFY2(!request.path.contains(u"shutdown"), qPrintable(request.path));
    }

    void quitBurstExitsOnce()
    {
        Test::ShellHarness h;
        auto &app = h.running();
        QCOMPARE(app.requestQuit(Source::Signal), Reply::Later);
        // A second request while the shutdown runs exits at once; a third changes nothing.
        QCOMPARE(app.requestQuit(Source::Signal), Reply::Now);
        QCOMPARE(app.requestQuit(Source::User), Reply::Now);
        h.runUntil([] { return false; }, 500);
        QCOMPARE(h.log, QStringList({ "exit" }));
    }

    void closingTheMainWindowKeepsTheApplication()
    {
        Test::ShellHarness h;
        auto &app = h.make();
        app.launch();
        QPointer<MainWindow> main = app.mainWindowWidget();
        QVERIFY(main && main->isVisible());
        QCOMPARE(main->objectName(), QStringLiteral("main"));
        QCOMPARE(app.mainWindow(), WindowHost::MainWindow::Visible);
        main->close();
        QTRY_VERIFY(!main);
        QCOMPARE(app.mainWindow(), WindowHost::MainWindow::None);
        QVERIFY(h.log.isEmpty());

        // The model can bring it back (a notification click, a tray command).
        app.model().showMainWindow(true);
        QVERIFY(app.mainWindowWidget() && app.mainWindowWidget()->isVisible());
    }

    // Work held for after the first frame starts once that frame is painted, and only once.
    void mainWindowPaintedFollowsTheFirstPaintOnce()
    {
        Test::ShellHarness h;
        auto &app = h.make();
        QSignalSpy painted(&app, &PelorinApp::mainWindowPainted);
        app.launch();
        QPointer<MainWindow> main = app.mainWindowWidget();
        QCOMPARE(painted.count(), 0);
        QTRY_COMPARE(painted.count(), 1);

        main->repaint();
        main->close();
        QTRY_VERIFY(!main);
        app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(app.mainWindowWidget()));
        app.mainWindowWidget()->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(painted.count(), 1);
    }

    // The runner's link starts once the first frame is up (the manual clock never moves here), or,
    // when that frame never comes, after the limit.
    void runnerLinkStartsAfterTheFirstPaintOrTheLimit()
    {
        for (const bool painted : { true, false }) {
            Test::ShellHarness h;
            QVERIFY(h.runner.listen());
            h.port = h.runner.port();
            auto &app = h.make();
            QSignalSpy paints(&app, &PelorinApp::mainWindowPainted);
            app.launch();
            const auto askedForHealth = [&] {
                const auto requests = h.runner.requests();
                return std::ranges::any_of(
                    requests, [](const auto &request) { return request.path == u"/api/health"; });
            };
            if (painted) {
                QTRY_COMPARE(paints.count(), 1);
                QTRY_VERIFY(askedForHealth());
                continue;
            }
            QVERIFY(app.mainWindowWidget());
            app.mainWindowWidget()->hide();
            QCoreApplication::processEvents();
            QCOMPARE(h.runner.requestCount(), 0);
            h.clock.advance(std::chrono::milliseconds(PelorinApp::firstPaintLimit).count());
            QTRY_VERIFY(askedForHealth());
            QCOMPARE(paints.count(), 0);
        }
    }

    // An earlier crash's record is read after the first frame, not before it.
    void earlierCrashRecordsAreCollectedAfterTheFirstPaint()
    {
        Test::ShellHarness h;
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", h.dir.filePath(QStringLiteral("data")).toUtf8());
        const auto restore = qScopeGuard([&] {
            if (dataHome.isNull())
                qunsetenv("XDG_DATA_HOME");
            else
                qputenv("XDG_DATA_HOME", dataHome);
        });
        QVERIFY(QDir().mkpath(PelorinApp::crashRecordFolder()));
        // Of a process id above any the kernel hands out: one that has ended. Unreadable, it is dropped.
        QFile record(PelorinApp::crashRecordFolder() + u"/999999999.record");
        QVERIFY(record.open(QIODevice::WriteOnly));
        record.write("not a record");
        record.close();

        PelorinApp::Options options;
        options.clock = &h.clock;
        options.trayAvailable = false;
        options.desktopNotifications = false;
        options.exitApplication = [] {};
        options.reportEarlierCrashes = [](bool) {};
        h.shell
            = std::make_unique<PelorinApp>(std::make_unique<AppModel>(h.dependencies()), std::move(options));
        QSignalSpy paints(h.shell.get(), &PelorinApp::mainWindowPainted);
        h.shell->launch();
        QVERIFY(record.exists());
        QTRY_COMPARE(paints.count(), 1);
        QTRY_VERIFY(!record.exists());
    }

    // Closed and opened again (the tray's "Open Pelorin"), the window is where and as it was.
    void reopenedMainWindowKeepsItsPlaceSizeAndPage()
    {
        Test::ShellHarness h;
        auto &app = h.make();
        app.launch();
        QPointer<MainWindow> main = app.mainWindowWidget();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        main->setGeometry(QRect(QPoint(140, 120), MainWindow::defaultSize + QSize(60, 40)));
        app.model().setSelection(SidebarItem::Runs);
        QTRY_COMPARE(main->geometry().topLeft(), QPoint(140, 120));
        const QRect before = main->geometry();
        main->close();
        QTRY_VERIFY(!main);

        app.openMainWindow();
        QWidget *again = app.mainWindowWidget();
        QVERIFY(QTest::qWaitForWindowExposed(again));
        QCOMPARE(again->geometry(), before);
        QCOMPARE(app.model().selection(), SidebarItem::Runs);
        auto *root = again->findChild<RootView *>();
        QVERIFY(root);
        QCOMPARE(root->detailTitle(), SidebarItems::title(SidebarItem::Runs));
    }

    void earlierCrashesAreReportedAfterTheDelayAndNotAfterTheApplicationEnds()
    {
        Test::ShellHarness h;
        int reports = 0;
        PelorinApp::Options options;
        options.reportEarlierCrashes = [&](bool) { ++reports; };
        h.make(options).launch();
        h.clock.advance(std::chrono::milliseconds(PelorinApp::crashReportDelay).count() - 1);
        QTest::qWait(20); // no report before the delay
        QCOMPARE(reports, 0);
        h.clock.advance(1);
        QTRY_COMPARE(reports, 1);

        // Quitting within the delay: the waiting report ends with the application, unsent.
        h.make(options).launch();
        h.shell.reset();
        h.clock.advance(std::chrono::milliseconds(PelorinApp::crashReportDelay).count());
        QTRY_COMPARE(reports, 1);
    }

    // Signed out, no page may ask the cloud anything: without a token every answer is a refusal,
    // and the request itself tells the service this computer is running.
    void signedOutEveryPageLeavesTheCloudAlone()
    {
        Test::ShellHarness h;
        auto &app = h.running();
        app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(app.mainWindowWidget()));
        for (SidebarItem item : SidebarItems::all()) {
            app.model().setSelection(item);
            h.clock.advance(5000);
            QCoreApplication::processEvents();
        }
        app.openSettings(); // the Account pane among them
        h.clock.advance(60000);
        QTest::qWait(50); // a request sent now would already be in the fake cloud's list
        QStringList sent;
        for (const auto &request : h.cloud.requests())
            sent.append(QString::fromLatin1(request.method) + u' ' + request.path);
        QCOMPARE(sent, QStringList());
    }

    void withoutATrayThePanelWindowStandsInAndClosingItQuits()
    {
        Test::ShellHarness h;
        auto &app = h.make();
        app.launch();
        QWidget *panel = app.panel();
        QVERIFY(!panel->isVisible());
        app.mainWindowWidget()->close();
        QTRY_VERIFY(panel->isVisible());
        QVERIFY(panel->isWindow());
        panel->grab().save(QStringLiteral("/tmp/pelorin-panel-window.png"));

        app.openMainWindow();
        QVERIFY(!panel->isVisible());
        app.mainWindowWidget()->close();
        QTRY_VERIFY(panel->isVisible());
        panel->close();
        QVERIFY(app.isTerminating());
        QVERIFY(h.runUntil([&] { return h.log.contains(QStringLiteral("exit")); }));
    }
};

PELORIN_TEST(tst_PelorinApp)
#include "tst_PelorinApp.moc"
