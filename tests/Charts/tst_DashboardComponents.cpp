#include "Charts/DashboardComponents.h"
#include "ManualClock.h"
#include "TestRegistry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace Pelorin;

class tst_DashboardComponents : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void eachCopyHasItsOwnWait()
    {
        Test::ManualClock clock;
        CopyButton button(QStringLiteral("pelorin run"), QStringLiteral("Copy"), nullptr, clock);
        QCOMPARE(button.text(), QStringLiteral("Copy"));
        button.click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("pelorin run"));
        QCOMPARE(button.text(), QStringLiteral("Copied"));
        clock.advance(1000);
        QGuiApplication::clipboard()->setText(QStringLiteral("other"));
        button.click(); // copies again and starts a second wait
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("pelorin run"));
        clock.advance(499);
        QVERIFY(button.isCopied());
        clock.advance(1); // the first wait ends the copied state
        QVERIFY(!button.isCopied());
        QCOMPARE(button.text(), QStringLiteral("Copy"));
        clock.advance(1000);
        QCOMPARE(clock.pendingTimers(), 0);

        // Beside a code snippet it has no text: the copy symbol shows what it does.
        CopyButton bare(QStringLiteral("npm i @pelorin/sdk"), QString(), nullptr, clock);
        QVERIFY(!bare.icon().isNull());
        QVERIFY(!bare.icon().pixmap(16, 16).toImage().isNull());
        bare.click();
        QVERIFY(!bare.icon().isNull());
    }
};

PELORIN_TEST(tst_DashboardComponents)
#include "tst_DashboardComponents.moc"
