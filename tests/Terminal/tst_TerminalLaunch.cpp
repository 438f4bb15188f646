/*
 * Checks how the list of terminal tabs keeps its order, its selection and its pending command,
 * with no page or runner behind it. LaunchFixture opens tabs that are told apart by their command
 * and folds the list and the current tab into one string, so a test can compare both after a step.
 * The pending command lives beside the DeepLinks the list was built with, and the last test checks
 * that clearing those links leaves it alone.
 */
#include "AppModel/DeepLinks.h"
#include "Terminal/TerminalLaunch.h"
#include "TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;

namespace {

// A tab list whose tabs connect nowhere (port 1 refuses at once).
struct LaunchFixture
{
    // Declared before launch, which is built from it: members are constructed in this order.
    DeepLinks links;
    TerminalLaunch launch { links, {} };
    const RunnerEndpoint nowhere { 1 };

    QStringList open(const QStringList &names)
    {
        for (const QString &name : names)
            launch.newTab(nowhere, name);
        return names;
    }
    // The tabs by their command, and the current one's.
    QString state() const
    {
        QStringList tabs;
        for (const TerminalSession *tab : launch.tabs())
            tabs << tab->initialCommand().value_or(QString());
        const TerminalSession *current = launch.current();
        // With tabs A and B and B current this gives "A,B|B". With no tabs it gives "|-", where
        // the dash tells no current tab from a current tab without a command.
        return tabs.join(u',') + u'|'
            + (current ? current->initialCommand().value_or(QString()) : QStringLiteral("-"));
    }
    // Null when no tab has that command; the tests dereference the result, so they ask for open
    // tabs only.
    TerminalSession *tab(const QString &name) const
    {
        for (TerminalSession *tab : launch.tabs()) {
            if (tab->initialCommand() == name)
                return tab;
        }
        return nullptr;
    }
};

} // namespace

class tst_TerminalLaunch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newTabAppendsSelectsAndConnects()
    {
        LaunchFixture f;
        TerminalSession *a = f.launch.newTab(f.nowhere, QStringLiteral("A"));
        QCOMPARE(a->title(), QStringLiteral("Shell"));
        QCOMPARE(a->endpoint(), std::optional<RunnerEndpoint>(f.nowhere));
        f.launch.newTab(f.nowhere, QStringLiteral("B"));
        QCOMPARE(f.state(), QStringLiteral("A,B|B"));
        // The refusal arrives through the event loop, so the phase is waited for, not read at
        // once.
        QTRY_COMPARE(a->phase().kind(), TerminalSession::Phase::Kind::Disconnected);
    }

    void closingMovesTheSelection_data()
    {
        QTest::addColumn<QString>("selected"); // "" for none, "gone" for an id of no tab
        QTest::addColumn<QStringList>("closing");
        QTest::addColumn<QStringList>("states"); // after each close

        QTest::newRow("the selected tab passes to its right, then left")
            << "B" << QStringList { "B", "C", "A" } << QStringList { "A,C|C", "A|A", "|-" };
        QTest::newRow("closing another tab keeps the selection")
            << "B" << QStringList { "A", "C" } << QStringList { "B,C|B", "B|B" };
        // The random id matches no tab, so the current tab falls back to the first one left: B
        // once A is closed, then C.
        QTest::newRow("a selection of no tab shows the first, and stays")
            << "gone" << QStringList { "A", "B" } << QStringList { "B,C|B", "C|C" };
    }

    void closingMovesTheSelection()
    {
        QFETCH(QString, selected);
        QFETCH(QStringList, closing);
        QFETCH(QStringList, states);
        LaunchFixture f;
        f.open({ "A", "B", "C" });
        const QUuid gone = QUuid::createUuid();
        if (selected == u"gone")
            f.launch.setSelected(gone);
        else
            f.launch.setSelected(f.tab(selected)->id());
        for (qsizetype i = 0; i < closing.size(); ++i) {
            f.launch.close(f.tab(closing[i]));
            QCOMPARE(f.state(), states[i]);
        }
        if (selected == u"gone")
            QCOMPARE(f.launch.selected(), std::optional<QUuid>(gone));
        if (f.launch.tabs().isEmpty())
            QCOMPARE(f.launch.selected(), std::nullopt);
    }

    void closingATabNotInTheList()
    {
        LaunchFixture f;
        f.open({ "A", "B" });
        TerminalSession stray(QStringLiteral("S"), std::nullopt);
        // The selection points at a session outside the list. Closing that session moves the
        // selection to the first tab, A, unlike the random id above, which outlives the closing of
        // other tabs.
        f.launch.setSelected(stray.id());
        f.launch.close(&stray);
        QVERIFY(!stray.hasSocket());
        QCOMPARE(f.state(), QStringLiteral("A,B|A"));
        QCOMPARE(f.launch.selected(), std::optional<QUuid>(f.tab(QStringLiteral("A"))->id()));
    }

    void pendingIsADeepLinkThatOutlivesPageChanges()
    {
        LaunchFixture f;
        QSignalSpy pending(&f.launch, &TerminalLaunch::pendingChanged);
        f.launch.setPending(QStringLiteral("npm test"));
        f.launch.setPending(QStringLiteral("npm test"));
        QCOMPARE(pending.count(), 1);
        // A page leaves the request, then selects the Terminal page, which clears the other targets.
        f.links.setId(DeepLinks::Target::AppTestRun, QStringLiteral("r1"));
        f.links.clearAll();
        QCOMPARE(f.launch.pending(), std::optional<QString>(QStringLiteral("npm test")));
        QVERIFY(!f.links.id(DeepLinks::Target::AppTestRun));
        f.launch.setPending(QStringLiteral("second"));
        QCOMPARE(f.launch.pending(), std::optional<QString>(QStringLiteral("second")));
        // Two equal texts in a row raised one signal; the different text raises the second.
        QCOMPARE(pending.count(), 2);
    }
};

PELORIN_TEST(tst_TerminalLaunch)
#include "tst_TerminalLaunch.moc"
