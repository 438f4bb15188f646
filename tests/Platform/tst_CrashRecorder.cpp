/*
 * Checks crash and hang recording, mostly from outside the process concerned. runPeer() lets a
 * helper die of a real signal, then collect() turns the record it left into a report, which
 * split() takes apart for the checks. Handwritten records cover damage and address arithmetic
 * without a crash. Hangs are tested on HangDetector with invented times and on a helper whose
 * event loop is really blocked.
 */
#include "Platform/CrashRecorder.h"
#include "Platform/HangWatchdog.h"
#include "TestPaths.h"
#include "TestRegistry.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Pelorin;

namespace {

const CrashRecorder::ReportHeader header { QStringLiteral("ai.pelorin"), QStringLiteral("1.2"),
    QStringLiteral("42"), QStringLiteral("6.1.0"), QStringLiteral("crash-peer") };

// Runs the helper and returns the signal it died of (0 when it exited).
int runPeer(const QString &mode, const QString &folder)
{
    // These byte arrays must outlive the spawn, because argv points into them.
    const QByteArray program = Test::testPath("PELORIN_CRASH_PEER").toUtf8();
    const QByteArray modeBytes = mode.toUtf8();
    const QByteArray folderBytes = QFile::encodeName(folder);
    char *argv[] = { const_cast<char *>(program.constData()), const_cast<char *>(modeBytes.constData()),
        const_cast<char *>(folderBytes.constData()), nullptr };
    pid_t pid = 0;
    // -1 is neither a signal number nor the 0 of an ordinary exit, so a helper that can't be
    // started fails the caller's comparison.
    if (::posix_spawn(&pid, program.constData(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An ordinary exit gives 0 whatever its code.
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

struct Body
{
    QJsonObject head;
    QJsonObject body;
};

std::optional<Body> split(const QByteArray &report)
{
    // A report is one line of JSON followed by a second JSON document, which may span several
    // lines. Text that doesn't parse gives an empty object and not nullopt, so it shows up in the
    // checks of single values.
    const auto at = report.indexOf('\n');
    if (at < 0)
        return std::nullopt;
    return Body { QJsonDocument::fromJson(report.left(at)).object(),
        QJsonDocument::fromJson(report.mid(at + 1)).object() };
}

} // namespace

class tst_CrashRecorder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fatalSignalLeavesOneReportAndStillKills_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("name");
        QTest::newRow("segmentation fault")
            << QStringLiteral("segv") << int(SIGSEGV) << QStringLiteral("SIGSEGV");
        QTest::newRow("abort") << QStringLiteral("abort") << int(SIGABRT) << QStringLiteral("SIGABRT");
    }
    void fatalSignalLeavesOneReportAndStillKills()
    {
        QFETCH(QString, mode);
        QFETCH(int, signal);
        QTemporaryDir dir;
        // Neither subfolder exists yet: the helper and collect() have to create what they write
        // to.
        const QString records = dir.filePath(QStringLiteral("records"));
        const QString reports = dir.filePath(QStringLiteral("reports"));
        QCOMPARE(runPeer(mode, records), signal);
        QCOMPARE(CrashRecorder::collect(records, reports, header), 1);
        // Collecting consumes the record, so a crash isn't reported again at the next collection.
        QVERIFY(QDir(records).entryList(QDir::Files).isEmpty());
        const auto files = QDir(reports).entryList({ QStringLiteral("crash-peer-*.ips") }, QDir::Files);
        QCOMPARE(files.size(), 1);
        QFile file(QDir(reports).filePath(files.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Masking with the group and other read bits must leave nothing: the report is readable by
        // its owner alone.
        QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
            QFileDevice::Permissions());
        const auto report = split(file.readAll());
        QVERIFY(report);
        QCOMPARE(report->head.value(u"bug_type").toString(), QStringLiteral("309"));
        QCOMPARE(report->head.value(u"bundleID").toString(), QStringLiteral("ai.pelorin"));
        // QTEST fetches the expected value from the "name" column itself, which is why that column
        // has no QFETCH.
        QTEST(report->body.value(u"exception").toObject().value(u"signal").toString(), "name");
        // Our own frames are placed in our own image, by offset.
        const auto images = report->body.value(u"usedImages").toArray();
        const auto frames
            = report->body.value(u"threads").toArray().first().toObject().value(u"frames").toArray();
        QVERIFY(!frames.isEmpty());
        bool ownFrame = false;
        for (const auto &frame : frames) {
            // A frame without an image index becomes -1 and is skipped. One frame from the helper
            // is enough, as others may lie in system libraries.
            const int index = frame.toObject().value(u"imageIndex").toInt(-1);
            if (index >= 0 && images.at(index).toObject().value(u"name").toString() == u"crash-peer")
                ownFrame = true;
        }
        QVERIFY(ownFrame);

        // A second collection finds nothing new.
        QCOMPARE(CrashRecorder::collect(records, reports, header), 0);
    }

    void cleanExitLeavesNothing()
    {
        QTemporaryDir dir;
        // This mode installs the recorder and uninstalls it again, so what installing put into the
        // folder must be gone too.
        QCOMPARE(runPeer(QStringLiteral("clean"), dir.path()), 0);
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }

    void damagedRecordsAreDroppedWithoutAReport_data()
    {
        QTest::addColumn<QByteArray>("record");
        const QByteArray good = "pelorin-crash-record 1\nsignal 11\ntime 1700000000\nframes\n401000\nmaps\n"
                                "400000-402000 r-xp 00000000 08:01 1 /usr/bin/crash-peer\nend\n";
        QTest::newRow("empty (killed outright)") << QByteArray();
        // The last 10 bytes are "-peer", a newline, "end" and a newline, so the cut falls inside
        // the map line and the closing "end" is missing.
        QTest::newRow("truncated mid-write") << good.left(good.size() - 10);
        QTest::newRow("foreign file") << QByteArray("{\"hello\": 1}\n");
        QTest::newRow("garbled frame") << QByteArray(good).replace("401000", "zz!");
    }
    void damagedRecordsAreDroppedWithoutAReport()
    {
        QFETCH(QByteArray, record);
        QVERIFY(!CrashRecorder::reportFromRecord(record, header));
        QTemporaryDir dir;
        // The number is larger than any pid Linux gives out, so the name can't match a running
        // process.
        QFile file(dir.filePath(QStringLiteral("999999999.record")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(record);
        file.close();
        QCOMPARE(CrashRecorder::collect(dir.path(), dir.filePath(QStringLiteral("reports")), header), 0);
        // A damaged record is deleted as well, or it would turn up at each later collection.
        QVERIFY(!file.exists());
    }

    void recordOffsetsAreRelativeToTheImage()
    {
        // An offset is the address minus the start of its mapping plus the mapping's file offset.
        // For the first frame that is 0x401234 - 0x400000 + 0x1000 = 0x2234; the second mapping
        // has file offset 0, which leaves 0x10.
        const QByteArray record
            = "pelorin-crash-record 1\nsignal 6\ntime 1700000000\nframes\n401234\n7f0000000010\nmaps\n"
              "400000-402000 r-xp 00001000 08:01 1 /usr/bin/crash-peer\n"
              "7f0000000000-7f0000001000 r-xp 00000000 08:01 2 /lib/libc.so.6\nend\n";
        const auto report = split(*CrashRecorder::reportFromRecord(record, header));
        QVERIFY(report);
        const auto frames
            = report->body.value(u"threads").toArray().first().toObject().value(u"frames").toArray();
        QCOMPARE(frames.size(), 2);
        QCOMPARE(frames[0].toObject().value(u"imageOffset").toInteger(), qint64(0x2234));
        QCOMPARE(frames[1].toObject().value(u"imageOffset").toInteger(), qint64(0x10));
        const auto images = report->body.value(u"usedImages").toArray();
        QCOMPARE(
            images[frames[1].toObject().value(u"imageIndex").toInt()].toObject().value(u"name").toString(),
            QStringLiteral("libc.so.6"));
    }

    void hangIsNoticedOnceAndEndsWithItsLength()
    {
        HangDetector detector(2000);
        QVERIFY(!detector.poll(0)); // nothing before the first beat
        QVERIFY(!detector.beat(0));
        QVERIFY(!detector.poll(2000)); // exactly the threshold is not yet a hang
        QCOMPARE(detector.poll(2001), 2001);
        QVERIFY(!detector.poll(3000)); // reported once
        // The length counts from the last beat, at 0, and not from the poll that noticed the hang.
        QCOMPARE(detector.beat(3500), 3500);
        QVERIFY(!detector.beat(3600));
        // Only 1400 ms have passed since the beat at 3600, so the detector is armed again but not
        // yet due.
        QVERIFY(!detector.poll(5000));
    }

    void blockedLoopIsReportedWhileBlockedAndWhenItResumes()
    {
        QProcess peer;
        // The helper exits early with fewer than two arguments, so "-" fills the place of the
        // folder, which hang mode doesn't use.
        peer.start(Test::testPath("PELORIN_CRASH_PEER"), { QStringLiteral("hang"), QStringLiteral("-") });
        QVERIFY(peer.waitForFinished(30000));
        const QList<QByteArray> lines = peer.readAllStandardOutput().trimmed().split('\n');
        // Exactly two lines: a hang is announced once, however often the watchdog looks during the
        // block.
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith("hang-started "));
        QVERIFY(lines[0].mid(13).toLongLong() > 2000);
        QVERIFY(lines[1].startsWith("hang-ended "));
        // The helper blocks its loop for 2700 ms; the lower bound leaves 200 ms for timing
        // differences.
        QVERIFY(lines[1].mid(11).toLongLong() >= 2500);
    }
};

PELORIN_TEST(tst_CrashRecorder)
#include "tst_CrashRecorder.moc"
