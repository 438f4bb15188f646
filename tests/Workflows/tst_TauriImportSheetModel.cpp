/*
 * Runs the import sheet model against a library folder, a fake runner and a defaults file, and
 * compares what it lists, saves, sends and reports. A Fixture supplies those parts, and its
 * start() must have succeeded before sheet() is called, because it creates the defaults the sheet
 * is given. Tests feed JSON documents in through setCandidates(), pickFiles() or preset inputs,
 * then run the import and look at the result lines, the files on disk, the PUT paths and the count
 * passed to the completion callback.
 */
#include "LibraryFolder.h"
#include "RunnerFixture.h"
#include "Shared/OutsideText.h"
#include "TestRegistry.h"
#include "Workflows/TauriImportSheetModel.h"
#include "Workflows/WorkflowLibrary.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;
using Test::FakeResponse;
using Conflict = TauriImportSheetModel::Conflict;

namespace {

// Takes the text of a JSON array and returns its elements. The parse result is unwrapped
// unchecked, so callers must pass valid JSON. Callers write ::documents because candidates() has a
// local variable of the same name.
QList<JSONValue> documents(const QByteArray &array)
{
    return JSONValue::parse(array).value().elements();
}

// "id flags ← renamedFrom": i included, e exists, s sample, r registry-only.
QStringList rows(const QList<TauriImportSheetModel::Candidate> &candidates)
{
    // The space after the id is written even when the id is missing, so an included document
    // without one reads " i". A document "r" known to the registry alone and included reads "r
    // ir".
    QStringList out;
    for (const auto &c : candidates) {
        QString flags = QString(c.include ? "i" : "") + (c.exists ? "e" : "") + (c.isSample ? "s" : "")
            + (c.registryOnly ? "r" : "");
        out.append(c.json["id"].string().value_or("") + u' ' + flags
            + (c.renamedFrom ? " <- " + *c.renamedFrom : QString()));
    }
    return out;
}

// The library and a runner whose registry lists "r" (no file) and "x" (which a file holds too).
struct Fixture
{
    // Members are destroyed from the last to the first, so the library and the defaults go before
    // the temporary folder and the runner they were set up with.
    Test::RunnerFixture runner;
    QTemporaryDir config;
    std::unique_ptr<UserDefaults> defaults;
    WorkflowLibrary library;
    // Raw path of each PUT below /api/workflows/, in order of arrival; the tests use its size as
    // the number of workflows sent to the runner.
    QList<QByteArray> puts;

    // Reports failure through its result because QVERIFY contains a plain return and so cannot be
    // used in a function that returns bool. Callers wrap the call in QVERIFY instead.
    bool start()
    {
        if (!runner.start())
            return false;
        defaults = std::make_unique<UserDefaults>(config.filePath("defaults.json"));
        runner.server.route("GET", "/api/workflow-definitions",
            FakeResponse::json(R"({"definitions":[{"workflowId":"r"},{"workflowId":"x"}]})"));
        runner.server.route("GET", "/api/projects", FakeResponse::json("{}"));
        runner.server.route("GET", "/api/workflow-schedules", FakeResponse::json("{}"));
        // The handler captures this fixture, so the fixture has to stay where it is while the
        // server can still answer. Every PUT is answered with version 7, yet the replace row below
        // expects version 1 in the saved file.
        runner.server.routePrefix("PUT", "/api/workflows/", [this](const Test::FakeRequest &request) {
            puts.append(request.rawPath);
            return FakeResponse::json(R"({"version":7})");
        });
        Test::putLibraryFile(
            "x.json", R"({"id":"x","name":"Old","tags":["y","x"],"projectId":"p1","steps":[]})");
        // The routes and the file have to be in place before this load, which is waited for by
        // running the event loop until the task ends.
        QCoro::waitFor(library.load(runner.link()));
        // The file and the registry name three entries between them, but "x" is in both and must
        // be counted once, which leaves "x" and "r".
        return library.items().size() == 2;
    }

    // Needs start() first, since the defaults pointer is dereferenced here. The model works with
    // the fixture's library and defaults, so tests declare the fixture before the sheet and it is
    // destroyed after it.
    std::unique_ptr<TauriImportSheetModel> sheet(TauriImportSheetModel::Inputs inputs = {})
    {
        return std::make_unique<TauriImportSheetModel>(library, runner.link(), *defaults, std::move(inputs));
    }

    // Reads the folder again instead of asking the loaded library, so it shows what was really
    // saved. An id that only the registry knows gives nullopt.
    std::optional<JSONValue> file(const QString &id)
    {
        for (const WorkflowItem &item : WorkflowLibrary::readFiles()) {
            if (item.id == id)
                return item.json;
        }
        return std::nullopt;
    }
};

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds. The
// class is declared in a source file with Q_OBJECT, so the .moc include at the end is needed for
// its meta-object.
class tst_TauriImportSheetModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void candidates_data();
    void candidates();
    void runImport_data();
    void runImport();
    void pickedFilesAndFailedSaves();
    void presetScanAndNothingTicked();
};

#ifndef Q_MOC_RUN // moc cannot lex some of the strings below
// Each expected entry is in the form rows() writes, in the order of the documents. The library
// behind them holds "x" as a file, "r" in the registry only, and "q_dup2" as a file that
// candidates() adds.
void tst_TauriImportSheetModel::candidates_data()
{
    QTest::addColumn<QByteArray>("documents");
    QTest::addColumn<QStringList>("expected");
    const QString long100 = QString(100, u'k');
    QTest::newRow("three a: a, a_dup2, a_dup3") << QByteArray(R"([{"id":"a"},{"id":"a"},{"id":"a"}])")
                                                << QStringList { "a i", "a_dup2 i <- a", "a_dup3 i <- a" };
    // The second "a" would become a_dup2, but the third document has that id already. So the
    // second moves on to a_dup3 and the third keeps its own id: all ids in the list must be known
    // before a new one is given.
    QTest::newRow("a new id skips one a later document holds") << QByteArray(
        R"([{"id":"a"},{"id":"a"},{"id":"a_dup2"}])") << QStringList { "a i", "a_dup3 i <- a", "a_dup2 i" };
    // Here a_dup2 is taken from the start, so the repeats of "a" get 3 and 4.
    QTest::newRow("a new id skips one an earlier document holds")
        << QByteArray(R"([{"id":"a_dup2"},{"id":"a"},{"id":"a"},{"id":"a"}])")
        << QStringList { "a_dup2 i", "a i", "a_dup3 i <- a", "a_dup4 i <- a" };
    // "_dup2" is 5 characters, so the id is cut to 95 before it is added: 95 + 5 = 100.
    QTest::newRow("100-character id cut to stay within 100")
        << QStringLiteral(R"([{"id":"%1"},{"id":"%1"}])").arg(long100).toUtf8()
        << QStringList { long100 + " i", long100.left(95) + "_dup2 i <- " + long100 };
    // Even the bare number 7 stays in the list as a candidate. Three missing ids do not count as
    // the same id, so none of them is renamed.
    QTest::newRow("no id is never a repeat")
        << QByteArray(R"([{"name":"n"},{"name":"m"},7])") << QStringList { " i", " i", " i" };
    QTest::newRow("sample listed unticked")
        << QByteArray(R"([{"id":"wf_demo_notepad"},{"id":"wf_quick_test"}])")
        << QStringList { "wf_demo_notepad s", "wf_quick_test s" };
    // "x" is both a file and a registry entry and gets only the "e" flag; "r" has no file and gets
    // the "r" flag. Both stay ticked, so what happens to them is left to the conflict policy.
    QTest::newRow("file beats registry; registry-only")
        << QByteArray(R"([{"id":"x"},{"id":"r"}])") << QStringList { "x ie", "r ir" };
    // Unlike "x" above, which exists under its own id and stays ticked, a renamed document whose
    // new id is already a file starts unticked.
    QTest::newRow("a new id a file holds is unticked")
        << QByteArray(R"([{"id":"q"},{"id":"q"}])") << QStringList { "q i", "q_dup2 e <- q" };
}

void tst_TauriImportSheetModel::candidates()
{
    QFETCH(QByteArray, documents);
    QFETCH(QStringList, expected);
    Fixture f;
    QVERIFY(f.start());
    // Added after start(), whose check for exactly two library items would otherwise meet a third.
    Test::putLibraryFile("q_dup2.json", R"({"id":"q_dup2","steps":[]})");
    auto sheet = f.sheet();
    // setCandidates() alone has to turn scanned() on, without a scan having run.
    QVERIFY(!sheet->scanned());
    sheet->setCandidates(::documents(documents));
    QVERIFY(sheet->scanned());
    QCOMPARE(rows(sheet->candidates()), expected);
}

// All three policies get the same documents: "x" clashes with a file, "r" with a registry entry
// and "n" with nothing. The policy travels as an int and is cast back to Conflict in the test. The
// names in the lines stand between the Unicode isolate marks U+2068 and U+2069.
void tst_TauriImportSheetModel::runImport_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("savedX"); // the library file of x afterwards, compact
    QTest::addColumn<int>("puts");
    // The keys are in sorted order because the test serializes the file that way; the tags keep
    // the order they had in the file, "y" before "x".
    const QByteArray oldX = R"({"id":"x","name":"Old","projectId":"p1","steps":[],"tags":["y","x"]})";
    QTest::newRow("skip") << int(Conflict::Skip)
                          << QStringList { "Skipped \u201c\u2068Report\u2069\u201d (already in the library)",
                                 "Skipped \u201c\u2068Runner one\u2069\u201d (already on the runner)",
                                 "Imported \u201c\u2068New\u2069\u201d" }
                          << oldX << 1;
    // The name and steps come from the imported document. The project p1 is kept from the old
    // file, as the import has none, and the tags ["x"] and ["y","x"] become ["x","y"], each tag
    // once.
    QTest::newRow("replace merges tags and project")
        << int(Conflict::Replace)
        << QStringList { "Imported \u201c\u2068Report\u2069\u201d",
               "Imported \u201c\u2068Runner one\u2069\u201d", "Imported \u201c\u2068New\u2069\u201d" }
        << QByteArray(
               R"({"id":"x","name":"Report","projectId":"p1","steps":[{"type":"wait"}],"tags":["x","y"],"version":1})")
        << 3;
    // The old file must come through unchanged, while "x" is still sent under another id, which
    // makes three PUTs.
    QTest::newRow("keep both") << int(Conflict::Copy)
                               << QStringList { "Imported \u201c\u2068Report\u2069\u201d",
                                      "Imported \u201c\u2068Runner one\u2069\u201d",
                                      "Imported \u201c\u2068New\u2069\u201d" }
                               << oldX << 3;
}

void tst_TauriImportSheetModel::runImport()
{
    QFETCH(int, policy);
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, savedX);
    QFETCH(int, puts);
    Fixture f;
    QVERIFY(f.start());
    // A list rather than a single number, so that the comparison below also proves the callback
    // ran exactly once.
    QList<int> done;
    auto sheet = f.sheet({ std::nullopt, std::nullopt, [&](int n) { done.append(n); } });
    // The fourth document is a sample and therefore starts unticked. It must produce no result
    // line, no PUT and no file.
    sheet->setCandidates(::documents(R"([{"id":"x","name":"Report","tags":["x"],"steps":[{"type":"wait"}]},
        {"id":"r","name":"Runner one","steps":[{"type":"wait"}]},{"id":"n","name":"New","steps":[{"type":"wait"}]},
        {"id":"wf_quick_test","name":"Sample","steps":[]}])"));
    sheet->setConflict(Conflict(policy));
    QSignalSpy changes(sheet.get(), &TauriImportSheetModel::changed);
    // A QCoro task starts running when it is called, so importing() can be checked here before
    // anything is waited for. Waiting first would only show the state after the end.
    auto run = sheet->runImport();
    QVERIFY(sheet->importing());
    QCoro::waitFor(std::move(run));
    QCOMPARE(sheet->results(), lines);
    QVERIFY(sheet->finished());
    QVERIFY(!sheet->importing());
    // The expected count comes from the lines themselves: 1 for skip, 3 for replace and for keep
    // both.
    QCOMPARE(done, QList<int> { int(std::count_if(lines.cbegin(), lines.cend(), [](const QString &l) {
        return l.startsWith("Imported");
    })) });
    QVERIFY(f.defaults->get(tauriWorkflowImportDone));
    QCOMPARE(f.file("x")->serialize(JSONValue::Format::Compact, JSONValue::KeyOrder::Sorted).value(), savedX);
    QCOMPARE(f.puts.size(), puts);
    QVERIFY(!f.file("wf_quick_test")); // the sample stayed unticked
    // Only the copy of "x" is looked for. Its name gains "(imported)" and its id is a new one
    // starting with "wf_", although its result line still says just "Report".
    if (policy == int(Conflict::Copy)) {
        QList<WorkflowItem> copies;
        for (const WorkflowItem &item : f.library.items()) {
            if (item.name.wire() == u"Report (imported)")
                copies.append(item);
        }
        QCOMPARE(copies.size(), 1);
        QVERIFY(copies[0].id.startsWith("wf_"));
    }
    QVERIFY(f.library.item("n")); // the library was reloaded
}

void tst_TauriImportSheetModel::pickedFilesAndFailedSaves()
{
    Fixture f;
    QVERIFY(f.start());
    QTemporaryDir picked;
    QFile good(picked.filePath("good.json"));
    QVERIFY(good.open(QIODevice::WriteOnly));
    // An object with a "workflows" array is unpacked into one candidate per entry. "g2" has no
    // name, which is what brings up "Untitled workflow" in the failure line below.
    good.write(R"({"workflows":[{"id":"g1","name":"G1","steps":[]},{"id":"g2","steps":[]}]})");
    good.close();
    QFile other(picked.filePath("notes.txt"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("hello");
    other.close();
    QList<int> done;
    auto sheet = f.sheet({ std::nullopt, std::nullopt, [&](int n) { done.append(n); } });
    QCoro::waitFor(sheet->pickFiles({ good.fileName(), other.fileName() }));
    // The source names both picked files, including the one that gave no workflows.
    QCOMPARE(*sheet->source(), "good.json, notes.txt");
    QCOMPARE(rows(sheet->candidates()), (QStringList { "g1 i", "g2 i" }));
    // The note about the unusable file is there before any import has run; the run must keep it
    // and put its own lines in front.
    QCOMPARE(
        sheet->results(), QStringList { QStringLiteral(u"Skipped (not workflows): \u2068notes.txt\u2069") });

    // The library folder turned into a file: every save fails, the run goes on to the end.
    QVERIFY(QDir(WorkflowLibrary::folder()).removeRecursively());
    QFile blocker(WorkflowLibrary::folder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QCoro::waitFor(sheet->runImport());
    // Two failed saves and the earlier note make three lines.
    QCOMPARE(sheet->results().size(), 3);
    QVERIFY(sheet->results()[0].startsWith("Couldn't import \u201c\u2068G1\u2069\u201d: \u2068The folder "));
    QVERIFY(sheet->results()[1].startsWith("Couldn't import \u201c\u2068Untitled workflow\u2069\u201d: "));
    QCOMPARE(sheet->results()[2], QStringLiteral(u"Skipped (not workflows): \u2068notes.txt\u2069"));
    // The callback runs even when nothing was saved, with 0, and the import is still marked as
    // done.
    QCOMPARE(done, QList<int> { 0 });
    QVERIFY(f.defaults->get(tauriWorkflowImportDone));
}

void tst_TauriImportSheetModel::presetScanAndNothingTicked()
{
    Fixture f;
    QVERIFY(f.start());
    QList<int> done;
    // The first two inputs are preset candidates and the source name to show. scan() must take
    // these over as they are, and since the only document is a sample, nothing ends up ticked.
    auto sheet = f.sheet({ ::documents(R"([{"id":"wf_demo_notepad","steps":[]}])"), QString("drop.zip"),
        [&](int n) { done.append(n); } });
    QCoro::waitFor(sheet->scan());
    QCOMPARE(*sheet->source(), "drop.zip");
    QCOMPARE(sheet->includedCount(), 0);
    QVERIFY(!sheet->anyConflict());
    // A run with nothing ticked still goes through to the end: the callback gets 0, the sheet is
    // finished and the done mark is set, but there are no lines.
    QCoro::waitFor(sheet->runImport());
    QCOMPARE(done, QList<int> { 0 });
    QVERIFY(sheet->finished());
    QVERIFY(sheet->results().isEmpty());
    QVERIFY(f.defaults->get(tauriWorkflowImportDone));
    // Steps inside steps are counted: the forEach is 1 and its two waits are 2, which makes 3. The
    // missing id is shown as a dash.
    QCOMPARE(TauriImportSheetModel::detailLine(JSONValue::parse(
                 R"({"steps":[{"type":"forEach","steps":[{"type":"wait"},{"type":"wait"}]}]})")
                                                   .value()),
        "\u2014 \u00b7 3 steps");
    // The file's id goes in isolated and bounded, so a right-to-left one keeps our words in order.
    QCOMPARE(
        TauriImportSheetModel::detailLine(JSONValue::parse(R"({"id":"\u05d0\u05d1-1","steps":[]})").value()),
        u"\u2068\u05d0\u05d1-1\u2069 \u00b7 0 steps");
    // An id of 1 << 20, that is 1,048,576, characters must come out cut, so that the whole line
    // stays below twice the display limit.
    const QString huge = TauriImportSheetModel::detailLine(
        JSONValue::object({ { u"id"_s, QString(1 << 20, u'x') }, { u"steps"_s, JSONValue::array({}) } }));
    QVERIFY2(huge.size() < 2 * OutsideText::shownLimit, qPrintable(QString::number(huge.size())));
}
#endif

PELORIN_TEST(tst_TauriImportSheetModel)
#include "tst_TauriImportSheetModel.moc"
