/*
 * Hands Notifier payloads directly, as if a notification had been clicked, and checks that
 * opened() settles pendingRoute() from kind and runId before it calls onOpen.
 */
#include "AppModel/Notifier.h"
#include "TestRegistry.h"

#include <QTest>

using namespace Pelorin;

class tst_Notifier : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void openedNotificationSetsTheRouteThenBringsTheAppForward()
    {
        Notifier notifier;
        QStringList log;
        // Reads the route at the moment of the call, so the log proves the order: were the route
        // set after onOpen, the first entry would be "no route" instead of "r1".
        notifier.onOpen = [&] {
            log.append(notifier.pendingRoute() ? notifier.pendingRoute()->runId : QStringLiteral("no route"));
        };
        notifier.opened({ { QStringLiteral("kind"), QStringLiteral("beta") },
            { QStringLiteral("runId"), QStringLiteral("r1") } });
        QCOMPARE(notifier.pendingRoute(), NotificationRoute::fromPath(u"beta:r1"));
        // A notice without a run (a desktop approval) clears the pending route and still opens.
        notifier.opened({});
        QVERIFY(!notifier.pendingRoute());
        // Kinds are case-sensitive: "Beta" yields no route even with a run id, hence the third "no
        // route".
        notifier.opened({ { QStringLiteral("kind"), QStringLiteral("Beta") },
            { QStringLiteral("runId"), QStringLiteral("r2") } });
        QCOMPARE(log, QStringList({ "r1", "no route", "no route" }));
    }

    void withoutAServerNothingIsAuthorized()
    {
        Notifier notifier;
        notifier.requestAuthorization();
        QVERIFY(!notifier.authorized());
        notifier.post({ QStringLiteral("t"), QStringLiteral("b"), {} }); // goes nowhere, and does not crash
    }
};

PELORIN_TEST(tst_Notifier)
#include "tst_Notifier.moc"
