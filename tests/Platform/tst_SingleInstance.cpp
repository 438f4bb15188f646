#include "Platform/SingleInstance.h"

#include "TestPaths.h"
#include "TestRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// Starts the peer executable as the scheme handler would start the application, and returns its
// exit code (-1 when it did not end in time).
int launchPeer(const QStringList &arguments)
{
    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedChannels);
    peer.start(Test::testPath("PELORIN_PLATFORM_PEER"), arguments);
    if (!peer.waitForFinished(30000))
        return -1;
    return peer.exitStatus() == QProcess::NormalExit ? peer.exitCode() : -1;
}

QByteArray frame(const QByteArray &payload, qsizetype declaredLength = -1)
{
    QByteArray message(4, Qt::Uninitialized);
    qToBigEndian(quint32(declaredLength < 0 ? payload.size() : declaredLength), message.data());
    return message + payload;
}

void sendRaw(const QString &serverName, const QByteArray &bytes)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    QVERIFY(socket.waitForConnected(5000));
    socket.write(bytes);
    QVERIFY(socket.waitForBytesWritten(5000));
    socket.disconnectFromServer();
}

// Whether the file at `path` is there, ours, and closed to the group and everyone else.
bool ownedByUserAlone(const QString &path)
{
    const QFileInfo info(path);
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return info.exists() && info.ownerId() == ::getuid() && !(info.permissions() & others);
}

} // namespace

class tst_SingleInstance : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;

private Q_SLOTS:
    void initTestCase()
    {
        // A runtime folder of our own, so no real instance of the application can answer.
        QVERIFY(m_runtime.isValid());
        QFile::setPermissions(
            m_runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
    }

    void cleanup() { QFile::remove(SingleInstance::defaultServerName()); }

    void secondProcessHandsItsUrlToTheFirstAndExits()
    {
        SingleInstance first;
        QCOMPARE(first.start({ u"pelorin"_s }), SingleInstance::Role::Primary);
        QVERIFY(first.isListening());
        QVERIFY(first.serverName().startsWith(m_runtime.path()));
        QVERIFY(first.serverName().contains(QString::number(::getuid())));
        QSignalSpy received(&first, &SingleInstance::urlReceived);

        // QProcess waits without running our event loop, so the peer's hand-over completes
        // in the kernel's socket buffer and is read once we return to the loop.
        const QString url = u"pelorin://auth/callback?code=abc%20def&x=1"_s;
        QCOMPARE(launchPeer({ url }), 0);
        QVERIFY(received.wait(5000));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toUrl(), QUrl(url, QUrl::StrictMode));
    }

    void launchWithoutUrlAsksTheRunningInstanceToComeForward()
    {
        SingleInstance first;
        QCOMPARE(first.start({ u"pelorin"_s }), SingleInstance::Role::Primary);
        QSignalSpy activated(&first, &SingleInstance::activationRequested);
        QSignalSpy received(&first, &SingleInstance::urlReceived);
        QCOMPARE(launchPeer({ u"--some-flag"_s }), 0);
        QVERIFY(activated.wait(5000));
        QCOMPARE(received.size(), 0);
    }

    void firstProcessWithNothingRunningBecomesPrimary()
    {
        QCOMPARE(launchPeer({ u"pelorin://auth/callback?code=1"_s }), 3);
    }

    void socketIsPrivateToTheUser()
    {
        SingleInstance first;
        QCOMPARE(first.start({ u"pelorin"_s }), SingleInstance::Role::Primary);
        QVERIFY2(ownedByUserAlone(first.serverName()), qPrintable(first.serverName()));
    }

    // Bound in place in a folder only we may enter, through Qt's user-only option anywhere else: the
    // socket ends up ours alone either way, and answers.
    void socketIsPrivateInAnyFolder_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::newRow("private folder") << 0700;
        QTest::newRow("folder others may read") << 0755;
        QTest::newRow("shared sticky folder") << 01777;
    }

    void socketIsPrivateInAnyFolder()
    {
        QFETCH(int, folderMode);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(u"sockets"_s);
        QVERIFY(QDir().mkdir(folder));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)), 0);

        SingleInstance first(folder + u"/pelorin.sock"_s);
        QCOMPARE(first.start({ u"pelorin"_s }), SingleInstance::Role::Primary);
        QVERIFY(first.isListening());
        QVERIFY2(ownedByUserAlone(first.serverName()), qPrintable(first.serverName()));

        QSignalSpy activated(&first, &SingleInstance::activationRequested);
        sendRaw(first.serverName(), frame({}));
        QVERIFY(activated.wait(5000));
    }

    void staleSocketOfADeadInstanceIsReplaced()
    {
        // A bound socket file that nobody listens on, as a crashed instance leaves behind.
        const QByteArray path = SingleInstance::defaultServerName().toUtf8();
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, path.constData(), sizeof(address.sun_path));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
        ::close(fd);
        QVERIFY(QFileInfo::exists(QString::fromUtf8(path)));

        SingleInstance first;
        QCOMPARE(first.start({ u"pelorin"_s }), SingleInstance::Role::Primary);
        QVERIFY(first.isListening());
        QSignalSpy received(&first, &SingleInstance::urlReceived);
        QCOMPARE(launchPeer({ u"pelorin://auth/callback?code=2"_s }), 0);
        QVERIFY(received.wait(5000));
    }

    void instancesStartingTogetherElectExactlyOnePrimary()
    {
        // Launched at once, every instance but one must find the one that listens: two that each
        // removed the other's socket would both run, and one of them could never be reached.
        constexpr int peers = 8;
        for (int round = 0; round < 4; ++round) {
            std::vector<std::unique_ptr<QProcess>> launched;
            for (int i = 0; i < peers; ++i) {
                launched.push_back(std::make_unique<QProcess>());
                launched.back()->setProcessChannelMode(QProcess::SeparateChannels);
                launched.back()->start(Test::testPath("PELORIN_PLATFORM_PEER"), { u"--hold"_s });
            }
            QProcess *primary = nullptr;
            int forwarded = 0;
            for (auto &peer : launched) {
                while (!peer->canReadLine() && peer->waitForReadyRead(30000)) { }
                const QByteArray role = peer->readLine().trimmed();
                if (role == "forwarded") {
                    ++forwarded;
                    QVERIFY(peer->waitForFinished(30000));
                    QCOMPARE(peer->exitCode(), 0);
                } else {
                    QCOMPARE(role, QByteArray("primary"));
                    QVERIFY2(!primary, "two instances became primary");
                    primary = peer.get();
                }
            }
            QVERIFY(primary);
            QCOMPARE(forwarded, peers - 1);
            // Each hand-over reached the primary.
            QByteArray activations;
            QTRY_VERIFY_WITH_TIMEOUT(
                (activations += primary->readAll()).count("activated\n") == peers - 1, 10000);
            primary->closeWriteChannel();
            QVERIFY(primary->waitForFinished(30000));
            QCOMPARE(primary->exitCode(), 0);
        }
    }

    void badMessagesAreDroppedAndTheServerKeepsWorking_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a pelorin URL") << frame("https://example.com/?code=1");
        QTest::newRow("not a URL at all") << frame("\x01\x02 not a url");
        QTest::newRow("declared length above the limit")
            << frame(QByteArray(16, 'a'), SingleInstance::maxMessageBytes + 1);
        QTest::newRow("truncated message") << frame("pelorin://auth/callback?code=1", 200);
        QTest::newRow("bytes after the message") << frame("pelorin://auth/callback?code=1") + "extra";
        QTest::newRow("shorter than a header") << QByteArray("\x00\x00", 2);
    }

    void badMessagesAreDroppedAndTheServerKeepsWorking()
    {
        QFETCH(QByteArray, bytes);
        SingleInstance first;
        QCOMPARE(first.start({ u"pelorin"_s }), SingleInstance::Role::Primary);
        QSignalSpy received(&first, &SingleInstance::urlReceived);
        QSignalSpy activated(&first, &SingleInstance::activationRequested);
        sendRaw(first.serverName(), bytes);

        // A good message sent after the bad one arrives, and only it.
        sendRaw(first.serverName(), frame("pelorin://auth/callback?code=good"));
        QVERIFY(received.wait(5000));
        QTest::qWait(50); // no other message comes meanwhile
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toUrl(), QUrl(u"pelorin://auth/callback?code=good"_s));
        QCOMPARE(activated.size(), 0);
    }
};

PELORIN_TEST(tst_SingleInstance)
#include "tst_SingleInstance.moc"
