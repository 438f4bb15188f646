/*
 * Drives DesktopNotifications over a session bus against a fake server that lives in the same
 * process and records what it is asked to show. A test calls notify(), the server's slots store
 * the call and hand back an id, and the test then sends signals in the server's name to play a
 * click or a closing. The slots run on the test's own thread, so they are reached only while a
 * test spins the event loop through QSignalSpy::wait or QTRY_COMPARE. The service name has a
 * single owner, so one fake server must be gone before the next is built.
 */
#include "Platform/DesktopNotifications.h"
#include "TestRegistry.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

using namespace Pelorin;

namespace {

const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

// A notification server on its own connection to the private session bus.
class FakeNotificationServer : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Posted
    {
        QString summary;
        QString body;
        QStringList actions;
    };

    // The counter gives each server a connection name of its own, because connectToBus() hands
    // back the existing connection when a name is already in use. With answers set to false the
    // object still takes the service name but leaves GetCapabilities() without a reply.
    explicit FakeNotificationServer(QStringList capabilities, bool answers = true)
        : capabilities(std::move(capabilities))
        , answers(answers)
        , m_bus(QDBusConnection::connectToBus(
              QDBusConnection::SessionBus, QStringLiteral("fake-server-%1").arg(++s_count)))
    {
        // ExportAllSlots publishes the slots under the interface named in Q_CLASSINFO, which has
        // to match the constant that emitSignal() uses. The object goes up before the name is
        // claimed, so a client that finds the name also finds the object.
        m_bus.registerObject(path, this, QDBusConnection::ExportAllSlots);
        if (!m_bus.registerService(DesktopNotifications::serviceName()))
            qFatal("cannot own the notification service");
    }
    ~FakeNotificationServer() override { leave(); }

    void leave()
    {
        if (!m_bus.isConnected())
            return;
        // Giving up the name is what tells clients on the bus that the server has gone.
        m_bus.unregisterService(DesktopNotifications::serviceName());
        m_bus.unregisterObject(path);
        QDBusConnection::disconnectFromBus(m_bus.name());
    }

    // Builds the signal as a raw message, so a test can choose id and action key freely, including
    // ids that Notify() never gave out.
    void emitSignal(const QString &name, const QVariantList &arguments)
    {
        auto message = QDBusMessage::createSignal(path, interface, name);
        message.setArguments(arguments);
        m_bus.send(message);
    }

    QList<Posted> posted;
    QStringList capabilities;
    bool answers;

public Q_SLOTS:
    QStringList GetCapabilities()
    {
        // A delayed reply makes QtDBus ignore the value returned below, so the caller is left to
        // its own timeout.
        if (!answers)
            setDelayedReply(true); // and never reply
        return capabilities;
    }
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
        const QStringList &actions, const QVariantMap &, int)
    {
        posted.append({ summary, body, actions });
        // The list has already grown when its size is read, so the first id is 101 and the second
        // 102.
        return uint(100 + posted.size());
    }

private:
    static inline int s_count = 0;
    QDBusConnection m_bus;
};

const DesktopNotifications::UserInfo route { { QStringLiteral("kind"), QStringLiteral("workflow") },
    { QStringLiteral("runId"), QStringLiteral("run-17") } };

} // namespace

class tst_DesktopNotifications : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("needs a private D-Bus session (run through run-with-keyring.sh)");
    }

    void clickOnAPostedNotificationHandsBackItsUserInfo()
    {
        FakeNotificationServer server({ QStringLiteral("actions"), QStringLiteral("body") });
        DesktopNotifications notifications;
        QSignalSpy probed(&notifications, &DesktopNotifications::probed);
        QSignalSpy posted(&notifications, &DesktopNotifications::posted);
        QSignalSpy opened(&notifications, &DesktopNotifications::opened);
        // Posted before the server's capabilities are known: it waits for them.
        notifications.notify(
            QStringLiteral("Workflow run completed"), QStringLiteral("All steps completed."), route);
        QVERIFY(posted.wait());
        QCOMPARE(probed.size(), 1);
        QCOMPARE(probed.first().first().toBool(), true);
        QCOMPARE(server.posted.size(), 1);
        QCOMPARE(server.posted.first().summary, QStringLiteral("Workflow run completed"));
        // Actions travel as a flat list of key and label in turn: "default" is the key that
        // ActionInvoked carries back, "Open" the label.
        QCOMPARE(server.posted.first().actions, QStringList({ "default", "Open" }));
        const uint id = posted.first().first().toUInt();

        // Another application's notification, and another action of ours, are not ours to route.
        server.emitSignal(QStringLiteral("ActionInvoked"), { id + 50, QStringLiteral("default") });
        server.emitSignal(QStringLiteral("ActionInvoked"), { id, QStringLiteral("other") });
        // Messages from one connection arrive in the order sent, so once this click has been
        // opened the two before it have been handled too. With a first id of 101 those were 151
        // with "default" and 101 with "other"; the size of 1 below shows that neither was routed.
        server.emitSignal(QStringLiteral("ActionInvoked"), { id, QStringLiteral("default") });
        QVERIFY(opened.wait());
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().value<DesktopNotifications::UserInfo>(), route);

        // Once closed, a late click on that id goes nowhere.
        server.emitSignal(QStringLiteral("NotificationClosed"), { id, 2u });
        QTRY_COMPARE(notifications.trackedCount(), 0);
        server.emitSignal(QStringLiteral("ActionInvoked"), { id, QStringLiteral("default") });
        // A passing run uses up the whole 200 ms, since only silence proves that the click was
        // dropped.
        QVERIFY(!opened.wait(200));
    }

    void bodyIsEscapedOnlyForAMarkupServer_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("actions");
        const QString raw = QStringLiteral("<b>x</b> & y");
        QTest::newRow("markup and actions")
            << QStringList { "body", "body-markup", "actions" }
            << QStringLiteral("&lt;b&gt;x&lt;/b&gt; &amp; y") << QStringList { "default", "Open" };
        // Without body-markup the server shows the text as it stands, so escaping would put the
        // entities themselves on screen.
        QTest::newRow("plain, no actions") << QStringList { "body" } << raw << QStringList {};
    }
    void bodyIsEscapedOnlyForAMarkupServer()
    {
        QFETCH(QStringList, capabilities);
        FakeNotificationServer server(capabilities);
        DesktopNotifications notifications;
        QSignalSpy posted(&notifications, &DesktopNotifications::posted);
        notifications.notify(QStringLiteral("Beta test failed"), QStringLiteral("<b>x</b> & y"), route);
        QVERIFY(posted.wait());
        QTEST(server.posted.first().body, "body");
        QTEST(server.posted.first().actions, "actions");
        // Without actions nothing can be clicked, so nothing is kept.
        QCOMPARE(notifications.trackedCount(), capabilities.contains(u"actions") ? 1 : 0);
    }

    void absentOrSilentServerDropsNotificationsWithoutHanging()
    {
        {
            DesktopNotifications notifications;
            QSignalSpy probed(&notifications, &DesktopNotifications::probed);
            notifications.notify(QStringLiteral("t"), QStringLiteral("b"), route);
            QVERIFY(probed.wait());
            QCOMPARE(probed.first().first().toBool(), false);
            // The result is an optional: false means a probe that ended without a usable server,
            // unlike the empty value expected after a server has left.
            QCOMPARE(notifications.isAvailable(), false);
        }
        FakeNotificationServer silent({ QStringLiteral("actions") }, false);
        DesktopNotifications notifications;
        // The silent server never replies, so only this timeout ends the probe. It has to stay
        // below the five seconds that probed.wait() allows by default.
        notifications.setCallTimeout(200);
        QSignalSpy probed(&notifications, &DesktopNotifications::probed);
        notifications.notify(QStringLiteral("t"), QStringLiteral("b"), route);
        QVERIFY(probed.wait());
        QCOMPARE(probed.first().first().toBool(), false);
        QVERIFY(silent.posted.isEmpty());
    }

    void serverThatGoesAwayForgetsItsIds()
    {
        auto server = std::make_unique<FakeNotificationServer>(QStringList { QStringLiteral("actions") });
        DesktopNotifications notifications;
        QSignalSpy posted(&notifications, &DesktopNotifications::posted);
        notifications.notify(QStringLiteral("t"), QStringLiteral("b"), route);
        QVERIFY(posted.wait());
        QCOMPARE(notifications.trackedCount(), 1);
        // Destroying the server runs leave(), which releases the service name while the client
        // lives on. The tracked id must go with it, as a later server could give out the same
        // number for something else.
        server.reset();
        QTRY_COMPARE(notifications.trackedCount(), 0);
        QVERIFY(!notifications.isAvailable().has_value());
    }
};

PELORIN_TEST(tst_DesktopNotifications)
#include "tst_DesktopNotifications.moc"
