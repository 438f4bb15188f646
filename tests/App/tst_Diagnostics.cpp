/*
 * Builds diagnostics reports from temporary folders and a clock that stands still, so the expected
 * text can be compared word for word. Most tests make a Fixture, seed it with a crash file or a
 * payload where needed, and pass its sources on. Log lines don't come from the fixture: they are
 * written through Log::app(), so the checks look for one line and not the whole section.
 */
#include "AppModel/CrashReports.h"
#include "AppModel/DiagnosticsReport.h"
#include "ManualClock.h"
#include "Shared/Log.h"
#include "TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Pelorin;

namespace {

// sources points at the clock in the same object, so the fixture must outlive each report made
// from it.
struct Fixture
{
    QTemporaryDir dir;
    Test::ManualClock clock { QDateTime(QDate(2026, 3, 1), QTime(9, 41, 7), Qt::UTC) };
    Diagnostics::Sources sources;

    Fixture()
    {
        sources.clock = &clock;
        sources.crashReports = dir.filePath(QStringLiteral("CrashReports"));
        sources.payloads = dir.filePath(QStringLiteral("Diagnostics"));
        sources.folder = dir.filePath(QStringLiteral("out"));
        // The payload folder is not created here, so a report made without addPayload runs with
        // that folder absent.
        QDir().mkpath(sources.crashReports);
        QDir().mkpath(sources.folder);
    }

    // Writes two JSON documents, a header line and a body with one frame. The symbol goes in
    // unescaped, so it must hold no quote or backslash. The file name is fixed: a second call
    // replaces the first crash.
    void addCrash(const QByteArray &symbol)
    {
        QFile file(QDir(sources.crashReports).filePath(SystemCrashReports::executableName() + u"-1.ips"));
        file.open(QIODevice::WriteOnly);
        file.write("{}\n{\"threads\":[{\"frames\":[{\"symbol\":\"" + symbol + "\"}]}]}");
    }
    void addPayload(const QByteArray &content)
    {
        CrashCollector(sources.payloads, clock).save(content, QStringLiteral("diagnostic"));
    }
};

} // namespace

class tst_Diagnostics : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The fields go in as b, a and must come out as a, b. The empty appendix adds nothing, so the
    // text ends at the last heading.
    void emptyReportHasEverySection()
    {
        Fixture f;
        const QString text = Diagnostics::report(std::nullopt,
            { { QStringLiteral("b"), QStringLiteral("2") }, { QStringLiteral("a"), QStringLiteral("1") } },
            QString(), f.sources);
        QVERIFY(
            text.startsWith(QStringLiteral("Pelorin diagnostics\nGenerated: 2026-03-01T09:41:07Z\nApp: ")));
        QVERIFY(text.contains(QStringLiteral("\nOS: Linux ")));
        QVERIFY(text.contains(QStringLiteral("\nUser: signed out\na: 1\nb: 2\n\n== Log (this launch) ==\n")));
        QVERIFY(text.contains(
            QStringLiteral("\n== Crash reports, newest first (0) ==\n\n== Crash & hang reports (0) ==\n")));
        QVERIFY(text.endsWith(QStringLiteral("== Crash & hang reports (0) ==\n")));
    }

    // Plants one secret on each of four routes: crash symbol, payload, log and runner appendix.
    // The headings with a count of 1 show that those sections were filled, not merely left out.
    void secretsAreRedactedEverywhere()
    {
        Fixture f;
        f.addCrash("leak ada@example.com");
        f.addPayload(R"({"note":"Authorization: Bearer abc.def"})");
        Log::app().error(QStringLiteral("mail to bob@example.com"));
        const QString runner = QStringLiteral("line 1\n\n token=supersecret\n");
        const auto path = Diagnostics::reportFile(
            QStringLiteral("user-1"), {}, Diagnostics::runnerAppendix(runner), f.sources);
        QVERIFY(path);
        QVERIFY(QFileInfo(*path).fileName().startsWith(u"pelorin-diagnostics-"));
        QFile file(*path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(*path).constData(), &info), 0);
        // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
        QCOMPARE(info.st_mode & 0777, 0600u);
        const QString text = QString::fromUtf8(file.readAll());
        for (const char *secret : { "ada@example.com", "abc.def", "bob@example.com", "supersecret" })
            QVERIFY2(!text.contains(QLatin1String(secret)), secret);
        QVERIFY(text.contains(QStringLiteral("User: user-1\n")));
        QVERIFY(text.contains(QStringLiteral("== Crash reports, newest first (1) ==\n\n-- ")));
        QVERIFY(text.contains(QStringLiteral("== Crash & hang reports (1) ==\n\n-- ")));
        QVERIFY(text.contains(QStringLiteral("[app] mail to [email]")));
        QVERIFY(
            text.endsWith(QStringLiteral("== Runner log (last 500 lines) ==\nline 1\n token=[redacted]\n")));
    }

    // Joining with two newlines puts a blank line between the numbers. Blanks are dropped before
    // counting, so 100 to 599 remain: 500 lines plus the heading make 501.
    void runnerAppendixKeepsTheLast500Lines()
    {
        QStringList lines;
        for (int i = 0; i < 600; ++i)
            lines.append(QString::number(i));
        const QString appendix = Diagnostics::runnerAppendix(lines.join(u"\n\n"));
        const QStringList kept = appendix.split(u'\n');
        QCOMPARE(kept.size(), 501);
        QCOMPARE(kept[1], QStringLiteral("100"));
        QCOMPARE(kept.last(), QStringLiteral("599"));
    }

    void privateFolderIsOnlyOurs()
    {
        const auto folder = Diagnostics::privateFolder();
        QVERIFY(folder);
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(*folder).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0700u);
    }

    // Neither part of the path exists, and reportFile must fail, not create it.
    void unwritableFolderIsAnError()
    {
        Fixture f;
        f.sources.folder = f.dir.filePath(QStringLiteral("missing/deeper"));
        QVERIFY(!Diagnostics::reportFile(std::nullopt, {}, QString(), f.sources));
    }
};

PELORIN_TEST(tst_Diagnostics)
#include "tst_Diagnostics.moc"
