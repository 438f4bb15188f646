// Runs against a real Secret Service: CTest starts it through run-with-keyring.sh.
#include "Platform/SecretServiceKeychain.h"

#include "Shared/Log.h"
#include "SignInFixture.h"
#include "TestPaths.h"
#include "TestRegistry.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <qt6keychain/keychain.h>

using namespace Pelorin;
using namespace Qt::StringLiterals;

namespace {

// Also passed to the peer processes on their command line, so that they work on items of the same
// service name.
const QString testService = u"ai.pelorin.test"_s;

// Takes the size that Log::recentEntries() had earlier and counts the Auth entries added after it.
// The index holds only as long as no entry has been dropped from the front of that list in
// between.
qsizetype authEntriesSince(qsizetype before)
{
    qsizetype count = 0;
    const auto entries = Log::recentEntries();
    for (qsizetype i = before; i < entries.size(); ++i)
        count += entries.at(i).category == Log::Category::Auth ? 1 : 0;
    return count;
}

// How many items the store holds for (service, account), asked of the store itself.
int storedItemCount(const QString &service, const QString &account)
{
    QProcess tool;
    tool.start(u"secret-tool"_s, { u"search"_s, u"--all"_s, u"server"_s, service, u"user"_s, account });
    // A tool that is missing or hangs gives -1, which cannot be mistaken for an empty store in a
    // comparison with 0.
    if (!tool.waitForFinished(10000))
        return -1;
    int items = 0;
    // secret-tool heads each item it finds with the item's path in brackets, so lines starting
    // with "[/" count items: two duplicates give 2, no match gives 0.
    for (const QByteArray &line : tool.readAllStandardOutput().split('\n'))
        items += line.startsWith("[/") ? 1 : 0;
    return items;
}

QStringList filesUnder(const QString &folder)
{
    QStringList files;
    // Hidden is needed to enter dot folders such as .config as well as to list dot files, and
    // System adds sockets and pipes. Folders themselves are not listed, so a tree of empty folders
    // gives an empty list.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// A session bus of its own with nothing to activate, and gnome-keyring on it as the Secret
// Service, unlocked, which the test stops and starts again; its keyrings live in a folder of its own.
class PrivateKeyring
{
public:
    PrivateKeyring()
    {
        m_environment = QProcessEnvironment::systemEnvironment();
        // The keyring daemon keeps its files and its control socket in these folders. Moving them
        // all to the temporary one keeps the user's own keyring out of the test.
        for (const auto &name : { u"HOME"_s, u"XDG_CONFIG_HOME"_s, u"XDG_DATA_HOME"_s, u"XDG_CACHE_HOME"_s,
                 u"XDG_RUNTIME_DIR"_s })
            m_environment.insert(name, m_home.path());
    }
    ~PrivateKeyring()
    {
        // stop() asks the bus whether the service name is still owned, so it has to run before the
        // watching connection and the bus are taken down.
        stop();
        QDBusConnection::disconnectFromBus(m_watch.name());
        m_bus.kill();
        m_bus.waitForFinished();
    }

    const QProcessEnvironment &environment() const { return m_environment; }

    // Has to succeed before start() and before environment() is handed to a peer, because the
    // address of the bus enters the environment only here.
    bool startBus()
    {
        const QString config = m_config.filePath(u"bus.conf"_s);
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                   "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                   "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                   "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>");
        file.close();
        // With --nofork the daemon stays our child, so that the destructor can kill it. It prints
        // its address when it is ready to accept connections, which makes the first output the
        // sign to go on.
        m_bus.start(u"dbus-daemon"_s, { u"--config-file="_s + config, u"--print-address"_s, u"--nofork"_s });
        if (!m_bus.waitForReadyRead(10000))
            return false;
        const QString address = QString::fromUtf8(m_bus.readLine().trimmed());
        m_environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, address);
        // A random name gives each instance its own connection. Under a fixed one, connectToBus()
        // could hand the second data row the connection to the first row's bus.
        m_watch = QDBusConnection::connectToBus(address, QUuid::createUuid().toString());
        return m_watch.isConnected();
    }

    // Until the Secret Service's name has an owner on the bus.
    bool start()
    {
        // Each start uses the same folders and the same password, so a restarted daemon can open
        // the keyring that its predecessor created.
        m_daemon.setProcessEnvironment(m_environment);
        m_daemon.start(
            u"gnome-keyring-daemon"_s, { u"--foreground"_s, u"--unlock"_s, u"--components=secrets"_s });
        if (!m_daemon.waitForStarted(10000))
            return false;
        // The daemon reads the password for --unlock from its standard input up to the end, so the
        // channel has to be closed after it. No newline is sent, as it would become part of the
        // password.
        m_daemon.write("testpass");
        m_daemon.closeWriteChannel();
        // A running process is not yet a reachable service: clients find it only once it owns the
        // name on the bus.
        return QTest::qWaitFor([this] { return serviceOwned(); }, 20000);
    }

    // Until the name has no owner left.
    bool stop()
    {
        // Lets the destructor call stop() again after a test has already done so, or when the
        // daemon never started.
        if (m_daemon.state() == QProcess::NotRunning)
            return true;
        m_daemon.terminate();
        // The end of the process and the bus noticing it are two events. Waiting for both keeps a
        // following start() from taking the old owner for the new one.
        return m_daemon.waitForFinished(10000) && QTest::qWaitFor([this] { return !serviceOwned(); }, 10000);
    }

private:
    bool serviceOwned() const
    {
        // interface() is null without a connection, and a failed query gives false through
        // value(), so trouble with the bus reads as "not owned".
        return m_watch.interface()
            && m_watch.interface()->isServiceRegistered(u"org.freedesktop.secrets"_s).value();
    }

    QTemporaryDir m_home;
    QTemporaryDir m_config;
    QProcessEnvironment m_environment;
    QProcess m_bus;
    QProcess m_daemon;
    // QDBusConnection has no default constructor, so the member needs some value until startBus()
    // assigns the real connection.
    QDBusConnection m_watch { QString() };
};

// A peer process that keeps one keychain for its life and answers one line per step.
class KeychainPeer
{
public:
    // The environment is fixed when the process starts, so the bus address must already be in it.
    explicit KeychainPeer(const QProcessEnvironment &environment)
    {
        m_process.setProcessEnvironment(environment);
        m_process.start(Test::testPath("PELORIN_PLATFORM_PEER"), { u"--keychain-steps"_s, testService });
    }
    ~KeychainPeer()
    {
        // The closed input tells the peer that no more steps follow; one that is still running
        // after ten seconds is killed.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    // What the peer said to `step`: "write=ok", "read=<value>", …; empty when it said nothing.
    QByteArray ask(const QByteArray &step)
    {
        m_process.write(step + '\n');
        // Waits for a whole line, so half an answer is never read. Steps and answers go strictly
        // in turn: after a timeout a late answer would be taken for that of the next step.
        if (!QTest::qWaitFor([this] { return m_process.canReadLine(); }, 60000))
            return {};
        return m_process.readLine().trimmed();
    }

private:
    QProcess m_process;
};

} // namespace

class tst_SecretServiceKeychain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Skipping here skips the whole class, including init(), which would otherwise delete
        // items from whatever keyring the session has.
        if (qEnvironmentVariable("PELORIN_TEST_KEYRING") != u"1"_s)
            QSKIP("needs the private keyring session of run-with-keyring.sh");
    }

    // Runs before each test function and each data row, so a test starts without items left by one
    // that failed halfway. Removing an account that does not exist has to succeed for this to
    // work.
    void init()
    {
        SecretServiceKeychain keychain(testService);
        for (const auto &account : { u"pat"_s, u"user"_s, u"session"_s })
            QVERIFY(QCoro::waitFor(keychain.remove(account)).has_value());
        SecretServiceKeychain cloud(CloudSession::keychainService);
        for (const auto &account : { CloudSession::tokenAccount, CloudSession::userAccount })
            QVERIFY(QCoro::waitFor(cloud.remove(account)).has_value());
    }

    // Runs after failed tests too, and after those that never called hold(), so release() has to
    // put up with having nothing to release.
    void cleanup()
    {
        // A failed check below must not leave the store held for the next test.
        SecretServiceKeychain::release();
    }

    void heldStoreStartsNothingUntilReleased()
    {
        SecretServiceKeychain keychain(testService);
        SecretServiceKeychain::hold();
        // QCoro tasks start running when they are called, not when they are awaited, so both calls
        // are already waiting at the hold, the write ahead of the read.
        auto write = keychain.write(u"held"_s, u"pat"_s);
        auto read = keychain.read(u"pat"_s);
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
        QVERIFY(!write.isReady());
        QVERIFY(!read.isReady());
        // Asks the store through another process, so a write that had slipped past the hold would
        // show even though its task is not ready.
        QCOMPARE(storedItemCount(testService, u"pat"_s), 0);

        SecretServiceKeychain::release();
        QVERIFY(QCoro::waitFor(std::move(write)).has_value());
        // The account was empty before, so reading "held" shows that the waiting read ran after
        // the waiting write.
        QCOMPARE(QCoro::waitFor(std::move(read)), std::optional(u"held"_s));
    }

    void restartRestoresTheSessionAndSignOutLeavesNothingBehind()
    {
        const auto service = CloudSession::keychainService;
        Test::SignInFixture fixture(std::make_shared<SecretServiceKeychain>(service));
        fixture.signIn();
        QCOMPARE(fixture.session->state(), CloudSession::State::signedIn(fixture.issued.user));
        QCOMPARE(fixture.session->lastError(), std::nullopt);

        // The next launch: a new session over a new connection to the same store.
        CloudSession restarted(fixture.cloud.baseUrl(), std::make_shared<SecretServiceKeychain>(service), {});
        QCoro::waitFor(restarted.restore());
        QCOMPARE(restarted.state(), CloudSession::State::signedIn(fixture.issued.user));
        // The token can only have come from the store, since this session never signed in itself.
        QCOMPARE(restarted.tokenBox()->value(), std::optional(fixture.issued.token));

        QCoro::waitFor(restarted.signOut());
        // The restarted session talks to the fixture's server, so its single revoke request is
        // counted there.
        QCOMPARE(fixture.requestsTo(u"/api/native/revoke"_s).size(), 1);
        QCOMPARE(storedItemCount(service, CloudSession::tokenAccount), 0);
        QCOMPARE(storedItemCount(service, CloudSession::userAccount), 0);
        CloudSession third(fixture.cloud.baseUrl(), std::make_shared<SecretServiceKeychain>(service), {});
        QCoro::waitFor(third.restore());
        // With both items gone a further launch finds nothing to restore and must settle on signed
        // out.
        QCOMPARE(third.state(), CloudSession::State::signedOut());
        QCOMPARE(third.tokenBox()->value(), std::nullopt);
    }

    void writtenValueReadsBackAndDeleteRemovesIt()
    {
        SecretServiceKeychain keychain(testService);
        const QString token = u"tok-\u00e9\u20ac-123"_s;
        QVERIFY(QCoro::waitFor(keychain.write(token, u"pat"_s)).has_value());
        QCOMPARE(QCoro::waitFor(keychain.read(u"pat"_s)), std::optional(token));

        // Another object on the same service is another reader of the same store.
        SecretServiceKeychain other(testService);
        QCOMPARE(QCoro::waitFor(other.read(u"pat"_s)), std::optional(token));

        QVERIFY(QCoro::waitFor(keychain.remove(u"pat"_s)).has_value());
        QCOMPARE(QCoro::waitFor(keychain.read(u"pat"_s)), std::nullopt);
    }

    void overwriteLeavesOneItemWithTheSecondValue()
    {
        SecretServiceKeychain keychain(testService);
        QVERIFY(QCoro::waitFor(keychain.write(u"first"_s, u"pat"_s)).has_value());
        QVERIFY(QCoro::waitFor(keychain.write(u"second"_s, u"pat"_s)).has_value());
        QCOMPARE(QCoro::waitFor(keychain.read(u"pat"_s)), std::optional(u"second"_s));
        // Reading returns a single value and would hide a duplicate; only the count shows that the
        // second write replaced the first item.
        QCOMPARE(storedItemCount(testService, u"pat"_s), 1);
    }

    void missingItemReadsNothingAndDeletesSilently()
    {
        SecretServiceKeychain keychain(testService);
        const auto before = Log::recentEntries().size();
        QCOMPARE(QCoro::waitFor(keychain.read(u"never-written"_s)), std::nullopt);
        const auto looked = QCoro::waitFor(keychain.lookup(u"never-written"_s));
        // read() gives nullopt for a missing item and for a failure alike. lookup() keeps them
        // apart: the outer value says that the store answered, the inner one whether it held the
        // item.
        QVERIFY(looked.has_value() && !looked->has_value()); // missing, not failed
        QVERIFY(QCoro::waitFor(keychain.remove(u"never-written"_s)).has_value());
        QCOMPARE(authEntriesSince(before), 0);
    }

    void servicesDoNotSeeEachOthersAccounts()
    {
        SecretServiceKeychain cloud(testService);
        SecretServiceKeychain runner(testService + u".runner"_s);
        QVERIFY(QCoro::waitFor(runner.write(u"runner-session"_s, u"session"_s)).has_value());
        QCOMPARE(QCoro::waitFor(cloud.read(u"session"_s)), std::nullopt);
        // Removing the same account name through the other service succeeds, as for any missing
        // item, and must leave the runner's item alone.
        QVERIFY(QCoro::waitFor(cloud.remove(u"session"_s)).has_value());
        QCOMPARE(QCoro::waitFor(runner.read(u"session"_s)), std::optional(u"runner-session"_s));
        // init() does not clear the .runner service, so this test removes its own item.
        QVERIFY(QCoro::waitFor(runner.remove(u"session"_s)).has_value());
    }

    void itemThatIsNotUtf8ReadsAsNothing()
    {
        // Planted behind our back, as another program could.
        auto *job = new QKeychain::WritePasswordJob(testService);
        job->setInsecureFallback(false);
        job->setKey(u"user"_s);
        // Three bytes that are not valid UTF-8 and the nine of " not text" make up the length of
        // 12.
        job->setBinaryData(QByteArray("\xff\xfe\x80 not text", 12));
        QSignalSpy finished(job, &QKeychain::Job::finished);
        job->start();
        QVERIFY(finished.wait(10000));
        QCOMPARE(job->error(), QKeychain::NoError);

        SecretServiceKeychain keychain(testService);
        // The item exists but cannot be decoded, so it has to read as nothing and not as a string
        // with replacement characters.
        QCOMPARE(QCoro::waitFor(keychain.read(u"user"_s)), std::nullopt);
    }

    // The keychain of a running program over a store that stops and starts again: what it opened on
    // the stopped store is not used again, so the next read and write reach the new one.
    void aStoreThatComesBackIsReachedAgain_data()
    {
        QTest::addColumn<bool>("writeWhileStopped");
        QTest::newRow("a write refused while it was stopped") << true;
        QTest::newRow("stopped and started between two writes") << false;
    }

    void aStoreThatComesBackIsReachedAgain()
    {
        QFETCH(bool, writeWhileStopped);
        PrivateKeyring keyring;
        QVERIFY(keyring.startBus());
        QVERIFY(keyring.start());
        // The peer outlives the restart below, so its one keychain object meets first the old
        // daemon and then the new one.
        KeychainPeer peer(keyring.environment());
        QCOMPARE(peer.ask("write first"), QByteArray("write=ok"));

        QVERIFY(keyring.stop());
        // In the other row the peer hears nothing of the stop, so its next write is the first call
        // to meet the changed store.
        if (writeWhileStopped)
            QCOMPARE(peer.ask("write lost"), QByteArray("write=unavailable"));
        QVERIFY(keyring.start());
        QCOMPARE(peer.ask("write second"), QByteArray("write=ok"));
        // The refused value must not turn up later either: the store holds "second", not "lost".
        QCOMPARE(peer.ask("read"), QByteArray("read=second"));
    }

    void withoutSecretServiceReadsGiveNothingAndWritesFail_data()
    {
        QTest::addColumn<bool>("busWithoutProvider");
        QTest::addColumn<QString>("desktop");
        QTest::newRow("no session bus at all") << false << QString();
        QTest::newRow("session bus without a Secret Service") << true << QString();
        // qtkeychain picks its wallet backend here, the one with a plain-text fallback.
        QTest::newRow("KDE session without its wallet") << true << u"KDE"_s;
    }

    void withoutSecretServiceReadsGiveNothingAndWritesFail()
    {
        QFETCH(bool, busWithoutProvider);
        QFETCH(QString, desktop);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // All these folders lead to one place, so the search at the end covers whatever a fallback
        // might write there.
        for (const auto &name : { u"HOME"_s, u"XDG_CONFIG_HOME"_s, u"XDG_DATA_HOME"_s, u"XDG_CACHE_HOME"_s })
            environment.insert(name, home.path());
        if (!desktop.isEmpty()) {
            environment.insert(u"XDG_CURRENT_DESKTOP"_s, desktop);
            environment.insert(u"KDE_SESSION_VERSION"_s, u"4"_s);
        }

        QProcess bus;
        if (busWithoutProvider) {
            // A bus with no service folders: nothing can be activated, nothing provides secrets.
            const QString config = home.path() + u"/../bus.conf"_s;
            // The file sits next to the home folder and not in it, because any file inside would
            // fail the check for an empty home at the end.
            QFile file(config);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                       "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                       "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                       "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                       "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>");
            file.close();
            bus.start(
                u"dbus-daemon"_s, { u"--config-file="_s + config, u"--print-address"_s, u"--nofork"_s });
            QVERIFY(bus.waitForReadyRead(10000));
            environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, QString::fromUtf8(bus.readLine().trimmed()));
            // The daemon has printed its address by now, so it has read its configuration and the
            // file can go.
            QFile::remove(config);
        } else {
            // Names a socket in the empty home folder that nobody created, so connecting to the
            // bus fails.
            environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + home.path() + u"/no-bus"_s);
        }

        QProcess peer;
        peer.setProcessEnvironment(environment);
        peer.start(Test::testPath("PELORIN_PLATFORM_PEER"), { u"--keychain"_s, testService });
        QVERIFY(peer.waitForFinished(60000));
        // The bus goes before the comparisons, because a failing QCOMPARE leaves the function at
        // once.
        bus.kill();
        bus.waitForFinished();
        // A keychain without a store is an expected state: the peer has to report it in its output
        // and still end normally.
        QCOMPARE(peer.exitCode(), 0);
        // A read that could not reach a store is told apart from a missing item.
        QCOMPARE(
            peer.readAllStandardOutput().trimmed(), QByteArray("write=unavailable read=none lookup=failed"));
        // No plain-text fallback: the value went nowhere.
        QCOMPARE(filesUnder(home.path()), QStringList());
    }
};

PELORIN_TEST(tst_SecretServiceKeychain)
#include "tst_SecretServiceKeychain.moc"
