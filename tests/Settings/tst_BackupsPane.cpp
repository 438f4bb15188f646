/*
 * Checks the backup settings from three sides: pure rules on paths and typed text, a model fed
 * with JSON directly, and the model or the whole pane talking to a fake runner over HTTP-style
 * routes. The server tests start the supervisor and make the runner ready first, then set the
 * routes, then load, act and wait for the outcome with the retrying Qt Test macros. They judge a
 * request by what the fake server recorded, often by its place in the list, so the order of
 * requests is part of what they check. Tests that need a model build their own fixture, so no
 * runner, clock or setting carries over between them.
 */
#include "PageWidths.h"
#include "Panes/IntField.h"
#include "Panes/PaneList.h"
#include "Panes/PaneState.h"
#include "Panes/RunnerPane.h"
#include "Settings/System/BackupsModel.h"
#include "Settings/System/BackupsPane.h"
#include "Settings/System/SysText.h"
#include "SettingsFixture.h"
#include "Shared/OutsideText.h"
#include "Shared/StandardizedPath.h"
#include "TestRegistry.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;

namespace {

// Mixes the forms a date can take: seconds as a number, ISO text, and milliseconds for
// lastBackupAt. The list is out of order and holds three copies without a date, so sorting and the
// order among undated ones both show. Several tests rely on these exact values, such as the count
// of 12, the weekly schedule and new.db as the newest.
const QByteArray backupsAnswer = R"({"backups":[
    {"filename":"undated-a.db"},
    {"filename":"old.db","createdAt":1700000000,"size":1500},
    {"filename":"new.db","createdAt":"2024-03-01T10:00:00Z","size":2048},
    {"filename":"undated-b.db","size":1},
    {"filename":"backup"}],
  "warnNoBackup":true,
  "settings":{"schedule":"weekly","retentionCount":12,"backupDir":"~/b","lastBackupAt":1700000000000}})";

// Keeps the list's order, so one comparison against plain strings checks both which copies are
// there and how they are sorted.
QStringList names(const QList<SysBackup> &backups)
{
    QStringList out;
    for (const auto &backup : backups)
        out.append(backup.filename.wire());
    return out;
}

// Both method and path have to match, because listing and making a backup share the path
// /api/backup and differ by GET and POST alone. The whole condition is worked out before the
// addition, so a match adds 1 and a miss adds 0.
int requestsTo(const Test::FakeServer &runner, const QByteArray &method, const QString &path)
{
    int n = 0;
    for (const auto &request : runner.requests())
        n += request.method == method && request.path == path;
    return n;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once per row, so the two names must stay in step.
class tst_BackupsPane : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void standardizedPathTable_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("tilde") << u"~"_s << u"/home/ada"_s;
        QTest::newRow("tilde slash") << u"~/"_s << u"/home/ada"_s;
        QTest::newRow("below home") << u"~/x//y/./"_s << u"/home/ada/x/y"_s;
        QTest::newRow("dot dot absolute") << u"/home/ada/../bob/x"_s << u"/home/bob/x"_s;
        QTest::newRow("dot dot above root") << u"/../../etc"_s << u"/etc"_s;
        // Without a leading slash there is no known parent to resolve against, so the dot dot
        // stays, while the absolute rows above have theirs folded away.
        QTest::newRow("relative keeps dot dot") << u"a/../b"_s << u"a/../b"_s;
        // A tilde counts as the home folder when it stands alone or is followed by a slash; "~bob"
        // is taken as an ordinary name.
        QTest::newRow("user tilde untouched") << u"~bob/x"_s << u"~bob/x"_s;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("root") << u"///"_s << u"/"_s;
    }
    void standardizedPathTable()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        // The home folder is given with a trailing slash on purpose: the expected results have
        // none, and "~/x" must not come out with a doubled one.
        QCOMPARE(standardizedPath(in, u"/home/ada/"_s), out);
    }

    void dirProblemTable_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("problem");
        // Shared by the rows outside the home folder. An empty folder has a message of its own,
        // and the home folder itself is accepted.
        const QString outside = u"The backup folder must be inside your home folder."_s;
        QTest::newRow("empty") << QString() << u"Choose a backup folder."_s;
        QTest::newRow("lone tilde") << u"~"_s << QString();
        QTest::newRow("tilde slash") << u"~/"_s << QString();
        QTest::newRow("below") << u"/home/ada/backups"_s << QString();
        // "/home/adam" begins with the letters of "/home/ada", so a bare prefix comparison would
        // let it through. The match has to end at a folder boundary.
        QTest::newRow("neighbour with the same prefix") << u"/home/adam"_s << outside;
        QTest::newRow("relative") << u"backups"_s << outside;
        // This one does begin with "/home/ada/", yet resolves to "/home/bob". The dot dot has to
        // be folded away before the comparison with home.
        QTest::newRow("escapes by dot dot") << u"/home/ada/../bob"_s << outside;
        QTest::newRow("elsewhere") << u"/tmp"_s << outside;
    }
    void dirProblemTable()
    {
        QFETCH(QString, dir);
        QFETCH(QString, problem);
        // No value means no problem. The table writes that as an empty string, which no real
        // message equals.
        QCOMPARE(BackupsModel::dirProblem(dir, u"/home/ada"_s).value_or(QString()), problem);
    }

    void restoreConfirmationTable_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("confirms");
        QTest::newRow("exact") << u"RESTORE"_s << true;
        QTest::newRow("blanks and tab") << u"  \tRESTORE\t "_s << true;
        // Spaces, tabs and the no-break space around the word are ignored, but the line break in
        // the next row is not. QString::trimmed() would drop the line break too, so it can't stand
        // in for this rule.
        QTest::newRow("no-break space") << u"\u00a0RESTORE"_s << true;
        QTest::newRow("line break") << u"RESTORE\n"_s << false;
        QTest::newRow("lower case") << u"restore"_s << false;
        QTest::newRow("full stop") << u"RESTORE."_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void restoreConfirmationTable()
    {
        QFETCH(QString, typed);
        QFETCH(bool, confirms);
        QCOMPARE(BackupsModel::confirms(typed), confirms);
    }

    void answerIsReadAndSortedNewestFirst()
    {
        Test::SettingsFixture f;
        BackupsModel model(*f.model);
        QVERIFY(model.apply(*JSONValue::parse(backupsAnswer)));
        // Dated copies come first, newest to oldest: 1700000000 falls in November 2023, before
        // March 2024. Undated ones follow in the order the answer gave them, which takes a stable
        // sort.
        QCOMPARE(names(model.backups()),
            QStringList({ u"new.db"_s, u"old.db"_s, u"undated-a.db"_s, u"undated-b.db"_s, u"backup"_s }));
        QCOMPARE(model.backups().at(0).size, 2048.0);
        // undated-b.db moved from fourth place in the answer to index 3 by way of the sort, and
        // its size of 1 must have stayed with it.
        QCOMPARE(model.backups().at(3).size, 1.0);
        QVERIFY(model.warnNoBackup());
        QCOMPARE(model.settings().schedule, u"weekly"_s);
        QCOMPARE(model.settings().retentionCount, 12);
        // Reading an answer sets the form and the saved copy alike, which is why a fresh load
        // counts as unedited.
        QCOMPARE(model.saved(), model.settings());
        // The answer gives 1700000000000, which is read as milliseconds and so matches 1700000000
        // seconds.
        QCOMPARE(model.lastBackupAt(), QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    }

    // An answer without its list or its settings object is unreadable and changes nothing: a
    // failure never shows as no copies and no schedule.
    void answerOfTheWrongShapeChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("a list") << QByteArray("[1,2]");
        QTest::newRow("no settings") << QByteArray(R"({"backups":[]})");
        QTest::newRow("settings as a list") << QByteArray(R"({"backups":[],"settings":[]})");
        QTest::newRow("no list") << QByteArray(R"({"settings":{"schedule":"daily"}})");
        QTest::newRow("list as an object") << QByteArray(R"({"backups":{},"settings":{}})");
        // Valid settings, so the rows that use them can fail on their list of backups alone.
        const QByteArray settings = R"("settings":{"schedule":"daily","retentionCount":3,"backupDir":"/b"})";
        QTest::newRow("wrong items") << QByteArray(R"({"backups":[1,"two",null],)" + settings + "}");
        QTest::newRow("a copy without a name") << QByteArray(R"({"backups":[{"size":1}],)" + settings + "}");
        QTest::newRow("a name of true") << QByteArray(R"({"backups":[{"filename":true}],)" + settings + "}");
    }
    void answerOfTheWrongShapeChangesNothing()
    {
        QFETCH(QByteArray, answer);
        Test::SettingsFixture f;
        BackupsModel model(*f.model);
        // A good answer goes in first. Its values are the ones that must survive the bad answer,
        // so a partial write before the failure would show in the checks below.
        QVERIFY(model.apply(*JSONValue::parse(backupsAnswer)));
        const PaneResult read = model.apply(*JSONValue::parse(answer));
        QVERIFY(!read);
        QCOMPARE(read.error().description(), RunnerError::unreadable().errorDescription().text());
        QCOMPARE(model.backups().size(), 5);
        QCOMPARE(model.settings().schedule, u"weekly"_s);
        QCOMPARE(model.saved().retentionCount, 12);
        QVERIFY(model.warnNoBackup());

        // In the pane: the first load fails as unreadable rather than showing a schedule.
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        // The route is set before the pane exists, because the pane loads by itself once shown and
        // the test never asks for it.
        f.runner.route("GET", u"/api/backup"_s, FakeResponse::json(answer));
        BackupsPane pane(*f.model);
        pane.show();
        QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::LoadFailed);
        QCOMPARE(pane.gate()->failureText()->text(), RunnerError::unreadable().errorDescription().text());
    }

    // A setting the runner leaves out, or one it gives as nothing readable, reads as a runner without a
    // schedule has it: off, 10 copies, no folder (not the "daily" the form starts from), and is saved so.
    void settingsLeftOutReadAsNoSchedule()
    {
        Test::SettingsFixture f;
        BackupsModel model(*f.model);
        // Checked before any answer is read, so that "disabled" below can be told apart from a
        // default that was never touched.
        QCOMPARE(model.settings().schedule, u"daily"_s);
        QVERIFY(model.apply(*JSONValue::parse(R"({"backups":[],"settings":{}})")));
        QCOMPARE(model.settings().schedule, u"disabled"_s);
        QCOMPARE(model.settings().retentionCount, 10);
        QCOMPARE(model.settings().backupDir, Outside());
        QVERIFY(!model.lastBackupAt());
        QVERIFY(!model.hasChanges());
        // A null reads like a missing key, setting by setting: the count of 4 beside the nulls is
        // still taken.
        QVERIFY(model.apply(*JSONValue::parse(
            R"({"backups":[],"settings":{"schedule":null,"retentionCount":4,"backupDir":null}})")));
        QCOMPARE(model.settings().schedule, u"disabled"_s);
        QCOMPARE(model.settings().retentionCount, 4);
        QCOMPARE(model.settings().backupDir, Outside());
        // A count that is no number reads as one left out.
        QVERIFY(model.apply(*JSONValue::parse(R"({"backups":[],"settings":{"retentionCount":"many"}})")));
        // The 4 from the answer before must not linger; an unreadable count goes back to 10 rather
        // than keeping the previous one.
        QCOMPARE(model.settings().retentionCount, 10);

        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("GET", u"/api/backup"_s,
            FakeResponse::json(R"({"backups":[],"settings":{"retentionCount":3,"backupDir":"~/b"}})"));
        f.runner.route("PUT", u"/api/backup/settings"_s, FakeResponse::json("{}"));
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().phase(), LoadState::loaded());
        QCOMPARE(model.settings().schedule, u"disabled"_s);
        // Works on a copy and hands the whole form back, so the schedule that was left out travels
        // along unchanged and can be checked in the request.
        auto edited = model.settings();
        edited.retentionCount = 5;
        model.setSettings(edited);
        model.saveSettings();
        QTRY_COMPARE(model.state().notice(), std::optional(u"Backup schedule saved."_s));
        // A save is followed by a reload, so the last request is the GET and the PUT is the one
        // before it. An extra request after saving would shift this index.
        const auto put = f.runner.requests().at(f.runner.requests().size() - 2);
        QCOMPARE(put.method, QByteArray("PUT"));
        const auto body = *JSONValue::parse(put.body);
        QCOMPARE(body["schedule"].string(), u"disabled"_s);
        QCOMPARE(body["retentionCount"].intValue(), 5);
    }

    // The runner's numbers, dates and flags read in the forms it writes them.
    void answerReadsAsTheRunnerWritesIt_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("size");
        QTest::addColumn<bool>("dated");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<bool>("warn");
        // Splices the arguments in as raw JSON, so a row decides the type as well as the value:
        // "7.9" becomes a number, while R"("7")" keeps its inner quotes and becomes text.
        const auto answer = [](const char *backup, const char *count, const char *warn) -> QByteArray {
            return QByteArray(R"({"backups":[)") + backup + R"(],"warnNoBackup":)" + warn
                + R"(,"settings":{"schedule":"daily","retentionCount":)" + count + R"(,"backupDir":"/b"}})";
        };
        // In the size column "-" stands for no size at all, which keeps a missing size distinct
        // from one of 0.
        QTest::newRow("size as text") << answer(R"({"filename":"a","size":"2048"})", "3", "false")
                                      << u"2048"_s << false << qint64(3) << false;
        QTest::newRow("a date that isn't one")
            << answer(R"({"filename":"a","createdAt":"soon"})", "3", "false") << u"-"_s << false << qint64(3)
            << false;
        QTest::newRow("a date in seconds as text")
            << answer(R"({"filename":"a","createdAt":"1700000000"})", "3", "false") << u"-"_s << true
            << qint64(3) << false;
        QTest::newRow("count as text")
            << answer(R"({"filename":"a"})", R"("7")", "false") << u"-"_s << false << qint64(7) << false;
        // The fraction is cut off, not rounded: 7.9 gives 7, where rounding would give 8.
        QTest::newRow("count of a fraction")
            << answer(R"({"filename":"a"})", "7.9", "false") << u"-"_s << false << qint64(7) << false;
        // Text counts as true whatever its case, but not just any text: "on" in the last row reads
        // as false.
        QTest::newRow("warning as text")
            << answer(R"({"filename":"a"})", "3", R"("YeS")") << u"-"_s << false << qint64(3) << true;
        QTest::newRow("warning as 1")
            << answer(R"({"filename":"a"})", "3", "1") << u"-"_s << false << qint64(3) << true;
        QTest::newRow("warning as other text")
            << answer(R"({"filename":"a"})", "3", R"("on")") << u"-"_s << false << qint64(3) << false;
    }
    void answerReadsAsTheRunnerWritesIt()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, size);
        QFETCH(bool, dated);
        QFETCH(qint64, count);
        QFETCH(bool, warn);
        Test::SettingsFixture f;
        BackupsModel model(*f.model);
        QVERIFY(model.apply(*JSONValue::parse(answer)));
        QCOMPARE(model.backups().size(), 1);
        const SysBackup &backup = model.backups().first();
        // QString::number writes a double with six significant digits, so 2048 comes out as
        // "2048". A size of a million or more in a new row would turn into exponent form.
        QCOMPARE(backup.size ? QString::number(*backup.size) : u"-"_s, size);
        QCOMPARE(backup.createdAt.has_value(), dated);
        QCOMPARE(model.settings().retentionCount, count);
        QCOMPARE(model.warnNoBackup(), warn);
    }

    void fileTextSaturatesAndNamesJoinAsOneSegment()
    {
        // An unknown size shows as a dash instead of a number, and the file name is wrapped in
        // isolating marks so that its own text direction can't reorder the rest of the line.
        QCOMPARE(SysText::backupFileText(Outside(u"a.db"_s), std::nullopt),
            OutsideText::isolated(u"a.db") + u" · —"_s);
        // 1e30 is far beyond what a 64-bit integer holds, about 9.2e18, so the size has to be
        // formatted without a conversion to one. The units stop at EB.
        QVERIFY(SysText::backupFileText(Outside(u"a.db"_s), 1e30).text().contains(u"EB"_s));
        Test::SettingsFixture f;
        BackupsModel model(*f.model);
        QVERIFY(model.apply(*JSONValue::parse(
            R"({"backups":[],"settings":{"schedule":"daily","retentionCount":3,"backupDir":"/b"}})")));
        QCOMPARE(model.backupPath(SysBackup { Outside(u"x.db"_s), {}, {} }), u"/b/x.db"_s);
        // A name has to be a single path segment. Joined to "/b", "../x.db" would point to
        // "/x.db", outside the backup folder, so no path is given.
        QVERIFY(!model.backupPath(SysBackup { Outside(u"../x.db"_s), {}, {} }));
        QVERIFY(!model.backupPath(SysBackup { Outside(u".."_s), {}, {} }));
    }

    // Back up, then the reload fails: the banner shows the reload's error and no backup notice.
    void backUpNowReloadsAndReportsTheCopy()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("GET", u"/api/backup"_s, FakeResponse::json(backupsAnswer));
        f.runner.route("POST", u"/api/backup"_s,
            FakeResponse::json(R"({"backup":{"filename":"fresh.db","size":1500000}})"));
        BackupsModel model(*f.model);
        QCoro::waitFor(model.load());
        QCOMPARE(model.state().phase(), LoadState::loaded());

        model.backUpNow();
        // The busy mark is set before the call returns. Without that, the wait on the next line
        // could pass before the backup had begun.
        QVERIFY(model.state().isBusy(u"backup"_s));
        QTRY_VERIFY(!model.state().isBusy(u"backup"_s));
        // Sizes use decimal units: 1500000 bytes is 1.5 MB. The two escapes are the isolating
        // marks around the file name.
        QCOMPARE(model.state().notice(), std::optional(u"Backed up \u2068fresh.db\u2069 (1.5 MB)."_s));
        // One GET from the load above and one from the reload after the backup. The reload comes
        // last, which puts the POST second from the end in the next check.
        QCOMPARE(requestsTo(f.runner, "GET", u"/api/backup"_s), 2);
        QCOMPARE(f.runner.requests().at(f.runner.requests().size() - 2).body, QByteArray("{}"));

        f.runner.route("GET", u"/api/backup"_s, FakeResponse::json(R"({"error":"Database is locked"})", 500));
        // The first notice has to be gone before the second backup, or the final check for no
        // notice would be looking at the old one.
        f.clock.advance(5000); // the notice goes
        QTRY_VERIFY(!model.state().notice());
        model.backUpNow();
        QTRY_VERIFY(!model.state().isBusy(u"backup"_s));
        // The POST still succeeds here; the message is the error text from the body of the failed
        // reload.
        QCOMPARE(model.state().error(), std::optional(u"Database is locked"_s));
        QVERIFY(!model.state().notice());
    }

    // The body carries the standardised folder; a failed save keeps the edits as unsaved.
    void saveSendsTheFormAndKeepsEditsOnFailure()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("GET", u"/api/backup"_s, FakeResponse::json(backupsAnswer));
        f.runner.route("PUT", u"/api/backup/settings"_s, FakeResponse::json("{}"));
        BackupsModel model(*f.model);
        QCoro::waitFor(model.load());
        auto edited = model.settings();
        edited.backupDir = Outside(u"~/x/./y/"_s);
        edited.retentionCount = 3;
        model.setSettings(edited);
        QVERIFY(model.hasChanges());
        model.saveSettings();
        QTRY_COMPARE(model.state().notice(), std::optional(u"Backup schedule saved."_s));
        const auto put = f.runner.requests().at(f.runner.requests().size() - 2);
        QCOMPARE(put.method, QByteArray("PUT"));
        const auto body = *JSONValue::parse(put.body);
        // The model works with the real home folder, unlike the tables above with their fixed one,
        // so the expected path is built from QDir::homePath().
        QCOMPARE(body["backupDir"].string(), QDir::homePath() + u"/x/y"_s);
        QCOMPARE(body["retentionCount"].intValue(), 3);
        QCOMPARE(body["schedule"].string(), u"weekly"_s);
        QVERIFY(!model.hasChanges()); // the reload replaced both copies

        f.runner.route("PUT", u"/api/backup/settings"_s, FakeResponse::json(R"({"error":"Disk full"})", 500));
        // The reload brought back the fixture's "~/b" and 12, so the edits have to be set again
        // for the form to differ before the failing save.
        model.setSettings(edited);
        model.saveSettings();
        QTRY_VERIFY(!model.state().isBusy(u"settings"_s));
        QCOMPARE(model.state().error(), std::optional(u"Disk full"_s));
        QVERIFY(model.hasChanges());

        auto outside = edited;
        outside.backupDir = Outside(u"/tmp"_s);
        model.setSettings(outside);
        // Counted before the refused save, so that the earlier requests of this test don't matter.
        const int before = int(f.runner.requests().size());
        model.saveSettings(); // refused locally
        QCOMPARE(int(f.runner.requests().size()), before);
    }

    // A megabyte folder and a 300-character file name from the runner: the folder field holds the
    // folder's start, the pane stays inside its window, and a save sends the folder whole.
    void longFolderAndNameShowTheirStart()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        // Two characters plus 1 << 20, which is 1048576 letters: far more than a text field or
        // tooltip should be given.
        const QString dir = u"~/"_s + QString(1 << 20, u'd');
        const QString name = QString(300, u'n') + u".db"_s;
        f.runner.route("GET", u"/api/backup"_s,
            FakeResponse::json(
                *JSONValue::object({ { u"backups"_s,
                                         JSONValue::array({ JSONValue::object({ { u"filename"_s, name },
                                             { u"createdAt"_s, 1700000000 }, { u"size"_s, 10 } }) }) },
                                       { u"settings"_s,
                                           JSONValue::object({ { u"schedule"_s, u"daily"_s },
                                               { u"retentionCount"_s, 3 }, { u"backupDir"_s, dir } }) } })
                     .serialize()));
        f.runner.route("PUT", u"/api/backup/settings"_s, FakeResponse::json("{}"));
        BackupsPane pane(*f.model);
        pane.resize(1280, 820);
        pane.show();
        QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QLineEdit *folder = pane.folderField();
        QVERIFY(folder->text().startsWith(u"~/ddd"_s));
        // The shown text may run one character past the row limit, and the tooltip below has a
        // margin of 100 over its own limit.
        QVERIFY2(folder->text().size() <= OutsideText::rowLimit + 1,
            qPrintable(QString::number(folder->text().size())));
        QVERIFY2(folder->toolTip().size() <= OutsideText::toolTipLimit + 100,
            qPrintable(QString::number(folder->toolTip().size())));
        QCOMPARE(pane.list()->rows().size(), 1);
        // value(0) gives an empty line if the row has none, so the check fails cleanly instead of
        // reading past the end.
        QVERIFY(pane.list()->rows().first().lines.value(0).text().contains(name.left(100)));
        const QString wide = Test::tooWideAtEitherSize(pane);
        QVERIFY2(wide.isEmpty(), qPrintable(wide));

        auto edited = pane.model().settings();
        edited.retentionCount = 4;
        // The form is changed through the model, not the field, since the field holds just the
        // start of the folder. The count goes from 3 to 4 so there is an edit to save.
        pane.model().setSettings(edited);
        pane.model().saveSettings();
        QTRY_COMPARE(requestsTo(f.runner, "PUT", u"/api/backup/settings"_s), 1);
        for (const auto &request : f.runner.requests()) {
            if (request.method == "PUT")
                QCOMPARE(JSONValue::parse(request.body).value_or(JSONValue())["backupDir"].string(),
                    QDir::homePath() + dir.mid(1));
        }
    }

    // A count the runner holds outside the form's range shows as it is and is no edit: nothing
    // asks to discard it, and Save stays off until the user steps it into the range.
    void aCountOutsideTheRangeIsShownAndNoEdit()
    {
        // One count on each side of the range, which is 1 to 100. Each pass has its own fixture
        // and pane.
        for (const int count : { 0, 500 }) {
            Test::SettingsFixture f;
            QCoro::waitFor(f.supervisor().start());
            QVERIFY(f.makeReady());
            f.runner.route("GET", u"/api/backup"_s,
                FakeResponse::json(R"({"backups":[],"settings":{"schedule":"daily","retentionCount":)"
                    + QByteArray::number(count) + R"(,"backupDir":"~/b"}})"));
            BackupsPane pane(*f.model);
            pane.resize(1280, 820);
            pane.show();
            QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::Content);
            QSpinBox *keep = pane.findChild<IntField *>()->spinBox();
            QCOMPARE(keep->value(), count);
            QVERIFY(!pane.model().hasChanges());
            QVERIFY(!pane.gate()->isEdited());
            QVERIFY(!pane.saveButton()->isEnabled());

            // A single step goes to the nearest end of the range, not to the next number: 500
            // becomes 100 rather than 499, and 0 becomes 1.
            QTest::keyClick(keep, count > 100 ? Qt::Key_Down : Qt::Key_Up);
            QCOMPARE(keep->value(), count > 100 ? 100 : 1);
            // The step reaches the model at once, and the pane's edited state and the Save button
            // follow from it.
            QCOMPARE(pane.model().settings().retentionCount, count > 100 ? 100 : 1);
            QVERIFY(pane.gate()->isEdited());
            QVERIFY(pane.saveButton()->isEnabled());
        }
    }

    // The view: the typed confirmation gates Restore; a restore offers the restart.
    void viewRestoresAfterTypedConfirmation()
    {
        Test::SettingsFixture f;
        QCoro::waitFor(f.supervisor().start());
        QVERIFY(f.makeReady());
        f.runner.route("GET", u"/api/backup"_s, FakeResponse::json(backupsAnswer));
        f.runner.route("POST", u"/api/backup/restore"_s, FakeResponse::json("{}"));
        BackupsPane pane(*f.model);
        pane.resize(720, 900);
        pane.show();
        QTRY_COMPARE(pane.gate()->presentation(), RunnerPaneModel::Presentation::Content);
        QVERIFY(!pane.saveButton()->isEnabled());
        QVERIFY(!pane.problemLabel()->isVisible());
        QVERIFY(!pane.restartButton()->isVisible());
        // The last backup's date and size read on one line.
        auto *last = pane.findChild<QLabel *>(u"lastBackup"_s);
        QTRY_VERIFY(last && last->isVisible() && !last->text().isEmpty());
        // Less than twice the line spacing means the text did not wrap, at a window only 720 wide.
        QVERIFY2(last->height() < last->fontMetrics().lineSpacing() * 2, qPrintable(last->text()));
        Test::saveShotBothSchemes(pane, u"backups-pane"_s);

        PaneList *list = pane.list();
        QCOMPARE(list->rows().size(), 5);
        QCOMPARE(list->rows().first().action, u"Restore…"_s);
        QVERIFY(!list->secondaryRect(0).intersects(list->actionRect(0)));
        // The click goes to the viewport, where the row's rectangles are measured. Row 0 is the
        // newest copy, which the request's file name confirms further down.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->actionRect(0).center());
        QDialog *sheet = pane.restoreSheet();
        QVERIFY(sheet);
        auto *field = sheet->findChild<QLineEdit *>(u"confirm"_s);
        auto *confirm = sheet->findChild<QPushButton *>(u"confirmRestore"_s);
        QVERIFY(!confirm->isEnabled());
        // The button follows the same rule as the confirmation table above: lower case is refused,
        // blanks and a tab around the word are accepted.
        field->setText(u"restore"_s);
        QVERIFY(!confirm->isEnabled());
        field->setText(u" RESTORE\t"_s);
        QVERIFY(confirm->isEnabled());
        Test::saveShotBothSchemes(*sheet, u"backups-restore-sheet"_s);
        confirm->click();
        QTRY_VERIFY(pane.model().restoredNeedsRestart());
        QCOMPARE(pane.model().state().notice(), std::optional(u"Database restored."_s));
        // Taken as the last request, whereas the saves above look one before it because a reload
        // follows them.
        const auto restore = f.runner.requests().last();
        QCOMPARE(JSONValue::parse(restore.body).value()["filename"].string(), u"new.db"_s);
        QTRY_VERIFY(pane.restartButton()->isVisible());

        // Another Restore… starts from an empty field.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->actionRect(0).center());
        QVERIFY(pane.restoreSheet()->findChild<QLineEdit *>(u"confirm"_s)->text().isEmpty());
        pane.restoreSheet()->reject();

        // An outside folder shows its problem while the form differs.
        auto edited = pane.model().settings();
        edited.backupDir = Outside(u"/tmp"_s);
        pane.model().setSettings(edited);
        QVERIFY(pane.problemLabel()->isVisible());
        QVERIFY(!pane.saveButton()->isEnabled());
        // Setting the form back to the saved values removes the difference, and the problem goes
        // with it although nothing was saved.
        pane.model().setSettings(pane.model().saved());
        QVERIFY(!pane.problemLabel()->isVisible());
    }
};

// The class uses Q_OBJECT inside a .cpp, so the generated moc file has to be included here, after
// the class is complete.
PELORIN_TEST(tst_BackupsPane)
#include "tst_BackupsPane.moc"
