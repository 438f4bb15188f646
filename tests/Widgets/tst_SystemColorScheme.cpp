/*
 * Drives a SystemColorScheme against a helper process that plays the settings portal on the
 * session bus. startPortal launches the helper and waits for its "ready" line; the test then
 * builds a scheme, waits for its settled signal and reads what it concluded. While the helper
 * runs, lines written to its input change the setting. cleanup runs after each data row and ends
 * the helper, so no row inherits a portal from the one before.
 */
#include "TestPaths.h"
#include "TestRegistry.h"
#include "Widgets/SystemColorScheme.h"
#include "Widgets/Theme.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;
using namespace std::chrono_literals;

// Runs on a private session bus (the test's wrapper starts one), against a fake settings portal in
// a helper process.
class tst_SystemColorScheme : public QObject
{
    Q_OBJECT

    std::unique_ptr<QProcess> m_portal;

    // Returns true only once the helper has written "ready". The wait also ends when the process
    // stops running, so a helper that dies early fails at once instead of using up the 10 seconds.
    bool startPortal(const QStringList &arguments)
    {
        m_portal = std::make_unique<QProcess>();
        m_portal->start(Test::testPath("PELORIN_FAKE_PORTAL"), arguments);
        if (!m_portal->waitForStarted())
            return false;
        // The name is owned before "ready" is written.
        if (!QTest::qWaitFor(
                [this] { return m_portal->canReadLine() || m_portal->state() != QProcess::Running; }, 10000))
            return false;
        return m_portal->readLine().trimmed() == "ready";
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase skips the whole class, so without a bus no test here runs.
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus: run through the D-Bus wrapper");
    }
    void cleanup()
    {
        if (m_portal) {
            m_portal->closeWriteChannel(); // the portal quits when its input ends
            // The helper has to be gone before the next row, because the "no portal" row expects
            // nobody to answer. One that ignores the closed input for 5 seconds is killed.
            if (!m_portal->waitForFinished(5000))
                m_portal->kill();
            m_portal.reset();
        }
    }

    // First in the file on purpose: the first scheme of a process must follow changes too.
    void liveChangesAreFollowed_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("ReadOne") << QStringList { QStringLiteral("--value"), QStringLiteral("0") };
        QTest::newRow("version 1: Read only")
            << QStringList { QStringLiteral("--version1"), QStringLiteral("--value"), QStringLiteral("0") };
    }
    void liveChangesAreFollowed()
    {
        QFETCH(QStringList, arguments);
        QVERIFY(startPortal(arguments));
        SystemColorScheme scheme(QDBusConnection::sessionBus(), 5s);
        // Both spies are attached before the event loop runs again, so no signal delivered through
        // the loop is missed.
        QSignalSpy settled(&scheme, &SystemColorScheme::settled);
        QSignalSpy changed(&scheme, &SystemColorScheme::changed);
        // The wait is longer than the 5 seconds the scheme allows the portal. A portal that stays
        // silent therefore still leads to settled, and the test fails at portalAnswered, which
        // names the cause better than a timeout would.
        QVERIFY(settled.wait(10000));
        QVERIFY(scheme.portalAnswered());
        QVERIFY(!scheme.isDark());
        changed.clear(); // the guess may have been dark before the answer

        m_portal->write("set 1\n");
        // The count is cumulative from the clear above: switching to 1 (dark) makes it 1, and
        // switching back to 0 makes it 2.
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 10000);
        QCOMPARE(changed.constFirst().constFirst().toBool(), true);
        QVERIFY(scheme.isDark());

        m_portal->write("set 0\n");
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, 10000);
        QVERIFY(!scheme.isDark());
    }

    void portalAnswerIsRead_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("ReadOne") << QStringList { QStringLiteral("--value"), QStringLiteral("1") };
        QTest::newRow("version 1: Read only")
            << QStringList { QStringLiteral("--version1"), QStringLiteral("--value"), QStringLiteral("1") };
    }
    void portalAnswerIsRead()
    {
        QFETCH(QStringList, arguments);
        QVERIFY(startPortal(arguments));
        SystemColorScheme scheme(QDBusConnection::sessionBus(), 5s);
        QSignalSpy settled(&scheme, &SystemColorScheme::settled);
        QVERIFY(settled.wait(10000));
        QVERIFY(scheme.portalAnswered());
        QVERIFY(scheme.isDark());

        // One answer settles the scheme once; a second emission by this point would fail here.
        QCOMPARE(settled.count(), 1);
    }

    void unusableAnswersKeepTheGuess_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("answered");
        // A reply of the wrong type still counts as answered, though its value is not used. In the
        // two rows below nothing answers. All three leave isDark at the platform's guess.
        QTest::newRow("wrong type") << QStringList { QStringLiteral("--string"), QStringLiteral("dark") }
                                    << true;
        QTest::newRow("never answers") << QStringList { QStringLiteral("--silent") } << false;
        QTest::newRow("no portal") << QStringList() << false;
    }
    void unusableAnswersKeepTheGuess()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, answered);
        // An empty argument list stands for the row in which no helper is started.
        if (!arguments.isEmpty())
            QVERIFY(startPortal(arguments));
        // The short limit keeps the silent row quick, since settled comes there only after the
        // limit has run out.
        SystemColorScheme scheme(QDBusConnection::sessionBus(), 300ms);
        QSignalSpy settled(&scheme, &SystemColorScheme::settled);
        QVERIFY(settled.wait(10000));
        QCOMPARE(scheme.portalAnswered(), answered);
        QCOMPARE(scheme.isDark(), Theme::platformPrefersDark());
    }
};

PELORIN_TEST(tst_SystemColorScheme)
#include "tst_SystemColorScheme.moc"
