// The layout of every settings pane, with its tabs and the details its rows open, and of every
// cloud page with its tabs and details (found by WalkPlaces), over the walk's data, at 1280 × 820
// and at the smallest window, each with and without the agent panel: the checks of LayoutChecks.h,
// the pane's and the agent panel's. The runner and testing pages are LayoutWalk's.
// PELORIN_SHOTS=<folder> saves each place there as PNGs, light and dark.
#include "App/RootView.h"
#include "AppModel/AppModel.h"
#include "LayoutChecks.h"
#include "TestRegistry.h"
#include "WalkPlaces.h"

#include <QApplication>
#include <QSplitter>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

class tst_LayoutPlaces : public QObject
{
    Q_OBJECT

    // Every settings place at every frame.
    static QStringList faultsOfSettings()
    {
        using namespace Test::Layout;
        Test::WalkApp app;
        if (!app.start())
            return { u"the window did not show"_s };
        app.view->setMinimumSize(MainWindow::minimumContentSize);
        Test::WalkFind find;
        find.sheets = false;
        find.roots = [](const QString &root) { return root.startsWith(u"settings:"_s); };
        const Test::WalkPlaces found = Test::findPlaces(app, find);
        const QString folder = qEnvironmentVariable("PELORIN_SHOTS");
        QStringList faults;
        for (const Test::WalkPlace &place : found.places) {
            app.model().setAgentOpen(false);
            app.view->resize(frames().constFirst().size);
            if (!place.open() || !app.settle()) {
                faults.append(place.name + u": never opened"_s);
                continue;
            }
            faults += faultsAtEveryFrame(app, place.name);
        }
        faults.removeDuplicates();
        return faults;
    }

    // The place shown at every frame, the agent closed after.
    static QStringList faultsAtEveryFrame(Test::WalkApp &app, const QString &name)
    {
        using namespace Test::Layout;
        const QString folder = qEnvironmentVariable("PELORIN_SHOTS");
        QStringList faults;
        for (const Frame &frame : frames()) {
            app.model().setAgentOpen(frame.agent);
            app.view->resize(frame.size);
            settleLayouts();
            for (const QString &fault : layoutFaults(app.view.get(), app.view->detail(),
                     app.view->agentColumn(), frame.agent && frame.size == MainWindow::minimumContentSize))
                faults.append(name + u" at "_s + frame.name() + u": "_s + fault);
            if (!folder.isEmpty())
                saveLightAndDark(app.view.get(), folder, name + u' ' + frame.name());
        }
        app.model().setAgentOpen(false);
        return faults;
    }

    // Every cloud page, its tabs and the details its first rows open, each looked at as it is
    // found, at every frame.
    static QStringList faultsOfCloudPages()
    {
        Test::WalkApp app;
        if (!app.start())
            return { u"the window did not show"_s };
        app.view->setMinimumSize(MainWindow::minimumContentSize);
        Test::WalkFind find;
        find.sheets = false;
        find.roots = [](const QString &root) { return root.startsWith(u"cloud"_s); };
        QStringList faults;
        find.visit = [&](const Test::WalkPlace &place) { faults += faultsAtEveryFrame(app, place.name); };
        const Test::WalkPlaces found = Test::findPlaces(app, find);
        if (found.places.size() < 9)
            faults.append(u"only "_s + found.summary());
        faults.removeDuplicates();
        return faults;
    }

private Q_SLOTS:
    void cleanup() { Theme::apply(false); }

    // Nothing past the pane's column or its scrolling columns, no text or button cut, no table
    // that cuts a column, in the page or the agent panel beside it.
    void everySettingsPlaceFitsAtEveryFrame()
    {
        const QStringList faults = faultsOfSettings();
        // Each on its own line of the log: the message of a failure is cut at a kilobyte.
        for (const QString &fault : faults)
            qWarning().noquote() << fault;
        QVERIFY2(faults.isEmpty(),
            qPrintable(QString::number(faults.size()) + u" faults, the first: "_s + faults.value(0)));
    }

    // A page too wide for its column squeezes the sidebar and the agent while it shows; the next
    // page gets the columns it would have had first, at every frame.
    void aPageAfterAWideOneGetsItsOwnColumns()
    {
        using namespace Test::Layout;
        Test::WalkApp app;
        QVERIFY(app.start());
        app.view->setMinimumSize(MainWindow::minimumContentSize);
        const auto columnsAtEveryFrame = [&](int pageWidth) {
            QList<QList<int>> columns;
            app.model().setAgentOpen(false);
            app.view->resize(frames().constFirst().size);
            app.select(SidebarItem::Settings);
            if (!app.settle())
                return columns;
            if (pageWidth > 0)
                app.page()->setMinimumWidth(pageWidth);
            for (const Frame &frame : frames()) {
                app.model().setAgentOpen(frame.agent);
                app.view->resize(frame.size);
                settleLayouts();
                columns.append(app.view->splitter()->sizes());
            }
            return columns;
        };
        const QList<QList<int>> first = columnsAtEveryFrame(0);
        QCOMPARE(first.size(), frames().size());
        // Wider than its column beside the agent, even in the first window.
        const QList<QList<int>> wide = columnsAtEveryFrame(first[1][1] + 30);
        QVERIFY2(wide[1][2] < first[1][2], "the wide page did not squeeze the agent");
        QCOMPARE(columnsAtEveryFrame(0), first);
    }

    // A pane opened first in a fresh window, where nothing shown before has widened its column:
    // those whose rows once fitted only after another pane.
    void aPaneOpenedFirstFitsAtEveryFrame_data()
    {
        QTest::addColumn<QString>("pane");
        for (const char *pane : { "notifications", "secrets", "backups" })
            QTest::newRow(pane) << QString::fromLatin1(pane);
    }

    void aPaneOpenedFirstFitsAtEveryFrame()
    {
        QFETCH(QString, pane);
        Test::WalkApp app;
        QVERIFY(app.start());
        app.view->setMinimumSize(MainWindow::minimumContentSize);
        Test::WalkFind find;
        find.details = find.tabs = find.sheets = false;
        find.roots = [&](const QString &root) { return root == u"settings:"_s + pane; };
        const Test::WalkPlaces found = Test::findPlaces(app, find);
        QCOMPARE(found.places.size(), 1);
        app.view->resize(Test::Layout::frames().constFirst().size);
        QVERIFY(found.places[0].open());
        QVERIFY(app.settle());
        const QStringList faults = faultsAtEveryFrame(app, found.places[0].name);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
    }

    // The same of every cloud page: an error's row, a table's cell, a card's header.
    void everyCloudPageFitsAtEveryFrame()
    {
        const QStringList faults = faultsOfCloudPages();
        for (const QString &fault : faults)
            qWarning().noquote() << fault;
        QVERIFY2(faults.isEmpty(),
            qPrintable(QString::number(faults.size()) + u" faults, the first: "_s + faults.value(0)));
    }
};

PELORIN_TEST(tst_LayoutPlaces)

#include "tst_LayoutPlaces.moc"
