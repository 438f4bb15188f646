/*
 * Raises real signals in the test process and checks that QuitSignals turns them into
 * quitRequested emissions, then that destroying it puts the earlier handler back.
 */
#include "Platform/QuitSignals.h"
#include "TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

using namespace Pelorin;

class tst_QuitSignals : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void terminationSignalsArriveOnTheMainThread()
    {
        QuitSignals signals_;
        QVERIFY(signals_.isInstalled());
        QSignalSpy quit(&signals_, &QuitSignals::quitRequested);
        ::raise(SIGTERM);
        ::raise(SIGINT);
        // The handler runs inside raise(), but the emissions are awaited through the event loop;
        // both must arrive, in the order raised.
        QTRY_COMPARE(quit.size(), 2);
        QCOMPARE(quit.at(0).first().toInt(), SIGTERM);
        QCOMPARE(quit.at(1).first().toInt(), SIGINT);
    }

    void previousHandlersComeBackAfterwards()
    {
        struct sigaction before = {};
        ::sigaction(SIGTERM, nullptr, &before);
        {
            QuitSignals signals_;
        }
        struct sigaction after = {};
        ::sigaction(SIGTERM, nullptr, &after);
        QCOMPARE(reinterpret_cast<void *>(after.sa_handler), reinterpret_cast<void *>(before.sa_handler));
        // A second instance can install again.
        QuitSignals again;
        QVERIFY(again.isInstalled());
    }
};

PELORIN_TEST(tst_QuitSignals)
#include "tst_QuitSignals.moc"
