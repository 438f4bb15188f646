/*
 * Checks where a save puts a workflow, when it refuses, and what it reports about the runner. The
 * helpers write and read raw files in the library folder, so a test can act as another program
 * between the moment a workflow is opened and the moment it is saved. A save chooses its file,
 * compares the stamp from the time of opening, writes, and then sends the document to the runner
 * to record a version. The tests hold, close or answer that last step to look at the states in
 * between.
 */
#include "JsonFixture.h"
#include "LibraryFolder.h"
#include "RunnerFixture.h"
#include "TestRegistry.h"
#include "Workflows/WFFiles.h"
#include "Workflows/WorkflowJSON.h"
#include "Workflows/WorkflowLibrary.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <limits>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Pelorin;
using Pelorin::Test::Files;
using Test::FakeResponse;
using Stamp = WorkflowLibrary::FileStamp;
using Origin = WorkflowLibrary::SaveOrigin;
using Kind = WorkflowLibrary::SaveError::Kind;

namespace {

using Test::json;

QString libraryPath(const QString &name)
{
    return QDir(WorkflowLibrary::folder()).filePath(name);
}

// Writes in place: an existing file is cut to nothing and filled again under the same name. The
// test of files edited in place needs this, since a write through a new file and a rename would
// renew the folder's time.
void put(const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(WorkflowLibrary::folder());
    QFile file(libraryPath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(name));
}

// A file that can't be opened gives empty bytes, so a missing file and an empty one look the same.
// Tests that care about the difference check the folder listing or the save's result.
QByteArray contents(const QString &name)
{
    QFile file(libraryPath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds the document as text, with id and name put in unescaped, so neither may hold a quote or a
// backslash. The one step matters: a workflow without steps is not sent to the runner.
QByteArray workflow(const QByteArray &id, const QByteArray &name = "Flow")
{
    return "{\"id\":\"" + id + "\",\"name\":\"" + name + "\",\"version\":1,\"steps\":[{\"type\":\"wait\"}]}";
}

} // namespace

class tst_WorkflowLibrarySave : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writeNamesNewFilesWithoutTakingOthers_data();
    void writeNamesNewFilesWithoutTakingOthers();
    void writeRefusesWhatItCannotWriteWholly();
    void conflicts_data();
    void conflicts();
    void listedLibraryChecksTheFileItListed_data();
    void listedLibraryChecksTheFileItListed();
    void aFileThatArrivedSinceTheLoadHoldsItsId_data();
    void aFileThatArrivedSinceTheLoadHoldsItsId();
    void savesOfOneNewIdStartedTogetherWriteOneFile_data();
    void savesOfOneNewIdStartedTogetherWriteOneFile();
    void savesFileAndRecordsVersion();
    void savesWithoutRunner();
    void aVersionReplyOfTheWrongShapeIsSaid_data();
    void aVersionReplyOfTheWrongShapeIsSaid();
    void stampIsOfTheBytesWritten();
};

#ifndef Q_MOC_RUN // moc cannot lex some of the raw strings below
void tst_WorkflowLibrarySave::writeNamesNewFilesWithoutTakingOthers_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QString>("expected");
    // The name used when abc.json can't be taken. It is asked of libraryFileName and not spelled
    // out, so these rows check when that name is used, not how it is formed.
    const QString abc = WFFiles::libraryFileName("abc", true) + ".json";
    QTest::newRow("new id") << Files {} << QByteArray("abc") << "abc.json";
    // The file that holds the id is kept whatever it is called, so no abc.json appears beside it.
    QTest::newRow("existing keeps its odd name")
        << Files { { "Mine.JSON", workflow("abc") } } << QByteArray("abc") << "Mine.JSON";
    QTest::newRow("name differs in case only")
        << Files { { "ABC.json", workflow("ABC") } } << QByteArray("abc") << abc;
    // The file is no workflow, yet its name is taken. It must stay as it is, so the new document
    // goes elsewhere.
    QTest::newRow("a file the library skips")
        << Files { { "abc.json", "not json" } } << QByteArray("abc") << abc;
    // Both the plain and the longer name are taken, each by a file whose name differs only in
    // case. On a file system that ignores case they would be the same files, so a counter is
    // added, starting at 2.
    QTest::newRow("disambiguated taken too")
        << Files { { "ABC.json", workflow("ABC") }, { abc.toUpper(), workflow("other") } }
        << QByteArray("abc") << WFFiles::libraryFileName("abc", true) + "_2.json";
    // An id with a character unfit for a file name gets a suffix even in an empty folder, where
    // nothing is in its way.
    QTest::newRow("unsafe id") << Files {} << QByteArray("a b") << "a_b_c8687a08.json";
}

void tst_WorkflowLibrarySave::writeNamesNewFilesWithoutTakingOthers()
{
    QFETCH(Files, files);
    QFETCH(QByteArray, id);
    QFETCH(QString, expected);
    Test::RunnerFixture runner;
    QVERIFY(runner.start());
    for (const auto &[name, bytes] : files)
        put(name, bytes);
    const JSONValue document = json(workflow(id, "New"));
    const auto url = WorkflowLibrary::write(document);
    QVERIFY2(url, url ? "" : qPrintable(url.error())); // the text is built even on success
    QCOMPARE(url->toLocalFile(), libraryPath(expected));
    QCOMPARE(JSONValue::parse(contents(expected)), document);
    // The files around the written one must be the same byte for byte. The expected file is left
    // out, as it may have held the older text.
    for (const auto &[name, bytes] : files) {
        if (name != expected)
            QCOMPARE(contents(name), bytes);
    }
}

void tst_WorkflowLibrarySave::writeRefusesWhatItCannotWriteWholly()
{
    Test::RunnerFixture runner;
    QVERIFY(runner.start());
    put("abc.json", workflow("abc"));
    // JSON has no way to write infinity, so this document can't be turned into text. The refusal
    // has to come before the old file is touched: abc.json must still hold its former bytes
    // afterwards.
    JSONValue broken = wfSetting(
        json(workflow("abc")), "version", JSONValue::number(std::numeric_limits<double>::infinity()));
    QVERIFY(!WorkflowLibrary::write(broken));
    QCOMPARE(contents("abc.json"), workflow("abc"));

    // The library folder is a file: nothing can be written.
    QVERIFY(QDir(WorkflowLibrary::folder()).removeRecursively());
    QFile blocker(WorkflowLibrary::folder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(!WorkflowLibrary::write(json(workflow("abc"))));
}

void tst_WorkflowLibrarySave::conflicts_data()
{
    // An origin tells what the editor had open: an id and the stamp of its file, either of which
    // may be missing. No origin at all means a save that isn't tied to an opened workflow, such as
    // an import, and such a save may write to an id already in use.
    QTest::addColumn<bool>("hasOrigin");
    QTest::addColumn<QString>("originId");
    QTest::addColumn<bool>("originStamped"); // stamp of abc.json as first written
    QTest::addColumn<QString>("onDisk"); // "same", "changed", "gone", "renamed"
    QTest::addColumn<bool>("force");
    QTest::addColumn<QByteArray>("savedId");
    QTest::addColumn<int>("expected"); // -1: saved, else the conflict kind
    QTest::addColumn<QString>("conflictText");
    const int saved = -1;
    const int changed = int(Kind::ChangedOnDisk);
    const int inUse = int(Kind::IdInUse);
    QTest::newRow("no origin, id taken")
        << false << "" << false << "same" << false << QByteArray("reg") << saved << "";
    QTest::newRow("forced, changed") << true << "abc" << true << "changed" << true << QByteArray("abc")
                                     << saved << "";
    QTest::newRow("same stamp") << true << "abc" << true << "same" << false << QByteArray("abc") << saved
                                << "";
    // The file is looked up by the id it holds and not by its old name, and equal content counts
    // as unchanged, so moving it is no conflict.
    QTest::newRow("renamed, same content")
        << true << "abc" << true << "renamed" << false << QByteArray("abc") << saved << "";
    QTest::newRow("changed") << true << "abc" << true << "changed" << false << QByteArray("abc") << changed
                             << "This workflow changed on disk since you opened it.";
    // The origin has the id but no stamp, so there was no file when the workflow was opened. One
    // that exists now came from elsewhere and must not be overwritten.
    QTest::newRow("appeared") << true << "abc" << false << "same" << false << QByteArray("abc") << changed
                              << "";
    QTest::newRow("gone") << true << "abc" << true << "gone" << false << QByteArray("abc") << changed << "";
    QTest::newRow("unstamped, none on disk")
        << true << "new" << false << "same" << false << QByteArray("new") << saved << "";
    QTest::newRow("registry id")
        << true << "other" << false << "same" << false << QByteArray("reg") << inUse
        << "The id \u201c\u2068reg\u2069\u201d already belongs to \u201c\u2068Registry flow\u2069\u201d.";
    // The id is held by a file on disk that the library's list doesn't have, so the list alone
    // can't rule an id free. The text repeats the id where the row above gives a name.
    QTest::newRow("file id, not listed")
        << true << "" << false << "same" << false << QByteArray("abc") << inUse
        << "The id \u201c\u2068abc\u2069\u201d already belongs to \u201c\u2068abc\u2069\u201d.";
    QTest::newRow("case differs") << false << "" << false << "same" << false << QByteArray("ABC") << saved
                                  << "";
}

void tst_WorkflowLibrarySave::conflicts()
{
    QFETCH(bool, hasOrigin);
    QFETCH(QString, originId);
    QFETCH(bool, originStamped);
    QFETCH(QString, onDisk);
    QFETCH(bool, force);
    QFETCH(QByteArray, savedId);
    QFETCH(int, expected);
    QFETCH(QString, conflictText);
    Test::RunnerFixture runner;
    QVERIFY(runner.start());
    runner.server.routePrefix("PUT", "/api/workflows/", FakeResponse::json("{\"version\":2}"));
    put("abc.json", workflow("abc", "Opened"));
    // The stamp is taken before the file is changed, removed or renamed below, so it stands for
    // the state the editor opened. Its hash is a SHA-256 in hex: 32 bytes make 64 characters.
    const std::optional<Stamp> opened = WorkflowLibrary::stamp(QUrl::fromLocalFile(libraryPath("abc.json")));
    QVERIFY(opened && opened->hash.size() == 64);
    if (onDisk == "changed")
        put("abc.json", workflow("abc", "Changed elsewhere"));
    else if (onDisk == "gone")
        QVERIFY(QFile::remove(libraryPath("abc.json")));
    else if (onDisk == "renamed")
        QVERIFY(QFile::rename(libraryPath("abc.json"), libraryPath("renamed.json")));
    const QByteArray before = contents("abc.json");

    WorkflowLibrary library;
    // Only the registry workflow is listed. abc.json is on disk but not in the list, so the save
    // has to look in the folder to find it.
    library.setItems({ WorkflowItem::fromRegistry(WFDefinition {
        Outside(QStringLiteral("reg")), Outside(QStringLiteral("Registry flow")), std::nullopt }) });
    std::optional<Origin> origin;
    if (hasOrigin)
        origin = Origin { originId.isEmpty() ? std::nullopt : std::optional(originId),
            originStamped ? opened : std::nullopt };
    const auto result = QCoro::waitFor(
        library.save(json(workflow(savedId, "Saved")), std::nullopt, origin, force, runner.link()));
    if (expected == -1) {
        QVERIFY2(result, qPrintable(result ? QString() : result.error().errorDescription()));
        QCOMPARE(result->version, 2);
        QVERIFY(result->stamp && result->stamp->url == result->url);
        QFile written(result->url.toLocalFile());
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE((*JSONValue::parse(written.readAll()))["name"].string(), "Saved");
        return;
    }
    QVERIFY(!result);
    QCOMPARE(int(result.error().kind), expected);
    if (!conflictText.isEmpty())
        QCOMPARE(result.error().errorDescription(), conflictText);
    // The conflict carries the document now on disk, so the caller can show or compare it. When
    // the file is gone there is none, and current is empty.
    if (onDisk == "changed")
        QCOMPARE(result.error().current, json(workflow("abc", "Changed elsewhere")));
    if (onDisk == "gone")
        QVERIFY(!result.error().current);
    QCOMPARE(contents("abc.json"), before); // nothing written
    QCOMPARE(library.items().size(), 1);
    // A refused save must not reach the runner either, or the runner would record a version that
    // no library file holds.
    QCOMPARE(runner.server.requestCount(), 0);
}

// A loaded library finds a workflow's file from its list, not by reading the folder again; the
// folder still decides when the listed file no longer holds the workflow.
void tst_WorkflowLibrarySave::listedLibraryChecksTheFileItListed_data()
{
    QTest::addColumn<QString>("onDisk"); // since the load: "same", "changed", "gone", "renamed", "id changed"
    QTest::addColumn<QByteArray>("savedId");
    QTest::addColumn<QString>("writtenTo"); // empty: refused as changed on disk
    QTest::newRow("same") << "same" << QByteArray("abc") << "abc.json";
    QTest::newRow("changed") << "changed" << QByteArray("abc") << "";
    QTest::newRow("gone") << "gone" << QByteArray("abc") << "";
    QTest::newRow("renamed, same content") << "renamed" << QByteArray("abc") << "renamed.json";
    // The listed file still exists but holds xyz, so abc is nowhere in the folder. The outcome is
    // the same as for a file that is gone.
    QTest::newRow("listed file took another id") << "id changed" << QByteArray("abc") << "";
    QTest::newRow("new workflow") << "same" << QByteArray("fresh") << "fresh.json";
}

void tst_WorkflowLibrarySave::listedLibraryChecksTheFileItListed()
{
    QFETCH(QString, onDisk);
    QFETCH(QByteArray, savedId);
    QFETCH(QString, writtenTo);
    Test::RunnerFixture runner;
    QVERIFY(runner.start());
    runner.server.routePrefix("PUT", "/api/workflows/", FakeResponse::json("{\"version\":2}"));
    put("abc.json", workflow("abc", "Opened"));
    put("other.json", workflow("other"));
    WorkflowLibrary library;
    QCoro::waitFor(library.load(runner.link()));
    QVERIFY(library.item("abc") && library.item("abc")->fileURL);
    const std::optional<Stamp> opened = library.stampOf("abc");
    // The stamp the library kept from its load equals one taken from the disk now, so an editor
    // can open from the list.
    QCOMPARE(opened, WorkflowLibrary::stamp(QString("abc")));
    QVERIFY(!library.stampOf("fresh"));
    if (onDisk == "changed")
        put("abc.json", workflow("abc", "Changed elsewhere"));
    else if (onDisk == "gone")
        QVERIFY(QFile::remove(libraryPath("abc.json")));
    else if (onDisk == "renamed")
        QVERIFY(QFile::rename(libraryPath("abc.json"), libraryPath("renamed.json")));
    else if (onDisk == "id changed")
        put("abc.json", workflow("xyz", "Opened"));
    // The new workflow comes with an empty origin, as from an editor that has opened nothing: no
    // id and no stamp.
    const Origin origin = savedId == "abc" ? Origin { QString("abc"), opened } : Origin {};
    const auto result = QCoro::waitFor(
        library.save(json(workflow(savedId, "Saved")), std::nullopt, origin, false, runner.link()));
    if (writtenTo.isEmpty()) {
        QVERIFY(!result);
        QCOMPARE(result.error().kind, Kind::ChangedOnDisk);
        return;
    }
    QVERIFY2(result, qPrintable(result ? QString() : result.error().errorDescription()));
    QCOMPARE(result->url.toLocalFile(), libraryPath(writtenTo));
    QCOMPARE((*JSONValue::parse(contents(writtenTo)))["name"].string(), "Saved");
    QCOMPARE(contents("other.json"), workflow("other"));
}

// The listing is a hint: a file that arrived since the load (another program, a pull), or one
// edited in place to hold the id (which leaves the folder's time as it was), is found before a
// save chooses a new file, so the library never holds two files with one id.
void tst_WorkflowLibrarySave::aFileThatArrivedSinceTheLoadHoldsItsId_data()
{
    QTest::addColumn<bool>("fromEditor"); // a new workflow of the editor, else an import (no origin)
    QTest::addColumn<bool>("inPlace"); // an existing file was edited to hold the id, else a new one
    QTest::newRow("arrived: the editor's new workflow is refused, the id is in use") << true << false;
    QTest::newRow("arrived: an import writes into the file that holds the id") << false << false;
    QTest::newRow("edited in place: the editor's new workflow is refused") << true << true;
    QTest::newRow("edited in place: an import writes into that file") << false << true;
}

void tst_WorkflowLibrarySave::aFileThatArrivedSinceTheLoadHoldsItsId()
{
    QFETCH(bool, fromEditor);
    QFETCH(bool, inPlace);
    Test::RunnerFixture runner;
    QVERIFY(runner.start());
    runner.server.routePrefix("PUT", "/api/workflows/", FakeResponse::json("{\"version\":2}"));
    put("other.json", workflow("other"));
    if (inPlace)
        put("later.json", workflow("before"));
    // The folder last changed long ago, as in a library at rest.
    const timespec past[2] = { { 1'000'000'000, 0 }, { 1'000'000'000, 0 } };
    // Both times of the folder are set to one thousand million seconds after the epoch. This has
    // to follow the puts above, since making a file renews the folder's time, and to precede the
    // load, which should see the old time.
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(WorkflowLibrary::folder()).constData(), past, 0), 0);
    WorkflowLibrary library;
    QCoro::waitFor(library.load(runner.link()));
    QVERIFY(!library.item("fresh"));
    const QString holder = inPlace ? "later.json" : "arrived.json";
    put(holder, workflow("fresh", "Elsewhere"));
    // Confirms that the edit in place left the folder's time alone. A save that trusted an
    // unchanged time would miss the new id, so this row forces it to look into the files
    // themselves.
    if (inPlace)
        QCOMPARE(QFileInfo(WorkflowLibrary::folder()).lastModified().toSecsSinceEpoch(), 1'000'000'000);
    const std::optional<Origin> origin = fromEditor ? std::optional(Origin {}) : std::nullopt;
    const auto result = QCoro::waitFor(
        library.save(json(workflow("fresh", "Saved")), std::nullopt, origin, false, runner.link()));
    // In all four rows the folder ends with the same two files. A fresh.json here would mean that
    // two files hold one id. The listing is sorted by name, and both holders come before
    // other.json.
    QCOMPARE(QDir(WorkflowLibrary::folder()).entryList(QDir::Files), (QStringList { holder, "other.json" }));
    if (fromEditor) {
        QVERIFY(!result);
        QCOMPARE(result.error().kind, Kind::IdInUse);
        QCOMPARE(contents(holder), workflow("fresh", "Elsewhere"));
        return;
    }
    QVERIFY2(result, qPrintable(result ? QString() : result.error().errorDescription()));
    QCOMPARE(result->url.toLocalFile(), libraryPath(holder));
    QCOMPARE((*JSONValue::parse(contents(holder)))["name"].string(), "Saved");
}

// Two saves of one new id started together, from one library or two: the second chooses its file
// after the first wrote its own, while the runner still records the first's version, and writes
// into it.
void tst_WorkflowLibrarySave::savesOfOneNewIdStartedTogetherWriteOneFile_data()
{
    QTest::addColumn<bool>("twoLibraries");
    QTest::newRow("one library") << false;
    QTest::newRow("two libraries") << true;
}

void tst_WorkflowLibrarySave::savesOfOneNewIdStartedTogetherWriteOneFile()
{
    QFETCH(bool, twoLibraries);
    Test::RunnerFixture runner;
    QVERIFY(runner.start());
    // The replies are held back, so both saves stay open after their files are written. That gives
    // the test a moment to look at the folder while neither save has ended.
    runner.server.routePrefix("PUT", "/api/workflows/", FakeResponse::held());
    put("other.json", workflow("other"));
    WorkflowLibrary library;
    WorkflowLibrary other;
    QCoro::waitFor(library.load(runner.link()));
    QCoro::waitFor(other.load(runner.link()));
    auto first
        = library.save(json(workflow("twin", "First")), std::nullopt, std::nullopt, false, runner.link());
    auto second
        = (twoLibraries ? other : library)
              .save(json(workflow("twin", "Second")), std::nullopt, std::nullopt, false, runner.link());
    // A save sends to the runner after it has written its file. Two held requests therefore mean
    // that both files have been chosen and written, and the folder must already show a single
    // twin.json.
    QTRY_COMPARE(runner.server.heldCount(), 2);
    QCOMPARE(
        QDir(WorkflowLibrary::folder()).entryList(QDir::Files), (QStringList { "other.json", "twin.json" }));
    for (int i = 0; i < 2; ++i)
        QVERIFY(runner.server.release(i, FakeResponse::json("{\"version\":2}")));
    const auto firstSaved = QCoro::waitFor(std::move(first));
    const auto secondSaved = QCoro::waitFor(std::move(second));
    QVERIFY(firstSaved && secondSaved);
    QCOMPARE(firstSaved->url.toLocalFile(), libraryPath("twin.json"));
    QCOMPARE(secondSaved->url, firstSaved->url);
    QCOMPARE(
        QDir(WorkflowLibrary::folder()).entryList(QDir::Files), (QStringList { "other.json", "twin.json" }));
    // Neither save has an origin, so there is no conflict to report, and the text of the later one
    // stays.
    QCOMPARE((*JSONValue::parse(contents("twin.json")))["name"].string(), "Second");
}

void tst_WorkflowLibrarySave::savesFileAndRecordsVersion()
{
    Test::RunnerFixture runner;
    QVERIFY(runner.start());
    runner.server.route("PUT", "/api/workflows/abc", FakeResponse::json("{\"version\":7}"));
    put("Odd name.json", workflow("abc", "Old"));
    WorkflowLibrary library;
    WorkflowItem listed = WorkflowLibrary::readFiles().first();
    // Set by hand, as no schedule is loaded here. The flags must outlive the save, which replaces
    // the entry's document.
    listed.hasSchedule = listed.scheduleEnabled = true;
    library.setItems({ listed });
    QSignalSpy changed(&library, &WorkflowLibrary::itemsChanged);

    const JSONValue document = json(R"({"id":"abc","name":"New","version":3,"projectId":"p1",
        "requiresReview":true,"steps":[{"type":"wait","requiresReview":false}]})");
    const auto result
        = QCoro::waitFor(library.save(document, QString("v3"), std::nullopt, false, runner.link()));
    QVERIFY(result);
    QCOMPARE(result->url.toLocalFile(), libraryPath("Odd name.json"));
    QCOMPARE(result->version, 7);
    QVERIFY(!result->runnerNote);
    QCOMPARE(result->stamp, WorkflowLibrary::stamp(QString("abc")));

    // File and runner get different forms of one document. The file keeps projectId and not the
    // label; the runner gets the label v3 as versionLabel and no projectId. requiresReview is
    // dropped from both, at the top and inside the step. The file's version stays 3, while the 7
    // from the runner is only reported in the result.
    const JSONValue onDisk = *JSONValue::parse(contents("Odd name.json"));
    QCOMPARE(
        onDisk, json(R"({"id":"abc","name":"New","version":3,"projectId":"p1","steps":[{"type":"wait"}]})"));
    QCOMPARE(runner.server.requestCount(), 1);
    QCOMPARE(*JSONValue::parse(runner.server.requests().first().body),
        json(R"({"id":"abc","name":"New","version":3,"versionLabel":"v3","steps":[{"type":"wait"}]})"));

    QCOMPARE(changed.size(), 1);
    QCOMPARE(library.items().size(), 1);
    QCOMPARE(library.items().first().name.wire(), "New");
    QVERIFY(library.items().first().hasSchedule && library.items().first().scheduleEnabled);

    // No steps: written, not sent.
    const auto empty = QCoro::waitFor(library.save(json(R"({"id":"e","name":"E","version":1,"steps":{}})"),
        std::nullopt, std::nullopt, false, runner.link()));
    // Not sending is no failure: there is neither a version nor a note, and the request count
    // stays at one.
    QVERIFY(empty && !empty->version && !empty->runnerNote);
    QCOMPARE(runner.server.requestCount(), 1);
    QCOMPARE(library.items().size(), 2);
}

void tst_WorkflowLibrarySave::aVersionReplyOfTheWrongShapeIsSaid_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<qint64>("version"); // -1: none
    QTest::addColumn<bool>("said");
    // An empty body and an object without a version are both accepted in silence. Only a reply
    // that is no object, such as the list in the last row, leaves a note in the result.
    QTest::newRow("nothing") << QByteArray() << qint64(-1) << false;
    QTest::newRow("no version") << QByteArray("{}") << qint64(-1) << false;
    // The version is read as an integer: numeric text, a fraction cut.
    QTest::newRow("a version text") << QByteArray(R"({"version":"7"})") << qint64(7) << false;
    QTest::newRow("a fraction") << QByteArray(R"({"version":7.5})") << qint64(7) << false;
    QTest::newRow("a list") << QByteArray("[7]") << qint64(-1) << true;
}

// A reply of the wrong shape has no version, and is said rather than dropped.
void tst_WorkflowLibrarySave::aVersionReplyOfTheWrongShapeIsSaid()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, said);
    Test::RunnerFixture runner;
    QVERIFY(runner.start());
    runner.server.route("PUT", "/api/workflows/abc", FakeResponse::json(reply));
    WorkflowLibrary library;
    const auto result = QCoro::waitFor(
        library.save(json(workflow("abc")), std::nullopt, std::nullopt, false, runner.link()));
    QVERIFY(result);
    QCOMPARE(runner.server.requestCount(), 1);
    // QTEST compares with the column of the running row, so version needs no QFETCH. A missing
    // version turns into -1, the value the rows use for none.
    QTEST(result->version.value_or(-1), "version");
    QCOMPARE(result->runnerNote.has_value(), said);
    QCOMPARE(library.items().size(), 1);
}

void tst_WorkflowLibrarySave::savesWithoutRunner()
{
    Test::RunnerFixture runner;
    QVERIFY(runner.start());
    // The server is closed after the fixture has started, so the link leads to nothing. The save
    // must still succeed, since the file is what counts and the version is an extra.
    runner.server.close();
    WorkflowLibrary library;
    const auto result = QCoro::waitFor(
        library.save(json(workflow("abc")), std::nullopt, std::nullopt, false, runner.link()));
    QVERIFY(result);
    QVERIFY(!result->version);
    QVERIFY(result->runnerNote);
    QVERIFY2(
        result->runnerNote->text().startsWith("Saved to the library, but the runner didn't record a version: "
                                              "\u2068The runner is not reachable ("),
        qPrintable(result->runnerNote->text()));
    QCOMPARE(contents("abc.json"), QByteArray(wfPrettyText(json(workflow("abc"))).toUtf8()));
    QCOMPARE(library.items().size(), 1);
}

void tst_WorkflowLibrarySave::stampIsOfTheBytesWritten()
{
    Test::RunnerFixture runner;
    QVERIFY(runner.start());
    // Another program edits the file while the runner records the version.
    runner.server.route("PUT", "/api/workflows/abc", [](const Test::FakeRequest &) {
        // Runs when the request arrives, after the save has written its own text and before it
        // returns. The file on disk then differs from what was saved.
        put("abc.json", workflow("abc", "Edited elsewhere"));
        return FakeResponse::json("{\"version\":2}");
    });
    WorkflowLibrary library;
    const JSONValue document = json(workflow("abc", "Mine"));
    const auto saved
        = QCoro::waitFor(library.save(document, std::nullopt, std::nullopt, false, runner.link()));
    QVERIFY(saved && saved->stamp);
    // The stamp must be that of the text the save wrote. If it were read from the disk after the
    // reply, it would match the other program's edit, and the next save would overwrite that edit
    // without a conflict.
    const QByteArray written = wfPrettyText(document).toUtf8();
    QCOMPARE(saved->stamp->hash,
        QString::fromLatin1(QCryptographicHash::hash(written, QCryptographicHash::Sha256).toHex()));

    // So the next save from what was saved sees the edit instead of overwriting it.
    const auto again = QCoro::waitFor(library.save(json(workflow("abc", "Mine again")), std::nullopt,
        Origin { QString("abc"), saved->stamp }, false, runner.link()));
    QVERIFY(!again);
    QCOMPARE(again.error().kind, Kind::ChangedOnDisk);
    QCOMPARE(contents("abc.json"), workflow("abc", "Edited elsewhere"));
}

#endif

PELORIN_TEST(tst_WorkflowLibrarySave)
#include "tst_WorkflowLibrarySave.moc"
