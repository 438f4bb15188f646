// The real application binary, started offscreen in a private home with the fake runner as the
// runner it launches, then ended by a signal as the session or the user's shell would.
#include "TestPaths.h"
#include "TestRegistry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

using namespace Qt::StringLiterals;

namespace {

// The pid of a child of `parent` running `executable`, or 0.
qint64 childRunning(qint64 parent, const QString &executable)
{
    const QString name = QFileInfo(executable).fileName();
    for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile stat(u"/proc/"_s + entry + u"/stat"_s);
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // "pid (comm) state ppid ...": comm may hold spaces, so split after the last ')'.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == parent
            && QFile::symLinkTarget(u"/proc/"_s + entry + u"/exe"_s).endsWith(name))
            return pid;
    }
    return 0;
}

// Gone, or a zombie waiting for whoever inherited it.
bool ended(qint64 pid)
{
    QFile stat(u"/proc/"_s + QString::number(pid) + u"/stat"_s);
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).startsWith('Z');
}

// Whether `signal` waits for delivery to `pid` (a handler has not yet taken it).
bool pending(qint64 pid, int signal)
{
    QFile status(u"/proc/"_s + QString::number(pid) + u"/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const quint64 bit = quint64(1) << (signal - 1);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigPnd:") || line.startsWith("ShdPnd:")) {
            if (line.mid(7).trimmed().toULongLong(nullptr, 16) & bit)
                return true;
        }
    }
    return false;
}

QStringList records(const QString &dataHome)
{
    QStringList found;
    QDirIterator it(dataHome, { u"*.record"_s }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

// A private home with the fake runner as the runner the application launches, offscreen.
QProcessEnvironment appEnvironment(const QTemporaryDir &home)
{
    const QString runtime = home.filePath(u"runtime"_s);
    QDir().mkpath(runtime);
    QDir().mkpath(home.filePath(u"pelorin"_s));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, home.path());
    env.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
    env.insert(u"XDG_DATA_HOME"_s, home.filePath(u"data"_s));
    env.insert(u"XDG_CACHE_HOME"_s, home.filePath(u"cache"_s));
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime);
    env.insert(u"PELORIN_HOME"_s, home.filePath(u"pelorin"_s));
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // No session bus: the keyring and notifications fail fast instead of reaching the desktop's.
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + home.filePath(u"no-bus"_s));
    env.insert(u"PELORIN_RUNNER_PATH"_s, Pelorin::Test::testPath("PELORIN_FAKE_RUNNER"));
    env.insert(u"FAKE_RUNNER_PORT_FILE"_s, u"1"_s);
    // A port of its own, so a runner the user runs on the usual one is never attached to.
    QTcpServer free;
    if (free.listen(QHostAddress::LocalHost))
        env.insert(u"PELORIN_RUNNER_PORT"_s, QString::number(free.serverPort()));
    return env;
}

} // namespace

class tst_AppProcess : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void signalQuitsCleanlyAndStopsTheLaunchedRunner_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("signals");
        QTest::addColumn<QString>("runnerMode");
        QTest::newRow("SIGTERM") << SIGTERM << 1 << QString();
        QTest::newRow("SIGINT") << SIGINT << 1 << QString();
        // Past the grace period the runner's group is killed: no runner outlives the app.
        QTest::newRow("SIGTERM, runner ignores SIGTERM") << SIGTERM << 1 << u"ignore-term"_s;
        // A second signal during the shutdown exits at once, after killing the group.
        QTest::newRow("two SIGTERMs, runner ignores SIGTERM") << SIGTERM << 2 << u"ignore-term"_s;
    }
    void signalQuitsCleanlyAndStopsTheLaunchedRunner()
    {
        QFETCH(int, signal);
        QFETCH(int, signals);
        QFETCH(QString, runnerMode);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString dataHome = home.filePath(u"data"_s);
        QProcessEnvironment env = appEnvironment(home);
        env.insert(u"FAKE_RUNNER_MODE"_s, runnerMode);
        // One row waits out the grace period; keep it short. The two-signal row must not need it.
        env.insert(u"PELORIN_SHUTDOWN_GRACE_MS"_s, signals > 1 ? u"60000"_s : u"500"_s);

        QProcess app;
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(Pelorin::Test::testPath("PELORIN_APP"), {});
        QVERIFY2(app.waitForStarted(), qPrintable(app.errorString()));
        const qint64 pid = app.processId();
        auto cleanup = qScopeGuard([&] {
            if (app.state() != QProcess::NotRunning) {
                app.kill();
                app.waitForFinished();
            }
        });

        qint64 runner = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            (runner = childRunning(pid, Pelorin::Test::testPath("PELORIN_FAKE_RUNNER"))), 30000);
        auto stopRunner = qScopeGuard([&] {
            if (!ended(runner))
                ::kill(pid_t(runner), SIGKILL);
        });
        // The app found it healthy on the port it wrote: quitting now stops a connected runner.
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += app.readAll()).contains("Runner healthy on port"), 30000);
        QVERIFY2(output.contains("(managed)"), output.constData());
        QTRY_COMPARE_WITH_TIMEOUT(records(dataHome).size(), 1, 30000);
        QVERIFY(records(dataHome).first().endsWith(u'/' + QString::number(pid) + u".record"_s));

        for (int i = 0; i < signals; ++i) {
            // One delivery each: a signal sent while the same one is still pending would merge.
            QTRY_VERIFY_WITH_TIMEOUT(!pending(pid, signal), 10000);
            QCOMPARE(::kill(pid_t(pid), signal), 0);
        }
        // Two signals must not wait for the 60 s grace period.
        QVERIFY2(app.waitForFinished(signals > 1 ? 20000 : 40000), "the application did not exit");
        // What it printed last tells why it did not end cleanly (a sanitizer's report, say).
        output += app.readAll();
        const bool clean = app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0;
        QVERIFY2(clean, clean ? "" : output.right(20000).constData());
        QCOMPARE(records(dataHome), QStringList());
        QTRY_VERIFY_WITH_TIMEOUT(ended(runner), 10000);
    }
    // Whatever dialog or sheet is open, a quit request ends the process: a sheet that refuses to
    // close (the recovery key's) must neither hold it up nor make it deaf to later requests.
    void signalQuitsFromEveryModalState_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("About") << u"about"_s << QByteArray("QMessageBox: About Pelorin");
        QTest::newRow("update available") << u"update"_s << QByteArray("QMessageBox: Software Update");
        QTest::newRow("Export Diagnostics save panel")
            << u"diagnostics"_s << QByteArray("QFileDialog: Export Diagnostics");
        QTest::newRow("recovery key sheet") << u"recovery-key"_s << QByteArray("Save your recovery key");
        QTest::newRow("recovery key save panel") << u"recovery-key-save"_s << QByteArray("QFileDialog:");
        QTest::newRow("setup wizard sheet") << u"setup-wizard"_s << QByteArray("Set up Pelorin");
        QTest::newRow("desktop approval sheet")
            << u"desktop-approval"_s << QByteArray("DesktopConfirmationView:");
        QTest::newRow("workflow approval sheet")
            << u"workflow-approval"_s << QByteArray("WFConfirmationSheet:");
    }
    void signalQuitsFromEveryModalState()
    {
        QFETCH(QString, dialog);
        QFETCH(QByteArray, shown);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment env = appEnvironment(home);
        env.insert(u"PELORIN_SHUTDOWN_GRACE_MS"_s, u"2000"_s);

        QProcess app;
        app.setProcessEnvironment(env);
        app.start(Pelorin::Test::testPath("PELORIN_MODAL_APP"), { dialog });
        QVERIFY2(app.waitForStarted(), qPrintable(app.errorString()));
        const qint64 pid = app.processId();
        auto cleanup = qScopeGuard([&] {
            if (app.state() != QProcess::NotRunning) {
                app.kill();
                app.waitForFinished();
            }
        });
        qint64 runner = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            (runner = childRunning(pid, Pelorin::Test::testPath("PELORIN_FAKE_RUNNER"))), 30000);
        auto stopRunner = qScopeGuard([&] {
            if (!ended(runner))
                ::kill(pid_t(runner), SIGKILL);
        });
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += app.readAllStandardOutput()).contains("modal "), 30000);
        QVERIFY2(output.contains(shown), output.constData());

        QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
        QVERIFY2(app.waitForFinished(10000), qPrintable(dialog + u" kept the application running"_s));
        const bool clean = app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0;
        QVERIFY2(clean, app.readAllStandardError().right(20000).constData());
        QTRY_VERIFY_WITH_TIMEOUT(ended(runner), 10000);
    }
};

PELORIN_TEST(tst_AppProcess)
#include "tst_AppProcess.moc"
