#include "Platform/ListeningSocket.h"
#include "ReservedPort.h"
#include "TestRegistry.h"

#include <QTcpServer>
#include <QTest>
#include <unistd.h>

using namespace Pelorin;
using namespace Pelorin::ListeningSocket;

namespace {
// Port 3847 is 0x0F07. Rows: a listener on 127.0.0.1 of uid 1000, one on 0.0.0.0:3848 of uid 0,
// an established connection on 3849 (not a listener), a listener on 10.0.0.5:3850.
constexpr char Tcp[]
    = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
      "   0: 0100007F:0F07 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 1 1 0 100 "
      "0 0 10 0\n"
      "   1: 00000000:0F08 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 2 1 0 100 "
      "0 0 10 0\n"
      "   2: 0100007F:0F09 0100007F:D431 01 00000000:00000000 00:00000000 00000000  1001        0 3 1 0 100 "
      "0 0 10 0\n"
      "   3: 0500000A:0F0A 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1001        0 4 1 0 100 "
      "0 0 10 0\n"
      "garbage line\n";
// A dual-stack listener on [::]:3851 of uid 1001 and a v4-mapped loopback one on 3852 of uid 1000,
// and one on ::1 (not reachable through 127.0.0.1).
constexpr char Tcp6[] = "  sl  local_address                         remote_address                        "
                        "st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
                        "   0: 00000000000000000000000000000000:0F0B 00000000000000000000000000000000:0000 "
                        "0A 00000000:00000000 00:00000000 00000000  1001        0 5 1 0 100 0 0 10 0\n"
                        "   1: 0000000000000000FFFF00000100007F:0F0C 00000000000000000000000000000000:0000 "
                        "0A 00000000:00000000 00:00000000 00000000  1000        0 6 1 0 100 0 0 10 0\n"
                        "   2: 00000000000000000000000001000000:0F0D 00000000000000000000000000000000:0000 "
                        "0A 00000000:00000000 00:00000000 00000000  1001        0 7 1 0 100 0 0 10 0\n";
} // namespace

namespace {
bool portFreeOnIPv4Loopback(quint16 port)
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, port);
}
} // namespace

class tst_ListeningSocket : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ownerOfLoopbackPortIsReadFromTheTables_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("owner");
        QTest::newRow("our listener on 127.0.0.1") << 3847 << int(Owner::CurrentUser);
        QTest::newRow("root listener on 0.0.0.0") << 3848 << int(Owner::OtherUser);
        // The row for 0F09 has state 01, so its uid of 1001 must not count although address and
        // port match.
        QTest::newRow("established connection is no listener") << 3849 << int(Owner::Nobody);
        QTest::newRow("listener on another address") << 3850 << int(Owner::Nobody);
        QTest::newRow("other user's dual-stack listener") << 3851 << int(Owner::OtherUser);
        QTest::newRow("our v4-mapped loopback listener") << 3852 << int(Owner::CurrentUser);
        QTest::newRow("IPv6 loopback only") << 3853 << int(Owner::Nobody);
        QTest::newRow("free port") << 4000 << int(Owner::Nobody);
    }
    void ownerOfLoopbackPortIsReadFromTheTables()
    {
        QFETCH(int, port);
        QFETCH(int, owner);
        // Uid 1000 plays the current user. The malformed last line of the first table is part of
        // each case and must not disturb the result.
        const auto result = check(quint16(port), 1000, QByteArrayView(Tcp), QByteArrayView(Tcp6));
        QCOMPARE(int(result.owner), owner);
        // Only our own listener comes without a reason; Nobody needs a text just as OtherUser
        // does.
        QCOMPARE(result.reason.isEmpty(), owner == int(Owner::CurrentUser));
    }

    void anotherUsersListenerWinsOverOurs()
    {
        // Ours on 127.0.0.1:3847 plus someone else's wildcard listener on the same port.
        const QByteArray tcp6 = QByteArray(Tcp6).replace(":0F0B ", ":0F07 ");
        // The replacement moved the wildcard listener of uid 1001 from 3851 to 3847, where the
        // first table already has uid 1000. A search that stopped at the first match would answer
        // CurrentUser.
        const auto result = check(3847, 1000, QByteArrayView(Tcp), QByteArrayView(tcp6));
        QCOMPARE(result.owner, Owner::OtherUser);
        QCOMPARE(result.otherUid, uid_t(1001));
        QCOMPARE(
            result.reason, QStringLiteral("Port 3847 is held by another user (uid 1001); not attaching"));
    }

    void unreadableTablesAreNotTrusted()
    {
        QCOMPARE(check(3847, 1000, std::nullopt, std::nullopt).owner, Owner::Unknown);
        // One missing table does not spoil a listener found in the other; with both missing there
        // is nothing to go by and the answer is Unknown.
        QCOMPARE(check(3847, 1000, QByteArrayView(Tcp), std::nullopt).owner, Owner::CurrentUser);
    }

    void liveListenerOfThisProcessIsOurs()
    {
        const Test::ReservedPort reserved; // nobody else listens there once we close
        const quint16 port = reserved.port();
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, port));
        QCOMPARE(checkLoopbackPort(port).owner, Owner::CurrentUser);
        server.close();
        // The same port has to change from ours to nobody's, so the answer must be read anew on
        // each call.
        QCOMPARE(checkLoopbackPort(port).owner, Owner::Nobody);
    }

    // The socket diagnostics and the text tables see the same listeners of either family.
    void diagnosticsAgreeWithTheTables_data()
    {
        QTest::addColumn<QHostAddress>("address");
        QTest::addColumn<int>("owner");
        QTest::newRow("127.0.0.1") << QHostAddress(QHostAddress::LocalHost) << int(Owner::CurrentUser);
        QTest::newRow("0.0.0.0") << QHostAddress(QHostAddress::AnyIPv4) << int(Owner::CurrentUser);
        QTest::newRow("dual-stack ::") << QHostAddress(QHostAddress::Any) << int(Owner::CurrentUser);
        QTest::newRow("::1 only") << QHostAddress(QHostAddress::LocalHostIPv6) << int(Owner::Nobody);
    }
    void diagnosticsAgreeWithTheTables()
    {
        QFETCH(QHostAddress, address);
        QFETCH(int, owner);
        QTcpServer server;
        // No port is given, so the system picks a free one; serverPort() tells which.
        if (!server.listen(address))
            QSKIP("this address cannot be listened on here");
        // A port free on ::1 may be held on 127.0.0.1 by another program (another test here), before the
        // readings or between them: read again on another port, or the check rightly finds that listener.
        const bool ipv6Loopback = address.protocol() == QAbstractSocket::IPv6Protocol && address.isLoopback();
        // The rows other than ::1 finish in the first round. For ::1 the IPv4 side is probed
        // before and after the two readings, and a round counts only if both probes found it free.
        // Round 20 skips the second probe and compares what it has, so the loop cannot run on for
        // ever.
        for (int tries = 0;; ++tries) {
            const quint16 port = server.serverPort();
            if (!ipv6Loopback || portFreeOnIPv4Loopback(port)) {
                const auto live = checkLoopbackPort(port);
                const auto tables = checkLoopbackPortInTables(port);
                if (!ipv6Loopback || portFreeOnIPv4Loopback(port) || tries == 20) {
                    QCOMPARE(int(live.owner), owner);
                    QCOMPARE(live.reason, tables.reason);
                    QCOMPARE(live.owner, tables.owner);
                    return;
                }
            }
            // Reached when the port was taken on the IPv4 side; closing and listening again lets
            // the system pick another.
            QVERIFY(tries < 20);
            server.close();
            QVERIFY(server.listen(address));
        }
    }
};

PELORIN_TEST(tst_ListeningSocket)
#include "tst_ListeningSocket.moc"
