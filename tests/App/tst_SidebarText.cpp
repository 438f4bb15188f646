/*
 * Checks the sidebar's wording: which apps count as live, how the app switcher names the current
 * app, and the runner and account lines of the footer. The functions under test take their state
 * as arguments, including the current time where liveness matters, so the tests pass in plain
 * values and compare whole strings, punctuation included.
 */
#include "App/SidebarText.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;

class tst_SidebarText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void liveWithinFifteenMinutes_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<bool>("live");
        QTest::newRow("899 s") << qint64(899) << true;
        // The limit is exclusive: 15 × 60 = 900 seconds is already too old, while 899 is still
        // live.
        QTest::newRow("900 s") << qint64(900) << false;
        // A negative age puts the last sighting 60 seconds ahead of now, as clocks that disagree
        // can do, and it still counts as live.
        QTest::newRow("in the future") << qint64(-60) << true;
    }
    void liveWithinFifteenMinutes()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(bool, live);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QCOMPARE(SidebarText::isLive(now.addSecs(-secondsAgo), now), live);
        QVERIFY(!SidebarText::isLive(std::nullopt, now));
    }

    void switcherNamesThePinnedApp()
    {
        MonitoredApp a;
        a.id = Outside(QStringLiteral("a1"));
        a.name = Outside(QStringLiteral("Shop"));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        a.lastSeenAt = now.addSecs(-10);
        const auto current = SidebarText::currentApp({ a }, QStringLiteral("a1"));
        QCOMPARE(SidebarText::switcherTitle(current), QStringLiteral("Shop"));
        // U+2068 and U+2069 isolate the name's text direction, so a right-to-left name can't
        // reorder the words around it; the plain title above has no such marks.
        QCOMPARE(
            SidebarText::switcherTooltip(current), QStringLiteral("Showing \u2068Shop\u2069 · switch app"));
        QCOMPARE(SidebarText::switcherEntry(a, now), QStringLiteral("\u2068Shop\u2069  ●"));
        // An id that matches no app in the list gives the "All apps" wording rather than an empty
        // title.
        const auto missing = SidebarText::currentApp({ a }, QStringLiteral("zz"));
        QCOMPARE(SidebarText::switcherTitle(missing), QStringLiteral("All apps"));
        QCOMPARE(SidebarText::switcherTooltip(missing), QStringLiteral("Switch app"));
        QCOMPARE(SidebarText::allAppsTitle(9), QStringLiteral("All 9 apps →"));
    }

    void footerLines()
    {
        using Phase = RunnerSupervisor::Phase;
        using O = RunnerSupervisor::Ownership;
        QCOMPARE(SidebarText::runnerTitle(Phase::running()), QStringLiteral("Runner running"));
        QCOMPARE(SidebarText::runnerTitle(Phase::restarting(QDateTime::currentDateTimeUtc())),
            QStringLiteral("Runner restarting…"));
        QCOMPARE(SidebarText::runnerSubtitle(Phase::running(), O::Managed, 3847, 2),
            QStringLiteral("Managed · :3847 · 2 running"));
        QCOMPARE(SidebarText::runnerSubtitle(Phase::running(), O::Attached, 3847, 0),
            QStringLiteral("Attached · :3847 · 0 running"));
        // While restarting, the ownership and the count of 2 passed in are left out and the
        // address is shown instead.
        QCOMPARE(SidebarText::runnerSubtitle(
                     Phase::restarting(QDateTime::currentDateTimeUtc()), O::Managed, 3847, 2),
            QStringLiteral("127.0.0.1:3847"));
        QCOMPARE(
            SidebarText::runnerTooltip(std::nullopt, 3847), QStringLiteral("Local runner on 127.0.0.1:3847"));
        QCOMPARE(SidebarText::accountSubtitle(std::nullopt, std::nullopt), QStringLiteral("Account"));
        // The separators expected below are those of US English, so the default locale is fixed
        // first rather than taken from the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(SidebarText::balance(12.5), QStringLiteral("12.5"));
        QCOMPARE(SidebarText::balance(3), QStringLiteral("3"));
        QCOMPARE(SidebarText::balance(0), QStringLiteral("0"));
        // At most two decimals are kept, so 1234.567 rounds to 1,234.57, while 12.5 and 3 gain no
        // trailing zeros.
        QCOMPARE(SidebarText::balance(1234.567), QStringLiteral("1,234.57"));
    }
};

PELORIN_TEST(tst_SidebarText)
#include "tst_SidebarText.moc"
