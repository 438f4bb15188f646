/*
 * Checks how runner failures become error reports, which of them are sent and what is taken out of
 * the text first. ErrorReporting is driven through static calls, so its delivery hook and enabled
 * check are shared state: init points the hook at a list in the test object and cleanup removes it
 * again. Each test triggers failures and reads that list straight away, without turning the event
 * loop, so a report has to be delivered before the call returns.
 */
#include "Runner/ErrorReporting.h"
#include "Shared/AppInfo.h"
#include "Shared/UserDefaults.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;

class tst_ErrorReporting : public QObject
{
    Q_OBJECT

    QList<ClientErrorReport> m_sent;

private Q_SLOTS:
    void init()
    {
        m_sent.clear();
        ErrorReporting::setDelivery([this](const ClientErrorReport &report) { m_sent.append(report); });
        // With no injected check the stored setting decides, and the tests that expect a report
        // rely on it counting as on when nothing is stored.
        ErrorReporting::setEnabledCheck({});
    }
    void cleanup()
    {
        // The delivery lambda holds this object's address, so it must not stay installed in the
        // shared state after the test.
        ErrorReporting::setDelivery({});
        ErrorReporting::setEnabledCheck({});
    }

    void runnerFailuresBuildTheirReports_data()
    {
        QTest::addColumn<int>("call");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // An empty optional means the report carries no stack, as in the server row; the other two
        // rows put the restart count there.
        QTest::addColumn<std::optional<QString>>("stack");

        QTest::newRow("exit") << 0 << "RunnerExit"
                              << "Runner sidecar exited unexpectedly: exit code 1"
                              << std::optional<QString>("restarts so far: 2");
        QTest::newRow("watchdog") << 1 << "RunnerUnresponsive"
                                  << "Runner sidecar restarted by the watchdog: startup timeout"
                                  << std::optional<QString>("restarts so far: 0");
        QTest::newRow("server 503") << 2 << "RunnerError"
                                    << "Runner HTTP 503: database locked" << std::optional<QString>();
    }
    void runnerFailuresBuildTheirReports()
    {
        QFETCH(int, call);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(std::optional<QString>, stack);
        if (call == 0)
            ErrorReporting::reportRunnerExit("exit code 1", 2);
        else if (call == 1)
            ErrorReporting::reportRunnerWatchdog("startup timeout", 0);
        else
            ErrorReporting::reportRunner(RunnerError::server(503, "database locked"));
        // Besides ruling out a duplicate report, this guards first(), which needs a non-empty
        // list.
        QCOMPARE(m_sent.size(), 1);
        const ClientErrorReport &report = m_sent.first();
        QCOMPARE(report.name, std::optional(name));
        QCOMPARE(report.message, message);
        QCOMPARE(report.stack, stack);
        QCOMPARE(report.path, std::optional<QString>("runner"));
        QCOMPARE(report.source, std::optional(AppInfo::userAgent()));
    }

    void secretsNeverLeaveInAReport()
    {
        const QString secret = QStringLiteral("Authorization: Bearer abcdef1234567890");
        ErrorReporting::reportRunnerExit(u"crashed (" + secret + u")", 1);
        ErrorReporting::reportRunner(RunnerError::server(500, u"upstream rejected " + secret));
        QCOMPARE(m_sent.size(), 2);
        for (const ClientErrorReport &report : std::as_const(m_sent)) {
            QVERIFY2(!report.message.contains(u"abcdef1234567890"), qPrintable(report.message));
            // Only the secret may go: a message emptied to hide it would pass the check above but
            // fail this one.
            QVERIFY(report.message.startsWith(u"Runner "));
        }
    }

    void onlyServerFaultsAreReported()
    {
        // 499 is the last status left out and 500, below, the first one reported.
        ErrorReporting::reportRunner(RunnerError::server(499, "client side"));
        ErrorReporting::reportRunner(RunnerError::server(404, "Not Found"));
        ErrorReporting::reportRunner(RunnerError::unreachable("Connection refused"));
        ErrorReporting::reportRunner(RunnerError::unauthorized());
        ErrorReporting::reportRunner(RunnerError::cancelled("Operation canceled"));
        QVERIFY(m_sent.isEmpty());
        ErrorReporting::reportRunner(RunnerError::server(500, "boom"));
        QCOMPARE(m_sent.size(), 1);
    }

    void switchedOffSendsNothing()
    {
        ErrorReporting::setEnabledCheck([] { return false; });
        ErrorReporting::reportRunnerExit("signal 9", 1);
        ErrorReporting::reportRunnerWatchdog("unresponsive", 1);
        ErrorReporting::reportRunner(RunnerError::server(500, "boom"));
        QVERIFY(m_sent.isEmpty());
    }

    void theStoredSwitchDecidesWithoutAnInjectedCheck()
    {
        UserDefaults &settings = UserDefaults::standard();
        settings.set(errorReportsEnabled, false);
        ErrorReporting::reportRunnerExit("signal 9", 1);
        QVERIFY(m_sent.isEmpty());
        settings.set(errorReportsEnabled, true);
        ErrorReporting::reportRunnerExit("signal 9", 1);
        QCOMPARE(m_sent.size(), 1);
        // The settings object is shared as well, so the key is removed to leave later tests with
        // no stored value.
        settings.remove(errorReportsEnabled);
    }
};

PELORIN_TEST(tst_ErrorReporting)
#include "tst_ErrorReporting.moc"
