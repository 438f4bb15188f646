/*
 * Checks when error reports may leave: not while the switch is off, and not before the cloud
 * sender is installed. Each test owns its reporter, while the hooks set through ErrorReporting
 * outlast a test and are cleared after it. Sends are detached coroutines, so results are awaited
 * with the event loop running.
 */
#include "AppModel/ErrorReportingInstall.h"
#include "FakeCloud.h"
#include "ManualClock.h"
#include "PelorinKit/ClientErrorReporter.h"
#include "PelorinKit/CloudSession.h"
#include "Runner/ErrorReporting.h"
#include "Shared/InMemoryKeychain.h"
#include "Shared/TaskRunner.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;

class tst_ErrorReportingInstall : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this after each test, failed ones too. The hooks may refer to a finished test's
    // locals, such as the enabled flag.
    void cleanup()
    {
        ErrorReporting::setDelivery({});
        ErrorReporting::setEnabledCheck({});
    }

    void switchOffAtLaunchLetsNothingOut()
    {
        Test::ManualClock clock;
        ClientErrorReporter reporter(clock);
        // Captured by reference, so changing it later takes effect without another prepare.
        bool enabled = false;
        ErrorReporting::prepare([&] { return enabled; }, reporter);
        QList<ClientErrorReport> sent;
        detach(
            reporter.configure([&](ClientErrorReport report) -> QCoro::Task<std::expected<void, CloudError>> {
                sent.append(report);
                co_return {};
            }));
        // A runner failure, a hang and a crash from the first second: none leaves.
        ErrorReporting::reportRunnerExit(QStringLiteral("killed"), 1);
        detach(reporter.send(
            ClientErrorReport(QStringLiteral("Hang"), QStringLiteral("Main thread unresponsive"))));
        detach(reporter.send(
            ClientErrorReport(QStringLiteral("Crash"), QStringLiteral("Abort (SIGABRT) in 0x10"))));
        QTest::qWait(20); // nothing is sent meanwhile
        QVERIFY(sent.isEmpty());

        // One new report must bring the count to one: the three refused earlier are not kept and
        // sent now.
        enabled = true;
        ErrorReporting::reportRunnerExit(QStringLiteral("killed again"), 2);
        QTRY_COMPARE(sent.size(), 1);
        QCOMPARE(sent.first().name, QStringLiteral("RunnerExit"));
    }

    void installHandsTheCloudSenderOverAfterTheDelay()
    {
        Test::FakeCloud cloud;
        cloud.listen();
        Test::ManualClock clock;
        ClientErrorReporter reporter(clock);
        reporter.setEnabledCheck([] { return true; });
        CloudSession session(
            cloud.baseUrl(), std::make_shared<InMemoryKeychain>(CloudSession::keychainService), {}, reporter);
        ErrorReporting::install(session, std::chrono::seconds(1), clock, reporter);
        bool delivered = false;
        // This report starts before any sender exists, so it has to wait for the installation and
        // not be lost.
        detach(sendThenMark(reporter,
            ClientErrorReport(QStringLiteral("Crash"), QStringLiteral("waits for the sender")), delivered));
        QTest::qWait(20); // nothing is sent before the delay
        // Adds 0 or 1 per request, so other calls to the fake cloud don't count.
        const auto posts = [&] {
            int count = 0;
            for (const auto &request : cloud.server().requests())
                count += request.path == u"/api/client-errors";
            return count;
        };
        QCOMPARE(posts(), 0);
        // Matches the one-second delay given to install, which runs on this manual clock.
        clock.advance(1000);
        QTRY_COMPARE(posts(), 1);
        QTRY_VERIFY(delivered); // the reply is in before the cloud goes
    }

private:
    // The report is taken by value so that the coroutine owns it while suspended. The reporter and
    // the flag are references and must outlive it, which is why the caller waits for the flag.
    static QCoro::Task<> sendThenMark(ClientErrorReporter &reporter, ClientErrorReport report, bool &done)
    {
        co_await reporter.send(std::move(report));
        done = true;
    }
};

PELORIN_TEST(tst_ErrorReportingInstall)
#include "tst_ErrorReportingInstall.moc"
