/*
 * Checks how workflow documents move between files, archives, the trash and the runner. A test
 * that needs the runner gives the fixture's server canned replies first, then drives the library's
 * coroutines to their end with QCoro::waitFor and reads the outcome from the library's entries,
 * the folder or the archive bytes. The export test feeds its own archive back through the import.
 * The last test needs no runner and reads a folder from inside the global thread pool.
 */
#include "JsonFixture.h"
#include "RunnerFixture.h"
#include "TestRegistry.h"
#include "Workflows/WFFiles.h"
#include "Workflows/WorkflowLibrary.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <atomic>

using namespace Pelorin;
using Test::FakeResponse;

namespace {

using Test::json;

// Makes the folder if needed and writes over an older file of that name. A failed or short write
// ends the whole run through qFatal, so no test goes on with half a fixture.
QString putFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(name));
    return path;
}

} // namespace

class tst_WorkflowLibraryFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void importReadsFilesAndArchives();
    void exportThenImportGivesTheSameDocuments();
    void tagsProjectAndDuplicateRewriteTheFile();
    void tagsAndProjectOfAFileWithoutAnIdStayInIt();
    void trashMovesTheFileAndDropsTheEntries();
    void storedDocumentFallsBackToHistoryThenSchedule();
    void aFolderReadsOnAOneThreadPool();
};

#ifndef Q_MOC_RUN // moc cannot lex some of the strings below
void tst_WorkflowLibraryFiles::importReadsFilesAndArchives()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray one = R"({"id":"one","steps":[]})";
    const QByteArray bundle = R"({"workflows":[{"id":"b1","steps":[1]},{"id":"b2"},{"id":"b3","steps":{}}]})";
    // Two of the four entries count: a.JSON, whose subfolders and upper-case extension don't
    // matter, and b.json. The other two are passed over without putting the archive on the skipped
    // list.
    const QByteArray good = *WFFiles::zip(
        { { "nested/deep/a.JSON", R"({"id":"za","steps":[]})" }, { "__MACOSX/nested/._a.json", "junk" },
            { "notes.txt", "text" }, { "b.json", R"({"id":"zb","steps":[]})" } });
    const QByteArray noJson = *WFFiles::zip({ { "notes.txt", "text" } });
    const QByteArray hostile = *WFFiles::zip({ { "../evil.json", one } });
    // The archive is built with two names, then one is changed in the raw bytes. Both names are
    // six bytes long, so the lengths and offsets in the zip headers still hold. The second entry
    // wins: only the id "later" is expected.
    QByteArray twice = *WFFiles::zip(
        { { "t.json", R"({"id":"first","steps":[]})" }, { "x.json", R"({"id":"later","steps":[]})" } });
    twice.replace("x.json", "t.json"); // one name, two entries
    const QStringList paths { putFile(dir.path(), "one.txt", one), putFile(dir.path(), "bundle.json", bundle),
        putFile(dir.path(), "other.json", R"({"id":"x"})"), putFile(dir.path(), "bad.json", "{"),
        putFile(dir.path(), "good.ZIP", good), putFile(dir.path(), "empty.zip", noJson),
        putFile(dir.path(), "evil.zip", hostile), putFile(dir.path(), "twice.zip", twice),
        putFile(dir.path(), "huge.json", QByteArray(2048, ' ') + one), dir.filePath("missing.json") };
    WFFiles::ZipLimits limits;
    // huge.json is 2048 spaces before a valid document, so only its size can rule it out. The
    // entry limit thus holds for a plain file too.
    limits.entryBytes = 1024;
    const WorkflowLibrary::Imported imported = WorkflowLibrary::documents(paths, limits);
    QStringList ids;
    for (const JSONValue &doc : imported.docs)
        ids.append(doc["id"].string().value_or("?"));
    // Ids follow the order of the paths, then the order inside each. From bundle.json b2 is
    // missing because it has no steps, while b3 counts with an object for steps. one.txt is read
    // in spite of its extension.
    QCOMPARE(ids, (QStringList { "one", "b1", "b3", "za", "zb", "later" }));
    QCOMPARE(imported.skipped,
        (QStringList { "other.json", "bad.json", "empty.zip (no .json files)", "evil.zip", "huge.json",
            "missing.json" }));
}

void tst_WorkflowLibraryFiles::exportThenImportGivesTheSameDocuments()
{
    Test::RunnerFixture runner;
    QVERIFY(runner.start());
    runner.server.route("GET", "/api/workflows/reg/history",
        FakeResponse::json(
            R"({"history":[{"version":1,"workflowJson":{"id":"reg","name":"From runner","steps":[]}}]})"));
    runner.server.route("GET", "/api/workflows/gone/history", FakeResponse::json(R"({"history":[]})"));
    const JSONValue local = json(R"({"id":"a/b","name":"My flow","steps":[{"type":"wait"}]})");
    // The item carries its document with it. The test makes no file at this path, so the export
    // has to use the item's own document.
    WorkflowItem file = WorkflowItem::fromFile(QUrl::fromLocalFile("/nowhere/a.json"), local);
    const WorkflowItem reg = WorkflowItem::fromRegistry(
        WFDefinition { Outside(QStringLiteral("reg")), Outside(QStringLiteral("R")), std::nullopt });
    const WorkflowItem gone = WorkflowItem::fromRegistry(
        WFDefinition { Outside(QStringLiteral("gone")), std::nullopt, std::nullopt });
    WorkflowLibrary library;
    // Four items give two entries: file is passed twice but packed once, gone has an empty history
    // and is left out without failing the export, and reg takes its document from the runner's
    // history.
    const auto bytes = QCoro::waitFor(library.exportZip({ file, gone, reg, file }, runner.link()));
    QVERIFY2(bytes, qPrintable(bytes ? QString() : bytes.error().errorDescription()));
    const auto entries = WFFiles::unzip(*bytes);
    QVERIFY(entries);
    QCOMPARE(entries->size(), 2);
    // The entry name joins name and id. The space and the slash both become underscores, so the
    // slash in a/b makes no folder inside the archive.
    QCOMPARE(entries->at(0).name, "My_flow_a_b.json");
    QCOMPARE(entries->at(1).name, "R_reg.json");

    QTemporaryDir dir;
    const QString archive = putFile(dir.path(), "export.zip", *bytes);
    const auto imported = WorkflowLibrary::documents({ archive });
    QCOMPARE(
        imported.docs, (QList<JSONValue> { local, json(R"({"id":"reg","name":"From runner","steps":[]})") }));

    const auto none = QCoro::waitFor(library.exportZip({ gone }, runner.link()));
    QVERIFY(!none);
    QCOMPARE(
        none.error().errorDescription(), "None of the selected workflows has a stored definition to export.");
}

void tst_WorkflowLibraryFiles::tagsProjectAndDuplicateRewriteTheFile()
{
    Test::RunnerFixture runner;
    QVERIFY(runner.start());
    runner.server.route("GET", "/api/workflow-definitions", FakeResponse::json("{}"));
    runner.server.route("GET", "/api/projects", FakeResponse::json("{}"));
    runner.server.route("GET", "/api/workflow-schedules", FakeResponse::json("{}"));
    runner.server.route("GET", "/api/workflows/reg/history",
        FakeResponse::json(
            R"({"history":[{"version":1,"workflowJson":{"id":"reg","name":"Runner","steps":[]}}]})"));
    WorkflowLibrary library;
    const WorkflowItem reg = WorkflowItem::fromRegistry(
        WFDefinition { Outside(QStringLiteral("reg")), Outside(QStringLiteral("Runner")), std::nullopt });

    // Tagging a runner-only workflow creates its library file.
    QVERIFY(QCoro::waitFor(library.setTags({ "b", " a" }, reg, runner.link())));
    QCOMPARE(library.item("reg")->tags,
        (QList<Outside> { Outside(QStringLiteral("b")), Outside(QStringLiteral(" a")) }));
    // An empty project id is a value of its own, unlike std::nullopt further down, which takes the
    // project away. After both are cleared the document equals the one from the history, so no
    // empty tags or projectId key stays behind.
    QVERIFY(QCoro::waitFor(library.setProject(QString(), *library.item("reg"), runner.link())));
    QCOMPARE(library.item("reg")->projectId, QString());
    QVERIFY(QCoro::waitFor(library.setTags({}, *library.item("reg"), runner.link())));
    QVERIFY(QCoro::waitFor(library.setProject(std::nullopt, *library.item("reg"), runner.link())));
    QCOMPARE(library.item("reg")->json, json(R"({"id":"reg","name":"Runner","steps":[]})"));

    const auto copy = QCoro::waitFor(library.duplicate(*library.item("reg"), runner.link()));
    QVERIFY(copy && *copy);
    const QString id = (**copy)["id"].string().value_or("");
    QVERIFY(id.startsWith("wf_"));
    QCOMPARE((**copy)["name"].string(), "Runner (copy)");
    QCOMPARE((**copy)["version"].intValue(), 1);
    QCOMPARE(library.items().size(), 2);
    QVERIFY(library.item(id));
}

void tst_WorkflowLibraryFiles::tagsAndProjectOfAFileWithoutAnIdStayInIt()
{
    Test::RunnerFixture runner;
    QVERIFY(runner.start());
    runner.server.route("GET", "/api/workflow-definitions", FakeResponse::json("{}"));
    runner.server.route("GET", "/api/projects", FakeResponse::json("{}"));
    runner.server.route("GET", "/api/workflow-schedules", FakeResponse::json("{}"));
    putFile(WorkflowLibrary::folder(), "handmade.json", R"({"name":"Handmade","steps":[]})");
    WorkflowLibrary library;
    QCoro::waitFor(library.load(runner.link()));
    QVERIFY(library.item("handmade")); // the id comes from the file name

    // Each call takes the item afresh from the library, because the call before it changed the
    // document. A copy kept from the start would lack the tag or project set since.
    QVERIFY(QCoro::waitFor(library.setTags({ "a" }, *library.item("handmade"), runner.link())));
    QVERIFY(QCoro::waitFor(library.setProject(QString("p"), *library.item("handmade"), runner.link())));
    QVERIFY(QCoro::waitFor(library.setTags({ "b" }, *library.item("handmade"), runner.link())));
    // The document on disk began without an id, so the first edit can't find its file by an id
    // stored inside. No second file may appear beside handmade.json.
    QCOMPARE(QDir(WorkflowLibrary::folder()).entryList(QDir::Files), QStringList { "handmade.json" });
    QCOMPARE(library.items().size(), 1);
    QCOMPARE(library.items().first().tags, QList<Outside> { Outside(QStringLiteral("b")) });
    QCOMPARE(library.items().first().projectId, "p");
    QCOMPARE(library.items().first().json,
        json(R"({"id":"handmade","name":"Handmade","steps":[],"tags":["b"],"projectId":"p"})"));
}

void tst_WorkflowLibraryFiles::trashMovesTheFileAndDropsTheEntries()
{
    Test::RunnerFixture runner;
    QVERIFY(runner.start());
    // On Linux the home trash lies under XDG_DATA_HOME. Pointing that at a temporary folder keeps
    // the user's own trash out of the test and makes the target path known.
    QTemporaryDir data(runner.home.path() + "/data-XXXXXX");
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const QString path = putFile(WorkflowLibrary::folder(), "a.json", R"({"id":"a","steps":[]})");
    WorkflowLibrary library;
    const WorkflowItem fileItem = WorkflowLibrary::readFiles().first();
    const WorkflowItem registryItem = WorkflowItem::fromRegistry(
        WFDefinition { Outside(QStringLiteral("a")), std::nullopt, std::nullopt });
    library.setItems({ fileItem, registryItem });
    QVERIFY(library.trash(registryItem)); // no file: nothing happens
    QCOMPARE(library.items().size(), 2);
    // The file entry and the registry entry share the id a. Trashing the file takes both from the
    // list, which must be empty afterwards.
    const auto trashed = library.trash(fileItem);
    // The variable is restored before the result is checked: a failed QVERIFY returns at once, and
    // later tests would inherit the changed value. A null value means the variable was not set,
    // which differs from set but empty.
    if (savedData.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", savedData);
    QVERIFY2(trashed, qPrintable(trashed ? QString() : trashed.error()));
    QVERIFY(!QFile::exists(path));
    QVERIFY(library.items().isEmpty());
    QVERIFY(QFile::exists(data.path() + "/Trash/files/a.json"));
}

void tst_WorkflowLibraryFiles::storedDocumentFallsBackToHistoryThenSchedule()
{
    Test::RunnerFixture runner;
    QVERIFY(runner.start());
    runner.server.route("GET", "/api/workflows/a%2Fb/history",
        FakeResponse::json(R"({"history":[{"version":1,"workflowJson":{"id":"from-history"}}]})"));
    runner.server.route("GET", "/api/workflows/s/history",
        FakeResponse::json(R"({"history":[{"version":1,"workflowJson":null}]})"));
    runner.server.route("GET", "/api/workflows/down/history", FakeResponse::json(R"({"error":"boom"})", 500));
    WorkflowLibrary library;
    // The id travels as one path segment.
    const auto fromHistory = QCoro::waitFor(library.definition(QString("a/b"), runner.link()));
    QVERIFY(fromHistory && *fromHistory);
    QCOMPARE(**fromHistory, json(R"({"id":"from-history"})"));
    QCOMPARE(
        runner.server.requests().last().query, (QList<std::pair<QString, QString>> { { "limit", "1" } }));

    // A null workflowJson counts as no document. The call itself succeeds, and only the inner
    // value is empty.
    QVERIFY(!*QCoro::waitFor(library.definition(QString("s"), runner.link())));
    WFSchedule schedule;
    schedule.workflowId = Outside(QStringLiteral("s"));
    schedule.workflowJson = json(R"({"id":"s"})");
    library.setSchedules({ schedule });
    QCOMPARE(*QCoro::waitFor(library.definition(QString("s"), runner.link())), json(R"({"id":"s"})"));

    const auto failed = QCoro::waitFor(library.definition(QString("down"), runner.link()));
    QVERIFY(!failed);
    QCOMPARE(failed.error().errorDescription(), "boom");

    // A history of another shape is no history the runner lacks: it fails, with no fallback.
    runner.server.route("GET", "/api/workflows/s/history", FakeResponse::json(R"({"versions":[]})"));
    // The schedule set above is still stored and would answer if the library turned to it. The
    // error shows that the fallback is kept for a history that could be read.
    const auto unreadable = QCoro::waitFor(library.definition(QString("s"), runner.link()));
    QVERIFY(!unreadable);
    QCOMPARE(unreadable.error().errorDescription(), "The runner's reply couldn't be read.");
}
#endif

PELORIN_TEST(tst_WorkflowLibraryFiles)
// A one-core machine's global pool has one thread: a folder read from it must not wait for more of
// that pool's work.
void tst_WorkflowLibraryFiles::aFolderReadsOnAOneThreadPool()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (int i = 0; i < 4; ++i)
        putFile(dir.path(), QStringLiteral("w%1.json").arg(i),
            QStringLiteral(R"({"id":"w%1","steps":[]})").arg(i).toUtf8());
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    std::atomic<int> count = -1;
    // This read takes the pool's only thread. If readFolder queued work in the same pool and
    // waited for it, that work could never start and count would stay at -1, which stands for not
    // finished since 0 is a possible size.
    pool->start([&count, path = dir.path()] { count = int(WorkflowLibrary::readFolder(path).size()); });
    const bool finished = QTest::qWaitFor([&] { return count >= 0; }, 20000);
    pool->setMaxThreadCount(threads); // lets a stuck read end, so the test finishes either way
    // This has to come before the checks. A failed QVERIFY returns, and the lambda would then
    // write to a count that has left the stack.
    pool->waitForDone();
    QVERIFY(finished);
    QCOMPARE(count.load(), 4);
}

#include "tst_WorkflowLibraryFiles.moc"
