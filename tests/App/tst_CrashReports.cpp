/*
 * Feeds made-up crash reports through the parser and through the step that groups and sends new
 * ones, and checks the limit on stored diagnostic payloads. Reports are written to temporary
 * folders with chosen modification times, and a manual clock fixes the present, so the expected
 * dates and counts are exact. Sending goes through a real reporter whose transport is replaced by
 * a lambda that collects the reports in a list.
 */
#include "AppModel/CrashReports.h"
#include "ManualClock.h"
#include "PelorinKit/ClientErrorReporter.h"
#include "Shared/AppInfo.h"
#include "Shared/TaskRunner.h"
#include "TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Pelorin;

namespace {

// A report is two JSON documents: the header on the first line, the body after the line feed.
QByteArray ips(const QByteArray &header, const QByteArray &body)
{
    return header + '\n' + body;
}

const QByteArray ownHeader
    = R"({"bundleID":"ai.pelorin","bug_type":"309","app_version":"1.2","build_version":"42","os_version":"6.1.0"})";

// Image 0 is a system library and image 1 the application itself, so a frame's imageIndex decides
// whether it counts as an own frame. The extra text lands inside the outer object after the
// threads array, so it must begin with a comma.
QByteArray bodyWithFrames(const QByteArray &frames, const QByteArray &extra = {})
{
    return R"({"exception":{"type":"Abort","signal":"SIGABRT"},"usedImages":[{"name":"libc.so.6"},{"name":")"
        + SystemCrashReports::executableName().toUtf8() + R"("}],"faultingThread":0,"threads":[{"frames":)"
        + frames + "}]" + extra + "}";
}

// The modification time is the only date these files carry, as the content has none. The name
// begins with the executable's name, as the application's own reports do.
QString write(
    const QTemporaryDir &dir, const QString &suffix, const QByteArray &content, const QDateTime &modified)
{
    const QString path = dir.filePath(SystemCrashReports::executableName() + u'-' + suffix + u".ips");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    file.flush(); // a later flush would move the date
    file.setFileTime(modified, QFileDevice::FileModificationTime);
    file.close();
    return path;
}

} // namespace

class tst_CrashReports : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // An empty signature means that parse must return nothing, and the line column is then unused.
    void parseReadsSignatureAndSummary_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("signature"); // empty: skipped
        QTest::addColumn<QString>("line"); // one summary line that must be there

        // Frame 0 lies in the library and is passed over. Frame 1 is the application's but has no
        // symbol, so its offset 4660 is shown as 0x1234. Frame 2 points at image 9, which does not
        // exist, and its image is printed as "?".
        const QByteArray frames
            = R"([{"imageIndex":0,"symbol":"abort"},{"imageIndex":1,"imageOffset":4660},{"imageIndex":9,"symbol":"x"}])";
        QTest::newRow("own frame wins over system frames; missing symbol is its offset")
            << ips(ownHeader, bodyWithFrames(frames)) << QStringLiteral("Abort (SIGABRT) in 0x1234")
            << QStringLiteral("2  ?  x");
        QTest::newRow("another application's report")
            << ips(R"({"bundleID":"com.other"})", bodyWithFrames(frames)) << QString() << QString();
        QTest::newRow("no bundle id is accepted")
            << ips("{}", bodyWithFrames(frames)) << QStringLiteral("Abort (SIGABRT) in 0x1234")
            << QStringLiteral("App: ? (?) · OS: ?");
        // This header has no bundle id either, which the row above shows to be accepted, so only
        // the bug type can cause the rejection.
        QTest::newRow("another bug type")
            << ips(R"({"bug_type":"288"})", bodyWithFrames(frames)) << QString() << QString();
        QTest::newRow("no exception, no frames")
            << ips(ownHeader, "{}") << QStringLiteral("crash in unknown") << QStringLiteral("Thread 0");
        // A negative index must not reach the threads array: the summary repeats the number, and
        // the signature falls back to "unknown" although thread 0 has a frame.
        QTest::newRow("faulting thread out of range")
            << ips(ownHeader, R"({"faultingThread":-1,"threads":[{"frames":[{"symbol":"a"}]}]})")
            << QStringLiteral("crash in unknown") << QStringLiteral("Thread -1");
        QTest::newRow("reasons and messages")
            << ips(ownHeader,
                   bodyWithFrames("[]", R"(,"termination":{"reasons":["a","b"]},"asi":{"x":["m1","m2"]})"))
            << QStringLiteral("Abort (SIGABRT) in unknown") << QStringLiteral("Message: m1 | m2");
        QTest::newRow("no line feed") << QByteArray(ownHeader) << QString() << QString();
        // Cutting five bytes off the end leaves the JSON unclosed, so a half-written report is
        // skipped rather than partly read.
        QTest::newRow("truncated body")
            << ips(ownHeader, bodyWithFrames(frames).chopped(5)) << QString() << QString();
    }
    void parseReadsSignatureAndSummary()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, signature);
        QFETCH(QString, line);
        QTemporaryDir dir;
        const QDateTime date = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
        const QString path = write(dir, QStringLiteral("a"), content, date);
        const auto crash = SystemCrashReports::parse(
            path, date, AppInfo::bundleID(), SystemCrashReports::executableName());
        QCOMPARE(crash.has_value(), !signature.isEmpty());
        if (!crash)
            return;
        QCOMPARE(crash->signature, signature);
        const QStringList lines = crash->summary.split(u'\n');
        QCOMPARE(lines.first(), signature);
        QVERIFY2(lines.contains(line), qPrintable(crash->summary));
        QVERIFY(lines.contains(QStringLiteral("Crashed: 2023-11-14T22:13:20Z")));
    }

    void newReportsAreGroupedAndMarkedSeen_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("reporting on") << true;
        QTest::newRow("reporting off: marked, not sent") << false;
    }
    void newReportsAreGroupedAndMarkedSeen()
    {
        QFETCH(bool, enabled);
        QTemporaryDir dir;
        // The present is 100000 seconds, a little over a day, after the first report, so the
        // reports written in the loop and the two for "b" fall within the last week.
        Test::ManualClock clock(QDateTime::fromSecsSinceEpoch(1700100000, Qt::UTC));
        UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")), clock);
        const QString folder = dir.filePath(QStringLiteral("reports"));
        // QTemporaryDir creates only the last folder of its template, so the parent has to exist
        // first.
        QDir().mkpath(folder);
        QTemporaryDir reports(folder + u"/XXXXXX");
        const QByteArray a = ips(ownHeader, bodyWithFrames(R"([{"imageIndex":1,"symbol":"a"}])"));
        const QByteArray b = ips(ownHeader, bodyWithFrames(R"([{"imageIndex":1,"symbol":"b"}])"));
        const qint64 base = 1700000000;
        // Four reports for "a" at base + 0, 100, 200 and 300, with those for "b" placed around
        // them, so grouping cannot rely on neighbours in time.
        for (int i = 0; i < 4; ++i)
            write(reports, u"a" + QString::number(i), a,
                QDateTime::fromSecsSinceEpoch(base + i * 100, Qt::UTC));
        write(reports, QStringLiteral("b0"), b, QDateTime::fromSecsSinceEpoch(base + 50, Qt::UTC));
        write(reports, QStringLiteral("b1"), b, QDateTime::fromSecsSinceEpoch(base + 500, Qt::UTC));
        // Older than the first week: never considered.
        write(reports, QStringLiteral("old"), b, QDateTime::fromSecsSinceEpoch(base - 700000, Qt::UTC));

        ClientErrorReporter reporter(clock);
        // The reporter itself is always on. In the row with reporting off, the silence must
        // therefore come from the flag passed to reportNew.
        reporter.setEnabledCheck([] { return true; });
        QList<ClientErrorReport> sent;
        detach(
            reporter.configure([&](ClientErrorReport report) -> QCoro::Task<std::expected<void, CloudError>> {
                sent.append(report);
                co_return {};
            }));
        SystemCrashReports::ReportContext context { &defaults, &clock, &reporter, reports.path() };
        bool done = false;
        // The lambda is a coroutine and reads its captures from the closure object, so it is kept
        // in a named variable that outlives each run.
        auto run = [&]() -> QCoro::Task<> {
            co_await SystemCrashReports::reportNew(enabled, context);
            done = true;
        };
        detach(run());
        QTRY_VERIFY(done);
        // The mark moves to the newest report, base + 500, even with reporting off. Turning
        // reporting on later therefore does not send crashes from before.
        QCOMPARE(defaults.get(SystemCrashReports::seenThrough), std::optional<double>(double(base + 500)));
        if (!enabled) {
            QVERIFY(sent.isEmpty());
            return;
        }
        // One message for each signature. "b" comes first although it has fewer reports, its
        // latest crash being newer than the latest of "a". Its count of 2 also shows that the old
        // report was left out, and its "since" is base + 50.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(
            sent[0].message, QStringLiteral("Abort (SIGABRT) in b (2 times since 2023-11-14T22:14:10Z)"));
        QCOMPARE(
            sent[1].message, QStringLiteral("Abort (SIGABRT) in a (4 times since 2023-11-14T22:13:20Z)"));
        QCOMPARE(sent[0].path, QStringLiteral("crash"));
        QCOMPARE(sent[0].name, QStringLiteral("Crash"));

        // Nothing is new the second time.
        sent.clear();
        // Reset before the second run, or the wait below would succeed at once on the old value.
        done = false;
        detach(run());
        QTRY_VERIFY(done);
        QVERIFY(sent.isEmpty());
    }

    // Eleven files numbered 1000 to 1010 plus the one saved at clock time 2000 make twelve.
    // Keeping ten drops 1000 and 1001, and the list runs from newest to oldest, from 2000 down to
    // 1002.
    void payloadsKeepTheTenNewest()
    {
        QTemporaryDir dir;
        Test::ManualClock clock(QDateTime::fromSecsSinceEpoch(2000, Qt::UTC));
        CrashCollector collector(dir.filePath(QStringLiteral("Diagnostics")), clock);
        for (int i = 0; i < 11; ++i) {
            QFile file(
                QDir(collector.directory()).filePath(QStringLiteral("%1-diagnostic.json").arg(1000 + i)));
            file.open(QIODevice::WriteOnly);
        }
        QVERIFY(collector.save("{}", QStringLiteral("crash")));
        const QStringList stored = collector.stored();
        QCOMPARE(stored.size(), 10);
        QVERIFY(stored.first().endsWith(u"/2000-crash.json"));
        QVERIFY(stored.last().endsWith(u"/1002-diagnostic.json"));
    }
};

PELORIN_TEST(tst_CrashReports)
#include "tst_CrashReports.moc"
